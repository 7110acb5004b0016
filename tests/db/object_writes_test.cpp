// Writing single objects and deleting objects by monads, checked with the
// plain sqlite3 client: the rows, min_m, max_m and the largest object length.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "fresh_database.h"
#include "infos.h"
#include "object_fixture.h"

namespace {

using dbtest::bounds;
using dbtest::createType;
using dbtest::FreshDatabase;
using dbtest::som;

// Writes, updates and drops objects and checks the outcome through the sqlite3 client: the rows,
// and min_m, max_m and the largest object length, which bounds gives in that order as one text.
// wordValues serves both as the declaration of a Word type, where its texts are the defaults, and
// as the values of an object. Creates and drops keep the bounds up to date, so rows and bounds are
// compared together after a change. A failed write or an aborted transaction must leave both as
// they were.
std::list<FeatureInfo> wordValues(const std::string& freq, const std::string& surface) {
  return {FeatureInfo("freq", "", FEATURE_TYPE_INTEGER, freq),
          FeatureInfo("surface", "", FEATURE_TYPE_STRING, surface)};
}

int createWord(FreshDatabase& fresh) {
  return createType(fresh, "Word", wordValues("0", ""), kWithSingleRangeObjects);
}

// Reads through the separate client, which sees committed data alone, so a write left in an open
// transaction would not show. The ORDER BY fixes the row order for the comparisons.
std::string wordRows(FreshDatabase& fresh) {
  return fresh.client("SELECT object_id_d, first_monad, last_monad, vex_freq, vex_surface "
                      "FROM word_objects ORDER BY object_id_d;");
}

TEST(ObjectWrites, CreateUpdateAndDropKeepTheMonadBounds) {
  FreshDatabase fresh;
  const int word = createWord(fresh);
  // With no objects min_m stands above max_m, so the first object moves both.
  ASSERT_EQ(bounds(fresh, "word"), "2100000000|0|0\n");

  ASSERT_TRUE(fresh->createObject(1, "Word", word, som(" { 3-5 } "), kWithSingleRangeObjects,
                                  wordValues("4", "a")))
      << fresh->errorMessage();
  ASSERT_TRUE(fresh->createObject(2, "Word", word, som(" { 10-20 } "), kWithSingleRangeObjects,
                                  wordValues("9", "b")));
  ASSERT_TRUE(fresh->createObject(3, "Word", word, som(" { 1 } "), kWithSingleRangeObjects,
                                  wordValues("1", "c")));
  EXPECT_EQ(wordRows(fresh), "1|3|5|4|a\n2|10|20|9|b\n3|1|1|1|c\n");
  // 10-20 is the longest object with 11 monads, both ends counted; the bounds 1 and 20 come from
  // different objects.
  EXPECT_EQ(bounds(fresh, "word"), "1|20|11\n");

  ASSERT_TRUE(fresh->updateObject(2, "Word", word, wordValues("7", "it's")))
      << fresh->errorMessage();
  EXPECT_EQ(wordRows(fresh), "1|3|5|4|a\n2|10|20|7|it's\n3|1|1|1|c\n");

  // Dropping the longest and last object: max_m follows, the stored length
  // stays an upper bound.
  ASSERT_TRUE(fresh->dropObject(2, word, "Word", kWithSingleRangeObjects))
      << fresh->errorMessage();
  EXPECT_EQ(wordRows(fresh), "1|3|5|4|a\n3|1|1|1|c\n");
  EXPECT_EQ(bounds(fresh, "word"), "1|5|11\n");

  // Dropping an id_d that does not exist succeeds and moves no bound.
  ASSERT_TRUE(fresh->dropObject(99, word, "Word", kWithSingleRangeObjects));
  EXPECT_EQ(bounds(fresh, "word"), "1|5|11\n");

  // Dropping by monads: the stored length follows the table down.
  std::list<int> deleted;
  ASSERT_TRUE(fresh->dropObjectsInMonads(som(" { 1-4 } "), "Word", word,
                                         kWithSingleRangeObjects, deleted))
      << fresh->errorMessage();
  // Object 3 at monad 1 lies within 1-4; object 1 at 3-5 reaches past it and stays. The length
  // falls from 11 to 3, which is 5 - 3 + 1.
  EXPECT_EQ(deleted, std::list<int>({3}));
  EXPECT_EQ(wordRows(fresh), "1|3|5|4|a\n");
  EXPECT_EQ(bounds(fresh, "word"), "3|5|3\n");

  ASSERT_TRUE(fresh->dropObjectsInMonads(som(" { 1-10 } "), "Word", word,
                                         kWithSingleRangeObjects, deleted));
  // The list still held 3 from the call before, so the drop must clear it. With the last object
  // gone the bounds return to their starting values.
  EXPECT_EQ(deleted, std::list<int>({1}));
  EXPECT_EQ(bounds(fresh, "word"), "2100000000|0|0\n");
}

TEST(ObjectWrites, DropObjectsInMonadsTakesExactlyTheObjectsInsideOneRange) {
  FreshDatabase fresh;
  const int phrase = createType(fresh, "Phrase", {}, kWithMultipleRangeObjects);
  struct {
    int id_d;
    const char* monads;
  } const objects[] = {
      {10, " { 1-3, 7-9 } "},  // first and last in two ranges: kept
      {11, " { 7, 9 } "},      // one range, with a gap of its own: deleted
      {12, " { 1-2 } "},       // deleted
      {13, " { 2-3, 8 } "},    // two ranges: kept
      {14, " { 10 } "},        // outside: kept
      {15, " { 3-7 } "},       // spans the gap: kept
  };
  for (const auto& object : objects) {
    ASSERT_TRUE(fresh->createObject(object.id_d, "Phrase", phrase, som(object.monads),
                                    kWithMultipleRangeObjects, {}))
        << fresh->errorMessage();
  }
  // An object goes if its first and last monads fall into the same range of this set; gaps inside
  // the object do not matter. { 7, 9 } runs from 7 to 9 and fits, while { 2-3, 8 } has its monads
  // in the set but starts in one range and ends in the other.
  const SetOfMonads set = som(" { 1-3, 7-9 } ");

  std::list<int> within;
  // The lookup must choose the same objects as the drop below, and has to run first because the
  // drop removes them.
  ASSERT_TRUE(fresh->getObjectsWithinMonads(set, "Phrase", kWithMultipleRangeObjects, within));
  within.sort();
  EXPECT_EQ(within, std::list<int>({11, 12}));

  // The 99 has to vanish: the drop replaces the list's contents and does not add to them.
  std::list<int> deleted = {99};
  ASSERT_TRUE(fresh->dropObjectsInMonads(set, "Phrase", phrase, kWithMultipleRangeObjects,
                                         deleted))
      << fresh->errorMessage();
  deleted.sort();
  EXPECT_EQ(deleted, std::list<int>({11, 12}));
  EXPECT_EQ(fresh.client("SELECT object_id_d FROM phrase_objects ORDER BY 1;"),
            "10\n13\n14\n15\n");
  // Object 14 holds the 10. Length runs from first to last monad with gaps included, so { 1-3, 7-9
  // } counts as 9 and not 6.
  EXPECT_EQ(bounds(fresh, "phrase"), "1|10|9\n");

  // Nothing within the set: no transaction, no progress output.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(fresh->dropObjectsInMonads(set, "Phrase", phrase, kWithMultipleRangeObjects,
                                         deleted));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(deleted.empty());
  EXPECT_EQ(fresh.client("SELECT count(*) FROM phrase_objects;"), "4\n");
}

