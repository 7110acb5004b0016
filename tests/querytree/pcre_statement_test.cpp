// A regular expression that PCRE cannot run to the end fails the whole query
// with PCRE's reason, rather than deciding a match either way.
#include <gtest/gtest.h>

#include <string>

#include "fresh_engine.h"

TEST(PatternQuery, APatternPCRECannotRunFailsTheStatementWithItsReason) {
  dbtest::FreshEngine engine;
  const std::string word(40, 'a');
  ASSERT_TRUE(engine.run("CREATE OBJECT TYPE [word surface : STRING;] GO "
                         "CREATE OBJECT FROM MONADS = { 1 } [word surface := \"" + word +
                         "b\";] GO CREATE OBJECT FROM MONADS = { 2 } [word surface := \"" + word +
                         "\";] GO",
                         false) &&
              engine.compiler)
      << engine->getDBError() << engine->getCompilerError();
  for (const char* op : {"~", "!~"}) {
    const bool database = engine.run(
        std::string("SELECT ALL OBJECTS WHERE [word surface ") + op + " \"^(a+)+$\"]GO", false);
    EXPECT_FALSE(database && engine.compiler) << op;
    EXPECT_NE(engine->getDBError().find("Error matching the regular expression of feature "
                                        "surface.  PCRE reported: match limit exceeded."),
              std::string::npos)
        << op << ": " << engine->getDBError();
  }
}
