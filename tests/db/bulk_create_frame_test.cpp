// The generic bulk-creation frame, run through a small test backend whose
// hooks write plain INSERTs into the batch text and record how they were
// called. The SQLite backend has its own path; this one serves backends
// that batch.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "fresh_database.h"
#include "infos.h"
#include "object_fixture.h"
#include "ovex_connection.h"
#include "sqlite3ovexdb.h"

namespace {

using dbtest::bounds;
using dbtest::createType;
using dbtest::FreshDatabase;
using dbtest::ObjectList;
using dbtest::som;

// Length of batch text past which the frame is expected to start a run. The early-run test checks
// both sides of it: the text that was run must be longer, and the text before its last object must
// not be.
constexpr std::size_t kBatchLimit = 1042441;

// Runs the base frame with the base hooks, untouched.
class PlainBackend : public SQLite3OvexDB {
 public:
  using SQLite3OvexDB::SQLite3OvexDB;
  // The qualified call skips virtual dispatch, so any createObjects of the SQLite backend is
  // passed over and the base frame runs. The hooks that the frame calls are still virtual, which
  // is how the overrides in BatchingBackend come to be used.
  bool frameCreateObjects(const std::string& name, int id,
                          const std::list<FeatureInfo>& features,
                          const std::list<InstObject*>& objects, eObjectRangeType range_type,
                          int& count) {
    return OvexDB::createObjects(name, id, features, objects, range_type, count);
  }
};

// The base frame over a real database with batching hooks.
class BatchingBackend : public PlainBackend {
 public:
  using PlainBackend::PlainBackend;

  // The call is recorded before the answer is given, so a refused lock would show up in calls as
  // well.
  bool lockTablesForCreateObjects(const std::string& name,
                                  const std::list<FeatureInfo>&) override {
    calls.push_back("lock " + name);
    return lock_answer;
  }
  bool unlockTablesForCreateObjects(const std::string& name) override {
    calls.push_back("unlock " + name);
    return true;
  }
  // Writes just the first and last monad, which is enough for the single-range types used here; a
  // set with gaps would lose them. The size is taken before the text is added, so the flush can
  // tell how long the batch was when its last object arrived.
  void createObjectsAppend(std::string name, int, const InstObject& object,
                           const SetOfMonads& monads, const std::list<FeatureInfo>&,
                           eObjectRangeType, std::string& batch) override {
    size_before_append = batch.size();
    batch += "INSERT INTO " + name + "_objects(object_id_d,first_monad,last_monad)VALUES(" +
             std::to_string(object.getID_D()) + "," + std::to_string(monads.first()) + "," +
             std::to_string(monads.last()) + ");" + padding;
    ++in_batch;
  }
  void createObjectsInBetween(std::string& batch) override {
    batch += "\n";
    ++in_between_calls;
  }
  // Books the run before it can fail, so a failing run is counted too. The batch is const here:
  // emptying the text between runs is left to the frame, while this hook resets its own object
  // counter.
  bool createObjectsFlush(const std::string&, const std::string& batch, eObjectRangeType,
                          const std::list<FeatureInfo>&) override {
    runs.push_back(in_batch);
    run_lengths.push_back(batch.size());
    sizes_before_last_append.push_back(size_before_append);
    in_batch = 0;
    if (fail_runs) return false;
    return m_pConn->execCommand(batch);
  }

