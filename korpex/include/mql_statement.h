// PROVISIONAL (not to land): stands in for the pipeline's statement base.
#ifndef MQL_STATEMENT_H
#define MQL_STATEMENT_H

class MQLExecEnv;
class MQLResult;

class Statement {
 public:
  explicit Statement(MQLExecEnv* pEE) : m_bDeleteResult(true), m_pResult(nullptr), m_pExecEnv(pEE) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  virtual ~Statement() {}

  virtual void weed(bool& bResult) { bResult = true; }
  virtual bool symbol(bool& bResult) { bResult = true; return true; }
  virtual bool type(bool& bResult) { bResult = true; return true; }
  virtual bool monads(bool& bResult) { bResult = true; return true; }
  virtual bool exec() { return true; }

  MQLResult* getResult() const { return m_pResult; }
  void setDeleteResult(bool bDeleteResult) { m_bDeleteResult = bDeleteResult; }

 protected:
  bool m_bDeleteResult;
  MQLResult* m_pResult;
  MQLExecEnv* m_pExecEnv;
};

#endif  // MQL_STATEMENT_H
