#include "mql_query_object_statements.h"

#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_object_spec.h"

namespace {

void notImplemented(MQLExecEnv* pEE) { pEE->m_pError->append("Not implemented yet.\n"); }

}  // namespace

// ---- CreateObjectFromQueryStatement ----------------------------------------------

CreateObjectFromQueryStatement::CreateObjectFromQueryStatement(
    MQLExecEnv* pEE, int id_d, ObjectSpec* pObjectSpec, int query_kind,
    MQLMonadSetElement* pMonadSetElements, MaxRange* pMaxRange, ReturningClause* pReturning,
    Topograph* pTopograph)
    : CreateObjectStatement(pEE, id_d, pObjectSpec),
      QueryBase(query_kind, pMonadSetElements, pMaxRange, pReturning, pTopograph) {}

CreateObjectFromQueryStatement::~CreateObjectFromQueryStatement() {}

void CreateObjectFromQueryStatement::weed(bool& bResult) {
  notImplemented(m_pExecEnv);
  bResult = false;
}

bool CreateObjectFromQueryStatement::symbol(bool& bResult) {
  notImplemented(m_pExecEnv);
  bResult = false;
  return false;
}

bool CreateObjectFromQueryStatement::type(bool& bResult) {
  notImplemented(m_pExecEnv);
  bResult = false;
  return false;
}

bool CreateObjectFromQueryStatement::monads(bool& bResult) {
  notImplemented(m_pExecEnv);
  bResult = false;
  return false;
}

bool CreateObjectFromQueryStatement::exec() {
  notImplemented(m_pExecEnv);
  return false;
}

// ---- UpdateObjectsByQueryStatement -----------------------------------------------

UpdateObjectsByQueryStatement::UpdateObjectsByQueryStatement(
    MQLExecEnv* pEE, ObjectSpec* pObjectSpec, int query_kind,
    MQLMonadSetElement* pMonadSetElements, MaxRange* pMaxRange, ReturningClause* pReturning,
    Topograph* pTopograph)
    : UpdateObjectsStatement(pEE, pObjectSpec),
      QueryBase(query_kind, pMonadSetElements, pMaxRange, pReturning, pTopograph) {}

UpdateObjectsByQueryStatement::~UpdateObjectsByQueryStatement() {}

void UpdateObjectsByQueryStatement::weed(bool& bResult) {
  notImplemented(m_pExecEnv);
  bResult = false;
}

bool UpdateObjectsByQueryStatement::symbol(bool& bResult) {
  notImplemented(m_pExecEnv);
  bResult = false;
  return false;
}

bool UpdateObjectsByQueryStatement::type(bool& bResult) {
  notImplemented(m_pExecEnv);
  bResult = false;
  return false;
}

bool UpdateObjectsByQueryStatement::monads(bool& bResult) {
  notImplemented(m_pExecEnv);
  bResult = false;
  return false;
}

bool UpdateObjectsByQueryStatement::exec() {
  notImplemented(m_pExecEnv);
  return false;
}

// ---- DeleteObjectsByQueryStatement -----------------------------------------------

DeleteObjectsByQueryStatement::DeleteObjectsByQueryStatement(
    MQLExecEnv* pEE, const std::string& object_type_name, int query_kind,
    MQLMonadSetElement* pMonadSetElements, MaxRange* pMaxRange, ReturningClause* pReturning,
    Topograph* pTopograph)
    : DeleteObjectsStatement(pEE, object_type_name),
      QueryBase(query_kind, pMonadSetElements, pMaxRange, pReturning, pTopograph) {}

DeleteObjectsByQueryStatement::~DeleteObjectsByQueryStatement() {}

void DeleteObjectsByQueryStatement::weed(bool& bResult) {
  notImplemented(m_pExecEnv);
  bResult = false;
}

bool DeleteObjectsByQueryStatement::symbol(bool& bResult) {
  notImplemented(m_pExecEnv);
  bResult = false;
  return false;
}

bool DeleteObjectsByQueryStatement::type(bool& bResult) {
  notImplemented(m_pExecEnv);
  bResult = false;
  return false;
}

bool DeleteObjectsByQueryStatement::monads(bool& bResult) {
  notImplemented(m_pExecEnv);
  bResult = false;
  return false;
}

bool DeleteObjectsByQueryStatement::exec() {
  notImplemented(m_pExecEnv);
  return false;
}
