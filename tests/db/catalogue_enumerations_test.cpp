// Enumerations and their constants: ids, defaults, lookups through the
// caches, masking of feature type ids, and the refusals that keep the
// catalogue whole.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "fresh_database.h"
#include "infos.h"

namespace {

using dbtest::FreshDatabase;
using dbtest::RecordingSQLiteDB;

// Gives each test a new database with one enumeration, Case, holding nom = 1 (the default), gen =
// 2 and acc = 4. The value 3 is left free for lookups that must fail. Calls through m_fresh-> use
// the object that created the enumeration, whose caches may already be filled; reopen() gives a
// second object on the same database that starts cold, and client() reads the tables directly.
// Many tests compare these ways of asking.
class CatalogueEnumerations : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on m_case
    // and the three constants.
    ASSERT_TRUE(m_fresh->createEnum("Case", m_case)) << m_fresh->errorMessage();
    ASSERT_TRUE(m_fresh->CreateEnumConst(m_case, "Case", EnumConstInfo("nom", 1, true)));
    ASSERT_TRUE(m_fresh->CreateEnumConst(m_case, "Case", EnumConstInfo("gen", 2, false)));
    ASSERT_TRUE(m_fresh->CreateEnumConst(m_case, "Case", EnumConstInfo("acc", 4, false)));
  }

  FreshDatabase m_fresh;
  int m_case = 0;
};

// Ids go up in steps of 65536, which leaves the low 16 bits free for feature type flags. The
// object type takes 3 * 65536 from the same sequence, hence the gap between mood and tense in the
// enumerations table.
TEST_F(CatalogueEnumerations, IdsAreTypeIdsSharedWithObjectTypes) {
  int mood = 0;
  int word = 0;
  ASSERT_TRUE(m_fresh->createEnum("mood", mood));
  ASSERT_TRUE(m_fresh->createObjectType("word", {}, kWithSingleRangeObjects,
                                        kWithoutUniqueMonads, word));
  int tense = 0;
  ASSERT_TRUE(m_fresh->createEnum("tense", tense));
  EXPECT_EQ(m_case, 65536);
  EXPECT_EQ(mood, 2 * 65536);
  EXPECT_EQ(word, 3 * 65536);
  EXPECT_EQ(tense, 4 * 65536);
  EXPECT_EQ(m_fresh.client("SELECT enum_id, enum_name FROM enumerations ORDER BY enum_id;"),
            "65536|Case\n131072|mood\n262144|tense\n");
}

TEST_F(CatalogueEnumerations, DefaultsAndConstantsReadBackAlike) {
  auto reopened = m_fresh.reopen();
  for (int pass = 0; pass < 2; ++pass) {  // from the tables, then from the caches
    bool has_default = false;
    std::string name;
    // Lookups by id must accept a whole feature type id and strip the low bits themselves; this
    // call and the next ones pass different flags on top of the same enumeration.
    ASSERT_TRUE(reopened->getDefault(m_case + FEATURE_TYPE_ENUM, has_default, name));
    EXPECT_TRUE(has_default);
    EXPECT_EQ(name, "nom");

    bool exists = false;
    int value = 0;
    bool is_default = true;
    ASSERT_TRUE(reopened->enumConstExists("gen", m_case + FEATURE_TYPE_LIST_OF_ENUM, exists, value,
                                          is_default));
    EXPECT_TRUE(exists);
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(is_default);

    std::string by_value;
    // 65536 | 0x104 is 65796. Without the masking no enumeration would have that id.
    ASSERT_TRUE(reopened->enumConstExists(4, m_case | 0x104, exists, by_value, is_default));
    EXPECT_TRUE(exists);
    EXPECT_EQ(by_value, "acc");

    ASSERT_TRUE(reopened->getEnumConstNameFromValue(1, "Case", by_value));
    EXPECT_EQ(by_value, "nom");

    // Letter case counts for constants.
    ASSERT_TRUE(reopened->enumConstExists("NOM", m_case, exists, value, is_default));
    EXPECT_FALSE(exists);
  }
  std::list<EnumConstInfo> constants;
  ASSERT_TRUE(reopened->getEnumConstants(m_case, constants));
  std::string listed;
  for (const EnumConstInfo& c : constants) {
    listed += c.getName() + "=" + std::to_string(c.getValue()) + (c.getIsDefault() ? "* " : " ");
  }
  // The constants come sorted by name, not by value, and the star marks the default.
  EXPECT_EQ(listed, "acc=4 gen=2 nom=1* ");
}

