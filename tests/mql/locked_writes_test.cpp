// Another connection holds the write lock past a statement's busy timeout:
// the statement cannot begin its transaction, and then it writes nothing and
// fails with SQLite's one "database is locked". It never writes in
// autocommit, statement by statement, where a lock taken again half-way
// would leave part of its work behind.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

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
// no error.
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
  EXPECT_TRUE(run("BEGIN TRANSACTION GO"));
  EXPECT_NE(stream.str().find("false"), std::string::npos) << stream.str();
  int id_d = 0;
  EXPECT_FALSE(db.getNextObjectID_D(id_d));
  unlock();
  EXPECT_EQ(fresh.client(".dump"), before);
}

}  // namespace
