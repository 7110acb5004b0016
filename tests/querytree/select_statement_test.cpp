// SELECT OBJECTS around its query: the IN clause and the set of monads
// searched, the RETURNING clause, and the result of a query on a database
// without objects.
#include <gtest/gtest.h>

#include <string>

#include "mql_flat_sheaf.h"
#include "mql_result.h"
#include "mql_sheaf.h"
#include "query_fixture.h"

namespace {

using querytest::QueryFixture;

class SelectObjects : public QueryFixture {
 protected:
  std::string inSet() { return statement()->getInSet().toString(); }
};

TEST_F(SelectObjects, InClauseChecks) {
  struct Case {
    const char* text;
    const char* stage;
    const char* errors;
  } cases[] = {
      {"SELECT ALL OBJECTS IN { 10-5 } WHERE [word]", "weed",
       "Range in monad set must be monotonic (i.e., in 'A - B',\nB must be greater than or "
       "equal to A).\nThe offending mse was 10-5.\n"},
      {"SELECT ALL OBJECTS IN { 0-5 } WHERE [word]", "weed",
       "All monads in a monad set must be positive (i.e., greater than or equal to 1).\n"
       "The offending mse was 0-5.\n"},
      {"SELECT ALL OBJECTS IN nowhere WHERE [word]", "symbol",
       "Arbitrary monad set 'nowhere' does not exist."},
      {"SELECT ALL OBJECTS RETURNING FLAT SHEAF ON word, noun WHERE [word]", "symbol: database",
       "Object type name 'noun' in flat sheaf list does not exist.\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(parse(c.text)) << c.text;
    EXPECT_EQ(c.stage, runTo("monads")) << c.text;
    EXPECT_EQ(c.errors, errors()) << c.text;
  }
}

// The IN set is cut to the database's monads, unless an object block
// relates to a monad set feature, which may lie anywhere.
TEST_F(SelectObjects, MonadsSearched) {
  addWords(3, 12);
  SetOfMonads stored;
  stored.add(2, 5);
  stored.add(20, 30);
  ASSERT_TRUE(fixture.db().createMonadSet("stored", stored));
  struct Case {
    const char* text;
    const char* in;
  } cases[] = {
      {"SELECT ALL OBJECTS WHERE [word]", " { 3-12 } "},
      {"SELECT FOCUS IN ALL WHERE [word] [word]", " { 3-12 } "},
      {"SELECT ALL IN { 1, 5-7, 11- } WHERE [word]", " { 5-7, 11-12 } "},
      {"SELECT ALL OBJECTS IN stored WHERE [word]", " { 3-5 } "},
      {"SELECT ALL OBJECTS IN { 10-20 } WHERE [word PART_OF(span, SUBSTRATE)]", " { 10-20 } "},
      {"SELECT ALL OBJECTS IN { 10-20 } WHERE [word PART_OF(SUBSTRATE)]", " { 10-12 } "},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(parse(c.text)) << c.text;
    ASSERT_EQ("passed", runTo("monads")) << c.text << "\n" << errors();
    EXPECT_EQ(c.in, inSet()) << c.text;
  }
}

TEST_F(SelectObjects, FlatSheafTypesInTheOrderWritten) {
  ASSERT_TRUE(parse("SELECT ALL OBJECTS RETURNING FLAT SHEAF ON phrase, Word WHERE [word]"));
  ASSERT_EQ("passed", runTo("symbol")) << errors();
  std::string names;
  for (const auto& type : statement()->getFlatSheafTypes()) names += type.second + " ";
  EXPECT_EQ("phrase Word ", names);
}

// Without objects there is nothing to search: the statement succeeds with
// a failed sheaf (or a failed flat sheaf) and reads no objects.
TEST_F(SelectObjects, DatabaseWithoutObjectsGivesAFailedSheaf) {
  ASSERT_TRUE(parse("SELECT ALL OBJECTS WHERE [word GET lemma]"));
  ASSERT_EQ("passed", runTo("exec")) << errors();
  EXPECT_EQ(" {  } ", inSet());
  MQLResult* result = statement()->getResult();
  ASSERT_NE(nullptr, result);
  ASSERT_NE(nullptr, result->getSheaf());
  EXPECT_TRUE(result->getSheaf()->isFail());
  EXPECT_EQ(nullptr, fixture.env()->m_pOBBVec);

  ASSERT_TRUE(parse("SELECT ALL OBJECTS RETURNING FLAT SHEAF WHERE [word]"));
  ASSERT_EQ("passed", runTo("exec")) << errors();
  result = statement()->getResult();
  ASSERT_NE(nullptr, result->getFlatSheaf());
  EXPECT_TRUE(result->getFlatSheaf()->isFail());
}

}  // namespace
