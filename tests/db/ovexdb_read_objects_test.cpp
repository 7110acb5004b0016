// Reading objects that the engine itself wrote: into an Inst by a range of
// monads (with the SELECT text checked byte for byte through a connection
// that wraps the real SQLite one), by the monads they overlap, as table
// rows, and feature values by id_d.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "db_test_util.h"
#include "infos.h"
#include "inst.h"
#include "inst_object.h"
#include "korpex_exception.h"
#include "monads.h"
#include "ovex_value.h"
#include "ovexdb.h"
#include "recording_connection.h"
#include "sqlite3ovexdb.h"
#include "string_list.h"
#include "table.h"

namespace {

using namespace dbtest;

// The SQLite backend with a join limit of its choosing, so that the joined
// way of reading FROM SET strings runs on a real database too.
class TestDB : public RecordingDB<SQLite3OvexDB> {
 public:
  TestDB() : RecordingDB<SQLite3OvexDB>("ovex", "") {}
  // Any value of maxJoins from 0 up replaces the backend's limit, and a negative one falls back to
  // it. Tests change the field between reads and expect the next read to follow.
  int getMaxFromSetJoins() override {
    return maxJoins < 0 ? SQLite3OvexDB::getMaxFromSetJoins() : maxJoins;
  }
  // Fails the n-th batch of the table-producing read (0: none).
  bool getObjectsHavingMonadsInMonadSet(const std::string& object_type_name,
                                        const SetOfMonads& batch, std::set<int>& seen,
                                        eObjectRangeType range_type, Table& result) override {
    // The counter goes up before the comparison, so batches count from 1 and a failBatch of 0
    // never matches. A failed batch returns before the engine's own read, leaving seen and result
    // as they were.
    if (++batchCalls == failBatch) return false;
    return SQLite3OvexDB::getObjectsHavingMonadsInMonadSet(object_type_name, batch, seen,
                                                           range_type, result);
  }
  // Writes behind the engine's back, to store what it would never store.
  bool runCommand(const std::string& sql) { return m_pConn->execCommand(sql); }

