// Object types on a real database: the objects table and catalogue rows the
// plain sqlite3 client sees, the flags of every range/uniqueness pair, the
// object-type cache, and what failures leave behind.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "fresh_database.h"
#include "infos.h"
#include "korpex_exception.h"
#include "thrown_text.h"

namespace {

using dbtest::FreshDatabase;

// Text after the third colon of a composed exception message.
int createEnumWithConstants(FreshDatabase& fresh, const std::string& name) {
  // EXPECT is used in these helpers because the ASSERT macros return without a value and so don't
  // compile in a function that returns an int.
  int enum_id = 0;
  EXPECT_TRUE(fresh->createEnum(name, enum_id)) << fresh->errorMessage();
  EXPECT_TRUE(fresh->CreateEnumConst(enum_id, name, EnumConstInfo("noun", 1, true)));
  EXPECT_TRUE(fresh->CreateEnumConst(enum_id, name, EnumConstInfo("verb", 2, false)));
  return enum_id;
}

// Word: surface FROM SET, lemma WITH INDEX, pos of an enumeration.
int createWord(FreshDatabase& fresh, eObjectRangeType range_type = kWithSingleRangeObjects,
               eMonadUniquenessType uniqueness = kWithoutUniqueMonads) {
  // The enumeration has to exist first, since its id is combined with FEATURE_TYPE_ENUM to make up
  // the feature type of pos.
  const int pos = createEnumWithConstants(fresh, "part_of_speech");
  const std::list<FeatureInfo> features = {
      FeatureInfo("Surface", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, ""),
      FeatureInfo("lemma", "", FEATURE_TYPE_STRING | FEATURE_TYPE_WITH_INDEX, ""),
      FeatureInfo("pos", "", pos | FEATURE_TYPE_ENUM, "noun")};
  int id = 0;
  EXPECT_TRUE(fresh->createObjectType("Word", features, range_type, uniqueness, id))
      << fresh->errorMessage();
  return id;
}

TEST(CatalogueObjectTypes, WordGetsItsTableFeaturesStringSetAndIndices) {
  FreshDatabase fresh;
  const int id = createWord(fresh);
  // Ids are multiples of 65536, which keeps their low 16 bits zero. That is what allows an
  // enumeration's id and the type flags to share one integer, as in pos | FEATURE_TYPE_ENUM.
  EXPECT_EQ(id % 65536, 0);

  // Feature names are lower-cased and prefixed with vex_ to form column names. surface is an INT
  // because the row holds an id into the string set, and pos is an INT because it holds the
  // constant's value; lemma keeps its text in the row.
  EXPECT_EQ(fresh.client("PRAGMA table_info(word_objects);"),
            "0|object_id_d|INTEGER|1||1\n"
            "1|first_monad|INT|1||0\n"
            "2|last_monad|INT|1||0\n"
            "3|vex_surface|INT|1||0\n"
            "4|vex_lemma|TEXT|1||0\n"
            "5|vex_pos|INT|1||0\n");
  EXPECT_EQ(fresh.client("SELECT object_type_name, object_type_flags, largest_object_length "
                         "FROM object_types;"),
            "word|1|0\n");
  // Each type gets a computed feature called self without asking for it. It has a row in features
  // but no column in word_objects.
  EXPECT_EQ(fresh.client("SELECT feature_type_id, default_value, computed FROM features "
                         "WHERE feature_name = 'vex_self';"),
            "3|0|Y\n");
  EXPECT_EQ(fresh.client("SELECT feature_name FROM features ORDER BY feature_name;"),
            "vex_lemma\nvex_pos\nvex_self\nvex_surface\n");
  // The pattern also catches the index on the objects table whose name begins with "wordo". The
  // string set brings a table and an index of its own, so dropping or renaming a type has more to
  // deal with than word_objects.
  EXPECT_EQ(fresh.client("SELECT type, name, tbl_name FROM sqlite_master "
                         "WHERE name LIKE 'word%' ORDER BY type, name;"),
            "index|word_vex_lemma_i|word_objects\n"
            "index|word_vex_surface_set_i|word_vex_surface_set\n"
            "index|wordo_fm_i|word_objects\n"
            "table|word_objects|word_objects\n"
            "table|word_vex_surface_set|word_vex_surface_set\n");
  EXPECT_EQ(fresh.client("PRAGMA table_info(word_vex_surface_set);"),
            "0|id_d|INTEGER|1||1\n"
            "1|string_value|TEXT|1||0\n");
}

TEST(CatalogueObjectTypes, MultipleRangeTypeWithoutFeaturesHasTheDocumentedTable) {
  FreshDatabase fresh;
  int id = 0;
  // Objects with several ranges can't be described by first and last monad alone, hence the extra
  // monads column. SQLite keeps the text of a CREATE TABLE statement as written, so changes of
  // spacing or line breaks in the generated SQL break this comparison.
  ASSERT_TRUE(fresh->createObjectType("Word", {}, kWithMultipleRangeObjects,
                                      kWithoutUniqueMonads, id));
  EXPECT_EQ(fresh.client("SELECT sql FROM sqlite_master WHERE name = 'word_objects';"),
            "CREATE TABLE word_objects (\n"
            "    object_id_d INTEGER PRIMARY KEY NOT NULL,\n"
            "    first_monad INT NOT NULL,\n"
            "    last_monad INT NOT NULL,\n"
            "    monads TEXT NOT NULL\n"
            ")\n");
}

TEST(CatalogueObjectTypes, TheNineFlagCombinations) {
  struct Case {
    eObjectRangeType range_type;
    eMonadUniquenessType uniqueness;
    // The sum of a range part (0 for multiple ranges, 1 for a single range, 2 for single monads)
    // and a uniqueness part (0 for none, 8 for first monads, 16 for first and last). A single
    // range with unique first and last monads is 1 + 16 = 17.
    int flags;
    // Differs from uniqueness in one case: for single-monad objects the last monad equals the
    // first, so unique first and last monads are stored as unique first monads, 2 + 8 = 10, and
    // are read back that way.
    eMonadUniquenessType read_back;
    const char* primary_key;  // the pk column(s) PRAGMA table_info marks
  };
  const Case cases[] = {
      {kWithMultipleRangeObjects, kHavingUniqueFirstMonads, 8, kHavingUniqueFirstMonads,
       "first_monad"},
      {kWithMultipleRangeObjects, kHavingUniqueFirstAndLastMonads, 16,
       kHavingUniqueFirstAndLastMonads, "first_monad,last_monad"},
      {kWithMultipleRangeObjects, kWithoutUniqueMonads, 0, kWithoutUniqueMonads, "object_id_d"},
      {kWithSingleRangeObjects, kHavingUniqueFirstMonads, 9, kHavingUniqueFirstMonads,
       "first_monad"},
      {kWithSingleRangeObjects, kHavingUniqueFirstAndLastMonads, 17,
       kHavingUniqueFirstAndLastMonads, "first_monad,last_monad"},
      {kWithSingleRangeObjects, kWithoutUniqueMonads, 1, kWithoutUniqueMonads, "object_id_d"},
      {kWithSingleMonadObjects, kHavingUniqueFirstMonads, 10, kHavingUniqueFirstMonads,
       "first_monad"},
      {kWithSingleMonadObjects, kHavingUniqueFirstAndLastMonads, 10, kHavingUniqueFirstMonads,
       "first_monad"},
      {kWithSingleMonadObjects, kWithoutUniqueMonads, 2, kWithoutUniqueMonads, "object_id_d"},
  };
  FreshDatabase fresh;
  int n = 0;
  for (const Case& c : cases) {
    // The nine types live side by side in one database, so each needs a name of its own, t0 to t8.
    const std::string name = "t" + std::to_string(n++);
    int id = 0;
    ASSERT_TRUE(fresh->createObjectType(name, {}, c.range_type, c.uniqueness, id))
        << fresh->errorMessage();
    EXPECT_EQ(fresh.client("SELECT object_type_flags FROM object_types WHERE object_type_name = '" +
                           name + "';"),
              std::to_string(c.flags) + "\n")
        << name;
    // The pk field is 0 for columns outside the primary key and otherwise the column's position in
    // it. Sorting by pk therefore gives the key's own order, first_monad before last_monad.
    EXPECT_EQ(fresh.client("SELECT group_concat(name) FROM (SELECT name FROM pragma_table_info('" +
                           name + "_objects') WHERE pk > 0 ORDER BY pk);"),
              std::string(c.primary_key) + "\n")
        << name;

    // Read back through a second object with empty caches.
    auto reopened = fresh.reopen();
    bool exists = false;
    int found_id = 0;
    eObjectRangeType range_type;
    eMonadUniquenessType uniqueness;
    // The object that created the type could answer from memory. A reopened one has to decode the
    // stored flags, which tests the way back from number to enumerators.
    ASSERT_TRUE(reopened->objectTypeExists(name, exists, found_id, range_type, uniqueness));
    EXPECT_TRUE(exists);
    EXPECT_EQ(found_id, id);
    EXPECT_EQ(range_type, c.range_type);
    EXPECT_EQ(uniqueness, c.read_back);
  }
}

TEST(CatalogueObjectTypes, InvalidRangeOrUniquenessThrowsAndLeavesNoTransactionOpen) {
  struct Case {
    // Held as plain integers because the values lie outside the enumerators; they are cast at the
    // call.
    int range_type;
    int uniqueness;
    const char* text;
  };
  const Case cases[] = {{3, kWithoutUniqueMonads, "Unknown object range type"},
                        {kWithSingleRangeObjects, 2, "Unknown monad uniqueness type"}};
  for (const Case& c : cases) {
    FreshDatabase fresh;
    int id = 0;
    EXPECT_THROW_TEXT(
        fresh->createObjectType("Bad", {}, static_cast<eObjectRangeType>(c.range_type),
                                static_cast<eMonadUniquenessType>(c.uniqueness), id),
        KorpexException, c.text);
    // A later write is committed on its own, not swallowed by a leftover
    // transaction: the client sees it at once.
    ASSERT_TRUE(fresh->beginTransaction());
    ASSERT_TRUE(fresh->commitTransaction());
    int enum_id = 0;
    ASSERT_TRUE(fresh->createEnum("after", enum_id));
    EXPECT_EQ(fresh.client("SELECT enum_name FROM enumerations;"), "after\n");
    EXPECT_EQ(fresh.client("SELECT count(*) FROM object_types;"), "0\n");
  }
}

TEST(CatalogueObjectTypes, StoredFlagsOutsideTheCodesThrowOnLookup) {
  // Both numbers set two bits that exclude each other: 3 is 1 + 2, single range and single monad
  // at once, and 24 is 8 + 16, both kinds of uniqueness. The range part of 24 is a valid 0, so
  // decoding gets as far as the uniqueness.
  const std::pair<int, const char*> cases[] = {{3, "Unknown OT range"},
                                               {24, "Unknown monad uniqueness"}};
  for (const auto& c : cases) {
    FreshDatabase fresh;
    int id = 0;
    ASSERT_TRUE(fresh->createObjectType("word", {}, kWithSingleRangeObjects,
                                        kWithoutUniqueMonads, id));
    fresh.client("UPDATE object_types SET object_type_flags = " + std::to_string(c.first) + ";");
    // The first object remembers the type from creating it and would not read the changed flags,
    // so a new one does the lookup.
    auto reopened = fresh.reopen();
    bool exists = false;
    eObjectRangeType range_type;
    eMonadUniquenessType uniqueness;
    EXPECT_THROW_TEXT(reopened->objectTypeExists("word", exists, id, range_type, uniqueness),
                      KorpexException, c.second);
  }
}

TEST(CatalogueObjectTypes, LookupsAfterTheFirstRunNoSql) {
  FreshDatabase fresh;
  const int id = createWord(fresh);
  auto reopened = fresh.reopen();
  auto& recorder = reopened->startRecording();
  bool exists = false;
  int found = 0;
  eObjectRangeType range_type;
  eMonadUniquenessType uniqueness;
  // This one statement fills the cache for everything that follows: the lookup by name in another
  // case, the lookup by id and the largest object length. Names are folded before the cache is
  // searched, so "WORD" and "Word" share an entry.
  ASSERT_TRUE(reopened->objectTypeExists("WORD", exists, found, range_type, uniqueness));
  EXPECT_EQ(recorder.statements().size(), 1u);
  ASSERT_TRUE(reopened->objectTypeExists("Word", exists, found, range_type, uniqueness));
  std::string name;
  ASSERT_TRUE(reopened->objectTypeExists(id, exists, name, range_type, uniqueness));
  int length = -1;
  ASSERT_TRUE(reopened->getLargestObjectLength("word", range_type, length));
  EXPECT_EQ(recorder.statements().size(), 1u);
  EXPECT_EQ(name, "word");
  EXPECT_EQ(length, 0);

  // A missing type is asked anew each time and never cached.
  recorder.clear();
  ASSERT_TRUE(reopened->objectTypeExists("phrase", exists, found, range_type, uniqueness));
  EXPECT_FALSE(exists);
  ASSERT_TRUE(reopened->objectTypeExists("phrase", exists, found, range_type, uniqueness));
  // Two lookups, two statements. A type that another connection creates in the meantime can thus
  // be found by the next call.
  EXPECT_EQ(recorder.statements().size(), 2u);
}

TEST(CatalogueObjectTypes, FailedCreationLeavesNothingInTableOrCache) {
  FreshDatabase fresh;
  // The second feature's string-set table cannot be made: a table of that
  // name is in the way. The first feature is recorded (and cached) by then.
  fresh.client("CREATE TABLE word_vex_gloss_set (x);");
  // The order matters: lemma succeeds and gloss fails, which leaves a feature row and a cache
  // entry to undo. With gloss first, there would be no earlier feature to take back.
  const std::list<FeatureInfo> features = {
      FeatureInfo("lemma", "", FEATURE_TYPE_STRING, ""),
      FeatureInfo("gloss", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "")};
  int id = 0;
  EXPECT_FALSE(fresh->createObjectType("Word", features, kWithSingleRangeObjects,
                                       kWithoutUniqueMonads, id));
  EXPECT_NE(fresh->errorMessage().find("OvexDB::createObjectType: Creating feature failed.\n"),
            std::string::npos)
      << fresh->errorMessage();
  // SQLite rolls back table creation along with the rows, so word_objects disappears too.
  EXPECT_EQ(fresh.client("SELECT count(*) FROM object_types; SELECT count(*) FROM features;"
                         "SELECT count(*) FROM sqlite_master WHERE name = 'word_objects';"),
            "0\n0\n0\n");
  bool exists = true;
  eObjectRangeType range_type;
  eMonadUniquenessType uniqueness;
  // The rollback covers the database only; the cache has to be cleared separately. Without that,
  // this call would report a type that has no table.
  ASSERT_TRUE(fresh->objectTypeExists("word", exists, id, range_type, uniqueness));
  EXPECT_FALSE(exists);

  // The id rolled back with the rest, so the next type gets it again; it
  // shows only its own features, none left over in the cache.
  int again = 0;
  ASSERT_TRUE(fresh->createObjectType("Phrase", {FeatureInfo("count", "", FEATURE_TYPE_INTEGER, "0")},
                                      kWithSingleRangeObjects, kWithoutUniqueMonads, again))
      << fresh->errorMessage();
  // 65536 is the first id handed out in a new database. Features are cached under the type's id,
  // so reusing it would make a leftover lemma entry appear among those of Phrase.
  EXPECT_EQ(again, 65536);
  std::list<FeatureInfo> listed;
  ASSERT_TRUE(fresh->getFeaturesForObjectType(again, listed));
  std::string names;
  // getName gives the name without the vex_ prefix of the column, and the built-in self is listed
  // after the declared features.
  for (const FeatureInfo& f : listed) names += f.getName() + " ";
  EXPECT_EQ(names, "count self ");
}

TEST(CatalogueObjectTypes, DropRemovesTableRowsAndCacheEntry) {
  FreshDatabase fresh;
  const int id = createWord(fresh);
  ASSERT_TRUE(fresh->dropObjectType("WORD", id)) << fresh->errorMessage();
  // The feature count includes the row for self, which has to go with the three declared ones.
  EXPECT_EQ(fresh.client("SELECT count(*) FROM object_types; SELECT count(*) FROM features;"
                         "SELECT count(*) FROM sqlite_master WHERE name = 'word_objects';"),
            "0\n0\n0\n");
  bool exists = true;
  int found = 0;
  eObjectRangeType range_type;
  eMonadUniquenessType uniqueness;
  ASSERT_TRUE(fresh->objectTypeExists("word", exists, found, range_type, uniqueness));
  EXPECT_FALSE(exists);
  // Nothing of the type is left in the schema (its FROM SET feature's string
  // set went with it), so the same type can be made again.
  EXPECT_EQ(fresh.client("SELECT name FROM sqlite_master WHERE name LIKE 'word%';"), "");
  const int again = createWord(fresh);
  // After a completed drop the id is not handed out again, unlike after a rollback, where the
  // counter goes back with everything else.
  EXPECT_NE(again, id);
  std::string id_d;
  // Passing true stores the text if it is missing. The id 1 shows that the string set was made
  // anew and starts counting from the beginning.
  ASSERT_TRUE(fresh->getID_DFromStringSet("word", again, "vex_surface", "'x'", "x", true, id_d))
      << fresh->errorMessage();
  EXPECT_EQ(id_d, "1");

  fresh->clearLocalError();
  // A type that doesn't exist can't be dropped: the call fails at the lookup of its range type,
  // and the message quotes the name in the caller's spelling.
  EXPECT_FALSE(fresh->dropObjectType("Phrase", 12345));
  EXPECT_NE(fresh->errorMessage().find(
                "OvexDB::dropObjectType: getting range type of object type Phrase failed.\n"),
            std::string::npos);
  ASSERT_TRUE(fresh->beginTransaction());  // nothing was left open
  ASSERT_TRUE(fresh->abortTransaction());
}

TEST(CatalogueObjectTypes, LargestObjectLengthOnlyGrowsUnlessForced) {
  FreshDatabase fresh;
  int id = 0;
  ASSERT_TRUE(fresh->createObjectType("word", {}, kWithSingleRangeObjects, kWithoutUniqueMonads,
                                      id));
  // Each step starts from what the one before it left. 7 is taken because it exceeds 0, 5 is
  // ignored because 7 is larger, 5 is written when forced, and 9 then grows the value again.
  const struct {
    int length;
    bool unconditionally;
    int stored;
  } steps[] = {{7, false, 7}, {5, false, 7}, {5, true, 5}, {9, false, 9}};
  for (const auto& s : steps) {
    ASSERT_TRUE(fresh->setLargestObjectLength("Word", s.length, kWithSingleRangeObjects,
                                              s.unconditionally));
    EXPECT_EQ(fresh.client("SELECT largest_object_length FROM object_types;"),
              std::to_string(s.stored) + "\n");
    // The column and the cached copy are updated separately, so both are compared after each step.
    // A refused value must not slip into the cache alone.
    int cached = 0;
    ASSERT_TRUE(fresh->getLargestObjectLength("word", kWithSingleRangeObjects, cached));
    EXPECT_EQ(cached, s.stored);
  }
}

TEST(CatalogueObjectTypes, LengthFromObjectsTable) {
  FreshDatabase fresh;
  int id = 0;
  ASSERT_TRUE(fresh->createObjectType("w", {}, kWithSingleRangeObjects, kWithoutUniqueMonads, id));
  ASSERT_TRUE(fresh->createObjectType("m", {}, kWithSingleMonadObjects, kWithoutUniqueMonads, id));
  int length = -1;
  // With no objects there is no largest length to find, and the result is 0 with a successful
  // return, which replaces the -1 set above.
  ASSERT_TRUE(fresh->getLargestObjectLengthFromOT_objects("w", kWithSingleRangeObjects, length));
  EXPECT_EQ(length, 0);
  // The rows go in through the client, so the stored largest length stays untouched and the answer
  // has to come from the objects themselves. For the first type these are 7 - 3 + 1 = 5 and 2 - 1
  // + 1 = 2; the second has no last_monad column, and its objects have length 1.
  fresh.client("INSERT INTO w_objects VALUES (1, 3, 7); INSERT INTO w_objects VALUES (2, 1, 2);"
               "INSERT INTO m_objects VALUES (3, 4);");
  ASSERT_TRUE(fresh->getLargestObjectLengthFromOT_objects("W", kWithSingleRangeObjects, length));
  EXPECT_EQ(length, 5);
  ASSERT_TRUE(fresh->getLargestObjectLengthFromOT_objects("m", kWithSingleMonadObjects, length));
  EXPECT_EQ(length, 1);
}

TEST(CatalogueObjectTypes, GetObjectTypesAppends) {
  FreshDatabase fresh;
  int id = 0;
  ASSERT_TRUE(fresh->createObjectType("Clause", {}, kWithMultipleRangeObjects,
                                      kWithoutUniqueMonads, id));
  ASSERT_TRUE(fresh->createObjectType("Word", {}, kWithSingleMonadObjects,
                                      kHavingUniqueFirstMonads, id));
  // The entry put in beforehand has to survive, so a caller who wants only the current types must
  // pass an empty list.
  std::list<std::string> names = {"already"};
  ASSERT_TRUE(fresh->getObjectTypes(names));
  EXPECT_EQ(names, (std::list<std::string>{"already", "clause", "word"}));
}

TEST(CatalogueObjectTypes, CallersTransactionIsNeitherCommittedNorAborted) {
  FreshDatabase fresh;
  ASSERT_TRUE(fresh->beginTransaction());
  int id = 0;
  // createObjectType finds a transaction open and works inside it. It begins and ends one of its
  // own only when the caller has none.
  ASSERT_TRUE(fresh->createObjectType("word", {}, kWithSingleRangeObjects, kWithoutUniqueMonads,
                                      id));
  // Still the caller's: the client does not see the type yet, and the
  // caller's abort takes it away.
  EXPECT_FALSE(fresh->beginTransaction());
  ASSERT_TRUE(fresh->abortTransaction());
  EXPECT_EQ(fresh.client("SELECT count(*) FROM object_types;"), "0\n");
  // Nor does the cache still know the type.
  bool exists = true;
  eObjectRangeType range_type;
  eMonadUniquenessType uniqueness;
  // The type was cached during the creation, and the abort came from the caller later on, so
  // abortTransaction itself has to see to it that the cache forgets the type.
  ASSERT_TRUE(fresh->objectTypeExists("word", exists, id, range_type, uniqueness));
  EXPECT_FALSE(exists);
}

TEST(CatalogueObjectTypes, OlderSchemaComputesLengthsAndKeepsThemInTheCacheOnly) {
  FreshDatabase fresh;
  int id = 0;
  ASSERT_TRUE(fresh->createObjectType("word", {}, kWithSingleRangeObjects, kWithoutUniqueMonads,
                                      id));
  fresh.client("INSERT INTO word_objects VALUES (1, 2, 4);"
               "UPDATE schema_version SET schema_version = 11;");
  // The version is read when a database is opened, so only an object opened after the change
  // treats it as version 11.
  auto old = fresh.reopen();
  ASSERT_EQ(old->getSchemaVersionMember(), 11);
  auto& recorder = old->startRecording();
  bool exists = false;
  eObjectRangeType range_type;
  eMonadUniquenessType uniqueness;
  ASSERT_TRUE(old->objectTypeExists("word", exists, id, range_type, uniqueness));
  int length = 0;
  // For this version the length is worked out from the objects table: the one object spans 2 to 4,
  // so 4 - 2 + 1 = 3.
  ASSERT_TRUE(old->getLargestObjectLength("word", range_type, length));
  EXPECT_EQ(length, 3);
  // 10 is larger than the cached 3 and replaces it, in memory only. It lasts as long as this
  // object's cache and would have to be computed again after a reopen.
  ASSERT_TRUE(old->setLargestObjectLength("word", 10, range_type, false));
  ASSERT_TRUE(old->getLargestObjectLength("word", range_type, length));
  EXPECT_EQ(length, 10);
  // Naming the column in SQL would fail on a database whose object_types table lacks it. The table
  // here does have it, so the recorded statements are searched instead of waiting for an error.
  for (const std::string& sql : recorder.statements()) {
    EXPECT_EQ(sql.find("largest_object_length"), std::string::npos) << sql;
  }
  old->stopRecording();
  EXPECT_EQ(fresh.client("SELECT largest_object_length FROM object_types;"), "0\n");
}

}  // namespace

