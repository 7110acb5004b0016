// The object statements that would choose their objects by a topographic
// query: create one object from a query's answer, update or delete the
// objects a query finds. No grammar rule builds them; each step says
// "Not implemented yet." and fails.
#ifndef MQL_QUERY_OBJECT_STATEMENTS_H
#define MQL_QUERY_OBJECT_STATEMENTS_H

#include <string>
#include <utility>

#include "mql_object_statements.h"
#include "mql_select_statement.h"

class MaxRange;
class MQLExecEnv;
class MQLMonadSetElement;
class ObjectSpec;
class Topograph;
struct ReturningClause;

// Appends "Not implemented yet." to the environment's error text.
void appendNotImplemented(MQLExecEnv* pEE);

// An object statement with a query's parts whose every step refuses.
template <class ObjectStatement>
class RefusedQueryStatement : public ObjectStatement, public QueryBase {
 public:
  using QueryBase::exec;
  using QueryBase::monads;
  using QueryBase::symbol;
  using QueryBase::type;
  using QueryBase::weed;
  void weed(bool& bResult) override {
    refuse();
    bResult = false;
  }
  bool symbol(bool& bResult) override { return refuse(bResult); }
  bool type(bool& bResult) override { return refuse(bResult); }
  bool monads(bool& bResult) override { return refuse(bResult); }
  bool exec() override {
    refuse();
    return false;
  }

 protected:
  // Takes the query's parts over; the rest goes to the object statement.
  template <class... StatementArguments>
  RefusedQueryStatement(int query_kind, MQLMonadSetElement* pMonadSetElements,
                        MaxRange* pMaxRange, ReturningClause* pReturning, Topograph* pTopograph,
                        StatementArguments&&... arguments)
      : ObjectStatement(std::forward<StatementArguments>(arguments)...),
        QueryBase(query_kind, pMonadSetElements, pMaxRange, pReturning, pTopograph) {}

 private:
  void refuse() { appendNotImplemented(this->m_pExecEnv); }
  bool refuse(bool& bResult) {
    refuse();
    bResult = false;
    return false;
  }
};

class CreateObjectFromQueryStatement : public RefusedQueryStatement<CreateObjectStatement> {
 public:
  // Takes the specification and the query's parts over.
  CreateObjectFromQueryStatement(MQLExecEnv* pEE, int id_d, ObjectSpec* pObjectSpec,
                                 int query_kind, MQLMonadSetElement* pMonadSetElements,
                                 MaxRange* pMaxRange, ReturningClause* pReturning,
                                 Topograph* pTopograph)
      : RefusedQueryStatement(query_kind, pMonadSetElements, pMaxRange, pReturning, pTopograph,
                              pEE, id_d, pObjectSpec) {}
};

class UpdateObjectsByQueryStatement : public RefusedQueryStatement<UpdateObjectsStatement> {
 public:
  // Takes the specification and the query's parts over.
  UpdateObjectsByQueryStatement(MQLExecEnv* pEE, ObjectSpec* pObjectSpec, int query_kind,
                                MQLMonadSetElement* pMonadSetElements, MaxRange* pMaxRange,
                                ReturningClause* pReturning, Topograph* pTopograph)
      : RefusedQueryStatement(query_kind, pMonadSetElements, pMaxRange, pReturning, pTopograph,
                              pEE, pObjectSpec) {}
};

class DeleteObjectsByQueryStatement : public RefusedQueryStatement<DeleteObjectsStatement> {
 public:
  // The type's name, or "all"; takes the query's parts over.
  DeleteObjectsByQueryStatement(MQLExecEnv* pEE, const std::string& object_type_name,
                                int query_kind, MQLMonadSetElement* pMonadSetElements,
                                MaxRange* pMaxRange, ReturningClause* pReturning,
                                Topograph* pTopograph)
      : RefusedQueryStatement(query_kind, pMonadSetElements, pMaxRange, pReturning, pTopograph,
                              pEE, object_type_name) {}
};

#endif  // MQL_QUERY_OBJECT_STATEMENTS_H