  // -1 keeps the backend's own limit, 0 forbids joins, and n lets up to n FROM SET features be
  // joined.
  int maxJoins = -1;
  // Counts over the whole life of the object, so a test that sets failBatch after an earlier read
  // has to put this back to 0 first.
  int batchCalls = 0;
  int failBatch = 0;
};

// The expectation does not stop the test, so the pointer comes back even after a failure. Declare
// the TempDir that holds the path before the returned pointer, so that the database is destroyed
// first.
std::unique_ptr<TestDB> createDatabase(const std::string& path) {
  auto db = std::make_unique<TestDB>();
  EXPECT_TRUE(db->createDatabase(path, kCSUTF8, "")) << db->errorMessage();
  return db;
}

// Both ends of a pair belong to the range, so {7, 7} is the single monad 7.
SetOfMonads som(std::initializer_list<std::pair<int, int>> ranges) {
  SetOfMonads s;
  for (const auto& r : ranges) s.add(r.first, r.second);
  return s;
}

int createType(OvexDB& db, const std::string& name, const std::list<FeatureInfo>& features,
               eObjectRangeType rt, eMonadUniquenessType uniqueness = kWithoutUniqueMonads) {
  // Stays 0 unless the engine fills it in; a failure is reported but the caller goes on with
  // whatever id is here.
  int id = 0;
  EXPECT_TRUE(db.createObjectType(name, features, rt, uniqueness, id)) << db.errorMessage();
  return id;
}

// Creates an object with the given feature values (as text) and answers its id_d.
int createObject(OvexDB& db, const std::string& type, int typeId, eObjectRangeType rt,
                 const SetOfMonads& monads, const std::list<FeatureInfo>& values) {
  // The id_d has to be fetched from the engine first, since createObject takes it as an argument
  // and does not choose one.
  int id_d = 0;
  EXPECT_TRUE(db.getNextObjectID_D(id_d)) << db.errorMessage();
  EXPECT_TRUE(db.createObject(id_d, type, typeId, monads, rt, values)) << db.errorMessage();
  return id_d;
}

// Gives one {id_d, first, last} triple per object in the order of the skip list, which the tests
// rely on being by first monad. Gaps inside an object do not show: monads 3-4 and 7 read as 3, 7.
std::vector<std::vector<int>> objectsOf(const Inst& inst) {
  std::vector<std::vector<int>> found;
  InstIterator it(&inst.getSkipList());
  while (it.hasNext()) {
    const InstObject* o = it.next();
    found.push_back({o->getID_D(), o->getFirst(), o->getLast()});
  }
  return found;
}

TEST(OvexDBGetInst, WorkedExampleSQLAndObjects) {
  TempDir dir;
  auto db = createDatabase(dir.file("phrases.db"));
  const int type = createType(*db, "Phrase", {FeatureInfo("function", "", 0, "0")},
                              kWithSingleRangeObjects);
  // The type was created as "Phrase" and is used here in lower case; the two spellings must lead
  // to the same table.
  auto make = [&](int first, int last, int function) {
    return createObject(*db, "phrase", type, kWithSingleRangeObjects, som({{first, last}}),
                        {FeatureInfo("function", "", 0, std::to_string(function))});
  };
  const int a = make(100, 150, 3);
  // This one starts inside 100..200 but has function 2, so only the pre-query keeps it out. The
  // objects at 50 and 201 have the right function and fail on their first monad instead.
  make(120, 130, 2);
  const int c = make(190, 250, 3);  // ends after the range: taken all the same
  make(50, 60, 3);
  make(201, 210, 3);

  // The braces make the argument a value; with empty parentheses in their place the line would
  // declare a function.
  SetOfMonadsWithInst result(std::vector<std::string>{});
  {
    TestDB::Recording rec(*db);
    ASSERT_TRUE(db->getInst("phrase", type, 100, 200, som({{1, 1000}}), "OS.vex_function = 3",
                            {}, "monads", kWithSingleRangeObjects, 0, result))
        << db->errorMessage();
    // Filtering by this prefix keeps the engine's other statements from affecting the count.
    const auto reads = rec.connection().selectsStartingWith("SELECT OS.");
    ASSERT_EQ(reads.size(), 1u);
    // The comparison is byte for byte, so the two spaces after WHERE and the space before the line
    // break are part of the expected text.
    EXPECT_EQ(reads[0],
              "SELECT OS.object_id_d, OS.first_monad, OS.last_monad\n"
              "FROM phrase_objects OS\n"
              "WHERE  (OS.vex_function = 3) AND \n"
              "OS.first_monad>=100 AND OS.first_monad<=200");
  }
  EXPECT_TRUE(result.getInst()->isFrozen());
  // Object c shows that, once SQL carries the monad condition, only the first monad is tested: 190
  // lies in 100..200 although 250 does not, even with range kind 0.
  EXPECT_EQ(objectsOf(*result.getInst()),
            (std::vector<std::vector<int>>{{a, 100, 150}, {c, 190, 250}}));
}

TEST(OvexDBGetInst, WholeRangeIsReadWithoutConditionAndTestedInCode) {
  TempDir dir;
  auto db = createDatabase(dir.file("whole.db"));
  const int type = createType(*db, "clause", {}, kWithSingleRangeObjects);
  const int a = createObject(*db, "clause", type, kWithSingleRangeObjects, som({{10, 20}}), {});
  const int b = createObject(*db, "clause", type, kWithSingleRangeObjects, som({{15, 40}}), {});

  // The whole database: no WHERE clause, every row taken.
  SetOfMonadsWithInst whole(std::vector<std::string>{});
  {
    TestDB::Recording rec(*db);
    // The range asked for equals all_m_1, 1..100, which is what makes the engine leave out the
    // WHERE clause.
    ASSERT_TRUE(db->getInst("clause", type, 1, 100, som({{1, 100}}), "", {}, "monads",
                            kWithSingleRangeObjects, 0, whole))
        << db->errorMessage();
    EXPECT_EQ(rec.connection().selectsStartingWith("SELECT OS."),
              std::vector<std::string>{"SELECT OS.object_id_d, OS.first_monad, OS.last_monad\n"
                                       "FROM clause_objects OS\n"});
  }
  EXPECT_EQ(objectsOf(*whole.getInst()).size(), 2u);

  // Most of the database: no condition in SQL, PART_OF and STARTS_IN in code.
  SetOfMonadsWithInst partOf(std::vector<std::string>{});
  // Asking for 5..30 of 1..31 leaves out 4 monads below and 1 above, too few for a condition in
  // SQL. Kind 0 then needs the whole object inside the range: 10-20 fits, while 15-40 runs past
  // 30.
  ASSERT_TRUE(db->getInst("clause", type, 5, 30, som({{1, 31}}), "", {}, "monads",
                          kWithSingleRangeObjects, 0, partOf));
  EXPECT_EQ(objectsOf(*partOf.getInst()), (std::vector<std::vector<int>>{{a, 10, 20}}));
  SetOfMonadsWithInst startsIn(std::vector<std::string>{});
  // Kind 2 looks at the first monad alone, so 15-40 now counts as well as 10-20.
  ASSERT_TRUE(db->getInst("clause", type, 5, 30, som({{1, 31}}), "", {}, "monads",
                          kWithSingleRangeObjects, 2, startsIn));
  EXPECT_EQ(objectsOf(*startsIn.getInst()).size(), 2u);
  (void)b;
  // An unknown kind of range must raise an exception and not come back as false or as an empty
  // result.
  SetOfMonadsWithInst unknown(std::vector<std::string>{});
  EXPECT_THROW(db->getInst("clause", type, 5, 30, som({{1, 31}}), "", {}, "monads",
                           kWithSingleRangeObjects, 7, unknown),
               KorpexException);
}

// Every kind of feature value, through the cache and through joins.
TEST(OvexDBGetInst, FeatureValuesOfEveryKind) {
  TempDir dir;
  auto db = createDatabase(dir.file("values.db"));
  // The enumeration's id shares one integer with the feature kind, as in caseEnum |
  // FEATURE_TYPE_ENUM, so the id must leave the bits of the kind clear.
  int caseEnum = 0;
  ASSERT_TRUE(db->createEnum("case_t", caseEnum)) << db->errorMessage();
  ASSERT_TRUE(db->CreateEnumConst(caseEnum, "case_t", EnumConstInfo("nom", 1, true)));
  ASSERT_TRUE(db->CreateEnumConst(caseEnum, "case_t", EnumConstInfo("acc", 4, false)));
  const int kFromSet = FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET;
  const std::list<FeatureInfo> declared{
      FeatureInfo("lemma", "", kFromSet, ""),
      FeatureInfo("surface", "", FEATURE_TYPE_STRING, ""),
      FeatureInfo("case", "", caseEnum | FEATURE_TYPE_ENUM, "1"),
      FeatureInfo("cases", "", caseEnum | FEATURE_TYPE_LIST_OF_ENUM, ""),
      FeatureInfo("parents", "", FEATURE_TYPE_LIST_OF_ID_D, ""),
      FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { 1 } "),
      FeatureInfo("count", "", FEATURE_TYPE_INTEGER, "0"),
  };
  const int type = createType(*db, "Word", declared, kWithMultipleRangeObjects);
  // The values are picked to break careless code: a quote inside the lemma that SQL must escape, a
  // list whose order 4, 1 is not ascending, a set with a gap, and a negative integer. The object's
  // own monads have a gap too.
  const int w = createObject(
      *db, "word", type, kWithMultipleRangeObjects, som({{3, 4}, {7, 7}}),
      {FeatureInfo("lemma", "", kFromSet, "am'o"), FeatureInfo("surface", "", 1, "amat"),
       FeatureInfo("case", "", caseEnum | 4, "4"),
       FeatureInfo("cases", "", caseEnum | 12, " 4 1 "),
       FeatureInfo("parents", "", 11, " 8 9 "), FeatureInfo("span", "", 5, " { 2-5, 9 } "),
       FeatureInfo("count", "", 0, "-12")});

  // Only names and kinds matter here, so the values stay empty. The last three are computed, not
  // stored, and monad_count names "span" as the set to count in place of the object's monads.
  const std::list<FeatureInfo> asked{
      FeatureInfo("lemma", "", kFromSet, ""),
      FeatureInfo("surface", "", 1, ""),
      FeatureInfo("case", "", caseEnum | 4, ""),
      FeatureInfo("cases", "", caseEnum | 12, ""),
      FeatureInfo("parents", "", 11, ""),
      FeatureInfo("span", "", 5, ""),
      FeatureInfo("count", "", 0, ""),
      FeatureInfo("self", "", 0, ""),
      FeatureInfo("first_monad", "", 0, ""),
      FeatureInfo("monad_count", "span", 0, ""),
  };
  // Both ways of fetching the lemma must give the same object, texts and kinds: 0 goes through the
  // string cache and 6 through a join.
  for (int joins : {0, 6}) {
    db->maxJoins = joins;
    SetOfMonadsWithInst result(asked);
    {
      TestDB::Recording rec(*db);
      ASSERT_TRUE(db->getInst("word", type, 1, 10, som({{1, 10}}), "", asked, "monads",
                              kWithMultipleRangeObjects, 0, result))
          << db->errorMessage();
      const auto reads = rec.connection().selectsStartingWith("SELECT OS.");
      ASSERT_EQ(reads.size(), 1u);
      // FIFS0 is the alias of the first joined string set, so its presence in the SQL tells which
      // way was taken.
      EXPECT_EQ(reads[0].find("FIFS0") != std::string::npos, joins > 0) << reads[0];
    }
    const auto objects = objectsOf(*result.getInst());
    // Stops the test if the object is absent, since the iterator below is advanced without asking
    // hasNext().
    ASSERT_EQ(objects, (std::vector<std::vector<int>>{{w, 3, 7}}));
    InstIterator it(&result.getInst()->getSkipList());
    const InstObject* o = it.next();
    // The bounds 3 and 7 alone would look like one range; this shows that the full set {3-4, 7}
    // was kept.
    EXPECT_FALSE(o->isSingleRange());
    std::vector<std::string> texts;
    std::vector<int> kinds;
    for (int i = 0; i < o->getNoOfFeatures(); ++i) {
      texts.push_back(o->getFeature(i).toString());
      kinds.push_back(o->getFeature(i).getKind());
    }
    // The enumeration values come back as the numbers 4 and " 4 1 ", not as the names acc and nom.
    // The final "5" counts the monads of span, 2 to 5 and 9.
    EXPECT_EQ(texts, (std::vector<std::string>{"am'o", "amat", "4", " 4 1 ", " 8 9 ",
                                               " { 2-5, 9 } ", "-12", std::to_string(w), "3",
                                               "5"}));
    // A list of enumeration constants is held as a list of integers, while a single constant keeps
    // a kind of its own. The computed self is an id_d, not a plain integer.
    EXPECT_EQ(kinds, (std::vector<int>{kEVString, kEVString, kEVEnum, kEVListOfInteger,
                                       kEVListOfID_D, kEVSetOfMonads, kEVInteger, kEVID_D,
                                       kEVInteger, kEVInteger}));
  }
}

TEST(OvexDBFeatureVectors, JoinsUpToTheLimitThenTheCache) {
  TempDir dir;
  auto db = createDatabase(dir.file("vectors.db"));
  const int kFromSet = FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET;
  std::list<FeatureInfo> strings;
  // Seven FROM SET features are one more than the limit of 6 set below, so the last one has to
  // take the other way.
  for (int i = 0; i < 7; ++i) strings.emplace_back("s" + std::to_string(i), "", kFromSet, "");
  const int type = createType(*db, "word", strings, kWithSingleMonadObjects);

  // Gathers the output parameters of one call. Each call below gets a fresh Result, so nothing
  // from an earlier call can slip into a comparison.
  struct Result {
    std::string columns, joins, from;
    std::vector<int> types;
    std::vector<std::string> names;
    std::vector<StringSetCacheEntry*> entries;
  };
  auto vectors = [&](const std::list<FeatureInfo>& features, Result& r) {
    return db->getFeatureVectors(features, "word", type, kWithSingleMonadObjects, r.columns,
                                 r.types, r.names, r.entries, r.joins, r.from);
  };

  db->maxJoins = 6;
  Result joined;
  ASSERT_TRUE(vectors(strings, joined)) << db->errorMessage();
  // The seventh feature selects its own column, OS.vex_s6, which holds the string's id_d, where
  // the others select the joined text.
  EXPECT_EQ(joined.columns,
            ", FIFS0.string_value, FIFS1.string_value, FIFS2.string_value, FIFS3.string_value, "
            "FIFS4.string_value, FIFS5.string_value, OS.vex_s6");
  EXPECT_EQ(joined.joins,
            "OS.vex_s0 = FIFS0.id_d AND OS.vex_s1 = FIFS1.id_d AND OS.vex_s2 = FIFS2.id_d AND "
            "OS.vex_s3 = FIFS3.id_d AND OS.vex_s4 = FIFS4.id_d AND OS.vex_s5 = FIFS5.id_d");
  // The first 52 characters reach into the second joined table, enough to show the order of the
  // tables and aliases.
  EXPECT_EQ(joined.from.substr(0, 52), "word_objects OS, word_vex_s0_set FIFS0, word_vex_s1_");
  // A null entry means that no cache lookup is needed for that column. The six joined features
  // have none, and the seventh must have one to turn its id_d into text.
  EXPECT_EQ(std::count(joined.entries.begin(), joined.entries.end(), nullptr), 6);
  EXPECT_NE(joined.entries[6], nullptr);

  // The worked example: with the SQLite limit of 0 no join is written.
  db->maxJoins = -1;
  Result example;
  ASSERT_TRUE(vectors({FeatureInfo("S0", "", kFromSet, ""),
                       FeatureInfo("first_monad", "", 0, ""), FeatureInfo("self", "", 0, "")},
                      example))
      << db->errorMessage();
  EXPECT_EQ(example.columns, ", OS.vex_s0, OS.first_monad, OS.object_id_d");
  EXPECT_EQ(example.from, "word_objects OS");
  EXPECT_EQ(example.joins, "");
  // The stored feature "S0" comes back in lower case, while computed features take the name of
  // what they are read from: first_monad becomes "monads" and self becomes "object_id_d".
  EXPECT_EQ(example.names, (std::vector<std::string>{"s0", "monads", "object_id_d"}));
  // first_monad was asked for with kind 0 but is reported with 5, the kind of a set of monads,
  // because the value still has to be worked out from the monads read.
  EXPECT_EQ(example.types, (std::vector<int>{0x201, 5, 3}));
  EXPECT_NE(example.entries[0], nullptr);
  EXPECT_EQ(example.entries[1], nullptr);
  EXPECT_EQ(example.entries[2], nullptr);

  Result missing;
  // The limit is back at the backend's own, so this feature needs a string cache; with no such
  // feature to load, the call answers false and the message names it.
  EXPECT_FALSE(vectors({FeatureInfo("nosuch", "", kFromSet, "")}, missing));
  EXPECT_NE(db->errorMessage().find(
                "OvexDB::getFeatureVectors: getting string set cache for word.nosuch failed.\n"),
            std::string::npos)
      << db->errorMessage();
}

// A set-of-monads feature in the place of the objects' own monads.
TEST(OvexDBGetInst, NamedMonadSet) {
  TempDir dir;
  auto db = createDatabase(dir.file("named.db"));
  const int type = createType(*db, "phrase", {FeatureInfo("span", "", 5, " { 1 } ")},
                              kWithSingleRangeObjects);
  // The object's own monads, 1-2, are far from its span, so a read that used the wrong set would
  // give other objects below.
  const int a = createObject(*db, "phrase", type, kWithSingleRangeObjects, som({{1, 2}}),
                             {FeatureInfo("span", "", 5, " { 10-12, 20 } ")});
  const int b = createObject(*db, "phrase", type, kWithSingleRangeObjects, som({{3, 4}}),
                             {FeatureInfo("span", "", 5, " { 50 } ")});

  SetOfMonadsWithInst byRange(std::vector<std::string>{});
  {
    TestDB::Recording rec(*db);
    // Of 1..100 the range 5..30 leaves out 70 monads at the upper end, so the condition goes into
    // the SQL, on the first monad of the named set and not of the object. Of the two sets, only
    // the one starting at 10 passes; the other starts at 50.
    ASSERT_TRUE(db->getInst("phrase", type, 5, 30, som({{1, 100}}), "", {}, "Span",
                            kWithSingleRangeObjects, 2, byRange))
        << db->errorMessage();
    EXPECT_EQ(rec.connection().selectsStartingWith("SELECT OS."),
              std::vector<std::string>{"SELECT OS.object_id_d, OS.vex_span\n"
                                       "FROM phrase_objects OS\n"
                                       "WHERE OS.first_monad_vex_span>=5 AND "
                                       "OS.first_monad_vex_span<=30"});
  }
  // A type of single ranges keeps only the set's bounds.
  EXPECT_EQ(objectsOf(*byRange.getInst()), (std::vector<std::vector<int>>{{a, 10, 20}}));

  SetOfMonadsWithInst overlapping(std::vector<std::string>{});
  {
    TestDB::Recording rec(*db);
    // Object a passes the SQL, since 10 <= 60, and its bounds 10..20 even enclose 15-16. It is
    // still left out, because its set {10-12, 20} holds neither 15 nor 16: the overlap is tested
    // on the full set before that is reduced to its bounds.
    ASSERT_TRUE(db->getObjectsHavingMonadsIn("phrase", type, kWithSingleRangeObjects,
                                             som({{15, 16}, {40, 60}}), som({{1, 100}}), "",
                                             nullptr, {}, "span", overlapping))
        << db->errorMessage();
    // Both search ranges are covered by one read, and only their upper end appears as a condition;
    // the rest is decided in code.
    EXPECT_EQ(rec.connection().selectsStartingWith("SELECT OS."),
              std::vector<std::string>{"SELECT OS.object_id_d, OS.vex_span\n"
                                       "FROM phrase_objects OS\n"
                                       "WHERE (first_monad_vex_span<=60)"});
  }
  EXPECT_EQ(objectsOf(*overlapping.getInst()), (std::vector<std::vector<int>>{{b, 50, 50}}));
}

TEST(OvexDBObjectsHavingMonadsIn, GapsDecideTheNumberOfReads) {
  TempDir dir;
  auto db = createDatabase(dir.file("gaps.db"));
  const int type = createType(*db, "phrase", {}, kWithSingleRangeObjects);
  const int a = createObject(*db, "phrase", type, kWithSingleRangeObjects, som({{5, 6}}), {});
  const int b = createObject(*db, "phrase", type, kWithSingleRangeObjects, som({{1612, 1615}}), {});
  // Sits between the search ranges. It fixes the longest length, 810 - 800 + 1 = 11 monads, and
  // must never turn up in a result.
  createObject(*db, "phrase", type, kWithSingleRangeObjects, som({{800, 810}}), {});

  // The longest object spans 11 monads, so a read of s..t starts at s - 10,
  // but never below the database's first monad.
  const std::string head =
      "SELECT OS.object_id_d, OS.first_monad, OS.last_monad\nFROM phrase_objects OS\nWHERE ";
  // Pairs a search set with the exact statements it must cause; the objects found are the same in
  // every case.
  struct Case {
    SetOfMonads search;
    std::vector<std::string> reads;
  } cases[] = {
      // 1611 - 10 = 1601
      {som({{1, 10}, {1611, 1620}}),
       {head + "(first_monad<=10 AND first_monad>=1)",
        head + "(first_monad<=1620 AND first_monad>=1601)"}},
      // 1610 - 10 = 1600
      {som({{1, 10}, {1610, 1620}}), {head + "(first_monad<=1620 AND first_monad>=1)"}},
      // One range over 70 % of the database's monads (1..3900 of 1..5000) is
      // read whole; the phrase at 800 is left out by the test in code.
      {som({{1, 10}, {1610, 3900}}),
       {"SELECT OS.object_id_d, OS.first_monad, OS.last_monad\nFROM phrase_objects OS\n"}},
  };
  // The number of reads is a matter of cost only, so one expectation on the objects serves all
  // cases.
  for (const Case& c : cases) {
    SetOfMonadsWithInst result(std::vector<std::string>{});
    TestDB::Recording rec(*db);
    ASSERT_TRUE(db->getObjectsHavingMonadsIn("Phrase", type, kWithSingleRangeObjects, c.search,
                                             som({{1, 5000}}), "", nullptr, {}, "monads", result))
        << db->errorMessage();
    // Moving the second range's start from 1611 to 1610 is enough to merge two reads into one. The
    // merged read also fetches the phrase at 800, which then has to be dropped in code.
    EXPECT_EQ(rec.connection().selectsStartingWith("SELECT OS."), c.reads);
    EXPECT_EQ(objectsOf(*result.getInst()),
              (std::vector<std::vector<int>>{{a, 5, 6}, {b, 1612, 1615}}));
    EXPECT_TRUE(result.getInst()->isFrozen());
  }
}

TEST(OvexDBObjectsHavingMonadsIn, ObjectFoundByBothReadsIsHeldOnce) {
  TempDir dir;
  auto db = createDatabase(dir.file("twice.db"));
  const int type = createType(*db, "clause", {FeatureInfo("n", "", 0, "0")},
                              kWithMultipleRangeObjects);
  // Spans a gap and overlaps the second search range at 3001-3002 and 3005-3006, so the read for
  // that range is bound to find it.
  const int x = createObject(*db, "clause", type, kWithMultipleRangeObjects,
                             som({{3000, 3002}, {3005, 3006}}), {FeatureInfo("n", "", 0, "7")});
  const int y = createObject(*db, "clause", type, kWithMultipleRangeObjects, som({{4, 4}}),
                             {FeatureInfo("n", "", 0, "8")});
  // all_m_1 equal to the first range makes that read take every object
  // unrestricted; the second read finds x again.
  SetOfMonadsWithInst result(std::vector<std::string>{"n"});
  {
    TestDB::Recording rec(*db);
    // The search ranges lie far enough apart to need two reads. x is accepted in the unrestricted
    // one already, which shows that its overlap is tested against the whole search set and not
    // only against 1..10.
    ASSERT_TRUE(db->getObjectsHavingMonadsIn("clause", type, kWithMultipleRangeObjects,
                                             som({{1, 10}, {3001, 3010}}), som({{1, 10}}), "",
                                             nullptr, {FeatureInfo("n", "", 0, "")}, "monads",
                                             result))
        << db->errorMessage();
    const auto reads = rec.connection().selectsStartingWith("SELECT OS.");
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0], "SELECT OS.object_id_d, OS.monads, OS.vex_n\nFROM clause_objects OS\n");
  }
  // The order is by first monad, not by creation: y was made later but stands at monad 4.
  EXPECT_EQ(objectsOf(*result.getInst()),
            (std::vector<std::vector<int>>{{y, 4, 4}, {x, 3000, 3006}}));
  // Meeting x a second time must leave the values of the object already held intact.
  EXPECT_EQ(result.getInst()->findObject(3000, x)->getFeature(0).toString(), "7");
}

