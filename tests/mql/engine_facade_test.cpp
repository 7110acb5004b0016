// The engine's facade: backend kinds, results of the last statement and
// their take-over, errors and stages, and the forwarded operations.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fresh_engine.h"
#include "korpex_environment.h"
#include "mql_result.h"
#include "monads.h"
#include "mql_statement.h"
#include "table.h"
#include "text_thrown_by.h"

namespace {

using dbtest::FreshEngine;

// Takes the kind as an int so that the tests can also pass numbers they expect the constructor to
// reject. The caller owns the returned engine and must delete it.
KorpexEnv* newEngine(int kind, std::ostream* out) {
  return new KorpexEnv(out, kOutputConsole, kCSUTF8, "host", "user", "", "",
                       static_cast<eBackendKind>(kind));
}

TEST(EngineFacade, BackendKindsWithoutABackendThrowTheirTexts) {
  std::ostringstream out;
  const struct {
    int kind;
    const char* text;
  } cases[] = {
      {1, "PostgreSQL support not compiled in. Cannot make a PostgreSQL connection."},
      {2, "MySQL support not compiled in. Cannot make a MySQL connection."},
      {3, "SQLite 2.X.X is no longer supported."},
  };
  // Each of these kinds is recognised but refused with a text of its own, unlike the unknown
  // numbers further down.
  for (const auto& c : cases) {
    // The plain texts carry no class, file or line.
    try {
      // The constructor is expected to throw, so the delete is reached only when an engine was
      // built after all; it then frees that engine before the failure is reported.
      delete newEngine(c.kind, &out);
      ADD_FAILURE() << "kind " << c.kind << " built an engine";
    } catch (const KorpexException& e) {
      EXPECT_EQ(e.what(), c.text);
    }
  }
  // Numbers below, above and outside the known kinds all end in the same text.
  for (int kind : {0, 7, -1}) {
    EXPECT_EQ(textThrownBy([&] { delete newEngine(kind, &out); }), "Unknown backend") << kind;
  }
  // A refused kind is reported by the exception alone; nothing is written to the engine's output
  // stream.
  EXPECT_EQ(out.str(), "");
}

// Opening a database file that does not exist yet still gives a good connection. The trouble shows
// only when statements run on it: executeString returns false while the compiler flag comes out
// true.
TEST(EngineFacade, SQLiteBackendBuildsOnAnyFile) {
  dbtest::TempDir dir;
  std::ostringstream out;
  KorpexEnv engine(&out, kOutputConsole, kCSUTF8, "", "", "", dir.file("missing.db"), kSQLite3);
  EXPECT_TRUE(engine.connectionOk());
  EXPECT_EQ(engine.getBackendName(), "SQLite3");
  bool compiler = false;
  EXPECT_FALSE(engine.executeString("BEGIN TRANSACTION GO COMMIT TRANSACTION GO"
                                    " CREATE ENUMERATION e = { a } GO",
                                    compiler, false, false));
  EXPECT_TRUE(compiler);  // the database failed, not the statement
  EXPECT_EQ(engine.getLastCompilerStage(), 3);
}

// Blank text counts as success on both the return value and the compiler flag, but leaves no
// statement behind and the stage at 0.
TEST(EngineFacade, BlankTextRunsNothing) {
  FreshEngine fresh;
  EXPECT_TRUE(fresh.run(" \t\n\r\n  "));
  EXPECT_TRUE(fresh.compiler);
  EXPECT_EQ(fresh->getStatement(), nullptr);
  EXPECT_EQ(fresh->getLastCompilerStage(), 0);
  EXPECT_EQ(fresh.written(), "");
}

TEST(EngineFacade, TakingOverATableHandsItOverOnce) {
  FreshEngine fresh;
  ASSERT_TRUE(fresh.run("BEGIN TRANSACTION GO", false));
  EXPECT_TRUE(fresh->isTable());
  EXPECT_FALSE(fresh->isSheaf());
  EXPECT_FALSE(fresh->isFlatSheaf());
  EXPECT_EQ(fresh->getTable(), fresh->getResult());
  // The test owns the table from here on. The engine must let go of it together with its
  // statement, or the table would be deleted twice; hence the null answers below.
  std::unique_ptr<Table> table(fresh->takeOverTable());
  ASSERT_NE(table, nullptr);
  // Columns count from 1, and a new iterator stands on the first row.
  EXPECT_EQ(table->iterator().getColumn(1), "true");
  EXPECT_EQ(fresh->getStatement(), nullptr);
  EXPECT_EQ(fresh->getResult(), nullptr);
  EXPECT_EQ(fresh->takeOverTable(), nullptr);
  EXPECT_EQ(fresh->takeOverResult(), nullptr);
  EXPECT_FALSE(fresh->isTable());

  // A statement without a result: taking over its result detaches and
  // deletes it all the same.
  ASSERT_TRUE(fresh.run("COMMIT TRANSACTION GO VACUUM GO", false));
  EXPECT_NE(fresh->getStatement(), nullptr);
  EXPECT_EQ(fresh->takeOverResult(), nullptr);
  EXPECT_EQ(fresh->getStatement(), nullptr);

  // No transaction is open here, yet the statement still carries a result. Taking over the
  // statement takes that result along, so only the statement is to be deleted.
  ASSERT_TRUE(fresh.run("ABORT TRANSACTION GO", false));
  std::unique_ptr<Statement> statement(fresh->takeOverStatement());
  ASSERT_NE(statement, nullptr);
  EXPECT_NE(statement->getResult(), nullptr);  // still the statement's
  EXPECT_EQ(fresh->takeOverStatement(), nullptr);
}

TEST(EngineFacade, ErrorsAndStagesOfTheLastStatement) {
  FreshEngine fresh;
  // The return value speaks for the database and the compiler flag for the statement: two defaults
  // are refused in weeding, at stage 2, so run returns true with the flag false.
  EXPECT_TRUE(fresh.run("CREATE ENUMERATION e = { a, DEFAULT b, DEFAULT c } GO", false));
  EXPECT_FALSE(fresh.compiler);
  EXPECT_EQ(fresh->getLastCompilerStage(), 2);
  EXPECT_EQ(fresh->getCompilerError(),
            "Weeding failed with compiler error\nYou cannot have more than one default\n");
  fresh->clearErrors();
  EXPECT_EQ(fresh->getCompilerError(), "");
  // Clearing the errors empties only their text here; clean is what is checked to reset the stage
  // and drop the statement.
  fresh->clean();
  EXPECT_EQ(fresh->getLastCompilerStage(), 0);
  EXPECT_EQ(fresh->getStatement(), nullptr);
}

TEST(EngineFacade, DatabaseOperationsPassThrough) {
  FreshEngine fresh;
  EXPECT_TRUE(fresh->beginTransaction());
  // A transaction is already open, so a second begin is refused without ending the first, which
  // the abort then ends. The commit after it finds none open and fails.
  EXPECT_FALSE(fresh->beginTransaction());
  EXPECT_TRUE(fresh->abortTransaction());
  EXPECT_FALSE(fresh->commitTransaction());
  EXPECT_TRUE(fresh->vacuum(true));
  ASSERT_TRUE(fresh.run("CREATE ENUMERATION cases = { nom, gen } GO", false));
  bool ok = false;
  // Unnumbered constants count from 1, so nom is 1 and gen is 2. For the unused value 9 only the
  // flag tells of the failure.
  EXPECT_EQ(fresh->getEnumConstNameFromValue(2, "cases", ok), "gen");
  EXPECT_TRUE(ok);
  fresh->getEnumConstNameFromValue(9, "cases", ok);
  EXPECT_FALSE(ok);
  int min_m = 0, max_m = 0;
  // The database holds no objects; only the success of the two reads is checked, not the bounds
  // they give.
  EXPECT_TRUE(fresh->getMin_m(min_m));
  EXPECT_TRUE(fresh->getMax_m(max_m));
}

TEST(EngineFacade, WritesThroughItsWriter) {
  FreshEngine fresh(kOutputJSON);
  fresh->out("plain");
  SetOfMonads monads;
  monads.add(1, 3);
  fresh->out(&monads);
  ASSERT_TRUE(fresh.run("BEGIN TRANSACTION GO", false));
  // The run above was told not to print its answer, so the table reaches the output through this
  // call.
  fresh->out(fresh->getResult());
  // A table is a member of the JSON object it is written into.
  EXPECT_EQ(fresh.written(),
            "plain[\n   {\n      \"first\": 1,\n      \"last\": 3\n   }\n],\n"
            "\"table\": {\n   \"theader\": [\n      {\n         \"tcaption\": "
            "\"transaction_started\",\n         \"ttype\": \"bool\"\n      }\n   ],\n"
            "   \"trows\": [\n      {\n         \"tcolumns\": [\n            \"true\"\n"
            "         ]\n      }\n   ]\n}");
}

}  // namespace