// Loads the enumeration and its constants once, then asks in each direction: name to id, id to
// name, constant by name, constant by value, and the default. The statement count must stay where
// it was after loading, so each of these answers has to come from a cache.
TEST_F(CatalogueEnumerations, SecondLookupsRunNoSql) {
  auto reopened = m_fresh.reopen();
  auto& recorder = reopened->startRecording();
  bool exists = false;
  int id = 0;
  std::string name;
  ASSERT_TRUE(reopened->enumExists("Case", exists, id));
  ASSERT_TRUE(reopened->loadEnumConstantsIntoCache(id));
  const std::size_t after_loading = recorder.statements().size();
  ASSERT_TRUE(reopened->enumExists("Case", exists, id));
  ASSERT_TRUE(reopened->enumExists(id + FEATURE_TYPE_ENUM, exists, name));
  int value = 0;
  bool is_default = false;
  ASSERT_TRUE(reopened->enumConstExists("acc", id, exists, value, is_default));
  ASSERT_TRUE(reopened->enumConstExists(2, id, exists, name, is_default));
  ASSERT_TRUE(reopened->getEnumConstNameFromValue(4, "Case", name));
  bool has_default = false;
  ASSERT_TRUE(reopened->getDefault(id, has_default, name));
  EXPECT_EQ(recorder.statements().size(), after_loading);
}

TEST_F(CatalogueEnumerations, NamesCompareExactlyWithAndWithoutTheCache) {
  auto reopened = m_fresh.reopen();
  for (int pass = 0; pass < 2; ++pass) {
    // Starts as true, so a lookup that leaves the flag untouched fails the test. In the second
    // pass Case is already cached, and CASE must still not match it.
    bool exists = true;
    int id = 0;
    ASSERT_TRUE(reopened->enumExists("CASE", exists, id));
    EXPECT_FALSE(exists) << "pass " << pass;
    ASSERT_TRUE(reopened->enumExists("Case", exists, id));  // fills the cache
    EXPECT_TRUE(exists);
  }
}

// The error text is cleared before each attempt, so a match can come only from the call just made.
TEST_F(CatalogueEnumerations, ConstantOfATakenValueIsRefusedBeforeWriting) {
  m_fresh->clearLocalError();
  EXPECT_FALSE(m_fresh->CreateEnumConst(m_case, "Case", EnumConstInfo("abl", 2, false)));
  EXPECT_NE(m_fresh->errorMessage().find(
                "OvexDB::CreateEnumConst: enumeration constant gen already has the value 2.\n"),
            std::string::npos)
      << m_fresh->errorMessage();
  EXPECT_EQ(m_fresh.client("SELECT count(*) FROM enumeration_constants WHERE enum_value_name = "
                           "'abl';"),
            "0\n");

  // A name taken already breaks the table's key: a query-failure text.
  m_fresh->clearLocalError();
  // The value 8 is free, so the check on values lets this through and it is the INSERT that fails.
  EXPECT_FALSE(m_fresh->CreateEnumConst(m_case, "Case", EnumConstInfo("gen", 8, false)));
  EXPECT_NE(m_fresh->errorMessage().find("OvexDB::CreateEnumConst: Query '\nINSERT INTO "
                                         "enumeration_constants (\n"),
            std::string::npos);

}

// The constants of an enumeration made through this database object are all
// in its cache: a new constant's value is checked there, without a query
// per constant (which made a large CREATE ENUMERATION quadratic). One the
// object did not make is still asked of the table.
TEST_F(CatalogueEnumerations, ValuesOfANewEnumerationAreCheckedInTheCache) {
  int big = 0;
  ASSERT_TRUE(m_fresh->createEnum("big", big));
  {
    RecordingSQLiteDB::Recording rec(m_fresh.db());
    // Each value is new and just the first constant is the default, so all 200 are accepted.
    for (int i = 0; i < 200; ++i) {
      ASSERT_TRUE(m_fresh->CreateEnumConst(big, "big", EnumConstInfo("c" + std::to_string(i), i,
                                                                      i == 0)));
    }
    EXPECT_TRUE(rec.connection().selectsStartingWith("SELECT enum_value_name").empty());
    // The value 7 already belongs to c7. The refusal shows that the cache is really consulted, and
    // that the missing SELECTs do not mean a missing check.
    EXPECT_FALSE(m_fresh->CreateEnumConst(big, "big", EnumConstInfo("again", 7, false)));
  }
  EXPECT_EQ(m_fresh.client("SELECT count(*) FROM enumeration_constants WHERE enum_id = " +
                           std::to_string(big) + ";"),
            "200\n");

  // The reopened object did not create the enumeration and cannot assume that its cache is
  // complete, so it needs exactly one SELECT to find the taken value.
  auto reopened = m_fresh.reopen();
  RecordingSQLiteDB::Recording rec(*reopened);
  EXPECT_FALSE(reopened->CreateEnumConst(big, "big", EnumConstInfo("again", 7, false)));
  EXPECT_EQ(rec.connection().selectsStartingWith("SELECT enum_value_name").size(), 1u);
}

