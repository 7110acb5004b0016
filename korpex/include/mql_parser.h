// The MQL parser: the table-driven LALR(1) parser that lemon generates from
// grammars/mql.y, and the parse loop that feeds it one statement text.
//
// The pipeline parses a statement like this:
//
//   env.clean();                                   // drops the last statement
//   env.m_pScanner = new MQLScanner(text);         // text ends in " GO"
//   int failure = parseStatementText(&env);
//
// kParseOK leaves the statement in env.m_pStatement (owned by the
// environment). kParseSyntaxError and kParseStackOverflow leave their
// message in env.m_pError, and no statement worth running.
#ifndef MQL_PARSER_H
#define MQL_PARSER_H

#include <cstddef>
#include <cstdio>

struct Token;
class MQLExecEnv;

// Runs the parse loop over the tokens of pEE->m_pScanner: clears
// pEE->m_parseFailure, feeds every token to a new parser until the end of
// the text or the first failure, then the end of the text, and frees the
// parser and the last token. Returns the parse-failure code
// (eParseFailure): 0, 1 after a syntax error ("syntax error near ..." has
// been appended to the compiler-error text), 2 after the parser's stack of
// 2,000 entries overflowed ("stack overflow. Bailing out..." appended).
// Memory that runs out leaves it as std::bad_alloc, with everything the
// parse held freed, the values of a rule under way too.
int parseStatementText(MQLExecEnv* pEE);

// The generated parser itself, for the parse loop.
//
// A parser state for one statement text, from allocate (null when it fails).
void* MQLParserAlloc(void* (*allocate)(std::size_t));
// Feeds one token; code 0 is the end of the text. The parser owns every
// token given with another code, except one it could not push because its
// stack overflowed (pEE->m_parseFailure then turns 2 during the call): that
// one stays the caller's. The end-of-text token always stays the caller's.
void MQLParser(void* parser, int code, Token* token, MQLExecEnv* pEE);
// Pops every stack entry (freeing its value) and frees the state.
void MQLParserFree(void* parser, void (*release)(void*));
// Frees a parser that a failure thrown from MQLParser left behind, code
// being the token code of that call. Every entry is popped and freed; of a
// rule whose action was under way, the tokens are left to the parse loop's
// list of live tokens (the action may have freed some), the other values
// freed unless the action took them. The token of that call is still the
// caller's.
void MQLParserFreeAfterFailure(void* parser, int code, void (*release)(void*));
// Writes a trace of the parser's steps to stream, each line beginning with
// prompt; a null stream or prompt turns it off. Debug builds only.
void MQLParserTrace(std::FILE* stream, char* prompt);

#endif  // MQL_PARSER_H