  bool lock_answer = true;
  bool fail_runs = false;
  // Appended after each INSERT. A test sets it to an SQL comment, which lengthens the text without
  // changing what is stored.
  std::string padding;
  std::vector<std::string> calls;
  // runs, run_lengths and sizes_before_last_append grow together in the flush, so the same index
  // in all three describes the same run.
  std::vector<int> runs;
  std::vector<std::size_t> run_lengths;
  std::vector<std::size_t> sizes_before_last_append;
  std::size_t size_before_append = 0;
  int in_batch = 0;
  int in_between_calls = 0;
};

// Object n gets the id first_id + n and the two monads n + 2 and n + 3. wordsAt(3, 1) gives ids 1,
// 2, 3 over 2-3, 3-4 and 4-5: neighbours overlap, but no two share a first monad.
ObjectList wordsAt(int count, int first_id) {
  ObjectList objects;
  for (int n = 0; n < count; ++n) {
    SetOfMonads monads;
    monads.add(n + 2, n + 3);
    objects.add(first_id + n, monads);
  }
  return objects;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

TEST(BulkCreateFrame, RunsEveryTenThousandObjectsAndUpdatesTheCatalogueOnce) {
  FreshDatabase fresh;
  const int word = createType(fresh, "Word", {}, kWithSingleRangeObjects);
  BatchingBackend db(fresh.path(), "");
  const ObjectList objects = wordsAt(10001, 100);

  // Starts above zero to show that the frame adds to the caller's count and does not overwrite it:
  // 5 + 10001 = 10006.
  int count = 5;
  ASSERT_TRUE(db.beginTransaction());
  ASSERT_TRUE(db.frameCreateObjects("Word", word, {}, objects.list(), kWithSingleRangeObjects,
                                    count))
      << db.errorMessage();
  ASSERT_TRUE(db.commitTransaction());

  EXPECT_EQ(db.runs, std::vector<int>({10000, 1}));
  // The in-between hook runs between two objects of the same run: 9999 times among the first
  // 10000, and not at all for the run of one.
  EXPECT_EQ(db.in_between_calls, 9999);
  EXPECT_EQ(db.calls, std::vector<std::string>({"lock word", "unlock word"}));
  EXPECT_EQ(count, 10006);
  EXPECT_EQ(fresh.client("SELECT count(*), min(object_id_d), max(object_id_d) "
                         "FROM word_objects;"),
            "10001|100|10100\n");
  // The last object has n = 10000 and so covers monads 10002 and 10003. Both runs must have fed
  // the bounds, since that object was alone in the second.
  EXPECT_EQ(bounds(fresh, "word"), "2|10003|2\n");
  int next = 0;
  ASSERT_TRUE(db.getNextObjectID_D(next));
  // The ids run from 100 to 10100, so the next free one is one above the highest stored.
  EXPECT_EQ(next, 10101);
}

TEST(BulkCreateFrame, RunsEarlyWhenTheBatchTextGrowsTooLong) {
  FreshDatabase fresh;
  const int word = createType(fresh, "Word", {}, kWithSingleRangeObjects);
  BatchingBackend db(fresh.path(), "");
  // With 404 characters of padding an object takes roughly 480 to 490 characters. 3000 of them
  // make about 1.4 million, which passes the limit once but not twice, and 3000 stays well below
  // the 10000 objects that would also start a run.
  db.padding = "/*" + std::string(400, '.') + "*/";
  const ObjectList objects = wordsAt(3000, 1);

  int count = 0;
  ASSERT_TRUE(db.beginTransaction());
  ASSERT_TRUE(db.frameCreateObjects("Word", word, {}, objects.list(), kWithSingleRangeObjects,
                                    count))
      << db.errorMessage();
  ASSERT_TRUE(db.commitTransaction());

  // Has to be an ASSERT, because the next lines index into the vectors.
  ASSERT_EQ(db.runs.size(), 2u);
  EXPECT_EQ(db.runs[0] + db.runs[1], 3000);
  // The first run came at the first object that took the text past the
  // limit, not one object later.
  EXPECT_GT(db.run_lengths[0], kBatchLimit);
  // (The text before that object ends in the in-between newline.)
  EXPECT_LE(db.sizes_before_last_append[0] - 1, kBatchLimit);
  EXPECT_EQ(count, 3000);
  EXPECT_EQ(fresh.client("SELECT count(*) FROM word_objects;"), "3000\n");
}

TEST(BulkCreateFrame, AnEmptyListOnlyLocksUnlocksAndRaisesTheSequenceToOne) {
  FreshDatabase fresh;
  const int word = createType(fresh, "Word", {}, kWithSingleRangeObjects);
  BatchingBackend db(fresh.path(), "");
  int count = 3;
  ASSERT_TRUE(db.frameCreateObjects("Word", word, {}, {}, kWithSingleRangeObjects, count))
      << db.errorMessage();
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(db.runs.empty());
  EXPECT_EQ(db.calls, std::vector<std::string>({"lock word", "unlock word"}));
  // The same bounds as for a type that never had objects: with nothing to add, the frame leaves
  // them alone.
  EXPECT_EQ(bounds(fresh, "word"), "2100000000|0|0\n");
  int next = 0;
  ASSERT_TRUE(db.getNextObjectID_D(next));
  EXPECT_EQ(next, 1);

  // The largest id_d there is: stored, and the sequence stops below it.
  ObjectList last;
  // 2147483647 is the top of a 32-bit int, so the usual step to the highest id plus one would
  // overflow. The sequence is expected to hold 2147483646 instead.
  last.add(2147483647, som(" { 9 } "));
  ASSERT_TRUE(db.frameCreateObjects("Word", word, {}, last.list(), kWithSingleRangeObjects, count))
      << db.errorMessage();
  EXPECT_EQ(fresh.client("SELECT max(object_id_d) FROM word_objects;"), "2147483647\n");
  EXPECT_EQ(fresh.client("SELECT sequence_value FROM sequence_0;"), "2147483646\n");
}

// Two ways to stop early. After a failed run the caller's count and the type's bounds keep their
// old values and the unlock hook is not called; after a refused lock no run is started.
TEST(BulkCreateFrame, AFailedRunStopsBeforeAnyUpkeep) {
  FreshDatabase fresh;
  const int word = createType(fresh, "Word", {}, kWithSingleRangeObjects);
  BatchingBackend db(fresh.path(), "");
  db.fail_runs = true;
  const ObjectList objects = wordsAt(3, 1);
  int count = 2;
  EXPECT_FALSE(db.frameCreateObjects("Word", word, {}, objects.list(), kWithSingleRangeObjects,
                                     count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(db.calls, std::vector<std::string>({"lock word"}));
  EXPECT_NE(db.errorMessage().find("OvexDB::createObjects: creating data in OT_objects failed.\n"),
            std::string::npos);
  EXPECT_EQ(bounds(fresh, "word"), "2100000000|0|0\n");

  BatchingBackend locked(fresh.path(), "");
  locked.lock_answer = false;
  EXPECT_FALSE(locked.frameCreateObjects("Word", word, {}, objects.list(),
                                         kWithSingleRangeObjects, count));
  EXPECT_NE(locked.errorMessage().find("OvexDB::createObjects: Locking tables failed.\n"),
            std::string::npos);
  EXPECT_TRUE(locked.runs.empty());
}

// The append and in-between hooks return nothing, so their error texts cannot stop the frame. It
// goes through all three objects and gives up only when the run itself returns false.
TEST(BulkCreateFrame, TheBaseHooksSayTheBackendHasNoBulkCreation) {
  FreshDatabase fresh;
  const int word = createType(fresh, "Word", {}, kWithSingleRangeObjects);
  PlainBackend db(fresh.path(), "");
  const ObjectList objects = wordsAt(3, 1);
  int count = 0;
  EXPECT_FALSE(db.frameCreateObjects("Word", word, {}, objects.list(), kWithSingleRangeObjects,
                                     count));
  const std::string message = db.errorMessage();
  // Three appends, two in-betweens and the one run.
  EXPECT_EQ(countOf(message, "Error: createObjects is not implemented for your backend.\n"), 6u);
  EXPECT_NE(message.find("OvexDB::createObjects: creating data in OT_objects failed.\n"),
            std::string::npos);
  EXPECT_EQ(fresh.client("SELECT count(*) FROM word_objects;"), "0\n");
}

}  // namespace
