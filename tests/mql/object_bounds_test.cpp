// What the catalogue's bounds hold after each object statement, read with
// the plain sqlite3 client: min_m, max_m, and the largest object length of a
// type, which deleting single objects never shrinks; and what they hold when
// a second connection writes the same file in between.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fresh_engine.h"

namespace {

using dbtest::FreshEngine;

// min_m, max_m and Phrase's stored largest length, joined by blanks.
std::string bounds(FreshEngine& db) {
  std::string text = db.client(
      "SELECT (SELECT min_m FROM min_m) || ' ' || (SELECT max_m FROM max_m) || ' ' || "
      "largest_object_length FROM object_types WHERE object_type_name = 'phrase'");
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(ObjectBounds, EachStatementKeepsTheBounds) {
  FreshEngine db;
  ASSERT_TRUE(db.run("CREATE OBJECT TYPE [Phrase kind : STRING;] GO "
                     "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [Word] GO",
                     false));
  EXPECT_EQ(bounds(db), "2100000000 0 0");

  struct Step {
    const char* mql;
    const char* bounds;
  };
  const Step steps[] = {
      {"CREATE OBJECT FROM MONADS = { 5-20 } WITH ID_D = 2 [Phrase] GO", "5 20 16"},
      {"CREATE OBJECTS WITH OBJECT TYPE [Phrase]"
       " CREATE OBJECT FROM MONADS = { 3-4 } WITH ID_D = 1 []"
       " CREATE OBJECT FROM MONADS = { 8, 30-31 } WITH ID_D = 3 [] GO",
       "3 31 24"},
      {"CREATE OBJECT FROM ID_DS = 1, 2 [Phrase] GO", "3 31 24"},
      {"CREATE OBJECT FROM MONADS = { 40 } WITH ID_D = 10 [Word] GO", "3 40 24"},
      {"UPDATE OBJECTS BY MONADS = { 1-50 } [Phrase kind := \"x\";] GO", "3 40 24"},
      // The longest phrase goes; its length stays stored.
      {"DELETE OBJECTS BY ID_DS = 3 [Phrase] GO", "3 40 24"},
      {"DELETE OBJECTS BY ID_DS = 2 [Phrase] GO", "3 40 24"},
      // Deleting by monads takes only objects wholly inside one range of
      // the set, and brings the stored length down to the longest left.
      {"DELETE OBJECTS BY MONADS = { 1-4 } [Phrase] GO", "3 40 18"},
      {"DELETE OBJECTS BY MONADS = { 30-45 } [Word] GO", "3 20 18"},
      {"DELETE OBJECTS BY MONADS = { 1-50 } [ALL] GO", "2100000000 0 0"},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(db.run(step.mql, false)) << step.mql << "\n" << db->getDBError();
    ASSERT_TRUE(db.compiler) << step.mql << "\n" << db->getCompilerError();
    EXPECT_EQ(bounds(db), step.bounds) << step.mql;
  }
  EXPECT_EQ(db.client("SELECT COUNT(*) FROM phrase_objects"), "0\n");
}

// Engine A writes, engine B (another connection to the file) stores a longer
// word, then A writes again, with its caches from before B's write: the
// bounds stay over B's word, and a fresh engine finds it by monads.
TEST(ObjectBounds, ASecondWritingConnectionsObjectsStayFound) {
  const char* const lastWritesOfA[] = {
      "CREATE OBJECT FROM MONADS = { 200-214 } [word] GO",
      "CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = { 200-214 } [] GO",
      "DELETE OBJECTS BY ID_DS = 1 [word] GO",
  };
  for (const char* last : lastWritesOfA) {
    FreshEngine a;
    ASSERT_TRUE(a.run("CREATE OBJECT TYPE WITH SINGLE RANGE OBJECTS [word] GO "
                      "CREATE OBJECT FROM MONADS = { 1-10 } WITH ID_D = 1 [word] GO",
                      false))
        << a->getDBError();
    std::ostringstream out;
    KorpexEnv b(&out, kOutputConsole, kCSUTF8, "", "", "", a.path(), kSQLite3);
    bool compiler = true;
    ASSERT_TRUE(b.executeString(
        "CREATE OBJECT FROM MONADS = { 100-119 } WITH ID_D = 777 [word] GO", compiler, false,
        false))
        << b.getDBError();
    ASSERT_TRUE(a.run(last, false)) << last << "\n" << a->getDBError();

    KorpexEnv fresh(&out, kOutputConsole, kCSUTF8, "", "", "", a.path(), kSQLite3);
    ASSERT_TRUE(fresh.executeString("GET OBJECTS HAVING MONADS IN { 119 } [word] GO", compiler,
                                    true, false))
        << fresh.getDBError();
    EXPECT_NE(out.str().find("[ word 777 { 100-119 }"), std::string::npos)
        << last << "\n" << out.str();
    EXPECT_EQ(a.client("SELECT (SELECT min_m FROM min_m) = MIN(first_monad), "
                       "(SELECT max_m FROM max_m) = MAX(last_monad), "
                       "(SELECT largest_object_length FROM object_types) >= "
                       "MAX(last_monad - first_monad + 1) FROM word_objects"),
              "1|1|1\n")
        << last;
  }
}

}  // namespace
