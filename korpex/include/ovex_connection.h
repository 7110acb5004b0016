// The abstract SQL connection through which the database object runs every
// statement it builds.
//
// A connection knows nothing of the engine's schema. It runs a query and lets
// the caller walk the result row by row and column by column, runs commands,
// brackets work in transactions and keeps an error text of its own.
//
// Calling order kept by every user:
//   query:       execSelect; while hasRow: accessTuple..., getNextTuple; finalize
//   command:     execCommand
//   transaction: remember beginTransaction's answer; only when it was true
//                commit (on success) or abort (on failure). Transactions do
//                not nest: beginTransaction answers false while one is open.
//                A writer runs as a unit (OwnTransaction): its own
//                transaction, or a savepoint inside the open one; a begin
//                refused for another connection's lock writes nothing.
//
// Failures come back as false plus text appended to the local error text; the
// one exception is an SQL NULL read by accessTuple (OvexNULLValueException).
#ifndef OVEX_CONNECTION_H
#define OVEX_CONNECTION_H

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "string_func.h"

// What a writer's begin found.
enum eTransactionStart {
  kTransactionBegun,        // the writer's own: it commits or aborts it
  kTransactionAlreadyOpen,  // this connection's open one: the writer runs inside it
  kTransactionNotBegun      // none could be begun: the writer must not write
};

// A SELECT compiled once and run again for each value of its one parameter
// (`?`): a statement that asks the same question of each of its objects
// pays for the compile once. It keeps no lock between runs, leaves the
// connection's current query alone, and must end before the connection
// closes or switches its database.
class OvexBoundQuery {
 public:
  OvexBoundQuery() {}
  OvexBoundQuery(const OvexBoundQuery&) = delete;
  OvexBoundQuery& operator=(const OvexBoundQuery&) = delete;
  virtual ~OvexBoundQuery() {}

  // Runs with `value` for the parameter. `found` tells whether it gave a
  // row; `row` then holds that row's columns as text (SQL NULL as empty).
  // False, with the backend's text in the connection's error text, when it
  // could not run; std::bad_alloc when the copy of the row was refused.
  virtual bool run(long long value, bool& found, std::vector<std::string>& row) = 0;
};

class OvexConnection {
 public:
  OvexConnection() {}
  OvexConnection(const OvexConnection&) = delete;
  OvexConnection& operator=(const OvexConnection&) = delete;
  virtual ~OvexConnection() {}

  virtual bool connectionOk() = 0;

  // Finalizes any open result, runs the query and stands on its first row.
  virtual bool execSelect(const std::string& query) = 0;

  // Runs a statement that yields no rows; an open result is finalized first.
  virtual bool execCommand(const std::string& command) = 0;

  // The backend's own error text, where it keeps one apart from the local one.
  virtual bool errorMessage(std::string& out) = 0;

  // True only when this call began a transaction.
  virtual bool beginTransaction() = 0;
  virtual bool commitTransaction() = 0;
  virtual bool abortTransaction() = 0;

  virtual int getNoOfFields() = 0;

  // Steps to the next row; bMoreRows tells whether a row is now current.
  virtual bool getNextTuple(bool& bMoreRows) = 0;
  virtual bool hasRow() = 0;

  // Read column `column` (from 0) of the current row. False without a current
  // row (out left alone); OvexNULLValueException on SQL NULL.
  virtual bool accessTuple(int column, bool& out) = 0;
  virtual bool accessTuple(int column, int& out) = 0;
  virtual bool accessTuple(int column, std::string& out) = 0;
  // A column holding the id_d of a FROM SET string: read as text and taken
  // by stringToIdD ("nil" is 0). A backend that can hand the stored integer
  // over as it is may do so; the result is the same.
  virtual bool accessTupleID_D(int column, int& out);

  // Releases the open result, if any.
  virtual void finalize() = 0;

  // Compiles a SELECT with one parameter for OvexBoundQuery::run; null,
  // with the backend's text, when it cannot be compiled (memory, no such
  // table) or the backend has none.
  virtual std::unique_ptr<OvexBoundQuery> prepareBoundQuery(const std::string& query) {
    static_cast<void>(query);
    return nullptr;
  }

  // Kept for layout; answers false and nothing calls it.
  virtual bool reservedOperation() { return false; }

  // Closes what is open and opens the named database (with a key, if any).
  virtual bool useDatabase(const std::string& database_name,
                           const std::string& key, bool bIsCreating) = 0;

  // Whether a transaction is open on this connection, whoever began it.
  virtual bool transactionOpen() = 0;

  // Whether the transaction begun by beginTransaction has been ended by the
  // backend itself (rolled back after a full disk, an I/O error, memory that
  // ran out inside a statement, a trigger's RAISE(ROLLBACK)) while it is
  // still taken for open. It stays so until commitTransaction (which answers
  // false), abortTransaction (true) or useDatabase; meanwhile the connection
  // runs nothing, so that nothing is written in autocommit behind the back
  // of whoever began the transaction.
  virtual bool transactionEndedByBackend() { return false; }

