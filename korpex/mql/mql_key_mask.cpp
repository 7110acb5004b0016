#include "mql_key_mask.h"

#include <cctype>

#include "string_func.h"

namespace {

const char kMask[] = "********";

bool isWordByte(unsigned char c) { return std::isalnum(c) || c == '_'; }

// The end (one past the closing quote, or the end of the text) of the
// string literal that starts at `start`. Double-quoted strings know
// backslash escapes; single-quoted ones run to the next single quote.
std::size_t stringEnd(const std::string& text, std::size_t start) {
  const char quote = text[start];
  std::size_t i = start + 1;
  while (i < text.size() && text[i] != quote) {
    if (quote == '"' && text[i] == '\\') ++i;
    ++i;
  }
  return i < text.size() ? i + 1 : text.size();
}

}  // namespace

std::string maskKeys(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // The two words before the current position, with nothing but blanks
  // after them.
  std::string before_last;
  std::string last;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      out += text[i++];
    } else if (isWordByte(c)) {
      std::size_t j = i;
      while (j < text.size() && isWordByte(static_cast<unsigned char>(text[j]))) ++j;
      before_last = last;
      last = lowerCased(text.substr(i, j - i));
      out.append(text, i, j - i);
      i = j;
    } else if (c == '\'' || c == '"') {
      const std::size_t end = stringEnd(text, i);
      if (before_last == "with" && last == "key") {
        out += text[i];
        out += kMask;
        if (end - i >= 2 && text[end - 1] == text[i]) out += text[i];
      } else {
        out.append(text, i, end - i);
      }
      i = end;
      before_last.clear();
      last.clear();
    } else {
      out += text[i++];
      before_last.clear();
      last.clear();
    }
  }
  return out;
}
