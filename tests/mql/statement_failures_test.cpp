// Failures that must stay failures of one statement: a database error met
// as an exception, a transaction left behind, a key that cannot be right,
// a schema changed by another connection. The next statement always runs.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fresh_engine.h"
#include "korpex_environment.h"
#include "korpex_exception.h"
#include "mql_error_text.h"
#include "mql_execute.h"
#include "mql_execution_environment.h"
#include "mql_parser_records.h"
#include "mql_max_range.h"
#include "mql_monad_sets.h"
#include "mql_object_spec.h"
#include "mql_query_object_statements.h"
#include "mql_topograph.h"
#include "ovex_output.h"
#include "sqlite3ovexdb.h"

namespace {

using dbtest::FreshEngine;

TEST(StatementFailures, AStringSetThatCannotBeReadFailsOnlyItsStatement) {
  FreshEngine db;
  ASSERT_TRUE(db.run("CREATE OBJECT TYPE [t l : STRING FROM SET;] GO", false));
  // The string set is gone: the id_d of a string cannot be had.
  db.client("DROP TABLE t_vex_l_set;");
  EXPECT_FALSE(db.run("CREATE OBJECTS WITH OBJECT TYPE [t]"
                      " CREATE OBJECT FROM MONADS = { 1 } [l := \"x\";] GO",
                      false));
  EXPECT_TRUE(db.compiler);
  EXPECT_NE(db->getDBError().find("Could not get ID_D from set in object type 't' and from "
                                  "feature 'l'."),
            std::string::npos)
      << db->getDBError();
  // Nothing was written, and the engine goes on.
  EXPECT_EQ(db.client("SELECT COUNT(*) FROM t_objects;"), "0\n");
  EXPECT_TRUE(db.run("SELECT OBJECT TYPES GO", false));
}

// A backend whose feature writes meet an internal inconsistency after the
// first one went through.
class ThrowingOnSecondFeature : public SQLite3OvexDB {
 public:
  using SQLite3OvexDB::SQLite3OvexDB;
  bool addFeature(const std::string& object_type_name, int object_type_id,
                  const FeatureInfo& feature) override {
    if (++m_calls == 2) KORPEX_THROW(KorpexException, "inconsistent");
    return SQLite3OvexDB::addFeature(object_type_name, object_type_id, feature);
  }

 private:
  int m_calls = 0;
};

TEST(StatementFailures, UpdateObjectTypeRollsBackWhenAStepThrows) {
  FreshEngine db;
  ASSERT_TRUE(db.run("CREATE OBJECT TYPE [t] GO", false));
  std::ostringstream stream;
  OvexOutput out(kCSUTF8, &stream, kOutputConsole, 3);
  ThrowingOnSecondFeature database(db.path(), "");
  MQLExecEnv ee(&database, &out);
  bool compiler = true;
  EXPECT_FALSE(runStatementString(&ee,
                                  "UPDATE OBJECT TYPE [t ADD a : INTEGER; ADD b : INTEGER;] GO",
                                  compiler, false, false, nullptr));
  EXPECT_NE(database.errorMessage().find("The statement failed on an internal error: "
                                         "KorpexException:"),
            std::string::npos)
      << database.errorMessage();
  EXPECT_NE(database.errorMessage().find(":inconsistent\n"), std::string::npos)
      << database.errorMessage();
  // The first feature went with the transaction, and none stays open.
  EXPECT_TRUE(database.beginTransaction());
  EXPECT_TRUE(database.abortTransaction());
  EXPECT_EQ(db.client("SELECT COUNT(*) FROM features WHERE feature_name = 'a';"), "0\n");
}

// A backend that meets an internal inconsistency once, as it reads a string
// set into the cache: the cache then holds a string the file does not.
class ThrowingAfterAStringSetRead : public SQLite3OvexDB {
 public:
  using SQLite3OvexDB::SQLite3OvexDB;
  bool loadStringSetIntoCache(const std::string& object_type_name, int object_type_id,
                              const std::string& feature_name) override {
    const bool bLoaded =
        SQLite3OvexDB::loadStringSetIntoCache(object_type_name, object_type_id, feature_name);
    if (bLoaded && !m_bThrown) {
      m_bThrown = true;
      addStringToStringSetCache(object_type_id, encodeFeatureName(feature_name), 99, "ghost");
      KORPEX_THROW(KorpexException, "inconsistent");
    }
    return bLoaded;
  }

