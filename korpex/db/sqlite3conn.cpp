#include "sqlite3conn.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include <memory>
#include <new>

#include "sqlite3_codec.h"

namespace {

// Why the codec cannot take the key, or "" when it can: it derives its key
// from three forms only, told apart by their length.
std::string keyFault(const std::string& key) {
  if (key.empty()) return "";
  if (key.size() != 7 && key.size() != 21 && key.size() != 87)
    return "The key must be 7, 21 or 87 bytes long.";
  CodecKey derived;
  const bool taken = codecDeriveKey(key.data(), static_cast<int>(key.size()), &derived) == 0;
  volatile unsigned char* words = reinterpret_cast<volatile unsigned char*>(&derived);
  for (std::size_t i = 0; i < sizeof derived; ++i) words[i] = 0;
  if (taken) return "";
  return key.size() == 21 ? "A key of 21 bytes must be two hexadecimal numbers, such as "
                            "'0x12345678 0x00abcdef'."
                          : "A key of 87 bytes must be eight hexadecimal numbers separated by "
                            "spaces, each such as '0x12345678'.";
}

// ASCII-only case-insensitive equality (the reserved name "ovex").
bool equalsNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == 0;
}

// SQLite's memory statistics cost a global mutex on every allocation, and
// bulk creation compiles one statement per object; nothing here reads them.
// The switch only takes before SQLite initialises: once it has (through
// another user in this process), SQLite refuses it and we leave it so.
void turnOffMemoryStatisticsOnce() {
  static const int rc = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  static_cast<void>(rc);
}

// A topographic query reads whole tables, one SELECT per object block, and
// the next block or query often reads the same table again. SQLite's
// default page cache (2 MB) is far smaller than such a table, so every read
// went back to the file page by page. A plain file is mapped into memory
// (pages are then read in place, without a copy per page) and the cache may
// grow to 64 MB, which it does only as pages are read. An enciphered file is
// never mapped: its pages must pass the codec.
void tunePlainFile(sqlite3* pDB) {
  sqlite3_exec(pDB, "PRAGMA mmap_size = 268435456; PRAGMA cache_size = -65536", nullptr,
               nullptr, nullptr);
}

}  // namespace

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

SQLite3OvexConnection::SQLite3OvexConnection(const std::string& database_name,
                                             const std::string& key) {
  useDatabase(database_name.empty() ? std::string("ovex") : database_name, key, false);
}

SQLite3OvexConnection::SQLite3OvexConnection(const std::string& database_name,
                                             const std::string& key, bool& opened,
                                             eOpenMode mode)
    : m_openMode(mode) {
  opened = useDatabase(database_name.empty() ? std::string("ovex") : database_name, key, false);
}

SQLite3OvexConnection::~SQLite3OvexConnection() {
  endTransactionBeforeClose();
  finalizeKeptStatements();
  finalizeSavepointStatements();
  if (m_pDB != nullptr) sqlite3_close(m_pDB);
}

// A switch or the close commits the open transaction, unless a rollback of
// it was asked for and did not go through. Closing the handle then rolls it
// back (SQLite does so for an open transaction; a rollback it cannot finish
// leaves the journal, which the next opener plays back), so what was asked
// to be undone never becomes a commit.
void SQLite3OvexConnection::endTransactionBeforeClose() {
  // Whatever becomes of it, the transaction is not there after the switch.
  m_bCommitRefused = false;
  if (!m_bTransactionInProgress) return;
  if (m_bRollbackOwed) {
    m_bTransactionInProgress = m_bRollbackOwed = false;
    return;
  }
  commitTransaction();
  m_bCommitRefused = false;
}

bool SQLite3OvexConnection::commitRefused() {
  return m_bCommitRefused && m_bTransactionInProgress;
}

// What the close would do, done now so that the caller learns the outcome:
// a commit, and when it does not go through, the rollback that the close of
// the handle would make. The close then finds nothing to end.
bool SQLite3OvexConnection::endTransactionAsClose() {
  if (!m_bTransactionInProgress) return true;
  if (!m_bRollbackOwed && commitTransaction()) return true;
  if (m_bTransactionInProgress) abortTransaction();
  return false;
}

