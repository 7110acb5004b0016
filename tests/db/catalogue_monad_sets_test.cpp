// Stored monad sets (create, list, read back, drop, all or nothing) and
// monad ranges stored as objects.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "fresh_database.h"
#include "infos.h"
#include "korpex_exception.h"
#include "monads.h"

namespace {

using dbtest::FreshDatabase;

// The ranges are inclusive at both ends, so {4, 4} is the single monad 4; empty braces give an
// empty set.
SetOfMonads setOf(std::initializer_list<std::pair<int, int>> ranges) {
  SetOfMonads set;
  for (const auto& r : ranges) set.add(r.first, r.second);
  return set;
}

TEST(CatalogueMonadSets, CreateListReadBackAndDrop) {
  FreshDatabase fresh;
  // Names are folded to lower case on storing, and lookups fold theirs too: "MySet" comes back as
  // "myset", and "IT'S" finds "it's" further down.
  ASSERT_TRUE(fresh->createMonadSet("MySet", setOf({{1, 3}, {7, 9}}))) << fresh->errorMessage();
  ASSERT_TRUE(fresh->createMonadSet("Single", 4, 4));
  // Two edge cases in one set: the quote in the name has to survive being put into SQL, and a set
  // without monads must still be found later as existing but empty.
  ASSERT_TRUE(fresh->createMonadSet("it's", SetOfMonads()));

  EXPECT_EQ(fresh.client("SELECT monad_set_id, monad_set_name FROM monad_sets;"),
            "1|myset\n2|single\n3|it's\n");
  // The empty set stores only its header row.
  EXPECT_EQ(fresh.client("SELECT monad_set_id, mse_first, mse_last FROM monad_sets_monads;"),
            "1|1|3\n1|7|9\n2|4|4\n");

  // selectMonadSets replaces what the list held, so "stale" has to be gone afterwards. A caller
  // who wants to gather names from several calls must keep its own list.
  std::list<std::string> names = {"stale"};
  ASSERT_TRUE(fresh->selectMonadSets(names));
  EXPECT_EQ(names, (std::list<std::string>{"myset", "single", "it's"}));

  bool exists = false;
  // Filled beforehand with a range none of the stored sets has, so a lookup that merely adds to
  // its output argument would show up in the comparison.
  SetOfMonads read = setOf({{100, 200}});
  ASSERT_TRUE(fresh->monadSetExists("myset", exists, read));
  EXPECT_TRUE(exists);
  EXPECT_EQ(read, setOf({{1, 3}, {7, 9}}));
  ASSERT_TRUE(fresh->monadSetExists("IT'S", exists, read));
  EXPECT_TRUE(exists);
  EXPECT_TRUE(read.isEmpty());
  // An unknown name is no error: the call returns true, says so through exists and leaves an empty
  // set. The same empty set came back for "it's", so callers have to look at exists to tell the
  // two apart.
  ASSERT_TRUE(fresh->monadSetExists("other", exists, read));
  EXPECT_FALSE(exists);
  EXPECT_TRUE(read.isEmpty());

  ASSERT_TRUE(fresh->dropMonadSet("MYSET"));
  EXPECT_EQ(fresh.client("SELECT count(*) FROM monad_sets_monads WHERE monad_set_id = 1;"
                         "SELECT monad_set_name FROM monad_sets;"),
            "0\nsingle\nit's\n");
  auto& recorder = fresh->startRecording();
  ASSERT_TRUE(fresh->dropMonadSet("never_stored"));
  EXPECT_EQ(recorder.statements().size(), 1u);  // the lookup, no DELETE
}

TEST(CatalogueMonadSets, RangeWithLastBelowFirstThrowsBeforeWriting) {
  FreshDatabase fresh;
  // The ends are checked before the header row is written, so the count of 0 holds without any
  // rollback. A range of one monad, such as 4 to 4, is accepted.
  EXPECT_THROW(fresh->createMonadSet("bad", 5, 4), BadMonadsException);
  EXPECT_EQ(fresh.client("SELECT count(*) FROM monad_sets;"), "0\n");
}

TEST(CatalogueMonadSets, FailingRangeInsertLeavesNothingBehind) {
  FreshDatabase fresh;
  // The trigger lets the range 1-3 in and refuses 7-9, so by the time of the failure a header row
  // and one range are already written and have to be undone together.
  fresh.client("CREATE TRIGGER refuse_seven BEFORE INSERT ON monad_sets_monads "
               "WHEN NEW.mse_first = 7 BEGIN SELECT RAISE(ABORT, 'no seven'); END;");
  // A database failure is reported by a false result, not by an exception, and the message carries
  // the complete statement that failed, down to its line breaks.
  EXPECT_FALSE(fresh->createMonadSet("broken", setOf({{1, 3}, {7, 9}})));
  EXPECT_NE(fresh->errorMessage().find("OvexDB::createMonadSet: Query '\nINSERT INTO "
                                       "monad_sets_monads (monad_set_id, mse_first, mse_last) "
                                       "VALUES (1,7, 9)\n' failed.\n"),
            std::string::npos)
      << fresh->errorMessage();
  EXPECT_EQ(fresh.client("SELECT count(*) FROM monad_sets; SELECT count(*) FROM monad_sets_monads;"),
            "0\n0\n");
}

TEST(CatalogueMonadSets, InsertedRangesBecomeObjectsWithDefaults) {
  FreshDatabase fresh;
  int pos = 0;
  ASSERT_TRUE(fresh->createEnum("pos", pos));
  ASSERT_TRUE(fresh->CreateEnumConst(pos, "pos", EnumConstInfo("noun", 3, true)));
  int id = 0;
  // The three defaults take different routes into an object: "it's" becomes a row in a string set
  // and the object holds its id, "noun" is turned into the constant's value 3, and the monad set
  // is stored in compact form with its first monad, 2, in an extra column.
  ASSERT_TRUE(fresh->createObjectType(
      "phrase",
      {FeatureInfo("head", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "it's"),
       FeatureInfo("pos", "", pos | FEATURE_TYPE_ENUM, "noun"),
       FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { 2-4 } ")},
      kWithMultipleRangeObjects, kWithoutUniqueMonads, id))
      << fresh->errorMessage();
  ASSERT_TRUE(fresh->createObjectType("word", {}, kWithSingleMonadObjects,
                                      kHavingUniqueFirstMonads, id));

  fresh->clearLocalError();
  // Reversed ends give false and a message here, where createMonadSet throws BadMonadsException
  // for the same mistake.
  EXPECT_FALSE(fresh->insertMonadRange(5, 4));
  EXPECT_NE(fresh->errorMessage().find(
                "OvexDB::insertMonadRange: last monad given was smaller than first failed.\n"),
            std::string::npos);

  // One call serves both types: phrase gets a single object over 10-12, word gets one object for
  // each monad. Object ids run on across the types, so phrase takes 1 and word takes 2, 3 and 4.
  ASSERT_TRUE(fresh->insertMonadRange(10, 12)) << fresh->errorMessage();
  EXPECT_EQ(fresh.client("SELECT object_id_d, first_monad, last_monad, monads, vex_head, vex_pos, "
                         "vex_span, first_monad_vex_span FROM phrase_objects;"
                         "SELECT object_id_d, first_monad FROM word_objects;"),
            "1|10|12|" + setOf({{10, 12}}).toCompactString() + "|1|3|" +
                setOf({{2, 4}}).toCompactString() + "|2\n"
            "2|10\n3|11\n4|12\n");
  // The insert also keeps the bookkeeping up to date: the longest phrase is 12 - 10 + 1 = 3, a
  // word is 1, and the smallest and largest monads become 10 and 12.
  EXPECT_EQ(fresh.client("SELECT string_value FROM phrase_vex_head_set;"
                         "SELECT object_type_name, largest_object_length FROM object_types;"
                         "SELECT min_m FROM min_m; SELECT max_m FROM max_m;"),
            "it's\nphrase|3\nword|1\n10\n12\n");

  // The same monads again break word's unique first monads: nothing of the
  // second range stays, in either type.
  fresh->clearLocalError();
  EXPECT_FALSE(fresh->insertMonadRange(12, 13));
  EXPECT_EQ(fresh.client("SELECT count(*) FROM phrase_objects; SELECT count(*) FROM word_objects;"
                         "SELECT max_m FROM max_m;"),
            "1\n3\n12\n");

  EXPECT_FALSE(fresh->insertMonads("clause", 1, 2));
  EXPECT_NE(fresh->errorMessage().find(
                "OvexDB::insertMonads: getting range type of object type clause failed.\n"),
            std::string::npos);
}

TEST(CatalogueMonadSets, RolledBackInsertLeavesNoTextInTheStringSetCache) {
  FreshDatabase fresh;
  int id = 0;
  ASSERT_TRUE(fresh->createObjectType(
      "phrase", {FeatureInfo("head", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "new")},
      kWithSingleRangeObjects, kWithoutUniqueMonads, id));
  // The next createObjectType overwrites id, and the string-set lookup at the end needs the id of
  // phrase.
  int phrase = id;
  ASSERT_TRUE(fresh->createObjectType("word", {}, kWithSingleMonadObjects,
                                      kHavingUniqueFirstMonads, id));
  ASSERT_TRUE(fresh->insertMonads("word", 5, 5));
  // phrase stores "new" in its string set, then word's monad 5 is taken.
  EXPECT_FALSE(fresh->insertMonadRange(5, 6));
  EXPECT_EQ(fresh.client("SELECT count(*) FROM phrase_vex_head_set;"), "0\n");
  std::string id_d;
  // The false argument asks for a lookup without storing the text, and "0" is the answer for a
  // text that is not there. An id left in the cache would be returned here although its row was
  // rolled back.
  ASSERT_TRUE(fresh->getID_DFromStringSet("phrase", phrase, "vex_head", "'new'", "new", false,
                                          id_d));
  EXPECT_EQ(id_d, "0");
}

TEST(CatalogueMonadSets, ThrowingInsertLeavesNoTextInTheStringSetCache) {
  FreshDatabase fresh;
  int id = 0;
  // The FROM SET default is stored first, then the set default, a range
  // with its ends reversed, throws and everything is rolled back.
  ASSERT_TRUE(fresh->createObjectType(
      "phrase",
      {FeatureInfo("head", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "new"),
       FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { 5-3 } ")},
      kWithSingleRangeObjects, kWithoutUniqueMonads, id));
  // Both ways of inserting are tried on the same database, so the second pass also shows that the
  // first left it usable.
  for (bool all_types : {false, true}) {
    EXPECT_ANY_THROW(all_types ? fresh->insertMonadRange(1, 2)
                               : fresh->insertMonads("phrase", 1, 2));
    EXPECT_EQ(fresh.client("SELECT count(*) FROM phrase_vex_head_set;"), "0\n");
    std::string id_d;
    ASSERT_TRUE(fresh->getID_DFromStringSet("phrase", id, "vex_head", "'new'", "new", false,
                                            id_d));
    EXPECT_EQ(id_d, "0");
  }
  ASSERT_TRUE(fresh->beginTransaction());  // nothing was left open
  ASSERT_TRUE(fresh->abortTransaction());
}

TEST(CatalogueMonadSets, CallersAbortForgetsWhatItRolledBack) {
  FreshDatabase fresh;
  int id = 0;
  ASSERT_TRUE(fresh->createObjectType(
      "phrase", {FeatureInfo("head", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "new")},
      kWithSingleRangeObjects, kWithoutUniqueMonads, id));
  ASSERT_TRUE(fresh->beginTransaction());
  // The insert joins the transaction the caller opened, so its rows and cache entries stay
  // provisional until the caller commits or aborts.
  ASSERT_TRUE(fresh->insertMonadRange(1, 4));
  int length = 0;
  ASSERT_TRUE(fresh->getLargestObjectLength("phrase", kWithSingleRangeObjects, length));
  EXPECT_EQ(length, 4);
  ASSERT_TRUE(fresh->abortTransaction());

  // The length of 4 (monads 1 to 4) was known before the abort. Without forgetting it, the object
  // would go on answering 4 for a type that has no objects.
  ASSERT_TRUE(fresh->getLargestObjectLength("phrase", kWithSingleRangeObjects, length));
  EXPECT_EQ(length, 0);
  std::string id_d;
  ASSERT_TRUE(fresh->getID_DFromStringSet("phrase", id, "vex_head", "'new'", "new", false, id_d));
  EXPECT_EQ(id_d, "0");
}

}  // namespace