namespace {

// Two databases that use the same names and ids for different things: after
// a switch, every answer must come from the second.
TEST(CatalogueCaches, SwitchingDatabaseEmptiesEveryCatalogueCache) {
  FreshDatabase first;
  int case_enum = 0;
  ASSERT_TRUE(first->createEnum("Case", case_enum));
  ASSERT_TRUE(first->CreateEnumConst(case_enum, "Case", EnumConstInfo("nom", 1, true)));
  int word = 0;
  ASSERT_TRUE(first->createObjectType(
      "Word", {FeatureInfo("surface", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "")},
      kWithSingleRangeObjects, kWithoutUniqueMonads, word));
  std::string id_d;
  ASSERT_TRUE(first->getID_DFromStringSet("word", word, "vex_surface", "'domus'", "domus", true,
                                          id_d));

  FreshDatabase second;  // Word gets the first id here, Case the second
  int second_word = 0;
  // The type has another range type and no features, so an answer left over from the first
  // database differs in more than the id.
  ASSERT_TRUE(second->createObjectType("Word", {}, kWithSingleMonadObjects,
                                       kHavingUniqueFirstMonads, second_word));
  int second_case = 0;
  ASSERT_TRUE(second->createEnum("Case", second_case));
  ASSERT_TRUE(second->CreateEnumConst(second_case, "Case", EnumConstInfo("nom", 7, true)));
  // The test rests on these two equalities: the id that means Case in the first database means
  // Word in the second, and the other way round. Cached entries looked up by id would therefore
  // give wrong answers instead of finding nothing.
  ASSERT_EQ(second_word, case_enum);
  ASSERT_EQ(second_case, word);

  ASSERT_TRUE(first->useDatabase(second.path(), "")) << first->errorMessage();
  bool exists = false;
  int id = 0;
  eObjectRangeType range_type;
  eMonadUniquenessType uniqueness;
  ASSERT_TRUE(first->objectTypeExists("Word", exists, id, range_type, uniqueness));
  EXPECT_EQ(id, second_word);
  EXPECT_EQ(range_type, kWithSingleMonadObjects);
  std::string name;
  // In the second database this id belongs to an enumeration, so no object type may be found under
  // it, although the first database had Word there.
  ASSERT_TRUE(first->objectTypeExists(word, exists, name, range_type, uniqueness));
  EXPECT_FALSE(exists);
  ASSERT_TRUE(first->enumExists("Case", exists, id));
  EXPECT_EQ(id, second_case);
  ASSERT_TRUE(first->enumExists(case_enum, exists, name));
  EXPECT_FALSE(exists);
  int value = 0;
  bool is_default = false;
  // Both databases have a default constant nom in Case, with value 1 in the first and 7 in the
  // second, so the value tells which one answered.
  ASSERT_TRUE(first->enumConstExists("nom", second_case, exists, value, is_default));
  EXPECT_EQ(value, 7);
  int feature_type = -1;
  std::string default_value;
  bool computed = false;
  ASSERT_TRUE(first->featureExists("surface", word, exists, feature_type, default_value,
                                   computed));
  EXPECT_FALSE(exists);
  // This asks the cache alone, without falling back on SQL. "domus" was put there before the
  // switch, and a hit would give an id for a string set the second database doesn't have.
  EXPECT_FALSE(first->getID_DFromStringSetCache(word, "vex_surface", "domus", id));
}

}  // namespace
