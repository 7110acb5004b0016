// MQLScanner turns the text of one statement (as the statement splitter cut
// it, with " GO" appended) into the tokens of the MQL grammar, one per call.
// Keywords are reserved in every letter case and are never split off the
// front of a longer word; a byte that begins no token becomes a token of its
// own that the grammar rejects, so the parser reports it.
#ifndef MQL_SCANNER_H
#define MQL_SCANNER_H

#include <cstdint>
#include <string>

#include "token.h"

class MQLExecEnv;

// The description of a mark token (its value is the mark with backquotes).
inline constexpr const char kTokenTagMark[] = "mark";

class MQLScanner {
 public:
  // Reads the text in place: it must outlive the scanner, unchanged.
  explicit MQLScanner(const std::string& text);
  MQLScanner(const MQLScanner&) = delete;
  MQLScanner& operator=(const MQLScanner&) = delete;
  virtual ~MQLScanner();

  // Fills token (fresh and zeroed; the caller owns it) and returns the
  // token's terminal code, 0 at the end of the text and on every call after
  // it. A string whose closing quote is missing ends the text. A byte that
  // begins no token gives the code of the grammar's STRAY_BYTE terminal,
  // with the byte in token->character.
  int scan(Token* token);

 private:
  int scanWord();
  int scanInteger();
  int scanDoubleQuoted();
  int scanSingleQuoted();
  int scanMark();
  int scanOperator();
  int stray();
  // Sets the token's tag and returns code.
  int tagged(int code, const char* tag);

  const char* m_end;
  const char* m_cursor;
  const char* m_tokenStart;
  Token* m_pToken;
};

// Runs the scanner of the environment's current statement once: the parse
// loop's source of tokens.
int mqlScanNextToken(Token* token, MQLExecEnv* pEE);

#endif  // MQL_SCANNER_H