TEST(OvexDBObjectsHavingMonadsIn, SingleMonadObjectsWithUniqueFirstMonads) {
  TempDir dir;
  auto db = createDatabase(dir.file("words.db"));
  const int type = createType(*db, "word", {FeatureInfo("pos", "", 0, "0")},
                              kWithSingleMonadObjects, kHavingUniqueFirstMonads);
  std::vector<int> ids;
  for (int m = 1; m <= 10; ++m) {
    // The feature is the monad modulo 3, so monads 3, 6 and 9 get 0 and fail the pre-query below.
    // The object on monad m ends up at ids[m - 1].
    ids.push_back(createObject(*db, "word", type, kWithSingleMonadObjects, som({{m, m}}),
                               {FeatureInfo("pos", "", 0, std::to_string(m % 3))}));
  }
  SetOfMonadsWithInst result(std::vector<std::string>{"pos"});
  TestDB::Recording rec(*db);
  // Here each search range gets a read of its own even though 2 and 5 are close together, unlike
  // the reads of other types, which merge near ranges.
  ASSERT_TRUE(db->getObjectsHavingMonadsIn("word", type, kWithSingleMonadObjects,
                                           som({{2, 2}, {5, 7}}), som({{1, 10}}),
                                           "OS.vex_pos <> 0", nullptr,
                                           {FeatureInfo("pos", "", 0, "")}, "monads", result))
      << db->errorMessage();
  // A range of one monad is written as an equality and a longer one as two bounds. No allowance
  // for long objects is needed, because an object of one monad starts inside the range or not at
  // all.
  EXPECT_EQ(rec.connection().selectsStartingWith("SELECT OS."),
            (std::vector<std::string>{
                "SELECT OS.object_id_d, OS.first_monad, OS.vex_pos\nFROM word_objects OS\n"
                "WHERE (OS.vex_pos <> 0) AND (first_monad=2)",
                "SELECT OS.object_id_d, OS.first_monad, OS.vex_pos\nFROM word_objects OS\n"
                "WHERE (OS.vex_pos <> 0) AND (first_monad>=5 AND first_monad<=7)"}));
  // Monad 6 is missing because its feature is 6 % 3 = 0; monads 2, 5 and 7 give 2, 2 and 1.
  EXPECT_EQ(objectsOf(*result.getInst()),
            (std::vector<std::vector<int>>{{ids[1], 2, 2}, {ids[4], 5, 5}, {ids[6], 7, 7}}));
}

