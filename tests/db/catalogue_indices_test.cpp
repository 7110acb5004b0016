// Indices of objects tables: which are made, under which names, and what a
// failed or repeated creation reports.
#include <gtest/gtest.h>

#include <string>

#include "fresh_database.h"
#include "infos.h"

namespace {

using dbtest::FreshDatabase;

std::string indicesOf(FreshDatabase& fresh, const std::string& table) {
  return fresh.client("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '" +
                      table + "' AND name NOT LIKE 'sqlite_%' ORDER BY name;");
}

TEST(CatalogueIndices, ObjectsIndexFollowsUniqueness) {
  const struct {
    eMonadUniquenessType uniqueness;
    const char* index;
    const char* sql;
  } cases[] = {
      {kWithoutUniqueMonads, "wo_fm_i\n", "CREATE INDEX wo_fm_i\nON w_objects\n(first_monad)\n"},
      {kHavingUniqueFirstMonads, "wo_id_d_i\n",
       "CREATE INDEX wo_id_d_i\nON w_objects\n(object_id_d)\n"},
      {kHavingUniqueFirstAndLastMonads, "wo_id_d_i\n",
       "CREATE INDEX wo_id_d_i\nON w_objects\n(object_id_d)\n"},
  };
  for (const auto& c : cases) {
    FreshDatabase fresh;
    int id = 0;
    ASSERT_TRUE(fresh->createObjectType("W", {}, kWithSingleRangeObjects, c.uniqueness, id));
    EXPECT_EQ(indicesOf(fresh, "w_objects"), c.index);
    // The stored text ends in the statement's own newline.
    EXPECT_EQ(fresh.client("SELECT sql FROM sqlite_master WHERE name LIKE 'wo_%';"),
              std::string(c.sql) + "\n");
  }
}

TEST(CatalogueIndices, OnlyIndexedNonEnumerationFeaturesGetAnIndex) {
  FreshDatabase fresh;
  int pos = 0;
  ASSERT_TRUE(fresh->createEnum("pos", pos));
  ASSERT_TRUE(fresh->CreateEnumConst(pos, "pos", EnumConstInfo("noun", 0, true)));
  int id = 0;
  ASSERT_TRUE(fresh->createObjectType(
      "word",
      {FeatureInfo("lemma", "", FEATURE_TYPE_STRING | FEATURE_TYPE_WITH_INDEX, ""),
       FeatureInfo("count", "", FEATURE_TYPE_INTEGER, "0"),
       FeatureInfo("pos", "", pos | FEATURE_TYPE_ENUM | FEATURE_TYPE_WITH_INDEX, "noun")},
      kWithSingleRangeObjects, kWithoutUniqueMonads, id))
      << fresh->errorMessage();
  EXPECT_EQ(indicesOf(fresh, "word_objects"), "word_vex_lemma_i\nwordo_fm_i\n");
  EXPECT_EQ(fresh.client("SELECT sql FROM sqlite_master WHERE name = 'word_vex_lemma_i';"),
            "CREATE INDEX word_vex_lemma_i\nON word_objects\n(vex_lemma)\n\n");
}

TEST(CatalogueIndices, DropThenCreateAgainAndTwiceFails) {
  FreshDatabase fresh;
  int id = 0;
  ASSERT_TRUE(fresh->createObjectType(
      "word", {FeatureInfo("lemma", "", FEATURE_TYPE_STRING | FEATURE_TYPE_WITH_INDEX, "")},
      kWithSingleRangeObjects, kWithoutUniqueMonads, id));

  // The SQLite database has no monad index here: dropping still succeeds
  // and says so in the error text.
  ASSERT_TRUE(fresh->dropIndicesOnObjectType("word"));
  EXPECT_NE(fresh->errorMessage().find(
                "OvexDB::dropIndicesOnOTObjects: Dropping monad index on OT_objects. failed.\n"),
            std::string::npos)
      << fresh->errorMessage();
  EXPECT_EQ(indicesOf(fresh, "word_objects"), "");

  ASSERT_TRUE(fresh->createIndicesOnObjectType("Word")) << fresh->errorMessage();
  EXPECT_EQ(indicesOf(fresh, "word_objects"), "word_vex_lemma_i\nwordo_fm_i\n");

  // A second time the indices exist already: the objects-table index fails,
  // which the error text shows, but creating indices on the type succeeds
  // (a fresh type has its indices from its creation).
  fresh->clearLocalError();
  EXPECT_FALSE(fresh->createIndicesOnOTObjects("word"));
  EXPECT_TRUE(fresh->createIndicesOnObjectType("word"));
  EXPECT_NE(fresh->errorMessage().find("OvexDB::createIndex: Query '\nCREATE INDEX wordo_fm_i\n"),
            std::string::npos);

  fresh->clearLocalError();
  EXPECT_FALSE(fresh->createIndicesOnObjectType("phrase"));
  EXPECT_NE(fresh->errorMessage().find("OvexDB::createIndicesOnObjectType: getting range type of "
                                       "object type phrase failed.\n"),
            std::string::npos);
}

TEST(CatalogueIndices, TransactionsDoNotNest) {
  FreshDatabase fresh;
  ASSERT_TRUE(fresh->beginTransaction());
  EXPECT_FALSE(fresh->beginTransaction());
  int id = 0;
  ASSERT_TRUE(fresh->createEnum("inner", id));
  ASSERT_TRUE(fresh->commitTransaction());
  EXPECT_EQ(fresh.client("SELECT enum_name FROM enumerations;"), "inner\n");
  EXPECT_EQ(fresh->getBackendName(), "SQLite3");
}

}  // namespace
