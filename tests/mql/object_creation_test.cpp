// Objects made by MQL, read back with the plain sqlite3 client: a bulk
// CREATE OBJECTS of some thousands of words, the rollback of one that fails
// half-way, and monad bounds that no longer form a range.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fresh_engine.h"
#include "thrown_text.h"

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

  // Object 700 of 1,000 clashes with the stored object's id_d.
  std::string text = bulkWords(1000, 100, 700, std::stoi(kept_id_d));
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
// hand) is an internal inconsistency: the symbol step throws.
TEST(ObjectCreation, AnUnknownStoredFeatureTypeThrows) {
  FreshEngine db;
  ASSERT_TRUE(db.run("CREATE OBJECT TYPE [T f : INTEGER;] GO", false));
  db.client("UPDATE features SET feature_type_id = 7 WHERE feature_name = 'vex_f'");
  std::ostringstream out;
  KorpexEnv engine(&out, kOutputConsole, kCSUTF8, "", "", "", db.path(), kSQLite3);
  bool compiler = true;
  EXPECT_THROW_TEXT(engine.executeString("CREATE OBJECT FROM MONADS = { 1 } [T] GO", compiler,
                                         false, false),
                    KorpexException, "Unknown FEATURE_TYPE.");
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
