// What one query may hold is bounded in bytes: the objects it reads, the
// bindings of its object references and what its matching builds. Past the
// bound the statement fails with a database error that says so, whether the
// bound is met while the objects are read, at the top of the query or inside
// an object block or a gap block; everything is freed and the next statement
// answers.
#include <gtest/gtest.h>

#include <string>

#include "fresh_engine.h"
#include "query_memory.h"

namespace {

const char kTooLarge[] = "The answer exceeds the memory a query may use (2 GiB).";

// Lowers the bound for the test's life.
class LowerBound {
 public:
  explicit LowerBound(std::int64_t bytes) { setQueryMemoryBoundForTesting(bytes); }
  ~LowerBound() { setQueryMemoryBoundForTesting(0); }
};

// 110 adjacent words, each with a text too long to live inside its
// string; the first 100 lie in one phrase.
class QueryMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string words;
    for (int m = 1; m <= 110; ++m) {
      words += "CREATE OBJECT FROM MONADS = { " + std::to_string(m) +
               " } [s := \"the text of word number " + std::to_string(m) + "\";]\n";
    }
    ASSERT_TRUE(engine.run("CREATE OBJECT TYPE [word s : STRING;] GO "
                           "CREATE OBJECT TYPE [phrase] GO "
                           "CREATE OBJECT FROM MONADS = { 1-100 } [phrase] GO "
                           "CREATE OBJECTS WITH OBJECT TYPE [word] " + words + " GO",
                           false) &&
                engine.compiler)
        << engine->getDBError() << engine->getCompilerError();
  }

  dbtest::FreshEngine engine;
};

TEST_F(QueryMemory, AQueryPastTheBoundFailsFreesWhatItBuiltAndTheNextAnswers) {
  const LowerBound bound(1 << 20);
  std::string alternatives = "SELECT ALL OBJECTS WHERE [word NORETRIEVE s <> \"x0\"]";
  for (int k = 1; k < 100; ++k) {
    alternatives += " OR [word NORETRIEVE s <> \"x" + std::to_string(k) + "\"]";
  }
  struct Case {
    const char* query;
    const char* error;
  } cases[] = {
      {"SELECT ALL OBJECTS WHERE [word GET s]*", kTooLarge},
      // The objects read: each alternative reads every word with its text
      // for a constraint of its own, and none is kept in the answer.
      {alternatives.c_str(), kTooLarge},
      {"SELECT ALL OBJECTS WHERE [phrase [word GET s]*]", kTooLarge},
      {"SELECT ALL OBJECTS IN { 1, 102 } WHERE [gap [word GET s]*]", kTooLarge},
      // PCRE's own limit inside a block keeps its text too.
      {"SELECT ALL OBJECTS WHERE [phrase [word s ~ \"^(.+)+x$\"]]",
       "Error matching the regular expression of feature s.  PCRE reported: match limit "
       "exceeded."},
  };
  for (const Case& c : cases) {
    // A statement without a sheaf frees the answer before it.
    ASSERT_TRUE(engine.run("SELECT MIN_M GO", false)) << engine->getDBError();
    const std::int64_t before = queryMemoryInUse();
    EXPECT_FALSE(engine.run(std::string(c.query) + " GO")) << c.query;
    EXPECT_TRUE(engine.compiler) << c.query;
    EXPECT_NE(engine->getDBError().find(c.error), std::string::npos)
        << c.query << ": " << engine->getDBError();
    // The objects read stay with the statement until the next one.
    ASSERT_TRUE(engine.run("SELECT MIN_M GO", false)) << engine->getDBError();
    EXPECT_EQ(before, queryMemoryInUse()) << c.query;
    engine.written();

    EXPECT_TRUE(engine.run("SELECT ALL OBJECTS WHERE [word first_monad = 107 GET s] GO") &&
                engine.compiler)
        << c.query << ": " << engine->getDBError();
    EXPECT_NE(engine.written().find("(s=\"the text of word number 107\")"), std::string::npos)
        << c.query;
  }
}

// Under the bound the same kind of query answers, and its answer counts
// until it is freed.
TEST_F(QueryMemory, AnAnswerWithinTheBoundCountsWhileItLives) {
  ASSERT_TRUE(engine.run("SELECT MIN_M GO", false)) << engine->getDBError();
  const std::int64_t before = queryMemoryInUse();
  ASSERT_TRUE(engine.run("SELECT ALL OBJECTS WHERE [phrase [word GET s]*{1-3}] GO", false) &&
              engine.compiler)
      << engine->getDBError();
  EXPECT_GT(lastQueryMemoryPeak(), 0);
  EXPECT_GT(queryMemoryInUse(), before);
  ASSERT_TRUE(engine.run("SELECT MIN_M GO", false)) << engine->getDBError();
  EXPECT_EQ(before, queryMemoryInUse());
}

