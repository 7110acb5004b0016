// Engine B has changed the catalogue inside its transaction, holding the
// write lock, when engine A begins a statement outside BEGIN TRANSACTION.
// A waits for the lock, B commits, and A's statement then runs against the
// catalogue as B left it: it stores what the names mean now, or is refused
// storing nothing. A third engine reads what the file holds. On a plain
// file and a keyed one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fresh_engine.h"
#include "lock_counting_vfs.h"

namespace {

using dbtest::FreshEngine;

const bool kCounting = lockcount::registerAsDefault();

struct Case {
  const char* name;
  const char* setupByA;      // A writes and reads: its caches fill
  const char* changeByB;     // inside B's transaction
  const char* statementByA;  // waits for B's lock
  bool refused;              // A's statement is refused as the file then stands
  const char* read;          // asked of a third engine afterwards
  std::vector<std::string> printed;
  const char* absent;        // never printed
};

const Case kCases[] = {
    {"a constant changed value and another took its old one",
     "CREATE ENUMERATION colour = { red = 1, green = 2 } GO "
     "CREATE OBJECT TYPE [w c : colour;] GO "
     "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [w c := green;] GO",
     "UPDATE ENUMERATION colour = { UPDATE green = 10, ADD pink = 2 } GO",
     "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 2 [w c := green;] GO",
     false,
     "GET FEATURES c FROM OBJECTS WITH ID_DS = 1, 2 [w] GO",
     {"| 1           | pink             |", "| 2           | green            |"},
     "| 2           | pink"},
    {"a FROM SET feature removed and added again",
     "CREATE OBJECT TYPE [v s : STRING FROM SET;] GO "
     "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [v s := \"zz\";] GO "
     "GET FEATURES s FROM OBJECTS WITH ID_DS = 1 [v] GO",
     "UPDATE OBJECT TYPE [v REMOVE s;] GO "
     "UPDATE OBJECT TYPE [v ADD s : STRING FROM SET;] GO "
     "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 2 [v s := \"yy\";] GO",
     "CREATE OBJECT FROM MONADS = { 3 } WITH ID_D = 3 [v s := \"zz\";] GO",
     false,
     "GET FEATURES s FROM OBJECTS WITH ID_DS = 2, 3 [v] GO",
     {"| 2           | yy         |", "| 3           | zz         |"},
     "| 3           |            |"},
    {"an integer feature dropped and added again as a string",
     "CREATE OBJECT TYPE [x f : INTEGER;] GO "
     "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [x f := 1;] GO",
     "UPDATE OBJECT TYPE [x REMOVE f;] GO UPDATE OBJECT TYPE [x ADD f : STRING;] GO",
     "CREATE OBJECT FROM MONADS = { 3 } WITH ID_D = 3 [x f := 7;] GO",
     true,
     "SELECT ALL OBJECTS WHERE [x GET f] GO",
     {"[ x 1 { 1 } false (f=\"\")"},
     "{ 3 }"},
};

bool runOn(KorpexEnv& engine, const std::string& text) {
  bool compiler = true;
  return engine.executeString(text, compiler, true, false) && compiler;
}

TEST(WaitingStatement, RunsAgainstTheCatalogueTheWriterItWaitedForLeft) {
  ASSERT_TRUE(kCounting);
  for (const char* key : {"", "k3yQ7zB"}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (*key ? ", keyed file" : ", plain file"));
      FreshEngine a(kOutputConsole, key);
      ASSERT_TRUE(a.run(c.setupByA) && a.compiler) << a->getDBError() << a->getCompilerError();
      std::ostringstream bOut;
      KorpexEnv b(&bOut, kOutputConsole, kCSUTF8, "", "", key, a.path(), kSQLite3);
      ASSERT_TRUE(runOn(b, std::string("BEGIN TRANSACTION GO ") + c.changeByB))
          << b.getDBError() << b.getCompilerError();

      const long busyBefore = lockcount::g_busy;
      std::atomic<bool> done{false};
      bool ran = false;
      bool compiler = true;
      std::thread waiter([&] {
        ran = a->executeString(c.statementByA, compiler, false, false);
        done = true;
      });
      // A has asked for B's lock and been told to wait.
      while (lockcount::g_busy == busyBefore && !done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_FALSE(done) << "engine A did not wait for engine B's lock";
      EXPECT_TRUE(runOn(b, "COMMIT TRANSACTION GO")) << b.getDBError();
      waiter.join();

      EXPECT_TRUE(ran) << a->getDBError();
      EXPECT_EQ(compiler, !c.refused) << a->getCompilerError();
      std::ostringstream cOut;
      KorpexEnv reader(&cOut, kOutputConsole, kCSUTF8, "", "", key, a.path(), kSQLite3);
      ASSERT_TRUE(runOn(reader, c.read)) << reader.getDBError() << reader.getCompilerError();
      for (const std::string& line : c.printed) {
        EXPECT_NE(cOut.str().find(line), std::string::npos) << cOut.str();
      }
      EXPECT_EQ(cOut.str().find(c.absent), std::string::npos) << cOut.str();
    }
  }
}

}  // namespace
