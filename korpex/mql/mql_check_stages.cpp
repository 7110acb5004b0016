// The check and execute steps of one parsed statement.
#include <new>

#include "korpex_exception.h"
#include "mql_error_text.h"
#include "mql_execute.h"
#include "mql_execution_environment.h"
#include "mql_statement.h"
#include "ovex_output.h"
#include "ovexdb.h"

namespace {

// The stage line of a check step, by how it failed.
struct CheckStep {
  int stage;
  bool (Statement::*run)(bool&);
  const char* db_line;
  const char* compiler_line;
};

const CheckStep kCheckSteps[] = {
    {kStageSymbol, &Statement::symbol, "Symbolchecking failed with database error\n",
     "Symbolchecking failed with compiler error\n"},
    {kStageType, &Statement::type, "Typechecking failed with database error\n",
     "Typechecking failed with compiler error\n"},
    {kStageMonads, &Statement::monads, "Monads-checking failed with database error\n",
     "Monads-checking failed with compiler error\n"},
};

// An empty progress element tells a client reading the XML stream that
// execution has begun; it is written whether or not results are printed.
void writeProgress(OvexOutput* pOut) {
  if (pOut == nullptr) return;
  if (pOut->getKind() != kOutputXML && pOut->getKind() != kOutputCompactXML) return;
  pOut->startTag("mql_progress", true);
  pOut->newline();
  pOut->flush();
  pOut->endTag("mql_progress", true);
  pOut->flush();
}

// A step that meets monad bounds which no longer form a range (min_m above
// max_m, say after the tables were edited by hand) fails as a database
// failure of its own statement with the reason in the error text; the
// exception never leaves the pipeline, so later statements still run. So
// does a database failure thrown from a step.
template <class Step>
bool runGuarded(MQLExecEnv* pEE, Step step) {
  try {
    return step();
  } catch (const BadMonadsException& e) {
    const std::string& message = e.what();
    std::string::size_type start = 0;
    for (int colons = 0; colons < 3 && start != std::string::npos; ++colons) {
      start = message.find(':', start);
      if (start != std::string::npos) ++start;
    }
    pEE->m_pError->append("The database's monads do not form a range: " +
                          (start == std::string::npos ? message : message.substr(start)) +
                          "\n");
    return false;
  } catch (const OvexDBException& e) {
    // A database failure met as an exception is the statement's database
    // error like any other.
    pEE->m_pError->append(std::string(e.what()) + "\n");
    return false;
  }
}

// The steps of a statement, weed to exec.
bool runSteps(MQLExecEnv* pEE, Statement* pStatement, bool& bCompilerResult);

// The lock a statement runs under outside a transaction, from before its
// check to its end, however it leaves; none without a database object.
class StatementLock {
 public:
  explicit StatementLock(OvexDB* pDB) : m_pDB(pDB) {}
  StatementLock(const StatementLock&) = delete;
  StatementLock& operator=(const StatementLock&) = delete;
  ~StatementLock() { release(); }

  bool take(bool bToWrite) { return m_pDB == nullptr || m_pDB->lockForStatement(bToWrite); }
  bool release() noexcept {
    OvexDB* pDB = m_pDB;
    m_pDB = nullptr;
    return pDB == nullptr || pDB->releaseStatementLock();
  }

 private:
  OvexDB* m_pDB;
};

void sayTransactionEndedNow(OvexDB* pDB) {
  pDB->appendAfterBackendError(
      "The database ended the transaction by itself and undid every write since BEGIN "
      "TRANSACTION; end it with ABORT TRANSACTION.\n");
}

}  // namespace

