// CREATE INDEXES and DROP INDEXES ON OBJECT TYPE[S] [name or ALL]: the
// indices of each listed object type's objects table are made or dropped,
// in the list's order, stopping at the first failure.
#ifndef MQL_INDEX_STATEMENTS_H
#define MQL_INDEX_STATEMENTS_H

#include <string>

#include "mql_object_type_statements.h"

class CreateIndexesStatement : public ObjectTypesStatement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  using ObjectTypesStatement::ObjectTypesStatement;
  bool execOne(const ObjectTypeInfo& object_type) override;
};

class DropIndexesStatement : public ObjectTypesStatement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  using ObjectTypesStatement::ObjectTypesStatement;
  bool execOne(const ObjectTypeInfo& object_type) override;
};

#endif  // MQL_INDEX_STATEMENTS_H
