/*
 * Answers two queries that find objects by monad: those starting at one monad, and those having
 * monads in a given set. Names and monad sets are checked before execution, where bResult false
 * means the statement is refused and a false return means the work failed. For the second query,
 * monads() must run before exec(), because it builds the set that execOne() searches with.
 */
#include "mql_object_retrieval_statements.h"

#include "infos.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_result.h"
#include "ovexdb.h"
#include "string_func.h"

// ---- SELECT OBJECTS AT -------------------------------------------------------------------

SelectObjectsAtStatement::SelectObjectsAtStatement(MQLExecEnv* pEE, int monad,
                                                   std::string* pObjectTypeName)
    : Statement(pEE), m_monad(monad), m_pObjectTypeName(pObjectTypeName), m_object_type_id(0) {}

SelectObjectsAtStatement::~SelectObjectsAtStatement() {}

// An unknown type still returns true, with bResult false and a message. The range and uniqueness
// locals exist because the lookup fills them; their values are dropped.
bool SelectObjectsAtStatement::symbol(bool& bResult) {
  eObjectRangeType range_type = kWithMultipleRangeObjects;
  eMonadUniquenessType uniqueness_type = kWithoutUniqueMonads;
  if (!m_pExecEnv->m_pDB->objectTypeExists(*m_pObjectTypeName, bResult, m_object_type_id,
                                           range_type, uniqueness_type)) {
    return false;
  }
  if (!bResult) {
    m_pExecEnv->m_pError->append("Object type name '" + *m_pObjectTypeName +
                                 "' does not exist.\n");
  }
  return true;
}

// The table is made after the lookup succeeds, so a failure leaves m_pResult untouched. No matches
// gives a header without rows.
bool SelectObjectsAtStatement::exec() {
  ID_DList id_ds;
  if (!m_pExecEnv->m_pDB->getObjectsStartingAtSm(*m_pObjectTypeName, m_monad, id_ds)) {
    return false;
  }
  m_pResult = new MQLResult();
  m_pResult->appendHeader("id_d", kTCID_D, "");
  for (int id_d : id_ds) m_pResult->appendRow({idDToString(id_d)});
  return true;
}

// ---- SELECT OBJECTS HAVING MONADS IN -----------------------------------------------------

SelectObjectsHavingMonadsInStatement::SelectObjectsHavingMonadsInStatement(
    MQLExecEnv* pEE, MQLMonadSetElement* pMonadSetElements, const std::string& object_type_name)
    : ObjectTypesStatement(pEE, object_type_name), m_pMonadSetElements(pMonadSetElements) {}

SelectObjectsHavingMonadsInStatement::~SelectObjectsHavingMonadsInStatement() {}

// The monad set is examined after the base check passes, so an earlier refusal is not overwritten.
void SelectObjectsHavingMonadsInStatement::weed(bool& bResult) {
  ObjectTypesStatement::weed(bResult);
  if (bResult) MQLMonadSetElement::weed(m_pMonadSetElements.get(), m_pExecEnv, true, bResult);
}

bool SelectObjectsHavingMonadsInStatement::monads(bool& bResult) {
  MQLMonadSetElement::monadsBuildSet(m_pMonadSetElements.get(), m_monads);
  bResult = true;
  return true;
}

// The header must be in place before the base class runs, since execOne() adds to this same table.
bool SelectObjectsHavingMonadsInStatement::exec() {
  m_pResult = new MQLResult();
  m_pResult->appendHeader("object_type_name", kTCString, "");
  m_pResult->appendHeader("monad_m", kTCMonad_m, "");
  m_pResult->appendHeader("id_d", kTCID_D, "");
  return ObjectTypesStatement::exec();
}

// Rows go straight into the shared result, so a failure clears the whole table, not just the part
// for this type.
bool SelectObjectsHavingMonadsInStatement::execOne(const ObjectTypeInfo& object_type) {
  if (!m_pExecEnv->m_pDB->getObjectsHavingMonadsInMSEList(
          object_type.getName(), m_monads, object_type.getRangeType(), *m_pResult)) {
    m_pResult->clear();
    return false;
  }
  return true;
}
