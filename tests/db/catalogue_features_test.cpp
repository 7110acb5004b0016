// Features: existence of stored and computed features (and of the object's
// monads), the per-type listing and the feature cache.
#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <string>

#include "fresh_database.h"
#include "infos.h"
#include "korpex_exception.h"
#include "thrown_text.h"

namespace {

using dbtest::FreshDatabase;

// Gives each test a type word with three stored features of different types. Span is declared with
// a capital and the features are not in type order, so the tests can check that names ignore
// letter case and that listings are sorted. The feature self is not declared here, yet it shows up
// in lookups and listings.
class CatalogueFeatures : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::list<FeatureInfo> features = {
        FeatureInfo("lemma", "", FEATURE_TYPE_STRING, "x"),
        FeatureInfo("Span", "", FEATURE_TYPE_SET_OF_MONADS, " { } "),
        FeatureInfo("count", "", FEATURE_TYPE_INTEGER, "0")};
    ASSERT_TRUE(m_fresh->createObjectType("word", features, kWithSingleRangeObjects,
                                          kWithoutUniqueMonads, m_id))
        << m_fresh->errorMessage();
  }

  FreshDatabase m_fresh;
  int m_id = 0;
};

// Runs a table of names through one lookup: stored features, computed ones written with or without
// parentheses, and the object's own monads. A computed feature with a parameter exists only if the
// parameter is a set of monads, so monad_count(span) is found while first_monad(lemma) is not,
// lemma being a string.
TEST_F(CatalogueFeatures, FeatureExistsAnswersTheNamedCases) {
  struct Case {
    const char* name;
    bool exists;
    int type;
    const char* default_value;
    bool computed;
    const char* message;  // appended to the error text, or empty
  };
  const Case cases[] = {
      {"MONADS", true, 5, " { 1 } ", false, ""},
      {"first_monad", true, 0, "1", true, ""},
      {"last_monad()", true, 0, "1", true, ""},
      {"monad_count(span)", true, 0, "1", true, ""},
      {"first_monad(lemma)", false, -1, "", false,
       "OvexDB::featureExists: parameter1 of first_monad(lemma) did not exist, or was not a set "
       "of monads.\n"},
      {"monad_set_length(nothing)", false, -1, "", false,
       "OvexDB::featureExists: parameter1 of monad_set_length(nothing) did not exist, or was "
       "not a set of monads.\n"},
      {"self", true, 3, "0", true, ""},
      {"LEMMA", true, FEATURE_TYPE_STRING, "x", false, ""},
      {"span", true, FEATURE_TYPE_SET_OF_MONADS, " { } ", false, ""},
      {"missing", false, -1, "", false, ""},
  };
  for (const Case& c : cases) {
    m_fresh->clearLocalError();
    // Starts as the opposite of the expected answer, so a lookup that never sets the flag is
    // caught.
    bool exists = !c.exists;
    int type = -1;
    std::string default_value;
    bool computed = false;
    // True means that the question was answered, even when the answer is no or the parameter is
    // unsuitable; the latter shows only in the error text.
    ASSERT_TRUE(m_fresh->featureExists(c.name, m_id, exists, type, default_value, computed))
        << c.name;
    EXPECT_EQ(exists, c.exists) << c.name;
    // For a feature that does not exist the other outputs are not checked, so the -1 and empty
    // values in those rows are fillers.
    if (c.exists) {
      EXPECT_EQ(type, c.type) << c.name;
      EXPECT_EQ(default_value, c.default_value) << c.name;
      EXPECT_EQ(computed, c.computed) << c.name;
    }
    const std::string errors = m_fresh->errorMessage();
    // Tests the first character: an empty message means that no text from featureExists may appear
    // at all.
    if (*c.message) {
      EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    } else {
      EXPECT_EQ(errors.find("featureExists"), std::string::npos) << c.name << "\n" << errors;
    }
  }

  bool exists = false;
  int type = 0;
  std::string default_value;
  bool computed = false;
  // A name whose structure cannot be read is the one case here that throws instead of answering
  // no.
  EXPECT_THROW_TEXT(
      m_fresh->featureExists("a(b)(c)", m_id, exists, type, default_value, computed),
      KorpexException, "Unknown feature name structure: a(b)(c)");
}

