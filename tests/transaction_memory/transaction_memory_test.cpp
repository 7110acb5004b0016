// A transaction statement that runs out of memory, or whose COMMIT or
// ROLLBACK SQLite cannot take for want of memory, never leaves the user told
// one thing and the file holding another: what was aborted, or stopped, is
// never committed (not by the close either), and what COMMIT answered true
// for is in the file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "korpex_environment.h"
#include "refusing_allocator.h"
#include "sqlite3conn.h"
#include "sweep_support.h"
#include "table.h"

namespace {

using namespace refusal;

// A caller of the engine's API that asks for a transaction statement's
// answer once its SQL has run: the result and both error texts were made
// before the SQL, and reading them takes no memory.
TEST_F(TransactionMemory, ATransactionStatementsAnswerIsReadWithoutMemory) {
  std::ostringstream out;
  std::unique_ptr<KorpexEnv> engine = freshEngine(out);
  const struct {
    const char* statement;
    const char* answer;
  } steps[] = {
      {"BEGIN TRANSACTION GO", "true"},
      {"CREATE OBJECT FROM MONADS = { 1 } [word] GO", ""},
      {"COMMIT TRANSACTION GO", "true"},
      {"BEGIN TRANSACTION GO", "true"},
      {"ABORT TRANSACTION GO", "true"},
  };
  for (const auto& step : steps) {
    bool compiler = true;
    ASSERT_TRUE(engine->executeString(step.statement, compiler, false, false) && compiler)
        << step.statement << engine->getDBError();
    if (*step.answer == '\0') continue;
    g_failAll = true;
    std::string db;
    std::string compilerError;
    std::string answer;
    try {
      const std::string& dbText = engine->getDBError();
      const std::string& compilerText = engine->getCompilerError();
      Table* pTable = engine->getTable();
      const bool answered =
          pTable != nullptr && pTable->size() == 1 && !pTable->iterator().current().empty();
      disarm();
      db = dbText;
      compilerError = compilerText;
      if (answered) answer = pTable->iterator().current().front();
    } catch (const std::bad_alloc&) {
      disarm();
      ADD_FAILURE() << step.statement << ": reading its answer took memory";
      continue;
    }
    EXPECT_EQ(answer, step.answer) << step.statement;
    EXPECT_EQ(db.find("No transaction"), std::string::npos) << step.statement << db;
    EXPECT_EQ(compilerError, "") << step.statement;
  }
  engine.reset();
  EXPECT_EQ(stored(), "1 ");
}

// A rollback that SQLite cannot take for want of memory: ABORT TRANSACTION
// answers false, and the transaction waits to be rolled back. Meanwhile
// every other statement is refused, BEGIN and COMMIT answer false and COMMIT
// commits nothing; ABORT again, a switch of database or the close rolls it
// back.
struct Ending {
  const char* statement;  // %s stands for the database's path; none for the close
  const char* cell;       // what it answers
};

void PrintTo(const Ending& e, std::ostream* out) {
  *out << (e.statement != nullptr ? e.statement : "the close");
}

class RollbackWithoutMemory : public TransactionMemory,
                              public ::testing::WithParamInterface<Ending> {};

TEST_P(RollbackWithoutMemory, TheTransactionWaitsToBeRolledBackAndIsNeverCommitted) {
  std::ostringstream out;
  {
    std::unique_ptr<KorpexEnv> engine = freshEngine(out);
    bool compiler = true;
    auto run = [&](const std::string& text) {
      engine->clearErrors();
      const bool ok = engine->executeString(text, compiler, false, false) && compiler;
      return ok;
    };
    ASSERT_TRUE(run(std::string("BEGIN TRANSACTION GO ") + kObject1 + kObject2));
    const std::string abort = "ABORT TRANSACTION GO";
    g_failSQLite = true;
    EXPECT_TRUE(run(abort));
    disarm();
    EXPECT_EQ(cell(engine->getTable()), "false");

    for (const char* refused : {kObject1, "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [word] GO",
                                "VACUUM DATABASE GO"}) {
      EXPECT_FALSE(run(refused)) << refused;
      EXPECT_NE(engine->getDBError().find("roll it back with ABORT TRANSACTION"),
                std::string::npos)
          << refused << engine->getDBError();
    }
    for (const char* answeredFalse : {"BEGIN TRANSACTION GO", "COMMIT TRANSACTION GO"}) {
      EXPECT_TRUE(run(answeredFalse));
      EXPECT_EQ(cell(engine->getTable()), "false") << answeredFalse;
    }
    EXPECT_FALSE(run(kObject2)) << "COMMIT ended the wait";

    if (GetParam().statement != nullptr) {
      std::string ending = GetParam().statement;
      const std::size_t at = ending.find("%s");
      if (at != std::string::npos) ending.replace(at, 2, m_path);
      EXPECT_TRUE(run(ending)) << engine->getDBError();
      EXPECT_EQ(cell(engine->getTable()), GetParam().cell);
      // Statements run again, each committed by itself.
      EXPECT_TRUE(run("CREATE OBJECT FROM MONADS = { 3 } [word] GO")) << engine->getDBError();
    }
  }
  EXPECT_EQ(stored(), GetParam().statement != nullptr ? "3 " : "");
}

INSTANTIATE_TEST_SUITE_P(Endings, RollbackWithoutMemory,
                         ::testing::Values(Ending{"ABORT TRANSACTION GO", "true"},
                                           Ending{"USE DATABASE '%s' GO", ""},
                                           Ending{nullptr, ""}));

// A run stopped for memory whose rollback cannot be had either: the close
// rolls the transaction back, also when it too lacks memory for it (the
// journal is then played back by the next connection).
TEST_F(TransactionMemory, AStopWhoseRollbackFailsIsNeverCommitted) {
  for (const bool bCloseWithoutMemory : {false, true}) {
    std::ostringstream out;
    {
      std::unique_ptr<KorpexEnv> engine = freshEngine(out);
      bool compiler = true;
      ASSERT_TRUE(engine->executeString(std::string("BEGIN TRANSACTION GO ") + kObject1 +
                                            kObject2,
                                        compiler, false, false));
      const std::string abort = "ABORT TRANSACTION GO";
      g_failAll = true;
      EXPECT_FALSE(engine->executeString(abort, compiler, false, false));
      disarm();
      g_failSQLite = bCloseWithoutMemory;
    }
    disarm();
    EXPECT_EQ(stored(), "") << bCloseWithoutMemory;
  }
}

// The rows of the table t, as a new connection reads them.
std::string rowsOfT(const std::string& path) {
  sqlite3* db = nullptr;
  std::string rows;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT x FROM t ORDER BY 1", -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        rows += std::to_string(sqlite3_column_int(stmt, 0)) + " ";
      }
    } else {
      rows = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return rows;
}