bool SQLite3OvexConnection::connectionOk() { return true; }

bool SQLite3OvexConnection::useDatabase(const std::string& database_name,
                                        const std::string& key, bool bIsCreating) {
  // What the open says goes to the local error text as ever; why it failed
  // is also kept, since the next statement starts with that text cleared.
  const std::string before = getLocalError();
  std::string reason;
  const bool opened = openDatabase(database_name, key, bIsCreating, reason);
  if (opened) {
    setOpenFailure("");
    return true;
  }
  if (reason.empty()) {
    const std::string now = getLocalError();
    reason = now.compare(0, before.size(), before) == 0 ? now.substr(before.size()) : now;
    for (std::string::size_type at; (at = reason.find('\n')) != std::string::npos;)
      reason.replace(at, 1, at == 0 ? "" : " ");
    while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  }
  setOpenFailure("SQLite3OvexConnection::useDatabase: the database '" + database_name +
                 "' could not be opened: " + reason);
  return false;
}

bool SQLite3OvexConnection::openDatabase(const std::string& database_name,
                                         const std::string& key, bool bIsCreating,
                                         std::string& reason) {
  endTransactionBeforeClose();
  finalizeKeptStatements();
  finalizeSavepointStatements();
  if (m_pDB != nullptr) {
    sqlite3_close(m_pDB);
    m_pDB = nullptr;
  }
  if (equalsNoCase(database_name, "ovex")) return true;
  if (!bIsCreating && !fileExists(database_name)) {
    reason = std::strerror(errno);
    return false;
  }

  turnOffMemoryStatisticsOnce();
  m_bKeyed = !key.empty();
  const int access = m_openMode == kOpenReadOnly ? SQLITE_OPEN_READONLY
                                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int rc;
  if (!key.empty()) {
    const int length = static_cast<int>(key.size());
    rc = sqlite3_open_encrypted_v2(database_name.c_str(), key.data(), length, &m_pDB, access);
    if (rc == SQLITE_OK) rc = sqlite3_key(m_pDB, key.data(), length);
  } else {
    // A connection is only ever used by one thread at a time, so SQLite
    // need not lock the handle on every call (a row read makes several).
    rc = sqlite3_open_v2(database_name.c_str(), &m_pDB, access | SQLITE_OPEN_NOMUTEX, nullptr);
  }
  const std::string fault = keyFault(key);
  if (m_pDB == nullptr) {
    reason = !fault.empty() ? fault : sqlite3_errstr(rc);
    appendLocalError("SQLite3OvexConnection::useDatabase: m_pDB was NULL.");
    if (!fault.empty()) appendLocalError("\n" + fault);
    if ((rc & 0xff) == SQLITE_NOMEM) appendLocalError(std::string("\n") + sqlite3_errstr(rc));
    return false;
  }
  sqlite3_busy_timeout(m_pDB, m_busyTimeoutMs);
  m_bCommitStarting = false;
  sqlite3_commit_hook(m_pDB, &SQLite3OvexConnection::noteCommitStarting, this);
  if (rc == SQLITE_OK && key.empty()) tunePlainFile(m_pDB);
  if (rc == SQLITE_OK) return true;
  if (!key.empty()) {
    // The key could not be attached: through this handle pages would reach
    // the file in clear, so it is not kept, whatever the error text below
    // may need.
    char text[256];
    std::snprintf(text, sizeof text, "%s", sqlite3_errmsg(m_pDB));
    sqlite3_close(m_pDB);
    m_pDB = nullptr;
    appendLocalError(text);
  } else {
    appendLocalError(sqlite3_errmsg(m_pDB));
  }
  if (!fault.empty()) appendLocalError("\n" + fault);
  return false;
}

void SQLite3OvexConnection::setBusyTimeout(int milliseconds) {
  m_busyTimeoutMs = milliseconds;
  if (m_pDB != nullptr) sqlite3_busy_timeout(m_pDB, milliseconds);
}

