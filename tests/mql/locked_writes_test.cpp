// Another connection holds the write lock past a statement's busy timeout:
// the statement cannot begin its transaction, and then it writes nothing and
// fails with SQLite's one "database is locked". It never writes in
// autocommit, statement by statement, where a lock taken again half-way
// would leave part of its work behind.
//
// Another connection holds a read lock past the busy timeout: a statement's
// COMMIT is refused. The statement rolls its own transaction back before it
// answers failure, so nothing that answered failure is ever written and no
// later statement runs inside a leftover transaction. The user's own
// transaction stays open when its COMMIT is refused.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fresh_database.h"
#include "mql_error_text.h"
#include "mql_execute.h"
#include "mql_execution_environment.h"
#include "ovex_output.h"
#include "sqlite3conn.h"

namespace {

// A database object that gives up on another connection's lock after 100 ms
// and, when a statement's begin is refused, runs the test's schedule.
class LockedOutDB : public SQLite3OvexDB {
 public:
  explicit LockedOutDB(const std::string& path) : SQLite3OvexDB(path, "") {
    static_cast<SQLite3OvexConnection&>(*m_pConn).setBusyTimeout(100);
  }
  bool beginTransaction() override {
    const bool begun = SQLite3OvexDB::beginTransaction();
    if (!begun && onRefusedBegin) onRefusedBegin();
    return begun;
  }
  std::function<void()> onRefusedBegin;
};

class LockedWrites : public ::testing::Test {
 protected:
  LockedWrites() : db(fresh.path()), out(kCSUTF8, &stream, kOutputConsole, 3), ee(&db, &out) {
    EXPECT_TRUE(run("CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [phrase n : INTEGER;] GO "
                    "CREATE OBJECTS WITH OBJECT TYPE [phrase] "
                    "CREATE OBJECT FROM MONADS = { 1 } [n := 1;] GO "
                    "CREATE MONAD SET m WITH MONADS = { 1-3 } GO"))
        << db.errorMessage();
    EXPECT_EQ(sqlite3_open(fresh.path().c_str(), &holder), SQLITE_OK);
  }
  ~LockedWrites() override { sqlite3_close(holder); }

  bool run(const std::string& text) {
    db.clearLocalError();
    ee.m_pError->clear();
    stream.str("");
    bool compiler = true;
    const bool ok = runStatementString(&ee, text, compiler, true, false, nullptr);
    EXPECT_TRUE(compiler) << text << ee.m_pError->get();
    return ok;
  }
  void lock() { ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK); }
  void unlock() { ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK); }
  // A read lock: a writer may begin and write, but its COMMIT waits for it.
  void readLock() {
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN; SELECT count(*) FROM min_m", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  // Closing commits whatever transaction the connection still has open.
  void close() { ASSERT_TRUE(db.useDatabase("ovex", "")) << db.errorMessage(); }

  // How often the database's error text says "database is locked".
  int lockedTexts() {
    const std::string text = db.errorMessage();
    int count = 0;
    for (size_t at = text.find("database is locked"); at != std::string::npos;
         at = text.find("database is locked", at + 1)) {
      ++count;
    }
    return count;
  }
  std::string phrases() { return fresh.client("SELECT count(*) FROM phrase_objects"); }

  dbtest::FreshDatabase fresh;
  LockedOutDB db;
  std::ostringstream stream;
  OvexOutput out;
  MQLExecEnv ee;
  sqlite3* holder = nullptr;
};

