// PROVISIONAL (not to land): stands in for the pipeline's environment.
#ifndef MQL_EXECUTION_ENVIRONMENT_H
#define MQL_EXECUTION_ENVIRONMENT_H

#include "monads.h"
#include "mql_error_text.h"
#include "ovexdb.h"

class OvexOutput;

class MQLExecEnv {
 public:
  MQLExecEnv(OvexDB* db, OvexOutput* out) : m_pDB(db), m_pOut(out), m_pError(new ErrorText) {}
  ~MQLExecEnv() { delete m_pError; }
  bool updateAll_m_1() {
    if (m_pDB == nullptr) {
      m_all_m_1.clear();
      return true;
    }
    return m_pDB->getAll_m_1(m_all_m_1);
  }

  OvexDB* m_pDB;
  OvexOutput* m_pOut;
  ErrorText* m_pError;
  SetOfMonads m_all_m_1;
};

#endif  // MQL_EXECUTION_ENVIRONMENT_H
