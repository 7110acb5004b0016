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

// A fresh token is all zero; deleting it deletes its string and its object
// and takes it out of the LiveTokens it is in.
struct Token {
  std::unique_ptr<std::string> pString;  // text of a string token, escapes resolved
  std::unique_ptr<TokenObject> pObject;
  std::int64_t integer = 0;              // value of an integer token
  const char* tag = nullptr;             // null: the token was never completed
  char character = 0;                    // the byte of a kTokenTagChar token
  // Neighbours in a LiveTokens list; null in none.
  Token* pLivePrev = nullptr;
  Token* pLiveNext = nullptr;

  Token() = default;
  Token(const Token&) = delete;
  Token& operator=(const Token&) = delete;
  ~Token();
};

// A new token with every field null or 0.
Token* newToken();

// The tokens made for one parse that nobody has deleted yet. When a parse
// fails half-way (memory that runs out inside a rule) the parser cannot tell
// which of a rule's tokens are gone; the ones still here are not, and go
// with the list.
class LiveTokens {
 public:
  LiveTokens();
  LiveTokens(const LiveTokens&) = delete;
  LiveTokens& operator=(const LiveTokens&) = delete;
  // Deletes every token still in the list.
  ~LiveTokens();

  // A new token, as newToken makes it, in the list until it is deleted.
  Token* newToken();

 private:
  Token m_head;  // the ring's own end
};

// True when the token's tag has the text of tag (null tags match only null).
bool tokenHasTag(const Token& token, const char* tag);

// The words naming the token after "syntax error near ": "<<EOF>>",
// "the string '...'", "the integer 42", "the character 0xe9" or
// "the token {".
std::string describeToken(const Token& token);

#endif  // TOKEN_H
