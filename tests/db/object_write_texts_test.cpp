// The exact SQL of the SQLite feature-column operations, and values that try
// to break out of their SQL literals: they are stored as written or refused,
// and never change the schema.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "fresh_database.h"
#include "infos.h"
#include "object_fixture.h"

namespace {

using dbtest::createType;
using dbtest::FreshDatabase;
using dbtest::som;

// Pins down the SQL text that updates, drops and feature-column changes send, and checks what they
// leave in the database. A test creates a type, turns on recording once the set-up is over, runs
// an operation and compares the recorded statements, either whole or cut down by withPrefixes to
// the kinds that matter. Stored rows are read through the separate sqlite3 client, so the result
// does not rest on the connection under test. A set-of-monads feature takes two columns, the
// compact text that compactOf gives and an integer with the set's first monad.
std::string compactOf(const std::string& set_text) { return som(set_text).toCompactString(); }

// The recorded statements that are commands of the given kinds, in order.
std::vector<std::string> withPrefixes(const std::vector<std::string>& statements,
                                      const std::vector<std::string>& prefixes) {
  std::vector<std::string> found;
  for (const std::string& s : statements) {
    for (const std::string& prefix : prefixes) {
      // The prefix has to match at the very start, blanks and case included, so " SELECT" and
      // "SELECT" pick different statements. A statement shorter than the prefix does not match.
      if (s.compare(0, prefix.size(), prefix) == 0) {
        found.push_back(s);
        // Without the break a statement that fits two prefixes would be listed twice.
        break;
      }
    }
  }
  return found;
}

TEST(ObjectWriteTexts, UpdateAndDeletesWriteTheirDocumentedSql) {
  FreshDatabase fresh;
  const std::list<FeatureInfo> declared = {
      FeatureInfo("freq", "", FEATURE_TYPE_INTEGER, "0"),
      FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { } ")};
  const int w = createType(fresh, "W", declared, kWithSingleRangeObjects);
  for (int id_d = 1; id_d <= 2; ++id_d) {
    ASSERT_TRUE(fresh->createObject(id_d, "W", w, som(" { " + std::to_string(id_d * 3) + " } "),
                                    kWithSingleRangeObjects, declared));
  }

  RecordingConnection& recorder = fresh->startRecording();
  ASSERT_TRUE(fresh->updateObject(1, "W", w,
                                  {FeatureInfo("freq", "", FEATURE_TYPE_INTEGER, "5"),
                                   FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS,
                                               " { 7-8 } ")}))
      << fresh->errorMessage();
  // The full list is compared, so the update must be a single statement. The set { 7-8 } is
  // written as its compact text and again as its first monad, 7.
  EXPECT_EQ(recorder.statements(),
            std::vector<std::string>({"UPDATE w_objects\nSET vex_freq = 5,\nvex_span = '" +
                                      compactOf(" { 7-8 } ") +
                                      "',first_monad_vex_span=7\nWHERE object_id_d = 1"}));

  recorder.clear();
  ASSERT_TRUE(fresh->dropObject(1, w, "W", kWithSingleRangeObjects)) << fresh->errorMessage();
  EXPECT_EQ(withPrefixes(recorder.statements(), {"DELETE"}),
            std::vector<std::string>({"DELETE\nFROM w_objects\nWHERE object_id_d = 1"}));

  recorder.clear();
  std::list<int> deleted;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(fresh->dropObjectsInMonads(som(" { 5-6 } "), "W", w, kWithSingleRangeObjects,
                                         deleted))
      << fresh->errorMessage();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "OT_objects...\nSetting min_m/max_m from object types...w... Done!\n!\n");
  // The leading blank in " SELECT" belongs to the query that collects the id_ds and keeps other
  // SELECTs out. Both statements carry the same condition, so the id_ds returned and the rows
  // deleted agree.
  EXPECT_EQ(withPrefixes(recorder.statements(), {" SELECT", "DELETE"}),
            std::vector<std::string>(
                {" SELECT object_id_d\nFROM w_objects\nWHERE (((first_monad>=5 AND "
                 "last_monad<=6)))",
                 "DELETE\nFROM w_objects\nWHERE ((first_monad>=5 AND last_monad<=6))"}));
  fresh->stopRecording();
  // Object 1, at monad 3, was dropped above; object 2, at monad 6, lies within 5-6.
  EXPECT_EQ(deleted, std::list<int>({2}));
  EXPECT_EQ(fresh.client("SELECT count(*) FROM w_objects;"), "0\n");
}