bool SQLite3OvexConnection::execSelect(const std::string& query) {
  if (m_pDB == nullptr || transactionMustEnd()) return false;
  finalize();
  // The legacy prepare: its step answers only ROW, DONE, ERROR, BUSY, MISUSE.
  // A statement prepared against a schema that another connection has
  // changed since fails its first step; prepared anew, it reads the new
  // schema.
  for (int attempt = 0;; ++attempt) {
    if (!prepareKept(query)) return false;
    bool bMoreRows = false;
    if (getNextTuple(bMoreRows)) return true;
    if (m_lastStepCause != SQLITE_SCHEMA || attempt == kSchemaRetries) return false;
    dropCurrentStatement();
  }
}

// Statements the catalogue and the object writes send again and again (an
// id sequence's UPDATE and SELECT, a type's largest object length) are
// prepared once and kept by their text; parsing them anew each time was
// most of what a small write cost. Only short texts of one statement are
// kept, the least recently used giving way.
int SQLite3OvexConnection::findKept(const std::string& text) const {
  if (text.size() > kKeptTextLength) return -1;
  for (int i = 0; i < kKeptStatements; ++i) {
    if (m_kept[i].stmt != nullptr && m_kept[i].text == text) return i;
  }
  return -1;
}

bool SQLite3OvexConnection::prepareKept(const std::string& text) {
  const int found = findKept(text);
  if (found >= 0) {
    m_pStmt = m_kept[found].stmt;
    m_kept[found].lastUse = ++m_useClock;
    m_keptCurrent = found;
    return true;
  }
  const char* tail = nullptr;
  const int rc = sqlite3_prepare(m_pDB, text.c_str(), -1, &m_pStmt, &tail);
  if (rc != SQLITE_OK) {
    noteCause(rc);
    appendSQLiteError(sqlite3_errmsg(m_pDB));
    return false;
  }
  if (m_pStmt == nullptr || text.size() > kKeptTextLength) return true;
  for (const char* c = tail; c != nullptr && *c != '\0'; ++c) {
    if (*c != ' ' && *c != '\n' && *c != '\t' && *c != '\r' && *c != ';') return true;
  }
  int slot = 0;
  for (int i = 1; i < kKeptStatements; ++i) {
    if (m_kept[i].lastUse < m_kept[slot].lastUse) slot = i;
  }
  KeptStatement& kept = m_kept[slot];
  sqlite3_finalize(kept.stmt);
  kept.stmt = nullptr;
  try {
    kept.text = text;
  } catch (const std::bad_alloc&) {
    return true;  // run, but not kept
  }
  kept.stmt = m_pStmt;
  kept.lastUse = ++m_useClock;
  m_keptCurrent = slot;
  return true;
}

// The current statement will not run again as it is (its schema changed).
void SQLite3OvexConnection::dropCurrentStatement() {
  if (m_keptCurrent >= 0) {
    m_kept[m_keptCurrent].stmt = nullptr;
    m_kept[m_keptCurrent].lastUse = 0;
    m_keptCurrent = -1;
  }
  sqlite3_finalize(m_pStmt);
  m_pStmt = nullptr;
}

void SQLite3OvexConnection::finalizeKeptStatements() {
  finalize();
  for (KeptStatement& kept : m_kept) {
    sqlite3_finalize(kept.stmt);
    kept.stmt = nullptr;
    kept.lastUse = 0;
  }
  sqlite3_finalize(m_pDataVersionStmt);
  m_pDataVersionStmt = nullptr;
}

bool SQLite3OvexConnection::dataVersion(long long& version) {
  version = 0;
  if (m_pDB == nullptr) return true;
  if (m_pDataVersionStmt == nullptr) {
    const int prepared =
        sqlite3_prepare_v2(m_pDB, "PRAGMA data_version", -1, &m_pDataVersionStmt, nullptr);
    if (prepared != SQLITE_OK) {
      noteCause(prepared);
      sqlite3_finalize(m_pDataVersionStmt);
      m_pDataVersionStmt = nullptr;
      appendSQLiteError(sqlite3_errmsg(m_pDB));
      return false;
    }
  }
  const int rc = sqlite3_step(m_pDataVersionStmt);
  if (rc == SQLITE_ROW) version = sqlite3_column_int64(m_pDataVersionStmt, 0);
  // Reset before anything can throw: a statement left stepped would keep
  // the shared lock.
  sqlite3_reset(m_pDataVersionStmt);
  if (rc == SQLITE_ROW) return true;
  noteCause(rc);
  appendSQLiteError(sqlite3_errmsg(m_pDB));
  return false;
}

