// A transaction statement that runs out of memory, or whose COMMIT or
// ROLLBACK SQLite cannot take for want of memory, never leaves the user told
// one thing and the file holding another: what was aborted, or stopped, is
// never committed (not by the close either), and what COMMIT answered true
// for is in the file.
//
// This program fails allocations on request, the engine's (operator new) and
// SQLite's (its allocator replaced before the first open, with lookaside off
// so that its small allocations reach it too) counted alike: the n-th after
// it is armed, or every allocation of SQLite, or every allocation at all.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "db_test_util.h"
#include "korpex_environment.h"
#include "table.h"

namespace {

long g_failAt = 0;          // the allocation, counted from 1, that fails; 0 for none
bool g_failSQLite = false;  // every allocation of SQLite fails
bool g_failAll = false;     // every allocation fails
bool g_failed = false;      // some allocation failed

bool failNow(bool bSQLite) {
  if ((g_failAt > 0 && --g_failAt == 0) || g_failAll || (bSQLite && g_failSQLite)) {
    g_failed = true;
    return true;
  }
  return false;
}

void* allocate(std::size_t size) {
  if (failNow(false)) throw std::bad_alloc();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

sqlite3_mem_methods g_sqliteMemory;

void* sqliteMalloc(int size) { return failNow(true) ? nullptr : g_sqliteMemory.xMalloc(size); }
void* sqliteRealloc(void* p, int size) {
  return failNow(true) ? nullptr : g_sqliteMemory.xRealloc(p, size);
}
void sqliteFree(void* p) { g_sqliteMemory.xFree(p); }
int sqliteSize(void* p) { return g_sqliteMemory.xSize(p); }
int sqliteRoundup(int size) { return g_sqliteMemory.xRoundup(size); }
int sqliteInit(void* data) { return g_sqliteMemory.xInit(data); }
void sqliteShutdown(void* data) { g_sqliteMemory.xShutdown(data); }

// Before anything opens a database: SQLite takes its configuration only
// before it initialises.
int configureSQLite() {
  int rc = sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_sqliteMemory);
  if (rc != SQLITE_OK) return rc;
  static sqlite3_mem_methods counted = {sqliteMalloc,  sqliteFree, sqliteRealloc,
                                        sqliteSize,    sqliteRoundup, sqliteInit,
                                        sqliteShutdown, nullptr};
  counted.pAppData = g_sqliteMemory.pAppData;
  rc = sqlite3_config(SQLITE_CONFIG_MALLOC, &counted);
  if (rc != SQLITE_OK) return rc;
  return sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
}

const int g_sqliteConfigured = configureSQLite();

}  // namespace

// The values a parser rule was building when it ran out are known to be lost
// (see the statement memory tests).
extern "C" const char* __lsan_default_suppressions() { return "leak:yy_reduce\n"; }

void* testAllocate(std::size_t size) { return allocate(size); }
void testRelease(void* p) noexcept { std::free(p); }
#include "replaced_new.h"

namespace {

void disarm() {
  g_failAt = 0;
  g_failSQLite = g_failAll = false;
}

// Keeps what is written in room made beforehand, so that writing takes no
// allocation of its own.
class Sink : public std::streambuf {
 public:
  Sink() { m_text.reserve(1 << 20); }
  const std::string& text() const { return m_text; }

 protected:
  int overflow(int c) override {
    if (c != traits_type::eof()) m_text.push_back(static_cast<char>(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    m_text.append(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::string m_text;
};

const char kObject1[] = "CREATE OBJECT FROM MONADS = { 1 } [word] GO\n";
const char kObject2[] = "CREATE OBJECT FROM MONADS = { 2 } [word] GO\n";

// A database with the object type word and no object, copied afresh for
// every engine.
class TransactionMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(g_sqliteConfigured, SQLITE_OK);
    bool compiler = true;
    std::ostringstream out;
    KorpexEnv maker(&out, kOutputConsole, kCSUTF8, "", "", "", "", kSQLite3);
    ASSERT_TRUE(maker.executeString("CREATE DATABASE '" + m_pristine +
                                        "' GO USE DATABASE '" + m_pristine +
                                        "' GO CREATE OBJECT TYPE [word] GO",
                                    compiler, false, false))
        << maker.getDBError();
  }

  // A fresh copy of the database, then an engine on it.
  std::unique_ptr<KorpexEnv> freshEngine(std::ostream& out) {
    std::filesystem::remove(m_path + "-journal");
    std::filesystem::copy_file(m_pristine, m_path,
                               std::filesystem::copy_options::overwrite_existing);
    return std::unique_ptr<KorpexEnv>(
        new KorpexEnv(&out, kOutputXML, kCSUTF8, "", "", "", m_path, kSQLite3));
  }

  // The monads of the stored objects, as a new connection reads them once
  // the engine is gone (a journal left behind is played back first).
  std::string stored() {
    sqlite3* db = nullptr;
    std::string monads;
    if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT first_monad FROM word_objects ORDER BY 1", -1, &stmt,
                             nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
          monads += std::to_string(sqlite3_column_int(stmt, 0)) + " ";
        }
      } else {
        monads = sqlite3_errmsg(db);
      }
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return monads;
  }

