// Per-object lookups: objects by first monad, the monads of one or many
// objects, and whether an id_d is in use.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fresh_database.h"
#include "infos.h"
#include "object_fixture.h"
#include "table.h"

namespace {

using dbtest::createType;
using dbtest::dumpTable;
using dbtest::FreshDatabase;
using dbtest::som;

// Checks the lookups that read objects back: their monads by type name or type id, one object at a
// time or in batches, and which id_ds are taken. A test works on its own FreshDatabase, creates
// types before the objects that need their ids, and compares what a lookup writes to its output
// arguments with known sets or texts. Where the SQL or its cost matters, recording starts after
// the set-up, so that the creates do not show, and the recorder is read before stopRecording. A
// missing object is a successful lookup with an empty answer, while an unknown type id is an
// error.
TEST(ObjectLookups, MonadsOfOneObject) {
  FreshDatabase fresh;
  const int phrase = createType(fresh, "Phrase", {}, kWithMultipleRangeObjects);
  const int word = createType(fresh, "Word", {}, kWithSingleMonadObjects);
  ASSERT_TRUE(fresh->createObject(5, "Phrase", phrase, som(" { 1-3, 7-9 } "),
                                  kWithMultipleRangeObjects, {}));
  ASSERT_TRUE(fresh->createObject(6, "Word", word, som(" { 4 } "), kWithSingleMonadObjects, {}));

  SetOfMonads monads;
  ASSERT_TRUE(fresh->getSOMForObject("Phrase", 5, kWithMultipleRangeObjects, monads));
  EXPECT_EQ(monads, som(" { 1-3, 7-9 } "));

  // The set goes in holding 20 and comes out as { 4, 20 }: getSOMForObject adds to the caller's
  // set and does not clear it.
  SetOfMonads single = som(" { 20 } ");
  ASSERT_TRUE(fresh->getSOMForObject("Word", 6, kWithSingleMonadObjects, single));
  EXPECT_EQ(single, som(" { 4, 20 } "));

  // No object has id_d 77. The call still returns true, so a caller must look at the set to learn
  // that nothing was found.
  SetOfMonads missing;
  ASSERT_TRUE(fresh->getSOMForObject("Word", 77, kWithSingleMonadObjects, missing));
  EXPECT_TRUE(missing.isEmpty());

  SetOfMonads by_type_id;
  ASSERT_TRUE(fresh->getMonadsFromID_D(5, phrase, by_type_id)) << fresh->errorMessage();
  EXPECT_EQ(by_type_id, som(" { 1-3, 7-9 } "));

  fresh->clearLocalError();
  SetOfMonads unknown_type;
  // 12345 << 16 is 809041920, an id that no type created here has. Unlike a missing object this
  // makes the lookup return false, and the message writes id_d 0 as nil.
  EXPECT_FALSE(fresh->getMonadsFromID_D(0, 12345 << 16, unknown_type));
  EXPECT_NE(fresh->errorMessage().find(
                "getMonadsFromID_D: Object type for object with object id_d nil does not "
                "exist.\n\n"),
            std::string::npos);
  EXPECT_TRUE(unknown_type.isEmpty());
}

TEST(ObjectLookups, MonadsOfManyObjectsComeInBatchesInIdOrder) {
  FreshDatabase fresh;
  const int word = createType(fresh, "Word", {}, kWithSingleRangeObjects);
  const int phrase = createType(fresh, "Phrase", {}, kWithMultipleRangeObjects);
  SetOfMonads id_ds;
  std::string expected;
  ASSERT_TRUE(fresh->beginTransaction());
  // Object n has id_d 2n+1 and the monads n+1 to n+2, so n = 200 gives id_d 401 with 201-202.
  for (int n = 0; n < 201; ++n) {
    const int id_d = 2 * n + 1;  // never adjacent: 201 ranges of one id_d
    ASSERT_TRUE(fresh->createObject(id_d, "Word", word, som(" { " + std::to_string(n + 1) +
                                                             "-" + std::to_string(n + 2) + " } "),
                                    kWithSingleRangeObjects, {}));
    id_ds.add(id_d);
    expected += std::to_string(id_d) + "|" + std::to_string(n + 1) + "|" +
                std::to_string(n + 2) + "\n";
  }
  ASSERT_TRUE(fresh->createObject(500, "Phrase", phrase, som(" { 1-3, 7-9 } "),
                                  kWithMultipleRangeObjects, {}));
  ASSERT_TRUE(fresh->commitTransaction());

  RecordingConnection& recorder = fresh->startRecording();
  Table table;
  ASSERT_TRUE(fresh->getMonadsFromID_Ds(id_ds, "Word", kWithSingleRangeObjects, table))
      << fresh->errorMessage();
  ASSERT_EQ(recorder.statements().size(), 2u);
  // The first SELECT took the 200 single id_ds from 1 to 399, which leaves one term, 401, for the
  // second.
  EXPECT_EQ(recorder.statements()[1],
            "SELECT object_id_d, first_monad, last_monad\nFROM word_objects\n"
            "WHERE object_id_d = 401\n\nORDER BY object_id_d");
  // Both batches land in one table. Sorting within a SELECT is enough for the overall order
  // because the batches themselves go up by id_d.
  EXPECT_EQ(dumpTable(table), expected);

  recorder.clear();
  Table small;
  // A lone id_d becomes an equality, a longer range a pair of comparisons. id_d 8 lies in 7-9 but
  // has no object and so gives no row; 5 is n = 2 and reads 3-4.
  ASSERT_TRUE(fresh->getMonadsFromID_Ds(som(" { 5, 7-9 } "), "Word", kWithSingleRangeObjects,
                                        small));
  EXPECT_EQ(recorder.statements(),
            std::vector<std::string>({"SELECT object_id_d, first_monad, last_monad\n"
                                      "FROM word_objects\n"
                                      "WHERE object_id_d = 5\n"
                                      " OR (object_id_d>= 7 AND object_id_d<=9)\n\n"
                                      "ORDER BY object_id_d"}));
  EXPECT_EQ(dumpTable(small), "5|3|4\n7|4|5\n9|5|6\n");
  fresh->stopRecording();

  Table ranges;
  ASSERT_TRUE(fresh->getMonadsFromID_Ds(som(" { 500 } "), "Phrase", kWithMultipleRangeObjects,
                                        ranges));
  EXPECT_EQ(dumpTable(ranges), "500|1|3\n500|7|9\n");
}

// One object at a time, by id_d, through a query compiled once per lookup:
// each range type's monads, an id_d the type does not hold, and the same
// lookup after another connection has deleted an object and changed the
// table's columns. Between its runs the lookup holds no lock on the file.
TEST(ObjectLookups, OneObjectAtATimeThroughAQueryCompiledOnce) {
  FreshDatabase fresh;
  struct Row {
    const char* name;
    eObjectRangeType range_type;
    const char* monads;
  };
  const Row rows[] = {{"Phrase", kWithMultipleRangeObjects, " { 1-3, 7-9 } "},
                      {"Clause", kWithSingleRangeObjects, " { 4-6 } "},
                      {"Word", kWithSingleMonadObjects, " { 4 } "}};
  int id_d = 10;
  std::vector<int> types;
  for (const Row& row : rows) {
    const int type = createType(fresh, row.name, {}, row.range_type);
    types.push_back(type);
    ASSERT_TRUE(fresh->createObject(id_d, row.name, type, som(row.monads), row.range_type, {}));
    ASSERT_TRUE(fresh->createObject(id_d + 1, row.name, type, som(" { 20 } "), row.range_type,
                                    {}));
    id_d += 10;
  }
  // BEGIN EXCLUSIVE fails as locked while another connection holds a read lock, so a query left
  // unfinished after its last row would show up here.
  const auto fileUnlocked = [&] {
    return fresh.client("BEGIN EXCLUSIVE; ROLLBACK;").find("locked") == std::string::npos;
  };
  id_d = 10;
  for (std::size_t r = 0; r < 3; ++r) {
    const Row& row = rows[r];
    SCOPED_TRACE(row.name);
    RecordingConnection& recorder = fresh->startRecording();
    // Starts out null and is handed to the four lookups below, which share one compiled query. It
    // lives for one pass of the loop, since the SQL names the type's own table.
    std::unique_ptr<OvexBoundQuery> lookup;
    bool exists = false;
    SetOfMonads monads;
    ASSERT_TRUE(fresh->lookUpObject(lookup, row.name, row.range_type, id_d, exists, monads))
        << fresh->errorMessage();
    EXPECT_TRUE(exists);
    EXPECT_EQ(monads, som(row.monads));
    EXPECT_TRUE(fileUnlocked());
    // id_d + 5 is 15, 25 or 35, which no object has. The set still holds the previous answer, so
    // the lookup must empty it, whereas getSOMForObject adds.
    ASSERT_TRUE(fresh->lookUpObject(lookup, row.name, row.range_type, id_d + 5, exists, monads));
    EXPECT_FALSE(exists);
    EXPECT_TRUE(monads.isEmpty());

    const auto other = fresh.reopen();
    ASSERT_TRUE(other->dropObject(id_d, 0, row.name, row.range_type)) << other->errorMessage();
    // A new column changes the schema under the compiled query, which has to keep working on the
    // first connection without the caller asking for a new one.
    ASSERT_TRUE(other->addFeature(row.name, types[r],
                                  FeatureInfo("extra", "", FEATURE_TYPE_INTEGER, "0")))
        << other->errorMessage();
    ASSERT_TRUE(fresh->lookUpObject(lookup, row.name, row.range_type, id_d, exists, monads))
        << fresh->errorMessage();
    EXPECT_FALSE(exists);
    ASSERT_TRUE(fresh->lookUpObject(lookup, row.name, row.range_type, id_d + 1, exists, monads))
        << fresh->errorMessage();
    EXPECT_TRUE(exists);
    EXPECT_EQ(monads, som(" { 20 } "));
    EXPECT_TRUE(fileUnlocked());
    // Four lookups leave one SELECT, with the id_d as a parameter. The columns follow the range
    // type: the whole monads text, first and last monad, or the first alone.
    EXPECT_EQ(recorder.selects(),
              std::vector<std::string>{"SELECT " +
                                       std::string(row.range_type == kWithMultipleRangeObjects
                                                       ? "monads"
                                                       : row.range_type == kWithSingleRangeObjects
                                                             ? "first_monad, last_monad"
                                                             : "first_monad") +
                                       "\nFROM " + lowerCased(row.name) +
                                       "_objects\nWHERE object_id_d = ?"});
    fresh->stopRecording();
    id_d += 10;
  }
}

TEST(ObjectLookups, ObjectsStartingAtAMonadAreCollected) {
  FreshDatabase fresh;
  const int word = createType(fresh, "Word", {}, kWithSingleRangeObjects);
  ASSERT_TRUE(fresh->createObject(1, "Word", word, som(" { 3-4 } "), kWithSingleRangeObjects, {}));
  ASSERT_TRUE(fresh->createObject(2, "Word", word, som(" { 3 } "), kWithSingleRangeObjects, {}));
  ASSERT_TRUE(fresh->createObject(3, "Word", word, som(" { 5 } "), kWithSingleRangeObjects, {}));

  ID_DList found;
  // Objects 1 and 2 both start at 3, although one ends at 4; the second call adds object 3 to the
  // same list. Sorting makes the comparison independent of the order in which they come.
  ASSERT_TRUE(fresh->getObjectsStartingAtSm("Word", 3, found));
  ASSERT_TRUE(fresh->getObjectsStartingAtSm("Word", 5, found));
  std::list<int> ids(found.begin(), found.end());
  ids.sort();
  EXPECT_EQ(ids, std::list<int>({1, 2, 3}));
}

TEST(ObjectLookups, IdDExistenceNamesTheTypeThatHoldsIt) {
  FreshDatabase fresh;
  bool exists = true;
  int type_id = 0;
  ASSERT_TRUE(fresh->objectID_DExists(1, exists, type_id)) << fresh->errorMessage();
  EXPECT_FALSE(exists);

  createType(fresh, "Word", {}, kWithSingleRangeObjects);
  const int phrase = createType(fresh, "Phrase", {}, kWithSingleRangeObjects);
  ASSERT_TRUE(fresh->createObject(8, "Phrase", phrase, som(" { 1 } "), kWithSingleRangeObjects,
                                  {}));
  ASSERT_TRUE(fresh->objectID_DExists(8, exists, type_id));
  EXPECT_TRUE(exists);
  EXPECT_EQ(type_id, phrase);

  ASSERT_TRUE(fresh->objectID_DExistsInType(8, "Word", exists));
  EXPECT_FALSE(exists);
  // The type was created as Phrase and is found as phrase, so the case of its name does not
  // matter.
  ASSERT_TRUE(fresh->objectID_DExistsInType(8, "phrase", exists));
  EXPECT_TRUE(exists);
}

// The held-id_d check of a bulk: which of the given id_ds an object of any
// type holds. Given id_ds that lie close together are read as one stretch
// per type, so consecutive ones cost one short SELECT per type however many
// they are; far-apart ones take a term each, 200 to a SELECT. A stored
// id_d in a stretch's gap is read but not held. The ids at the edges of a
// stretch and of a SELECT's terms are held.
TEST(ObjectLookups, HeldIdDsAreAskedInAFewSelectsPerType) {
  FreshDatabase fresh;
  const int word = createType(fresh, "Word", {}, kWithSingleMonadObjects);
  const int phrase = createType(fresh, "Phrase", {}, kWithSingleRangeObjects);
  // Clause stays empty but still costs its SELECTs, so the counts below are multiples of three.
  createType(fresh, "Clause", {}, kWithMultipleRangeObjects);
  ASSERT_TRUE(fresh->beginTransaction());
  for (int id_d : {1, 20000, 200000}) {
    ASSERT_TRUE(fresh->createObject(id_d, "Word", word, som(" { 1 } "), kWithSingleMonadObjects,
                                    {}));
  }
  for (int id_d : {2, 201000}) {
    ASSERT_TRUE(fresh->createObject(id_d, "Phrase", phrase, som(" { 1 } "),
                                    kWithSingleRangeObjects, {}));
  }
  ASSERT_TRUE(fresh->commitTransaction());
  const auto ids = [](int first, int step, int count) {
    std::vector<int> given;
    for (int n = 0; n < count; ++n) given.push_back(first + n * step);
    return given;
  };
  // The odd id_ds run from 1 to 39999, so the stored 2 and 20000 fall into gaps and are not held.
  // The 250 far-apart ones need two SELECTs for each of the three types, six in all: 200000 is the
  // 200th term and ends the first SELECT, and 201000 opens the second.
  const struct {
    const char* name;
    std::vector<int> given;
    std::set<int> held;
    std::size_t selects;
  } cases[] = {
      {"consecutive", ids(1, 1, 20000), {1, 2, 20000}, 3},
      {"every other", ids(1, 2, 20000), {1}, 3},
      {"far apart", ids(1000, 1000, 250), {20000, 200000, 201000}, 6},
  };
  for (const auto& c : cases) {
    RecordingConnection& recorder = fresh->startRecording();
    std::set<int> held;
    ASSERT_TRUE(fresh->objectID_DsHeld(c.given, held)) << fresh->errorMessage();
    EXPECT_EQ(held, c.held) << c.name;
    EXPECT_EQ(recorder.selectsStartingWith("SELECT object_id_d\nFROM ").size(), c.selects)
        << c.name;
    fresh->stopRecording();
  }
}

}  // namespace
