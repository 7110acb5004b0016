// MQLExecEnv is the state shared by everything that runs while an MQL
// statement is parsed, checked and executed: the database object, the
// output writer, the current statement and its token scanner, and the
// compiler-error text. The pipeline cleans it before every statement; the
// parser, the statements and the query engine read and fill its fields
// directly.
#ifndef MQL_EXECUTION_ENVIRONMENT_H
#define MQL_EXECUTION_ENVIRONMENT_H

#include <cstdint>
#include <map>
#include <string>

#include "arena.h"
#include "monads.h"

class ErrorText;
class MQLScanner;
class OvexDB;
class OvexOutput;
class Statement;

// How the parse of the current statement ended (MQLExecEnv::m_parseFailure).
enum eParseFailure : std::int8_t {
  kParseOK = 0,
  kParseSyntaxError = 1,
  kParseStackOverflow = 2
};

class MQLExecEnv {
 public:
  // Neither pointer is owned; either may be null.
  MQLExecEnv(OvexDB* pDB, OvexOutput* pOut);
  MQLExecEnv(const MQLExecEnv&) = delete;
  MQLExecEnv& operator=(const MQLExecEnv&) = delete;
  ~MQLExecEnv();

  // Before every statement: releases the previous statement's scanner and
  // statement and resets the per-statement state.
  void clean();

  bool m_bContinue;
  Arena m_arena;               // scratch memory of the current statement
  Statement* m_pStatement;     // owned; left by the parser's start rule
  OvexDB* m_pDB;
  OvexOutput* m_pOut;
  ErrorText* m_pError;         // owned; the compiler-error text
  int m_nStage;
  MQLScanner* m_pScanner;      // owned; the scanner of the current statement text
  SetOfMonads m_all_m_1;
  bool m_bQuit;
  std::int8_t m_parseFailure;  // an eParseFailure; set by the parser
  std::map<std::string, int> m_objectReferences;
};

#endif  // MQL_EXECUTION_ENVIRONMENT_H
