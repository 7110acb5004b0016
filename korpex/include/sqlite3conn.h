// The SQLite connection: the one implementation of OvexConnection.
//
// It opens one SQLite file (through the page codec when a key is given), runs
// SELECTs one row at a time with the legacy prepare, runs commands, keeps the
// transaction flag and collects SQLite's error texts in the local error text.
// The reserved name "ovex" (any case) means that no database is open; every
// operation that needs one then answers false.
//
// Lock contention with other connections is waited out by SQLite's busy
// handler up to a bound (the busy timeout); past it the operation fails with
// SQLite's message.
#ifndef SQLITE3CONN_H
#define SQLITE3CONN_H

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "korpex_exception.h"
#include "ovex_connection.h"
#include "open_mode.h"

class SQLite3OvexConnection : public OvexConnection {
 public:
  // An empty name stands for "ovex". A failed open leaves a usable object
  // without a database and the reason in the local error text.
  SQLite3OvexConnection(const std::string& database_name, const std::string& key);
  // The same, telling whether the open succeeded; every open of this
  // connection uses the mode.
  SQLite3OvexConnection(const std::string& database_name, const std::string& key, bool& opened,
                        eOpenMode mode = kOpenReadWrite);
  ~SQLite3OvexConnection() override;

  bool connectionOk() override;
  bool execSelect(const std::string& query) override;
  bool execCommand(const std::string& command) override;
  bool errorMessage(std::string& out) override;
  bool beginTransaction() override;
  bool beginReadTransaction() override;
  const char* beginRefusal() override { return m_pBeginRefusal; }
  bool commitTransaction() override;
  bool abortTransaction() override;
  bool commitRefused() override;
  bool endTransactionAsClose() override;
  int getNoOfFields() override;
  bool getNextTuple(bool& bMoreRows) override;
  bool hasRow() override;
  bool accessTuple(int column, bool& out) override;
  bool accessTuple(int column, int& out) override;
  bool accessTuple(int column, std::string& out) override;
  bool accessTupleID_D(int column, int& out) override;
  void finalize() override;
  // Compiled with the current prepare, which compiles it again by itself
  // after another connection changed the schema it reads.
  std::unique_ptr<OvexBoundQuery> prepareBoundQuery(const std::string& query) override;

  // Ends an open transaction (committed, or rolled back when it waits to be,
  // see endTransactionBeforeClose), closes, and opens the named file; without
  // bIsCreating the file must exist already. A non-empty key (any bytes)
  // opens through the page codec.
  bool useDatabase(const std::string& database_name, const std::string& key,
                   bool bIsCreating) override;
  // SQLite's own answer: a transaction is open on the handle.
  bool transactionOpen() override;
  bool transactionEndedByBackend() override;
  bool rollbackOwed() override;
  bool beginSavepoint() noexcept override;
  bool releaseSavepoint() noexcept override;
  void rollBackToSavepoint() noexcept override;
  // SQLite's data version, read through a statement kept prepared: outside
  // a transaction the read takes the shared lock for a moment, which is
  // when SQLite looks whether the file changed.
  bool dataVersion(long long& version) override;

  // The row id of the last insert, cut to 32 bits.
  bool getLastInsertRowID(int& out);

  // VACUUM, then ANALYZE when asked.
  bool vacuum(bool bAnalyze);

  // How long a statement waits for another connection's lock before it fails
  // (milliseconds); kept across useDatabase.
  static constexpr int kDefaultBusyTimeoutMs = 5000;
  void setBusyTimeout(int milliseconds);