TEST(OvexDBObjectsHavingMonadsIn, TableRowsInBatchesOf200Ranges) {
  TempDir dir;
  auto db = createDatabase(dir.file("batches.db"));
  const int type = createType(*db, "phrase", {}, kWithSingleRangeObjects);
  // Spans the first and the last of 201 ranges.
  const int span = createObject(*db, "phrase", type, kWithSingleRangeObjects, som({{1, 401}}), {});
  const int last = createObject(*db, "phrase", type, kWithSingleRangeObjects, som({{401, 402}}), {});
  // Lies only in a gap.
  createObject(*db, "phrase", type, kWithSingleRangeObjects, som({{2, 2}}), {});
  SetOfMonads search;
  // The odd numbers never touch, so they stay 201 separate ranges. The first 200 end at 399, which
  // leaves 401 alone in the second batch.
  for (int i = 0; i < 201; ++i) search.add(1 + 2 * i);  // 1, 3, ..., 401

  Table table;
  TestDB::Recording rec(*db);
  ASSERT_TRUE(db->getObjectsHavingMonadsInMSEList("Phrase", search, kWithSingleRangeObjects, table))
      << db->errorMessage();
  // This read uses no table alias, hence a prefix without "OS.".
  const auto reads = rec.connection().selectsStartingWith("SELECT object_id_d, first_monad");
  ASSERT_EQ(reads.size(), 2u);
  // The bounding test, then one term per range.
  const std::string batchHead =
      "SELECT object_id_d, first_monad, last_monad\nFROM phrase_objects\n"
      "WHERE first_monad <= 399 AND last_monad >= 1 AND (\n"
      "(first_monad <= 1 AND last_monad >= 1) OR (first_monad <= 3 AND last_monad >= 3) OR ";
  const std::string batchTail = " OR (first_monad <= 399 AND last_monad >= 399))\nORDER BY object_id_d";
  EXPECT_EQ(reads[0].substr(0, batchHead.size()), batchHead);
  // Without this check a shorter statement would make the unsigned subtraction in the next line
  // wrap around.
  ASSERT_GT(reads[0].size(), batchTail.size());
  EXPECT_EQ(reads[0].substr(reads[0].size() - batchTail.size()), batchTail);
  // With a single range the bounding test already says everything, so no list of terms follows it.
  EXPECT_EQ(reads[1],
            "SELECT object_id_d, first_monad, last_monad\nFROM phrase_objects\n"
            "WHERE first_monad <= 401 AND last_monad >= 401\nORDER BY object_id_d");
  std::vector<std::vector<std::string>> rows;
  TableIterator it = table.iterator();
  while (it.hasNext()) {
    const TableRow& row = it.next();
    rows.emplace_back(row.begin(), row.end());
  }
  // Each row holds the type name as the caller spelled it, the first monad that the object shares
  // with the search set, and the id_d. The long object appears once, with monad 1 from the first
  // batch.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"Phrase", "1", std::to_string(span)},
                      {"Phrase", "401", std::to_string(last)}}));
}

