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
  for (;;) {
    token = newToken();
    const int code = mqlScanNextToken(token, pEE);
    if (code == 0 || pEE->m_parseFailure != kParseOK) break;
    MQLParser(parser, code, token, pEE);
    // After an overflow the token was not pushed, so it is still ours.
    if (pEE->m_parseFailure == kParseStackOverflow) delete token;
    token = nullptr;
  }
  MQLParser(parser, 0, token, pEE);
  MQLParserFree(parser, std::free);
  delete token;
  return pEE->m_parseFailure;
}