TEST(ObjectWrites, CreateObjectWritesTheDocumentedInsertAndSkipsComputedFeatures) {
  FreshDatabase fresh;
  const int word = createType(fresh, "word", {FeatureInfo("freq", "", FEATURE_TYPE_INTEGER, "0")},
                              kWithSingleRangeObjects);
  RecordingConnection& recorder = fresh->startRecording();
  // self is not among the features given to createType and its value is empty; the INSERT must
  // leave out both its column and its value.
  const std::list<FeatureInfo> values = {FeatureInfo("self", "", FEATURE_TYPE_ID_D, ""),
                                         FeatureInfo("freq", "", FEATURE_TYPE_INTEGER, "3")};
  ASSERT_TRUE(fresh->createObject(17, "word", word, som(" { 4 } "), kWithSingleRangeObjects,
                                  values))
      << fresh->errorMessage();
  ASSERT_FALSE(recorder.statements().empty());
  EXPECT_EQ(recorder.statements().front(),
            "INSERT INTO word_objects (object_id_d, first_monad,last_monad,vex_freq)\n"
            "VALUES ( 17,4,4,3)\n");
  fresh->stopRecording();
  EXPECT_EQ(fresh.client("SELECT object_id_d, first_monad, last_monad, vex_freq "
                         "FROM word_objects;"),
            "17|4|4|3\n");
}

