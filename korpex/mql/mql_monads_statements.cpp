/*
 * Runs the query statements that read, calculate, create, update and drop monad sets. A statement
 * passes through stages that hand data on in members: weed() checks literals, symbol() checks
 * names and loads stored sets, monads() builds a literal operand, and exec() does the work. For
 * the stages with a bResult, a false return means the stage itself failed, while bResult set to
 * false means the query was at fault. Statements that yield rows put them in m_pResult as a table
 * with its headers appended first.
 */
#include "mql_monads_statements.h"

#include "korpex_exception.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_id_d.h"
#include "mql_result.h"
#include "ovexdb.h"
#include "own_transaction.h"
#include "string_func.h"

namespace {

const char kNotImplemented[] = "Not implemented yet.\n";

std::string doesNotExist(const std::string& name) {
  return "monad set with name '" + name + "' does not exist.\n";
}

// One row per range: the cells before the range, then its first and last
// monad.
void appendRanges(Table& table, const std::list<std::string>& before, const SetOfMonads& som) {
  // For the leading cell "a" and the set {1-3, 7-7} this appends the rows a,1,3 and a,7,7. An
  // empty set adds no row at all, so a name with an empty set does not show up in the output.
  SOMConstIterator it(&som);
  while (it.hasNext()) {
    const MonadSetElement& mse = it.next();
    std::list<std::string> row(before);
    row.push_back(monadToString(mse.first()));
    row.push_back(monadToString(mse.last()));
    table.appendRow(row);
  }
}

}  // namespace

void copySOMFromMonad(const SetOfMonads& som, monad_m m, SetOfMonads& result) {
  result = som;
  // Cuts away everything below m: {1-5, 8-10} with m = 4 loses 1-3 and becomes {4-5, 8-10}. When
  // the set starts at m or later, the copy stays whole, and the guard avoids removing a backwards
  // range.
  if (som.first() < m) result.removeMSE(som.first(), m - 1);
}

// ---- INSERT MONADS, DELETE MONADS ---------------------------------------------------

MonadsStatement::MonadsStatement(MQLExecEnv* pEE, MQLMonadSetElement* pMonadSetElements)
    : Statement(pEE), m_pMonadSetElements(pMonadSetElements) {}

MonadsStatement::~MonadsStatement() {}

void MonadsStatement::appendNotImplemented() { m_pExecEnv->m_pError->append(kNotImplemented); }

// Refuses the statement as a query error, whereas symbol() and exec() refuse it through their
// return value; each route leaves the same message.
void MonadsStatement::weed(bool& bResult) {
  appendNotImplemented();
  bResult = false;
}

bool MonadsStatement::symbol(bool& bResult) {
  appendNotImplemented();
  bResult = false;
  return false;
}

bool InsertMonadsStatement::exec() {
  appendNotImplemented();
  return false;
}

bool DeleteMonadsStatement::exec() {
  appendNotImplemented();
  return false;
}

// ---- GET MONADS ----------------------------------------------------------------------

GetMonadsStatement::GetMonadsStatement(MQLExecEnv* pEE, ID_D* pIdDs, std::string* pObjectTypeName)
    : ObjectTypeStatement(pEE, pObjectTypeName), m_pIdDs(pIdDs) {}

GetMonadsStatement::~GetMonadsStatement() {}

bool GetMonadsStatement::symbol(bool& bResult) { return symbolObjectTypeExists(bResult); }

bool GetMonadsStatement::exec() {
  // SetOfMonads serves here as a plain set of integers holding id_ds, not monads, so an id_d given
  // twice counts once.
  SetOfMonads id_ds;
  m_pIdDs->putIntoSetOfMonads(id_ds);
  m_pResult = new MQLResult();
  // These columns are declared before the database call, which is handed the result table itself
  // to fill.
  m_pResult->appendHeader("object_id_d", kTCID_D, "");
  m_pResult->appendHeader("mse_first", kTCMonad_m, "");
  m_pResult->appendHeader("mse_last", kTCMonad_m, "");
  return m_pExecEnv->m_pDB->getMonadsFromID_Ds(id_ds, *m_pObjectTypeName, m_objectRangeType,
                                               *m_pResult);
}

