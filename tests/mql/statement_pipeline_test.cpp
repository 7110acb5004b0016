// The statement pipeline seen through the facade: flags and stages per
// kind of failure, the envelope of each output kind, QUIT, files, and the
// error report on standard error.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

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

// A stream whose read fails is not taken for the end of the text: the run
// stops as for memory that runs out around a statement. The statement the
// read cut does not run, the transaction the text opened is rolled back, and
// the answer says why. The stream here reads the process's own memory, a
// page of MQL text followed by a page that is not mapped: the read fails
// with EIO after the first page. A folder opened as a file fails at once.
TEST(StatementPipeline, AStreamThatCannotBeReadStopsTheRun) {
  FreshEngine fresh;
  ASSERT_TRUE(fresh.run("CREATE OBJECT TYPE [word n : INTEGER;] GO", false));
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  char* text = static_cast<char*>(mapped);
  ASSERT_EQ(munmap(text + page, page), 0);
  std::string script = "BEGIN TRANSACTION GO\n";
  for (int i = 1; script.size() < page; ++i) {
    script += "CREATE OBJECT FROM MONADS = { " + std::to_string(i) + " } [word n := " +
              std::to_string(i) + ";] GO\n";
  }
  // Cut where the last statement is whole but for its GO.
  script.resize(script.rfind(" GO", page) + 1);
  script.insert(0, page - script.size(), ' ');
  script.copy(text, page);
  {
    std::ifstream memory("/proc/self/mem", std::ios::binary);
    ASSERT_TRUE(memory.seekg(static_cast<std::streamoff>(reinterpret_cast<std::uintptr_t>(text))));
    bool compiler = true;
    EXPECT_FALSE(fresh->executeStream(memory, compiler, false, false, nullptr));
  }
  munmap(text, page);
  EXPECT_TRUE(fresh->lastRunStopped());
  EXPECT_NE(fresh->getDBError().find("The MQL text could not be read: Input/output error."),
            std::string::npos)
      << fresh->getDBError();
  EXPECT_EQ(fresh.client("SELECT count(*) FROM word_objects;"), "0\n");
  EXPECT_TRUE(fresh->beginTransaction());  // none is left open
  EXPECT_TRUE(fresh->abortTransaction());

  bool compiler = true;
  EXPECT_FALSE(fresh->executeFile(fresh.dir().path(), compiler, false, false, nullptr));
  EXPECT_TRUE(fresh->lastRunStopped());
  EXPECT_NE(fresh->getDBError().find("The MQL text could not be read: Is a directory."),
            std::string::npos)
      << fresh->getDBError();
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