TEST(ObjectWrites, SetOfMonadsFeaturesStoreTheirFirstMonad) {
  FreshDatabase fresh;
  const int clause = createType(fresh, "Clause",
                                {FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { } ")},
                                kWithSingleMonadObjects);
  // An empty set has no first monad, so 2100000000 is stored for it, which sorts after the 2 that
  // { 2-4 } gives.
  ASSERT_TRUE(fresh->createObject(1, "Clause", clause, som(" { 5 } "), kWithSingleMonadObjects,
                                  {FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { } ")}))
      << fresh->errorMessage();
  ASSERT_TRUE(fresh->createObject(2, "Clause", clause, som(" { 6 } "), kWithSingleMonadObjects,
                                  {FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS,
                                               " { 2-4 } ")}));
  EXPECT_EQ(fresh.client("SELECT object_id_d, first_monad, first_monad_vex_span "
                         "FROM clause_objects ORDER BY 1;"),
            "1|5|2100000000\n2|6|2\n");
  // A single-monad object still counts as one monad long.
  EXPECT_EQ(bounds(fresh, "clause"), "5|6|1\n");

  // Updating the set must renew the derived column too: { 7-8 } turns 2100000000 into 7.
  ASSERT_TRUE(fresh->updateObject(1, "Clause", clause,
                                  {FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS,
                                               " { 7-8 } ")}))
      << fresh->errorMessage();
  EXPECT_EQ(fresh.client("SELECT first_monad_vex_span FROM clause_objects "
                         "WHERE object_id_d = 1;"),
            "7\n");
}

TEST(ObjectWrites, FailuresReportTheSqlAndLeaveNothingHalfDone) {
  FreshDatabase fresh;
  const int word = createWord(fresh);
  ASSERT_TRUE(fresh->createObject(1, "Word", word, som(" { 3 } "), kWithSingleRangeObjects,
                                  wordValues("1", "x")));

  // The same id_d again: the INSERT fails, its own transaction is rolled
  // back and none is left open.
  fresh->clearLocalError();
  EXPECT_FALSE(fresh->createObject(1, "Word", word, som(" { 1-9 } "), kWithSingleRangeObjects,
                                   wordValues("2", "y")));
  EXPECT_NE(fresh->errorMessage().find("OvexDB::createObject: Query '\nINSERT INTO word_objects"),
            std::string::npos);
  // The refused object spanned 1-9 and would have made this 1|9|9.
  EXPECT_EQ(bounds(fresh, "word"), "3|3|1\n");
  // SQLite allows no BEGIN inside a transaction, so success here shows that the failed create
  // closed its own.
  ASSERT_TRUE(fresh->beginTransaction());
  ASSERT_TRUE(fresh->abortTransaction());

  // Inside the caller's transaction nothing is committed here.
  ASSERT_TRUE(fresh->beginTransaction());
  ASSERT_TRUE(fresh->createObject(2, "Word", word, som(" { 1-9 } "), kWithSingleRangeObjects,
                                  wordValues("2", "y")));
  // The create joined the open transaction, so the abort takes back its row and its change to the
  // bounds together.
  ASSERT_TRUE(fresh->abortTransaction());
  EXPECT_EQ(wordRows(fresh), "1|3|3|1|x\n");
  EXPECT_EQ(bounds(fresh, "word"), "3|3|1\n");

  // An UPDATE without features is not SQL.
  fresh->clearLocalError();
  // An empty feature list yields SET directly followed by WHERE, which SQLite rejects; the message
  // quotes the statement.
  EXPECT_FALSE(fresh->updateObject(1, "Word", word, {}));
  EXPECT_NE(fresh->errorMessage().find(
                "OvexDB::updateObject: Query '\nUPDATE word_objects\nSET WHERE object_id_d = 1\n"
                "' failed.\n"),
            std::string::npos);

  // A value that is not an integer never reaches SQL unquoted.
  fresh->clearLocalError();
  EXPECT_FALSE(fresh->updateObject(1, "Word", word,
                                   {FeatureInfo("freq", "", FEATURE_TYPE_INTEGER,
                                                "0; DROP TABLE word_objects")}));
  EXPECT_NE(fresh->errorMessage().find("OvexDB::updateObject: "), std::string::npos);
  EXPECT_EQ(wordRows(fresh), "1|3|3|1|x\n");
}

TEST(ObjectWrites, ARolledBackCreateLeavesNoStaleStringSetId) {
  FreshDatabase fresh;
  const FeatureInfo surface("surface", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "");
  const int word = createType(fresh, "Word", {surface}, kWithSingleRangeObjects);
  // Repeats both type flags of the declaration: with FROM_SET the text goes to the set table and
  // the object's row holds its id there.
  const auto withSurface = [](const std::string& text) {
    return std::list<FeatureInfo>{
        FeatureInfo("surface", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, text)};
  };
  ASSERT_TRUE(fresh->createObject(1, "Word", word, som(" { 1 } "), kWithSingleRangeObjects,
                                  withSurface("old")));
  // The string goes into the set while the INSERT is built; the INSERT then
  // fails (the id_d is taken) and the own transaction takes the string back.
  EXPECT_FALSE(fresh->createObject(1, "Word", word, som(" { 2 } "), kWithSingleRangeObjects,
                                   withSurface("new")));
  EXPECT_EQ(fresh.client("SELECT string_value FROM word_vex_surface_set ORDER BY id_d;"),
            "old\n");

  // So the next object with that string stores it anew and points at it.
  ASSERT_TRUE(fresh->createObject(2, "Word", word, som(" { 2 } "), kWithSingleRangeObjects,
                                  withSurface("new")))
      << fresh->errorMessage();
  // The LEFT JOIN keeps an object whose set id points nowhere: with an id remembered from the
  // rolled-back create, the second line would read 2| with no text after it.
  EXPECT_EQ(fresh.client("SELECT o.object_id_d, s.string_value FROM word_objects o "
                         "LEFT JOIN word_vex_surface_set s ON s.id_d = o.vex_surface "
                         "ORDER BY 1;"),
            "1|old\n2|new\n");
}

}  // namespace