TEST_F(CatalogueFeatures, ColdCacheLoadsTheTypeOnceThenAnswersWithoutSql) {
  auto reopened = m_fresh.reopen();
  auto& recorder = reopened->startRecording();
  bool exists = true;
  int type = 0;
  std::string default_value;
  bool computed = false;
  // A miss on a cold cache still loads the whole type, and that load is what makes the later
  // lookups free.
  ASSERT_TRUE(reopened->featureExists("missing", m_id, exists, type, default_value, computed));
  EXPECT_FALSE(exists);
  EXPECT_EQ(recorder.statements().size(), 2u);  // the lookup, then the whole type

  // Drops the two statements above, so the final check for an empty list covers just the cached
  // lookups and the listing.
  recorder.clear();
  for (const char* name : {"lemma", "Lemma", "span", "self", "first_monad(span)", "monads"}) {
    ASSERT_TRUE(reopened->featureExists(name, m_id, exists, type, default_value, computed));
    EXPECT_TRUE(exists) << name;
  }
  std::list<FeatureInfo> features;
  ASSERT_TRUE(reopened->getFeaturesForObjectType(m_id, features));
  EXPECT_TRUE(recorder.statements().empty());
}

TEST_F(CatalogueFeatures, ListingFromTableAndFromCacheAppends) {
  auto reopened = m_fresh.reopen();
  // Ordered by feature type id: integer, string, id_d (self), set of monads.
  const std::list<std::string> expected = {"before", "count", "lemma", "self", "span"};
  for (int pass = 0; pass < 2; ++pass) {  // first from the table, then from the cache
    std::list<FeatureInfo> features = {FeatureInfo("before", "", 0, "")};
    ASSERT_TRUE(reopened->getFeaturesForObjectType(m_id, features));
    std::list<std::string> names;
    for (const FeatureInfo& f : features) names.push_back(f.getName());
    EXPECT_EQ(names, expected) << "pass " << pass;
    // Position 3 counts from the entry put in beforehand: before, count, lemma, then self. It must
    // be recognised as self when read from the cache too.
    EXPECT_TRUE(std::next(features.begin(), 3)->isSelf());
  }
  std::list<FeatureInfo> none;
  // An unknown type id is no error: the call succeeds and adds nothing.
  ASSERT_TRUE(reopened->getFeaturesForObjectType(m_id + 65536, none));
  EXPECT_TRUE(none.empty());
}

TEST_F(CatalogueFeatures, IntegerFeatureRoundTripsThroughTheCacheAsZero) {
  // The cache writes type 0 as "nil"; it must come back as 0.
  bool exists = false;
  // Starts at -1 because the expected answer is 0; starting from 0 would hide a lookup that never
  // sets the type.
  int type = -1;
  std::string default_value;
  bool computed = true;
  ASSERT_TRUE(m_fresh->featureExists("count", m_id, exists, type, default_value, computed));
  EXPECT_TRUE(exists);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(default_value, "0");
  EXPECT_FALSE(computed);
}

// The quote in the default would end the SQL literal early if it were not escaped. Reading the
// exact text back from features shows both that it was stored whole and that the table still
// exists.
TEST_F(CatalogueFeatures, DefaultWithAQuoteIsStoredAsData) {
  int id = 0;
  ASSERT_TRUE(m_fresh->createObjectType(
      "phrase", {FeatureInfo("note", "", FEATURE_TYPE_STRING, "it's'); DROP TABLE features; --")},
      kWithSingleRangeObjects, kWithoutUniqueMonads, id))
      << m_fresh->errorMessage();
  EXPECT_EQ(m_fresh.client("SELECT default_value FROM features WHERE feature_name = 'vex_note';"),
            "it's'); DROP TABLE features; --\n");
}

}  // namespace
