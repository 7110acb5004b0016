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

// What a statement does while the user's transaction has been ended by the
// database itself (it rolled everything back) and its owner has not ended
// it yet.
enum eAfterEndedTransaction {
  kRefusedAfterEndedTransaction,  // answers failure and runs nothing
  kRunsAfterEndedTransaction,     // QUIT and the transaction statements
  kEndsEndedTransaction           // switches database: the transaction ends first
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

  MQLResult* getResult() const { return m_pResult; }
  void setDeleteResult(bool bDeleteResult) { m_bDeleteResult = bDeleteResult; }

 protected:
  bool m_bDeleteResult;
  MQLResult* m_pResult;
  MQLExecEnv* m_pExecEnv;
};

#endif  // MQL_STATEMENT_H