// A drop that defers the bounds leaves min_m and max_m as they are; once
// one held a bound, the later drops no longer read them, and the first
// drop that does not defer recomputes them, once, from every type.
TEST(ObjectWriteTexts, DeferredDropsRecomputeTheBoundsOnceInTheLast) {
  FreshDatabase fresh;
  const int w = createType(fresh, "W", {}, kWithSingleRangeObjects);
  // The objects sit at 3, 6, 9 and 12, so object 1 holds min_m, object 4 holds max_m, and 2 and 3
  // hold neither.
  for (int id_d = 1; id_d <= 4; ++id_d) {
    ASSERT_TRUE(fresh->createObject(id_d, "W", w, som(" { " + std::to_string(id_d * 3) + " } "),
                                    kWithSingleRangeObjects, {}));
  }
  // One drop, with what it must send and leave behind. The rows share a database and build on one
  // another: from the second on, due_before is the due_after of the row above, so their order
  // matters.
  struct Drop {
    int id_d;
    bool defer;
    bool due_before;
    bool due_after;
    std::vector<std::string> sql;  // what it sends, but for the object's monads
    const char* bounds;            // min_m|max_m after it
  } const drops[] = {
      // Holds no bound: nothing is due.
      {2, true, false, false,
       {"DELETE\nFROM w_objects\nWHERE object_id_d = 2",
        "SELECT min_m\nFROM min_m\nWHERE dummy_id = 0",
        "SELECT max_m\nFROM max_m\nWHERE dummy_id = 0"},
       "3|12\n"},
      // Holds min_m: left wider, due.
      {1, true, false, true,
       {"DELETE\nFROM w_objects\nWHERE object_id_d = 1",
        "SELECT min_m\nFROM min_m\nWHERE dummy_id = 0",
        "SELECT max_m\nFROM max_m\nWHERE dummy_id = 0"},
       "3|12\n"},
      // Already due: the bounds are not read.
      {4, true, true, true, {"DELETE\nFROM w_objects\nWHERE object_id_d = 4"}, "3|12\n"},
  };
  for (const Drop& drop : drops) {
    SCOPED_TRACE(drop.id_d);
    RecordingConnection& recorder = fresh->startRecording();
    // Goes in and out: it tells the drop whether an earlier one left the bounds due, and comes
    // back saying whether they are due now.
    bool due = drop.due_before;
    ASSERT_TRUE(fresh->dropObject(drop.id_d, w, "W", kWithSingleRangeObjects, drop.defer, due))
        << fresh->errorMessage();
    EXPECT_EQ(due, drop.due_after);
    // The UPDATE prefixes are there to prove an absence: no expected list has one, so a deferring
    // drop must not write the bounds.
    EXPECT_EQ(withPrefixes(recorder.statements(), {"DELETE", "SELECT min_m", "SELECT max_m",
                                                   "UPDATE min_m", "UPDATE max_m"}),
              drop.sql);
    fresh->stopRecording();
    // Once objects 1 and 4 are gone the stored 3|12 is wider than the one remaining object at 9,
    // which is what deferring allows.
    EXPECT_EQ(fresh.client("SELECT (SELECT min_m FROM min_m), (SELECT max_m FROM max_m);"),
              drop.bounds);
  }

  // The last, not deferred, holding no bound itself: the recomputation is
  // due from before, and done once.
  ASSERT_TRUE(fresh->createObject(5, "W", w, som(" { 7 } "), kWithSingleRangeObjects, {}));
  // Object 5 sits at 7, inside the stored 3|12, so it moves no bound when created and holds none
  // when dropped. The recomputation below therefore comes from due being true.
  RecordingConnection& recorder = fresh->startRecording();
  bool due = true;
  ASSERT_TRUE(fresh->dropObject(5, w, "W", kWithSingleRangeObjects, false, due))
      << fresh->errorMessage();
  EXPECT_FALSE(due);
  EXPECT_EQ(recorder.selectsStartingWith("SELECT MIN(first_monad), MAX(last_monad)"),
            std::vector<std::string>({"SELECT MIN(first_monad), MAX(last_monad)\nFROM w_objects"}));
  fresh->stopRecording();
  // Object 3 at monad 9 is the last one left, so both bounds close in on 9.
  EXPECT_EQ(fresh.client("SELECT (SELECT min_m FROM min_m), (SELECT max_m FROM max_m);"),
            "9|9\n");
}