 private:
  bool m_bThrown = false;
};

// What the engine holds of the catalogue when a statement fails on an
// internal error is read again: the next statement answers what the file
// holds, inside a transaction (which the failure leaves open) as outside.
TEST(StatementFailures, AfterAnInternalErrorTheCatalogueReadsAsTheFileHolds) {
  for (const bool bInTransaction : {false, true}) {
    FreshEngine db;
    ASSERT_TRUE(db.run("CREATE OBJECT TYPE [t s : STRING FROM SET;] GO "
                       "CREATE OBJECT FROM MONADS = { 1 } [t s := \"real\";] GO",
                       false))
        << db->getDBError();
    std::ostringstream stream;
    OvexOutput out(kCSUTF8, &stream, kOutputConsole, 3);
    ThrowingAfterAStringSetRead database(db.path(), "");
    MQLExecEnv ee(&database, &out);
    bool compiler = true;
    if (bInTransaction) {
      ASSERT_TRUE(runStatementString(&ee, "BEGIN TRANSACTION GO", compiler, false, false, nullptr));
    }
    EXPECT_FALSE(
        runStatementString(&ee, "GET SET FROM FEATURE s [t] GO", compiler, true, false, nullptr));
    EXPECT_NE(database.errorMessage().find("The statement failed on an internal error: "),
              std::string::npos)
        << database.errorMessage();
    stream.str("");
    EXPECT_TRUE(
        runStatementString(&ee, "GET SET FROM FEATURE s [t] GO", compiler, true, false, nullptr))
        << database.errorMessage();
    EXPECT_NE(stream.str().find("real"), std::string::npos) << stream.str();
    EXPECT_EQ(stream.str().find("ghost"), std::string::npos) << bInTransaction << stream.str();
  }
}

// A caller's stream that takes what is written until it is told to fail;
// from then on every write and flush fails.
class FailingBuffer : public std::stringbuf {
 public:
  bool failing = false;

