// What the catalogue's bounds hold after each object statement, read with
// the plain sqlite3 client: min_m, max_m, and the largest object length of a
// type, which deleting single objects never shrinks; what they hold when a
// second connection writes the same file in between; and min_m and max_m
// after DELETE OBJECTS BY ID_DS statements of many objects, which recompute
// them once, in their last unit.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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

// Words on monads 1-40 (word n on monad n, with id_d n) and five phrases
// inside them (id_ds 101-105), so that words hold both bounds to begin
// with and phrases hold them once the outer words are gone.
const char kWordsAndPhrases[] =
    "CREATE OBJECT TYPE WITH SINGLE RANGE OBJECTS [phrase] GO "
    "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [word] GO "
    "CREATE OBJECTS WITH OBJECT TYPE [phrase] "
    "CREATE OBJECT FROM MONADS = { 12-16 } WITH ID_D = 101 [] "
    "CREATE OBJECT FROM MONADS = { 14-30 } WITH ID_D = 102 [] "
    "CREATE OBJECT FROM MONADS = { 20-22 } WITH ID_D = 103 [] "
    "CREATE OBJECT FROM MONADS = { 13-35 } WITH ID_D = 104 [] "
    "CREATE OBJECT FROM MONADS = { 25-26 } WITH ID_D = 105 [] GO ";

std::string wordsOnMonads1To40() {
  std::string text = "CREATE OBJECTS WITH OBJECT TYPE [word] ";
  for (int n = 1; n <= 40; ++n) {
    text += "CREATE OBJECT FROM MONADS = { " + std::to_string(n) + " } WITH ID_D = " +
            std::to_string(n) + " [] ";
  }
  return text + "GO ";
}

// The id_ds from `from` to `to`, either way, joined by commas.
std::string idDs(int from, int to) {
  std::string text;
  const int step = from <= to ? 1 : -1;
  for (int n = from;; n += step) {
    if (!text.empty()) text += ", ";
    text += std::to_string(n);
    if (n == to) break;
  }
  return text;
}

// min_m and max_m as the file holds them, then the true smallest first and
// largest last monad over both types' objects ((2100000000, 0) for none).
std::string storedAndTrueBounds(FreshEngine& db) {
  std::string text = db.client(
      "SELECT (SELECT min_m FROM min_m) || ' ' || (SELECT max_m FROM max_m) || ' / ' || "
      "COALESCE(MIN((SELECT MIN(first_monad) FROM word_objects), "
      "(SELECT MIN(first_monad) FROM phrase_objects)), "
      "(SELECT MIN(first_monad) FROM word_objects), "
      "(SELECT MIN(first_monad) FROM phrase_objects), 2100000000) || ' ' || "
      "COALESCE(MAX((SELECT MAX(first_monad) FROM word_objects), "
      "(SELECT MAX(last_monad) FROM phrase_objects)), "
      "(SELECT MAX(first_monad) FROM word_objects), "
      "(SELECT MAX(last_monad) FROM phrase_objects), 0)");
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Whether min_m and max_m, as the file holds them, hide no stored object:
// min_m at or below the true smallest monad, max_m at or above the true
// largest (exact bounds included).
::testing::AssertionResult boundsHideNothing(FreshEngine& db) {
  const std::string text = storedAndTrueBounds(db);
  std::istringstream in(text);
  long storedMin = 0, storedMax = 0, trueMin = 0, trueMax = 0;
  std::string slash;
  if (!(in >> storedMin >> storedMax >> slash >> trueMin >> trueMax) || slash != "/") {
    return ::testing::AssertionFailure() << "unreadable bounds '" << text << "'";
  }
  if (storedMin <= trueMin && storedMax >= trueMax) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "stored min_m max_m / true bounds: " << text << " (an object is hidden)";
}

TEST(ObjectBounds, DeletingManyObjectsByIdDsLeavesTheBoundsExact) {
  struct Case {
    const char* name;
    std::vector<std::string> deletes;  // DELETE OBJECTS BY ID_DS statements, in order
    const char* bounds;                // min_m and max_m afterwards
  };
  const Case cases[] = {
      {"words ascending", {"DELETE OBJECTS BY ID_DS = " + idDs(1, 40) + " [word]"}, "12 35"},
      {"words descending", {"DELETE OBJECTS BY ID_DS = " + idDs(40, 1) + " [word]"}, "12 35"},
      {"the first words ascending", {"DELETE OBJECTS BY ID_DS = " + idDs(1, 10) + " [word]"},
       "11 40"},
      // Word 31 goes last; phrase 104 holds max_m after it.
      {"the last words descending", {"DELETE OBJECTS BY ID_DS = " + idDs(40, 31) + " [word]"},
       "1 35"},
      {"the two holders", {"DELETE OBJECTS BY ID_DS = 1, 40 [word]"}, "2 39"},
      // The last object holds no bound: the units before it left them wider.
      {"the holders first, then a middle one", {"DELETE OBJECTS BY ID_DS = 40, 1, 20 [word]"},
       "2 39"},
      {"a holder between middle ones", {"DELETE OBJECTS BY ID_DS = 5, 1, 3 [word]"}, "2 40"},
      {"middle ones only", {"DELETE OBJECTS BY ID_DS = 20, 21 [word]"}, "1 40"},
      {"every phrase, none a holder", {"DELETE OBJECTS BY ID_DS = " + idDs(101, 105) +
                                       " [phrase]"},
       "1 40"},
      {"across two types",
       {"DELETE OBJECTS BY ID_DS = " + idDs(1, 40) + " [word]",
        "DELETE OBJECTS BY ID_DS = 104, 102 [phrase]"},
       "12 26"},
      {"phrases, then words",
       {"DELETE OBJECTS BY ID_DS = 104, 101 [phrase]",
        "DELETE OBJECTS BY ID_DS = " + idDs(40, 1) + " [word]"},
       "14 30"},
      {"everything",
       {"DELETE OBJECTS BY ID_DS = " + idDs(1, 40) + " [word]",
        "DELETE OBJECTS BY ID_DS = " + idDs(105, 101) + " [phrase]"},
       "2100000000 0"},
  };
  for (const Case& c : cases) {
    for (const bool inside : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inside ? ", inside BEGIN" : ", outside"));
      FreshEngine db;
      ASSERT_TRUE(db.run(kWordsAndPhrases + wordsOnMonads1To40(), false)) << db->getDBError();
      ASSERT_EQ(storedAndTrueBounds(db), "1 40 / 1 40");
      std::string script = inside ? "BEGIN TRANSACTION GO " : "";
      for (const std::string& statement : c.deletes) script += statement + " GO ";
      if (inside) script += "COMMIT TRANSACTION GO";
      ASSERT_TRUE(db.run(script, false)) << db->getDBError();
      ASSERT_TRUE(db.compiler) << db->getCompilerError();
      EXPECT_EQ(storedAndTrueBounds(db), c.bounds + std::string(" / ") + c.bounds);
    }
  }
}