TEST(FeatureColumnTexts, AddWritesTheAltersAndTheUpdate) {
  // A feature and the statements that add its column: ALTER TABLE, then an UPDATE that writes the
  // value into the rows already there. SQLite refuses to add a NOT NULL column without a non-NULL
  // default, hence the DEFAULT. The quote in ab'c is doubled in both texts. A set of monads needs
  // two ALTERs because SQLite adds one column per statement, and { 1-3 } gives the first monad 1.
  struct Case {
    FeatureInfo feature;
    std::vector<std::string> sql;
  } const cases[] = {
      {FeatureInfo("f", "", FEATURE_TYPE_INTEGER, "0"),
       {"ALTER TABLE t_objects ADD COLUMN     vex_f INT NOT NULL  DEFAULT 0",
        "UPDATE t_objects SET vex_f = 0"}},
      {FeatureInfo("s", "", FEATURE_TYPE_STRING, "ab'c"),
       {"ALTER TABLE t_objects ADD COLUMN     vex_s TEXT NOT NULL  DEFAULT 'ab''c'",
        "UPDATE t_objects SET vex_s = 'ab''c'"}},
      {FeatureInfo("l", "", FEATURE_TYPE_LIST_OF_INTEGER, " 1 2 "),
       {"ALTER TABLE t_objects ADD COLUMN     vex_l TEXT NOT NULL  DEFAULT ''",
        "UPDATE t_objects SET vex_l = ''"}},
      {FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { 1-3 } "),
       {"ALTER TABLE t_objects ADD COLUMN     vex_span TEXT NOT NULL  DEFAULT '" +
            compactOf(" { 1-3 } ") + "'",
        "ALTER TABLE t_objects ADD COLUMN  first_monad_vex_span INT DEFAULT 1",
        "UPDATE t_objects SET vex_span = '" + compactOf(" { 1-3 } ") +
            "', first_monad_vex_span = 1"}},
  };
  for (const Case& c : cases) {
    FreshDatabase fresh;
    const int t = createType(fresh, "T", {}, kWithSingleRangeObjects);
    ASSERT_TRUE(fresh->createObject(1, "T", t, som(" { 2 } "), kWithSingleRangeObjects, {}));
    RecordingConnection& recorder = fresh->startRecording();
    ASSERT_TRUE(fresh->addFeatureToOT_objects("T", t, kWithSingleRangeObjects,
                                              kWithoutUniqueMonads, c.feature))
        << fresh->errorMessage();
    EXPECT_EQ(recorder.statements(), c.sql) << c.feature.getName();
    fresh->stopRecording();
  }
}