TEST_F(CatalogueEnumerations, ValuesSwappedByTwoUpdatesReadBackSwapped) {
  // UPDATE ENUMERATION checks only the values after all its updates, then
  // runs them one by one: for a moment two constants share a value.
  ASSERT_TRUE(m_fresh->updateEnumConst("gen", m_case, 2, 4)) << m_fresh->errorMessage();
  ASSERT_TRUE(m_fresh->updateEnumConst("acc", m_case, 4, 2)) << m_fresh->errorMessage();
  EXPECT_EQ(m_fresh.client("SELECT enum_value_name, value FROM enumeration_constants "
                           "ORDER BY value;"),
            "nom|1\nacc|2\ngen|4\n");
  // The object that made the change and a cold one answer alike, by value
  // and by name.
  auto cold = m_fresh.reopen();
  // The casts give both pointers the same type, which the braced list needs, and let one loop body
  // check the object that made the change and the cold one.
  for (OvexDB* db : {static_cast<OvexDB*>(&m_fresh.db()), static_cast<OvexDB*>(cold.get())}) {
    const struct {
      const char* name;
      int value;
    } expected[] = {{"nom", 1}, {"acc", 2}, {"gen", 4}};
    for (const auto& e : expected) {
      bool exists = false;
      std::string name;
      bool is_default = false;
      ASSERT_TRUE(db->enumConstExists(e.value, m_case, exists, name, is_default));
      EXPECT_TRUE(exists);
      EXPECT_EQ(name, e.name);
      int value = 0;
      ASSERT_TRUE(db->enumConstExists(e.name, m_case, exists, value, is_default));
      EXPECT_EQ(value, e.value) << e.name;
      ASSERT_TRUE(db->getEnumConstNameFromValue(e.value, "Case", name));
      EXPECT_EQ(name, e.name);
    }
  }
}

// Setting a default takes the flag from the previous holder, so one row carries it. Dropping that
// constant leaves the enumeration without a default; no other constant takes its place.
TEST_F(CatalogueEnumerations, DefaultMovesAndDrops) {
  ASSERT_TRUE(m_fresh->setDefaultEnumConst(m_case, "acc"));
  EXPECT_EQ(m_fresh.client("SELECT enum_value_name FROM enumeration_constants "
                           "WHERE is_default = 'Y';"),
            "acc\n");
  ASSERT_TRUE(m_fresh->dropEnumConst(m_case, "acc", 4));
  bool has_default = true;
  std::string name = "untouched";
  // Having no default is not an error: the call returns true, clears the flag and leaves the name
  // argument as it was.
  ASSERT_TRUE(m_fresh->getDefault(m_case, has_default, name));
  EXPECT_FALSE(has_default);
  EXPECT_EQ(name, "untouched");
  // A name that matches no constant is accepted too, and afterwards no row is marked as default.
  ASSERT_TRUE(m_fresh->setDefaultEnumConst(m_case, "nothing"));
  EXPECT_EQ(m_fresh.client("SELECT count(*) FROM enumeration_constants WHERE is_default = 'Y';"),
            "0\n");
}

// Four failing calls: an unknown enumeration name, the unused value 3, and twice the id 131072,
// which has not been given out. The error text collects over the calls, so it is read once at the
// end and searched for all four messages.
TEST_F(CatalogueEnumerations, MissingEnumerationTexts) {
  std::string name;
  EXPECT_FALSE(m_fresh->getEnumConstNameFromValue(1, "Mood", name));
  EXPECT_FALSE(m_fresh->getEnumConstNameFromValue(3, "Case", name));
  std::list<EnumConstInfo> constants;
  EXPECT_FALSE(m_fresh->getEnumConstants(m_case + 65536, constants));
  EXPECT_FALSE(m_fresh->loadEnumConstantsIntoCache(m_case + 65536));
  const std::string errors = m_fresh->errorMessage();
  for (const char* text : {"OvexDB::getEnumConstNameFromValue: enumeration did not exist\n",
                           "OvexDB::getEnumConstNameFromValue: enumeration constant with value 3 "
                           "did not exist\n",
                           "getEnumConstants: Enum did not exist.\n",
                           "loadEnumConstantsIntoCache: Enum did not exist.\n"}) {
    EXPECT_NE(errors.find(text), std::string::npos) << text << "\n" << errors;
  }
}