  // Whether the open transaction waits to be rolled back: a rollback was
  // asked for (ABORT TRANSACTION, a stopped run, a writer's own abort) and
  // did not go through. Until abortTransaction gets it through (or a switch
  // or the close rolls it back) the connection runs nothing and
  // commitTransaction answers false: it never becomes a commit.
  virtual bool rollbackOwed() { return false; }

  // Whether the open transaction is the one whose last commitTransaction
  // the backend refused and left open (another connection's lock), for
  // commitTransaction or abortTransaction again. A later commit or abort,
  // or a switch of database, ends that.
  virtual bool commitRefused() { return false; }

  // Ends the open transaction now as a switch or the close would: commits
  // it, and rolls it back when the commit does not go through or a rollback
  // is owed. Answers whether what it held is stored (true when none was
  // open); a switch or the close then has nothing left to end.
  virtual bool endTransactionAsClose() { return true; }

  // Why the backend itself refused the last beginTransaction (another
  // connection's lock past the busy timeout, memory, an I/O error), as a
  // fixed text; null when it began one, or refused it for a transaction
  // already open.
  virtual const char* beginRefusal() { return nullptr; }

  // A unit of work inside the open transaction (see OwnTransaction): set a
  // savepoint before it writes, release it when it is done, roll back to it
  // when it fails. Units nest; each ends the newest savepoint. None of the
  // three throws.
  //
  // beginSavepoint answers false, with the backend's text, when no savepoint
  // could be set: the unit must not write then. releaseSavepoint answers
  // whether the unit's work stays: a refused RELEASE leaves the savepoint to
  // end with the transaction, and only a transaction the backend has ended
  // meanwhile loses the work. rollBackToSavepoint undoes the unit; when that
  // cannot be done, the whole transaction is rolled back and stays failed
  // (transactionEndedByBackend), and when that rollback fails too it waits to
  // be rolled back (rollbackOwed): half a unit is never committed.
  virtual bool beginSavepoint() noexcept = 0;
  virtual bool releaseSavepoint() noexcept = 0;
  virtual void rollBackToSavepoint() noexcept = 0;

  // A number that changes whenever another connection has committed to the
  // open database since it was last read here (this connection's own
  // commits leave it alone). False, with the backend's text, when it cannot
  // be read (a lock held past the busy timeout, memory). A backend that
  // cannot tell, or a connection without a database, answers 0.
  virtual bool dataVersion(long long& version) {
    version = 0;
    return true;
  }

  // A transaction that takes the read lock at its first read and keeps it
  // to its end, for a statement that only reads (commitTransaction and
  // abortTransaction end it as any other); false as beginTransaction. A
  // backend without one answers false, having begun nothing.
  virtual bool beginReadTransaction() { return false; }

  // How many transactions that wrote this connection has committed, its own
  // and those SQL ran in autocommit: a run that stops after a statement can
  // tell whether that statement's writes were kept.
  unsigned long long writesKept() const { return m_writesKept; }

  // How many commands (execCommand) have been run: what a transaction
  // that ran none holds may be rolled back as nothing.
  unsigned long long commandsRun() const { return m_commandsRun; }

  // How often the backend has refused a command for want of memory: a
  // statement that fails so after some of its units were kept says that it
  // ran out of memory part-way, as one that runs out in the engine does.
  unsigned long long memoryRefusals() const { return m_memoryRefusals; }

  void appendLocalError(const std::string& text) {
    m_local_errormessage += text;
    noteErrorTextChange();
  }
  void clearLocalError() {
    m_local_errormessage.clear();
    noteErrorTextChange();
  }
  std::string getLocalError() const { return m_local_errormessage; }

  // Why the last switch to a database failed, as "the database 'NAME' could
  // not be opened: REASON"; empty after one that succeeded. Kept for the
  // statements that then fail for want of the database.
  const std::string& openFailure() const { return m_openFailure; }

  // Every change of an error text of the database layer counts here, so that
  // a message made from the texts can tell whether it is still current.
  static unsigned long long errorTextChanges() {
    return s_errorTextChanges.load(std::memory_order_relaxed);
  }
  static void noteErrorTextChange() { s_errorTextChanges.fetch_add(1, std::memory_order_relaxed); }

 protected:
  void noteWritesKept() { ++m_writesKept; }
  void noteCommandRun() { ++m_commandsRun; }
  void noteMemoryRefused() noexcept { ++m_memoryRefusals; }
  void setOpenFailure(const std::string& text) {
    m_openFailure = text;
    noteErrorTextChange();
  }

 private:
  std::string m_local_errormessage;
  std::string m_openFailure;
  unsigned long long m_writesKept = 0;
  unsigned long long m_commandsRun = 0;
  unsigned long long m_memoryRefusals = 0;
  static inline std::atomic<unsigned long long> s_errorTextChanges{0};
};

inline bool OvexConnection::accessTupleID_D(int column, int& out) {
  std::string text;
  if (!accessTuple(column, text)) return false;
  out = static_cast<int>(stringToIdD(text));
  return true;
}

#endif  // OVEX_CONNECTION_H