bool SQLite3OvexConnection::getNextTuple(bool& bMoreRows) {
  m_lastStepCause = SQLITE_OK;
  m_bRowAvailable = false;
  bMoreRows = false;
  if (m_pDB == nullptr || m_pStmt == nullptr) return false;
  const int rc = sqlite3_step(m_pStmt);
  if (rc == SQLITE_ROW) {
    m_bRowAvailable = bMoreRows = true;
    return true;
  }
  if (rc == SQLITE_DONE) return true;
  noteCause(rc);
  if ((rc & 0xff) == SQLITE_BUSY) {
    // The busy handler has waited out its bound already.
    appendLocalError(sqlite3_errmsg(m_pDB));
    return false;
  }
  if (rc == SQLITE_ERROR) {
    // The legacy step tells only ERROR, the reset the cause. Pages that do
    // not decode under the key read as a broken file.
    m_lastStepCause = sqlite3_reset(m_pStmt) & 0xff;
    noteCause(m_lastStepCause);
    if (m_lastStepCause == SQLITE_NOTADB || m_lastStepCause == SQLITE_CORRUPT) {
      // Without a key, a file that is none (or is enciphered) says so.
      if (m_bKeyed)
        appendKeyMayBeWrong();
      else
        appendLocalError(sqlite3_errstr(m_lastStepCause));
    }
    // The caller's text names only the query that failed.
    if (m_lastStepCause == SQLITE_NOMEM) appendLocalError(sqlite3_errstr(SQLITE_NOMEM));
    return false;
  }
  if (rc == SQLITE_MISUSE) {
    appendLocalError("GetNetxTuple: result == SQLITE_MISUSE.");
    return false;
  }
  throwUnexpectedStepResult();
}

bool SQLite3OvexConnection::hasRow() { return m_bRowAvailable; }

// finalize leaves the row flag as the last step set it; without a statement
// there is nothing to read all the same.
bool SQLite3OvexConnection::rowReadable() const {
  return m_bRowAvailable && m_pStmt != nullptr;
}

int SQLite3OvexConnection::noteCommitStarting(void* self) noexcept {
  static_cast<SQLite3OvexConnection*>(self)->m_bCommitStarting = true;
  return 0;  // the commit goes on
}

void SQLite3OvexConnection::noteCause(int rc) noexcept {
  if ((rc & 0xff) == SQLITE_NOMEM || rc == SQLITE_IOERR_NOMEM) noteMemoryRefused();
}

// The hook runs before SQLite writes the commit, which can still fail (a
// lock, the disk): only a command that succeeded and left no transaction
// open has kept its writes.
void SQLite3OvexConnection::settleCommit(bool bSucceeded) noexcept {
  if (!m_bCommitStarting) return;
  m_bCommitStarting = false;
  if (bSucceeded && m_pDB != nullptr && sqlite3_get_autocommit(m_pDB) != 0) noteWritesKept();
}

bool SQLite3OvexConnection::runCommand(const char* sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(m_pDB, sql, nullptr, nullptr, &error);
  settleCommit(rc == SQLITE_OK);
  noteCause(rc);
  // Freed even when memory runs out while the message is kept.
  const std::unique_ptr<char, void (*)(void*)> owned(error, sqlite3_free);
  if (rc == SQLITE_OK) return true;
  if (error != nullptr) appendSQLiteError(error);
  return false;
}

void SQLite3OvexConnection::appendSQLiteError(const char* text) {
  appendLocalError(text);
  if (!m_bKeyed || m_pDB == nullptr) return;
  const int code = sqlite3_extended_errcode(m_pDB) & 0xff;
  if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
    appendLocalError("\n");
    appendKeyMayBeWrong();
  }
}

void SQLite3OvexConnection::appendKeyMayBeWrong() {
  appendLocalError("The file does not read as a database under this key: the key may be wrong.");
}

