// The symbol step shared by CREATE, INITIALIZE, USE and DROP DATABASE: a
// name the backend cannot use is a compiler error whose text depends on the
// backend kind.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "absent_ovexdb.h"
#include "mql_database_statements.h"
#include "mql_error_text.h"
#include "mql_execute.h"
#include "mql_execution_environment.h"
#include "ovex_output.h"
#include "ovexdb.h"
#include "text_thrown_by.h"

namespace {

// Runs USE with the name on a database object of the kind; gives the
// compiler-error text, or the text of what was thrown.
std::string useOn(OvexDB& db, const std::string& name, bool& compiler) {
  std::ostringstream stream;
  OvexOutput out(kCSUTF8, &stream, kOutputConsole, 3);
  MQLExecEnv ee(&db, &out);
  ee.m_pStatement = new UseStatement(&ee, new std::string(name), nullptr);
  compiler = true;
  std::string thrown = textThrownBy([&] { runCheckStages(&ee, compiler); });
  return thrown != "<no exception>" ? thrown : ee.m_pError->get();
}

TEST(DatabaseNameCheck, InvalidNamesByBackendKind) {
  const std::string invalid = "Symbolchecking failed with compiler error\n"
                              "The database name is not a valid database name.\n";
  const struct {
    eBackendKind kind;
    const char* text;
  } cases[] = {
      {kPostgreSQL, "For PostgreSQL, the database name must be an identifier.\n"
                    "See the MQL User's Guide for what this means.\n"},
      {kMySQL, "For MySQL, the database name must be an identifier.\n"
               "See the MQL User's Guide for what this means.\n"},
  };
  for (const auto& c : cases) {
    OvexDB db(c.kind);
    bool compiler = true;
    EXPECT_EQ(useOn(db, "not-an-identifier", compiler), invalid + c.text);
    EXPECT_FALSE(compiler);
    // The base object takes identifiers; without a connection USE then
    // fails as a database error.
    EXPECT_EQ(useOn(db, "plain_name", compiler),
              "Executing failed with database error\n");
    EXPECT_TRUE(compiler);
  }
  ZRTOvexDB zrt("", "");
  bool compiler = true;
  EXPECT_EQ(useOn(zrt, "plain_name", compiler), invalid);  // no name is valid there
  EXPECT_FALSE(compiler);

  OvexDB none(kBackendNone);
  EXPECT_EQ(useOn(none, "not-an-identifier", compiler), "Unknown backend");
}

}  // namespace
