// Memory that cannot be had while a statement executes ends that statement
// with "The statement ran out of memory.", never the program: a writing
// statement's own transaction is rolled back (unless it failed after its
// commit), the user's stays open, and the next statement answers.
//
// This program's operator new fails one allocation on request: the n-th
// after the engine announces that execution begins (the XML output kinds
// write an empty mql_progress element just before it). Each case is run
// with n = 1, 2, 3, ... until the statement runs through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "db_test_util.h"
#include "korpex_environment.h"

namespace {

// The allocation, counted from 1, that fails; 0 when none is to fail.
thread_local long t_failAt = 0;
// Whether the failure happened.
thread_local bool t_failed = false;

void* allocate(std::size_t size) {
  if (t_failAt > 0 && --t_failAt == 0) {
    t_failed = true;
    throw std::bad_alloc();
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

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
  // is no statement's: the statement ran through then.
  bool run(const std::string& text) {
    bool compiler = true;
    try {
      const bool db = m_engine->executeString(text, compiler, false, false);
      return db && compiler;
    } catch (const std::bad_alloc&) {
      t_failed = false;
      return true;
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

}  // namespace