bool SQLite3OvexConnection::execCommand(const std::string& command) {
  if (m_pDB == nullptr || transactionMustEnd()) return false;
  noteCommandRun();
  finalize();
  if (command.size() > kKeptTextLength) return runCommand(command.c_str());
  for (int attempt = 0;; ++attempt) {
    if (!prepareKept(command)) return false;
    // Texts of several statements are run whole by SQLite.
    if (m_keptCurrent < 0) {
      finalize();
      return runCommand(command.c_str());
    }
    int rc;
    do {
      rc = sqlite3_step(m_pStmt);
    } while (rc == SQLITE_ROW);
    settleCommit(rc == SQLITE_DONE);
    if (rc == SQLITE_DONE) {
      finalize();
      return true;
    }
    // The legacy step tells only ERROR, the reset the cause and the text.
    const int cause = sqlite3_reset(m_pStmt) & 0xff;
    noteCause(cause);
    if (cause == SQLITE_SCHEMA && attempt < kSchemaRetries) {
      dropCurrentStatement();
      continue;
    }
    appendSQLiteError(sqlite3_errmsg(m_pDB));
    finalize();
    return false;
  }
}

bool SQLite3OvexConnection::errorMessage(std::string&) { return false; }

// Every transaction the engine begins to write takes the write lock at
// once: that lets a second writer wait for it within the busy timeout; a
// deferred transaction that has read cannot take the lock later without
// failing at once, since waiting could deadlock. So only a statement that
// never writes begins a deferred one.
bool SQLite3OvexConnection::beginTransaction() { return beginWith("BEGIN IMMEDIATE"); }

bool SQLite3OvexConnection::beginReadTransaction() { return beginWith("BEGIN"); }

bool SQLite3OvexConnection::beginWith(const char* command) {
  m_pBeginRefusal = nullptr;
  if (m_pDB == nullptr || m_bTransactionInProgress) return false;
  m_bTransactionInProgress = true;
  m_bCommitRefused = false;
  m_bRollbackOwed = false;
  m_savepointDepth = 0;
  finalize();
  const int rc = runCommandNoThrow(command);
  if (rc == SQLITE_OK) return true;
  // No transaction of ours was opened: a later commit, abort, switch or close
  // must not end a transaction that someone else began.
  m_bTransactionInProgress = false;
  m_pBeginRefusal = sqlite3_errstr(rc);
  return false;
}

bool SQLite3OvexConnection::commitTransaction() {
  if (m_pDB == nullptr) return false;
  if (!m_bTransactionInProgress) {
    appendLocalError("commitTransaction: No transaction in progress.");
    return false;
  }
  m_bCommitRefused = false;
  // A transaction that waits to be rolled back is never committed.
  if (m_bRollbackOwed) return false;
  // SQLite has undone the transaction already: nothing of it can be
  // committed, and no COMMIT is sent.
  const bool bEnded = transactionEndedByBackend();
  m_bTransactionInProgress = false;
  if (bEnded) return false;
  if (endTransaction("COMMIT")) return true;
  // Refused for want of memory with the transaction still open: answered as
  // not committed, it must not be committed later by a switch or the close,
  // so it is rolled back now, as SQLite itself may do after such a failure
  // (one that does not go through waits to be rolled back). Refused for
  // another connection's lock, it stays open for COMMIT TRANSACTION again
  // or ABORT TRANSACTION.
  if (m_bTransactionInProgress && m_lastEndResult == SQLITE_NOMEM) abortTransaction();
  m_bCommitRefused = m_bTransactionInProgress && !m_bRollbackOwed;
  return false;
}

bool SQLite3OvexConnection::abortTransaction() {
  if (m_pDB == nullptr) return false;
  if (!m_bTransactionInProgress) {
    appendLocalError("abortTransaction: No transaction in progress.");
    return false;
  }
  m_bCommitRefused = false;
  // SQLite has rolled the transaction back already, which is what was
  // asked; a ROLLBACK now would only fail for want of a transaction.
  const bool bEnded = transactionEndedByBackend();
  m_bTransactionInProgress = false;
  if (bEnded) {
    m_bRollbackOwed = false;
    return true;
  }
  if (endTransaction("ROLLBACK")) return true;
  // SQLite holds no transaction any more: nothing of it was committed.
  if (!m_bTransactionInProgress) return true;
  // Still open (SQLite could not even take the ROLLBACK, say for want of
  // memory): it waits to be rolled back, and until then nothing runs.
  m_bRollbackOwed = true;
  return false;
}