// SQLite rolls the user's whole transaction back by itself after some errors
// (a full disk, an I/O error, memory that runs out inside a statement, a
// trigger's RAISE(ROLLBACK)) and goes on in autocommit. The transaction then
// stays failed until its owner ends it: the statement in which it happened
// answers failure, and every later one but QUIT, the transaction statements
// and the database statements is refused, reads too (they would show the
// state before BEGIN TRANSACTION), so that nothing runs in autocommit behind
// the user's back. A transaction whose rollback did not go through waits for
// it the same way. A database statement ends either state only by switching
// database: one that fails before its switch leaves the state as it was.
bool runCheckStages(MQLExecEnv* pEE, bool& bCompilerResult) {
  bCompilerResult = true;
  pEE->m_nStage = kStageWeed;
  Statement* pStatement = pEE->m_pStatement;
  if (pStatement == nullptr) KORPEX_THROW(KorpexException, "pStatement was 0");

  OvexDB* pDB = pEE->m_pDB;
  // A lock an earlier statement took and could not let go is the engine's
  // to end, before anything else needs the connection.
  if (pDB != nullptr && pDB->statementRollbackOwed() && !pDB->endStatementTransaction() &&
      pStatement->afterEndedTransaction() == kRefusedAfterEndedTransaction) {
    pEE->m_nStage = kStageExec;
    pDB->appendAfterBackendError(
        "The lock on the database that an earlier statement took could still not be let go; "
        "the statement did not run.\n");
    return false;
  }
  const bool bEndedBefore = pDB != nullptr && pDB->transactionEndedByBackend();
  const bool bRollbackOwed = pDB != nullptr && pDB->rollbackOwed();
  if ((bEndedBefore || bRollbackOwed) &&
      pStatement->afterEndedTransaction() == kRefusedAfterEndedTransaction) {
    pEE->m_nStage = kStageExec;
    pDB->appendLocalError(
        bEndedBefore
            ? "The transaction was ended by the database; end it with ABORT TRANSACTION.\n"
            : "The transaction could not be rolled back and waits for it; roll it back with "
              "ABORT TRANSACTION.\n");
    return false;
  }
  const eStatementLock lock = pStatement->statementLock();
  // Outside any transaction, whatever the statement leaves open is its own.
  const bool bOwnLock =
      pDB != nullptr && lock != kStatementLocksNothing && !pDB->transactionOpen();
  StatementLock held(lock == kStatementLocksNothing ? nullptr : pDB);
  if (pDB != nullptr && lock != kStatementLocksNothing &&
      (!held.take(lock == kStatementWrites) || !pDB->refreshCachesIfOthersCommitted())) {
    // The lock taken for a check that could not be made is ended as at the
    // statement's end, its ROLLBACK tried again when refused.
    held.release();
    if (bOwnLock && !pDB->endStatementTransaction()) sayStatementLockHeld(pDB);
    return false;
  }
  const auto endedNow = [pDB, bEndedBefore] {
    return pDB != nullptr && !bEndedBefore && pDB->transactionEndedByBackend();
  };
  bool bDBResult = true;
  try {
    bDBResult = runSteps(pEE, pStatement, bCompilerResult);
    const bool bReleased = held.release();
    const bool bLockEnded = !bOwnLock || pDB->endStatementTransaction();
    if (!bLockEnded) sayStatementLockHeld(pDB);
    if (!bReleased || !bLockEnded) {
      if (bDBResult && bCompilerResult) {
        pEE->m_pError->prepend("Executing failed with database error\n");
      }
      bCompilerResult = true;
      return false;
    }
    if (!endedNow()) return bDBResult;
    sayTransactionEndedNow(pDB);
  } catch (const std::bad_alloc&) {
    // The statement fails for want of memory; that the database ended the
    // transaction in it is said all the same (the memory the statement held
    // is free again by now). A lock of the statement's own is no such
    // transaction.
    held.release();
    // A lock still held is said by whoever answers for the memory: the
    // statement's handler (runOneStatement) tries its rollback once more and
    // says it; when even that runs out, the run's stop says it with its
    // reason.
    if (bOwnLock) pDB->endStatementTransaction();
    if (endedNow()) sayTransactionEndedNow(pDB);
    throw;
  }
  if (bDBResult && bCompilerResult) {
    pEE->m_pError->prepend("Executing failed with database error\n");
  }
  bCompilerResult = true;
  return false;
}

namespace {

bool runSteps(MQLExecEnv* pEE, Statement* pStatement, bool& bCompilerResult) {
  pStatement->weed(bCompilerResult);
  if (!bCompilerResult) {
    pEE->m_pError->prepend("Weeding failed with compiler error\n");
    return true;
  }
  for (const CheckStep& step : kCheckSteps) {
    pEE->m_nStage = step.stage;
    if (!runGuarded(pEE, [&] { return (pStatement->*step.run)(bCompilerResult); })) {
      pEE->m_pError->prepend(step.db_line);
      return false;
    }
    if (!bCompilerResult) {
      pEE->m_pError->prepend(step.compiler_line);
      return true;
    }
  }

  pEE->m_nStage = kStageExec;
  writeProgress(pEE->m_pOut);
  if (!runGuarded(pEE, [&] { return pStatement->exec(); })) {
    pEE->m_pError->prepend("Executing failed with database error\n");
    return false;
  }
  return true;
}

}  // namespace
