// Objects made by MQL, read back with the plain sqlite3 client: a bulk
// CREATE OBJECTS of some thousands of words, the rollback of one that fails
// half-way and the catalogue it leaves inside a user's transaction, and
// monad bounds that no longer form a range.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fresh_engine.h"

namespace {

using dbtest::FreshEngine;

const char kWordType[] =
    "CREATE ENUMERATION pos = { DEFAULT noun, verb } GO "
    "CREATE OBJECT TYPE WITH SINGLE RANGE OBJECTS [Word surface : STRING FROM SET; "
    "freq : INTEGER; pos : pos; refs : LIST OF ID_D;] GO ";

std::string surfaceOf(int n) { return "w" + std::to_string(n % 97); }

// One CREATE OBJECTS of `count` words on monads first, first + 1, ...; the
// word at position `clash` (from 1; 0 for none) asks for id_d `clash_id_d`.
std::string bulkWords(int count, int first, int clash = 0, int clash_id_d = 0) {
  std::string text = "CREATE OBJECTS WITH OBJECT TYPE [Word]\n";
  for (int n = 1; n <= count; ++n) {
    const int monad = first + n - 1;
    text += "CREATE OBJECT FROM MONADS = { " + std::to_string(monad) + " }";
    if (n == clash) text += " WITH ID_D = " + std::to_string(clash_id_d);
    text += " [surface := \"" + surfaceOf(n) + "\"; freq := " + std::to_string(n) +
            "; pos := " + (n % 2 == 0 ? "verb" : "noun") + "; refs := (" +
            std::to_string(n) + ", NIL);]\n";
  }
  return text + "GO\n";
}

TEST(ObjectCreation, BulkCreateStoresEveryRow) {
  FreshEngine db;
  ASSERT_TRUE(db.run(kWordType, false)) << db->getDBError();
  const int count = 3000;
  ASSERT_TRUE(db.run(bulkWords(count, 10))) << db->getDBError() << db->getCompilerError();
  ASSERT_TRUE(db.compiler) << db->getCompilerError();
  EXPECT_NE(db.written().find("| 3000 "), std::string::npos);

  EXPECT_EQ(db.client("SELECT COUNT(*), MIN(first_monad), MAX(last_monad), "
                      "COUNT(DISTINCT object_id_d) FROM word_objects"),
            "3000|10|3009|3000\n");
  EXPECT_EQ(db.client("SELECT min_m FROM min_m; SELECT max_m FROM max_m"), "10\n3009\n");
  // Spot checks: the 1st, the 1234th and the last word, with their strings
  // taken from the string set.
  for (int n : {1, 1234, count}) {
    const std::string row = db.client(
        "SELECT o.first_monad, o.last_monad, s.string_value, o.vex_freq, o.vex_pos, o.vex_refs "
        "FROM word_objects o JOIN word_vex_surface_set s ON s.id_d = o.vex_surface "
        "WHERE o.first_monad = " + std::to_string(9 + n));
    const std::string monad = std::to_string(9 + n);
    EXPECT_EQ(row, monad + "|" + monad + "|" + surfaceOf(n) + "|" + std::to_string(n) + "|" +
                       (n % 2 == 0 ? "2" : "1") + "| " + std::to_string(n) + " 0 \n");
  }
  EXPECT_EQ(db.client("SELECT COUNT(*) FROM word_vex_surface_set"), "97\n");
}

TEST(ObjectCreation, AFailedBulkCreateLeavesNothingBehind) {
  FreshEngine db;
  ASSERT_TRUE(db.run(kWordType, false));
  ASSERT_TRUE(db.run("CREATE OBJECT FROM MONADS = { 5 } [Word surface := \"kept\";] GO", false));
  const std::string kept_id_d = db.client("SELECT object_id_d FROM word_objects");
  ASSERT_FALSE(kept_id_d.empty());

  // The database refuses object 700 of 1,000.
  db.client("CREATE TRIGGER refuse BEFORE INSERT ON word_objects WHEN new.first_monad = 799 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  std::string text = bulkWords(1000, 100);
  // Strings no object stored before: they go into the set and must go again.
  text.replace(text.find("\"w1\""), 4, "\"fresh\"");
  EXPECT_FALSE(db.run(text, false));
  EXPECT_NE(db->getCompilerError().find("Something went wrong while creating objects."),
            std::string::npos);

  EXPECT_EQ(db.client("SELECT COUNT(*) FROM word_objects"), "1\n");
  EXPECT_EQ(db.client("SELECT string_value FROM word_vex_surface_set"), "kept\n");
  EXPECT_EQ(db.client("SELECT min_m FROM min_m; SELECT max_m FROM max_m"), "5\n5\n");

  // The rolled-back strings are gone from the caches too: a new object
  // with one of them stores it afresh and reads it back.
  ASSERT_TRUE(db.run("CREATE OBJECT FROM MONADS = { 6 } [Word surface := \"fresh\";] GO "
                     "CREATE OBJECTS WITH OBJECT TYPE [Word]"
                     "CREATE OBJECT FROM MONADS = { 7 } [surface := \"w2\";] GO",
                     false))
      << db->getDBError();
  EXPECT_EQ(db.client("SELECT o.first_monad, s.string_value FROM word_objects o "
                      "JOIN word_vex_surface_set s ON s.id_d = o.vex_surface ORDER BY 1"),
            "5|kept\n6|fresh\n7|w2\n");
}

// Whether the statement, run with its result printed, wrote a table cell
// holding `cell`.
bool wroteCell(FreshEngine& db, const std::string& mql, const std::string& cell) {
  db.written();
  EXPECT_TRUE(db.run(mql)) << mql << "\n" << db->getDBError() << db->getCompilerError();
  return db.written().find("| " + cell + " ") != std::string::npos;
}

// The matches of a query, counted in its sheaf.
int objectsFound(FreshEngine& db, const std::string& mql) {
  db.written();
  EXPECT_TRUE(db.run(mql)) << mql << "\n" << db->getDBError() << db->getCompilerError();
  const std::string sheaf = db.written();
  int found = 0;
  for (std::string::size_type at = sheaf.find("[ cw "); at != std::string::npos;
       at = sheaf.find("[ cw ", at + 1)) {
    ++found;
  }
  return found;
}

// A CREATE OBJECTS that fails at its last entry (the database refuses it).
// Inside the user's transaction the 999 objects before it stay, and the
// catalogue describes them, not the failing one (monads 1000-2999); in the
// statement's own transaction they are rolled back with what the statement
// wrote into the catalogue.
const char kRefuseMonad1000[] =
    "CREATE TRIGGER refuse BEFORE INSERT ON cw_objects WHEN new.first_monad = 1000 "
    "BEGIN SELECT RAISE(ABORT, 'refused'); END;";

TEST(ObjectCreation, AFailedBulkCreateLeavesACatalogueOfWhatStays) {
  std::string bulk = "CREATE OBJECTS WITH OBJECT TYPE [cw]\n";
  for (int monad = 1; monad < 1000; ++monad) {
    bulk += "CREATE OBJECT FROM MONADS = { " +
            (monad == 2 ? std::string("2-4") : std::to_string(monad)) + " } [n := " +
            std::to_string(monad) + ";]\n";
  }
  bulk += "CREATE OBJECT FROM MONADS = { 1000-2999 } [n := 1000;] GO\n";
  const struct {
    bool user_transaction;
    const char* stored;   // count, first and last monad of the objects table
    const char* bounds;   // min_m, max_m, largest object length
    const char* count;    // GET AGGREGATE FEATURES COUNT(*)
    int found;            // matches in monads 995-5000
  } cases[] = {
      {true, "1000|1|5000\n", "1\n5000\n3\n", "1000", 6},
      {false, "1|5000|5000\n", "5000\n5000\n1\n", "1", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user_transaction ? "in a user transaction" : "in its own transaction");
    FreshEngine db;
    ASSERT_TRUE(db.run("CREATE OBJECT TYPE [cw n : INTEGER;] GO", false));
    db.client(kRefuseMonad1000);
    if (c.user_transaction) {
      ASSERT_TRUE(db.run("BEGIN TRANSACTION GO", false));
    }
    EXPECT_FALSE(db.run(bulk, false));
    EXPECT_NE(db->getCompilerError().find("Something went wrong while creating objects."),
              std::string::npos);
    ASSERT_TRUE(db.run("CREATE OBJECT FROM MONADS = { 5000 } [cw n := 5000;] GO", false))
        << db->getDBError();
    if (c.user_transaction) {
      ASSERT_TRUE(db.run("COMMIT TRANSACTION GO", false));
    }

    EXPECT_EQ(db.client("SELECT COUNT(*), MIN(first_monad), MAX(last_monad) FROM cw_objects"),
              c.stored);
    EXPECT_EQ(db.client("SELECT min_m FROM min_m; SELECT max_m FROM max_m; "
                        "SELECT largest_object_length FROM object_types"),
              c.bounds);
    EXPECT_TRUE(wroteCell(db, "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [cw] GO", c.count));
    EXPECT_EQ(objectsFound(db, "SELECT ALL OBJECTS IN { 995-5000 } WHERE [cw] GO"), c.found);
  }
}

// Entries WITH ID_D are not checked against the id_d sequence: after a
// failure (here the database refusing the second entry) the sequence still
// lies past every id_d written, and the next objects, given their id_ds by
// the sequence, are stored.
TEST(ObjectCreation, AFailedBulkCreateLeavesTheSequencePastItsIdDs) {
  const struct {
    bool user_transaction;
    const char* next[2];  // the id_ds of the next two objects
    const char* stored;   // id_d:first monad of every object
  } cases[] = {
      {true, {"4", "5"}, "1:1 3:2 4:4 5:5"},
      {false, {"2", "3"}, "1:1 2:4 3:5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user_transaction ? "in a user transaction" : "in its own transaction");
    FreshEngine db;
    ASSERT_TRUE(db.run("CREATE OBJECT TYPE [cw n : INTEGER;] GO", false));
    db.client("CREATE TRIGGER refuse BEFORE INSERT ON cw_objects WHEN new.first_monad = 3 "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    if (c.user_transaction) {
      ASSERT_TRUE(db.run("BEGIN TRANSACTION GO", false));
    }
    ASSERT_TRUE(db.run("CREATE OBJECT FROM MONADS = { 1 } [cw] GO", false));
    EXPECT_FALSE(db.run("CREATE OBJECTS WITH OBJECT TYPE [cw] "
                        "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 3 [] "
                        "CREATE OBJECT FROM MONADS = { 3 } WITH ID_D = 2 [] GO",
                        false));
    EXPECT_TRUE(wroteCell(db, "CREATE OBJECT FROM MONADS = { 4 } [cw] GO", c.next[0]));
    EXPECT_TRUE(wroteCell(db, "CREATE OBJECT FROM MONADS = { 5 } [cw] GO", c.next[1]));
    if (c.user_transaction) {
      ASSERT_TRUE(db.run("COMMIT TRANSACTION GO", false));
    }
    EXPECT_EQ(db.client("SELECT group_concat(object_id_d || ':' || first_monad, ' ') "
                        "FROM (SELECT * FROM cw_objects ORDER BY object_id_d)"),
              std::string(c.stored) + "\n");
  }
}

std::string hexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// Quotes, backslashes, control bytes and 4-byte UTF-8 reach the table byte
// for byte through each way of writing a string: one object, many objects,
// an update; plain and FROM SET.
TEST(ObjectCreation, StringsAreStoredByteForByte) {
  FreshEngine db;
  ASSERT_TRUE(db.run("CREATE OBJECT TYPE [T plain : STRING; fromset : STRING FROM SET;] GO", false));
  const std::string bytes = "a'b\"c\\d\x01\x7f\t\n\xf0\x9f\x98\x80'); DROP TABLE t_objects; --";
  const std::string mql = "\"a'b\\\"c\\\\d\\x01\\x7f\\t\\n\xf0\x9f\x98\x80'); DROP TABLE t_objects; --\"";
  const std::string assign = "[plain := " + mql + "; fromset := " + mql + ";]";
  ASSERT_TRUE(db.run("CREATE OBJECT FROM MONADS = { 1 } [T] GO "
                     "CREATE OBJECTS WITH OBJECT TYPE [T] CREATE OBJECT FROM MONADS = { 2 } " +
                         assign + " GO "
                     "UPDATE OBJECTS BY MONADS = { 1 } [T " + assign.substr(1) + " GO "
                     "CREATE OBJECT FROM MONADS = { 3 } [T " + assign.substr(1) + " GO",
                     false))
      << db->getDBError();
  ASSERT_TRUE(db.compiler) << db->getCompilerError();
  const std::string hex = hexOf(bytes);
  const std::string row = hex + "|" + hex + "\n";
  EXPECT_EQ(db.client("SELECT hex(o.vex_plain), hex(s.string_value) FROM t_objects o "
                      "JOIN t_vex_fromset_set s ON s.id_d = o.vex_fromset ORDER BY o.first_monad"),
            row + row + row);
}

// A feature type no feature can have (here written into the catalogue by
// hand) is an internal inconsistency: the symbol step throws, and the
// statement fails with the exception's text; the engine goes on.
TEST(ObjectCreation, AnUnknownStoredFeatureTypeFailsItsStatement) {
  FreshEngine db;
  ASSERT_TRUE(db.run("CREATE OBJECT TYPE [T f : INTEGER;] GO", false));
  db.client("UPDATE features SET feature_type_id = 7 WHERE feature_name = 'vex_f'");
  std::ostringstream out;
  KorpexEnv engine(&out, kOutputConsole, kCSUTF8, "", "", "", db.path(), kSQLite3);
  bool compiler = true;
  EXPECT_FALSE(engine.executeString("CREATE OBJECT FROM MONADS = { 1 } [T] GO", compiler,
                                    false, false));
  EXPECT_TRUE(compiler);
  EXPECT_NE(engine.getDBError().find("The statement failed on an internal error: "),
            std::string::npos)
      << engine.getDBError();
  EXPECT_NE(engine.getDBError().find(":Unknown FEATURE_TYPE.\n"), std::string::npos)
      << engine.getDBError();
  EXPECT_EQ(db.client("SELECT COUNT(*) FROM t_objects"), "0\n");
  EXPECT_TRUE(engine.executeString("SELECT OBJECT TYPES GO", compiler, false, false))
      << engine.getDBError();
}

TEST(ObjectCreation, BoundsThatFormNoRangeFailOneStatementOnly) {
  FreshEngine db;
  ASSERT_TRUE(db.run(kWordType + std::string("CREATE OBJECT FROM MONADS = { 20 } [Word] GO"),
                     false));
  db.client("UPDATE min_m SET min_m = 100; UPDATE max_m SET max_m = 10");

  EXPECT_FALSE(db.run("DELETE OBJECTS BY MONADS = { 500 } [Word] GO "
                      "CREATE OBJECT FROM MONADS = { 30 } WITH ID_D = 77 [Word] GO"));
  EXPECT_TRUE(db.compiler) << db->getCompilerError();
  EXPECT_EQ(db.client("SELECT object_id_d FROM word_objects WHERE first_monad = 30"), "77\n");
  EXPECT_NE(db.written().find("| 77 "), std::string::npos);
}

TEST(ObjectCreation, BoundsThatFormNoRangeAreReportedWithTheirText) {
  FreshEngine db;
  ASSERT_TRUE(db.run(kWordType + std::string("CREATE OBJECT FROM MONADS = { 20 } [Word] GO"),
                     false));
  db.client("UPDATE min_m SET min_m = 100; UPDATE max_m SET max_m = 10");
  const std::string id_d = db.client("SELECT object_id_d FROM word_objects");
  EXPECT_FALSE(db.run("DELETE OBJECTS BY ID_DS = " + id_d + " [Word] GO", false));
  EXPECT_EQ(db->getCompilerError(),
            "Executing failed with database error\n"
            "The database's monads do not form a range: first > last: 100 > 10\n");
}

}  // namespace
