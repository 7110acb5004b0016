/*
 * Copies the text between double quotes, escaping as it goes: a"b becomes "a\"b".
 */
#include "mql_literal.h"

std::string mqlStringLiteral(const std::string& text) {
  std::string literal;
  literal.reserve(text.size() + 2);
  literal += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') literal += '\\';
    literal += c;
  }
  literal += '"';
  return literal;
}
