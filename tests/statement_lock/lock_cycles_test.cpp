// A statement outside BEGIN TRANSACTION that reads takes the database's read
// lock once: its check for other connections' commits and all its reads run
// under that one lock, counted where SQLite asks the file system for it.
// The catalogue's caches are warm after the first round, cold before.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fresh_engine.h"
#include "lock_counting_vfs.h"

namespace {

using dbtest::FreshEngine;

const bool kCounting = lockcount::registerAsDefault();

TEST(StatementLockCycles, AReadingStatementTakesTheReadLockOnce) {
  ASSERT_TRUE(kCounting);
  const char* const reads[] = {
      "GET FEATURES f, s FROM OBJECTS WITH ID_DS = 1, 2 [w] GO",
      "SELECT ALL OBJECTS WHERE [w f = 1 GET s] GO",
      "SELECT FEATURES FROM OBJECT TYPE [w] GO",
  };
  for (const char* key : {"", "k3yQ7zB"}) {
    FreshEngine a(kOutputConsole, key);
    ASSERT_TRUE(a.run("CREATE ENUMERATION colour = { red = 1, green = 2 } GO "
                      "CREATE OBJECT TYPE [w f : INTEGER; s : STRING FROM SET; c : colour;] GO "
                      "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [w f := 1; s := \"a\";] GO "
                      "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 2 [w f := 2; c := green;] GO"))
        << a->getDBError();
    for (int round = 0; round < 2; ++round) {
      for (const char* read : reads) {
        SCOPED_TRACE(std::string(read) + (*key ? ", keyed file" : ", plain file") +
                     (round == 0 ? ", first" : ", again"));
        const long before = lockcount::g_cycles;
        EXPECT_TRUE(a.run(read) && a.compiler) << a->getDBError() << a->getCompilerError();
        EXPECT_EQ(lockcount::g_cycles - before, 1);
      }
      // Another engine's commit empties the caches again.
      std::ostringstream otherOut;
      KorpexEnv other(&otherOut, kOutputConsole, kCSUTF8, "", "", key, a.path(), kSQLite3);
      bool compiler = true;
      ASSERT_TRUE(other.executeString("UPDATE ENUMERATION colour = { ADD pink = 3 } GO", compiler,
                                      false, false))
          << other.getDBError();
    }
  }
}

}  // namespace
