#include <cstdlib>
#include <new>

#include "mql_execution_environment.h"
#include "mql_parser.h"
#include "mql_scanner.h"
#include "token.h"

int parseStatementText(MQLExecEnv* pEE) {
  pEE->m_parseFailure = kParseOK;
  // Made first, so gone last: after a failure it frees the tokens that were
  // lost with the rule under way.
  LiveTokens tokens;
  void* parser = MQLParserAlloc(std::malloc);
  if (parser == nullptr) throw std::bad_alloc();
  Token* token = nullptr;
  // The code of the token the parser is being fed, while it is.
  int feeding = -1;
  try {
    for (;;) {
      token = tokens.newToken();
      const int code = mqlScanNextToken(token, pEE);
      if (code == 0 || pEE->m_parseFailure != kParseOK) break;
      feeding = code;
      MQLParser(parser, code, token, pEE);
      feeding = -1;
      // After an overflow the token was not pushed, so it is still ours.
      if (pEE->m_parseFailure == kParseStackOverflow) delete token;
      token = nullptr;
    }
    feeding = 0;
    MQLParser(parser, 0, token, pEE);
    feeding = -1;
  } catch (...) {
    // Memory ran out. The token the parser had not shifted yet is still
    // ours; what the parser holds goes too, a rule under way included.
    if (feeding >= 0) {
      MQLParserFreeAfterFailure(parser, feeding, std::free);
    } else {
      MQLParserFree(parser, std::free);
    }
    delete token;
    throw;
  }
  MQLParserFree(parser, std::free);
  delete token;
  return pEE->m_parseFailure;
}
