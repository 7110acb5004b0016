// Bulk creation of objects on SQLite: the row text of one object, string-set
// features stored once per distinct string, the catalogue upkeep, and the
// monad index table.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "fresh_database.h"
#include "infos.h"
#include "inst_object.h"
#include "korpex_exception.h"
#include "object_fixture.h"
#include "ovex_value.h"
#include "string_list.h"
#include "thrown_text.h"

namespace {

using dbtest::bounds;
using dbtest::createType;
using dbtest::FreshDatabase;
using dbtest::ObjectList;
using dbtest::som;

OvexValue listValue(const std::vector<long>& items) {
  IntegerList* list = new IntegerList();
  for (long item : items) list->append(item);
  return OvexValue(kEVListOfInteger, list);
}

TEST(SQLite3BulkCreate, StringSetFeaturesStoreEachDistinctStringOnce) {
  FreshDatabase fresh;
  int pos_enum = 0;
  ASSERT_TRUE(fresh->createEnum("pos_e", pos_enum));
  ASSERT_TRUE(fresh->CreateEnumConst(pos_enum, "pos_e", EnumConstInfo("noun", 1, true)));
  ASSERT_TRUE(fresh->CreateEnumConst(pos_enum, "pos_e", EnumConstInfo("verb", 2, false)));
  const std::list<FeatureInfo> features = {
      FeatureInfo("freq", "", FEATURE_TYPE_INTEGER, "0"),
      FeatureInfo("surface", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, ""),
      FeatureInfo("pos", "", pos_enum | FEATURE_TYPE_ENUM, "noun")};
  const int word = createType(fresh, "Word", features, kWithSingleRangeObjects);

  const char* const surfaces[] = {"in", "principio", "in", "erat", "verbum", "erat"};
  ObjectList objects;
  for (int n = 0; n < 6; ++n) {
    objects.add(10 + n, som(" { " + std::to_string(n + 1) + " } "),
                {OvexValue(kEVInteger, int64_t{n}), OvexValue(std::string(surfaces[n])),
                 OvexValue(kEVEnum, int64_t{1 + n % 2})});
  }
  int count = 0;
  ASSERT_TRUE(fresh->beginTransaction());
  ASSERT_TRUE(fresh->createObjects("Word", word, features, objects.list(),
                                   kWithSingleRangeObjects, count))
      << fresh->errorMessage();
  ASSERT_TRUE(fresh->commitTransaction());

  EXPECT_EQ(count, 6);
  EXPECT_EQ(fresh.client("SELECT id_d, string_value FROM word_vex_surface_set ORDER BY id_d;"),
            "1|in\n2|principio\n3|erat\n4|verbum\n");
  EXPECT_EQ(fresh.client("SELECT object_id_d, first_monad, last_monad, vex_freq, vex_surface, "
                         "vex_pos FROM word_objects ORDER BY 1;"),
            "10|1|1|0|1|1\n11|2|2|1|2|2\n12|3|3|2|1|1\n13|4|4|3|3|2\n14|5|5|4|4|1\n"
            "15|6|6|5|3|2\n");
  EXPECT_EQ(bounds(fresh, "word"), "1|6|1\n");
  int next = 0;
  ASSERT_TRUE(fresh->getNextObjectID_D(next));
  EXPECT_EQ(next, 16);
}

// The rows of a bulk creation are those createObjectsOT_objects writes for
// each object on its own, whether a string is new, met earlier in the call
// or cached by an earlier call. (A string-set insert reads the row id from
// the SQLite connection itself, so texts are compared only for batches of
// known strings; the others are compared by what they stored.)
TEST(SQLite3BulkCreate, BulkRowsAreTheRowsOfSingleObjects) {
  const std::list<FeatureInfo> features = {
      FeatureInfo("freq", "", FEATURE_TYPE_INTEGER, "0"),
      FeatureInfo("Surface", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, ""),
      FeatureInfo("head", "", FEATURE_TYPE_ID_D, "0")};
  const struct {
    std::vector<const char*> surfaces;
    bool recorded;
  } batches[] = {{{"in", "principio", "in"}, false},
                 {{"principio", "in"}, true},
                 {{"erat", "in", "ver'bum", "erat"}, false}};

  FreshDatabase bulk, single;
  const int bulk_word = createType(bulk, "Word", features, kWithSingleRangeObjects);
  const int single_word = createType(single, "Word", features, kWithSingleRangeObjects);
  ASSERT_EQ(bulk_word, single_word);
  int id_d = 1;
  for (const auto& batch : batches) {
    ObjectList objects;
    for (const char* surface : batch.surfaces) {
      objects.add(id_d, som(" { " + std::to_string(id_d) + "-" + std::to_string(id_d + 1) + " } "),
                  {OvexValue(kEVInteger, int64_t{-id_d}), OvexValue(std::string(surface)),
                   OvexValue(kEVID_D, int64_t{id_d * 100})});
      ++id_d;
    }
    RecordingConnection* bulk_recorder = batch.recorded ? &bulk->startRecording() : nullptr;
    int count = 0;
    ASSERT_TRUE(bulk->createObjects("Word", bulk_word, features, objects.list(),
                                    kWithSingleRangeObjects, count))
        << bulk->errorMessage();
    RecordingConnection* single_recorder =
        batch.recorded ? &single->startRecording() : nullptr;
    for (const InstObject* object : objects.list()) {
      SetOfMonads monads;
      object->getMonads(monads);
      ASSERT_TRUE(single->createObjectsOT_objects("word", single_word, *object, monads,
                                                  kWithSingleRangeObjects, features))
          << single->errorMessage();
    }
    if (batch.recorded) {
      std::vector<std::string> bulk_rows;
      for (const std::string& s : bulk_recorder->statements()) {
        if (s.find("word_objects(") != std::string::npos) bulk_rows.push_back(s);
      }
      EXPECT_EQ(bulk_rows, single_recorder->statements());
      EXPECT_EQ(bulk_rows.size(), batch.surfaces.size());
      bulk->stopRecording();
      single->stopRecording();
    }
  }
  EXPECT_EQ(bulk.client("SELECT * FROM word_vex_surface_set ORDER BY id_d;"),
            "1|in\n2|principio\n3|erat\n4|ver'bum\n");
  EXPECT_EQ(single.client("SELECT * FROM word_vex_surface_set ORDER BY id_d;"),
            bulk.client("SELECT * FROM word_vex_surface_set ORDER BY id_d;"));
  const std::string rows = "SELECT object_id_d, first_monad, last_monad, vex_freq, "
                           "vex_surface, vex_head FROM word_objects ORDER BY 1;";
  EXPECT_EQ(bulk.client(rows), single.client(rows));
  EXPECT_EQ(bulk.client(rows), "1|1|2|-1|1|100\n2|2|3|-2|2|200\n3|3|4|-3|1|300\n"
                               "4|4|5|-4|2|400\n5|5|6|-5|1|500\n"
                               "6|6|7|-6|3|600\n7|7|8|-7|1|700\n8|8|9|-8|4|800\n"
                               "9|9|10|-9|3|900\n");
}

TEST(SQLite3BulkCreate, OneRowIsOneInsertWithoutBlanks) {
  FreshDatabase fresh;
  const std::list<FeatureInfo> w_features = {FeatureInfo("pos", "", FEATURE_TYPE_INTEGER, "0"),
                                             FeatureInfo("surface", "", FEATURE_TYPE_STRING, "")};
  const int w = createType(fresh, "w", w_features, kWithSingleRangeObjects);
  const std::list<FeatureInfo> p_features = {
      FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { } "),
      FeatureInfo("refs", "", FEATURE_TYPE_LIST_OF_ID_D, ""),
      FeatureInfo("head", "", FEATURE_TYPE_ID_D, "0")};
  const int p = createType(fresh, "p", p_features, kWithMultipleRangeObjects);
  const std::list<FeatureInfo> m_features = {
      FeatureInfo("refs", "", FEATURE_TYPE_LIST_OF_INTEGER, "")};
  const int m = createType(fresh, "m", m_features, kWithSingleMonadObjects);

  ObjectList objects;
  objects.add(7, som(" { 3-5 } "),
              {OvexValue(kEVInteger, int64_t{12}), OvexValue(std::string("wa'y"))});
  objects.add(8, som(" { 1-2, 6 } "),
              {OvexValue(som(" { } ")), listValue({1, 2, 3}), OvexValue(kEVID_D, int64_t{7})});
  objects.add(9, som(" { 4 } "), {listValue({})});
  objects.add(10, som(" { 4 } "), {listValue({5})});
  std::list<InstObject*>::const_iterator object = objects.list().begin();

  struct Case {
    const char* type;
    int id;
    eObjectRangeType range_type;
    const std::list<FeatureInfo>* features;
    std::string sql;
  } const cases[] = {
      {"w", w, kWithSingleRangeObjects, &w_features,
       "INSERT INTO w_objects(object_id_d,first_monad,last_monad,vex_pos,vex_surface)"
       "VALUES(7,3,5,12,'wa''y');"},
      {"p", p, kWithMultipleRangeObjects, &p_features,
       "INSERT INTO p_objects(object_id_d,first_monad,last_monad,monads,vex_span,"
       "first_monad_vex_span,vex_refs,vex_head)VALUES(8,1,6,'" +
           som(" { 1-2, 6 } ").toCompactString() + "','" + SetOfMonads().toCompactString() +
           "',2100000000,' 1 2 3 ',7);"},
      {"m", m, kWithSingleMonadObjects, &m_features,
       "INSERT INTO m_objects(object_id_d,first_monad,vex_refs)VALUES(9,4,'');"},
      {"m", m, kWithSingleMonadObjects, &m_features,
       "INSERT INTO m_objects(object_id_d,first_monad,vex_refs)VALUES(10,4,' 5 ');"},
  };
  for (const Case& c : cases) {
    SetOfMonads monads;
    (*object)->getMonads(monads);
    RecordingConnection& recorder = fresh->startRecording();
    ASSERT_TRUE(fresh->createObjectsOT_objects(c.type, c.id, **object, monads, c.range_type,
                                               *c.features))
        << fresh->errorMessage();
    EXPECT_EQ(recorder.statements(), std::vector<std::string>({c.sql}));
    fresh->stopRecording();
    ++object;
  }
  EXPECT_EQ(fresh.client("SELECT vex_surface FROM w_objects;"), "wa'y\n");
  EXPECT_EQ(fresh.client("SELECT vex_refs FROM m_objects ORDER BY object_id_d;"), "\n 5 \n");
}

// A failing row stops the call. The rows before it stay unless their
// transaction is rolled back; the catalogue upkeep runs for them alone, so
// it goes with them in a rollback.
TEST(SQLite3BulkCreate, CountsAddUpAndAFailureKeepsTheUpkeepOfTheRowsBeforeIt) {
  FreshDatabase fresh;
  const int word = createType(fresh, "Word", {}, kWithSingleRangeObjects,
                              kHavingUniqueFirstMonads);
  ObjectList objects;
  objects.add(1, som(" { 1 } "));
  objects.add(2, som(" { 2-3 } "));
  objects.add(3, som(" { 1-4 } "));  // the first monad again: the third row fails
  const struct {
    bool rolled_back;
    const char* rows;
    const char* bounds;
    const char* sequence;
  } cases[] = {
      {true, "0\n", "2100000000|0|0\n", "0\n"},
      {false, "2\n", "1|3|2\n", "2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rolled_back ? "rolled back" : "without a transaction");
    fresh->clearLocalError();
    if (c.rolled_back) {
      ASSERT_TRUE(fresh->beginTransaction());
    }
    int count = 5;
    EXPECT_FALSE(fresh->createObjects("Word", word, {}, objects.list(),
                                      kWithSingleRangeObjects, count));
    if (c.rolled_back) {
      ASSERT_TRUE(fresh->abortTransaction());
    }
    EXPECT_EQ(count, 7);
    EXPECT_NE(fresh->errorMessage().find(
                  "SQLite3OvexDB::createObjects: creating data in OT_objects failed.\n"),
              std::string::npos);
    EXPECT_EQ(fresh.client("SELECT count(*) FROM word_objects;"), c.rows);
    EXPECT_EQ(bounds(fresh, "word"), c.bounds);
    EXPECT_EQ(fresh.client("SELECT sequence_value FROM sequence_0;"), c.sequence);
  }

  // An empty list writes nothing and still raises the sequence to 1.
  FreshDatabase other;
  const int other_word = createType(other, "Word", {}, kWithSingleRangeObjects);
  int count = 4;
  ASSERT_TRUE(other->createObjects("Word", other_word, {}, {}, kWithSingleRangeObjects, count));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(bounds(other, "word"), "2100000000|0|0\n");
  int next = 0;
  ASSERT_TRUE(other->getNextObjectID_D(next));
  EXPECT_EQ(next, 1);

  // The largest id_d there is: stored, and the sequence stops below it.
  ObjectList last;
  last.add(2147483647, som(" { 9 } "));
  ASSERT_TRUE(other->createObjects("Word", other_word, {}, last.list(), kWithSingleRangeObjects,
                                   count))
      << other->errorMessage();
  EXPECT_EQ(other.client("SELECT max(object_id_d) FROM word_objects;"), "2147483647\n");
  EXPECT_EQ(other.client("SELECT sequence_value FROM sequence_0;"), "2147483646\n");
}

TEST(SQLite3BulkCreate, AListFeatureWithAnotherKindOfValueThrows) {
  FreshDatabase fresh;
  const std::list<FeatureInfo> features = {
      FeatureInfo("refs", "", FEATURE_TYPE_LIST_OF_INTEGER, "")};
  const int m = createType(fresh, "m", features, kWithSingleMonadObjects);
  ObjectList objects;
  objects.add(1, som(" { 1 } "), {listValue({1})});
  objects.add(2, som(" { 2 } "), {OvexValue(kEVInteger, int64_t{3})});
  int count = 0;
  EXPECT_THROW_TEXT(
      fresh->createObjects("m", m, features, objects.list(), kWithSingleMonadObjects, count),
      KorpexException, "pValue's getKind() is neither kEVListOfInteger nor kEVListOfID_D");
  // The row before the throwing one stays, and the catalogue says so.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(fresh.client("SELECT object_id_d FROM m_objects;"), "1\n");
  EXPECT_EQ(bounds(fresh, "m"), "1|1|1\n");
}

TEST(SQLite3BulkCreate, MonadIndexTableIsCreatedReplacedAndDropped) {
  FreshDatabase fresh;
  createType(fresh, "Word", {}, kWithSingleRangeObjects);
  ASSERT_TRUE(fresh->createMonadIndexOnOTObjects("Word")) << fresh->errorMessage();
  ASSERT_TRUE(fresh->createMonadIndexOnOTObjects("Word")) << fresh->errorMessage();
  EXPECT_EQ(fresh.client("SELECT sql FROM sqlite_master WHERE name = 'word_monad_index';"),
            "CREATE VIRTUAL TABLE word_monad_index USING rtree(\n   id,\n   first_monad,\n"
            "   last_monad)\n");
  ASSERT_TRUE(fresh->dropMonadIndexOnOTObjects("Word"));
  EXPECT_EQ(fresh.client("SELECT count(*) FROM sqlite_master WHERE name LIKE 'word_monad%';"),
            "0\n");

  fresh->clearLocalError();
  EXPECT_FALSE(fresh->dropMonadIndexOnOTObjects("Word"));
  EXPECT_NE(fresh->errorMessage().find(
                "SQLite3OvexDB::dropMonadIndexOnOTObjects: Query '\nDROP TABLE word_monad_index\n"
                "' failed.\n"),
            std::string::npos);
}

}  // namespace