// The lock is freed the moment the statement gives up waiting for it, for
// good or to be taken again at once: nothing of the 2,000 objects is written
// either way. With the lock free, all of them are.
TEST_F(LockedWrites, ManyObjectsAreWrittenWholeOrNotAtAll) {
  std::string statement = "CREATE OBJECTS WITH OBJECT TYPE [phrase]";
  for (int monad = 2; monad <= 2001; ++monad) {
    statement += " CREATE OBJECT FROM MONADS = { " + std::to_string(monad) + " } [n := 2;]";
  }
  statement += " GO";
  for (const bool takenAgain : {false, true}) {
    lock();
    db.onRefusedBegin = [&] {
      unlock();
      if (takenAgain) lock();
    };
    EXPECT_FALSE(run(statement)) << takenAgain;
    db.onRefusedBegin = nullptr;
    EXPECT_EQ(lockedTexts(), 1) << db.errorMessage();
    if (takenAgain) unlock();
    EXPECT_EQ(phrases(), "1\n") << takenAgain;
  }
  EXPECT_TRUE(run(statement)) << db.errorMessage();
  EXPECT_NE(stream.str().find("2000"), std::string::npos) << stream.str();
  EXPECT_EQ(phrases(), "2001\n");
}

// Each kind of write, while another connection holds the lock throughout:
// the statement fails with one "database is locked" and the file is as it
// was, its id counters included. BEGIN TRANSACTION answers "false" and is
// no error of its own, but the run stops after it: the statements after it
// would run without the transaction they were written for.
TEST_F(LockedWrites, EveryWriterFailsBeforeItWrites) {
  const std::string before = fresh.client(".dump");
  lock();
  for (const char* statement : {
           "CREATE OBJECT FROM MONADS = { 7 } [phrase n := 7;] GO",
           "CREATE OBJECTS WITH OBJECT TYPE [phrase] CREATE OBJECT FROM MONADS = { 7 } [] GO",
           "UPDATE OBJECTS BY MONADS = { 1 } [phrase n := 9;] GO",
           "DELETE OBJECTS BY MONADS = { 1 } [phrase] GO",
           "CREATE OBJECT TYPE [word] GO",
           "UPDATE OBJECT TYPE [phrase REMOVE n;] GO",
           "UPDATE OBJECT TYPE [phrase ADD s : STRING;] GO",
           "DROP OBJECT TYPE [phrase] GO",
           "CREATE ENUMERATION colour = { red, green } GO",
           "CREATE MONAD SET s WITH MONADS = { 1-3 } GO",
           "UPDATE MONAD SET m UNION { 7 } GO",
           "DROP MONAD SET m GO",
       }) {
    EXPECT_FALSE(run(statement)) << statement;
    EXPECT_EQ(lockedTexts(), 1) << statement << db.errorMessage();
  }
  EXPECT_FALSE(run("BEGIN TRANSACTION GO CREATE OBJECT FROM MONADS = { 7 } [phrase n := 7;] GO"));
  EXPECT_TRUE(ee.m_bRunStopped);
  EXPECT_NE(stream.str().find("false"), std::string::npos) << stream.str();
  EXPECT_NE(db.errorMessage().find("BEGIN TRANSACTION was refused by the database: database is "
                                   "locked."),
            std::string::npos)
      << db.errorMessage();
  EXPECT_EQ(lockedTexts(), 2) << db.errorMessage();  // SQLite's own, and the stop's
  int id_d = 0;
  EXPECT_FALSE(db.getNextObjectID_D(id_d));
  unlock();
  EXPECT_EQ(fresh.client(".dump"), before);
}

