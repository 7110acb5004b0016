// The JSON grammar. lemon turns it into the table-driven parser JSONParser
// (see json_parser.h); JSONReader feeds it one token at a time.
//
// The elements and members of the lists and objects being read wait on the
// reader's stacks, in text order; a list or object is made from them at its
// closing bracket or brace, where a repeated key takes the later value.

%name JSONParser
%token_prefix JSON_TOKEN_
%token_type {Token*}
%extra_argument {JSONReader* reader}
%stack_size 100

%include {
#include <cassert>

#include "json_parser.h"
#include "json_reader.h"
#include "json_value.h"
#include "token.h"

// Punctuation and keywords are the scanner's shared tokens: a rule names
// them with SHARED so that lemon does not hand them to the token
// destructor, which would only find them shared.
#define SHARED(a, b) ((void)(a), (void)(b))

// lemon passes every discarded symbol's union through one destructor switch;
// GCC cannot see that a token's code never reaches the case of a member.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
}

// Terminal codes follow this order; the scanner returns them.
%token KEY_BRACE_OPEN KEY_BRACE_CLOSE KEY_COMMA STRING KEY_COLON
       KEY_BRACKET_OPEN KEY_BRACKET_CLOSE KEY_TRUE KEY_FALSE KEY_NULL INTEGER.

// Punctuation and keyword tokens are the scanner's shared ones; only string
// and integer tokens are the parser's to release.
%token_destructor { reader->releaseToken($$); }

// The syntax error routine is also handed the code (yymajor), which the
// message does not need.
%syntax_error { (void)yymajor; reader->onSyntaxError(TOKEN); }
%parse_failure { reader->onParseFailure(); }
%stack_overflow { reader->onStackOverflow(); }

top_value(T) ::= json_value(V). { reader->acceptResult(V); T = nullptr; }

// Every kind of value is a json_value straight away: each value takes one
// reduction less than it would through a symbol of its own kind. The
// language, the stack depth at every shift and so the nesting limits are
// those of a grammar with a symbol per kind.
json_value(A) ::= KEY_BRACE_OPEN(O) json_key_value_list(L) opt_comma KEY_BRACE_CLOSE(C). {
  SHARED(O, C);
  A = reader->endObject(L);
}
json_value(A) ::= KEY_BRACE_OPEN(O) KEY_BRACE_CLOSE(C). {
  SHARED(O, C);
  A = reader->makeObject();
}

// A comma may close a list or an object: [1,] is the list of 1.
opt_comma ::= KEY_COMMA(C). { SHARED(C, C); }
opt_comma ::= .

// A list of members is where its first member waits on the reader's stack.
// A member joins it as soon as its value is read.
json_key_value_list(A) ::= STRING(S) KEY_COLON(C) json_value(V). {
  SHARED(C, C);
  A = reader->addMember(S, V);
}
json_key_value_list(A) ::= json_key_value_list(L) KEY_COMMA(M) STRING(S) KEY_COLON(C) json_value(V). {
  SHARED(M, C);
  reader->addMember(S, V);
  A = L;
}

json_value(A) ::= KEY_BRACKET_OPEN(O) KEY_BRACKET_CLOSE(C). {
  SHARED(O, C);
  A = reader->makeList();
}
json_value(A) ::= KEY_BRACKET_OPEN(O) json_value_list(L) opt_comma KEY_BRACKET_CLOSE(C). {
  SHARED(O, C);
  A = reader->endList(L);
}

json_value_list(A) ::= json_value(V). {
  A = reader->addElement(V);
}
json_value_list(A) ::= json_value_list(L) KEY_COMMA(M) json_value(V). {
  SHARED(M, M);
  reader->addElement(V);
  A = L;
}

json_value(A) ::= STRING(S). { A = reader->makeString(S); }
json_value(A) ::= KEY_TRUE(K). { SHARED(K, K); A = reader->makeBoolean(true); }
json_value(A) ::= KEY_FALSE(K). { SHARED(K, K); A = reader->makeBoolean(false); }
json_value(A) ::= KEY_NULL(K). { SHARED(K, K); A = reader->makeNull(); }
json_value(A) ::= INTEGER(I). { A = reader->makeInteger(I); }

%code {
void* createJSONParser() {
  return JSONParserAlloc([](std::size_t size) { return ::operator new(size); });
}

void destroyJSONParser(void* parser) {
  JSONParserFree(parser, [](void* p) { ::operator delete(p); });
}

void setJSONParserTrace(std::FILE* stream, char* prompt) {
#ifndef NDEBUG
  JSONParserTrace(stream, prompt);
#else
  (void)stream;
  (void)prompt;
#endif
}
}

// Declared after the rules so that the nonterminals keep the numbers of their
// first use above.
%type top_value {JSONValue*}
%type json_value {JSONValue*}
%type json_key_value_list {std::size_t}
%type json_value_list {std::size_t}

%destructor top_value { reader->discardValue($$); }
%destructor json_value { reader->discardValue($$); }
