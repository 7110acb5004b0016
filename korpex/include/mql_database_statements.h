// Statements on whole databases and on the transaction state of the open
// one: CREATE / INITIALIZE / USE / DROP DATABASE, VACUUM, and BEGIN /
// COMMIT / ABORT TRANSACTION. Each is a thin layer over one operation of the
// environment's database object, which holds the cause of any failure.
//
// The string arguments are taken over (the parser hands the texts of its
// tokens); a null key or encoding stands for an absent clause.
#ifndef MQL_DATABASE_STATEMENTS_H
#define MQL_DATABASE_STATEMENTS_H

#include <memory>
#include <string>

#include "mql_statement.h"

class DatabaseStatement : public Statement {
 public:
  DatabaseStatement(MQLExecEnv* pEE, std::string* pDatabaseName);

  // A name the backend cannot use is a compiler error.
  bool symbol(bool& bResult) override;
  eAfterEndedTransaction afterEndedTransaction() const override {
    return kRunsAfterEndedTransaction;
  }
  eStatementLock statementLock() const override { return kStatementLocksNothing; }

 protected:
  std::unique_ptr<std::string> m_pDatabaseName;
};

class WithKeyDatabaseStatement : public DatabaseStatement {
 public:
  WithKeyDatabaseStatement(MQLExecEnv* pEE, std::string* pDatabaseName, std::string* pKey);

 protected:
  std::unique_ptr<std::string> m_pKey;  // empty without WITH KEY
};

class CreateDatabaseStatement : public WithKeyDatabaseStatement {
 public:
  CreateDatabaseStatement(MQLExecEnv* pEE, std::string* pDatabaseName, std::string* pKey,
                          std::string* pEncodingName);

  // An unknown or unusable encoding is reported as a database error, with
  // its message in the compiler-error text.
  bool exec() override;

 private:
  std::unique_ptr<std::string> m_pEncodingName;  // empty without USING ENCODING
};

class InitializeDatabaseStatement : public WithKeyDatabaseStatement {
 public:
  using WithKeyDatabaseStatement::WithKeyDatabaseStatement;
  bool exec() override;
};

class UseStatement : public WithKeyDatabaseStatement {
 public:
  using WithKeyDatabaseStatement::WithKeyDatabaseStatement;
  bool exec() override;
};

class DropDatabaseStatement : public DatabaseStatement {
 public:
  using DatabaseStatement::DatabaseStatement;
  bool exec() override;
};

class VacuumDatabaseStatement : public Statement {
 public:
  eStatementLock statementLock() const override { return kStatementLocksNothing; }
  VacuumDatabaseStatement(MQLExecEnv* pEE, bool bAnalyze);
  bool exec() override;

 private:
  bool m_bAnalyze;
};

// The transaction statements answer with a one-cell table: a refused
// transaction operation is a "false" cell, not an error. They run after the
// database itself has ended the user's transaction: ABORT and COMMIT end it
// there, and BEGIN is refused while it lasts.
class BeginTransactionStatement : public Statement {
 public:
  using Statement::Statement;
  bool exec() override;
  eAfterEndedTransaction afterEndedTransaction() const override {
    return kRunsAfterEndedTransaction;
  }
  eStatementLock statementLock() const override { return kStatementLocksNothing; }
};

class CommitTransactionStatement : public Statement {
 public:
  using Statement::Statement;
  bool exec() override;
  eAfterEndedTransaction afterEndedTransaction() const override {
    return kRunsAfterEndedTransaction;
  }
  eStatementLock statementLock() const override { return kStatementLocksNothing; }
};

class AbortTransactionStatement : public Statement {
 public:
  using Statement::Statement;
  bool exec() override;
  eAfterEndedTransaction afterEndedTransaction() const override {
    return kRunsAfterEndedTransaction;
  }
  eStatementLock statementLock() const override { return kStatementLocksNothing; }
};

#endif  // MQL_DATABASE_STATEMENTS_H