TEST(OvexDBGetFeatures, BatchesOfTwentyAndEnumerationNames) {
  TempDir dir;
  auto db = createDatabase(dir.file("features.db"));
  int gender = 0;
  ASSERT_TRUE(db->createEnum("gender_t", gender)) << db->errorMessage();
  ASSERT_TRUE(db->CreateEnumConst(gender, "gender_t", EnumConstInfo("masc", 1, true)));
  ASSERT_TRUE(db->CreateEnumConst(gender, "gender_t", EnumConstInfo("fem", 2, false)));
  const std::list<FeatureInfo> features{FeatureInfo("gender", "", gender | 4, "1"),
                                        FeatureInfo("genders", "", gender | 12, ""),
                                        FeatureInfo("n", "", 0, "0")};
  const int type = createType(*db, "word", features, kWithSingleMonadObjects);
  SetOfMonads ids;
  std::vector<int> made;
  // Creation runs from monad 40 down to 1, so made[k] lies on monad 40 - k and ascending id_ds
  // mean descending monads. That makes an order by monad distinguishable from one by id_d.
  for (int m = 40; m >= 1; --m) {  // later id_ds on earlier monads
    const int id = createObject(*db, "word", type, kWithSingleMonadObjects, som({{m, m}}),
                                {FeatureInfo("gender", "", gender | 4, m % 2 ? "2" : "1"),
                                 FeatureInfo("genders", "", gender | 12, " 1 2 "),
                                 FeatureInfo("n", "", 0, std::to_string(m))});
    ids.add(id);
    made.push_back(id);
  }
  ids.add(100000);  // no such object: no row; 41 id_ds in all

  OvexDB::RowList rows;
  {
    TestDB::Recording rec(*db);
    ASSERT_TRUE(db->getFeatures("word", type, kWithSingleMonadObjects, features, ids, rows))
        << db->errorMessage();
    std::vector<size_t> batchSizes;
    // The size of a batch is the number of commas after the opening of the IN list plus one, which
    // holds only while no comma follows the list.
    for (const std::string& sql : rec.connection().selectsStartingWith("SELECT OS.")) {
      const size_t open = sql.find("OS.object_id_d IN  (");
      ASSERT_NE(open, std::string::npos) << sql;
      batchSizes.push_back(std::count(sql.begin() + open, sql.end(), ',') + 1);
    }
    EXPECT_EQ(batchSizes, (std::vector<size_t>{20, 20, 1}));
  }
  // The 41st id_d must simply give no row; it neither fails the call nor leaves an empty row.
  ASSERT_EQ(rows.size(), 40u);
  // Within a batch, by first monad: the batch of the 20 smallest id_ds holds
  // the objects on monads 21..40, the largest id_d first.
  const std::list<std::string> first = rows.front();
  // made[19] lies on monad 40 - 19 = 21. As 21 is odd its gender is 2, "fem", and the stored list
  // " 1 2 " comes back as names with the same spacing.
  EXPECT_EQ(first, (std::list<std::string>{std::to_string(made[19]), "fem", " masc fem ", "21"}));

  // No id_d: no object read at all.
  {
    TestDB::Recording rec(*db);
    // Starts with an old row to show that the call empties the list even when there is nothing to
    // read.
    OvexDB::RowList none{{"stale"}};
    ASSERT_TRUE(db->getFeatures("word", type, kWithSingleMonadObjects, features, SetOfMonads(),
                                none))
        << db->errorMessage();
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(rec.connection().selectsStartingWith("SELECT OS.").empty());
  }

  OvexDB::RowList plain;
  TestDB::Recording rec(*db);
  ASSERT_TRUE(db->getFeatures("word", type, kWithSingleMonadObjects, {}, som({{9, 9}, {3, 5}}),
                              plain));
  // With no features asked for, the rows are built from the set of id_ds alone, in ascending
  // order. No SELECT runs at all, so nothing tells whether such objects exist.
  EXPECT_TRUE(rec.connection().selects().empty());
  EXPECT_EQ(plain, (OvexDB::RowList{{"3"}, {"4"}, {"5"}, {"9"}}));
}

