// QUIT: ends the run of the MQL text it stands in; later statements of the
// same text are not run.
#ifndef MQL_QUIT_STATEMENT_H
#define MQL_QUIT_STATEMENT_H

#include "mql_statement.h"

class QuitStatement : public Statement {
 public:
  using Statement::Statement;
  bool exec() override;
  eAfterEndedTransaction afterEndedTransaction() const override {
    return kRunsAfterEndedTransaction;
  }
  eStatementLock statementLock() const override { return kStatementLocksNothing; }
};

#endif  // MQL_QUIT_STATEMENT_H
