// The monad-set statements beyond what the golden scripts show: the cut of
// a set at a start monad, the internal refusals, and what a failing
// database leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "fresh_engine.h"
#include "monad_test_util.h"
#include "mql_execution_environment.h"
#include "mql_monads_statements.h"
#include "table.h"
#include "thrown_text.h"

namespace {

TEST(CopySOMFromMonad, KeepsThePartAtOrAfterTheMonad) {
  const struct {
    const char* set;
    int monad;
    const char* expected;
  } cases[] = {
      {"{ 1-5, 8-9 }", 4, "{ 4-5, 8-9 }"}, {"{ 1-5, 8-9 }", 1, "{ 1-5, 8-9 }"},
      {"{ 1-5, 8-9 }", -3, "{ 1-5, 8-9 }"}, {"{ 1-5, 8-9 }", 7, "{ 8-9 }"},
      {"{ 1-5, 8-9 }", 9, "{ 9 }"},          {"{ 1-5, 8-9 }", 10, "{ }"},
      {"{ }", 5, "{ }"},
  };
  for (const auto& c : cases) {
    const SetOfMonads som = somFromText(c.set);
    SetOfMonads result;
    result.add(100);  // replaced, not added to
    copySOMFromMonad(som, c.monad, result);
    EXPECT_EQ(result, somFromText(c.expected)) << c.set << " from " << c.monad;
  }
}

TEST(MonadSetStatements, InternalInconsistenciesThrow) {
  MQLExecEnv env(nullptr, nullptr);
  bool bResult = true;
  UpdateMonadSetStatement none(&env, new std::string("s"), kSONone, nullptr,
                               new MQLMonadSetElement(1, 2, nullptr, true));
  EXPECT_THROW_TEXT(none.exec(), KorpexException, "KSONone found");
  UpdateMonadSetStatement unknown(&env, new std::string("s"), 7, nullptr,
                                  new MQLMonadSetElement(1, 2, nullptr, true));
  EXPECT_THROW_TEXT(unknown.exec(), KorpexException, "Unknown kind");
  UpdateMonadSetStatement both(&env, new std::string("s"), kSOUnion, new std::string("t"),
                               new MQLMonadSetElement(1, 2, nullptr, true));
  EXPECT_THROW_TEXT(both.monads(bResult), KorpexException,
                    "We cannot have both an other monad set name and an other monad set");
}

// Changes the schema behind the engine's back, then lets the engine open
// the database again.
void alterSchema(dbtest::FreshEngine& engine, const std::string& sql) {
  engine.client(sql);
  ASSERT_TRUE(engine.run("USE DATABASE '" + engine.path() + "' GO", false))
      << engine->getDBError();
}

void expectFailure(dbtest::FreshEngine& engine, const std::string& statement,
                   const std::string& message) {
  EXPECT_FALSE(engine.run(statement, false)) << statement;
  const std::string error = engine->getCompilerError();
  EXPECT_NE(error.find(message), std::string::npos) << statement << ": " << error;
}

// A database whose monad-set tables refuse or are gone fails each statement
// with its own text.
TEST(MonadSetStatements, DatabaseFailuresAreReported) {
  dbtest::FreshEngine engine;
  ASSERT_TRUE(engine.run("CREATE MONAD SET s WITH MONADS = { 1-3 } GO"));
  alterSchema(engine,
              "CREATE TRIGGER no_new_sets BEFORE INSERT ON monad_sets "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  expectFailure(engine, "CREATE MONAD SET t WITH MONADS = { 4 } GO",
                "DB error creating monad set with name 't'\n");
  expectFailure(engine, "UPDATE MONAD SET s UNION { 7 } GO",
                "Could not recreate monad set with name 's'\n");
  // The failed update undid its drop.
  ASSERT_TRUE(engine.run("GET MONAD SET s GO", false));
  ASSERT_NE(engine->getTable(), nullptr);
  EXPECT_EQ(engine->getTable()->size(), 1u);

  alterSchema(engine, "DROP TABLE monad_sets_monads;");
  expectFailure(engine, "GET MONAD SET s GO", "DB error getting monad set with name 's'.\n");
  expectFailure(engine, "DROP MONAD SET s GO",
                "DB error checking existence of monad set with name 's'.\n");
  alterSchema(engine, "DROP TABLE monad_sets;");
  expectFailure(engine, "SELECT MONAD SETS GO", "Could not get monad set names.\n");
  expectFailure(engine, "GET MONAD SETS ALL GO", "Could not get monad set names.\n");
}

}  // namespace