// ---- MONAD SET CALCULATION ----------------------------------------------------------

MonadSetCalculationStatement::MonadSetCalculationStatement(MQLExecEnv* pEE,
                                                           MonadSetChainElement* pChain)
    : Statement(pEE), m_pChain(pChain) {}

MonadSetCalculationStatement::~MonadSetCalculationStatement() {}

void MonadSetCalculationStatement::weed(bool& bResult) { m_pChain->weed(m_pExecEnv, bResult); }

// Works without the database, as the operands are literals in the query. An empty outcome still
// succeeds and gives a table with headers but no rows.
bool MonadSetCalculationStatement::exec() {
  SetOfMonads result;
  m_pChain->exec(result);
  m_pResult = new MQLResult();
  m_pResult->appendHeader("mse_first", kTCMonad_m, "");
  m_pResult->appendHeader("mse_last", kTCMonad_m, "");
  appendRanges(*m_pResult, {}, result);
  return true;
}

// ---- GET MONAD SETS -------------------------------------------------------------------

GetMonadSetsStatement::GetMonadSetsStatement(MQLExecEnv* pEE, StringList* pNames, bool bAll)
    : Statement(pEE), m_pNames(pNames), m_bAll(bAll) {}

GetMonadSetsStatement::~GetMonadSetsStatement() {}

// Loads every requested set at this stage, so exec() needs no database access. The names come from
// the database when m_bAll is set and from the query otherwise. The first unknown name ends the
// loop with bResult false, leaving m_sets shorter than m_names, so exec() must not follow in that
// case.
bool GetMonadSetsStatement::symbol(bool& bResult) {
  OvexDB* pDB = m_pExecEnv->m_pDB;
  if (m_bAll) {
    if (!pDB->selectMonadSets(m_names)) {
      m_pExecEnv->m_pError->append("Could not get monad set names.\n");
      return false;
    }
  } else {
    StringListConstIterator it = m_pNames->const_iterator();
    while (it.hasNext()) m_names.push_back(it.next());
  }
  for (const std::string& name : m_names) {
    bool bExists = false;
    SetOfMonads som;
    if (!pDB->monadSetExists(name, bExists, som)) {
      m_pExecEnv->m_pError->append("DB error getting monad set with name '" + name + "'.\n");
      return false;
    }
    if (!bExists) {
      m_pExecEnv->m_pError->append(doesNotExist(name));
      bResult = false;
      return true;
    }
    // Appended once per name and in the same order, which is what lets exec() pair the two lists
    // by position.
    m_sets.push_back(som);
  }
  bResult = true;
  return true;
}

bool GetMonadSetsStatement::exec() {
  m_pResult = new MQLResult();
  m_pResult->appendHeader("monad_set_name", kTCString, "");
  m_pResult->appendHeader("mse_first", kTCMonad_m, "");
  m_pResult->appendHeader("mse_last", kTCMonad_m, "");
  // Advances in step with the names, so the iterator stays valid only if symbol() succeeded and
  // stored a set for each name.
  std::list<SetOfMonads>::const_iterator set = m_sets.begin();
  for (const std::string& name : m_names) {
    appendRanges(*m_pResult, {name}, *set);
    ++set;
  }
  return true;
}

// ---- Statements about one stored set -------------------------------------------------

MonadSetStatement::MonadSetStatement(MQLExecEnv* pEE, std::string* pMonadSetName,
                                     bool bMustExist)
    : Statement(pEE), m_pMonadSetName(pMonadSetName), m_bMustExist(bMustExist) {}

MonadSetStatement::~MonadSetStatement() {}

