// The forms of WITH MAX RANGE through their five steps on a real database:
// the number they hand the query and the texts of their failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mql_env_fixture.h"
#include "mql_max_range.h"
#include "object_fixture.h"

namespace {

using mqltest::EnvOnFreshDatabase;

// Runs the steps; the first that does not pass, or "passed".
std::string runSteps(MQLExecEnv* pEE, MaxRange& range) {
  // The flag starts true because a step reports a faulty clause by turning it false, and nothing
  // sets it back between the steps.
  bool bResult = true;
  range.weed(pEE, bResult);
  if (!bResult) return "weed";
  // The symbol, type and monads steps answer twice: a false return value means the database
  // failed, while a false bResult means the clause itself is wrong. The return value is tested
  // first, so a failed lookup is told apart from a compiler error of the same step.
  if (!range.symbol(pEE, bResult)) return "symbol: database";
  if (!bResult) return "symbol";
  if (!range.type(pEE, bResult)) return "type: database";
  if (!bResult) return "type";
  if (!range.monads(pEE, bResult)) return "monads: database";
  if (!bResult) return "monads";
  return range.exec(pEE) ? "passed" : "exec: database";
}

// The stored words are 3 and 7 monads long, so a lookup that took the first or the smallest object
// instead of the largest would show.
class MaxRanges : public ::testing::Test {
 protected:
  void SetUp() override {
    const int word = fixture.createType("Word", {FeatureInfo("surface", "", 1, "")});
    ASSERT_TRUE(fixture.db().createObject(1, "Word", word, dbtest::som(" { 1-3 } "),
                                          kWithSingleRangeObjects, {FeatureInfo("surface", "", 1, "w")}))
        << fixture.db().errorMessage();
    ASSERT_TRUE(fixture.db().createObject(2, "Word", word, dbtest::som(" { 5-11 } "),
                                          kWithSingleRangeObjects, {FeatureInfo("surface", "", 1, "w")}))
        << fixture.db().errorMessage();
  }
  EnvOnFreshDatabase fixture;
};

// The word at 5-11 covers 11 - 5 + 1 = 7 monads, which is the number both FEATURE forms must give.
// Their differing case checks that neither the type name nor the feature name is matched by case.
TEST_F(MaxRanges, NumbersAndTheLargestObjectLength) {
  struct Case {
    const char* written;
    MaxRange* range;
    int expected;
  };
  const Case cases[] = {
      {"no clause, or MAX_M MONADS", new MaxRange(MAX_MONAD), MAX_MONAD},
      {"5 MONADS", new MaxRange(5), 5},
      {"FEATURE MONADS FROM [word]", new MaxRange(new std::string("word"), new std::string("MONADS")), 7},
      {"FEATURE Monads FROM [Word]", new MaxRange(new std::string("Word"), new std::string("Monads")), 7},
  };
  for (const Case& c : cases) {
    // Each range is allocated in the table and deleted here after its turn. The checks in the loop
    // are EXPECTs, so a failing case does not keep the later ones from being reached and freed.
    std::unique_ptr<MaxRange> range(c.range);
    EXPECT_EQ(runSteps(fixture.env(), *range), "passed") << c.written;
    EXPECT_EQ(range->getMaxRange(), c.expected) << c.written;
    // The feature type id is 5 for the plain numbers too, although they name no feature.
    EXPECT_EQ(range->getFeatureTypeID(), 5) << c.written;
    EXPECT_EQ(fixture.takeErrors(), "") << c.written;
  }
}

// The environment has a null database, so a step that asked it anything for a plain number could
// not work here.
TEST_F(MaxRanges, TheNumberFormsNeedNoDatabase) {
  MQLExecEnv env(nullptr, nullptr);
  MaxRange range(5);
  EXPECT_EQ(runSteps(&env, range), "passed");
  EXPECT_EQ(range.getMaxRange(), 5);
}

TEST_F(MaxRanges, OtherFeaturesAndMissingTypesAreCompilerErrors) {
  MaxRange surface(new std::string("word"), new std::string("surface"));
  EXPECT_EQ(runSteps(fixture.env(), surface), "symbol");
  EXPECT_EQ(fixture.takeErrors(),
            "On the WITH MAX RANGE clause, the feature surface\n"
            "is not 'monads'. Other monad sets have not yet been implemented.\n");
  // The refused feature leaves the type id at 0, and that is what the type step, called directly
  // below, then judges.
  EXPECT_EQ(surface.getFeatureTypeID(), 0);
  // The failed run kept its flag to itself, so a new one starts at true. The type step then
  // returns true, as no lookup failed, and reports the wrong type through the flag.
  bool bResult = true;
  EXPECT_TRUE(surface.type(fixture.env(), bResult));
  EXPECT_FALSE(bResult);
  EXPECT_EQ(fixture.takeErrors(),
            "On the WITH MAX RANGE clause, the feature surface\n"
            "is not of type 'SET OF MONADS'.\n");

  MaxRange missing(new std::string("nosuchtype"), new std::string("monads"));
  EXPECT_EQ(runSteps(fixture.env(), missing), "symbol");
  EXPECT_EQ(fixture.takeErrors(), "Object type name 'nosuchtype' does not exist.\n");
}

// A database object with empty caches on the same file, whose catalogue
// has lost the given tables.
std::unique_ptr<dbtest::RecordingSQLiteDB> withoutTables(EnvOnFreshDatabase& fixture,
                                                         const std::string& tables) {
  // The second object is opened while the tables still exist, and they are dropped behind its back
  // afterwards. Its first lookup then has to go to the file and fail.
  auto other = fixture.fresh().reopen();
  EXPECT_EQ(fixture.fresh().client(tables), "");
  return other;
}

TEST_F(MaxRanges, AFailedTypeLookupIsADatabaseErrorOfTheSymbolStep) {
  auto other = withoutTables(fixture, "DROP TABLE object_types;");
  // This environment has its own error text, so the message is read from it and not through the
  // fixture's takeErrors.
  MQLExecEnv env(other.get(), nullptr);
  MaxRange range(new std::string("word"), new std::string("monads"));
  EXPECT_EQ(runSteps(&env, range), "symbol: database");
  EXPECT_EQ(env.m_pError->get(), "DB error checking existence of object type name 'word'.\n");
}

TEST_F(MaxRanges, AFailedLengthLookupIsADatabaseErrorOfTheMonadsStep) {
  MaxRange range(new std::string("word"), new std::string("monads"));
  bool bResult = true;
  // The symbol step runs on the intact database, so the range reaches the monads step in its
  // normal state and only the length lookup meets the missing tables.
  ASSERT_TRUE(range.symbol(fixture.env(), bResult));
  auto other = withoutTables(fixture, "DROP TABLE object_types; DROP TABLE word_objects;");
  MQLExecEnv env(other.get(), nullptr);
  EXPECT_FALSE(range.monads(&env, bResult));
  EXPECT_EQ(env.m_pError->get(),
            "Could not get largest object length for feature 'monads' on\n"
            "object type name 'word' .\n");
}

}  // namespace
