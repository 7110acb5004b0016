// The token record that the JSON and MQL scanners fill and their parsers
// consume, and the wording of a token in "syntax error near " messages.
#ifndef TOKEN_H
#define TOKEN_H

#include <cstdint>
#include <memory>
#include <string>

// Kind tags of the tokens that carry a value. Every other token carries its
// own text ("{", "true", "select", ...) as tag. Tags are compared by content,
// so a scanner may use any copy of these texts.
inline constexpr const char kTokenTagString[] = "*&$STRING$&*";
inline constexpr const char kTokenTagInteger[] = "*&$INTEGER$&*";
inline constexpr const char kTokenTagChar[] = "*&$CHAR$&*";

// Something a scanner or parser hangs on a token; deleted with the token.
class TokenObject {
 public:
  virtual ~TokenObject() {}
};

// A fresh token is all zero; deleting it deletes its string and its object.
struct Token {
  std::unique_ptr<std::string> pString;  // text of a string token, escapes resolved
  std::unique_ptr<TokenObject> pObject;
  std::int64_t integer = 0;              // value of an integer token
  const char* tag = nullptr;             // null: the token was never completed
  char character = 0;                    // the byte of a kTokenTagChar token
};

// A new token with every field null or 0.
Token* newToken();

// True when the token's tag has the text of tag (null tags match only null).
bool tokenHasTag(const Token& token, const char* tag);

// The words naming the token after "syntax error near ": "<<EOF>>",
// "the string '...'", "the integer 42", "the character 0xe9" or
// "the token {".
std::string describeToken(const Token& token);

#endif  // TOKEN_H
