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

#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <regex>
#include <sstream>
#include <string>

#include "db_test_util.h"
#include "korpex_environment.h"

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

// One loss of memory that runs out inside a statement is known and left: the
// values a parser rule was building from when it ran out (the rule may have
// freed or handed on part of them, so freeing the rest could free twice).
// All of them were made by the parser's rules. Every other loss is a fault.
extern "C" const char* __lsan_default_suppressions() { return "leak:yy_reduce\n"; }

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

const char kOutOfMemory[] = "The statement ran out of memory.";

// Keeps what is written in room made beforehand, so that writing takes no
// allocation of its own and every allocation counted is the engine's.
class Sink : public std::streambuf {
 public:
  Sink() { m_text.reserve(1 << 20); }
  const std::string& text() const { return m_text; }
  void clear() { m_text.clear(); }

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

// An answer with the objects' id_ds left out: every run makes new objects.
std::string withoutIds(const std::string& answer) {
  static const std::regex id(R"((id_d="|\[ word )[0-9]+)");
  return std::regex_replace(answer, id, "$1#");
}

// Standard error goes to a sink while one lives.
class CapturedErrors {
 public:
  CapturedErrors() : m_old(std::cerr.rdbuf(&m_sink)) {}
  ~CapturedErrors() { std::cerr.rdbuf(m_old); }
  const std::string& text() const { return m_sink.text(); }
  void clear() { m_sink.clear(); }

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
  ASSERT_TRUE(run("COMMIT TRANSACTION GO")) << m_engine->getDBError();
  const std::string count = answer("GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [word] GO");
  EXPECT_NE(count.find("<tcolumn>1</tcolumn>"), std::string::npos) << count;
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
    // No transaction stays open for the close to commit.
    EXPECT_TRUE(engine.beginTransaction());
    EXPECT_TRUE(engine.abortTransaction());
  }
  m_engine.reset(new KorpexEnv(&m_out, kOutputXML, kCSUTF8, "", "", "", path, kSQLite3));
  for (const char* type : {"word", "note"}) {
    const std::string count = answer(std::string("GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [") +
                                     type + "] GO");
    EXPECT_NE(count.find("<tcolumn>0</tcolumn>"), std::string::npos) << type << "\n" << count;
  }
}

}  // namespace
