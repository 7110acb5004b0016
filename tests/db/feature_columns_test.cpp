// Adding features to and dropping features from object types that hold
// objects, on SQLite, checked with the plain sqlite3 client.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "fresh_database.h"
#include "infos.h"
#include "object_fixture.h"
#include "sqlite3ovexdb.h"

namespace {

using dbtest::createType;
using dbtest::FreshDatabase;
using dbtest::som;

// T: c (id_d), ab (string), a (integer), in this order of declaration; two
// objects; indices on vex_ab, on vex_a and a unique one on vex_c.
int createT(FreshDatabase& fresh) {
  // The declared order differs on purpose from the order by feature type id, so the columns tell
  // whether a table has been rebuilt: c, ab, a as created here turns into ab, c once a is dropped
  // by a rebuild.
  const std::list<FeatureInfo> features = {FeatureInfo("c", "", FEATURE_TYPE_ID_D, "0"),
                                           FeatureInfo("ab", "", FEATURE_TYPE_STRING, ""),
                                           FeatureInfo("a", "", FEATURE_TYPE_INTEGER, "0")};
  const int t = createType(fresh, "T", features, kWithSingleRangeObjects);
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in a
  // function that returns int. The quote in x'y checks that copying the rows does not damage a
  // text.
  EXPECT_TRUE(fresh->createObject(1, "T", t, som(" { 1-2 } "), kWithSingleRangeObjects,
                                  {FeatureInfo("c", "", FEATURE_TYPE_ID_D, "11"),
                                   FeatureInfo("ab", "", FEATURE_TYPE_STRING, "x'y"),
                                   FeatureInfo("a", "", FEATURE_TYPE_INTEGER, "5")}))
      << fresh->errorMessage();
  EXPECT_TRUE(fresh->createObject(2, "T", t, som(" { 4 } "), kWithSingleRangeObjects,
                                  {FeatureInfo("c", "", FEATURE_TYPE_ID_D, "12"),
                                   FeatureInfo("ab", "", FEATURE_TYPE_STRING, "z"),
                                   FeatureInfo("a", "", FEATURE_TYPE_INTEGER, "6")}));
  EXPECT_TRUE(fresh->createIndex("t_ab_i", "t_objects", std::list<std::string>{"vex_ab"}));
  EXPECT_TRUE(fresh->createIndex("t_a_i", "t_objects", std::list<std::string>{"vex_a"}));
  // Made by the client and not by the engine, so a rebuild can learn of this index only from the
  // database itself. The values 11 and 12 differ, as a unique index requires.
  fresh.client("CREATE UNIQUE INDEX t_c_u ON t_objects (vex_c);");
  return t;
}

// Gives the column names in one line, joined by commas and ended by the client's newline, so the
// expected texts end in a newline too.
std::string columnsOf(FreshDatabase& fresh, const std::string& table) {
  return fresh.client("SELECT group_concat(name, ',') FROM pragma_table_info('" + table + "');");
}

std::string indicesOfT(FreshDatabase& fresh) {
  return fresh.client("SELECT name FROM sqlite_master WHERE type = 'index' "
                      "AND tbl_name = 't_objects' ORDER BY name;");
}

// Lets a test make the rebuild fail after the objects table was dropped.
class FailingRebuildDB : public SQLite3OvexDB {
 public:
  using SQLite3OvexDB::SQLite3OvexDB;
  bool createObjectTypeOT_objects(const std::string& name, eObjectRangeType range_type,
                                  eMonadUniquenessType uniqueness,
                                  const std::list<FeatureInfo>& features) override {
    // Returning false before the base class is called means no new table is created; the caller
    // has to undo what it did up to this point.
    if (fail_rebuild) return false;
    return SQLite3OvexDB::createObjectTypeOT_objects(name, range_type, uniqueness, features);
  }
  // True from the start, so the first drop fails; a test sets it to false to let the same object
  // succeed.
  bool fail_rebuild = true;
};

// The generic SQL forms of the table operations, on SQLite.
class GenericColumnsDB : public SQLite3OvexDB {
 public:
  using SQLite3OvexDB::SQLite3OvexDB;
  // The qualified call runs the base class form in place of the SQLite override. The range type is
  // fixed to single ranges, so use it on types created that way, as createT does.
  bool genericAdd(const std::string& name, int id, const FeatureInfo& feature) {
    return OvexDB::addFeatureToOT_objects(name, id, kWithSingleRangeObjects,
                                          kWithoutUniqueMonads, feature);
  }
  // Reaches the base class form in the same way and works under the same fixed range type. The
  // feature is given by its name alone, without its type.
  bool genericDrop(const std::string& name, const std::string& feature, int id) {
    return OvexDB::dropFeatureFromOT_objects(name, feature, kWithSingleRangeObjects,
                                             kWithoutUniqueMonads, id);
  }
};

TEST(FeatureColumns, AddedFeaturesGiveEveryRowTheirDefault) {
  FreshDatabase fresh;
  const int t = createT(fresh);

  ASSERT_TRUE(fresh->addFeature("T", t, FeatureInfo("note", "", FEATURE_TYPE_STRING, "ab'c")))
      << fresh->errorMessage();
  EXPECT_EQ(fresh.client("SELECT object_id_d, vex_note FROM t_objects ORDER BY 1;"),
            "1|ab'c\n2|ab'c\n");
  // The catalogue keeps the default as raw text, with one quote, whatever escaping the SQL needed.
  EXPECT_EQ(fresh.client("SELECT feature_type_id, default_value FROM features "
                         "WHERE feature_name = 'vex_note';"),
            "1|ab'c\n");

  // A FROM SET column holds the id_d of the default string.
  ASSERT_TRUE(fresh->addFeature(
      "T", t, FeatureInfo("lemma", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "ab'c")))
      << fresh->errorMessage();
  // Both rows share id_d 1: the default is stored once in the set, not once for each object.
  EXPECT_EQ(fresh.client("SELECT vex_lemma FROM t_objects;"), "1\n1\n");
  EXPECT_EQ(fresh.client("SELECT id_d, string_value FROM t_vex_lemma_set;"), "1|ab'c\n");

  ASSERT_TRUE(fresh->addFeature("T", t,
                                FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { 1-3 } ")))
      << fresh->errorMessage();
  ASSERT_TRUE(fresh->addFeature("T", t,
                                FeatureInfo("gap", "", FEATURE_TYPE_SET_OF_MONADS, " { } ")))
      << fresh->errorMessage();
  // A set of monads feature brings a second column with its first monad. For { 1-3 } that is 1;
  // the empty set has no first monad and gets 2100000000.
  EXPECT_EQ(fresh.client("SELECT first_monad_vex_span, first_monad_vex_gap FROM t_objects;"),
            "1|2100000000\n1|2100000000\n");
  std::string compact = fresh.client("SELECT vex_span FROM t_objects WHERE object_id_d = 1;");
  compact.pop_back();  // the client's newline
  // The stored text is decoded and compared as a set, so the test does not depend on how the
  // compact form is written.
  SetOfMonads stored;
  stored.fromCompactString(compact);
  EXPECT_EQ(stored, som(" { 1-3 } "));
  EXPECT_EQ(fresh.client("PRAGMA integrity_check;"), "ok\n");
}

TEST(FeatureColumns, BadDefaultsChangeNothing) {
  FreshDatabase fresh;
  const int t = createT(fresh);
  int pos_enum = 0;
  ASSERT_TRUE(fresh->createEnum("pos_e", pos_enum));
  ASSERT_TRUE(fresh->CreateEnumConst(pos_enum, "pos_e", EnumConstInfo("noun", 1, true)));
  // Taken after the enumeration is created and before the first refused call, so the comparison
  // below covers both refusals.
  const std::string before = columnsOf(fresh, "t_objects");

  fresh->clearLocalError();
  EXPECT_FALSE(fresh->addFeature("T", t, FeatureInfo("pos", "", pos_enum | FEATURE_TYPE_ENUM,
                                                     "adverb")));
  // Both levels leave their text: the inner one names the cause, the outer one the step of
  // addFeature that failed.
  EXPECT_NE(fresh->errorMessage().find(
                "SQLite3OvexDB::addFeatureToOT_objects: Enum constant with name 'adverb' did "
                "not exist.\n"),
            std::string::npos);
  EXPECT_NE(fresh->errorMessage().find("OvexDB::addFeature: addFeatureToOT_objects failed.\n"),
            std::string::npos);

  // An integer default goes into SQL unquoted, so only digits may.
  fresh->clearLocalError();
  EXPECT_FALSE(fresh->addFeature("T", t, FeatureInfo("n", "", FEATURE_TYPE_INTEGER,
                                                     "0; DROP TABLE t_objects")));
  EXPECT_NE(fresh->errorMessage().find("is not a decimal integer."), std::string::npos);

  EXPECT_EQ(columnsOf(fresh, "t_objects"), before);
  EXPECT_EQ(fresh.client("SELECT count(*) FROM t_objects;"), "2\n");
  // A refused feature must not stay in the catalogue either, where it would name a column the
  // table does not have.
  EXPECT_EQ(fresh.client("SELECT count(*) FROM features WHERE feature_name IN "
                         "('vex_pos', 'vex_n');"),
            "0\n");

  // The enumeration default that exists is stored by its value.
  ASSERT_TRUE(fresh->addFeature("T", t, FeatureInfo("pos", "", pos_enum | FEATURE_TYPE_ENUM,
                                                    "noun")))
      << fresh->errorMessage();
  // The constant noun was created with the value 1, and that number, not its name, is what both
  // rows hold.
  EXPECT_EQ(fresh.client("SELECT vex_pos FROM t_objects;"), "1\n1\n");
}

TEST(FeatureColumns, DroppingRebuildsTheTableAndKeepsOtherIndices) {
  FreshDatabase fresh;
  const int t = createT(fresh);
  // Before the drop, the features stand in the order createT declared them.
  ASSERT_EQ(columnsOf(fresh, "t_objects"),
            "object_id_d,first_monad,last_monad,vex_c,vex_ab,vex_a\n");
  // Three of these come from createT; to_fm_i came with the table, and the rebuild has to bring it
  // back too.
  ASSERT_EQ(indicesOfT(fresh), "t_a_i\nt_ab_i\nt_c_u\nto_fm_i\n");

  ASSERT_TRUE(fresh->dropFeature("T", "a", FEATURE_TYPE_INTEGER, t)) << fresh->errorMessage();

  // The rebuilt table lists its features by feature type id.
  EXPECT_EQ(columnsOf(fresh, "t_objects"), "object_id_d,first_monad,last_monad,vex_ab,vex_c\n");
  // The values have to follow their columns to the new order: object 1 had c = 11 and ab = x'y,
  // and now reads x'y before 11.
  EXPECT_EQ(fresh.client("SELECT * FROM t_objects ORDER BY 1;"), "1|1|2|x'y|11\n2|4|4|z|12\n");
  // t_a_i disappears along with the column it covered.
  EXPECT_EQ(indicesOfT(fresh), "t_ab_i\nt_c_u\nto_fm_i\n");
  // The first 26 characters run up to the newline after the index name. They check that the index
  // is still unique, and since createT wrote its statement on one line, the newline shows that the
  // index was created anew.
  EXPECT_EQ(fresh.client("SELECT sql FROM sqlite_master WHERE name = 't_c_u';").substr(0, 26),
            "CREATE UNIQUE INDEX t_c_u\n");
  // No working copy may stay behind under a backup name.
  EXPECT_EQ(fresh.client("SELECT count(*) FROM sqlite_master WHERE name LIKE '%backup%';"), "0\n");
  EXPECT_EQ(fresh.client("SELECT count(*) FROM features WHERE feature_name = 'vex_a';"), "0\n");
  EXPECT_EQ(fresh.client("PRAGMA integrity_check;"), "ok\n");

  // A feature the type does not have is not dropped.
  fresh->clearLocalError();
  EXPECT_FALSE(fresh->dropFeature("T", "a", FEATURE_TYPE_INTEGER, t));
  EXPECT_NE(fresh->errorMessage().find("OvexDB::dropFeature: dropFeatureFromOT_objects failed.\n"),
            std::string::npos);
}

TEST(FeatureColumns, DroppingAStringSetFeatureDropsItsSetTable) {
  FreshDatabase fresh;
  // Multiple ranges add the monads column, and the set feature adds two columns of its own, so the
  // rebuild has more to carry over here than the plain values of T.
  const int w = createType(
      fresh, "W",
      {FeatureInfo("surface", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, ""),
       FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { } ")},
      kWithMultipleRangeObjects);
  ASSERT_TRUE(fresh->createObject(3, "W", w, som(" { 1, 5-6 } "), kWithMultipleRangeObjects,
                                  {FeatureInfo("surface", "", FEATURE_TYPE_STRING |
                                                                  FEATURE_TYPE_FROM_SET, "res"),
                                   FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS,
                                               " { 2 } ")}))
      << fresh->errorMessage();
  ASSERT_TRUE(fresh->dropFeature("W", "surface", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, w))
      << fresh->errorMessage();
  EXPECT_EQ(columnsOf(fresh, "w_objects"),
            "object_id_d,first_monad,last_monad,monads,vex_span,first_monad_vex_span\n");
  // Object 3 covers { 1, 5-6 }, so its first monad is 1 and its last 6; span is { 2 }, so its own
  // first monad is 2.
  EXPECT_EQ(fresh.client("SELECT object_id_d, first_monad, last_monad, first_monad_vex_span "
                         "FROM w_objects;"),
            "3|1|6|2\n");
  // The pattern matches the set table and its index, as both names begin with the column's table
  // prefix.
  EXPECT_EQ(fresh.client("SELECT count(*) FROM sqlite_master WHERE name LIKE 'w_vex_surface%';"),
            "0\n");
  EXPECT_EQ(fresh.client("PRAGMA integrity_check;"), "ok\n");
}

TEST(FeatureColumns, AStringSetFeatureAddedAgainStartsFromItsNewSet) {
  FreshDatabase fresh;
  const FeatureInfo lemma("lemma", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "b");
  const int w = createType(fresh, "W", {lemma}, kWithSingleRangeObjects);
  const auto withLemma = [](const std::string& text) {
    return std::list<FeatureInfo>{
        FeatureInfo("lemma", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, text)};
  };
  // The order matters: a takes id_d 1 and b takes 2 in the first set. In the new set the default b
  // comes first, so an id_d remembered from the old set would be wrong for both texts.
  ASSERT_TRUE(fresh->createObject(1, "W", w, som(" { 1 } "), kWithSingleRangeObjects,
                                  withLemma("a")));
  ASSERT_TRUE(fresh->createObject(2, "W", w, som(" { 2 } "), kWithSingleRangeObjects,
                                  withLemma("b")));
  ASSERT_TRUE(fresh->dropFeature("W", "lemma", lemma.getType(), w)) << fresh->errorMessage();

  // The new set table starts empty: neither the default nor a later string
  // may take an id_d the dropped set had given.
  ASSERT_TRUE(fresh->addFeature("W", w, lemma)) << fresh->errorMessage();
  ASSERT_TRUE(fresh->createObject(3, "W", w, som(" { 3 } "), kWithSingleRangeObjects,
                                  withLemma("a")))
      << fresh->errorMessage();
  // The left join keeps an object whose id_d has no row in the set and shows it with an empty
  // text, so a stale id_d fails the comparison. Object 1 held a before the drop and now has the
  // default b.
  EXPECT_EQ(fresh.client("SELECT o.object_id_d, s.string_value FROM w_objects o "
                         "LEFT JOIN w_vex_lemma_set s ON s.id_d = o.vex_lemma ORDER BY 1;"),
            "1|b\n2|b\n3|a\n");
}

TEST(FeatureColumns, AFailedRebuildLeavesTheOriginalTable) {
  FreshDatabase fresh;
  const int t = createT(fresh);
  const std::string columns = columnsOf(fresh, "t_objects");
  const std::string rows = fresh.client("SELECT * FROM t_objects ORDER BY 1;");
  const std::string indices = indicesOfT(fresh);
  // A second connection to the same file. The checks through fresh therefore see what was really
  // written, not what db holds in memory.
  FailingRebuildDB db(fresh.path(), "");

  // No transaction open: the rebuild runs in one of its own.
  EXPECT_FALSE(db.dropFeatureFromOT_objects("T", "a", kWithSingleRangeObjects,
                                            kWithoutUniqueMonads, t));
  // The message names the step that was made to fail, so the false above has the intended cause.
  EXPECT_NE(db.errorMessage().find(
                "SQLite3OvexDB::dropFeatureFromOT_objects: createObjectTypeOT_objects failed.\n"),
            std::string::npos);
  EXPECT_EQ(columnsOf(fresh, "t_objects"), columns);
  EXPECT_EQ(fresh.client("SELECT * FROM t_objects ORDER BY 1;"), rows);
  EXPECT_EQ(indicesOfT(fresh), indices);
  EXPECT_EQ(fresh.client("SELECT count(*) FROM sqlite_master WHERE name LIKE '%backup%';"), "0\n");
  ASSERT_TRUE(db.beginTransaction());  // none was left open
  ASSERT_TRUE(db.abortTransaction());

  // Inside the caller's transaction: the table is back as it was and the
  // caller's own work goes on.
  ASSERT_TRUE(db.beginTransaction());
  // Work of the caller that is not yet committed: undoing the rebuild by ending the whole
  // transaction would lose this object.
  ASSERT_TRUE(db.createObject(3, "T", t, som(" { 9 } "), kWithSingleRangeObjects,
                              {FeatureInfo("c", "", FEATURE_TYPE_ID_D, "13"),
                               FeatureInfo("ab", "", FEATURE_TYPE_STRING, "w"),
                               FeatureInfo("a", "", FEATURE_TYPE_INTEGER, "7")}))
      << db.errorMessage();
  EXPECT_FALSE(db.dropFeatureFromOT_objects("T", "a", kWithSingleRangeObjects,
                                            kWithoutUniqueMonads, t));
  // The commit has to succeed after the failed drop, so the caller's transaction must still be
  // open here.
  ASSERT_TRUE(db.commitTransaction());
  EXPECT_EQ(columnsOf(fresh, "t_objects"), columns);
  // The earlier rows are unchanged and object 3 follows: monads 9 to 9, then c = 13, ab = w and a
  // = 7 in the declared order.
  EXPECT_EQ(fresh.client("SELECT * FROM t_objects ORDER BY 1;"), rows + "3|9|9|13|w|7\n");
  EXPECT_EQ(indicesOfT(fresh), indices);
  EXPECT_EQ(fresh.client("SELECT count(*) FROM sqlite_master WHERE name LIKE '%backup%';"), "0\n");

  // With the failure gone, the same drop goes through.
  db.fail_rebuild = false;
  ASSERT_TRUE(db.dropFeatureFromOT_objects("T", "a", kWithSingleRangeObjects,
                                           kWithoutUniqueMonads, t))
      << db.errorMessage();
  // The new order of ab before c shows that this time the table really was rebuilt.
  EXPECT_EQ(columnsOf(fresh, "t_objects"), "object_id_d,first_monad,last_monad,vex_ab,vex_c\n");
}

TEST(FeatureColumns, GenericSqlFormsAddWithDefaultAndIndexAndDropTheColumn) {
  FreshDatabase fresh;
  const int t = createT(fresh);
  GenericColumnsDB db(fresh.path(), "");
  const FeatureInfo n("n", "", FEATURE_TYPE_INTEGER | FEATURE_TYPE_WITH_INDEX, "5");
  ASSERT_TRUE(db.genericAdd("T", t, n)) << db.errorMessage();
  EXPECT_EQ(fresh.client("SELECT vex_n FROM t_objects;"), "5\n5\n");
  // The index comes from the FEATURE_TYPE_WITH_INDEX flag in the type of n; nothing here asks for
  // it separately.
  EXPECT_EQ(fresh.client("SELECT count(*) FROM sqlite_master WHERE name = 't_vex_n_i';"), "1\n");

  // genericAdd worked on the objects table alone, so the feature is entered in a call of its own
  // before it is dropped.
  ASSERT_TRUE(db.createFeature("T", t, n)) << db.errorMessage();
  // SQLite refuses to drop a column that an index still covers, so the index has to go first.
  ASSERT_TRUE(fresh.client("DROP INDEX t_vex_n_i;").empty());
  ASSERT_TRUE(db.genericDrop("T", "n", t)) << db.errorMessage();
  // The remaining columns keep their declared order, c before ab, unlike after the rebuild in the
  // SQLite form.
  EXPECT_EQ(columnsOf(fresh, "t_objects"),
            "object_id_d,first_monad,last_monad,vex_c,vex_ab,vex_a\n");
  // A feature the type never had gives false, as it does through dropFeature.
  EXPECT_FALSE(db.genericDrop("T", "nothing", t));
}

}  // namespace