// A COMMIT or ROLLBACK that SQLite refuses leaves its transaction open; the
// flag then says so again. Nothing here throws: a rollback runs on the way
// out of statements and destructors, where memory may be short.
bool SQLite3OvexConnection::endTransaction(const char* command) {
  finalize();
  m_lastEndResult = runCommandNoThrow(command) & 0xff;
  if (m_lastEndResult == SQLITE_OK) {
    m_bRollbackOwed = false;
    return true;
  }
  if (sqlite3_get_autocommit(m_pDB) == 0) {
    m_bTransactionInProgress = true;
  } else {
    m_bRollbackOwed = false;
  }
  return false;
}

int SQLite3OvexConnection::runCommandNoThrow(const char* sql) noexcept {
  char* error = nullptr;
  const int rc = sqlite3_exec(m_pDB, sql, nullptr, nullptr, &error);
  settleCommit(rc == SQLITE_OK);
  noteCause(rc);
  if (rc != SQLITE_OK && error != nullptr) appendSQLiteErrorNoThrow(error);
  sqlite3_free(error);
  return rc;
}

namespace {

// "VERB korpex_unit_N": each depth of nesting has a name of its own, so that
// a savepoint whose RELEASE was refused (it stays until the transaction
// ends) is never taken for the one around it. Built on the stack: these run
// on ways out where memory may be short.
struct SavepointCommand {
  SavepointCommand(int kind, int depth) {
    static const char* const kVerbs[] = {"SAVEPOINT", "RELEASE", "ROLLBACK TO"};
    std::snprintf(text, sizeof text, "%s korpex_unit_%d", kVerbs[kind], depth);
  }
  char text[48];
};

}  // namespace

// Every write of a unit inside a transaction is bracketed by these, so the
// usual depths are prepared once and kept: a savepoint then costs a step,
// not a parse.
bool SQLite3OvexConnection::runSavepointCommand(int kind, int depth) noexcept {
  const SavepointCommand command(kind, depth);
  if (depth < 1 || depth > kKeptSavepointDepths) {
    return runCommandNoThrow(command.text) == SQLITE_OK;
  }
  sqlite3_stmt*& stmt = m_savepointStmts[kind][depth - 1];
  if (stmt == nullptr) {
    const int prepared = sqlite3_prepare_v2(m_pDB, command.text, -1, &stmt, nullptr);
    if (prepared != SQLITE_OK) {
      noteCause(prepared);
      sqlite3_finalize(stmt);
      stmt = nullptr;
      appendSQLiteErrorNoThrow(sqlite3_errmsg(m_pDB));
      return false;
    }
  }
  const int rc = sqlite3_step(stmt);
  noteCause(rc);
  if (rc != SQLITE_DONE) appendSQLiteErrorNoThrow(sqlite3_errmsg(m_pDB));
  sqlite3_reset(stmt);
  return rc == SQLITE_DONE;
}

void SQLite3OvexConnection::finalizeSavepointStatements() {
  for (auto& kind : m_savepointStmts) {
    for (sqlite3_stmt*& stmt : kind) {
      sqlite3_finalize(stmt);
      stmt = nullptr;
    }
  }
}

void SQLite3OvexConnection::appendSQLiteErrorNoThrow(const char* text) noexcept {
  try {
    appendSQLiteError(text);
  } catch (...) {
    // The failure answers without SQLite's words.
  }
}

bool SQLite3OvexConnection::beginSavepoint() noexcept {
  if (m_pDB == nullptr || transactionMustEnd() || !transactionOpen()) return false;
  finalize();
  if (!runSavepointCommand(kSavepoint, m_savepointDepth + 1)) return false;
  ++m_savepointDepth;
  return true;
}

bool SQLite3OvexConnection::releaseSavepoint() noexcept {
  const int depth = m_savepointDepth;
  if (depth > 0) --m_savepointDepth;
  if (m_pDB == nullptr || transactionMustEnd()) return false;
  finalize();
  // Refused, the savepoint ends with the transaction; the work is in it.
  runSavepointCommand(kRelease, depth);
  return !transactionMustEnd();
}

