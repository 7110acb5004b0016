#include "token.h"

#include <cstring>

#include "string_func.h"

Token* newToken() { return new Token(); }

bool tokenHasTag(const Token& token, const char* tag) {
  if (token.tag == nullptr || tag == nullptr) return token.tag == tag;
  return std::strcmp(token.tag, tag) == 0;
}

std::string describeToken(const Token& token) {
  if (token.tag == nullptr) return "<<EOF>>";
  if (tokenHasTag(token, kTokenTagString)) {
    return "the string '" + (token.pString ? *token.pString : std::string()) + "'";
  }
  if (tokenHasTag(token, kTokenTagInteger)) {
    return "the integer " + int64ToString(token.integer);
  }
  if (tokenHasTag(token, kTokenTagChar)) {
    static const char kHex[] = "0123456789abcdef";
    const unsigned char c = static_cast<unsigned char>(token.character);
    return std::string("the character 0x") + kHex[c >> 4] + kHex[c & 0xF];
  }
  return std::string("the token ") + token.tag;
}
