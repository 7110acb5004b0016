// A statement outside BEGIN TRANSACTION that reads takes the database's read
// lock once: its check for other connections' commits and all its reads run
// under that one lock, counted where SQLite asks the file system for it.
// The catalogue's caches are warm after the first round, cold before.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <sstream>
#include <string>

#include "fresh_engine.h"
#include "lock_counting_vfs.h"
#include "mql_result_callback.h"
#include "sqlite3_codec.h"

namespace {

using dbtest::FreshEngine;

const bool kCounting = lockcount::registerAsDefault();

TEST(StatementLockCycles, AReadingStatementTakesTheReadLockOnce) {
  ASSERT_TRUE(kCounting);
  const char* const reads[] = {
      "GET FEATURES f, s FROM OBJECTS WITH ID_DS = 1, 2 [w] GO",
      "SELECT ALL OBJECTS WHERE [w f = 1 GET s] GO",
      "SELECT FEATURES FROM OBJECT TYPE [w] GO",
  };
  for (const char* key : {"", "k3yQ7zB"}) {
    FreshEngine a(kOutputConsole, key);
    ASSERT_TRUE(a.run("CREATE ENUMERATION colour = { red = 1, green = 2 } GO "
                      "CREATE OBJECT TYPE [w f : INTEGER; s : STRING FROM SET; c : colour;] GO "
                      "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [w f := 1; s := \"a\";] GO "
                      "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 2 [w f := 2; c := green;] GO"))
        << a->getDBError();
    for (int round = 0; round < 2; ++round) {
      for (const char* read : reads) {
        SCOPED_TRACE(std::string(read) + (*key ? ", keyed file" : ", plain file") +
                     (round == 0 ? ", first" : ", again"));
        const long before = lockcount::g_cycles;
        EXPECT_TRUE(a.run(read) && a.compiler) << a->getDBError() << a->getCompilerError();
        EXPECT_EQ(lockcount::g_cycles - before, 1);
      }
      // Another engine's commit empties the caches again.
      std::ostringstream otherOut;
      KorpexEnv other(&otherOut, kOutputConsole, kCSUTF8, "", "", key, a.path(), kSQLite3);
      bool compiler = true;
      ASSERT_TRUE(other.executeString("UPDATE ENUMERATION colour = { ADD pink = 3 } GO", compiler,
                                      false, false))
          << other.getDBError();
    }
  }
}

// Runs `during` once, while the query it listens to has handed on its
// first straws: the statement is still running, under its lock.
class WhileQueryRuns : public MQLResultCallback {
 public:
  explicit WhileQueryRuns(std::function<void()> during) : m_during(std::move(during)) {}
  bool startSheaf(bool&) override { return true; }
  void endSheaf(bool) override {}
  bool nextStraws(ListOfStraws*) override {
    if (!m_ran) m_during();
    m_ran = true;
    return true;
  }
  bool resultStillToPrint() override { return true; }
  void reset() override {}
  bool ran() const { return m_ran; }

 private:
  std::function<void()> m_during;
  bool m_ran = false;
};

// Whether another connection can take the file's write lock without
// waiting.
bool writeLockFree(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  sqlite3_open_encrypted_v2(path.c_str(), key.data(), static_cast<int>(key.size()), &db,
                            SQLITE_OPEN_READWRITE);
  const bool free = sqlite3_exec(db, "BEGIN EXCLUSIVE; ROLLBACK", nullptr, nullptr, nullptr) ==
                    SQLITE_OK;
  sqlite3_close(db);
  return free;
}

// A reading statement holds a read lock only: while engine A's query is in
// the middle of its answer, engine B's reads go through at once, asking
// for no lock that A holds. Writers are kept out meanwhile.
TEST(StatementLockCycles, TwoEnginesReadAtOnce) {
  ASSERT_TRUE(kCounting);
  const struct {
    const char* statement;
    const char* printed;  // a line of its answer
  } readsByB[] = {
      {"GET FEATURES f FROM OBJECTS WITH ID_DS = 1, 2 [w] GO", "| 2           | 2           |"},
      {"SELECT ALL OBJECTS WHERE [w f = 2] GO", "[ w 2 { 2 } false"},
      {"SELECT FEATURES FROM OBJECT TYPE [w] GO",
       "| f                     | integer       | '0'              | false           |"},
  };
  for (const char* key : {"", "k3yQ7zB"}) {
    for (const auto& read : readsByB) {
      SCOPED_TRACE(std::string(read.statement) + (*key ? ", keyed file" : ", plain file"));
      FreshEngine a(kOutputConsole, key);
      ASSERT_TRUE(a.run("CREATE OBJECT TYPE [w f : INTEGER;] GO "
                        "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [w f := 1;] GO "
                        "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 2 [w f := 2;] GO"))
          << a->getDBError();
      std::ostringstream bOut;
      KorpexEnv b(&bOut, kOutputConsole, kCSUTF8, "", "", key, a.path(), kSQLite3);
      bool bRan = false;
      bool lockHeld = false;
      long busy = 0;
      WhileQueryRuns during([&] {
        lockHeld = !writeLockFree(a.path(), key);
        const long before = lockcount::g_busy;
        bool compiler = true;
        bRan = b.executeString(read.statement, compiler, true, false) && compiler;
        busy = lockcount::g_busy - before;
      });
      bool compiler = true;
      EXPECT_TRUE(a->executeString("SELECT ALL OBJECTS WHERE [w] GO", compiler, true, false,
                                   &during) &&
                  compiler)
          << a->getDBError();
      ASSERT_TRUE(during.ran());
      EXPECT_TRUE(lockHeld) << "engine A's query held no lock while it ran";
      EXPECT_TRUE(bRan) << b.getDBError();
      EXPECT_EQ(busy, 0) << "engine B waited for engine A's lock";
      EXPECT_NE(bOut.str().find(read.printed), std::string::npos) << bOut.str();
      EXPECT_TRUE(writeLockFree(a.path(), key));
    }
  }
}

}  // namespace
