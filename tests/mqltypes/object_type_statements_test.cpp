// The object-type and index statements built directly (as the parser builds
// them) and driven through their steps on a real database: what the plain
// sqlite3 client sees afterwards, their compiler-error texts, the refusal of
// names that are no identifiers, and UPDATE OBJECT TYPE's transaction.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mql_env_fixture.h"
#include "mql_feature_update.h"
#include "mql_index_statements.h"
#include "mql_object_type_statements.h"
#include "mql_statement.h"
#include "mql_types.h"
#include "object_fixture.h"
#include "sqlite3ovexdb.h"

namespace {

using mqltest::EnvOnFreshDatabase;

// Each test hands a statement its heap-allocated names, types and expressions, and nothing in the
// tests deletes them afterwards. The run function takes the statement through its steps and names
// the first one that does not pass. Tests then compare that name, the message text taken from the
// fixture, and what a separate client reads from the database file. UpdateWithObjects adds a type
// with two stored objects, so that column changes can be checked against real values, and BoomDB
// makes one item of an update fail on demand. Messages pile up between calls of takeErrors, so its
// place in a test matters.
std::string* str(const std::string& s) { return new std::string(s); }

// The steps in the pipeline's order; the first that does not pass, or
// "passed".
std::string run(Statement& statement) {
  // Two kinds of failure are kept apart. A step that returns false had trouble with the database
  // and gives a name ending in ": database"; a step that returns true but clears bResult has
  // refused the statement itself. For weed only bResult is looked at. The order matters, since a
  // test expecting "weed" also proves that symbol was not reached.
  bool bResult = true;
  statement.weed(bResult);
  if (!bResult) return "weed";
  if (!statement.symbol(bResult)) return "symbol: database";
  if (!bResult) return "symbol";
  if (!statement.type(bResult)) return "type: database";
  if (!bResult) return "type";
  if (!statement.monads(bResult)) return "monads: database";
  if (!bResult) return "monads";
  return statement.exec() ? "passed" : "exec: database";
}

// Declarations as the parser chains them: the last written at the head.
FeatureDeclaration* declare(FeatureDeclaration* before, const std::string& name, MQLType* type,
                            Expression* value = nullptr) {
  // The new node points back at the one before it, so declaring "i" and then "d" gives the chain
  // d, i. A null value means that no default was written.
  return new FeatureDeclaration(str(name), type, value, false, before);
}

// Every test gets its own fixture and so starts on a fresh database; types made in one test are
// not there in the next.
class ObjectTypeStatements : public ::testing::Test {
 protected:
  MQLExecEnv* env() { return fixture.env(); }
  std::string client(const std::string& sql) { return fixture.fresh().client(sql); }

  // Builds and runs one CREATE OBJECT TYPE and returns the result of run. The statement is gone
  // when this returns, but its messages can still be fetched with takeErrors. A null features
  // pointer makes a type without features of its own.
  std::string create(const std::string& name, FeatureDeclaration* features,
                     eObjectRangeType range = kWithMultipleRangeObjects,
                     eMonadUniquenessType uniqueness = kWithoutUniqueMonads,
                     bool if_not_exists = false) {
    CreateObjectTypeStatement statement(env(), str(name), range, uniqueness, features,
                                        if_not_exists);
    return run(statement);
  }