void SQLite3OvexConnection::rollBackToSavepoint() noexcept {
  const int depth = m_savepointDepth;
  if (depth > 0) --m_savepointDepth;
  // A transaction SQLite has ended, or one that waits to be rolled back,
  // holds nothing of the unit any more, or will not.
  if (m_pDB == nullptr || transactionMustEnd()) return;
  finalize();
  if (runSavepointCommand(kRollbackTo, depth)) {
    runSavepointCommand(kRelease, depth);
    return;
  }
  if (sqlite3_get_autocommit(m_pDB) != 0) return;
  // The unit cannot be taken back alone (say for want of memory): the whole
  // transaction goes, and it stays failed for its owner to end, as when
  // SQLite ends it. A rollback that does not go through either leaves it
  // waiting to be rolled back.
  m_bTransactionInProgress = true;
  if (!endTransaction("ROLLBACK") && sqlite3_get_autocommit(m_pDB) == 0) m_bRollbackOwed = true;
}

bool SQLite3OvexConnection::transactionOpen() {
  return m_pDB != nullptr && sqlite3_get_autocommit(m_pDB) == 0;
}

// SQLite rolls a whole transaction back by itself after some errors and
// goes back to autocommit; only the flag remembers that one was begun.
bool SQLite3OvexConnection::transactionEndedByBackend() {
  return m_bTransactionInProgress && m_pDB != nullptr && sqlite3_get_autocommit(m_pDB) != 0;
}

bool SQLite3OvexConnection::rollbackOwed() { return m_bTransactionInProgress && m_bRollbackOwed; }

bool SQLite3OvexConnection::transactionMustEnd() {
  return rollbackOwed() || transactionEndedByBackend();
}

int SQLite3OvexConnection::getNoOfFields() { return -1; }

bool SQLite3OvexConnection::accessTuple(int column, bool& out) {
  if (!rowReadable()) return false;
  const unsigned char* text = sqlite3_column_text(m_pStmt, column);
  if (text == nullptr || text[0] == 0) throw OvexNULLValueException();
  out = text[0] == 'Y';
  return true;
}

bool SQLite3OvexConnection::accessTuple(int column, int& out) {
  if (!rowReadable()) return false;
  const int value = sqlite3_column_int(m_pStmt, column);
  if (value == 0 && sqlite3_column_type(m_pStmt, column) == SQLITE_NULL) {
    throw OvexNULLValueException();
  }
  out = value;
  return true;
}

bool SQLite3OvexConnection::accessTuple(int column, std::string& out) {
  if (!rowReadable()) return false;
  const int size = sqlite3_column_bytes(m_pStmt, column);
  const int type = sqlite3_column_type(m_pStmt, column);
  if (size > 0) {
    if (type == SQLITE_BLOB) {
      const char* blob = static_cast<const char*>(sqlite3_column_blob(m_pStmt, column));
      out.assign(blob, static_cast<size_t>(size));
    } else {
      out.assign(reinterpret_cast<const char*>(sqlite3_column_text(m_pStmt, column)));
    }
  } else {
    if (type == SQLITE_NULL) throw OvexNULLValueException();
    out.clear();
  }
  return true;
}

bool SQLite3OvexConnection::accessTupleID_D(int column, int& out) {
  // An integer needs no trip through its decimal text; anything else (a
  // "nil" or a number stored as text) goes the general way.
  if (rowReadable() && sqlite3_column_type(m_pStmt, column) == SQLITE_INTEGER) {
    out = sqlite3_column_int(m_pStmt, column);
    return true;
  }
  return OvexConnection::accessTupleID_D(column, out);
}

void SQLite3OvexConnection::finalize() {
  if (m_pStmt == nullptr) return;
  if (m_keptCurrent >= 0) {
    // Kept for the next use of its text.
    sqlite3_reset(m_pStmt);
    m_keptCurrent = -1;
  } else {
    sqlite3_finalize(m_pStmt);
  }
  m_pStmt = nullptr;
}

