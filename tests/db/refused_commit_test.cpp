// Another connection holds a read lock past the busy timeout, so a writer's
// COMMIT is refused. A writer that began its transaction rolls it back before
// it answers failure: the connection is left with no transaction open, the
// file as it was, and no cache keeps what the rollback took back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <list>
#include <string>

#include "fresh_database.h"
#include "infos.h"
#include "object_fixture.h"
#include "sqlite3conn.h"
#include "sqlite3ovexdb.h"

namespace {

using dbtest::createType;
using dbtest::FreshDatabase;
using dbtest::som;

// Gives up on another connection's lock after 100 ms.
class QuickDB : public SQLite3OvexDB {
 public:
  explicit QuickDB(const std::string& path) : SQLite3OvexDB(path, "") {
    static_cast<SQLite3OvexConnection&>(*m_pConn).setBusyTimeout(100);
  }
};

const FeatureInfo kLemma("lemma", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "");

std::list<FeatureInfo> withLemma(const std::string& text) {
  return {FeatureInfo("lemma", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, text),
          FeatureInfo("n", "", FEATURE_TYPE_INTEGER, "0")};
}

class RefusedCommit : public ::testing::Test {
 protected:
  RefusedCommit() {
    w = createType(fresh, "W", {kLemma, FeatureInfo("n", "", FEATURE_TYPE_INTEGER, "0")},
                   kWithSingleRangeObjects);
    EXPECT_TRUE(fresh->createObject(1, "W", w, som(" { 1 } "), kWithSingleRangeObjects,
                                    withLemma("a")))
        << fresh->errorMessage();
    EXPECT_EQ(sqlite3_open(fresh.path().c_str(), &reader), SQLITE_OK);
  }
  ~RefusedCommit() override { sqlite3_close(reader); }

  void readLock() {
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM min_m", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  void release() { ASSERT_EQ(sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK); }

  FreshDatabase fresh;
  int w = 0;
  sqlite3* reader = nullptr;
};

// Each writer called on its own, its COMMIT refused: false, nothing left
// open, and after the connection is closed the file is as it was.
TEST_F(RefusedCommit, AWriterLeavesNothingOpenAndNothingWritten) {
  const std::string before = fresh.client(".dump");
  int id = 0;
  const std::function<bool(QuickDB&)> writers[] = {
      [&](QuickDB& db) { return db.getNextObjectID_D(id); },
      [&](QuickDB& db) {
        return db.createObject(2, "W", w, som(" { 2 } "), kWithSingleRangeObjects,
                               withLemma("b"));
      },
      [&](QuickDB& db) {
        return db.dropFeatureFromOT_objects("W", "n", kWithSingleRangeObjects,
                                            kWithoutUniqueMonads, w);
      },
      [&](QuickDB& db) { return db.createMonadSet("s", som(" { 1-3 } ")); },
  };
  int index = 0;
  for (const auto& write : writers) {
    {
      QuickDB db(fresh.path());
      readLock();
      EXPECT_FALSE(write(db)) << index;
      EXPECT_NE(db.errorMessage().find("commitTransaction failed."), std::string::npos)
          << index << db.errorMessage();
      EXPECT_FALSE(db.transactionOpen()) << index;
    }
    release();
    EXPECT_EQ(fresh.client(".dump"), before) << index;
    ++index;
  }
}

// An object's new string went into the string-set table and the cache; the
// refused commit takes the string back, so the cache must not keep its id_d
// for the next object that names it.
TEST_F(RefusedCommit, TheCachesForgetWhatTheRollbackTookBack) {
  QuickDB db(fresh.path());
  readLock();
  EXPECT_FALSE(db.createObject(3, "W", w, som(" { 3 } "), kWithSingleRangeObjects,
                               withLemma("new")));
  release();
  ASSERT_TRUE(db.createObject(4, "W", w, som(" { 4 } "), kWithSingleRangeObjects,
                              withLemma("new")))
      << db.errorMessage();
  EXPECT_EQ(fresh.client("SELECT o.object_id_d, s.string_value FROM w_objects o "
                         "LEFT JOIN w_vex_lemma_set s ON s.id_d = o.vex_lemma ORDER BY 1;"),
            "1|a\n4|new\n");
}

}  // namespace