// Shared look-up for the statement's own set and for an operand named in the query. It returns
// false on a database error; an unknown name returns true with bResult false. An error text is
// added in both cases, so callers need not add their own.
bool MonadSetStatement::readStoredSet(const std::string& name, SetOfMonads& som,
                                      bool& bResult) {
  bool bExists = false;
  if (!m_pExecEnv->m_pDB->monadSetExists(name, bExists, som)) {
    m_pExecEnv->m_pError->append("DB error checking existence of monad set with name '" + name +
                                 "'.\n");
    return false;
  }
  if (!bExists) m_pExecEnv->m_pError->append(doesNotExist(name));
  bResult = bExists;
  return true;
}

bool MonadSetStatement::symbol(bool& bResult) {
  // Creation passes false here because its set is not there yet; m_monadSet is then not loaded and
  // must not be relied on.
  if (!m_bMustExist) {
    bResult = true;
    return true;
  }
  return readStoredSet(*m_pMonadSetName, m_monadSet, bResult);
}

CreateOrUpdateMonadSetStatement::CreateOrUpdateMonadSetStatement(
    MQLExecEnv* pEE, std::string* pMonadSetName, bool bMustExist, std::string* pOtherMonadSetName,
    MQLMonadSetElement* pMonadSetElements)
    : MonadSetStatement(pEE, pMonadSetName, bMustExist),
      m_pOtherMonadSetName(pOtherMonadSetName),
      m_pMonadSetElements(pMonadSetElements) {}

CreateOrUpdateMonadSetStatement::~CreateOrUpdateMonadSetStatement() {}

void CreateOrUpdateMonadSetStatement::weed(bool& bResult) {
  // Set up front because the literal is optional; with no elements to check, the stage must still
  // report success.
  bResult = true;
  if (m_pMonadSetElements) {
    MQLMonadSetElement::weed(m_pMonadSetElements.get(), m_pExecEnv, true, bResult);
  }
}

// Checks the target set first, then loads the operand if it was given by name. An operand given as
// a literal is left for monads() to build, so m_operandSet is complete only after both stages.
// Having both forms at once is a programming error, not a query error, hence the exception.
bool CreateOrUpdateMonadSetStatement::symbol(bool& bResult) {
  if (!MonadSetStatement::symbol(bResult)) return false;
  if (!bResult) return true;
  if (m_pOtherMonadSetName) {
    if (m_pMonadSetElements) {
      KORPEX_THROW(KorpexException,
                   "We cannot have both an other monad set name and an other monad set");
    }
    if (!readStoredSet(*m_pOtherMonadSetName, m_operandSet, bResult)) return false;
    if (!bResult) return true;
  }
  bResult = true;
  return true;
}

// Fills m_operandSet from the literal. With a named operand there is nothing to do, since symbol()
// has already read that set from the database.
bool CreateOrUpdateMonadSetStatement::monads(bool& bResult) {
  if (m_pMonadSetElements) {
    if (m_pOtherMonadSetName) {
      KORPEX_THROW(KorpexException,
                   "We cannot have both an other monad set name and an other monad set");
    }
    MQLMonadSetElement::monadsBuildSet(m_pMonadSetElements.get(), m_operandSet);
  }
  bResult = true;
  return true;
}

// ---- CREATE MONAD SET ------------------------------------------------------------------

CreateMonadSetStatement::CreateMonadSetStatement(MQLExecEnv* pEE, std::string* pMonadSetName,
                                                 MQLMonadSetElement* pMonadSetElements)
    : CreateOrUpdateMonadSetStatement(pEE, pMonadSetName, false, nullptr, pMonadSetElements) {}

