// The base of every MQL statement, and the life cycle the pipeline drives it
// through: weed, symbol, type, monads (checks), then exec.
//
// A check step reports a user-level fault by appending a message to the
// environment's compiler-error text and clearing bResult (and answering
// true); it reports a database fault by answering false (the database object
// holds the cause). The pipeline passes one bResult, set true once, through
// the four checks and stops at the first step that does not pass; exec runs
// only after every check passed. Nothing user-level is thrown.
//
// The statement owns its result until a caller takes it over
// (setDeleteResult(false) before deleting the statement).
#ifndef MQL_STATEMENT_H
#define MQL_STATEMENT_H

class MQLExecEnv;
class MQLResult;

// What a statement does while the transaction must be ended first: the
// database itself has ended it (it rolled everything back), or a rollback of
// it did not go through, and it has not been ended since.
enum eAfterEndedTransaction {
  kRefusedAfterEndedTransaction,  // answers failure and runs nothing
  // QUIT, the transaction statements and the database statements; a
  // database statement's switch ends the transaction, and one that fails
  // before it switches leaves it as it was
  kRunsAfterEndedTransaction
};

// What a statement locks outside BEGIN TRANSACTION, from before its checks
// to its end, so that it compiles against the catalogue it then reads or
// writes by: the check for other connections' commits is made under the
// lock. Inside a transaction the transaction's lock serves.
enum eStatementLock {
  // QUIT, the transaction statements, the database statements (whose switch
  // empties the caches) and VACUUM (which SQLite runs outside any
  // transaction): no lock, no check
  kStatementLocksNothing,
  kStatementReads,  // a read transaction
  kStatementWrites  // the write lock, which its first unit of work takes over
};

class Statement {
 public:
  explicit Statement(MQLExecEnv* pEE);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  virtual ~Statement();

  virtual void weed(bool& bResult);
  virtual bool symbol(bool& bResult);
  virtual bool type(bool& bResult);
  virtual bool monads(bool& bResult);
  virtual bool exec();

  virtual eAfterEndedTransaction afterEndedTransaction() const {
    return kRefusedAfterEndedTransaction;
  }

  // The lock the statement runs under outside a transaction (see
  // eStatementLock); a statement that locks nothing neither reads the
  // catalogue caches nor has them checked.
  virtual eStatementLock statementLock() const { return kStatementReads; }

  MQLResult* getResult() const { return m_pResult; }
  void setDeleteResult(bool bDeleteResult) { m_bDeleteResult = bDeleteResult; }

 protected:
  bool m_bDeleteResult;
  MQLResult* m_pResult;
  MQLExecEnv* m_pExecEnv;
};

#endif  // MQL_STATEMENT_H