// A statement of its owner's, not kept by its text: finalized when the
// owner lets it go, whichever way it leaves.
class SQLite3BoundQuery : public OvexBoundQuery {
 public:
  SQLite3BoundQuery(SQLite3OvexConnection* pConn, sqlite3_stmt* pStmt)
      : m_pConn(pConn), m_pStmt(pStmt) {}
  ~SQLite3BoundQuery() override { sqlite3_finalize(m_pStmt); }
  bool run(long long value, bool& found, std::vector<std::string>& row) override {
    return m_pConn->runBound(m_pStmt, value, found, row);
  }

 private:
  SQLite3OvexConnection* m_pConn;
  sqlite3_stmt* m_pStmt;
};

std::unique_ptr<OvexBoundQuery> SQLite3OvexConnection::prepareBoundQuery(
    const std::string& query) {
  if (m_pDB == nullptr || transactionMustEnd()) return nullptr;
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(m_pDB, query.c_str(), -1, &stmt, nullptr);
  // Owned from here on, also when its holder cannot be had.
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(stmt, sqlite3_finalize);
  if (rc != SQLITE_OK || stmt == nullptr) {
    noteCause(rc);
    appendSQLiteError(sqlite3_errmsg(m_pDB));
    return nullptr;
  }
  std::unique_ptr<OvexBoundQuery> bound(new SQLite3BoundQuery(this, stmt));
  owned.release();
  return bound;
}

bool SQLite3OvexConnection::runBound(sqlite3_stmt* stmt, long long value, bool& found,
                                     std::vector<std::string>& row) {
  found = false;
  row.clear();
  if (m_pDB == nullptr || transactionMustEnd()) return false;
  // Reset however the run leaves: a statement left stepped would keep the
  // file's shared lock.
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> reset(stmt, sqlite3_reset);
  sqlite3_bind_int64(stmt, 1, value);
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) return true;
  if (rc != SQLITE_ROW) {
    noteCause(rc);
    appendSQLiteError(sqlite3_errmsg(m_pDB));
    return false;
  }
  found = true;
  const int columns = sqlite3_column_count(stmt);
  row.resize(static_cast<std::size_t>(columns));
  for (int column = 0; column < columns; ++column) {
    std::string& text = row[static_cast<std::size_t>(column)];
    switch (sqlite3_column_type(stmt, column)) {
      case SQLITE_NULL:
        break;
      case SQLITE_INTEGER:
        // No text of SQLite's to make, so no allocation of its to refuse.
        text = std::to_string(sqlite3_column_int64(stmt, column));
        break;
      default: {
        // Blob first, then its size, as SQLite asks; none and a refusal
        // of SQLite's memory differ only by its error code.
        const void* bytes = sqlite3_column_blob(stmt, column);
        const int size = sqlite3_column_bytes(stmt, column);
        if (bytes == nullptr && (sqlite3_errcode(m_pDB) & 0xff) == SQLITE_NOMEM) {
          noteCause(SQLITE_NOMEM);
          appendSQLiteError(sqlite3_errmsg(m_pDB));
          return false;
        }
        if (size > 0) text.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
      }
    }
  }
  return true;
}

bool SQLite3OvexConnection::getLastInsertRowID(int& out) {
  if (m_pDB == nullptr) return false;
  out = static_cast<int>(sqlite3_last_insert_rowid(m_pDB));
  return true;
}

bool SQLite3OvexConnection::vacuum(bool bAnalyze) {
  if (m_pDB == nullptr || transactionMustEnd()) return false;
  finalize();
  for (const char* command : {"VACUUM", "ANALYZE"}) {
    if (command[0] == 'A' && !bAnalyze) break;
    char* error = nullptr;
    const int rc = sqlite3_exec(m_pDB, command, nullptr, nullptr, &error);
    settleCommit(rc == SQLITE_OK);
    noteCause(rc);
    if (rc != SQLITE_OK) {
      appendLocalError(std::string("SQLite3OvexConnection::vacuum") + ": " + command + " failed." + "\n");
      if (error != nullptr) {
        appendLocalError(error);
        sqlite3_free(error);
      }
      return false;
    }
  }
  return true;
}
