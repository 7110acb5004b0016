// The object statements that would choose their objects by a topographic
// query: create one object from a query's answer, update or delete the
// objects a query finds. No grammar rule builds them; each step says
// "Not implemented yet." and fails.
#ifndef MQL_QUERY_OBJECT_STATEMENTS_H
#define MQL_QUERY_OBJECT_STATEMENTS_H

#include <string>

#include "mql_object_statements.h"
#include "mql_select_statement.h"

class MaxRange;
class MQLMonadSetElement;
class ObjectSpec;
class Topograph;
struct ReturningClause;

class CreateObjectFromQueryStatement : public CreateObjectStatement, public QueryBase {
 public:
  // Takes the specification and the query's parts over.
  CreateObjectFromQueryStatement(MQLExecEnv* pEE, int id_d, ObjectSpec* pObjectSpec,
                                 int query_kind, MQLMonadSetElement* pMonadSetElements,
                                 MaxRange* pMaxRange, ReturningClause* pReturning,
                                 Topograph* pTopograph);
  ~CreateObjectFromQueryStatement() override;

  using QueryBase::exec;
  using QueryBase::monads;
  using QueryBase::symbol;
  using QueryBase::type;
  using QueryBase::weed;
  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool type(bool& bResult) override;
  bool monads(bool& bResult) override;
  bool exec() override;
};

class UpdateObjectsByQueryStatement : public UpdateObjectsStatement, public QueryBase {
 public:
  // Takes the specification and the query's parts over.
  UpdateObjectsByQueryStatement(MQLExecEnv* pEE, ObjectSpec* pObjectSpec, int query_kind,
                                MQLMonadSetElement* pMonadSetElements, MaxRange* pMaxRange,
                                ReturningClause* pReturning, Topograph* pTopograph);
  ~UpdateObjectsByQueryStatement() override;

  using QueryBase::exec;
  using QueryBase::monads;
  using QueryBase::symbol;
  using QueryBase::type;
  using QueryBase::weed;
  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool type(bool& bResult) override;
  bool monads(bool& bResult) override;
  bool exec() override;
};

class DeleteObjectsByQueryStatement : public DeleteObjectsStatement, public QueryBase {
 public:
  // The type's name, or "all"; takes the query's parts over.
  DeleteObjectsByQueryStatement(MQLExecEnv* pEE, const std::string& object_type_name,
                                int query_kind, MQLMonadSetElement* pMonadSetElements,
                                MaxRange* pMaxRange, ReturningClause* pReturning,
                                Topograph* pTopograph);
  ~DeleteObjectsByQueryStatement() override;

  using QueryBase::exec;
  using QueryBase::monads;
  using QueryBase::symbol;
  using QueryBase::type;
  using QueryBase::weed;
  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool type(bool& bResult) override;
  bool monads(bool& bResult) override;
  bool exec() override;
};

#endif  // MQL_QUERY_OBJECT_STATEMENTS_H
