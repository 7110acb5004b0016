// The statements about monads and stored monad sets:
//
//   INSERT MONADS = { ... }                 recognised and refused
//   DELETE MONADS = { ... }                 recognised and refused
//   GET MONADS FROM OBJECT[S] WITH ID_DS = 1, 2 [type]
//   MONAD SET CALCULATION { ... } UNION { ... } DIFFERENCE { ... }
//   GET MONAD SET[S] a, b        GET MONAD SET[S] ALL
//   CREATE MONAD SET a WITH MONADS = { ... }
//   UPDATE MONAD SET a (UNION | INTERSECT | DIFFERENCE | REPLACE) (b | { ... })
//   DROP MONAD SET a
//
// Stored sets are looked up by lower-cased name in the database layer, so
// names that differ only in letter case name one set.
#ifndef MQL_MONADS_STATEMENTS_H
#define MQL_MONADS_STATEMENTS_H

#include <list>
#include <memory>
#include <string>

#include "monads.h"
#include "mql_monad_sets.h"
#include "mql_object_type_statements.h"
#include "mql_statement.h"
#include "string_list.h"

class ID_D;

// The part of `som` at or after monad m (the matcher cuts its universe and
// substrate at a start monad with it).
void copySOMFromMonad(const SetOfMonads& som, monad_m m, SetOfMonads& result);

// INSERT MONADS and DELETE MONADS: every step refuses with "Not implemented
// yet.", so the statement stops in its weed step and touches nothing.
class MonadsStatement : public Statement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  // Takes the chain over.
  MonadsStatement(MQLExecEnv* pEE, MQLMonadSetElement* pMonadSetElements);
  ~MonadsStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;

 protected:
  void appendNotImplemented();

  std::unique_ptr<MQLMonadSetElement> m_pMonadSetElements;
};

class InsertMonadsStatement : public MonadsStatement {
 public:
  using MonadsStatement::MonadsStatement;
  bool exec() override;
};

class DeleteMonadsStatement : public MonadsStatement {
 public:
  using MonadsStatement::MonadsStatement;
  bool exec() override;
};

// GET MONADS FROM OBJECTS WITH ID_DS = ... [type]: one row per range of each
// object, objects in ascending id_d, each asked for once.
class GetMonadsStatement : public ObjectTypeStatement {
 public:
  // Takes the id_ds and the name over.
  GetMonadsStatement(MQLExecEnv* pEE, ID_D* pIdDs, std::string* pObjectTypeName);
  ~GetMonadsStatement() override;

  bool symbol(bool& bResult) override;
  bool exec() override;

 private:
  std::unique_ptr<ID_D> m_pIdDs;
};

// MONAD SET CALCULATION: the chain evaluated from left to right, one row per
// range of the result.
class MonadSetCalculationStatement : public Statement {
 public:
  // Takes the chain over.
  MonadSetCalculationStatement(MQLExecEnv* pEE, MonadSetChainElement* pChain);
  ~MonadSetCalculationStatement() override;

  void weed(bool& bResult) override;
  bool exec() override;

 private:
  std::unique_ptr<MonadSetChainElement> m_pChain;
};

// GET MONAD SETS names | ALL: one row per range of each set, sets in the
// order named (ALL: the database's order).
class GetMonadSetsStatement : public Statement {
 public:
  // Takes the names over; null with bAll for ALL.
  GetMonadSetsStatement(MQLExecEnv* pEE, StringList* pNames, bool bAll);
  ~GetMonadSetsStatement() override;

  bool symbol(bool& bResult) override;
  bool exec() override;

 private:
  std::unique_ptr<StringList> m_pNames;
  bool m_bAll;
  std::list<std::string> m_names;
  std::list<SetOfMonads> m_sets;
};

// A statement about one stored set; when the set must exist, the symbol step
// reads it into m_monadSet.
class MonadSetStatement : public Statement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  // Takes the name over.
  MonadSetStatement(MQLExecEnv* pEE, std::string* pMonadSetName, bool bMustExist);
  ~MonadSetStatement() override;

  bool symbol(bool& bResult) override;

 protected:
  // Reads the stored set `name` into `som`, reporting a missing set.
  bool readStoredSet(const std::string& name, SetOfMonads& som, bool& bResult);

  std::unique_ptr<std::string> m_pMonadSetName;
  bool m_bMustExist;
  SetOfMonads m_monadSet;
};

// The operand of CREATE and UPDATE MONAD SET: another stored set or a
// literal, read into m_operandSet.
class CreateOrUpdateMonadSetStatement : public MonadSetStatement {
 public:
  // Takes the names and the chain over; exactly one operand is given.
  CreateOrUpdateMonadSetStatement(MQLExecEnv* pEE, std::string* pMonadSetName, bool bMustExist,
                                  std::string* pOtherMonadSetName,
                                  MQLMonadSetElement* pMonadSetElements);
  ~CreateOrUpdateMonadSetStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool monads(bool& bResult) override;

 protected:
  std::unique_ptr<std::string> m_pOtherMonadSetName;
  std::unique_ptr<MQLMonadSetElement> m_pMonadSetElements;
  SetOfMonads m_operandSet;
};

// CREATE MONAD SET: refuses a name that a stored set has already, so that a
// name never stands for two sets.
class CreateMonadSetStatement : public CreateOrUpdateMonadSetStatement {
 public:
  CreateMonadSetStatement(MQLExecEnv* pEE, std::string* pMonadSetName,
                          MQLMonadSetElement* pMonadSetElements);

  bool symbol(bool& bResult) override;
  bool exec() override;
};

// UPDATE MONAD SET: the stored set is replaced as a whole, in a transaction
// of its own when none is open.
class UpdateMonadSetStatement : public CreateOrUpdateMonadSetStatement {
 public:
  // The operation is an eSetOperation: union, intersect, difference or
  // replace.
  UpdateMonadSetStatement(MQLExecEnv* pEE, std::string* pMonadSetName, int operation,
                          std::string* pOtherMonadSetName,
                          MQLMonadSetElement* pMonadSetElements);

  bool exec() override;

 private:
  int m_operation;
};

class DropMonadSetStatement : public MonadSetStatement {
 public:
  DropMonadSetStatement(MQLExecEnv* pEE, std::string* pMonadSetName);

  bool exec() override;
};

#endif  // MQL_MONADS_STATEMENTS_H
