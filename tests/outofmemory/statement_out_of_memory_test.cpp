// Memory that cannot be had while a statement executes ends that statement
// with "The statement ran out of memory.", never the program: a writing
// statement's own transaction is rolled back (unless it failed after its
// commit), the user's stays open, and the next statement answers.
//
// Memory that runs out around a statement (while its text is read or its
// answer printed) ends the run, never the program: the run answers failure,
// says why, and rolls back a transaction it leaves open.
//
// This program's operator new fails one allocation on request: the n-th
// after it is armed (when the engine announces that execution begins, for
// the XML output kinds write an empty mql_progress element just before it,
// or when a run begins), or every allocation of at least a given size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db_test_util.h"
#include "korpex_environment.h"
#include "sqlite3conn.h"
#include "table.h"

namespace {

// The allocation, counted from 1, that fails; 0 when none is to fail.
thread_local long t_failAt = 0;
// Every allocation of at least this many bytes fails; 0 for none.
thread_local std::size_t t_failFrom = 0;
// Whether the failure happened.
thread_local bool t_failed = false;

void* allocate(std::size_t size) {
  if ((t_failAt > 0 && --t_failAt == 0) || (t_failFrom > 0 && size >= t_failFrom)) {
    t_failed = true;
    throw std::bad_alloc();
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* testAllocate(std::size_t size) { return allocate(size); }
void testRelease(void* p) noexcept { std::free(p); }
#include "replaced_new.h"

namespace {

const char kOutOfMemory[] = "The statement ran out of memory.";
// What a statement that ran out of memory says when writes of its own stay.
const char kOutOfMemoryPartWay[] =
    "The statement ran out of memory after some of its writes went through.";

// Keeps what is written in room made beforehand, so that writing takes no
// allocation of its own and every allocation counted is the engine's.
class Sink : public std::streambuf {
 public:
  explicit Sink(std::size_t room = 1 << 20) { m_text.reserve(room); }
  const std::string& text() const { return m_text; }
  void clear() { m_text.clear(); }
  // Once the marker has been written, every allocation of at least `from`
  // bytes fails.
  void failFromOnceWritten(const char* marker, std::size_t from) {
    m_marker = marker;
    m_from = from;
  }

 protected:
  int overflow(int c) override {
    if (c != traits_type::eof()) {
      m_text.push_back(static_cast<char>(c));
      watch(1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    m_text.append(s, static_cast<std::size_t>(n));
    watch(static_cast<std::size_t>(n));
    return n;
  }

 private:
  // Looks for the marker where the last `added` bytes may have completed it.
  void watch(std::size_t added) {
    if (m_marker == nullptr) return;
    const std::size_t length = std::strlen(m_marker);
    const std::size_t before = m_text.size() - added;
    const std::size_t from = before >= length ? before - length + 1 : 0;
    if (std::search(m_text.begin() + from, m_text.end(), m_marker, m_marker + length) ==
        m_text.end()) {
      return;
    }
    t_failed = false;
    t_failFrom = m_from;
    m_marker = nullptr;
  }

  std::string m_text;
  const char* m_marker = nullptr;
  std::size_t m_from = 0;
};

// An answer with the objects' id_ds left out: every run makes new objects.
std::string withoutIds(const std::string& answer) {
  static const std::regex id(R"((id_d="|\[ word )[0-9]+)");
  return std::regex_replace(answer, id, "$1#");
}

// Standard error goes to a sink while one lives.
class CapturedErrors {
 public:
  explicit CapturedErrors(std::size_t room = 1 << 20)
      : m_sink(room), m_old(std::cerr.rdbuf(&m_sink)) {}
  ~CapturedErrors() { std::cerr.rdbuf(m_old); }
  const std::string& text() const { return m_sink.text(); }
  void clear() { m_sink.clear(); }
  Sink& sink() { return m_sink; }

 private:
  Sink m_sink;
  std::streambuf* m_old;
};

// The engine's XML output; the watched failure is armed when execution
// begins.
class ExecutionWatch : public std::stringbuf {
 public:
  void failAfterExecutionBegins(long n) { m_pending = n; }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (m_pending > 0 &&
        std::string(s, static_cast<std::size_t>(n)).find("mql_progress") != std::string::npos) {
      t_failed = false;
      t_failAt = m_pending;
      m_pending = 0;
    }
    return std::stringbuf::xsputn(s, n);
  }

 private:
  long m_pending = 0;
};

class StatementOutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = m_dir.file("db");
    {
      KorpexEnv maker(&m_out, kOutputConsole, kCSUTF8, "", "", "", "", kSQLite3);
      bool compiler = false;
      ASSERT_TRUE(maker.executeString("CREATE DATABASE '" + path + "' GO", compiler, false,
                                      false));
    }
    m_engine.reset(new KorpexEnv(&m_out, kOutputXML, kCSUTF8, "", "", "", path, kSQLite3));
    ASSERT_TRUE(run("CREATE OBJECT TYPE [word n : INTEGER;] GO"));
  }

  // Whether the statement succeeded. A failure armed for later than its
  // last allocation falls in the run's reading of the text after it, which
  // ends the run with a failure; the statement ran through then. Memory
  // that runs out never leaves the run.
  bool run(const std::string& text) {
    bool compiler = true;
    try {
      const bool db = m_engine->executeString(text, compiler, false, false);
      return db && compiler;
    } catch (const std::bad_alloc&) {
      ADD_FAILURE() << "std::bad_alloc left the run of " << text;
      return false;
    }
  }
  // The console-free answer of a query, as the XML kind writes it.
  std::string answer(const std::string& text) {
    m_watch.str("");
    bool compiler = true;
    EXPECT_TRUE(m_engine->executeString(text, compiler, true, false) && compiler)
        << text << "\n" << m_engine->getDBError() << m_engine->getCompilerError();
    return m_watch.str();
  }

  // The number of objects of type word, as this engine sees them (inside
  // its transaction, when one is open).
  int wordCount() {
    bool compiler = true;
    EXPECT_TRUE(m_engine->executeString("GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [word] GO",
                                        compiler, false, false));
    const std::string count = firstCell();
    return count.empty() ? -1 : std::stoi(count);
  }
  // A trigger, made with the sqlite3 client, refuses a word on the monad by
  // RAISE(how, 'monad N is refused').
  void refuseWordOn(int monad, const std::string& how) {
    const std::string n = std::to_string(monad);
    int status = -1;
    dbtest::sqliteClient(m_dir.file("db"),
                         "CREATE TRIGGER refuse BEFORE INSERT ON word_objects "
                         "WHEN NEW.first_monad = " + n + " BEGIN SELECT RAISE(" + how +
                             ", 'monad " + n + " is refused'); END;",
                         &status);
    ASSERT_EQ(status, 0);
  }
  // The first cell of the last statement's result; empty when it has none.
  std::string firstCell() {
    Table* table = m_engine->getTable();
    if (table == nullptr || table->size() == 0) return std::string();
    const TableRow& row = table->iterator().current();
    return row.size() == 0 ? std::string() : row.getColumn(1);
  }

  dbtest::TempDir m_dir;
  ExecutionWatch m_watch;
  std::ostream m_out{&m_watch};
  std::unique_ptr<KorpexEnv> m_engine;
};

TEST_F(StatementOutOfMemory, EndsTheStatementRollsItsWritesBackAndTheNextAnswers) {
  struct Case {
    const char* statement;
    // What shows the statement's writes, and what it shows once they are
    // all there (none for a query).
    const char* check;
    const char* written;
  } cases[] = {
      {"CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = { 1 } [n := 1;] "
       "CREATE OBJECT FROM MONADS = { 2 } [n := 2;] GO",
       "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [word] GO", "<tcolumn>2</tcolumn>"},
      {"CREATE ENUMERATION colour = { red, green, blue } GO", "SELECT ENUMERATIONS GO",
       "colour"},
      {"SELECT ALL OBJECTS WHERE [word n = 1] GO", "SELECT ALL OBJECTS WHERE [word] GO",
       nullptr},
  };
  for (const Case& c : cases) {
    const std::string before = answer(c.check);
    if (c.written != nullptr) {
      ASSERT_EQ(before.find(c.written), std::string::npos) << before;
    }
    long n = 1;
    for (;; ++n) {
      m_watch.failAfterExecutionBegins(n);
      const bool ok = run(c.statement);
      t_failAt = 0;
      // It ran through: past its last allocation, or around the failed one.
      if (ok) break;
      ASSERT_TRUE(t_failed) << c.statement << "\n" << m_engine->getDBError();
      t_failed = false;
      ASSERT_NE(m_engine->getDBError().find(kOutOfMemory), std::string::npos)
          << c.statement << " failing allocation " << n << ": " << m_engine->getDBError()
          << m_engine->getCompilerError();
      // No transaction of its own stays open.
      ASSERT_TRUE(m_engine->beginTransaction()) << c.statement << " failing allocation " << n;
      ASSERT_TRUE(m_engine->abortTransaction());
      // Its writes are rolled back, or, where it failed after its commit, all
      // there.
      const std::string after = answer(c.check);
      if (after == before) continue;
      ASSERT_NE(c.written, nullptr) << c.statement << " failing allocation " << n;
      ASSERT_NE(after.find(c.written), std::string::npos)
          << c.statement << " failing allocation " << n << "\n" << after;
      break;
    }
    EXPECT_GT(n, 1) << c.statement;
    if (c.written != nullptr) {
      EXPECT_NE(answer(c.check).find(c.written), std::string::npos) << c.statement;
    }
  }
}

// Inside the user's transaction the user decides: the statement that ran out
// of memory leaves it open, with what was written before.
TEST_F(StatementOutOfMemory, LeavesTheUsersTransactionOpen) {
  ASSERT_TRUE(run("BEGIN TRANSACTION GO"));
  ASSERT_TRUE(run("CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = { 1 } "
                  "[n := 1;] GO"));
  m_watch.failAfterExecutionBegins(1);
  EXPECT_FALSE(run("CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = { 2 } "
                   "[n := 2;] GO"));
  t_failAt = 0;
  ASSERT_TRUE(t_failed);
  EXPECT_NE(m_engine->getDBError().find(kOutOfMemory), std::string::npos);
  EXPECT_FALSE(m_engine->lastRunStopped());
  ASSERT_TRUE(run("COMMIT TRANSACTION GO")) << m_engine->getDBError();
  const std::string count = answer("GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [word] GO");
  EXPECT_NE(count.find("<tcolumn>1</tcolumn>"), std::string::npos) << count;
}

// SQL text that a write builds in a stream runs only when it was built
// whole: a stream that cannot grow throws nothing and keeps its text cut
// where the growth failed, and a cut text can still be valid SQL (an UPDATE
// without its WHERE, a column without its NOT NULL). Each write fails each
// of its allocations in turn, on the same database copied afresh: a run that
// answers OK leaves the file as the run without a failure does; one that
// fails says that memory ran out and leaves the file as it was (or, failing
// after its commit, as the run without a failure does).
TEST_F(StatementOutOfMemory, AWriteWhoseTextWasCutNeverRuns) {
  ASSERT_TRUE(run("CREATE OBJECT TYPE [note s : STRING;] GO"));
  ASSERT_TRUE(run("CREATE OBJECTS WITH OBJECT TYPE [note] "
                  "CREATE OBJECT FROM MONADS = { 1 } [s := 'a';] "
                  "CREATE OBJECT FROM MONADS = { 2 } [s := 'b';] "
                  "CREATE OBJECT FROM MONADS = { 3 } [s := 'c';] GO"));
  // The UPDATE's SQL up to its value is this; values of these lengths end
  // the value, or the line after it, where the stream's buffer (doubled
  // from 512 bytes) is full, so that it grows just before the WHERE.
  const std::size_t head = std::strlen("UPDATE note_objects\nSET vex_s = '");
  auto update = [](std::size_t length) {
    return "UPDATE OBJECTS BY MONADS = { 2 } [note s := '" + std::string(length, 'x') + "';] GO";
  };
  const std::string statements[] = {
      update(4096 - head - 1),
      update(4096 - head - 2),
      "CREATE OBJECT FROM MONADS = { 4 } [note s := 'd';] GO",
      "UPDATE OBJECT TYPE [note ADD n : INTEGER;] GO",
      "UPDATE OBJECT TYPE [note REMOVE s;] GO",
      "CREATE OBJECT TYPE [other t : STRING;] GO",
  };
  const std::string path = m_dir.file("db");
  const std::string origin = m_dir.file("origin");
  m_engine.reset();
  std::filesystem::copy_file(path, origin);
  // What the file holds, read by the sqlite3 client. The id sequences are
  // left out: an id taken by a statement that failed is not given back.
  auto held = [](const std::string& file) {
    std::istringstream dump(dbtest::sqliteClient(file, ".dump"));
    std::string kept;
    for (std::string line; std::getline(dump, line);) {
      if (line.rfind("INSERT INTO sequence_", 0) != 0) kept += line + "\n";
    }
    return kept;
  };
  const std::string before = held(origin);
  // Runs the statement on a fresh copy, failing the n-th allocation of its
  // execution (none for 0); gives what the file then holds.
  auto runOnCopy = [&](const std::string& statement, long n, bool& ok, bool& stopped,
                       std::string& error) {
    std::filesystem::copy_file(origin, path, std::filesystem::copy_options::overwrite_existing);
    m_engine.reset(new KorpexEnv(&m_out, kOutputXML, kCSUTF8, "", "", "", path, kSQLite3));
    m_watch.str("");
    t_failed = false;
    if (n > 0) m_watch.failAfterExecutionBegins(n);
    ok = run(statement);
    t_failAt = 0;
    stopped = m_engine->lastRunStopped();
    error = m_engine->getDBError();
    m_engine.reset();
    return held(path);
  };
  for (const std::string& statement : statements) {
    const std::string shown = statement.substr(0, 60);
    bool ok = false;
    bool stopped = false;
    std::string error;
    const std::string wanted = runOnCopy(statement, 0, ok, stopped, error);
    ASSERT_TRUE(ok) << shown << ": " << error;
    ASSERT_NE(wanted, before) << shown;
    long n = 1;
    for (;; ++n) {
      const std::string after = runOnCopy(statement, n, ok, stopped, error);
      // Past the statement's last allocation: it ran through.
      if (!t_failed || stopped) {
        EXPECT_EQ(after, wanted) << shown << " failing allocation " << n;
        break;
      }
      if (ok) {
        EXPECT_EQ(after, wanted) << shown << " answered OK failing allocation " << n;
      } else {
        EXPECT_NE(error.find(kOutOfMemory), std::string::npos)
            << shown << " failing allocation " << n << ": " << error;
        EXPECT_TRUE(after == before || after == wanted)
            << shown << " failed, failing allocation " << n << ", and left\n" << after;
      }
    }
    EXPECT_GT(n, 10) << shown;
    RecordProperty("allocations_" + std::to_string(&statement - statements),
                   static_cast<int>(n - 1));
  }
  m_engine.reset(new KorpexEnv(&m_out, kOutputXML, kCSUTF8, "", "", "", path, kSQLite3));
}

// Statements whose text is read into many parts (names, lists, nested blocks,
// a syntax error), each failing every allocation of its run in turn: each
// failure ends the statement with the out-of-memory message, and without one
// the statement answers as usual. What a failed parse held is freed, none of
// it twice (the sanitizers check both).
TEST_F(StatementOutOfMemory, AStatementThatRunsOutWhileItIsReadAnswersSo) {
  const char* statements[] = {
      "SELECT ALL OBJECTS IN { 1-3, 5, 7- } WHERE [word AS w1 NORETRIEVE n > 1 AND n <> 4 "
      "GET n [word FOCUS n = w1.n OR n IN (1, 2)]] NOTEXIST [word n = 9] [nosuchtype] GO",
      "GET AGGREGATE FEATURES COUNT(*), SUM(n), COUNT(n = 1) FROM OBJECTS IN { 1-10 } "
      "[word n > 0 OR n < 5] GO",
      "UPDATE MONAD SET nosuchset UNION otherset GO",
      "CREATE OBJECTS WITH OBJECT TYPE [nosuchtype] CREATE OBJECT FROM MONADS = { 1, 4-6 } "
      "[s := 'a'; l := (1, 2);] GO",
      "SELECT ALL OBJECTS WHERE [word AS w1 n > 1 [word n = ] GO",
  };
  for (const std::string statement : statements) {
    bool usualCompiler = true;
    const bool usualDB = m_engine->executeString(statement, usualCompiler, false, false);
    const std::string usualError = m_engine->getCompilerError();
    long n = 1;
    for (;; ++n) {
      t_failed = false;
      t_failAt = n;
      bool compiler = true;
      bool db = true;
      try {
        db = m_engine->executeString(statement, compiler, false, false);
      } catch (const std::bad_alloc&) {
        t_failAt = 0;
        FAIL() << "std::bad_alloc left the run of " << statement << " failing allocation " << n;
      }
      t_failAt = 0;
      if (!t_failed) {
        EXPECT_EQ(db, usualDB) << statement;
        EXPECT_EQ(compiler, usualCompiler) << statement;
        EXPECT_EQ(m_engine->getCompilerError(), usualError) << statement;
        break;
      }
      ASSERT_FALSE(db) << statement << " failing allocation " << n;
      ASSERT_NE(m_engine->getDBError().find(kOutOfMemory), std::string::npos)
          << statement << " failing allocation " << n << ": " << m_engine->getDBError();
    }
    EXPECT_GT(n, 10) << statement;
  }
}

// One run of a script with results to print, part of it inside the user's
// transaction, failing each of its allocations in turn, in XML and console
// output: no failure leaves the run, every failure shows in its answer, no
// transaction stays open, and with none the run answers as usual.
TEST_F(StatementOutOfMemory, NoAllocationOfARunEndsTheProgram) {
  const std::string path = m_dir.file("db");
  m_engine.reset();
  const std::string script =
      "CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = { 1 } [n := 1;] GO\n"
      "BEGIN TRANSACTION GO\n"
      "CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = { 2 } [n := 2;] GO\n"
      "SELECT ALL OBJECTS WHERE [word n > 1 GET n] GO\n"
      "SELECT ALL OBJECTS WHERE [nosuchtype] GO\n"  // fails, so that a report is written
      "COMMIT TRANSACTION GO\n"
      "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [word] GO\n";
  struct Kind {
    eOutputKind kind;
    // What the usual answer shows: the count after both objects, at the end.
    const char* count;
  } kinds[] = {{kOutputXML, "<tcolumn>2</tcolumn>"}, {kOutputConsole, "| 2 "}};
  CapturedErrors errors;
  for (const Kind& k : kinds) {
    Sink sink;
    std::ostream out(&sink);
    KorpexEnv engine(&out, k.kind, kCSUTF8, "", "", "", path, kSQLite3);
    bool compiler = true;
    auto fresh = [&] {
      t_failAt = 0;
      ASSERT_TRUE(engine.executeString("DELETE OBJECTS BY MONADS = { 1-2 } [word] GO", compiler,
                                       false, false));
      sink.clear();
      errors.clear();
    };
    fresh();
    const bool usualDB = engine.executeString(script, compiler, true, true);
    const bool usualCompiler = compiler;
    const std::string usual = sink.text();
    ASSERT_TRUE(usualDB) << usual;
    ASSERT_FALSE(usualCompiler);
    ASSERT_NE(usual.find(k.count), std::string::npos) << usual;
    long n = 1;
    for (;; ++n) {
      fresh();
      t_failed = false;
      t_failAt = n;
      bool db = true;
      try {
        db = engine.executeString(script, compiler, true, true);
      } catch (const std::bad_alloc&) {
        t_failAt = 0;
        FAIL() << "std::bad_alloc left the run failing allocation " << n;
      }
      t_failAt = 0;
    if (!t_failed) {
        EXPECT_EQ(db, usualDB);
        EXPECT_EQ(compiler, usualCompiler);
        EXPECT_EQ(withoutIds(sink.text()), withoutIds(usual));
        break;
      }
      ASSERT_FALSE(db) << "failing allocation " << n << " is not in the answer\n" << sink.text();
      // A run that stopped left no transaction open; one that went on may
      // have left the user's open, when its COMMIT was the statement that
      // failed.
      if (errors.text().find("The run stopped.") != std::string::npos) {
        ASSERT_TRUE(engine.beginTransaction()) << "failing allocation " << n;
      }
      engine.abortTransaction();
    }
    EXPECT_GT(n, 100) << k.kind;
    // The sweep's size, in the test report.
    RecordProperty(k.kind == kOutputXML ? "xml_allocations" : "console_allocations",
                   static_cast<int>(n - 1));
  }
}

// The user's scenario in small: inside the user's transaction a statement
// too big to be read. The run stops before it and says why; the transaction
// is rolled back rather than left for the close to commit.
TEST_F(StatementOutOfMemory, AStatementTooBigToReadEndsTheRunAndRollsTheTransactionBack) {
  const std::string path = m_dir.file("db");
  m_engine.reset();
  const std::string big(4 << 20, 'x');
  const std::string script =
      "BEGIN TRANSACTION GO\n"
      "CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = { 1 } [n := 1;] GO\n"
      "CREATE OBJECTS WITH OBJECT TYPE [note] CREATE OBJECT FROM MONADS = { 2 } [s := 'a';] "
      "CREATE OBJECT FROM MONADS = { 3 } [s := '" + big + "';] "
      "CREATE OBJECT FROM MONADS = { 4 } [s := 'b';] GO\n"
      "COMMIT TRANSACTION GO\n";
  CapturedErrors errors;
  {
    Sink sink;
    std::ostream out(&sink);
    KorpexEnv engine(&out, kOutputConsole, kCSUTF8, "", "", "", path, kSQLite3);
    bool compiler = true;
    ASSERT_TRUE(engine.executeString("CREATE OBJECT TYPE [note s : STRING;] GO", compiler, false,
                                     false));
    t_failed = false;
    t_failFrom = 1 << 20;
    const bool db = engine.executeString(script, compiler, true, true);
    t_failFrom = 0;
    ASSERT_TRUE(t_failed);
    EXPECT_FALSE(db);
    EXPECT_NE(errors.text().find(kOutOfMemory), std::string::npos) << errors.text();
    EXPECT_NE(engine.getDBError().find(kOutOfMemory), std::string::npos);
    EXPECT_TRUE(engine.lastRunStopped());
    // No transaction stays open for the close to commit.
    EXPECT_TRUE(engine.beginTransaction());
    EXPECT_TRUE(engine.abortTransaction());
    // The next run starts afresh.
    EXPECT_TRUE(engine.executeString("SELECT ENUMERATIONS GO", compiler, false, false));
    EXPECT_FALSE(engine.lastRunStopped());
  }
  m_engine.reset(new KorpexEnv(&m_out, kOutputXML, kCSUTF8, "", "", "", path, kSQLite3));
  for (const char* type : {"word", "note"}) {
    const std::string count = answer(std::string("GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [") +
                                     type + "] GO");
    EXPECT_NE(count.find("<tcolumn>0</tcolumn>"), std::string::npos) << type << "\n" << count;
  }
}


// On an enciphered database the page codec needs memory of its own, for the
// pages it writes and the files it opens. Failing each allocation of a
// script in turn (a user's transaction with a bulk statement, then more
// writes and a switch after COMMIT), what the run answered is what the file
// holds once the engine is gone: every object answered OK outside a
// transaction, all of a transaction whose COMMIT answered true, nothing of
// one whose COMMIT failed or whose run stopped before it, all or nothing of
// one whose COMMIT never answered; of a statement that failed, at most its
// own objects. The run's last count is the file's, no journal is left, and
// the file is sound.
TEST(KeyedOutOfMemory, WhatTheRunAnsweredIsWhatTheFileHolds) {
  dbtest::TempDir dir;
  // The text form of a key, which is longer than a short string holds.
  const std::string key = "0x6d726f56 0x00646e69";
  const std::string origin = dir.file("origin.db");
  const std::string path = dir.file("db");
  {
    std::ostringstream out;
    KorpexEnv maker(&out, kOutputConsole, kCSUTF8, "", "", key, "", kSQLite3);
    bool compiler = false;
    ASSERT_TRUE(maker.executeString("CREATE DATABASE '" + origin + "' WITH KEY '" + key +
                                        "' GO CREATE OBJECT TYPE [word n : INTEGER;] GO "
                                        "CREATE OBJECT FROM MONADS = { 100 } [word] GO",
                                    compiler, false, false))
        << maker.getDBError();
  }
  enum Kind { kCreate, kBegin, kCommit, kUse, kCount };
  const struct Step {
    Kind kind;
    std::string text;
    std::vector<int> monads;  // of the objects it creates
  } script[] = {
      {kCreate, "CREATE OBJECT FROM MONADS = { 1 } [word n := 1;] GO", {1}},
      {kBegin, "BEGIN TRANSACTION GO", {}},
      {kCreate, "CREATE OBJECT FROM MONADS = { 2 } [word n := 2;] GO", {2}},
      {kCreate,
       "CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = { 3 } [n := 3;] "
       "CREATE OBJECT FROM MONADS = { 4 } [n := 4;] GO",
       {3, 4}},
      {kCommit, "COMMIT TRANSACTION GO", {}},
      {kCreate, "CREATE OBJECT FROM MONADS = { 5 } [word n := 5;] GO", {5}},
      {kUse, "USE DATABASE '" + path + "' WITH KEY '" + key + "' GO", {}},
      {kCount, "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [word] GO", {}},
  };
  CapturedErrors errors;
  long n = 1;
  for (;; ++n) {
    std::filesystem::copy_file(origin, path, std::filesystem::copy_options::overwrite_existing);
    // What must be in the file, and what may be.
    std::set<int> must = {100}, may, pending, pendingMay;
    // A transaction that is either all in the file or not at all.
    std::set<int> whole;
    bool inTransaction = false;
    long runCount = -1;
    std::string answers;
    {
      Sink output;
      std::ostream out(&output);
      KorpexEnv engine(&out, kOutputXML, kCSUTF8, "", "", key, path, kSQLite3);
      t_failed = false;
      t_failAt = n;
      for (const Step& step : script) {
        errors.clear();
        output.clear();
        bool compiler = true;
        try {
          engine.executeString(step.text, compiler, true, true);
        } catch (const std::bad_alloc&) {
          t_failAt = 0;
          FAIL() << "std::bad_alloc left the run failing allocation " << n;
        }
        // The test's own bookkeeping takes no part in the count.
        const long left = t_failAt;
        t_failAt = 0;
        // The statement's own answer, as printed: a run may still stop after
        // a statement went through, while it reads on.
        const bool ok = output.text().find("<status success=\"true\"/>") != std::string::npos;
        const bool stopped = errors.text().find("The run stopped.") != std::string::npos;
        answers += (ok ? "ok  " : stopped ? "stop" : "fail") + (": " + step.text) + "\n";
        switch (step.kind) {
          case kCreate:
            for (int m : step.monads) {
              (ok ? (inTransaction ? pending : must) : (inTransaction ? pendingMay : may)).insert(m);
            }
            break;
          case kBegin:
            inTransaction = ok;
            break;
          case kCommit:
            if (ok) {
              must.insert(pending.begin(), pending.end());
              may.insert(pendingMay.begin(), pendingMay.end());
            } else if (stopped) {
              // Its answer never came: the stop came before the COMMIT went
              // through and rolled the transaction back, or after it.
              whole = pending;
              may.insert(pending.begin(), pending.end());
              may.insert(pendingMay.begin(), pendingMay.end());
            }
            pending.clear();
            pendingMay.clear();
            inTransaction = false;
            break;
          case kCount:
            if (ok && engine.getTable() != nullptr) {
              runCount = std::stol(engine.getTable()->iterator().getColumn(1));
            }
            break;
          case kUse:
            break;
        }
        // A run that stopped rolled back what was open, and went no further.
        if (stopped) break;
        t_failAt = left;
      }
      t_failAt = 0;
    }
    ASSERT_FALSE(std::filesystem::exists(path + "-journal")) << "failing allocation " << n
                                                             << "\n" << answers;
    SQLite3OvexConnection reader(path, key);
    std::string held;
    ASSERT_TRUE(reader.execSelect("SELECT '|' || ifnull(group_concat(first_monad, '|'), '') || "
                                  "'|' FROM (SELECT first_monad FROM word_objects ORDER BY 1)") &&
                reader.accessTuple(0, held))
        << "failing allocation " << n << ": " << reader.getLocalError() << "\n" << answers;
    reader.finalize();
    long objects = 0;
    long wholeThere = 0;
    for (int m : {1, 2, 3, 4, 5, 100}) {
      const bool there = held.find("|" + std::to_string(m) + "|") != std::string::npos;
      objects += there;
      wholeThere += there && whole.count(m);
      if (must.count(m)) {
        EXPECT_TRUE(there) << "object " << m << " answered stored is missing, failing allocation "
                           << n << "\n" << answers;
      } else if (!may.count(m)) {
        EXPECT_FALSE(there) << "object " << m << " answered not stored is there, failing "
                            << "allocation " << n << "\n" << answers;
      }
    }
    EXPECT_TRUE(wholeThere == 0 || wholeThere == static_cast<long>(whole.size()))
        << "part of a transaction is there, failing allocation " << n << "\n" << answers;
    if (runCount >= 0) {
      EXPECT_EQ(runCount, objects) << "failing allocation " << n << "\n" << answers;
    }
    std::string integrity;
    EXPECT_TRUE(reader.execSelect("PRAGMA integrity_check") && reader.accessTuple(0, integrity));
    EXPECT_EQ(integrity, "ok") << "failing allocation " << n;
    reader.finalize();
    if (::testing::Test::HasFailure()) break;
    if (!t_failed) {
      // Past the script's last allocation: everything went through.
      EXPECT_EQ(runCount, 6);
      break;
    }
  }
  EXPECT_GT(n, 100);
  RecordProperty("keyed_allocations", static_cast<int>(n - 1));
}

// Memory that runs out part-way through a bulk creation fails it as a clash
// would: the objects written before it stay in the user's transaction, and
// the answer says so and counts them in its row (read from the result: a
// failed statement's row is not printed). In a transaction of its own
// nothing stays (unless it ran out after its commit) and the count is 0.
// Whether a refused allocation falls between two objects at all depends on
// the build, so the sweep holds what every failure shows, and a trigger that
// refuses the third object's row fails the bulk part-way on every build.
TEST_F(StatementOutOfMemory, ABulkCreationSaysWhatStays) {
  const char kSomeCreated[] =
      "Something went wrong while creating objects. Some objects may have been\n"
      "created.  Be sure to check the object count in the result table.\n";
  const std::string statement =
      "CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = { 5 } [n := 5;] "
      "CREATE OBJECT FROM MONADS = { 6 } [n := 6;] CREATE OBJECT FROM MONADS = { 7 } [n := 7;] "
      "GO";
  for (const bool users_transaction : {true, false}) {
    const int before = wordCount();
    for (long n = 1;; ++n) {
      if (users_transaction) {
        ASSERT_TRUE(run("BEGIN TRANSACTION GO"));
      }
      m_watch.failAfterExecutionBegins(n);
      const bool ok = run(statement);
      t_failAt = 0;
      // The failure fell after the statement, or there was none.
      if (!t_failed || m_engine->lastRunStopped()) break;
      t_failed = false;
      const std::string error = m_engine->getDBError() + m_engine->getCompilerError();
      const bool said = error.find(kSomeCreated) != std::string::npos;
      const std::string count = firstCell();
      const int stayed = wordCount() - before;
      if (users_transaction) {
        ASSERT_TRUE(run("ABORT TRANSACTION GO"));
      } else {
        ASSERT_TRUE(run("DELETE OBJECTS BY MONADS = { 5-7 } [word] GO"));
      }
      if (ok) continue;  // it went on around the failed allocation
      // The plain words mean that nothing of it stays.
      const bool partWay = error.find(kOutOfMemoryPartWay) != std::string::npos;
      ASSERT_TRUE(partWay || error.find(kOutOfMemory) != std::string::npos) << n << ": " << error;
      EXPECT_EQ(partWay, stayed > 0) << n << ": " << error;
      if (stayed > 0) {
        EXPECT_TRUE(users_transaction || stayed == 3) << n;
        EXPECT_TRUE(said) << n << ": " << error;
        EXPECT_EQ(count, std::to_string(stayed)) << n;
      } else if (said) {
        EXPECT_EQ(count, "0") << n;
      }
    }
    ASSERT_TRUE(run("DELETE OBJECTS BY MONADS = { 5-7 } [word] GO"));
    ASSERT_TRUE(run("BEGIN TRANSACTION GO"));  // none is left open
    ASSERT_TRUE(run("ABORT TRANSACTION GO"));
  }

  ASSERT_NO_FATAL_FAILURE(refuseWordOn(7, "ABORT"));
  for (const bool users_transaction : {true, false}) {
    SCOPED_TRACE(users_transaction ? "in a user transaction" : "in its own transaction");
    if (users_transaction) {
      ASSERT_TRUE(run("BEGIN TRANSACTION GO"));
    }
    EXPECT_FALSE(run(statement));
    const std::string error = m_engine->getDBError() + m_engine->getCompilerError();
    EXPECT_NE(error.find("monad 7 is refused"), std::string::npos) << error;
    EXPECT_NE(error.find(kSomeCreated), std::string::npos) << error;
    EXPECT_EQ(firstCell(), users_transaction ? "2" : "0");
    if (users_transaction) {
      ASSERT_TRUE(run("COMMIT TRANSACTION GO"));
    }
    EXPECT_EQ(dbtest::sqliteClient(m_dir.file("db"),
                                   "SELECT group_concat(first_monad || ':' || vex_n, ' ') FROM "
                                   "(SELECT * FROM word_objects ORDER BY first_monad);"),
              users_transaction ? "5:5 6:6\n" : "\n");
    ASSERT_TRUE(run("DELETE OBJECTS BY MONADS = { 5-7 } [word] GO"));
  }
}

// SQLite ends the user's transaction (here a trigger's RAISE(ROLLBACK)), and
// then memory runs out in the same statement: that statement says the
// transaction was ended, not only the next one.
TEST_F(StatementOutOfMemory, TheStatementInWhichTheTransactionEndedSaysSo) {
  const char kEndedNow[] =
      "The database ended the transaction by itself and undid every write since BEGIN "
      "TRANSACTION; end it with ABORT TRANSACTION.";
  const char kEndedBefore[] = "The transaction was ended by the database";
  ASSERT_NO_FATAL_FAILURE(refuseWordOn(13, "ROLLBACK"));
  int ended = 0;
  for (long n = 1;; ++n) {
    ASSERT_TRUE(run("BEGIN TRANSACTION GO"));
    ASSERT_TRUE(run("CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = { 10 } "
                    "[n := 10;] GO"));
    m_watch.failAfterExecutionBegins(n);
    EXPECT_FALSE(run("CREATE OBJECTS WITH OBJECT TYPE [word] "
                     "CREATE OBJECT FROM MONADS = { 12 } [n := 12;] "
                     "CREATE OBJECT FROM MONADS = { 13 } [n := 13;] GO"));
    t_failAt = 0;
    const bool stopped = m_engine->lastRunStopped();
    const std::string error = m_engine->getDBError() + m_engine->getCompilerError();
    // Whether the database had ended the transaction: then the next
    // statement is refused.
    run("SELECT ALL OBJECTS WHERE [word] GO");
    const bool refused = m_engine->getDBError().find(kEndedBefore) != std::string::npos;
    ASSERT_TRUE(run("ABORT TRANSACTION GO"));
    if (!t_failed || stopped) break;  // past its last allocation
    // Object 12 stays in the transaction when memory ran out before the
    // trigger ended it.
    const bool partWay = error.find(kOutOfMemoryPartWay) != std::string::npos;
    ASSERT_TRUE(partWay || error.find(kOutOfMemory) != std::string::npos) << n << ": " << error;
    if (refused) {
      ++ended;
      EXPECT_FALSE(partWay) << "nothing stays once the database ended the transaction\n"
                            << n << ": " << error;
      EXPECT_NE(error.find(kEndedNow), std::string::npos) << n << ": " << error;
    }
  }
  EXPECT_GT(ended, 0);
}

// A failed statement's report on standard error shows the statement, its
// keys masked, without a copy of it: where memory is short of the
// statement's size, a console run fails the statement alone and goes on,
// as an XML run does.
TEST_F(StatementOutOfMemory, AFailureReportNeedsNoCopyOfTheStatement) {
  const std::string path = m_dir.file("db");
  m_engine.reset();
  const std::string blanks(4 << 20, ' ');
  const std::string script =
      "INITIALIZE DATABASE 'k.db' WITH KEY 'Vormind' nonsense" + blanks + "GO\n"
      "SELECT ENUMERATIONS GO\n";
  struct Kind {
    eOutputKind kind;
    // What the run writes once the statement's failure is known: from
    // then on memory is short of the statement's size.
    const char* told;
  } kinds[] = {{kOutputConsole, "while executing query:"}, {kOutputXML, "<error_source"}};
  for (const Kind& k : kinds) {
    CapturedErrors errors(16 << 20);
    Sink sink;
    std::ostream out(&sink);
    KorpexEnv engine(&out, k.kind, kCSUTF8, "", "", "", path, kSQLite3);
    (k.kind == kOutputConsole ? errors.sink() : sink).failFromOnceWritten(k.told, 1 << 20);
    bool compiler = true;
    const bool db = engine.executeString(script, compiler, true, true);
    t_failFrom = 0;
    EXPECT_TRUE(db) << k.kind << "\n" << errors.text().substr(0, 200);
    EXPECT_FALSE(compiler) << k.kind;
    EXPECT_FALSE(engine.lastRunStopped()) << k.kind;
    EXPECT_EQ(errors.text().find("The run stopped."), std::string::npos) << k.kind;
    EXPECT_EQ(errors.text().find("Vormind"), std::string::npos) << k.kind;
    if (k.kind == kOutputConsole) {
      const std::string shown =
          "INITIALIZE DATABASE 'k.db' WITH KEY '********' nonsense" + blanks + " GO";
      EXPECT_NE(errors.text().find(shown), std::string::npos);
    }
  }
}

}  // namespace
