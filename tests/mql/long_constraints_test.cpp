// Feature constraints of hostile size: AND and OR chains far beyond what
// SQLite's expression tree takes, up to and past the parser's limit of
// 10,000 terms, NOTs nested deeper than SQLite's parser stack, and
// parentheses up to and past the parser's limit of 200 pairs. No input
// crashes; a chain the engine takes gives the same answer as its short form.
#include <gtest/gtest.h>

#include <string>

#include "fresh_engine.h"

namespace {

using dbtest::FreshEngine;

// "first JOIN second JOIN second ..." with `count` items in all.
std::string chain(const std::string& first, const std::string& joiner, const std::string& item,
                  int count) {
  std::string text = first;
  text.reserve(first.size() + static_cast<std::size_t>(count) * (joiner.size() + item.size()));
  for (int i = 1; i < count; ++i) text += joiner + item;
  return text;
}

class LongConstraints : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.run("CREATE OBJECT TYPE [word n : INTEGER;] GO "
                       "CREATE OBJECTS WITH OBJECT TYPE [word]"
                       " CREATE OBJECT FROM MONADS = { 1 } [n := 1;]"
                       " CREATE OBJECT FROM MONADS = { 2 } [n := 2;]"
                       " CREATE OBJECT FROM MONADS = { 3 } [n := 0;]"
                       " CREATE OBJECT FROM MONADS = { 4 } [n := 1;] GO",
                       false))
        << db->getDBError();
    ASSERT_TRUE(db.compiler) << db->getCompilerError();
    db.written();
  }

  // The console text of the query's answer; the run must succeed.
  std::string answer(const std::string& constraint) {
    const std::string query = "SELECT ALL OBJECTS WHERE [word " + constraint + "] GO";
    EXPECT_TRUE(db.run(query)) << db->getDBError();
    EXPECT_TRUE(db.compiler) << db->getCompilerError();
    return db.written();
  }

  // The compiler error of a refused query.
  std::string refusal(const std::string& text) {
    EXPECT_TRUE(db.run(text));
    EXPECT_FALSE(db.compiler);
    db.written();
    return db->getCompilerError();
  }

  FreshEngine db;
};

TEST_F(LongConstraints, ChainsTooDeepForSQLiteAnswerAsTheirShortForm) {
  const std::string positive = answer("n > 0");
  const std::string ones = answer("n = 1");
  EXPECT_NE(positive, ones);
  // Past SQLite's depth of 1000 the block is checked in memory alone.
  EXPECT_EQ(answer(chain("n > 0", " AND ", "n > 0", 5000)), positive);
  EXPECT_EQ(answer(chain("n = 1", " OR ", "n = 1", 10000)), ones);
  EXPECT_EQ(answer(chain("n = 1", " OR ", "n = 7", 3000)), ones);
  EXPECT_EQ(answer(chain("n = 7", " OR ", "n > 0", 2000)), positive);
  // A NOT chain overflows SQLite's parser stack long before that.
  EXPECT_EQ(answer(chain("NOT ", "", "NOT ", 60) + "n = 1"), ones);
  EXPECT_EQ(answer(chain("NOT ", "", "NOT ", 61) + "n <> 1"), ones);
  // Nested parentheses and mixed chains inside them.
  EXPECT_EQ(answer(std::string(200, '(') + "n = 1" + std::string(200, ')')), ones);
  EXPECT_EQ(answer(chain("NOT (", "", "NOT (", 100) + "n = 1" + std::string(100, ')')), ones);
  EXPECT_EQ(answer("(" + chain("n > 0", " AND ", "n > 0", 1500) + ") OR (" +
                   chain("n = 1", " OR ", "n = 1", 1500) + ")"),
            positive);
}

TEST_F(LongConstraints, GetAggregateFeaturesCountsThroughALongChain) {
  EXPECT_TRUE(db.run("GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS IN { 1-4 } [word " +
                     chain("n = 1", " OR ", "n = 1", 3000) + "] GO"))
      << db->getDBError();
  EXPECT_TRUE(db.compiler) << db->getCompilerError();
  const std::string text = db.written();
  EXPECT_NE(text.find("2"), std::string::npos) << text;
}

TEST_F(LongConstraints, ChainsPastTheLimitAreRefusedNamingIt) {
  const std::string or_limit =
      "Parsing failed\n"
      "A chain of feature constraints joined by OR may have at most 10000 terms.\n";
  const std::string and_limit =
      "Parsing failed\n"
      "A chain of feature constraints joined by AND may have at most 10000 terms.\n";
  EXPECT_EQ(refusal("SELECT ALL OBJECTS WHERE [word " + chain("n = 1", " OR ", "n = 1", 10001) +
                    "] GO"),
            or_limit);
  EXPECT_EQ(refusal("SELECT ALL OBJECTS WHERE [word " +
                    chain("n > 0", " AND ", "n > 0", 100000) + "] GO"),
            and_limit);
  EXPECT_EQ(refusal("SELECT ALL OBJECTS WHERE [word " + chain("n = 1", " OR ", "n = 1", 100000) +
                    "] GO"),
            or_limit);
  EXPECT_EQ(refusal("GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS IN { 1-4 } [word " +
                    chain("n = 1", " OR ", "n = 1", 100000) + "] GO"),
            or_limit);
  const std::string nesting =
      "Parsing failed\n"
      "Feature constraints may be nested in at most 200 pairs of parentheses.\n";
  EXPECT_EQ(refusal("SELECT ALL OBJECTS WHERE [word " + std::string(201, '(') + "n = 1" +
                    std::string(201, ')') + "] GO"),
            nesting);
  EXPECT_EQ(refusal("SELECT ALL OBJECTS WHERE [word " + std::string(1900, '(') + "n = 1" +
                    std::string(1900, ')') + "] GO"),
            nesting);
  // The next statement runs as usual.
  EXPECT_EQ(answer("n = 1"), answer(chain("n = 1", " OR ", "n = 1", 10000)));
}

}  // namespace
