// The statement pipeline seen through the facade: flags and stages per
// kind of failure, the envelope of each output kind, QUIT, files, and the
// error report on standard error.
#include <gtest/gtest.h>

#include <string>

#include "fresh_engine.h"
#include "mql_execute.h"

namespace {

using dbtest::FreshEngine;

TEST(StatementPipeline, FlagsAndStagesByKindOfFailure) {
  const struct {
    const char* text;
    bool db_flag;
    bool compiler_flag;
    int stage;
    const char* compiler_error;
  } cases[] = {
      {"CREATE DATABASE GO", true, false, 1, "Parsing failed\nsyntax error near the token go\n"},
      {"VACUUM", true, true, 6, ""},  // without GO the whole text is one statement
      {"CREATE ENUM e = { DEFAULT a, DEFAULT b } GO", true, false, 2,
       "Weeding failed with compiler error\nYou cannot have more than one default\n"},
      {"DROP ENUMERATION none GO", true, false, 3,
       "Symbolchecking failed with compiler error\nEnumeration none did not exist.\n"},
      {"CREATE DATABASE 'x.db' USING ENCODING 'latin9' GO", false, true, 6,
       "Executing failed with database error\nThe encoding name 'latin9' is unknown.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FreshEngine fresh;
    EXPECT_EQ(fresh.run(c.text, false), c.db_flag);
    EXPECT_EQ(fresh.compiler, c.compiler_flag);
    EXPECT_EQ(fresh->getLastCompilerStage(), c.stage);
    EXPECT_EQ(fresh->getCompilerError(), c.compiler_error);
  }
}

TEST(StatementPipeline, AFailedStatementDoesNotEndTheRunButQuitDoes) {
  FreshEngine fresh;
  EXPECT_TRUE(fresh.run("DROP ENUMERATION none GO CREATE ENUMERATION e = { a } GO", false));
  EXPECT_FALSE(fresh.compiler);  // the run's flag is the AND of all statements
  EXPECT_EQ(fresh->getLastCompilerStage(), 6);  // the last statement ran
  EXPECT_EQ(fresh->getCompilerError(), "");

  EXPECT_TRUE(fresh.run("QUIT CREATE ENUMERATION f = { a } GO", false));
  EXPECT_TRUE(fresh.run("CREATE ENUMERATION g = { a } GO QUIT GO CREATE ENUMERATION f = { a } GO",
                        false));
  EXPECT_EQ(fresh.client("SELECT enum_name FROM enumerations ORDER BY enum_name;"), "e\ng\n");
}

TEST(StatementPipeline, EnvelopesOfARunWithoutStatements) {
  const struct {
    eOutputKind kind;
    const char* written;
  } cases[] = {
      {kOutputConsole, ""},
      {kOutputCompactJSON, "{\"mql_results\":[]}\n"},
      {kOutputJSON, "{\n   \"mql_results\": [\n      \n   ]\n}\n"},
  };
  for (const auto& c : cases) {
    FreshEngine fresh(c.kind);
    EXPECT_TRUE(fresh.run(" \n\t "));
    EXPECT_EQ(fresh.written(), c.written) << c.kind;
  }
  FreshEngine xml(kOutputCompactXML);
  EXPECT_TRUE(xml.run(""));
  const std::string written = xml.written();
  EXPECT_EQ(written.rfind("<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>"
                          "<!DOCTYPE mql_results [\n",
                          0),
            0u);
  EXPECT_EQ(written.substr(written.find("]>\n")), "]>\n<mql_results>\n</mql_results>\n");
}

TEST(StatementPipeline, XMLWithoutPrintingStillAnnouncesEachExecution) {
  FreshEngine fresh(kOutputCompactXML);
  EXPECT_TRUE(fresh.run("VACUUM GO DROP ENUMERATION none GO VACUUM GO", false));
  EXPECT_EQ(fresh.written(), "<mql_progress>\n</mql_progress><mql_progress>\n</mql_progress>");
}

TEST(StatementPipeline, AFileThatCannotBeOpenedRunsNothing) {
  FreshEngine fresh;
  bool compiler = true;
  EXPECT_FALSE(fresh->executeFile(fresh.dir().file("none.mql"), compiler, true, true, nullptr));
  EXPECT_TRUE(compiler);
  EXPECT_EQ(fresh->getCompilerError(), "Could not open " + fresh.dir().file("none.mql") +
                                           " for reading.");
  EXPECT_EQ(fresh.written(), "");

  dbtest::writeFile(fresh.dir().file("some.mql"), "BEGIN TRANSACTION GO ABORT TRANSACTION GO");
  EXPECT_TRUE(fresh->executeFile(fresh.dir().file("some.mql"), compiler, false, false, nullptr));
  EXPECT_TRUE(compiler);
}

TEST(StatementPipeline, ReadNextStatementSkipsBlankText) {
  std::istringstream blank(" \v\t\r\n");
  std::string text = "old";
  EXPECT_FALSE(readNextStatement(blank, text));
  EXPECT_EQ(text, "");
  std::istringstream one("VACUUM GO");
  EXPECT_TRUE(readNextStatement(one, text));
  EXPECT_EQ(text, "VACUUM  GO");
  EXPECT_FALSE(readNextStatement(one, text));
}

}  // namespace