// A statement whose unit fails part-way keeps the units before it, and
// bounds at most wider than the objects left (exact ones too), so that no
// object is hidden from a search by monads. The third word's DELETE is
// refused by a trigger.
TEST(ObjectBounds, ADeleteFailingPartWayLeavesTheBoundsAtMostWider) {
  for (const bool inside : {false, true}) {
    SCOPED_TRACE(inside ? "inside BEGIN" : "outside");
    FreshEngine db;
    ASSERT_TRUE(db.run(kWordsAndPhrases + wordsOnMonads1To40(), false)) << db->getDBError();
    db.client(
        "CREATE TRIGGER refuse_3 BEFORE DELETE ON word_objects WHEN old.object_id_d = 3 "
        "BEGIN SELECT RAISE(ABORT, 'word 3 stays'); END");
    if (inside) {
      ASSERT_TRUE(db.run("BEGIN TRANSACTION GO", false));
    }
    EXPECT_FALSE(db.run("DELETE OBJECTS BY ID_DS = 1, 2, 3, 4 [word] GO", false));
    if (inside) {
      ASSERT_TRUE(db.run("COMMIT TRANSACTION GO", false)) << db->getDBError();
    }
    EXPECT_EQ(db.client("SELECT group_concat(object_id_d) FROM "
                        "(SELECT object_id_d FROM word_objects WHERE object_id_d <= 5 "
                        "ORDER BY 1)"),
              "3,4,5\n");
    // Word 1 held min_m; the last unit, which would have recomputed it, never
    // ran: the bounds may be left wider, or be exact.
    EXPECT_TRUE(boundsHideNothing(db));
    // A later statement whose last object held no bound may leave them so
    // too; one whose object held one makes them exact.
    ASSERT_TRUE(db.run("DELETE OBJECTS BY ID_DS = 20 [word] GO", false)) << db->getDBError();
    EXPECT_TRUE(boundsHideNothing(db));
    ASSERT_TRUE(db.run("DELETE OBJECTS BY ID_DS = 40 [word] GO", false)) << db->getDBError();
    EXPECT_EQ(storedAndTrueBounds(db), "3 39 / 3 39");
  }
}

}  // namespace