TEST_F(CatalogueEnumerations, EnumerationInUseCannotBeDropped) {
  // Scalar, list and indexed scalar features all use the enumeration.
  const struct {
    const char* object_type;
    // The enumeration's id fills the high bits and the flags the low ones, so a search for users
    // must compare the id part and ignore whether the feature is a list or has an index.
    int feature_type;
  } users[] = {{"scalar", m_case | FEATURE_TYPE_ENUM},
               {"list", m_case | FEATURE_TYPE_LIST_OF_ENUM},
               {"indexed", m_case | FEATURE_TYPE_ENUM | FEATURE_TYPE_WITH_INDEX}};
  std::list<std::string> expected;
  for (const auto& user : users) {
    int id = 0;
    ASSERT_TRUE(m_fresh->createObjectType(user.object_type,
                                          {FeatureInfo("c", "", user.feature_type, "nom"),
                                           FeatureInfo("d", "", user.feature_type, "gen")},
                                          kWithSingleRangeObjects, kWithoutUniqueMonads, id))
        << m_fresh->errorMessage();
    expected.push_back(user.object_type);
  }
  std::list<std::string> found;
  ASSERT_TRUE(m_fresh->getObjectTypesUsingEnumeration(m_case + FEATURE_TYPE_ENUM, found));
  // Both lists are sorted so that the comparison does not depend on the order in which the types
  // are found.
  found.sort();
  expected.sort();
  EXPECT_EQ(found, expected);  // each once, though each has two such features

  // Each round tries the drop first and then removes one user. The refusal is therefore seen with
  // three, two and finally one type left, the last being the indexed one.
  for (const auto& user : users) {
    m_fresh->clearLocalError();
    EXPECT_FALSE(m_fresh->dropEnum(m_case));
    EXPECT_NE(m_fresh->errorMessage().find("OvexDB::dropEnum: enumeration is still used by "),
              std::string::npos);
    EXPECT_EQ(m_fresh.client("SELECT count(*) FROM enumerations;"), "1\n");
    bool exists = false;
    int id = 0;
    eObjectRangeType range_type;
    eMonadUniquenessType uniqueness;
    // Looks up the id that dropObjectType needs; the ids from the creation loop were not kept.
    ASSERT_TRUE(m_fresh->objectTypeExists(user.object_type, exists, id, range_type, uniqueness));
    ASSERT_TRUE(m_fresh->dropObjectType(user.object_type, id));
  }
  // With the last user gone the drop succeeds, again with a flag in the id. It must take the
  // constants along with the enumeration.
  ASSERT_TRUE(m_fresh->dropEnum(m_case + FEATURE_TYPE_ENUM)) << m_fresh->errorMessage();
  EXPECT_EQ(m_fresh.client("SELECT count(*) FROM enumerations; "
                           "SELECT count(*) FROM enumeration_constants;"),
            "0\n0\n");
  bool exists = true;
  std::string name;
  // The same object answers here, so the drop must also have cleared what its caches knew. Asking
  // for something missing still returns true; just the exists flag says no.
  ASSERT_TRUE(m_fresh->enumExists(m_case, exists, name));
  EXPECT_FALSE(exists);
  int value = 0;
  bool is_default = false;
  ASSERT_TRUE(m_fresh->enumConstExists("nom", m_case, exists, value, is_default));
  EXPECT_FALSE(exists);
}

TEST_F(CatalogueEnumerations, GetEnumerationsAppends) {
  int id = 0;
  ASSERT_TRUE(m_fresh->createEnum("it's", id));  // a quote in the name is data
  // The entry put in beforehand must survive, since the call adds to the caller's list. Case comes
  // before it's both by id and by name, so the test does not settle which of the two orders is
  // used.
  std::list<std::string> names = {"first"};
  ASSERT_TRUE(m_fresh->getEnumerations(names));
  EXPECT_EQ(names, (std::list<std::string>{"first", "Case", "it's"}));
}

}  // namespace