// Another connection changes an enumeration constant and holds the file
// locked past the busy timeout: the check for its commit cannot be made, so
// the statement fails before it runs, saying why, rather than use what it
// read of the enumeration before. Once the lock is gone the statement
// stores the constant's value as the file holds it.
TEST_F(LockedWrites, AStatementThatCannotCheckForAnotherWritersCommitDoesNotRun) {
  ASSERT_TRUE(run("CREATE ENUMERATION colour = { red = 1, green = 2 } GO "
                  "CREATE OBJECT TYPE [w c : colour;] GO "
                  "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 11 [w c := green;] GO"))
      << db.errorMessage();
  ASSERT_EQ(sqlite3_exec(holder,
                         "BEGIN EXCLUSIVE; UPDATE enumeration_constants SET value = 10 "
                         "WHERE enum_value_name = 'green'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const std::string create = "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 12 [w c := green;] GO";
  EXPECT_FALSE(run(create));
  EXPECT_NE(db.errorMessage().find("the database refused the write lock the statement takes; "
                                   "the statement did not run."),
            std::string::npos)
      << db.errorMessage();
  EXPECT_EQ(lockedTexts(), 1) << db.errorMessage();
  unlock();
  EXPECT_TRUE(run(create)) << db.errorMessage();
  EXPECT_EQ(fresh.client("SELECT object_id_d || ':' || vex_c FROM w_objects ORDER BY 1"),
            "11:2\n12:10\n");
}

// The user's transaction is the user's: a refused COMMIT TRANSACTION answers
// "false" and leaves it open, a count inside it sees its objects, and once
// the reader has gone the user may abort it or commit it again.
TEST_F(LockedWrites, ARefusedUserCommitKeepsTheTransactionOpen) {
  for (const bool commitAgain : {false, true}) {
    EXPECT_TRUE(run("BEGIN TRANSACTION GO "
                    "CREATE OBJECT FROM MONADS = { 5000 } [phrase n := 5000;] GO "
                    "CREATE OBJECT FROM MONADS = { 5001 } [phrase n := 5001;] GO"))
        << db.errorMessage();
    readLock();
    EXPECT_TRUE(run("COMMIT TRANSACTION GO"));
    EXPECT_NE(stream.str().find("false"), std::string::npos) << stream.str();
    EXPECT_TRUE(db.transactionOpen());
    EXPECT_TRUE(run("GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [phrase] GO"));
    EXPECT_NE(stream.str().find(" 3 "), std::string::npos) << stream.str();
    unlock();
    EXPECT_TRUE(run(commitAgain ? "COMMIT TRANSACTION GO" : "ABORT TRANSACTION GO"));
    EXPECT_NE(stream.str().find("true"), std::string::npos) << stream.str();
    EXPECT_FALSE(db.transactionOpen());
    EXPECT_EQ(phrases(), commitAgain ? "3\n" : "1\n") << commitAgain;
  }
  close();
  EXPECT_EQ(phrases(), "3\n");
}

// The transaction that a refused COMMIT TRANSACTION left open is known as
// such until it ends: by COMMIT or ABORT TRANSACTION, a switch of database,
// or endTransactionAsClose, which ends it as the close would and answers
// whether it was stored (refused again while the reader holds on, it is
// rolled back, so that nothing is left for the close). A BEGIN inside it
// ends nothing. A statement whose own commit is refused leaves none.
TEST_F(LockedWrites, ATransactionWhoseCommitWasRefusedIsKnownUntilItEnds) {
  readLock();
  EXPECT_FALSE(run("CREATE OBJECT FROM MONADS = { 5000 } [phrase n := 5000;] GO"));
  EXPECT_FALSE(db.commitRefused());
  unlock();
  const struct {
    const char* name;
    bool released;  // the reader lets go before the end
    std::function<bool()> end;
    bool answer;
    bool stillRefused;
    bool stored;
  } cases[] = {
      {"COMMIT", true, [&] { return run("COMMIT TRANSACTION GO"); }, true, false, true},
      {"ABORT", false, [&] { return run("ABORT TRANSACTION GO"); }, true, false, false},
      {"BEGIN", false, [&] { return run("BEGIN TRANSACTION GO"); }, true, true, false},
      {"switch", true, [&] { return db.useDatabase(fresh.path(), "", false); }, true, false,
       true},
      {"close, released", true, [&] { return db.endTransactionAsClose(); }, true, false, true},
      {"close, held", false, [&] { return db.endTransactionAsClose(); }, false, false, false},
  };
  int objects = 1;
  for (const auto& c : cases) {
    ASSERT_TRUE(run("BEGIN TRANSACTION GO "
                    "CREATE OBJECT FROM MONADS = { 5000 } [phrase n := 5000;] GO"))
        << db.errorMessage();
    readLock();
    EXPECT_TRUE(run("COMMIT TRANSACTION GO"));
    EXPECT_NE(stream.str().find("false"), std::string::npos) << stream.str();
    EXPECT_TRUE(db.commitRefused()) << c.name;
    if (c.released) unlock();
    EXPECT_EQ(c.end(), c.answer) << c.name << db.errorMessage();
    EXPECT_EQ(db.commitRefused(), c.stillRefused) << c.name;
    if (c.stillRefused) {
      EXPECT_TRUE(run("ABORT TRANSACTION GO"));
      EXPECT_FALSE(db.commitRefused()) << c.name;
    }
    EXPECT_FALSE(db.transactionOpen()) << c.name;
    if (!c.released) unlock();
    if (c.stored) ++objects;
    EXPECT_EQ(phrases(), std::to_string(objects) + "\n") << c.name;
  }
}

// A statement or catalogue call whose COMMIT is refused, then a second one,
// run while the reader still holds its lock or after it let go; then the
// connection is closed and the reader gone. The first is absent from the
// file; the second is there exactly when it answered success.
struct RefusedCommitCase {
  std::string name;
  std::string first, second;
  std::string query;       // for the sqlite3 client
  std::string untouched;   // its answer when neither was written
  std::string withSecond;  // its answer when only the second was
  bool releasedBeforeSecond;
};

void PrintTo(const RefusedCommitCase& c, std::ostream* out) { *out << c.name; }

class RefusedCommit : public LockedWrites,
                      public ::testing::WithParamInterface<RefusedCommitCase> {};

TEST_P(RefusedCommit, WhatAnsweredFailureIsNeverWritten) {
  const RefusedCommitCase& c = GetParam();
  readLock();
  EXPECT_FALSE(run(c.first));
  EXPECT_NE(db.errorMessage().find("database is locked"), std::string::npos) << db.errorMessage();
  EXPECT_FALSE(db.transactionOpen());
  if (c.releasedBeforeSecond) unlock();
  const bool second = run(c.second);
  EXPECT_EQ(second, c.releasedBeforeSecond) << db.errorMessage();
  EXPECT_FALSE(db.transactionOpen());
  close();
  if (!c.releasedBeforeSecond) unlock();
  EXPECT_EQ(fresh.client(c.query), second ? c.withSecond : c.untouched);
}

std::string thousandObjects() {
  std::string statement = "CREATE OBJECTS WITH OBJECT TYPE [phrase]";
  for (int monad = 2; monad <= 1001; ++monad) {
    statement += " CREATE OBJECT FROM MONADS = { " + std::to_string(monad) + " } [n := 2;]";
  }
  return statement + " GO";
}

const char* const kObjects = "SELECT count(*), max(first_monad) FROM phrase_objects";
const char* const kCatalogue =
    "SELECT group_concat(mse_first || '-' || mse_last) FROM monad_sets_monads; "
    "SELECT group_concat(monad_set_name) FROM monad_sets; "
    "SELECT count(*) FROM enumerations; SELECT sequence_value FROM sequence_2;";

std::vector<RefusedCommitCase> refusedCommitCases() {
  const std::string object = "CREATE OBJECT FROM MONADS = { 5000 } [phrase n := 5000;] GO";
  const std::string enumeration = "CREATE ENUMERATION colour = { red, green } GO";
  std::vector<RefusedCommitCase> cases;
  for (const bool released : {true, false}) {
    const std::string when = released ? "Released" : "Held";
    cases.push_back({"ObjectsThenObject" + when, thousandObjects(), object, kObjects, "1|1\n",
                     "2|5000\n", released});
    cases.push_back({"MonadSetThenEnumeration" + when,
                     "CREATE MONAD SET s WITH MONADS = { 1-3 } GO", enumeration, kCatalogue,
                     "1-3\nm\n0\n1\n", "1-3\nm\n1\n1\n", released});
    cases.push_back({"MonadSetUpdateThenEnumeration" + when, "UPDATE MONAD SET m UNION { 7 } GO",
                     enumeration, kCatalogue, "1-3\nm\n0\n1\n", "1-3\nm\n1\n1\n", released});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(LockedWrites, RefusedCommit, ::testing::ValuesIn(refusedCommitCases()),
                         [](const ::testing::TestParamInfo<RefusedCommitCase>& info) {
                           return info.param.name;
                         });

}  // namespace