// The bindings of object references grow with the product of the blocks
// referred to: five chunks of ten words give 100,000 for the one word after
// them. Past the bound the query fails like any other; within it, it answers.
TEST(QueryMemoryBindings, CountTowardTheBound) {
  dbtest::FreshEngine engine;
  std::string chunks;
  std::string words;
  for (int c = 0; c < 5; ++c) {
    chunks += "CREATE OBJECT FROM MONADS = { " + std::to_string(10 * c + 1) + "-" +
              std::to_string(10 * c + 10) + " } [ ]\n";
  }
  for (int m = 1; m <= 51; ++m) {
    words += "CREATE OBJECT FROM MONADS = { " + std::to_string(m) + " } [n := " +
             std::to_string(m % 10) + ";]\n";
  }
  ASSERT_TRUE(engine.run("CREATE OBJECT TYPE [chunk] GO "
                         "CREATE OBJECT TYPE [word n : INTEGER;] GO "
                         "CREATE OBJECTS WITH OBJECT TYPE [chunk] " + chunks + " GO "
                         "CREATE OBJECTS WITH OBJECT TYPE [word] " + words + " GO",
                         false) &&
              engine.compiler)
      << engine->getDBError() << engine->getCompilerError();
  const std::string query =
      "SELECT ALL OBJECTS WHERE [chunk [word AS r0]] .. [chunk [word AS r1]] .. "
      "[chunk [word AS r2]] .. [chunk [word AS r3]] .. [chunk [word AS r4]] "
      "[word n = r0.n AND n = r1.n AND n = r2.n AND n = r3.n AND n = r4.n GET n] GO";
  {
    const LowerBound bound(1 << 20);
    ASSERT_TRUE(engine.run("SELECT MIN_M GO", false)) << engine->getDBError();
    const std::int64_t before = queryMemoryInUse();
    EXPECT_FALSE(engine.run(query, false));
    EXPECT_TRUE(engine.compiler);
    EXPECT_NE(engine->getDBError().find(kTooLarge), std::string::npos) << engine->getDBError();
    ASSERT_TRUE(engine.run("SELECT MIN_M GO", false)) << engine->getDBError();
    EXPECT_EQ(before, queryMemoryInUse());
  }
  ASSERT_TRUE(engine.run(query) && engine.compiler) << engine->getDBError();
  const std::string answer = engine.written();
  EXPECT_NE(answer.find("[ word 56 { 51 } false (n=\"1\")"), std::string::npos) << answer;
}

// Ten documents, each with a text of 10,000 bytes.
class ReadStatementMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string docs;
    for (int m = 1; m <= 10; ++m) {
      docs += "CREATE OBJECT FROM MONADS = { " + std::to_string(m) + " } [s := \"doc " +
              std::to_string(m) + " " + std::string(10000, 'x') + "\";]\n";
    }
    ASSERT_TRUE(engine.run("CREATE OBJECT TYPE [doc s : STRING;] GO "
                           "CREATE OBJECTS WITH OBJECT TYPE [doc] " + docs + " GO",
                           false) &&
                engine.compiler)
        << engine->getDBError() << engine->getCompilerError();
  }

  dbtest::FreshEngine engine;
};

// The statements that read objects without a topographic query hold them
// under the same bound: GET OBJECTS HAVING MONADS IN a value for every time
// a feature is named, GET AGGREGATE FEATURES every object its constraints
// read. Past the bound each fails as a SELECT does, gives back what it read,
// and the next statement answers; within it each answers in full.
TEST_F(ReadStatementMemory, HoldsWhatItReadsUnderTheQueryBound) {
  std::string twenty = "s";
  for (int k = 1; k < 20; ++k) twenty += ", s";
  struct Case {
    std::string statement;
    std::string answer;  // in the answer within the bound
    int times;           // that many times
  } cases[] = {
      {"GET OBJECTS HAVING MONADS IN { 1-10 } [doc GET " + twenty + "]", "s=\"doc ", 200},
      {"GET OBJECTS HAVING MONADS IN ALL [doc GET " + twenty + "]", "s=\"doc 7 x", 20},
      {"GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [doc s <> \"x\"]", "| 10 ", 1},
      {"GET AGGREGATE FEATURES COUNT(s ~ \"^doc 1 \") FROM OBJECTS IN { 1-10 } [doc]", "| 1 ",
       1},
  };
  for (const Case& c : cases) {
    {
      const LowerBound bound(64 << 10);
      ASSERT_TRUE(engine.run("SELECT MIN_M GO", false)) << engine->getDBError();
      const std::int64_t before = queryMemoryInUse();
      EXPECT_FALSE(engine.run(c.statement + " GO")) << c.statement;
      EXPECT_TRUE(engine.compiler) << c.statement;
      EXPECT_NE(engine->getDBError().find(kTooLarge), std::string::npos)
          << c.statement << ": " << engine->getDBError();
      ASSERT_TRUE(engine.run("SELECT MIN_M GO", false)) << engine->getDBError();
      EXPECT_EQ(before, queryMemoryInUse()) << c.statement;
      engine.written();

      EXPECT_TRUE(engine.run("GET OBJECTS HAVING MONADS IN { 4 } [doc GET s] GO") &&
                  engine.compiler)
          << c.statement << ": " << engine->getDBError();
      EXPECT_NE(engine.written().find("[ doc 4 { 4 } false (s=\"doc 4 xxx"), std::string::npos)
          << c.statement;
    }
    const LowerBound bound(4 << 20);
    EXPECT_TRUE(engine.run(c.statement + " GO") && engine.compiler)
        << c.statement << ": " << engine->getDBError();
    EXPECT_GT(lastQueryMemoryPeak(), 64 << 10) << c.statement;
    const std::string answer = engine.written();
    int found = 0;
    for (std::size_t at = answer.find(c.answer); at != std::string::npos;
         at = answer.find(c.answer, at + 1)) {
      ++found;
    }
    EXPECT_EQ(c.times, found) << c.statement;
  }
}

}  // namespace