  dbtest::TempDir m_dir;
  const std::string m_pristine = m_dir.file("pristine");
  const std::string m_path = m_dir.file("db");
};

// The answer of a statement's one-cell table, or "" for none.
std::string cell(Table* pTable) {
  if (pTable == nullptr || pTable->size() != 1) return "";
  return pTable->iterator().current().front();
}

// The success flags of the statements' statuses, in the order written.
std::vector<bool> statuses(const std::string& xml) {
  std::vector<bool> flags;
  const std::string mark = "<status success=\"";
  for (std::size_t at = xml.find(mark); at != std::string::npos; at = xml.find(mark, at + 1)) {
    flags.push_back(xml.compare(at + mark.size(), 4, "true") == 0);
  }
  return flags;
}

// Inside the user's transaction, two objects and then ABORT or COMMIT
// TRANSACTION, run once for every allocation of the run failing in turn.
// Aborted or stopped, nothing of the transaction is ever in the file; it is
// there, with every object whose statement succeeded, when COMMIT answered
// true, and then only.
TEST_F(TransactionMemory, NoFailingAllocationCommitsWhatWasNotAnsweredCommitted) {
  for (const bool bCommit : {false, true}) {
    const std::string script = std::string(kObject1) + kObject2 +
                               (bCommit ? "COMMIT TRANSACTION GO\n" : "ABORT TRANSACTION GO\n");
    long n = 1;
    int failedWritesKept = 0;
    for (;; ++n) {
      Sink sink;
      std::ostream out(&sink);
      bool bRanThrough = false;
      std::string answer, printed;
      {
        std::unique_ptr<KorpexEnv> engine = freshEngine(out);
        bool compiler = true;
        ASSERT_TRUE(engine->executeString("BEGIN TRANSACTION GO", compiler, false, false));
        engine->clean();
        g_failed = false;
        g_failAt = n;
        try {
          engine->executeString(script, compiler, true, false);
        } catch (const std::bad_alloc&) {
          disarm();
          FAIL() << "std::bad_alloc left the run failing allocation " << n;
        }
        disarm();
        bRanThrough = !g_failed;
        answer = cell(engine->getTable());
        printed = sink.text();
      }
      const std::string monads = " " + stored();
      const std::string where = std::string(bCommit ? "COMMIT" : "ABORT") +
                                " script, failing allocation " + std::to_string(n) +
                                ", answered '" + answer + "'\n" + printed;
      if (bCommit && answer == "true") {
        // Every object whose statement succeeded. A statement that ran out
        // of memory after its write keeps that write in the user's
        // transaction: such objects are counted, not failed.
        const std::vector<bool> flags = statuses(printed);
        ASSERT_GE(flags.size(), 2u) << where;
        for (int k = 0; k < 2; ++k) {
          const bool there = monads.find(" " + std::to_string(k + 1) + " ") != std::string::npos;
          if (flags[k]) {
            ASSERT_TRUE(there) << where;
          } else if (there) {
            ++failedWritesKept;
          }
        }
      } else {
        ASSERT_EQ(monads, " ") << where;
      }
      if (bRanThrough) {
        EXPECT_EQ(answer, "true") << n;
        break;
      }
    }
    EXPECT_GT(n, 100);
    // The sweep's size, in the test report.
    RecordProperty(bCommit ? "commit_allocations" : "abort_allocations", static_cast<int>(n - 1));
    if (bCommit) RecordProperty("failed_statement_writes_committed", failedWritesKept);
  }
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

}  // namespace
