/*
 * Creates a named monad set that holds one range. weed has the range checked, symbol makes sure
 * that the name is free, and exec writes the set, relying on both earlier steps having passed.
 */
#include "mql_segment_statements.h"

#include "monads.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_monad_sets.h"
#include "ovexdb.h"

SegmentStatement::SegmentStatement(MQLExecEnv* pEE, std::string* pSegmentName)
    : Statement(pEE), m_pSegmentName(pSegmentName) {}

SegmentStatement::~SegmentStatement() {}

CreateSegmentStatement::CreateSegmentStatement(MQLExecEnv* pEE, std::string* pSegmentName,
                                               MQLMonadSetElement* pRange)
    : SegmentStatement(pEE, pSegmentName), m_pRange(pRange) {}

CreateSegmentStatement::~CreateSegmentStatement() {}

void CreateSegmentStatement::weed(bool& bResult) {
  MQLMonadSetElement::weed(m_pRange.get(), m_pExecEnv, true, bResult);
}

bool CreateSegmentStatement::symbol(bool& bResult) {
  bool bExists = false;
  SetOfMonads existing;
  // A failed look-up returns false, while a name already taken returns true with bResult false:
  // the first is a database fault, the second a fault of the statement.
  if (!m_pExecEnv->m_pDB->monadSetExists(*m_pSegmentName, bExists, existing)) {
    m_pExecEnv->m_pError->append("DB error checking existence of monad set with name '" +
                                 *m_pSegmentName + "'.\n");
    return false;
  }
  if (bExists) {
    m_pExecEnv->m_pError->append("monad set with name '" + *m_pSegmentName +
                                 "' exists already.\nCannot create.\n");
  }
  bResult = !bExists;
  return true;
}

bool CreateSegmentStatement::exec() {
  return m_pExecEnv->m_pDB->createMonadSet(*m_pSegmentName, m_pRange->getFirst(),
                                           m_pRange->getLast());
}