// Whether the monad condition goes into the SQL (more than a fifth of
// all_m_1 left out at one end), and how it meets joins and the pre-query.
TEST(OvexDBGetInst, WhereClauseOfEachKindOfRead) {
  TempDir dir;
  auto db = createDatabase(dir.file("where.db"));
  // The FROM SET lemma lets each case choose between a join and the cache, while n serves the
  // pre-queries.
  const int kFromSet = FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET;
  const int type = createType(
      *db, "clause", {FeatureInfo("lemma", "", kFromSet, ""), FeatureInfo("n", "", 0, "0")},
      kWithSingleRangeObjects);
  const int a = createObject(*db, "clause", type, kWithSingleRangeObjects, som({{10, 20}}),
                             {FeatureInfo("lemma", "", kFromSet, "x"), FeatureInfo("n", "", 0, "1")});
  const int b = createObject(*db, "clause", type, kWithSingleRangeObjects, som({{15, 40}}),
                             {FeatureInfo("lemma", "", kFromSet, "y"), FeatureInfo("n", "", 0, "2")});
  const std::list<FeatureInfo> asked{FeatureInfo("lemma", "", kFromSet, "")};
  const std::string joinedHead =
      "SELECT OS.object_id_d, OS.first_monad, OS.last_monad, FIFS0.string_value\n"
      "FROM clause_objects OS, clause_vex_lemma_set FIFS0\n";
  const std::string cachedHead =
      "SELECT OS.object_id_d, OS.first_monad, OS.last_monad, OS.vex_lemma\n"
      "FROM clause_objects OS\n";

  // all_m_1 is 1..31: a fifth is 6 monads.
  struct Case {
    // The range asked for, out of 1..31; how much it leaves out at each end decides where the
    // monads are tested.
    int first, last;
    std::string prequery;
    // Also picks the expected head: the joined one if not 0, the cached one otherwise.
    int joins;
    // The exact text after the head, empty if no WHERE clause may appear.
    std::string where;
    std::vector<int> ids;  // PART_OF
  } cases[] = {
      {7, 25, "", 0, "", {a}},  // exactly a fifth left out at both ends: tested in code
      {8, 25, "", 0, "WHERE OS.first_monad>=8 AND OS.first_monad<=25", {a, b}},
      {7, 24, "OS.vex_n = 2", 0,
       "WHERE  (OS.vex_n = 2) AND \nOS.first_monad>=7 AND OS.first_monad<=24", {b}},
      {7, 25, "OS.vex_n = 2", 1, "WHERE OS.vex_lemma = FIFS0.id_d AND  (OS.vex_n = 2)", {}},
      {8, 25, "", 1,
       "WHERE OS.vex_lemma = FIFS0.id_d AND OS.first_monad>=8 AND OS.first_monad<=25", {a, b}},
      {1, 31, "", 1, "WHERE OS.vex_lemma = FIFS0.id_d", {a, b}},
  };
  // Every case reads the same two objects, so a difference in the result comes only from the
  // range, the pre-query and the join limit.
  for (const Case& c : cases) {
    db->maxJoins = c.joins;
    SetOfMonadsWithInst result(asked);
    {
      TestDB::Recording rec(*db);
      ASSERT_TRUE(db->getInst("clause", type, c.first, c.last, som({{1, 31}}), c.prequery, asked,
                              "monads", kWithSingleRangeObjects, 0, result))
          << db->errorMessage();
      EXPECT_EQ(rec.connection().selectsStartingWith("SELECT OS."),
                std::vector<std::string>{(c.joins ? joinedHead : cachedHead) + c.where});
    }
    EXPECT_TRUE(result.getInst()->isFrozen());
    std::vector<int> ids;
    for (const auto& o : objectsOf(*result.getInst())) ids.push_back(o[0]);
    // The whole range, 1..31, takes b too although it ends at 40, as no test in code follows a
    // read of everything.
    EXPECT_EQ(ids, c.ids) << c.first << ".." << c.last << " " << c.prequery;
  }
}