TEST(FeatureColumnTexts, DropCopiesTheRemainingColumnsThroughTheBackupTable) {
  // What dropping the feature "gone" must send. It is the sole feature, the first of two, or
  // stands between two others, so the separators around the missing column are covered.
  struct Case {
    eObjectRangeType range_type;
    std::list<FeatureInfo> features;
    std::string create_backup;
    // Used for both copies, to the backup and back. The INSERTs name no target columns, so values
    // go over by position and this list must follow the column order of the tables.
    std::string columns;
  } const cases[] = {
      {kWithSingleRangeObjects,
       {FeatureInfo("gone", "", FEATURE_TYPE_INTEGER, "0")},
       "CREATE TABLE x_objects_backup (\n    object_id_d INTEGER PRIMARY KEY NOT NULL,\n"
       "    first_monad INT NOT NULL,\n    last_monad INT NOT NULL\n)\n",
       "SELECT object_id_d, first_monad, last_monad "},
      {kWithSingleMonadObjects,
       {FeatureInfo("gone", "", FEATURE_TYPE_INTEGER, "0"),
        FeatureInfo("n", "", FEATURE_TYPE_ID_D, "0")},
       "CREATE TABLE x_objects_backup (\n    object_id_d INTEGER PRIMARY KEY NOT NULL,\n"
       "    first_monad INT NOT NULL,\n    vex_n INT NOT NULL \n)\n",
       "SELECT object_id_d, first_monad , vex_n"},
      {kWithMultipleRangeObjects,
       {FeatureInfo("n", "", FEATURE_TYPE_ID_D, "0"),
        FeatureInfo("gone", "", FEATURE_TYPE_INTEGER, "0"),
        FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { } ")},
       "CREATE TABLE x_objects_backup (\n    object_id_d INTEGER PRIMARY KEY NOT NULL,\n"
       "    first_monad INT NOT NULL,\n    last_monad INT NOT NULL,\n"
       "    monads TEXT NOT NULL,\n    vex_n INT NOT NULL ,\n    vex_span TEXT NOT NULL ,\n"
       "    first_monad_vex_span INT NOT NULL\n)\n",
       "SELECT object_id_d, first_monad, last_monad, monads , vex_n, vex_span, "
       "first_monad_vex_span"},
  };
  for (const Case& c : cases) {
    FreshDatabase fresh;
    const int x = createType(fresh, "X", c.features, c.range_type);
    RecordingConnection& recorder = fresh->startRecording();
    ASSERT_TRUE(fresh->dropFeatureFromOT_objects("X", "gone", c.range_type,
                                                 kWithoutUniqueMonads, x))
        << fresh->errorMessage();
    // The statement that creates x_objects anew starts differently from these prefixes and is
    // therefore missing from the steps.
    const std::vector<std::string> steps = withPrefixes(
        recorder.statements(),
        {"CREATE TABLE x_objects_backup", "INSERT INTO", "SELECT sql", "DROP TABLE"});
    fresh->stopRecording();
    // The order matters: the rows go to the backup and the index texts are read before DROP TABLE,
    // because SQLite removes a table's indices with it. The backup table goes last, once its rows
    // are back.
    EXPECT_EQ(steps, std::vector<std::string>(
                         {c.create_backup, "INSERT INTO x_objects_backup " + c.columns +
                                               "\n   FROM x_objects",
                          "SELECT sql\nFROM sqlite_master\nWHERE type='index' AND "
                          "tbl_name!=name\n      AND tbl_name='x_objects'",
                          "DROP TABLE x_objects",
                          "INSERT INTO x_objects " + c.columns + "\n   FROM x_objects_backup",
                          "DROP TABLE x_objects_backup"}))
        << c.range_type;
    EXPECT_EQ(fresh.client("PRAGMA integrity_check;"), "ok\n");
  }
}

TEST(FeatureColumnTexts, IndexTextsThatCannotBeReplayedLeaveTheTableAsItWas) {
  // An index text that the drop cannot rebuild, the statement that takes the index away again, and
  // the step that the error message must name.
  struct Case {
    const char* index_sql;
    const char* drop_index_sql;
    const char* failed_step;
  } const cases[] = {
      // A name with a blank: the words after it are not "ON table".
      {"CREATE INDEX \"x odd\" ON x_objects (vex_n);", "DROP INDEX \"x odd\";",
       "getting indices from object type name 'X'"},
      // No blank before the columns: read, but replayed without them.
      {"CREATE INDEX x_odd ON x_objects(vex_n);", "DROP INDEX x_odd;", "creating indices anew"},
  };
  for (const Case& c : cases) {
    FreshDatabase fresh;
    const std::list<FeatureInfo> features = {FeatureInfo("gone", "", FEATURE_TYPE_INTEGER, "0"),
                                             FeatureInfo("n", "", FEATURE_TYPE_INTEGER, "0")};
    // A composite primary key: SQLite's own index on it has no SQL text.
    const int x = createType(fresh, "X", features, kWithSingleRangeObjects,
                             kHavingUniqueFirstAndLastMonads);
    ASSERT_TRUE(fresh->createObject(1, "X", x, som(" { 1-2 } "), kWithSingleRangeObjects,
                                    {FeatureInfo("gone", "", FEATURE_TYPE_INTEGER, "4"),
                                     FeatureInfo("n", "", FEATURE_TYPE_INTEGER, "5")}));
    const std::string rows = fresh.client("SELECT * FROM x_objects;");
    fresh.client(c.index_sql);
    // Taken after the odd index was added, so that index has to outlive the failed drop as well.
    // The table's own entry is included, which also covers its columns.
    const std::string indices = fresh.client(
        "SELECT name, sql FROM sqlite_master WHERE tbl_name = 'x_objects' ORDER BY name;");

    fresh->clearLocalError();
    EXPECT_FALSE(fresh->dropFeature("X", "gone", FEATURE_TYPE_INTEGER, x)) << c.index_sql;
    EXPECT_NE(fresh->errorMessage().find("SQLite3OvexDB::dropFeatureFromOT_objects: " +
                                         std::string(c.failed_step) + " failed.\n"),
              std::string::npos)
        << fresh->errorMessage();
    EXPECT_EQ(fresh.client("SELECT * FROM x_objects;"), rows);
    EXPECT_EQ(fresh.client(
                  "SELECT name, sql FROM sqlite_master WHERE tbl_name = 'x_objects' ORDER BY name;"),
              indices);
    EXPECT_EQ(fresh.client("SELECT count(*) FROM sqlite_master WHERE name LIKE '%backup%';"),
              "0\n");

    // Without that index the drop goes through, SQLite's own index included.
    fresh.client(c.drop_index_sql);
    // The same call on the same database now works, so the failure came from the index and left
    // nothing behind that blocks a second try.
    ASSERT_TRUE(fresh->dropFeature("X", "gone", FEATURE_TYPE_INTEGER, x))
        << fresh->errorMessage();
    EXPECT_EQ(fresh.client("SELECT * FROM x_objects;"), "1|1|2|5\n");
    // The index that SQLite makes for a primary key has no SQL text to replay, so it has to come
    // back through the key of the new table.
    EXPECT_EQ(fresh.client("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'x_objects' "
                           "AND type = 'index' AND sql IS NULL;"),
              "1\n");
    EXPECT_EQ(fresh.client("PRAGMA integrity_check;"), "ok\n");
  }
}

TEST(FeatureColumnTexts, ValuesThatTryToLeaveTheirLiteralsAreStoredOrRefused) {
  // The first two texts close a quoted literal and go on with statements of their own. The third
  // mixes a doubled quote with a backslash, which SQLite does not treat as an escape: the two
  // quotes must stay two and the backslash must be kept.
  const std::string hostile[] = {
      "x'); DROP TABLE word_objects; --",
      "'; DELETE FROM features; SELECT '",
      "a''b\\'c",
  };
  for (const std::string& text : hostile) {
    FreshDatabase fresh;
    const FeatureInfo declared_surface("surface", "", FEATURE_TYPE_STRING, "");
    const FeatureInfo declared_lemma("lemma", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET,
                                     "");
    const FeatureInfo declared_refs("refs", "", FEATURE_TYPE_LIST_OF_INTEGER, "");
    const FeatureInfo declared_freq("freq", "", FEATURE_TYPE_INTEGER, "0");
    const int word = createType(fresh, "Word",
                                {declared_surface, declared_lemma, declared_refs, declared_freq},
                                kWithSingleRangeObjects);
    // The same text takes three routes: a plain string column, a string set in a table of its own,
    // and a list column. freq gets a real integer, as it is written without quotes.
    const std::list<FeatureInfo> values = {
        FeatureInfo("surface", "", FEATURE_TYPE_STRING, text),
        FeatureInfo("lemma", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, text),
        FeatureInfo("refs", "", FEATURE_TYPE_LIST_OF_INTEGER, text),
        FeatureInfo("freq", "", FEATURE_TYPE_INTEGER, "1")};
    ASSERT_TRUE(fresh->createObject(1, "Word", word, som(" { 1 } "), kWithSingleRangeObjects,
                                    values))
        << fresh->errorMessage();
    ASSERT_TRUE(fresh->updateObject(1, "Word", word, values)) << fresh->errorMessage();
    ASSERT_TRUE(fresh->addFeature("Word", word, FeatureInfo("note", "", FEATURE_TYPE_STRING, text)))
        << fresh->errorMessage();
    // Prints 1 if the four copies are equal. A wrong id in vex_lemma would lose the row in the
    // join and print nothing.
    EXPECT_EQ(fresh.client("SELECT o.vex_surface = s.string_value AND o.vex_surface = "
                           "o.vex_refs AND o.vex_surface = o.vex_note FROM word_objects o "
                           "JOIN word_vex_lemma_set s ON s.id_d = o.vex_lemma;"),
              "1\n")
        << text;
    // The copies could agree and still have been altered alike, so one is compared with the text
    // itself.
    EXPECT_EQ(fresh.client("SELECT vex_surface FROM word_objects;"), text + "\n");

    // Where the value would stand unquoted, it is refused before any SQL.
    fresh->clearLocalError();
    EXPECT_FALSE(fresh->createObject(2, "Word", word, som(" { 2 } "), kWithSingleRangeObjects,
                                     {FeatureInfo("freq", "", FEATURE_TYPE_INTEGER, text)}));
    EXPECT_NE(fresh->errorMessage().find("OvexDB::createObject: The value '" + text +
                                         "' of feature 'freq' is not a decimal integer. "
                                         "failed.\n"),
              std::string::npos);
    // The value comes as an id_d here, though the type declares freq as an integer, so this covers
    // the check on the second kind that is written unquoted.
    EXPECT_FALSE(fresh->updateObject(1, "Word", word,
                                     {FeatureInfo("freq", "", FEATURE_TYPE_ID_D, text)}));
    EXPECT_FALSE(
        fresh->addFeature("Word", word, FeatureInfo("n", "", FEATURE_TYPE_INTEGER, text)));
    EXPECT_FALSE(fresh->addFeature("Word", word, FeatureInfo("m", "", FEATURE_TYPE_ID_D, text)));
    EXPECT_EQ(fresh.client("SELECT count(*), vex_freq FROM word_objects;"), "1|1\n");
    // The count is 6 with note added; n or m would raise it if a refused feature had been entered.
    EXPECT_EQ(fresh.client("SELECT count(*) FROM features;"), "6\n");
    EXPECT_EQ(fresh.client("SELECT count(*) FROM sqlite_master WHERE name = 'word_objects';"),
              "1\n");
  }
}

}  // namespace
