/*
 * Creates or drops the database indexes of one object type per call, passing the database's
 * success flag back unchanged.
 */
#include "mql_index_statements.h"

#include "mql_execution_environment.h"
#include "ovexdb.h"

bool CreateIndexesStatement::execOne(const ObjectTypeInfo& object_type) {
  return m_pExecEnv->m_pDB->createIndicesOnObjectType(object_type.getName());
}

bool DropIndexesStatement::execOne(const ObjectTypeInfo& object_type) {
  return m_pExecEnv->m_pDB->dropIndicesOnObjectType(object_type.getName());
}