 protected:
  int_type overflow(int_type c) override {
    return failing ? traits_type::eof() : std::stringbuf::overflow(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    return failing ? 0 : std::stringbuf::xsputn(text, n);
  }
  int sync() override { return failing ? -1 : 0; }
};

// A stream set to throw that can no longer be written stops the run at the
// answer it cannot take, and the transaction the run left open is rolled
// back; the engine then closes without ending the program, and the close
// commits nothing.
TEST(StatementFailures, AStreamThatCannotBeWrittenStopsTheRunAndTheEngineCloses) {
  FreshEngine db;
  ASSERT_TRUE(db.run("CREATE OBJECT TYPE [w] GO", false));
  FailingBuffer buffer;
  std::ostream stream(&buffer);
  stream.exceptions(std::ios_base::badbit);
  {
    KorpexEnv engine(&stream, kOutputConsole, kCSUTF8, "", "", "", db.path(), kSQLite3);
    bool compiler = true;
    ASSERT_TRUE(engine.executeString(
        "BEGIN TRANSACTION GO CREATE OBJECT FROM MONADS = { 1 } [w] GO", compiler, true, false))
        << engine.getDBError();
    buffer.failing = true;
    EXPECT_FALSE(engine.executeString("SELECT ALL OBJECTS WHERE [w] GO", compiler, true, false));
    EXPECT_NE(engine.getDBError().find("An internal error stopped the run: "), std::string::npos)
        << engine.getDBError();
  }
  EXPECT_EQ(db.client("SELECT COUNT(*) FROM w_objects;"), "0\n");
}

TEST(StatementFailures, KeysTellWhyTheyFail) {
  dbtest::TempDir dir;
  std::ostringstream out;
  KorpexEnv maker(&out, kOutputConsole, kCSUTF8, "", "", "", "", kSQLite3);
  bool compiler = true;
  EXPECT_FALSE(maker.executeString("CREATE DATABASE '" + dir.file("short") + "' WITH KEY 'abc' GO",
                                   compiler, false, false));
  EXPECT_NE(maker.getDBError().find("The key must be 7, 21 or 87 bytes long."), std::string::npos)
      << maker.getDBError();

  FreshEngine keyed(kOutputConsole, "abcdefg");
  ASSERT_TRUE(keyed.run("CREATE OBJECT TYPE [word] GO", false)) << keyed->getDBError();
  KorpexEnv wrong(&out, kOutputConsole, kCSUTF8, "", "", "abcdefh", keyed.path(), kSQLite3);
  EXPECT_FALSE(wrong.executeString("SELECT ALL OBJECTS WHERE [word] GO", compiler, false, false));
  EXPECT_NE(wrong.getDBError().find("the key may be wrong"), std::string::npos)
      << wrong.getDBError();
}

TEST(StatementFailures, ASchemaChangedByAnotherConnectionIsReadAnew) {
  FreshEngine db;
  ASSERT_TRUE(db.run("SELECT OBJECT TYPES GO", false));
  std::ostringstream out;
  {
    KorpexEnv other(&out, kOutputConsole, kCSUTF8, "", "", "", db.path(), kSQLite3);
    bool compiler = true;
    ASSERT_TRUE(other.executeString("CREATE OBJECT TYPE [w] GO CREATE OBJECT FROM MONADS = { 1 } [w] GO",
                                    compiler, false, false))
        << other.getDBError();
  }
  EXPECT_TRUE(db.run("SELECT ALL OBJECTS WHERE [w] GO")) << db->getDBError();
  EXPECT_TRUE(db.compiler) << db->getCompilerError();
  EXPECT_NE(db.written().find("w 1 { 1 }"), std::string::npos);
}

TEST(StatementFailures, AnEmptyFileInitialisedByAnotherConnectionIsReadAnew) {
  dbtest::TempDir dir;
  const std::string path = dir.file("late");
  std::ofstream(path).close();
  std::ostringstream out;
  KorpexEnv early(&out, kOutputConsole, kCSUTF8, "", "", "", path, kSQLite3);
  bool compiler = true;
  early.executeString("SELECT OBJECT TYPES GO", compiler, false, false);
  {
    KorpexEnv other(&out, kOutputConsole, kCSUTF8, "", "", "", "", kSQLite3);
    ASSERT_TRUE(other.executeString("INITIALIZE DATABASE '" + path + "' GO USE '" + path +
                                        "' GO CREATE OBJECT TYPE [w] GO",
                                    compiler, false, false))
        << other.getDBError();
  }
  EXPECT_TRUE(early.executeString("SELECT OBJECT TYPES GO", compiler, false, false))
      << early.getDBError();
  EXPECT_TRUE(early.executeString("SELECT ALL OBJECTS WHERE [w] GO", compiler, false, false))
      << early.getDBError();
  EXPECT_TRUE(compiler) << early.getCompilerError();
}

// The statements that would choose objects by a query are built by no
// grammar rule; every step says so and fails.
TEST(QueryObjectStatements, EveryStepIsNotImplementedYet) {
  std::ostringstream stream;
  OvexOutput out(kCSUTF8, &stream, kOutputConsole, 3);
  SQLite3OvexDB database("", "");
  MQLExecEnv ee(&database, &out);
  auto query = [] { return new Topograph(nullptr); };
  auto returning = [] { return new ReturningClause(); };
  std::unique_ptr<Statement> statements[] = {
      std::unique_ptr<Statement>(new CreateObjectFromQueryStatement(
          &ee, 0, new ObjectSpec(new std::string("t"), nullptr), 1,
          new MQLMonadSetElement(1, 5, nullptr, true), new MaxRange(10), returning(), query())),
      std::unique_ptr<Statement>(new UpdateObjectsByQueryStatement(
          &ee, new ObjectSpec(new std::string("t"), nullptr), 1, nullptr, new MaxRange(10),
          returning(), query())),
      std::unique_ptr<Statement>(new DeleteObjectsByQueryStatement(
          &ee, "all", 0, new MQLMonadSetElement(1, 5, nullptr, true), new MaxRange(10),
          returning(), query())),
  };
  for (auto& statement : statements) {
    ee.m_pError->clear();
    bool bResult = true;
    statement->weed(bResult);
    EXPECT_FALSE(bResult);
    bResult = true;
    EXPECT_FALSE(statement->symbol(bResult));
    EXPECT_FALSE(bResult);
    bResult = true;
    EXPECT_FALSE(statement->type(bResult));
    EXPECT_FALSE(bResult);
    bResult = true;
    EXPECT_FALSE(statement->monads(bResult));
    EXPECT_FALSE(bResult);
    EXPECT_FALSE(statement->exec());
    std::string five;
    for (int i = 0; i < 5; ++i) five += "Not implemented yet.\n";
    EXPECT_EQ(ee.m_pError->get(), five);
  }
}

}  // namespace