// The monads of a computed feature take two columns on a type of single
// ranges and one on a type of single monads; the features after them are
// read from the right columns (the second case is the worked example).
TEST(OvexDBGetInst, ComputedMonadFeaturesTakeTheirColumns) {
  TempDir dir;
  auto db = createDatabase(dir.file("computed.db"));
  const int kFromSet = FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET;
  const int phrase = createType(*db, "phrase", {FeatureInfo("n", "", 0, "0")},
                                kWithSingleRangeObjects);
  // Monads 10 to 14 give a last_monad of 14 and a monad_count of 5, two values that cannot be
  // mixed up with each other or with the stored 7.
  const int p = createObject(*db, "phrase", phrase, kWithSingleRangeObjects, som({{10, 14}}),
                             {FeatureInfo("n", "", 0, "7")});
  const int word = createType(*db, "word", {FeatureInfo("surface", "", kFromSet, "")},
                              kWithSingleMonadObjects);
  const int w = createObject(*db, "word", word, kWithSingleMonadObjects, som({{12, 12}}),
                             {FeatureInfo("surface", "", kFromSet, "amat")});
  struct Case {
    std::string type;
    int typeId;
    eObjectRangeType rt;
    std::list<FeatureInfo> asked;
    std::string sql;
    // Together these are the key under which the object is looked up in the Inst.
    int first, id_d;
    std::vector<std::string> values;
  } cases[] = {
      {"phrase", phrase, kWithSingleRangeObjects,
       {FeatureInfo("last_monad", "", 0, ""), FeatureInfo("n", "", 0, ""),
        FeatureInfo("monad_count", "", 0, "")},
       "SELECT OS.object_id_d, OS.first_monad, OS.last_monad, OS.first_monad, OS.last_monad, "
       "OS.vex_n, OS.first_monad, OS.last_monad\nFROM phrase_objects OS\n",
       10, p, {"14", "7", "5"}},
      {"word", word, kWithSingleMonadObjects,
       {FeatureInfo("surface", "", kFromSet, ""), FeatureInfo("first_monad", "", 0, ""),
        FeatureInfo("self", "", 0, "")},
       "SELECT OS.object_id_d, OS.first_monad, OS.vex_surface, OS.first_monad, OS.object_id_d\n"
       "FROM word_objects OS\n",
       12, w, {"amat", "12", std::to_string(w)}},
  };
  for (const Case& c : cases) {
    // The Inst is built from the same list that is passed to the read, so that feature positions
    // agree on both sides.
    SetOfMonadsWithInst result(c.asked);
    TestDB::Recording rec(*db);
    ASSERT_TRUE(db->getInst(c.type, c.typeId, 1, 100, som({{1, 100}}), "", c.asked, "monads",
                            c.rt, 0, result))
        << db->errorMessage();
    EXPECT_EQ(rec.connection().selectsStartingWith("SELECT OS."), std::vector<std::string>{c.sql});
    const InstObject* o = result.getInst()->findObject(c.first, c.id_d);
    // Must stop the test, since the object is used right below.
    ASSERT_NE(o, nullptr) << c.type;
    std::vector<std::string> values;
    for (int i = 0; i < o->getNoOfFeatures(); ++i) values.push_back(o->getFeature(i).toString());
    EXPECT_EQ(values, c.values);
  }
}

// A read into a frozen Inst is refused at the first object; that object's
// values and set must not be lost (ASan checks at exit).
TEST(OvexDBGetInst, FrozenInstRefusesObjectsWithoutLosingThem) {
  TempDir dir;
  auto db = createDatabase(dir.file("frozen.db"));
  // A text that fits into the string object itself needs no heap block, so losing it would go
  // unnoticed; this one is longer than the usual small-string buffers.
  const std::string longText = "a surface long enough to live on the heap, not in the string";
  const int word = createType(*db, "word", {FeatureInfo("surface", "", 1, "")},
                              kWithMultipleRangeObjects);
  // Two ranges make the object carry a real set of monads besides its feature value, which is one
  // more thing that could be lost.
  createObject(*db, "word", word, kWithMultipleRangeObjects, som({{3, 4}, {7, 7}}),
               {FeatureInfo("surface", "", 1, longText)});
  // Single monads with unique first monads are read with statements of their own kind, as the test
  // of such words shows, so this type covers that case of the refusal.
  const int token = createType(*db, "token", {FeatureInfo("surface", "", 1, "")},
                               kWithSingleMonadObjects, kHavingUniqueFirstMonads);
  createObject(*db, "token", token, kWithSingleMonadObjects, som({{3, 3}}),
               {FeatureInfo("surface", "", 1, longText)});
  const std::list<FeatureInfo> asked{FeatureInfo("surface", "", 1, "")};
  // The return values are ignored, because each of these reads is expected to leave by an
  // exception.
  const std::function<void(SetOfMonadsWithInst&)> reads[] = {
      [&](SetOfMonadsWithInst& r) {
        db->getInst("word", word, 1, 10, som({{1, 10}}), "", asked, "monads",
                    kWithMultipleRangeObjects, 0, r);
      },
      [&](SetOfMonadsWithInst& r) {
        db->getObjectsHavingMonadsIn("word", word, kWithMultipleRangeObjects, som({{4, 4}}),
                                     som({{1, 10}}), "", nullptr, asked, "monads", r);
      },
      [&](SetOfMonadsWithInst& r) {
        db->getObjectsHavingMonadsIn("token", token, kWithSingleMonadObjects, som({{3, 3}}),
                                     som({{1, 10}}), "", nullptr, asked, "monads", r);
      },
  };
  for (const auto& read : reads) {
    SetOfMonadsWithInst result(asked);
    // Freezing comes before the read; normally the read itself freezes the Inst once it has
    // succeeded.
    result.getInst()->freeze();
    EXPECT_THROW(read(result), KorpexException);
    // The refused object must not have been added before the exception left the read.
    EXPECT_TRUE(objectsOf(*result.getInst()).empty());
  }
}