// Units in the caller's transaction, on the connection: row 1 is the
// caller's, row 2 an outer unit's, row 3 a unit inside it.
//  - The outer unit fails and SQLite cannot roll back to its savepoint for
//    want of memory: the whole transaction is rolled back and stays failed,
//    or, when that rollback lacks memory too, waits to be rolled back.
//    Nothing more runs, COMMIT answers false, and nothing reaches the file.
//  - A RELEASE that SQLite refuses keeps the unit's work for COMMIT, and a
//    unit around it that fails later still takes all of its own work back.
struct SavepointFault {
  const char* name;
  bool failSQLite;       // every SQLite allocation fails, else only the next one
  bool innerRefused;     // the inner unit's RELEASE is what fails
  bool outerFails;       // the outer unit then rolls back
  bool ended, owed;      // the connection's state after it
  const char* rows;      // what COMMIT, if it answers true, leaves in the file
};

void PrintTo(const SavepointFault& f, std::ostream* out) { *out << f.name; }

class SavepointWithoutMemory : public TransactionMemory,
                               public ::testing::WithParamInterface<SavepointFault> {};

TEST_P(SavepointWithoutMemory, HalfAUnitIsNeverCommitted) {
  const SavepointFault& f = GetParam();
  std::filesystem::copy_file(m_pristine, m_path,
                             std::filesystem::copy_options::overwrite_existing);
  {
    SQLite3OvexConnection conn(m_path, "");
    ASSERT_TRUE(conn.execCommand("CREATE TABLE t (x INTEGER)"));
    ASSERT_TRUE(conn.beginTransaction());
    ASSERT_TRUE(conn.execCommand("INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(conn.beginSavepoint());
    ASSERT_TRUE(conn.execCommand("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(conn.beginSavepoint());
    ASSERT_TRUE(conn.execCommand("INSERT INTO t VALUES (3)"));
    if (f.innerRefused) {
      g_failAt = 1;
      EXPECT_TRUE(conn.releaseSavepoint()) << "the work stays";
      disarm();
      EXPECT_TRUE(g_failed);
    } else {
      ASSERT_TRUE(conn.releaseSavepoint());
    }
    if (f.outerFails) {
      if (f.failSQLite) {
        g_failSQLite = true;
      } else if (!f.innerRefused) {
        g_failAt = 1;  // ROLLBACK TO's, and only that
      }
      conn.rollBackToSavepoint();
      disarm();
    } else {
      ASSERT_TRUE(conn.releaseSavepoint());
    }
    EXPECT_EQ(conn.transactionEndedByBackend(), f.ended);
    EXPECT_EQ(conn.rollbackOwed(), f.owed);
    const bool runs = !f.ended && !f.owed;
    EXPECT_EQ(conn.execCommand("INSERT INTO t VALUES (4)"), runs);
    EXPECT_EQ(conn.commitTransaction(), runs);
  }
  EXPECT_EQ(rowsOfT(m_path), f.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SavepointWithoutMemory,
    ::testing::Values(
        SavepointFault{"RollbackToRefused", false, false, true, true, false, ""},
        SavepointFault{"RollbackToAndRollbackRefused", true, false, true, false, true, ""},
        SavepointFault{"ReleaseRefused", false, true, false, false, false, "1 2 3 4 "},
        SavepointFault{"ReleaseRefusedThenTheOuterUnitFails", false, true, true, false, false,
                       "1 4 "}));

}  // namespace
