#include "mql_database_statements.h"

#include <memory>

#include "korpex_exception.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_prepared_answer.h"
#include "mql_result.h"
#include "ovexdb.h"
#include "string_func.h"

namespace {

// An absent clause is the empty text.
std::unique_ptr<std::string> textOrEmpty(std::string* pText) {
  return std::unique_ptr<std::string>(pText != nullptr ? pText : new std::string());
}

// The one-row, one-column table of a transaction statement, made before
// its SQL is sent: once a COMMIT or ROLLBACK has gone through, nothing that
// can fail for memory may follow, or the statement would answer failure for
// what was done. For a run that prints, its printed answer is made then too,
// for either answer. The cell reads "false" until answer() sets it.
std::unique_ptr<MQLResult> transactionResult(MQLExecEnv* pEE, const std::string& caption) {
  std::unique_ptr<MQLResult> pResult(new MQLResult());
  // The error text a caller may ask for afterwards, as it stands now.
  pEE->m_pDB->errorMessage();
  pResult->appendHeader(caption, kTCBool, "");
  pResult->startRow();
  pResult->append(boolToAlphaString(true));
  std::string& cell = pResult->iterator().current().front();
  if (pEE->m_pPreparedAnswer != nullptr) pEE->m_pPreparedAnswer->prepare(*pResult, true);
  cell = "false";
  if (pEE->m_pPreparedAnswer != nullptr) pEE->m_pPreparedAnswer->prepare(*pResult, false);
  return pResult;
}

// Sets the cell in place: "true" fits where "false" was, so this takes no
// memory.
MQLResult* answer(MQLExecEnv* pEE, std::unique_ptr<MQLResult> pResult, bool bAnswer) {
  pResult->iterator().current().front() = bAnswer ? "true" : "false";
  if (pEE->m_pPreparedAnswer != nullptr) pEE->m_pPreparedAnswer->choose(bAnswer);
  return pResult.release();
}

}  // namespace

DatabaseStatement::DatabaseStatement(MQLExecEnv* pEE, std::string* pDatabaseName)
    : Statement(pEE), m_pDatabaseName(textOrEmpty(pDatabaseName)) {}

bool DatabaseStatement::symbol(bool& bResult) {
  // A file name ends at a NUL byte: the name would silently name another
  // file.
  if (m_pDatabaseName->find('\0') != std::string::npos) {
    m_pExecEnv->m_pError->append("The database name holds a NUL byte, which a database name "
                                 "cannot hold.\n");
    bResult = false;
    return true;
  }
  m_pExecEnv->m_pDB->databaseNameIsValid(*m_pDatabaseName, bResult);
  if (!bResult) {
    m_pExecEnv->m_pError->append("The database name is not a valid database name.\n");
    switch (m_pExecEnv->m_pDB->getBackendKind()) {
      case kPostgreSQL:
        m_pExecEnv->m_pError->append(
            "For PostgreSQL, the database name must be an identifier.\n"
            "See the MQL User's Guide for what this means.\n");
        break;
      case kMySQL:
        m_pExecEnv->m_pError->append(
            "For MySQL, the database name must be an identifier.\n"
            "See the MQL User's Guide for what this means.\n");
        break;
      case kSQLite2:
      case kSQLite3:
      case kZRT:
      case kZRT2:
        break;
      default:
        KORPEX_THROW(KorpexException, "Unknown backend");
    }
  }
  return true;
}

WithKeyDatabaseStatement::WithKeyDatabaseStatement(MQLExecEnv* pEE, std::string* pDatabaseName,
                                                   std::string* pKey)
    : DatabaseStatement(pEE, pDatabaseName), m_pKey(textOrEmpty(pKey)) {}

CreateDatabaseStatement::CreateDatabaseStatement(MQLExecEnv* pEE, std::string* pDatabaseName,
                                                 std::string* pKey, std::string* pEncodingName)
    : WithKeyDatabaseStatement(pEE, pDatabaseName, pKey),
      m_pEncodingName(textOrEmpty(pEncodingName)) {}

bool CreateDatabaseStatement::exec() {
  OvexDB* pDB = m_pExecEnv->m_pDB;
  eCharsets charset;
  if (m_pEncodingName->empty()) {
    charset = pDB->getDefaultEncoding();
  } else {
    if (!stringToCharset(*m_pEncodingName, charset)) {
      m_pExecEnv->m_pError->append("The encoding name '" + *m_pEncodingName + "' is unknown.\n");
      return false;
    }
    if (!pDB->canUseEncoding(charset)) {
      m_pExecEnv->m_pError->append("The encoding name '" + *m_pEncodingName +
                                 "' cannot be used with this backend.\n");
      return false;
    }
  }
  return pDB->createDatabase(*m_pDatabaseName, charset, *m_pKey);
}

bool InitializeDatabaseStatement::exec() {
  return m_pExecEnv->m_pDB->initializeDatabase(*m_pDatabaseName, *m_pKey);
}

bool UseStatement::exec() { return m_pExecEnv->m_pDB->useDatabase(*m_pDatabaseName, *m_pKey); }

bool DropDatabaseStatement::exec() { return m_pExecEnv->m_pDB->dropDatabase(*m_pDatabaseName); }

VacuumDatabaseStatement::VacuumDatabaseStatement(MQLExecEnv* pEE, bool bAnalyze)
    : Statement(pEE), m_bAnalyze(bAnalyze) {}

bool VacuumDatabaseStatement::exec() { return m_pExecEnv->m_pDB->vacuum(m_bAnalyze); }

bool BeginTransactionStatement::exec() {
  std::unique_ptr<MQLResult> pResult = transactionResult(m_pExecEnv, "transaction_started");
  const bool bStarted = m_pExecEnv->m_pDB->beginTransaction();
  // Refused by the database itself, the script would run on without the
  // transaction it asked for: the run stops after this answer.
  if (!bStarted) m_pExecEnv->m_pBeginRefusal = m_pExecEnv->m_pDB->beginRefusal();
  m_pResult = answer(m_pExecEnv, std::move(pResult), bStarted);
  return true;
}

bool CommitTransactionStatement::exec() {
  std::unique_ptr<MQLResult> pResult = transactionResult(m_pExecEnv, "transaction_committed");
  const bool bCommitted = m_pExecEnv->m_pDB->commitTransaction();
  m_pExecEnv->m_bCommitWentThrough = bCommitted;
  m_pResult = answer(m_pExecEnv, std::move(pResult), bCommitted);
  return true;
}

bool AbortTransactionStatement::exec() {
  std::unique_ptr<MQLResult> pResult = transactionResult(m_pExecEnv, "transaction_aborted");
  const bool bAborted = m_pExecEnv->m_pDB->abortTransaction();
  m_pResult = answer(m_pExecEnv, std::move(pResult), bAborted);
  return true;
}
