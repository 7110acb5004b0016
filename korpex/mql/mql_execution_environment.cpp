#include "mql_execution_environment.h"

#include <cassert>

#include "mql_error_text.h"
#include "mql_scanner.h"

MQLExecEnv::MQLExecEnv(OvexDB* pDB, OvexOutput* pOut)
    : m_bContinue(true),
      m_arena(0x80000),
      m_pStatement(nullptr),
      m_pDB(pDB),
      m_pOut(pOut),
      m_pError(new ErrorText()),
      m_nStage(0),
      m_pScanner(nullptr),
      m_bQuit(false),
      m_parseFailure(kParseOK) {}

MQLExecEnv::~MQLExecEnv() {
  clean();
  delete m_pError;
}

void MQLExecEnv::clean() {
  m_bContinue = true;
  delete m_pScanner;
  m_pScanner = nullptr;
  // The grammar's statement rules build no statement object yet.
  assert(m_pStatement == nullptr);
  m_nStage = 0;
  m_bQuit = false;
  m_objectReferences.clear();
}