 private:
  friend class SQLite3BoundQuery;
  // One run of a bound query's statement (see OvexBoundQuery::run).
  bool runBound(sqlite3_stmt* stmt, long long value, bool& found, std::vector<std::string>& row);
  // SQLite's commit hook: a transaction that wrote is about to commit.
  static int noteCommitStarting(void* self) noexcept;
  // After SQL that may have committed: counts the commit when it went
  // through (the SQL succeeded and no transaction is open any more).
  void settleCommit(bool bSucceeded) noexcept;
  // Counts a code of SQLite's that says it had no memory for the command.
  void noteCause(int rc) noexcept;
  bool runCommand(const char* sql);
  // runCommand that throws nothing and answers SQLite's code: SQLite's words
  // are kept when there is memory for them.
  int runCommandNoThrow(const char* sql) noexcept;
  void appendSQLiteErrorNoThrow(const char* text) noexcept;
  // SAVEPOINT, RELEASE or ROLLBACK TO the savepoint of a depth.
  enum SavepointKind { kSavepoint, kRelease, kRollbackTo };
  bool runSavepointCommand(int kind, int depth) noexcept;
  // Before the handle closes: SQLite refuses to close one that has them.
  void finalizeSavepointStatements();
  // Prepares the text as the current statement, or takes its kept one.
  bool prepareKept(const std::string& text);
  int findKept(const std::string& text) const;
  void dropCurrentStatement();
  void finalizeKeptStatements();
  bool endTransaction(const char* command);
  // BEGIN IMMEDIATE or BEGIN.
  bool beginWith(const char* command);
  // Leaves SQLite's transaction to the handle's close when its commit is
  // refused or a rollback is owed: closing rolls it back.
  void endTransactionBeforeClose();
  // Nothing may run: the backend ended the transaction, or it waits to be
  // rolled back.
  bool transactionMustEnd();
  bool rowReadable() const;
  // useDatabase's open; reason, when it fails, says why.
  bool openDatabase(const std::string& database_name, const std::string& key, bool bIsCreating,
                    std::string& reason);
  // Appends SQLite's error text for the handle; on a file opened with a key
  // that does not read as a database, adds that the key may be wrong.
  void appendSQLiteError(const char* text);
  void appendKeyMayBeWrong();

  // The legacy step answers nothing but the codes getNextTuple handles; any
  // other code is an inconsistency, reported from this interface.
  [[noreturn]] static void throwUnexpectedStepResult() {
    KORPEX_THROW(KorpexException, "We should not get any other return values than the above");
  }

  sqlite3* m_pDB = nullptr;
  sqlite3_stmt* m_pStmt = nullptr;
  // Statements kept prepared by their text (see prepareKept); m_pStmt is
  // m_kept[m_keptCurrent].stmt when that is not -1.
  struct KeptStatement {
    std::string text;
    sqlite3_stmt* stmt = nullptr;
    unsigned long lastUse = 0;
  };
  static constexpr int kKeptStatements = 16;
  static constexpr std::size_t kKeptTextLength = 512;
  KeptStatement m_kept[kKeptStatements];
  int m_keptCurrent = -1;
  unsigned long m_useClock = 0;
  bool m_bKeyed = false;
  eOpenMode m_openMode = kOpenReadWrite;
  // The cause of the last step's ERROR, as its reset told it.
  int m_lastStepCause = 0;
  static constexpr int kSchemaRetries = 3;
  bool m_bTransactionInProgress = false;
  // The open transaction is to be rolled back: a ROLLBACK asked for did not
  // go through.
  bool m_bRollbackOwed = false;
  // The open transaction is the one whose last commitTransaction was
  // refused and left it open (another connection's lock).
  bool m_bCommitRefused = false;
  // The result (primary code) of the last COMMIT or ROLLBACK sent.
  int m_lastEndResult = SQLITE_OK;
  const char* m_pBeginRefusal = nullptr;  // SQLite's text for the code that refused BEGIN
  // How many units' savepoints are open inside the transaction.
  int m_savepointDepth = 0;
  static constexpr int kKeptSavepointDepths = 4;
  sqlite3_stmt* m_savepointStmts[3][kKeptSavepointDepths] = {};
  sqlite3_stmt* m_pDataVersionStmt = nullptr;
  bool m_bRowAvailable = false;
  // The commit hook ran since the last settleCommit.
  bool m_bCommitStarting = false;
  int m_busyTimeoutMs = kDefaultBusyTimeoutMs;
};

// Whether the path exists (no read).
bool fileExists(const std::string& path);

#endif  // SQLITE3CONN_H
