// Texts from outside (names written between quotes, default values, string
// values) reach SQL only as data: each hostile text is stored intact, found
// again by the lookup that names it, and leaves every table in place.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "fresh_database.h"
#include "infos.h"
#include "monads.h"

namespace {

using dbtest::FreshDatabase;

const char* const kHostileTexts[] = {
    "it's",
    "x'); DROP TABLE object_types; --",
    "'' OR 1=1 --",
    "a\"b; DELETE FROM features",
    "\\'; DROP TABLE enumerations; --",
};

// What the plain client answers for a table count, to see all base tables
// survived.
std::string baseTables(FreshDatabase& fresh) {
  return fresh.client(
      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
      "('object_types', 'features', 'enumerations', 'enumeration_constants', "
      "'monad_sets', 'monad_sets_monads');");
}

TEST(CatalogueOutsideText, HostileNamesAndValuesAreStoredAsData) {
  FreshDatabase fresh;
  int type_id = 0;
  ASSERT_TRUE(fresh->createObjectType("Word", {}, kWithSingleRangeObjects,
                                      kWithoutUniqueMonads, type_id))
      << fresh->errorMessage();
  int n = 0;
  for (const std::string text : kHostileTexts) {
    SCOPED_TRACE(text);
    const std::string tag = std::to_string(n++);

    // Enumeration and constant names.
    int enum_id = 0;
    ASSERT_TRUE(fresh->createEnum(text, enum_id)) << fresh->errorMessage();
    ASSERT_TRUE(fresh->CreateEnumConst(enum_id, text, EnumConstInfo(text, 1, true)))
        << fresh->errorMessage();
    auto cold = fresh.reopen();  // lookups through SQL, not the caches
    bool exists = false;
    int found_id = 0;
    ASSERT_TRUE(cold->enumExists(text, exists, found_id)) << cold->errorMessage();
    EXPECT_TRUE(exists);
    EXPECT_EQ(found_id, enum_id);
    int value = 0;
    bool is_default = false;
    ASSERT_TRUE(cold->enumConstExists(text, enum_id, exists, value, is_default))
        << cold->errorMessage();
    EXPECT_TRUE(exists);
    std::string name;
    ASSERT_TRUE(cold->getDefault(enum_id, exists, name));
    EXPECT_EQ(name, text);
    ASSERT_TRUE(cold->updateEnumConst(text, enum_id, 1, 2)) << cold->errorMessage();
    ASSERT_TRUE(cold->setDefaultEnumConst(enum_id, text)) << cold->errorMessage();
    ASSERT_TRUE(cold->dropEnumConst(enum_id, text, 2)) << cold->errorMessage();
    EXPECT_EQ(fresh.client("SELECT count(*) FROM enumeration_constants;"), "0\n");

    // A feature's default value.
    const std::string feature = "f" + tag;
    ASSERT_TRUE(fresh->createFeature("Word", type_id, FeatureInfo(feature, "", 1, text)))
        << fresh->errorMessage();
    EXPECT_EQ(fresh.client("SELECT default_value FROM features WHERE feature_name = 'vex_" +
                           feature + "';"),
              text + "\n");

    // A stored monad set's name.
    ASSERT_TRUE(fresh->createMonadSet(text, 1, 2)) << fresh->errorMessage();
    SetOfMonads monads;
    ASSERT_TRUE(cold->monadSetExists(text, exists, monads)) << cold->errorMessage();
    EXPECT_TRUE(exists);
    EXPECT_EQ(monads.toString(), " { 1-2 } ");
    ASSERT_TRUE(cold->dropMonadSet(text)) << cold->errorMessage();
    EXPECT_EQ(fresh.client("SELECT count(*) FROM monad_sets;"), "0\n");

    EXPECT_EQ(baseTables(fresh), "6\n");
  }
  std::list<std::string> names;
  ASSERT_TRUE(fresh->getEnumerations(names));
  EXPECT_EQ(names, std::list<std::string>(std::begin(kHostileTexts), std::end(kHostileTexts)));
}

TEST(CatalogueOutsideText, AHostileObjectTypeNameFailsWithoutHarm) {
  FreshDatabase fresh;
  for (const std::string text : kHostileTexts) {
    SCOPED_TRACE(text);
    int type_id = 0;
    // The name cannot make a table name; the creation fails and is undone.
    EXPECT_FALSE(fresh->createObjectType(text, {}, kWithSingleRangeObjects,
                                         kWithoutUniqueMonads, type_id));
    bool exists = true;
    int found_id = 0;
    eObjectRangeType range_type;
    eMonadUniquenessType uniqueness;
    ASSERT_TRUE(fresh->objectTypeExists(text, exists, found_id, range_type, uniqueness))
        << fresh->errorMessage();
    EXPECT_FALSE(exists);
    EXPECT_EQ(baseTables(fresh), "6\n");
    EXPECT_EQ(fresh.client("SELECT count(*) FROM object_types;"), "0\n");
  }
}

}  // namespace
