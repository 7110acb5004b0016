// Once another connection has committed, each later unit of UPDATE OBJECTS
// BY MONADS and DELETE OBJECTS BY ID_DS checks its object through a query
// the statement compiles once. Memory refused in such a unit, one
// allocation at a time, fails the statement and nothing else: no exception
// leaves it, its table lists exactly the objects the file shows written,
// and the file is free once it has ended.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <new>
#include <sstream>
#include <string>

#include "korpex_environment.h"
#include "mql_execute.h"
#include "mql_execution_environment.h"
#include "mql_result.h"
#include "mql_statement.h"
#include "ovex_output.h"
#include "refusing_allocator.h"
#include "sqlite3ovexdb.h"
#include "sweep_support.h"

namespace {

using namespace refusal;

// Before its Nth BEGIN (between two units of a statement, when it holds no
// lock) it runs the test's change, with nothing of it counted or refused.
class PausingDB : public SQLite3OvexDB {
 public:
  PausingDB(const std::string& path, const std::string& key) : SQLite3OvexDB(path, key) {}
  bool beginTransaction() override {
    if (beginsLeft > 0 && --beginsLeft == 0) {
      countdownAtChange = g_failAt;
      const Uncounted uncounted;
      const bool sqliteFailing = g_failSQLite;
      g_failSQLite = false;
      between();
      g_failSQLite = sqliteFailing;
    }
    return SQLite3OvexDB::beginTransaction();
  }
  int beginsLeft = 0;
  std::function<void()> between;
  // What was left of the countdown to the refused allocation then.
  long countdownAtChange = 0;
};

class LaterUnitMemory : public TransactionMemory {
 protected:
  std::string setup() const override {
    return "CREATE OBJECT TYPE [x f : INTEGER;] GO CREATE OBJECT TYPE [y] GO "
           "CREATE OBJECTS WITH OBJECT TYPE [x] "
           "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [f := 1;] "
           "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 2 [f := 1;] "
           "CREATE OBJECT FROM MONADS = { 3 } WITH ID_D = 3 [f := 1;] "
           "CREATE OBJECT FROM MONADS = { 4 } WITH ID_D = 4 [f := 1;] GO";
  }

  // Whether another connection can take the file's write lock at once.
  bool fileUnlocked() const {
    const Uncounted uncounted;
    sqlite3* db = nullptr;
    bool unlocked = false;
    if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      unlocked = sqlite3_exec(db, "BEGIN EXCLUSIVE; ROLLBACK", nullptr, nullptr, nullptr) ==
                 SQLITE_OK;
    }
    sqlite3_close(db);
    return unlocked;
  }
};

struct Written {
  const char* statement;
  const char* shown;  // the objects it wrote, as the file shows them
};

TEST_F(LaterUnitMemory, ARefusalInALaterUnitsCheckFailsTheStatementCleanly) {
  const Written statements[] = {
      {"UPDATE OBJECTS BY MONADS = { 1-3 } [x f := 7;] GO",
       "SELECT object_id_d FROM x_objects WHERE vex_f = 7 ORDER BY 1"},
      {"DELETE OBJECTS BY ID_DS = 1, 2, 3 [x] GO",
       "SELECT id FROM (SELECT 1 AS id UNION SELECT 2 UNION SELECT 3) "
       "WHERE id NOT IN (SELECT object_id_d FROM x_objects) ORDER BY 1"}};
  constexpr long kUncounted = 1L << 40;
  for (const Written& written : statements) {
    // n = kUncounted counts the allocations before the other connection's
    // commit: the sweep begins after them, in the unit of object 3.
    long before = 0;
    int failedLater = 0;
    for (long n = kUncounted;; n = n == kUncounted ? before + 1 : n + 1) {
      std::filesystem::remove(m_path + "-journal");
      std::filesystem::copy_file(m_pristine, m_path,
                                 std::filesystem::copy_options::overwrite_existing);
      Sink sink;
      std::ostream stream(&sink);
      std::ostringstream otherOut;
      KorpexEnv other(&otherOut, kOutputConsole, kCSUTF8, "", "", "", m_path, kSQLite3);
      PausingDB db(m_path, "");
      OvexOutput out(kCSUTF8, &stream, kOutputConsole, 3);
      MQLExecEnv ee(&db, &out);
      bool changed = false;
      db.between = [&] {
        bool compiler = true;
        changed = other.executeString("CREATE OBJECT FROM MONADS = { 9 } [y] GO", compiler,
                                      false, false) &&
                  compiler;
      };
      db.beginsLeft = 3;  // the statement's lock, object 2's unit, object 3's
      const std::string statement = written.statement;
      bool compiler = true;
      bool ran = false;
      g_failed = false;
      g_failAt = n;
      try {
        ran = runStatementString(&ee, statement, compiler, false, false, nullptr);
      } catch (const std::bad_alloc&) {
        ADD_FAILURE() << "std::bad_alloc left the statement";
      }
      disarm();
      if (n == kUncounted) before = kUncounted - db.countdownAtChange;
      const bool refused = g_failed;
      const std::string where = statement + ", failing allocation " +
                                std::to_string(n == kUncounted ? 0 : n) + "\n" +
                                db.errorMessage();
      ASSERT_TRUE(changed) << where;
      failedLater += ran ? 0 : 1;
      std::string listed;
      if (ee.m_pStatement != nullptr && ee.m_pStatement->getResult() != nullptr) {
        TableIterator rows = ee.m_pStatement->getResult()->iterator();
        while (rows.hasNext()) listed += rows.next().front() + "\n";
      }
      EXPECT_TRUE(fileUnlocked()) << where;
      EXPECT_EQ(listed, StoredFile(m_path, "").rows(written.shown)) << where;
      EXPECT_TRUE(ran || refused) << where;
      if (HasFailure() || (n != kUncounted && !refused)) break;
    }
    EXPECT_GT(failedLater, 0) << written.statement;
  }
}

}  // namespace
