/*
 * Default stages of a statement: each reports success and does no work, so a subclass overrides
 * what it needs; the result is deleted only while m_bDeleteResult holds.
 */
#include "mql_statement.h"

#include "mql_result.h"

Statement::Statement(MQLExecEnv* pEE)
    : m_bDeleteResult(true), m_pResult(nullptr), m_pExecEnv(pEE) {}

Statement::~Statement() {
  if (m_bDeleteResult) delete m_pResult;
}

void Statement::weed(bool& bResult) { bResult = true; }

bool Statement::symbol(bool& bResult) {
  bResult = true;
  return true;
}

bool Statement::type(bool& bResult) {
  bResult = true;
  return true;
}

bool Statement::monads(bool& bResult) {
  bResult = true;
  return true;
}

bool Statement::exec() { return true; }
