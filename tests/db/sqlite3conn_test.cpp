/*
 * Exercises the SQLite connection class on real files in a temporary folder. A typical test
 * creates a file through the fixture, sends SQL through execCommand or execSelect, and compares
 * the outcome with what an independent client or a raw sqlite3 handle sees in the same file. Calls
 * report failure by returning false, with any text piling up in getLocalError until
 * clearLocalError, so several expectations depend on the exact sequence of failing calls before
 * them. The later tests deal with locking: they set a second handle against the connection to fix
 * who may write, how long a statement waits, and who owns an open transaction.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "db_test_util.h"
#include "korpex_exception.h"
#include "sqlite3conn.h"

namespace {

using dbtest::TempDir;

// googletest builds a new fixture object for each test, so no test sees another's file even though
// all of them use the same file name.
class SQLite3ConnTest : public ::testing::Test {
 protected:
  std::string path() const { return dir.file("plain.db"); }

  // A connection on a freshly created file.
  std::unique_ptr<SQLite3OvexConnection> create() {
    // Empty names leave the connection without a database; the file comes from useDatabase, whose
    // third argument true permits creating it. EXPECT is used because ASSERT macros need a
    // function returning void, so a failed open is reported but the test carries on with c.
    auto c = std::make_unique<SQLite3OvexConnection>("", "");
    EXPECT_TRUE(c->useDatabase(path(), "", true)) << c->getLocalError();
    return c;
  }

  // As a fixture member it outlives the connections declared in the test bodies, which therefore
  // close before the folder object is destroyed.
  TempDir dir;
};

TEST_F(SQLite3ConnTest, RowsWrittenAreReadByThePlainClient) {
  auto c = create();
  ASSERT_TRUE(c->execCommand("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"));
  // Two statements in one string: both must run, which the rowid of 2 below and the client's two
  // lines confirm.
  ASSERT_TRUE(c->execCommand("INSERT INTO t (name) VALUES ('alpha'); INSERT INTO t (name) VALUES ('beta')"));
  int rowid = 0;
  ASSERT_TRUE(c->getLastInsertRowID(rowid));
  EXPECT_EQ(rowid, 2);
  // Closing first means the client reads what reached the file, not something held by this
  // connection.
  c.reset();
  EXPECT_EQ(dbtest::sqliteClient(path(), "SELECT id, name FROM t ORDER BY id"), "1|alpha\n2|beta\n");
}

TEST_F(SQLite3ConnTest, NoDatabaseMeansFalseWithoutText) {
  // The empty name and the reserved word in differing letter case all stand for "no database".
  for (const char* name : {"", "ovex", "OVEX", "oVeX"}) {
    SQLite3OvexConnection c(name, "");
    // Having no database still counts as a working connection, so connectionOk cannot be used to
    // tell whether a file is open.
    EXPECT_TRUE(c.connectionOk());
    EXPECT_FALSE(c.execSelect("SELECT 1"));
    EXPECT_FALSE(c.execCommand("CREATE TABLE t (a INT)"));
    EXPECT_FALSE(c.beginTransaction());
    EXPECT_FALSE(c.commitTransaction());
    EXPECT_FALSE(c.vacuum(false));
    int id = 7;
    EXPECT_FALSE(c.getLastInsertRowID(id));
    EXPECT_FALSE(c.accessTuple(0, id));
    // None of the refused calls above may leave a text, so a caller without a database sees plain
    // false results.
    EXPECT_EQ(c.getLocalError(), "") << name;
  }
}

TEST_F(SQLite3ConnTest, MissingFileNeedsCreating) {
  // Naming a missing file in the constructor neither creates it nor throws; the object simply ends
  // up on no database.
  SQLite3OvexConnection c(path(), "");
  EXPECT_FALSE(fileExists(path()));
  EXPECT_FALSE(c.useDatabase(path(), "", false));
  // A missing file that may not be created is an expected answer, not an error, hence no text.
  EXPECT_EQ(c.getLocalError(), "");
  EXPECT_FALSE(c.execSelect("SELECT 1"));
  EXPECT_TRUE(c.useDatabase(path(), "", true));
  // SQLite may put off creating the file until something is written, so a table is made before the
  // file is looked for.
  EXPECT_TRUE(c.execCommand("CREATE TABLE t (a INT)"));
  EXPECT_TRUE(fileExists(path()));
}

TEST_F(SQLite3ConnTest, UnopenableFileReportsSQLitesText) {
  SQLite3OvexConnection c("", "");
  // Permission to create covers the file, not its parent folders, so SQLite itself has to refuse
  // here.
  EXPECT_FALSE(c.useDatabase(dir.file("no/such/folder.db"), "", true));
  EXPECT_EQ(c.getLocalError(), "unable to open database file");
}

TEST_F(SQLite3ConnTest, WalkingRows) {
  auto c = create();
  ASSERT_TRUE(c->execCommand("CREATE TABLE t (a INT); INSERT INTO t VALUES (1), (2)"));
  // An empty result is a success: execSelect returns true and hasRow tells that there is nothing
  // to read.
  ASSERT_TRUE(c->execSelect("SELECT a FROM t WHERE a > 5"));
  EXPECT_FALSE(c->hasRow());
  int v = -1;
  EXPECT_FALSE(c->accessTuple(0, v));
  // A read without a row leaves the output variable as it was.
  EXPECT_EQ(v, -1);

  ASSERT_TRUE(c->execSelect("SELECT a FROM t ORDER BY a"));
  std::vector<int> seen;
  // After execSelect the result already stands on its first row, so the loop reads before it
  // advances. It reads 1, advances with more still true, reads 2, and then getNextTuple returns
  // true with more set to false: reaching the end is not a failure.
  bool more = c->hasRow();
  while (more) {
    ASSERT_TRUE(c->accessTuple(0, v));
    seen.push_back(v);
    ASSERT_TRUE(c->getNextTuple(more));
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  // The result is now past its last row but not yet released; reading must fail here just as it
  // does after finalize.
  EXPECT_FALSE(c->accessTuple(0, v));
  c->finalize();
  bool flag = true;
  // With no result left the call itself fails, and it also clears the flag, so a loop that tests
  // only the flag still ends.
  EXPECT_FALSE(c->getNextTuple(flag));
  EXPECT_FALSE(flag);

  // A result released while on a row, by finalize or by closing the file,
  // leaves nothing to read: false, not a NULL value.
  ASSERT_TRUE(c->execSelect("SELECT a FROM t ORDER BY a"));
  c->finalize();
  v = -1;
  std::string text = "untouched";
  EXPECT_FALSE(c->accessTuple(0, v));
  EXPECT_FALSE(c->accessTuple(0, flag));
  EXPECT_FALSE(c->accessTuple(0, text));
  ASSERT_TRUE(c->execSelect("SELECT a FROM t ORDER BY a"));
  // Switching to the reserved name closes the file and must take the pending result with it.
  ASSERT_TRUE(c->useDatabase("ovex", "", false));
  EXPECT_FALSE(c->accessTuple(0, v));
  EXPECT_EQ(v, -1);
  EXPECT_EQ(text, "untouched");
}

TEST_F(SQLite3ConnTest, ColumnReadsAndNulls) {
  auto c = create();
  // The rows cover a filled value, an empty string and NULL for different column types. The blob
  // holds the bytes 'a', zero, 'b', to show that reads go by length and do not stop at a zero
  // byte.
  ASSERT_TRUE(c->execCommand(
      "CREATE TABLE t (f TEXT, i INT, s TEXT, b BLOB);"
      "INSERT INTO t VALUES ('Y', 0, '', x'610062'), ('N', -5, 'abc', NULL), ('', NULL, NULL, NULL)"));
  ASSERT_TRUE(c->execSelect("SELECT f, i, s, b FROM t ORDER BY rowid"));
  bool flag = false;
  int i = 9;
  std::string s = "old";
  // Flags are stored as text: 'Y' reads as true here and 'N' as false in the next row.
  ASSERT_TRUE(c->accessTuple(0, flag));
  EXPECT_TRUE(flag);
  ASSERT_TRUE(c->accessTuple(1, i));
  EXPECT_EQ(i, 0);
  ASSERT_TRUE(c->accessTuple(2, s));
  // An empty string is a value, not NULL: the read succeeds and replaces "old".
  EXPECT_EQ(s, "");
  ASSERT_TRUE(c->accessTuple(3, s));
  // The explicit length 3 is needed, since building the string from the literal alone would stop
  // at the zero byte and give just "a".
  EXPECT_EQ(s, std::string("a\0b", 3));

  bool more = false;
  ASSERT_TRUE(c->getNextTuple(more));
  ASSERT_TRUE(c->accessTuple(0, flag));
  EXPECT_FALSE(flag);
  ASSERT_TRUE(c->accessTuple(1, i));
  EXPECT_EQ(i, -5);
  ASSERT_TRUE(c->accessTuple(2, s));
  EXPECT_EQ(s, "abc");
  // A NULL on a valid row throws, while a missing row returns false; callers can tell the two
  // apart and have to handle both.
  EXPECT_THROW(c->accessTuple(3, s), OvexNULLValueException);

  ASSERT_TRUE(c->getNextTuple(more));
  EXPECT_THROW(c->accessTuple(0, flag), OvexNULLValueException);  // empty flag text
  EXPECT_THROW(c->accessTuple(1, i), OvexNULLValueException);
  EXPECT_THROW(c->accessTuple(2, s), OvexNULLValueException);
  // The throwing read did not touch s, which still holds the value from the second row.
  EXPECT_EQ(s, "abc");
}

TEST_F(SQLite3ConnTest, FailuresAppendSQLitesText) {
  auto c = create();
  EXPECT_FALSE(c->execSelect("SELECT * FROM missing"));
  EXPECT_FALSE(c->execCommand("DROP TABLE missing"));
  // Texts are appended without any separator, so two failures run together until clearLocalError
  // is called.
  EXPECT_EQ(c->getLocalError(), "no such table: missingno such table: missing");
  std::string out = "untouched";
  // A failed statement does not make errorMessage yield anything: it returns false and leaves its
  // argument alone. The text is available from getLocalError.
  EXPECT_FALSE(c->errorMessage(out));
  EXPECT_EQ(out, "untouched");
  EXPECT_EQ(c->getNoOfFields(), -1);
  EXPECT_FALSE(c->reservedOperation());
  c->clearLocalError();
  EXPECT_EQ(c->getLocalError(), "");
}

// A text sent again runs on the statement kept prepared for it: after the
// schema changed under it (here or through another connection), and after
// it failed, which it reports again with SQLite's words.
TEST_F(SQLite3ConnTest, TextsSentAgainRunOnTheirKeptStatements) {
  auto c = create();
  ASSERT_TRUE(c->execCommand("CREATE TABLE t (a INT)"));
  const std::string insert = "INSERT INTO t (a) VALUES (1)";
  // Returns "count|sum" as seen by the connection itself. It calls finalize before returning, so
  // no open result holds a read lock while the following steps change the schema or write from
  // elsewhere.
  auto counted = [&]() {
    std::string rows, total;
    EXPECT_TRUE(c->execSelect("SELECT count(*), sum(a) FROM t")) << c->getLocalError();
    EXPECT_TRUE(c->accessTuple(0, rows) && c->accessTuple(1, total));
    c->finalize();
    return rows + "|" + total;
  };
  ASSERT_TRUE(c->execCommand(insert));
  EXPECT_EQ(counted(), "1|1");
  // The new column alters the schema under the kept INSERT, which must still run when the same
  // text is sent again.
  ASSERT_TRUE(c->execCommand("ALTER TABLE t ADD COLUMN b INT"));
  ASSERT_TRUE(c->execCommand(insert)) << c->getLocalError();
  EXPECT_EQ(counted(), "2|2");
  // The client adds a table and a row of 5, giving 3 rows with sum 7. The kept INSERT then adds
  // another 1, hence 4 rows with sum 8.
  dbtest::sqliteClient(path(), "CREATE TABLE other (x INT); INSERT INTO t (a) VALUES (5);");
  ASSERT_TRUE(c->execCommand(insert)) << c->getLocalError();
  EXPECT_EQ(counted(), "4|8");

  // The index covers only values above 1, so the three rows holding 1 do not clash with each
  // other, while a second 5 does.
  ASSERT_TRUE(c->execCommand("CREATE UNIQUE INDEX t_a ON t (a) WHERE a > 1"));
  const std::string clash = "INSERT INTO t (a) VALUES (5)";
  // The first round fails on a text not sent before, the second on the statement kept from it;
  // both must give the same full message.
  for (int round = 0; round < 2; ++round) {
    c->clearLocalError();
    EXPECT_FALSE(c->execCommand(clash));
    EXPECT_EQ(c->getLocalError(), "UNIQUE constraint failed: t.a");
  }
  EXPECT_EQ(counted(), "4|8");
  c.reset();
  EXPECT_EQ(dbtest::sqliteClient(path(), "SELECT count(*) FROM t"), "4\n");
}

TEST_F(SQLite3ConnTest, TransactionsDoNotNest) {
  auto c = create();
  ASSERT_TRUE(c->execCommand("CREATE TABLE t (a INT)"));
  EXPECT_FALSE(c->commitTransaction());
  EXPECT_FALSE(c->abortTransaction());
  EXPECT_EQ(c->getLocalError(),
            "commitTransaction: No transaction in progress.abortTransaction: No transaction in progress.");
  c->clearLocalError();

  EXPECT_TRUE(c->beginTransaction());
  // A second begin is refused quietly, without text, and leaves the first transaction open, as the
  // insert and commit below show.
  EXPECT_FALSE(c->beginTransaction());
  EXPECT_EQ(c->getLocalError(), "");
  ASSERT_TRUE(c->execCommand("INSERT INTO t VALUES (1)"));
  EXPECT_TRUE(c->commitTransaction());
  EXPECT_FALSE(c->commitTransaction());
  EXPECT_EQ(c->getLocalError(), "commitTransaction: No transaction in progress.");

  EXPECT_TRUE(c->beginTransaction());
  ASSERT_TRUE(c->execCommand("INSERT INTO t VALUES (2)"));
  EXPECT_TRUE(c->abortTransaction());
  // The aborted 2 is gone and the committed 1 remains. The client can read while c is open because
  // no transaction holds a lock any more.
  EXPECT_EQ(dbtest::sqliteClient(path(), "SELECT group_concat(a) FROM t"), "1\n");
}

TEST_F(SQLite3ConnTest, OpenTransactionIsCommittedOnCloseAndSwitch) {
  auto c = create();
  ASSERT_TRUE(c->execCommand("CREATE TABLE t (a INT)"));
  ASSERT_TRUE(c->beginTransaction());
  ASSERT_TRUE(c->execCommand("INSERT INTO t VALUES (1)"));
  // Reopening even the same path counts as leaving the database, so the first row is committed
  // here; the second is committed by the destructor.
  ASSERT_TRUE(c->useDatabase(path(), "", false));
  ASSERT_TRUE(c->beginTransaction());
  ASSERT_TRUE(c->execCommand("INSERT INTO t VALUES (2)"));
  c.reset();
  EXPECT_EQ(dbtest::sqliteClient(path(), "SELECT group_concat(a) FROM t"), "1,2\n");
}

TEST_F(SQLite3ConnTest, VacuumWithAndWithoutAnalyze) {
  auto c = create();
  ASSERT_TRUE(c->execCommand("CREATE TABLE t (a INT); CREATE INDEX ta ON t (a); INSERT INTO t VALUES (1), (2)"));
  EXPECT_TRUE(c->vacuum(false));
  // ANALYZE is what creates sqlite_stat1, so the table's presence tells whether the flag led to an
  // analysis.
  EXPECT_EQ(dbtest::sqliteClient(path(), "SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"), "0\n");
  EXPECT_TRUE(c->vacuum(true));
  EXPECT_EQ(dbtest::sqliteClient(path(), "SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"), "1\n");

  ASSERT_TRUE(c->beginTransaction());
  // SQLite refuses VACUUM inside a transaction. The class puts its own line first and SQLite's
  // reason after it.
  EXPECT_FALSE(c->vacuum(false));
  EXPECT_EQ(c->getLocalError(),
            "SQLite3OvexConnection::vacuum: VACUUM failed.\ncannot VACUUM from within a transaction");
}

// Another connection holding the lock is waited for up to the bound, then the
// statement fails with SQLite's message instead of spinning for ever.
TEST_F(SQLite3ConnTest, BusyIsWaitedForWithinABound) {
  auto c = create();
  ASSERT_TRUE(c->execCommand("CREATE TABLE t (a INT); INSERT INTO t VALUES (1)"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
  // An exclusive lock on a file with a rollback journal shuts out readers as well, so both the
  // INSERT and the SELECT below have to wait.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  c->setBusyTimeout(200);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(c->execCommand("INSERT INTO t VALUES (2)"));
  EXPECT_FALSE(c->execSelect("SELECT a FROM t"));
  // Two waits of about 200 ms each make about 400 ms. The limit of 350 allows some slack, yet is
  // more than one wait, so both statements must have waited.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(350));
  EXPECT_EQ(c->getLocalError(), "database is lockeddatabase is locked");

  // Released within the bound: the statement goes through.
  c->setBusyTimeout(SQLite3OvexConnection::kDefaultBusyTimeoutMs);
  // Ends the other transaction from a second thread while the main thread is blocked in
  // execCommand. The default bound has to be longer than these 100 ms.
  std::thread releaser([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  EXPECT_TRUE(c->execCommand("INSERT INTO t VALUES (2)")) << c->getLocalError();
  // The thread uses the other handle, so it must finish before that handle is closed.
  releaser.join();
  sqlite3_close(other);
  // One row from the set-up and one from the insert that got through; the insert that timed out
  // left nothing.
  EXPECT_EQ(dbtest::sqliteClient(path(), "SELECT count(*) FROM t"), "2\n");
}

// A transaction begun by the connection holds the write lock from its start:
// another writer cannot begin until it ends, readers still read.
TEST_F(SQLite3ConnTest, TransactionTakesTheWriteLockAtItsStart) {
  auto c = create();
  ASSERT_TRUE(c->execCommand("CREATE TABLE t (a INT)"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
  ASSERT_TRUE(c->beginTransaction()) << c->getLocalError();
  // The raw handle has no busy timeout, so it answers SQLITE_BUSY at once. No row has been written
  // yet, which shows that the lock dates from the begin itself.
  EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_BUSY);
  EXPECT_EQ(sqlite3_exec(other, "SELECT count(*) FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_TRUE(c->commitTransaction()) << c->getLocalError();
  EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO t VALUES (1); COMMIT", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
}

// A COMMIT refused because another connection still reads leaves SQLite's
// transaction open: it stays ours to commit, and its rows are not lost.
TEST_F(SQLite3ConnTest, CommitRefusedForALockKeepsTheTransaction) {
  auto c = create();
  ASSERT_TRUE(c->execCommand("CREATE TABLE t (a INT)"));
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &reader), SQLITE_OK);
  // A plain BEGIN takes no lock; the SELECT takes a shared one, which lasts until this reader's
  // COMMIT.
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM t", nullptr, nullptr, nullptr),
            SQLITE_OK);

  c->setBusyTimeout(100);
  ASSERT_TRUE(c->beginTransaction());
  ASSERT_TRUE(c->execCommand("INSERT INTO t VALUES (1)"));
  // Beginning and inserting can go on beside a reader, but writing the file at commit needs it
  // alone, so the wait ends after 100 ms with a refusal.
  EXPECT_FALSE(c->commitTransaction());
  EXPECT_EQ(c->getLocalError(), "database is locked");

  ASSERT_EQ(sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(reader);
  // Later writes join the open transaction, which closing commits.
  ASSERT_TRUE(c->execCommand("INSERT INTO t VALUES (2)"));
  c.reset();
  EXPECT_EQ(dbtest::sqliteClient(path(), "SELECT group_concat(a) FROM t"), "1,2\n");
}

// A BEGIN that SQLite refuses opens nothing of ours: commit and abort say so,
// and closing does not commit the transaction that was already open.
TEST_F(SQLite3ConnTest, RefusedBeginLeavesNoTransactionOfOurs) {
  auto c = create();
  ASSERT_TRUE(c->execCommand("CREATE TABLE t (a INT)"));
  // Sent as ordinary SQL, this opens a transaction that the connection does not count as its own.
  ASSERT_TRUE(c->execCommand("BEGIN"));
  ASSERT_TRUE(c->execCommand("INSERT INTO t VALUES (1)"));
  EXPECT_FALSE(c->beginTransaction());
  EXPECT_EQ(c->getLocalError(), "cannot start a transaction within a transaction");
  c->clearLocalError();

  EXPECT_FALSE(c->commitTransaction());
  EXPECT_FALSE(c->abortTransaction());
  EXPECT_EQ(c->getLocalError(),
            "commitTransaction: No transaction in progress.abortTransaction: No transaction in progress.");
  // Closing leaves the foreign transaction uncommitted, so SQLite rolls it back. The table itself
  // was committed before the BEGIN and remains, with 0 rows.
  c.reset();
  EXPECT_EQ(dbtest::sqliteClient(path(), "SELECT count(*) FROM t"), "0\n");

  // Once nothing is open, the next BEGIN is ours again.
  c = std::make_unique<SQLite3OvexConnection>(path(), "");
  ASSERT_TRUE(c->beginTransaction()) << c->getLocalError();
  ASSERT_TRUE(c->execCommand("INSERT INTO t VALUES (2)"));
  EXPECT_TRUE(c->commitTransaction());
  EXPECT_EQ(dbtest::sqliteClient(path(), "SELECT group_concat(a) FROM t"), "2\n");
}

// Existence covers folders and empty files alike; the content is not considered.
TEST(FileExists, TellsExistence) {
  TempDir dir;
  EXPECT_TRUE(fileExists(dir.path()));
  EXPECT_FALSE(fileExists(dir.file("absent")));
  dbtest::writeFile(dir.file("present"), "");
  EXPECT_TRUE(fileExists(dir.file("present")));
}

}  // namespace
