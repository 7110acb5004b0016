#include <cstdlib>
#include <new>

#include "mql_execution_environment.h"
#include "mql_parser.h"
#include "mql_scanner.h"
#include "token.h"

int parseStatementText(MQLExecEnv* pEE) {
  pEE->m_parseFailure = kParseOK;
  void* parser = MQLParserAlloc(std::malloc);
  if (parser == nullptr) throw std::bad_alloc();
  Token* token = nullptr;
  // Whether the parser is inside a rule: one that runs out of memory may
  // have freed some of the values on the parser's stack already, so the
  // stack can then no longer be freed safely.
  bool inRule = false;
  try {
    for (;;) {
      token = newToken();
      const int code = mqlScanNextToken(token, pEE);
      if (code == 0 || pEE->m_parseFailure != kParseOK) break;
      inRule = true;
      MQLParser(parser, code, token, pEE);
      inRule = false;
      // After an overflow the token was not pushed, so it is still ours.
      if (pEE->m_parseFailure == kParseStackOverflow) delete token;
      token = nullptr;
    }
    inRule = true;
    MQLParser(parser, 0, token, pEE);
    inRule = false;
  } catch (...) {
    // Memory ran out. The token the parser had not shifted yet is still
    // ours; what the parser holds goes too, unless a rule was under way
    // (then it is left, lost, rather than freed twice).
    if (!inRule) MQLParserFree(parser, std::free);
    delete token;
    throw;
  }
  MQLParserFree(parser, std::free);
  delete token;
  return pEE->m_parseFailure;
}
