// PROVISIONAL (not to land): stands in for the pipeline's environment.
#ifndef MQL_EXECUTION_ENVIRONMENT_H
#define MQL_EXECUTION_ENVIRONMENT_H

#include "monads.h"
#include "mql_error_text.h"
#include "ovexdb.h"

class OvexOutput;

class MQLExecEnv {
 public:
  MQLExecEnv(OvexDB* db, OvexOutput* out) : pDB(db), pOut(out), pError(new ErrorText) {}
  ~MQLExecEnv() { delete pError; }
  bool updateAll_m_1() {
    if (pDB == nullptr) {
      all_m_1.clear();
      return true;
    }
    return pDB->getAll_m_1(all_m_1);
  }

  OvexDB* pDB;
  OvexOutput* pOut;
  ErrorText* pError;
  SetOfMonads all_m_1;
};

#endif  // MQL_EXECUTION_ENVIRONMENT_H