  EnvOnFreshDatabase fixture;
};

TEST_F(ObjectTypeStatements, CreateStoresEveryFeatureTypeAsDeclared) {
  // The enumeration has to exist before the type is created, because an unknown one stops the
  // statement at symbol.
  fixture.createEnum("pos", {{"noun", 1}, {"verb", 2}});
  FeatureDeclaration* d = nullptr;
  d = declare(d, "i", new MQLType(kInteger, true));
  d = declare(d, "d", new MQLType(kID_D, false));
  // The quote inside the default must survive its way into the SQL: the features table below has
  // to give back x'y unchanged.
  d = declare(d, "s", new MQLType(kString, false, false), new Expression(str("x'y"), kExprString));
  d = declare(d, "sfs", new MQLType(kString, true, true));
  d = declare(d, "a", new MQLType(kASCII, false, true));
  d = declare(d, "afs", new MQLType(kASCII, true, false));
  // The default is an identifier naming a constant of the enumeration. The features table keeps
  // the word verb, not the constant's value 2.
  d = declare(d, "p", new MQLType(str("pos"), false, false),
              new Expression(str("verb"), kExprIdentifier));
  d = declare(d, "lp", new MQLType(str("pos"), true, false));
  d = declare(d, "li", new MQLType(kListOfInteger));
  d = declare(d, "ld", new MQLType(kListOfID_D));
  d = declare(d, "som", new MQLType(kWithSingleRangeObjects));
  ASSERT_EQ(create("Word", d, kWithSingleRangeObjects, kHavingUniqueFirstMonads), "passed")
      << fixture.takeErrors() << fixture.db().errorMessage();

  // The columns follow the declarations from the last to the first; unique
  // first monads make first_monad the key.
  EXPECT_EQ(client("PRAGMA table_info(word_objects);"),
            "0|object_id_d|INT|1||0\n"
            "1|first_monad|INTEGER|1||1\n"
            "2|last_monad|INT|1||0\n"
            "3|vex_som|TEXT|1||0\n"
            "4|first_monad_vex_som|INT|1||0\n"
            "5|vex_ld|TEXT|1||0\n"
            "6|vex_li|TEXT|1||0\n"
            "7|vex_lp|TEXT|1||0\n"
            "8|vex_p|INT|1||0\n"
            "9|vex_afs|INT|1||0\n"
            "10|vex_a|TEXT|1||0\n"
            "11|vex_sfs|INT|1||0\n"
            "12|vex_s|TEXT|1||0\n"
            "13|vex_d|INT|1||0\n"
            "14|vex_i|INT|1||0\n");
  // The type numbers add up from their parts: a plain string is 1, FROM SET adds 512 and an index
  // adds 256, so sfs is 1 + 512 + 256 = 769. A list adds 8 to its element type, as in 3 + 8 = 11
  // for ld and 65540 + 8 = 65548 for lp. Where no default was written, integers and id_ds get 0
  // and the set of monads gets an empty set. The row vex_self was not declared here; it comes with
  // the type and is the one marked as computed.
  EXPECT_EQ(client("SELECT feature_name, feature_type_id, default_value, computed FROM features "
                   "ORDER BY feature_name;"),
            "vex_a|258||N\n"
            "vex_afs|514||N\n"
            "vex_d|3|0|N\n"
            "vex_i|256|0|N\n"
            "vex_ld|11||N\n"
            "vex_li|8||N\n"
            "vex_lp|65548||N\n"
            "vex_p|65540|verb|N\n"
            "vex_s|1|x'y|N\n"
            "vex_self|3|0|Y\n"
            "vex_sfs|769||N\n"
            "vex_som|5| {  } |N\n");
  // The name is stored in lower case although the statement said Word.
  EXPECT_EQ(client("SELECT object_type_name, object_type_flags FROM object_types;"), "word|9\n");
}

// Creates one type for each combination and reads back the stored flags and the monad columns,
// which together decide how objects of the type are kept.
TEST_F(ObjectTypeStatements, RangeAndUniquenessClausesGiveTheirFlagsAndColumns) {
  struct Case {
    const char* name;
    eObjectRangeType range;
    eMonadUniquenessType uniqueness;
    const char* flags;
    const char* monad_columns;
  };
  // The flags are sums: t1 is 1 for single range plus 8 for unique first monads, giving 9. Unique
  // first and last monads give 16 in t3, yet t2 has 10, which does not contain 16. An object of
  // one monad has the same first and last monad, so uniqueness of the first says it all, and the
  // table has no last_monad column. Only the multiple-range types have a monads column.
  const Case cases[] = {
      {"t0", kWithMultipleRangeObjects, kWithoutUniqueMonads, "0", "first_monad|last_monad|monads"},
      {"t1", kWithSingleRangeObjects, kHavingUniqueFirstMonads, "9", "first_monad|last_monad"},
      {"t2", kWithSingleMonadObjects, kHavingUniqueFirstAndLastMonads, "10", "first_monad"},
      {"t3", kWithMultipleRangeObjects, kHavingUniqueFirstAndLastMonads, "16",
       "first_monad|last_monad|monads"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(create(c.name, nullptr, c.range, c.uniqueness), "passed") << c.name;
    EXPECT_EQ(client(std::string("SELECT object_type_flags FROM object_types WHERE "
                                 "object_type_name = '") + c.name + "';"),
              std::string(c.flags) + "\n")
        << c.name;
    // With no features declared, the columns left after object_id_d are exactly the monad columns,
    // in table order.
    EXPECT_EQ(client(std::string("SELECT group_concat(name, '|') FROM pragma_table_info('") +
                     c.name + "_objects') WHERE name != 'object_id_d';"),
              std::string(c.monad_columns) + "\n")
        << c.name;
  }
}

TEST_F(ObjectTypeStatements, ExistingAndMissingTypes) {
  ASSERT_EQ(create("Word", declare(nullptr, "f", new MQLType(kInteger, false))), "passed");
  // The CREATE TABLE text is kept so that a later comparison shows any change to the columns, not
  // just whether the table is there.
  const std::string table = client("SELECT sql FROM sqlite_master WHERE name = 'word_objects';");

  // Type names are compared without regard to case, so word collides with Word. The message
  // repeats the name as this statement spelled it.
  EXPECT_EQ(create("word", nullptr), "symbol");
  EXPECT_EQ(fixture.takeErrors(), "Object type word exists already.\n");
  // IF NOT EXISTS turns the collision into a pass, even though the feature and the range differ
  // from those of the existing type. The existing table must stay as it was, without a column for
  // g.
  EXPECT_EQ(create("WORD", declare(nullptr, "g", new MQLType(kInteger, false)),
                   kWithSingleMonadObjects, kWithoutUniqueMonads, true),
            "passed");
  EXPECT_EQ(client("SELECT sql FROM sqlite_master WHERE name = 'word_objects';"), table);

  DropObjectTypeStatement drop_missing(env(), str("Phrase"));
  EXPECT_EQ(run(drop_missing), "symbol");
  // The errors of the drop before this were not taken yet, so the check below expects the same
  // sentence twice, once from each statement.
  UpdateObjectTypeStatement update_missing(
      env(), str("Phrase"), new FeatureUpdate(str("f"), nullptr));
  EXPECT_EQ(run(update_missing), "symbol");
  EXPECT_EQ(fixture.takeErrors(), "Object type Phrase does not exist.\nObject type Phrase does not exist.\n");

  // Dropping has to remove the row in object_types as well as the table and its indices; the LIKE
  // pattern catches whatever in the schema still begins with word.
  DropObjectTypeStatement drop(env(), str("Word"));
  EXPECT_EQ(run(drop), "passed");
  EXPECT_EQ(client("SELECT count(*) FROM object_types; SELECT count(*) FROM sqlite_master "
                   "WHERE name LIKE 'word%';"),
            "0\n0\n");
}

// Each case fails at a different step: weed needs nothing but the statement, symbol looks up the
// enumeration, and type compares the default with the declared type.
TEST_F(ObjectTypeStatements, CheckFailuresStopBeforeTheDatabaseIsTouched) {
  struct Case {
    const char* what;
    // A function rather than a pointer, so that the declarations are built only when the case runs
    // and go straight to the statement that uses them.
    std::function<FeatureDeclaration*()> features;
    const char* step;
    std::string message;
  };
  const Case cases[] = {
      {"a computed name", [] { return declare(nullptr, "monad_count", new MQLType(kInteger, false)); },
       "weed", "Feature 'monad_count' is implicitly declared and cannot be declared explicitly.\n"},
      {"a missing enumeration",
       [] { return declare(nullptr, "f", new MQLType(str("nosuch"), false, false)); }, "symbol",
       "Enumeration nosuch used as the type of feature f does not exist.\n"},
      {"an incompatible default",
       [] { return declare(nullptr, "f", new MQLType(kInteger, false), new Expression(str("s"), kExprString)); },
       "type", "Feature f is not type-compatible with its default value.\n"},
  };
  // All cases use the same type name. That works only as long as none of them creates the type,
  // which the count of 0 confirms after each one.
  for (const Case& c : cases) {
    EXPECT_EQ(create("Word", c.features()), c.step) << c.what;
    EXPECT_EQ(fixture.takeErrors(), c.message) << c.what;
    EXPECT_EQ(client("SELECT count(*) FROM object_types;"), "0\n") << c.what;
  }
}

// Names that are no identifiers never reach the database layer, whichever
// statement carries them.
TEST_F(ObjectTypeStatements, HostileNamesAreRefusedAtWeed) {
  // Blanks, parentheses and semicolons make this no identifier. The whole text must come back
  // inside the quotes of the message.
  const std::string hostile = "w_objects (x INT); DROP TABLE object_types; --";
  ASSERT_EQ(create("Word", nullptr), "passed");
  // The list of schema entries is taken after Word exists, so the comparison at the end would show
  // the loss of word_objects as well as of the catalogue tables.
  const std::string catalogue = client("SELECT name FROM sqlite_master ORDER BY name;");
  const std::string refused = "Object type name '" + hostile + "' is not an identifier.\n";

  EXPECT_EQ(create(hostile, nullptr), "weed");
  EXPECT_EQ(fixture.takeErrors(), refused);
  DropObjectTypeStatement drop(env(), str(hostile));
  EXPECT_EQ(run(drop), "weed");
  EXPECT_EQ(fixture.takeErrors(), refused);
  UpdateObjectTypeStatement update(env(), str(hostile), new FeatureUpdate(str("f"), nullptr));
  EXPECT_EQ(run(update), "weed");
  EXPECT_EQ(fixture.takeErrors(), refused);
  // The index statements take their name as a plain string instead of a heap pointer, but answer
  // with the same message.
  CreateIndexesStatement indexes(env(), hostile);
  EXPECT_EQ(run(indexes), "weed");
  EXPECT_EQ(fixture.takeErrors(), refused);
  DropIndexesStatement no_indexes(env(), "word; DROP TABLE word_objects");
  EXPECT_EQ(run(no_indexes), "weed");
  EXPECT_EQ(fixture.takeErrors(),
            "Object type name 'word; DROP TABLE word_objects' is not an identifier.\n");

  const std::string bad_feature = "f INT, g INT); DROP TABLE object_types; --";
  // Here the type name is a good one, so the refusal comes from the check of the feature names.
  EXPECT_EQ(create("Phrase", declare(nullptr, bad_feature, new MQLType(kInteger, false))), "weed");
  EXPECT_EQ(fixture.takeErrors(), "Feature name '" + bad_feature + "' is not an identifier.\n");
  // Names are checked both in items that add a feature and in items that remove one. The messages
  // of the two updates are fetched together, in the order in which the statements ran.
  UpdateObjectTypeStatement add_bad(
      env(), str("Word"),
      new FeatureUpdate(declare(nullptr, bad_feature, new MQLType(kInteger, false)), nullptr));
  EXPECT_EQ(run(add_bad), "weed");
  UpdateObjectTypeStatement remove_bad(env(), str("Word"),
                                       new FeatureUpdate(str("self); DROP TABLE x"), nullptr));
  EXPECT_EQ(run(remove_bad), "weed");
  EXPECT_EQ(fixture.takeErrors(),
            "Feature name '" + bad_feature + "' is not an identifier.\n"
            "Feature name 'self); DROP TABLE x' is not an identifier.\n");

  EXPECT_EQ(client("SELECT name FROM sqlite_master ORDER BY name;"), catalogue);
}

// ---- UPDATE OBJECT TYPE on a type that has objects ------------------------------

// A database object on the same file whose addFeature fails for the feature
// named "boom" (after doing nothing), to see what a failing item leaves.
class BoomDB : public SQLite3OvexDB {
 public:
  using SQLite3OvexDB::SQLite3OvexDB;
  // Every other feature goes on to the real implementation, so items carried out before "boom"
  // have already changed the table when the failure comes.
  bool addFeature(const std::string& object_type_name, int object_type_id,
                  const FeatureInfo& feature) override {
    if (feature.getName() == "boom") return false;
    return SQLite3OvexDB::addFeature(object_type_name, object_type_id, feature);
  }
};

// The stored objects are what makes these tests different: a column that is lost, filled wrongly
// or mixed up with another shows in their rows.
class UpdateWithObjects : public ObjectTypeStatements {
 protected:
  // Creates the type directly through the fixture, not with a statement, and stores objects 1 and
  // 2. Each row of the array holds the monads, surface, lemma and frequency, in that order; " {
  // 1-2 } " becomes first_monad 1 and last_monad 2. A failed assertion here keeps the test body
  // from running.
  void SetUp() override {
    word = fixture.createType("Word", {FeatureInfo("surface", "", 1, ""),
                                       FeatureInfo("lemma", "", 1, ""),
                                       FeatureInfo("frequency", "", 0, "0")});
    const char* rows[][4] = {{" { 1-2 } ", "amo", "amare", "12"},
                             {" { 3 } ", "te", "tu", "40"}};
    int id_d = 1;
    for (const auto& r : rows) {
      ASSERT_TRUE(fixture.db().createObject(
          id_d++, "Word", word, dbtest::som(r[0]), kWithSingleRangeObjects,
          {FeatureInfo("surface", "", 1, r[1]), FeatureInfo("lemma", "", 1, r[2]),
           FeatureInfo("frequency", "", 0, r[3])}))
          << fixture.db().errorMessage();
    }
  }

  // Items as the parser chains them.
  static FeatureUpdate* addInteger(FeatureUpdate* before, const std::string& name,
                                   int value) {
    // The declaration is alone in its own chain, hence its nullptr. The items of the update are
    // linked through before, which belongs to the FeatureUpdate.
    return new FeatureUpdate(
        declare(nullptr, name, new MQLType(kInteger, false), new Expression(value)), before);
  }
  static FeatureUpdate* removing(FeatureUpdate* before, const std::string& name) {
    return new FeatureUpdate(str(name), before);
  }

  // Ordering by object_id_d keeps the text comparable between calls. With the default "*" the
  // values also follow the column order of the table, so a reordering changes the result.
  std::string rows(const std::string& columns = "*") {
    return client("SELECT " + columns + " FROM word_objects ORDER BY object_id_d;");
  }
  std::string columns() {
    return client("SELECT group_concat(name, ',') FROM pragma_table_info('word_objects');");
  }

  // The id of the type Word, set by SetUp and needed again wherever the database object is called
  // directly.
  int word = 0;
};

TEST_F(UpdateWithObjects, AddingAndRemovingKeepsEveryOtherColumnsValues) {
  EXPECT_EQ(rows(), "1|1|2|amo|amare|12\n2|3|3|te|tu|40\n");
  // The innermost call is the item written first: add gender, remove lemma, add case_. The column
  // order below shows that they are carried out in this order. Removing lemma rebuilds the table
  // with gender already sorted beside frequency, and case_, added later, stands at the end.
  UpdateObjectTypeStatement update(
      env(), str("Word"), addInteger(removing(addInteger(nullptr, "gender", 3), "lemma"), "case_", 7));
  ASSERT_EQ(run(update), "passed") << fixture.takeErrors() << fixture.db().errorMessage();
  // Dropping a column rebuilds the table with its features ordered by type.
  EXPECT_EQ(columns(),
            "object_id_d,first_monad,last_monad,vex_frequency,vex_gender,vex_surface,vex_case_\n");
  // The columns are named instead of using "*", so the values are checked independently of the
  // order after the rebuild. Both existing objects must have received the defaults 3 and 7.
  EXPECT_EQ(rows("object_id_d, first_monad, last_monad, vex_surface, vex_frequency, vex_gender, "
                 "vex_case_"),
            "1|1|2|amo|12|3|7\n2|3|3|te|40|3|7\n");
}

TEST_F(UpdateWithObjects, AFailedItemOutsideATransactionLeavesTheTableAsItWas) {
  const std::string before_rows = rows();
  const std::string before_columns = columns();
  // A second database object on the same file, with an environment of its own that hides the
  // fixture's env() in this test. Only statements run through it meet the failing addFeature.
  BoomDB boom(fixture.fresh().path(), "");
  MQLExecEnv env(&boom, nullptr);
  // By the time "boom" fails, gender has been added and lemma removed, so the rollback must undo
  // an added column as well as a table rebuild.
  UpdateObjectTypeStatement update(
      &env, str("Word"),
      addInteger(removing(addInteger(nullptr, "gender", 3), "lemma"), "boom", 1));
  EXPECT_EQ(run(update), "exec: database");
  EXPECT_EQ(columns(), before_columns);
  EXPECT_EQ(rows(), before_rows);
  // The single row counted is vex_lemma, back in the catalogue; neither vex_gender nor vex_boom
  // may be there.
  EXPECT_EQ(client("SELECT count(*) FROM features WHERE feature_name IN "
                   "('vex_gender', 'vex_boom') OR feature_name = 'vex_lemma';"),
            "1\n");
  // The database object forgot what the rollback undid.
  bool exists = true;
  int type_id = 0;
  std::string default_value;
  bool computed = false;
  // The variable exists starts as true, so the check after this call passes only if the call
  // really sets it to false.
  ASSERT_TRUE(boom.featureExists("gender", word, exists, type_id, default_value, computed));
  EXPECT_FALSE(exists);
}

// Inside the user's transaction a failed update leaves nothing of itself
// (no half of its features), and the one that passed stays for the user's
// COMMIT.
TEST_F(UpdateWithObjects, InsideTheUsersTransactionAFailureLeavesNothing) {
  BoomDB boom(fixture.fresh().path(), "");
  MQLExecEnv env(&boom, nullptr);
  ASSERT_TRUE(boom.beginTransaction());
  UpdateObjectTypeStatement passing(&env, str("Word"), addInteger(nullptr, "gender", 3));
  EXPECT_EQ(run(passing), "passed");
  // The feature number is added first and "boom" then fails, so number is the half that must not
  // remain, while gender from the statement before must.
  UpdateObjectTypeStatement failing(
      &env, str("Word"), addInteger(addInteger(nullptr, "number", 2), "boom", 1));
  EXPECT_EQ(run(failing), "exec: database");
  // Still open, holding the feature that was added.
  EXPECT_FALSE(boom.beginTransaction());
  // The columns are read only after the commit, since the client uses its own connection and
  // cannot see the open transaction.
  ASSERT_TRUE(boom.commitTransaction());
  EXPECT_EQ(columns(),
            "object_id_d,first_monad,last_monad,vex_surface,vex_lemma,vex_frequency,vex_gender\n");
}

// ---- Index statements -----------------------------------------------------------

class IndexStatements : public ObjectTypeStatements {
 protected:
  // SQLite makes indices of its own for keys and unique constraints and stores them with a null
  // sql. Leaving those out keeps the list to indices made by CREATE INDEX.
  std::string indices() {
    return client("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                  "ORDER BY name;");
  }
};

TEST_F(IndexStatements, DropAndCreateOnOneTypeOrAll) {
  // Word has an indexed string feature and Phrase has no features, so the two types differ in the
  // indices they own.
  ASSERT_EQ(create("Word", declare(nullptr, "lemma", new MQLType(kString, false, true)),
                   kWithSingleRangeObjects),
            "passed");
  ASSERT_EQ(create("Phrase", nullptr), "passed");
  const std::string fresh = indices();
  // An empty list would make the comparisons with fresh below hold without proving anything.
  ASSERT_NE(fresh, "");

  // Dropping by the name of one type must leave the other type's index alone, and getObjectTypes
  // reports just the one type worked on.
  DropIndexesStatement drop_word(env(), "Word");
  EXPECT_EQ(run(drop_word), "passed") << fixture.db().errorMessage();
  EXPECT_EQ(indices(), "phraseo_fm_i\n");
  EXPECT_EQ(drop_word.getObjectTypes().size(), 1u);

  // "all" stands for every type in the database. Phrase still has its index at this point, so the
  // statement must cope with indices that exist already while it brings back those of Word.
  CreateIndexesStatement create_all(env(), "all");
  EXPECT_EQ(run(create_all), "passed") << fixture.db().errorMessage();
  EXPECT_EQ(create_all.getObjectTypes().size(), 2u);
  EXPECT_EQ(indices(), fresh);

  // On a fresh type, whose indices exist from its creation.
  CreateIndexesStatement create_word(env(), "WORD");
  EXPECT_EQ(run(create_word), "passed") << fixture.db().errorMessage();
  EXPECT_EQ(indices(), fresh);
}

TEST_F(IndexStatements, AllInAnEmptyDatabaseAndAMissingType) {
  // "ALL" with no types to work on passes with an empty list. A type asked for by name must exist,
  // or the statement stops at symbol.
  CreateIndexesStatement all(env(), "ALL");
  EXPECT_EQ(run(all), "passed");
  EXPECT_TRUE(all.getObjectTypes().empty());
  DropIndexesStatement missing(env(), "Nosuch");
  EXPECT_EQ(run(missing), "symbol");
  EXPECT_EQ(fixture.takeErrors(), "Object type Nosuch does not exist.\n");
}

}  // namespace
