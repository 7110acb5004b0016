// JSONScanner cuts a JSON text into the tokens of the JSON grammar, one per
// call. It is lenient where the reader means to be: keywords in any letter
// case, C-style escapes in strings, and a byte that cannot begin a token
// simply ends the input.
#ifndef JSON_SCANNER_H
#define JSON_SCANNER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "token.h"

class JSONScanner {
 public:
  explicit JSONScanner(const std::string& text);
  // Takes the text over instead of copying it.
  explicit JSONScanner(std::string&& text);
  // Reads the text in place: it must stay as it is for as long as the
  // scanner scans (a std::string has the NUL after its end that stops
  // every scan).
  struct InPlace {};
  JSONScanner(const std::string& text, InPlace);
  JSONScanner(const JSONScanner&) = delete;
  JSONScanner& operator=(const JSONScanner&) = delete;
  virtual ~JSONScanner();

  // Returns the code of the next token (a terminal of the JSON grammar) and
  // puts the token in slot; 0 is the end of the input. Punctuation and
  // keywords come as this scanner's shared tokens; every string and integer
  // token is new and belongs to the caller. At the end of the input slot may
  // hold an unfinished string token (no tag), which the caller releases too.
  int scan(Token*& slot);

  bool isSharedToken(const Token* token) const {
    const std::less<const Token*> before;
    return !before(token, m_shared) && before(token, m_shared + kSharedTokenCount);
  }

  // With views on, a string token whose text holds no escape gets no string
  // of its own: it points into the text (see stringView), which saves a
  // copy of every such string. The reader that owns the text uses this;
  // makeTokenText gives such a token its string where one is needed.
  void setStringViews(bool on) { m_views = on; }
  // The text of a string token, where it lies.
  void stringView(const Token& token, const char*& bytes, std::size_t& size) const {
    if (token.character == kViewMark) {
      const std::uint64_t packed = static_cast<std::uint64_t>(token.integer);
      bytes = m_start + (packed >> kViewSizeBits);
      size = static_cast<std::size_t>(packed & ((std::uint64_t{1} << kViewSizeBits) - 1));
    } else {
      bytes = token.pString->data();
      size = token.pString->size();
    }
  }
  // Gives a string token that points into the text a string of its own.
  void makeTokenText(Token& token) const;
  // Takes back a string or integer token it handed out, to hand it out
  // again: a parse then allocates no token per value. The token's string
  // object stays with it for the next string token: a parse has moved its
  // text into a value or a key, unless the parse failed and makes no more
  // values.
  void recycleToken(Token* token) {
    if (token == nullptr || isSharedToken(token)) return;
    m_spare.push_back(token);
  }
  // Appends the text of the current token to out.
  void getTokenText(std::string& out) const;
  // Gives the current token a new string value holding the token's text.
  void makeTokenString();

  // The start of the text read.
  const char* getStart() const { return m_start; }
  // How many bytes of the input have been read.
  std::size_t bytesRead() const { return static_cast<std::size_t>(m_cursor - m_start); }
  // Why the scan stopped early inside a string, or empty. Such a stop is a
  // failure of the text, unlike a byte that merely ends the input.
  const std::string& getFailure() const { return m_failure; }

 private:
  enum SharedToken {
    kBraceOpen, kBraceClose, kBracketOpen, kBracketClose,
    kTrue, kFalse, kNull, kComma, kColon, kSharedTokenCount
  };

  // A view token: the marker in its character, where its text begins and
  // how long it is packed into its integer.
  static constexpr char kViewMark = 'v';
  static constexpr int kViewSizeBits = 24;

  int shared(SharedToken which, int code, Token*& slot);
  bool matchKeyword(const char* rest);
  Token* valueToken() {
    if (m_spare.empty()) return new Token();
    Token* token = m_spare.back();
    m_spare.pop_back();
    token->pObject.reset();
    token->integer = 0;
    token->tag = nullptr;
    token->character = 0;
    return token;
  }
  int scanInteger(Token*& slot);
  int scanString(Token*& slot);
  const char* endOfRun(const char* p) const;
  // Reads the escape after a backslash (cursor on the byte after it) into
  // out; false when the escape is refused.
  bool scanEscape(std::string& out);
  bool readHex4(const char* p, unsigned* value) const;

  std::string m_text;  // copied or taken over, or empty when read in place
  const char* m_start;
  Token** m_pSlot;
  const char* m_tokenStart;
  const char* m_limit;
  const char* m_cursor;
  Token m_shared[kSharedTokenCount];
  std::string m_failure;
  std::vector<Token*> m_spare;  // recycled tokens, owned
  std::string m_unescaped;      // a string with escapes, while it is resolved
  bool m_views = false;
  std::string m_utf8;           // the bytes of one \u escape
};

#endif  // JSON_SCANNER_H