// An object whose ranges lie in the gaps between a batch's ranges passes
// the SQL condition but gives no row; a failed batch leaves no row at all.
TEST(OvexDBObjectsHavingMonadsIn, TableRowsOnlyForMonadsInTheSetAndNoneAfterAFailure) {
  TempDir dir;
  auto db = createDatabase(dir.file("gaps_rows.db"));
  const int type = createType(*db, "clause", {}, kWithMultipleRangeObjects);
  // Its bounds 2..4 enclose the range 3, so 2 <= 3 and 4 >= 3 satisfy the SQL although the object
  // holds no monad of the set.
  createObject(*db, "clause", type, kWithMultipleRangeObjects, som({{2, 2}, {4, 4}}), {});
  const int hit = createObject(*db, "clause", type, kWithMultipleRangeObjects,
                               som({{4, 5}, {9, 9}}), {});
  SetOfMonads search;
  for (int m : {1, 3, 5}) search.add(m);
  Table table;
  ASSERT_TRUE(db->getObjectsHavingMonadsInMSEList("clause", search, kWithMultipleRangeObjects,
                                                  table))
      << db->errorMessage();
  std::vector<std::vector<std::string>> rows;
  TableIterator it = table.iterator();
  while (it.hasNext()) {
    const TableRow& row = it.next();
    rows.emplace_back(row.begin(), row.end());
  }
  // The monad in the row is 5, the first one shared with the set, not the object's own first monad
  // 4.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"clause", "5", std::to_string(hit)}}));

  // 201 ranges: the first batch adds its row, the second fails.
  SetOfMonads wide;
  // The ranges are 5, 7, up to 405. The first batch of 200 ends at 403 and holds 5 and 9, both
  // monads of the hit, so a row exists by the time the second batch fails.
  for (int i = 0; i < 201; ++i) wide.add(5 + 2 * i);
  // The read above has already been counted, so without this reset the first batch of the next
  // read would be number 2 and fail at once.
  db->batchCalls = 0;
  db->failBatch = 2;
  Table failed;
  EXPECT_FALSE(db->getObjectsHavingMonadsInMSEList("clause", wide, kWithMultipleRangeObjects,
                                                   failed));
  // Shows that the failure came in the second batch, after the first had run; otherwise an empty
  // table would prove nothing.
  EXPECT_EQ(db->batchCalls, 2);
  EXPECT_FALSE(failed.iterator().hasNext());
}

// A string-set id_d missing from the set: the reader's text comes first.
// A FROM SET column holds its string's id_d as an integer; "nil" (text)
// stands for id_d 0. Both are read straight from SQLite and through a
// connection that only offers column texts.
TEST(OvexDBGetInst, FromSetIdsAsIntegersAndNil) {
  TempDir dir;
  auto db = createDatabase(dir.file("nil.db"));
  const int kFromSet = FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET;
  const int type = createType(*db, "word", {FeatureInfo("lemma", "", kFromSet, "")},
                              kWithSingleMonadObjects);
  createObject(*db, "word", type, kWithSingleMonadObjects, som({{3, 3}}),
               {FeatureInfo("lemma", "", kFromSet, "amo")});
  const int second = createObject(*db, "word", type, kWithSingleMonadObjects, som({{4, 4}}),
                                  {FeatureInfo("lemma", "", kFromSet, "amas")});
  // Gives id_d 0 a string of its own, so that "nil" leads to a text that can be told from a failed
  // lookup or an empty value.
  ASSERT_TRUE(db->runCommand("INSERT INTO word_vex_lemma_set VALUES(0, 'zero')"));
  // SQLite accepts a text in a column whose other values are integers, so the two rows now hold
  // values of different types.
  ASSERT_TRUE(db->runCommand("UPDATE word_objects SET vex_lemma = 'nil' WHERE object_id_d = " +
                             std::to_string(second)));
  const std::list<FeatureInfo> asked{FeatureInfo("lemma", "", kFromSet, "")};
  for (bool recording : {false, true}) {
    SetOfMonadsWithInst result(asked);
    // The pointer is null in the first round, which leaves the real connection in place. In the
    // second round the recording lasts until the end of the loop body.
    std::unique_ptr<TestDB::Recording> rec(recording ? new TestDB::Recording(*db) : nullptr);
    ASSERT_TRUE(db->getInst("word", type, 1, 10, som({{1, 10}}), "", asked, "monads",
                            kWithSingleMonadObjects, 0, result))
        << db->errorMessage();
    std::vector<std::string> lemmas;
    InstIterator it(&result.getInst()->getSkipList());
    while (it.hasNext()) lemmas.push_back(it.next()->getFeature(0).getString());
    // Both rounds must agree, in the order of the monads: 3 holds the ordinary id_d and 4 the
    // "nil".
    EXPECT_EQ(lemmas, (std::vector<std::string>{"amo", "zero"})) << recording;
  }
}

TEST(OvexDBGetInst, FromSetIdMissingFromTheSet) {
  TempDir dir;
  auto db = createDatabase(dir.file("missing.db"));
  const int kFromSet = FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET;
  const int type = createType(*db, "word", {FeatureInfo("lemma", "", kFromSet, "")},
                              kWithSingleMonadObjects);
  createObject(*db, "word", type, kWithSingleMonadObjects, som({{3, 3}}),
               {FeatureInfo("lemma", "", kFromSet, "amo")});
  // No string has id_d 999. The join limit is left at the backend's 0, so the text is looked up in
  // code and the gap is noticed; in a join the row would simply not match and vanish without an
  // error.
  ASSERT_TRUE(db->runCommand("UPDATE word_objects SET vex_lemma = 999"));
  const std::list<FeatureInfo> asked{FeatureInfo("lemma", "", kFromSet, "")};
  SetOfMonadsWithInst result(asked);
  // Drops messages left by earlier calls, so that the text checked below starts with this read's
  // own.
  db->clearLocalError();
  EXPECT_FALSE(db->getInst("word", type, 1, 10, som({{1, 10}}), "", asked, "monads",
                           kWithSingleMonadObjects, 0, result));
  // The messages stand in the order in which the failure travels outward, the reader of the values
  // first and getInst after it.
  EXPECT_NE(db->errorMessage().find("Local error message:\n"
                                    "OvexDB::getFeatureValues: Getting string from set. failed.\n"
                                    "OvexDB::getInst: accessTuple() failed.\n"),
            std::string::npos)
      << db->errorMessage();
  // A failed read leaves the Inst unfrozen, where the successful reads tested above freeze it.
  EXPECT_FALSE(result.getInst()->isFrozen());
}

}  // namespace