// The base class was told that the set need not exist, so it does not look the name up; this
// override adds the opposite demand, that the name is still free. The set read along the way is
// discarded.
bool CreateMonadSetStatement::symbol(bool& bResult) {
  if (!CreateOrUpdateMonadSetStatement::symbol(bResult)) return false;
  if (!bResult) return true;
  // The database layer would store a second set under the name, and the
  // look-ups by name would then find only one of them.
  bool bExists = false;
  SetOfMonads existing;
  if (!m_pExecEnv->m_pDB->monadSetExists(*m_pMonadSetName, bExists, existing)) {
    m_pExecEnv->m_pError->append("DB error checking existence of monad set with name '" +
                                 *m_pMonadSetName + "'.\n");
    return false;
  }
  if (bExists) {
    m_pExecEnv->m_pError->append("monad set with name '" + *m_pMonadSetName +
                                 "' exists already.\nCannot create.\n");
    bResult = false;
  }
  return true;
}

bool CreateMonadSetStatement::exec() {
  if (!m_pExecEnv->m_pDB->createMonadSet(*m_pMonadSetName, m_operandSet)) {
    m_pExecEnv->m_pError->append("DB error creating monad set with name '" + *m_pMonadSetName +
                                 "'\n");
    return false;
  }
  return true;
}

// ---- UPDATE MONAD SET ------------------------------------------------------------------

UpdateMonadSetStatement::UpdateMonadSetStatement(MQLExecEnv* pEE, std::string* pMonadSetName,
                                                 int operation, std::string* pOtherMonadSetName,
                                                 MQLMonadSetElement* pMonadSetElements)
    : CreateOrUpdateMonadSetStatement(pEE, pMonadSetName, true, pOtherMonadSetName,
                                      pMonadSetElements),
      m_operation(operation) {}

bool UpdateMonadSetStatement::exec() {
  // Works on a copy, leaving the loaded set as it was. With {1-10} stored and {4-6} as operand,
  // union gives {1-10}, intersect {4-6}, difference {1-3, 7-10} and replace {4-6}. An unknown
  // operation throws before the transaction starts, so the stored set is untouched.
  SetOfMonads updated(m_monadSet);
  switch (m_operation) {
    case kSOUnion:
      updated.unionWith(m_operandSet);
      break;
    case kSOIntersect:
      updated = SetOfMonads::intersect(m_monadSet, m_operandSet);
      break;
    case kSODifference:
      updated.difference(m_operandSet);
      break;
    case kSOReplace:
      updated = m_operandSet;
      break;
    case kSONone:
      KORPEX_THROW(KorpexException, "KSONone found");
    default:
      KORPEX_THROW(KorpexException, "Unknown kind");
  }

  OvexDB* pDB = m_pExecEnv->m_pDB;
  const std::string& name = *m_pMonadSetName;
  // One unit: a set that cannot be recreated is not left dropped, in the
  // user's transaction either. None to be had: nothing is written.
  OwnTransaction transaction(pDB);
  if (transaction.couldNotBegin()) return false;
  // The old set has to go first, because creating under a name still in use would store a second
  // set beside it.
  if (!pDB->dropMonadSet(name)) {
    transaction.abort();
    m_pExecEnv->m_pError->append("Could not drop monad set with name '" + name + "'\n");
    return false;
  }
  if (!pDB->createMonadSet(name, updated)) {
    transaction.abort();
    m_pExecEnv->m_pError->append("Could not recreate monad set with name '" + name + "'\n");
    return false;
  }
  // Neither the drop nor the create counts as done until this succeeds, so its failure fails the
  // whole statement.
  if (!transaction.commit()) {
    m_pExecEnv->m_pError->append("UpdateMonadSetStatement::exec: Could not commit transaction.");
    return false;
  }
  return true;
}

// ---- DROP MONAD SET --------------------------------------------------------------------

DropMonadSetStatement::DropMonadSetStatement(MQLExecEnv* pEE, std::string* pMonadSetName)
    : MonadSetStatement(pEE, pMonadSetName, true) {}

bool DropMonadSetStatement::exec() { return m_pExecEnv->m_pDB->dropMonadSet(*m_pMonadSetName); }
