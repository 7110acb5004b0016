// The statement loop: splitting, parsing, running, printing and reporting.
#include "mql_execute.h"

#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <streambuf>
#include <string>

#include <strings.h>

#include "arena.h"
#include "korpex_exception.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_gq_scanner.h"
#include "mql_key_mask.h"
#include "mql_parser.h"
#include "mql_prepared_answer.h"
#include "mql_result.h"
#include "mql_result_callback.h"
#include "mql_results_envelope.h"
#include "mql_scanner.h"
#include "mql_statement.h"
#include "ovex_output.h"
#include "ovexdb.h"

namespace {

const char kRule[] = "--------------------------------------------";

// A statement text that holds nothing but these bytes is no statement.
bool isBlankText(const std::string& text, const char* blanks) {
  return text.find_first_not_of(blanks) == std::string::npos;
}

// The next statement text of the splitter, with " GO" appended; empty when
// the splitter's text is blank. The text is made with room for the " GO", so
// that a long statement is not copied once more for it.
std::string nextStatementText(MQLGQScanner& splitter, const char* blanks) {
  std::unique_ptr<Bigstring> piece(splitter.scan());
  std::string text = piece->toString(3);
  piece.reset();
  if (isBlankText(text, blanks)) return std::string();
  text += " GO";
  return text;
}

// Reads the caller's text in place: a script is not copied before it is
// split.
class TextReader : public std::streambuf {
 public:
  explicit TextReader(const std::string& text) {
    // Only read: nothing is ever put back into the get area.
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

// A statement's own texts, as literals so that the stop for memory can say
// two of them in one text that needs no memory to be said.
#define KORPEX_RAN_OUT "The statement ran out of memory."
#define KORPEX_PART_WAY "The statement failed after some of its writes went through"
#define KORPEX_LOCK_HELD                                                                        \
  "The lock on the database that the statement took could not be let go: the rollback that " \
  "ends it was refused. Nothing is stored under it; the next statement lets it go before it " \
  "runs."

const char kRunOutOfMemory[] = KORPEX_RAN_OUT;

// Memory ran out around a statement rather than inside one: while a text was
// read or split, or while an answer was printed. The run ends here; what is
// left of the text is not run, since the place where reading stopped may lie
// inside a string literal. A user's transaction that is still open is
// rolled back: a later close would commit the writes of a half-read script.
// Nothing here may end the process, so each step that could want memory is
// tried on its own.
void rollBackOpenTransaction(MQLExecEnv* pEE) {
  try {
    if (pEE->m_pDB->transactionOpen()) pEE->m_pDB->abortTransaction();
  } catch (const std::bad_alloc&) {
  }
}

// A stop after a statement that committed must not be taken for one that
// did nothing: run again, the script would store everything twice. Nor may
// one that failed after some of its units committed be taken for one that
// went through: nobody would run the rest of it again. So "The statement
// ran out of memory." means that nothing of it is stored, and "went
// through" that all of it is.
const char kCommitNotPrinted[] = "COMMIT TRANSACTION went through; its answer could not be printed.";
const char kCommitThenStopped[] = "COMMIT TRANSACTION went through; then memory ran out.";
const char kStatementNotPrinted[] = "The statement went through; its answer could not be printed.";
const char kStatementThenStopped[] = "The statement went through; then memory ran out.";
const char kPartWayNotPrinted[] = KORPEX_PART_WAY "; its answer could not be printed.";
const char kPartWayThenStopped[] = KORPEX_PART_WAY "; then memory ran out.";

// The same for a statement whose own lock is still held: only a statement
// that failed can have left it.
struct StopWithLockHeld {
  const char* reason;
  const char* withLockHeld;
};
const StopWithLockHeld kStopsWithLockHeld[] = {
    {kRunOutOfMemory, KORPEX_RAN_OUT "\n" KORPEX_LOCK_HELD},
    {kPartWayNotPrinted, KORPEX_PART_WAY "; its answer could not be printed.\n" KORPEX_LOCK_HELD},
    {kPartWayThenStopped, KORPEX_PART_WAY "; then memory ran out.\n" KORPEX_LOCK_HELD},
};

// A statement's own answer when memory ran out in it, in the engine or in
// the backend.
const char kStatementRanOut[] = KORPEX_RAN_OUT "\n";
const char kStatementRanOutPartWay[] =
    "The statement ran out of memory after some of its writes went through.\n";

// An exception other than std::bad_alloc (an internal inconsistency, a
// writer's or the caller's stream's failure) never reaches the caller: it
// fails its statement, or ends the run when it came around one.
const char kInternalError[] = "The statement failed on an internal error: ";
const char kInternalErrorPartWay[] =
    "The statement failed on an internal error after some of its writes went through: ";
const char kRunStoppedInternally[] = "An internal error stopped the run";

// The text of the exception being handled; called from a handler only.
std::string handledExceptionText() {
  try {
    throw;
  } catch (const KorpexException& e) {
    return e.what();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of no known kind";
  }
}

// Whether the current statement has kept writes: COMMIT TRANSACTION, or a
// write outside BEGIN TRANSACTION whose own transaction committed.
bool statementWritesKept(const MQLExecEnv* pEE) {
  return pEE->m_pDB->writesKept() != pEE->m_writesKeptBefore;
}

// Whether writes of the current statement are stored, or stay in the user's
// transaction (`bTransactionWasOpen`, open before the statement) that is
// still to be committed: units of it that ended before it failed.
bool statementKeptWrites(const MQLExecEnv* pEE, bool bTransactionWasOpen) {
  if (statementWritesKept(pEE)) return true;
  OvexDB* pDB = pEE->m_pDB;
  return bTransactionWasOpen && pDB->unitsKeptInTransaction() != pEE->m_unitsKeptBefore &&
         pDB->transactionOpen() && !pDB->transactionEndedByBackend() && !pDB->rollbackOwed();
}

// A statement begins: nothing of it is kept yet.
void beginStatement(MQLExecEnv* pEE) {
  pEE->m_bCommitWentThrough = false;
  pEE->m_writesKeptBefore = pEE->m_pDB->writesKept();
  pEE->m_unitsKeptBefore = pEE->m_pDB->unitsKeptInTransaction();
  pEE->m_memoryRefusalsBefore = pEE->m_pDB->memoryRefusals();
}

// A run begins: no statement of it has run yet. A run that continues the
// last one's script (the next of several files) keeps what the last
// statement kept, so that a stop before its own first statement names
// that statement's outcome, as a stop at the same place within one text
// would.
void beginRun(MQLExecEnv* pEE, bool bContinuesRun = false) {
  pEE->m_bRunStopped = false;
  pEE->m_pUntoldStopReason = nullptr;
  pEE->m_readError.clear();
  if (bContinuesRun) return;
  beginStatement(pEE);
  pEE->m_bLastStatementSucceeded = true;
}

// `bAnswerPrinted`: the current statement's answer is written whole, or the
// run prints none. `bSucceeded`: the current statement succeeded (or none
// has run yet).
void stopForMemory(MQLExecEnv* pEE, bool bReportError, bool bAnswerPrinted, bool bSucceeded) {
  pEE->m_bRunStopped = true;
  pEE->m_pOut->reset();
  rollBackOpenTransaction(pEE);
  const char* reason = kRunOutOfMemory;
  if (pEE->m_bCommitWentThrough) {
    reason = bAnswerPrinted ? kCommitThenStopped : kCommitNotPrinted;
  } else if (statementWritesKept(pEE)) {
    if (bSucceeded) {
      reason = bAnswerPrinted ? kStatementThenStopped : kStatementNotPrinted;
    } else {
      reason = bAnswerPrinted ? kPartWayThenStopped : kPartWayNotPrinted;
    }
  }
  // The statement's own lock still held after the rollback above: said with
  // the reason, since the statement had no memory left to say it.
  if (pEE->m_pDB->statementRollbackOwed()) {
    for (const StopWithLockHeld& stop : kStopsWithLockHeld) {
      if (stop.reason == reason) reason = stop.withLockHeld;
    }
  }
  try {
    pEE->m_pDB->appendLocalError(std::string(reason) + "\n");
  } catch (const std::bad_alloc&) {
    // A shortage that lasts: the caller reads the reason all the same.
    pEE->m_pUntoldStopReason = reason;
  }
  // The output may be cut off anywhere, even inside the envelope, so the
  // reason goes to standard error in every output kind. Writing a literal
  // to it takes no memory.
  if (bReportError) {
    std::cerr << "ERROR: " << reason << " The run stopped." << std::endl;
  }
}

// An internal error around a statement (while an answer was written, say)
// ends the run as memory that runs out there does, and names the error.
void stopForInternalError(MQLExecEnv* pEE, bool bReportError, bool bSucceeded,
                          const std::string& what) {
  pEE->m_bRunStopped = true;
  pEE->m_pOut->reset();
  rollBackOpenTransaction(pEE);
  std::string reason = kRunStoppedInternally;
  if (pEE->m_bCommitWentThrough) {
    reason = "COMMIT TRANSACTION went through; then an internal error stopped the run";
  } else if (statementWritesKept(pEE)) {
    reason = bSucceeded ? "The statement went through; then an internal error stopped the run"
                        : "The statement failed after some of its writes went through; then an "
                          "internal error stopped the run";
  }
  reason += ": " + what;
  pEE->m_pDB->appendLocalError(reason + "\n");
  if (bReportError) std::cerr << "ERROR: " << reason << std::endl;
}

// The database refused BEGIN TRANSACTION by itself: the statements after it
// would run without the transaction the script asked for, each committed on
// its own. The run stops after BEGIN's answer; the results printed before
// stay a whole document. No transaction of the run's is open.
void stopForRefusedBegin(MQLExecEnv* pEE, bool bReportError) {
  pEE->m_bRunStopped = true;
  const std::string message =
      std::string("BEGIN TRANSACTION was refused by the database: ") + pEE->m_pBeginRefusal + ".";
  pEE->m_pDB->appendLocalError(message + "\n");
  if (bReportError) std::cerr << "ERROR: " << message << " The run stopped." << std::endl;
}

// A read of the text failed: the input ends there, but not the script, so
// the run stops as for memory around a statement. The statements read whole
// before ran; the one the failed read cut is not run, and an open
// transaction is rolled back rather than left for the close to commit.
void stopForUnreadableText(MQLExecEnv* pEE, bool bReportError, const std::string& reason) {
  pEE->m_bRunStopped = true;
  rollBackOpenTransaction(pEE);
  pEE->m_readError = reason;
  const std::string message = "The MQL text could not be read: " + reason + ".";
  pEE->m_pDB->appendLocalError(message + "\n");
  if (bReportError) std::cerr << "ERROR: " << message << " The run stopped." << std::endl;
}

// Whether the statement's first word is BEGIN, COMMIT or ABORT: a
// transaction statement. Read in place, so that it takes no memory.
bool isTransactionStatement(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t\n\r");
  if (start == std::string::npos) return false;
  const std::size_t end = text.find_first_not_of(
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_", start);
  const std::size_t length = (end == std::string::npos ? text.size() : end) - start;
  for (const char* word : {"begin", "commit", "abort"}) {
    if (length == std::strlen(word) && strncasecmp(text.data() + start, word, length) == 0) {
      return true;
    }
  }
  return false;
}

void reportFailure(MQLExecEnv* pEE, const std::string& text, bool bDBResult) {
  std::ostream& err = std::cerr;
  if (!bDBResult) {
    err << "ERROR: Database error while executing query:" << std::endl;
  } else {
    err << "ERROR: Compile error while executing query:" << std::endl;
  }
  err << kRule << std::endl;
  // The statement may be the biggest thing in memory: it is written as it
  // stands, with no masked copy of it.
  writeMaskedKeys(err, text);
  err << std::endl;
  err << kRule << std::endl;
  if (!bDBResult) err << pEE->m_pDB->errorMessage() << std::endl;
  err << pEE->m_pError->get() << std::endl;
}

}  // namespace

// Not the user's transaction to end: the engine ends it at the next
// statement, a switch of database or the close.
void sayStatementLockHeld(OvexDB* pDB) { pDB->appendAfterBackendError(KORPEX_LOCK_HELD "\n"); }

bool runStatementString(MQLExecEnv* pEE, const std::string& text, bool& bCompilerResult,
                        bool bPrintResult, bool bReportError, MQLResultCallback* pCallback) {
  beginRun(pEE);
  try {
    TextReader reader(text);
    std::istream in(&reader);
    return runStatementStream(pEE, in, bCompilerResult, bPrintResult, bReportError, pCallback);
  } catch (const std::bad_alloc&) {
    stopForMemory(pEE, bReportError, true, true);
    return false;
  }
}

bool runStatementFile(MQLExecEnv* pEE, const std::string& file_name, bool& bCompilerResult,
                      bool bPrintResult, bool bReportError, MQLResultCallback* pCallback) {
  beginRun(pEE);
  try {
    std::ifstream in(file_name);
    if (!in) {
      pEE->m_pError->append("Could not open " + file_name + " for reading.");
      return false;
    }
    return runStatementStream(pEE, in, bCompilerResult, bPrintResult, bReportError, pCallback);
  } catch (const std::bad_alloc&) {
    stopForMemory(pEE, bReportError, true, true);
    return false;
  }
}

namespace {

// The run's prepared answers, for the statements to find while it runs.
class PreparedAnswerSlot {
 public:
  PreparedAnswerSlot(MQLExecEnv* pEE, PreparedAnswer* pAnswer) : m_pEE(pEE) {
    m_pEE->m_pPreparedAnswer = pAnswer;
  }
  ~PreparedAnswerSlot() { m_pEE->m_pPreparedAnswer = nullptr; }
  PreparedAnswerSlot(const PreparedAnswerSlot&) = delete;
  PreparedAnswerSlot& operator=(const PreparedAnswerSlot&) = delete;

 private:
  MQLExecEnv* m_pEE;
};

// The statements of a stream, each run and, when asked, printed; the run's
// flags are ANDed into the two given.
void runStatements(MQLExecEnv* pEE, std::istream& in, bool& bRunDB, bool& bRunCompiler,
                   bool bPrintResult, bool bReportError, MQLResultCallback* pCallback) {
  // The last statement's flags; a failure report that runs out of memory
  // leaves the run after runOneStatement has set them.
  bool bDBResult = true;
  bool bCompilerOK = true;
  // Whether a statement of this run has begun: until then a stop speaks of
  // the last statement before the run.
  bool bStatementBegun = false;
  // Whether the current statement's answer is written whole (or none is
  // printed): a stop then does not cut it.
  bool bAnswerPrinted = true;
  try {
    MQLResultsEnvelope envelope(pEE->m_pOut);
    // Without a callback the table is always printed: no text without it.
    PreparedAnswer prepared(pEE->m_pOut, pCallback != nullptr);
    const PreparedAnswerSlot slot(pEE, bPrintResult ? &prepared : nullptr);
    if (bPrintResult) envelope.open();

    MQLGQScanner splitter(in);
    do {
      const std::string text = nextStatementText(splitter, "\t\n\r ");
      if (splitter.readFailed()) {
        stopForUnreadableText(pEE, bReportError, splitter.readError());
        bRunDB = false;
        break;
      }
      if (text.empty()) continue;
      beginStatement(pEE);
      bStatementBegun = true;
      bDBResult = true;
      bCompilerOK = true;
      bAnswerPrinted = !bPrintResult;
      if (bPrintResult) {
        envelope.startResult();
        prepared.clear();
      }
      runOneStatement(pEE, text, bDBResult, bCompilerOK, bReportError);
      pEE->m_bLastStatementSucceeded = bDBResult && bCompilerOK;
      bRunDB = bRunDB && bDBResult;
      bRunCompiler = bRunCompiler && bCompilerOK;
      if (prepared.ready() && bDBResult && bCompilerOK) {
        // A transaction statement: its answer was written out before its
        // SQL, with its table and without, so nothing here can run out of
        // memory but the caller's own callback.
        const bool bStillToPrint = pCallback == nullptr || pCallback->resultStillToPrint();
        prepared.write(bStillToPrint);
        bAnswerPrinted = true;
      } else {
        if (bPrintResult) {
          envelope.status(bDBResult, bCompilerOK, pEE->m_nStage, pEE->m_pDB->errorMessage(),
                          pEE->m_pError->get());
        }
        const bool bStillToPrint = pCallback == nullptr || pCallback->resultStillToPrint();
        if (bPrintResult && bDBResult && bCompilerOK && bStillToPrint &&
            pEE->m_pStatement != nullptr) {
          if (MQLResult* pResult = pEE->m_pStatement->getResult()) pResult->out(pEE->m_pOut);
          pEE->m_pOut->flush();
        }
        if (bPrintResult) envelope.endResult();
        bAnswerPrinted = true;
      }
      if (pEE->m_pBeginRefusal != nullptr) {
        stopForRefusedBegin(pEE, bReportError);
        bRunDB = false;
        break;
      }
    } while (!splitter.atEnd() && !pEE->m_bQuit);

    if (bPrintResult) envelope.close();
  } catch (const std::bad_alloc&) {
    // A statement that runs out of memory fails by itself (runOneStatement);
    // what arrives here ran out around it and ends the run.
    stopForMemory(pEE, bReportError, bAnswerPrinted,
                  bStatementBegun ? bDBResult && bCompilerOK : pEE->m_bLastStatementSucceeded);
    bRunDB = false;
    bRunCompiler = bRunCompiler && bCompilerOK;
  } catch (...) {
    bRunDB = false;
    bRunCompiler = bRunCompiler && bCompilerOK;
    const bool bSucceeded =
        bStatementBegun ? bDBResult && bCompilerOK : pEE->m_bLastStatementSucceeded;
    try {
      stopForInternalError(pEE, bReportError, bSucceeded, handledExceptionText());
    } catch (const std::bad_alloc&) {
      stopForMemory(pEE, bReportError, bAnswerPrinted, bSucceeded);
    }
  }
}

}  // namespace

bool runStatementStream(MQLExecEnv* pEE, std::istream& in, bool& bCompilerResult,
                        bool bPrintResult, bool bReportError, MQLResultCallback* pCallback,
                        bool bContinuesRun) {
  beginRun(pEE, bContinuesRun);
  pEE->m_pCallback = pCallback;
  bool bRunDB = true;
  bool bRunCompiler = true;
  runStatements(pEE, in, bRunDB, bRunCompiler, bPrintResult, bReportError, pCallback);
  pEE->m_pCallback = nullptr;
  bCompilerResult = bRunCompiler;
  return bRunDB;
}

void runOneStatement(MQLExecEnv* pEE, const std::string& text, bool& bDBResult,
                     bool& bCompilerResult, bool bReportError) {
  pEE->clean();
  pEE->m_pBeginRefusal = nullptr;
  // Transactions do not nest: one open after a failure that was not open
  // before is the statement's own.
  const bool bTransactionWasOpen = pEE->m_pDB->transactionOpen();
  try {
    pEE->m_pScanner = new MQLScanner(text);
    bDBResult = parseAndRun(pEE, bCompilerResult);
    // The backend refused memory in a later unit: the answer must not read
    // as though nothing was kept.
    if (!bDBResult && pEE->m_pDB->memoryRefusals() != pEE->m_memoryRefusalsBefore &&
        statementKeptWrites(pEE, bTransactionWasOpen)) {
      pEE->m_pDB->appendLocalError(kStatementRanOutPartWay);
    }
  } catch (const std::bad_alloc&) {
    // A transaction statement that cannot be read or readied cannot do what
    // the user asked of the transaction; left open, the transaction would
    // be the close's to commit. Its SQL is sent last, so nothing has been
    // done yet: the run stops as for memory around a statement, and the
    // user's transaction is rolled back.
    bCompilerResult = true;
    // Failed, even if what follows runs out of memory too and ends the run.
    bDBResult = false;
    if (isTransactionStatement(text)) throw;
    // Memory that cannot be had ends any other statement, not the run: its
    // own transaction is rolled back, the user's stays open.
    bool bLockLetGo = true;
    if (!bTransactionWasOpen && pEE->m_pDB->transactionOpen()) {
      pEE->m_pDB->abortTransaction();
      bLockLetGo = pEE->m_pDB->endStatementTransaction();
    }
    // The units a statement committed before it ran out stay (outside BEGIN
    // TRANSACTION), as do those it ended in the user's transaction (inside),
    // and its answer must not read as though nothing did.
    pEE->m_pDB->appendLocalError(statementKeptWrites(pEE, bTransactionWasOpen)
                                     ? kStatementRanOutPartWay
                                     : kStatementRanOut);
    if (!bLockLetGo) sayStatementLockHeld(pEE->m_pDB);
  } catch (...) {
    // An internal error: the statement fails as a database failure and the
    // run goes on, a transaction statement's stops (as for memory, above).
    bCompilerResult = true;
    bDBResult = false;
    if (isTransactionStatement(text)) throw;
    OvexDB* pDB = pEE->m_pDB;
    bool bLockLetGo = true;
    if (!bTransactionWasOpen && pDB->transactionOpen()) {
      pDB->abortTransaction();
      bLockLetGo = pDB->endStatementTransaction();
    }
    // What the engine holds of the catalogue may be what disagreed with
    // the file: it is read again.
    pDB->clearCaches();
    pDB->appendLocalError(
        (statementKeptWrites(pEE, bTransactionWasOpen) ? kInternalErrorPartWay : kInternalError) +
        handledExceptionText() + "\n");
    if (!bLockLetGo) sayStatementLockHeld(pDB);
  }
  if (bReportError && pEE->m_pOut->getKind() == kOutputConsole &&
      !(bDBResult && bCompilerResult)) {
    reportFailure(pEE, text, bDBResult);
  }
}

bool parseAndRun(MQLExecEnv* pEE, bool& bCompilerResult) {
  pEE->m_pError->clear();
  pEE->m_pDB->clearLocalError();
  bCompilerResult = true;
  pEE->m_nStage = kStageParse;
  const int code = parseStatementText(pEE);
  // The scanner reads its text in place, and the text is the caller's: it
  // goes now rather than at the next clean.
  delete pEE->m_pScanner;
  pEE->m_pScanner = nullptr;
  if (code == kParseStackOverflow) {
    bCompilerResult = false;
    pEE->m_pError->prepend(
        "Parsing stack overflow. Parsing failed. Try simplifying your MQL statement.\n");
  } else if (code == kParseSyntaxError) {
    bCompilerResult = false;
    pEE->m_pError->prepend("Parsing failed\n");
  }
  if (!bCompilerResult) return true;
  return runCheckStages(pEE, bCompilerResult);
}

bool readNextStatement(std::istream& in, std::string& text) {
  MQLGQScanner splitter(in);
  text = nextStatementText(splitter, "\t\n\v\r ");
  // A text the failed read cut is no statement.
  if (splitter.readFailed()) text.clear();
  return !text.empty();
}
