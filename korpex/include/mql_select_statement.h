// SELECT (FOCUS | ALL) OBJECTS: the topographic query statement.
//
// QueryBase holds what every statement with a topographic query carries:
// the IN clause (a chain of ranges as written, or the name of a stored monad
// set), the WITH MAX RANGE clause, the RETURNING clause and the query tree.
// It checks them, works out the set of monads searched (the IN set), fills
// the object stores of the query's object blocks and hands the tree to the
// matcher; the result is a sheaf, or a flat sheaf when one was asked for.
//
// SelectStatement is a Statement first and a QueryBase second; its steps run
// the QueryBase steps with the statement's environment and result.
#ifndef MQL_SELECT_STATEMENT_H
#define MQL_SELECT_STATEMENT_H

#include <list>
#include <string>
#include <utility>

#include "monads.h"
#include "mql_statement.h"

class MaxRange;
class MQLExecEnv;
class MQLMonadSetElement;
class MQLResult;
class Topograph;
struct ReturningClause;

class QueryBase {
 public:
  // IN { ... }, IN ALL or no IN clause: the chain of ranges (taken over).
  QueryBase(int query_kind, MQLMonadSetElement* pMonadSetElements, MaxRange* pMaxRange,
            ReturningClause* pReturning, Topograph* pTopograph);
  // IN name: the stored monad set's name (taken over).
  QueryBase(int query_kind, std::string* pMonadSetName, MaxRange* pMaxRange,
            ReturningClause* pReturning, Topograph* pTopograph);
  QueryBase(const QueryBase&) = delete;
  QueryBase& operator=(const QueryBase&) = delete;
  virtual ~QueryBase();

  virtual void weed(MQLExecEnv* pEE, bool& bResult);
  virtual bool symbol(MQLExecEnv* pEE, bool& bResult);
  virtual bool type(MQLExecEnv* pEE, bool& bResult);
  virtual bool monads(MQLExecEnv* pEE, bool& bResult);
  // Leaves a new MQLResult in *ppResult when it succeeds.
  virtual bool exec(MQLExecEnv* pEE, MQLResult** ppResult);

  int getQueryKind() const { return m_queryKind; }
  const SetOfMonads& getInSet() const { return m_in; }
  Topograph* getTopograph() const { return m_pTopograph; }
  // The object types of RETURNING FLAT SHEAF ON, as (id_d, name), after the
  // symbol step.
  const std::list<std::pair<int, std::string>>& getFlatSheafTypes() const {
    return m_flatSheafTypes;
  }

 protected:
  int m_queryKind;  // 0 FOCUS, 1 ALL; both search alike
  MQLMonadSetElement* m_pMonadSetElements;
  MaxRange* m_pMaxRange;
  ReturningClause* m_pReturning;
  Topograph* m_pTopograph;
  SetOfMonads m_in;
  std::string* m_pMonadSetName;
  std::list<std::pair<int, std::string>> m_flatSheafTypes;
};

class SelectStatement : public Statement, public QueryBase {
 public:
  SelectStatement(MQLExecEnv* pEE, int query_kind, MQLMonadSetElement* pMonadSetElements,
                  MaxRange* pMaxRange, ReturningClause* pReturning, Topograph* pTopograph);
  SelectStatement(MQLExecEnv* pEE, int query_kind, std::string* pMonadSetName,
                  MaxRange* pMaxRange, ReturningClause* pReturning, Topograph* pTopograph);
  ~SelectStatement() override;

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

#endif  // MQL_SELECT_STATEMENT_H
