// Corners of the engine seen through mqlrun as a user runs it: two writers
// on one file, string bytes that are not UTF-8 in a JSON answer, a file whose
// stored bounds were tampered with, and many identical blocks in one group.
#include <gtest/gtest.h>

#include <string>

#include "db_test_util.h"

namespace {

using dbtest::quote;
using dbtest::run;

const std::string kMqlrun = MQLRUN_PATH;

// A fresh folder with the database "db" and an object type in it.
struct Database {
  explicit Database(const std::string& schema) {
    dbtest::writeFile(dir.file("schema.mql"), "CREATE DATABASE 'db' GO USE DATABASE 'db' GO " + schema);
    int status = -1;
    const std::string err = mqlrun("'' schema.mql", &status);
    EXPECT_EQ(status, 0) << err;
  }
  // Runs mqlrun in the folder with the (quoted) arguments; standard output
  // and standard error together.
  std::string mqlrun(const std::string& arguments, int* status) const {
    return run("cd " + quote(dir.path()) + " && " + quote(kMqlrun) + " " + arguments, status,
               true);
  }
  std::string client(const std::string& sql) const { return dbtest::sqliteClient(dir.file("db"), sql); }
  dbtest::TempDir dir;
};

// Two processes each create objects in a loop on the same file: in a
// transaction of their own after a read, and by a statement alone. Every
// transaction takes the write lock when it begins, so the other writer waits
// for it instead of failing with "database is locked" (a transaction that
// has read cannot take the lock later without failing at once).
TEST(EngineCorners, TwoWritersWaitForEachOther) {
  Database db("CREATE OBJECT TYPE [phrase n : INTEGER;] GO");
  const int kEach = 30;
  for (const char* writer : {"a", "b"}) {
    std::string script;
    for (int i = 1; i <= kEach; ++i) {
      const std::string object = "CREATE OBJECT FROM MONADS = { " + std::to_string(i) +
                                 " } [phrase n := " + std::to_string(i) + ";] GO\n";
      script += "BEGIN TRANSACTION GO SELECT ALL OBJECTS WHERE [phrase n = 0] GO " + object +
                "COMMIT TRANSACTION GO " + object;
    }
    dbtest::writeFile(db.dir.file(std::string(writer) + ".mql"), script);
  }
  // Both started, then both waited for; each writes its exit status last.
  std::string both = "cd " + quote(db.dir.path()) + " && {";
  for (const char* writer : {"a", "b"}) {
    const std::string w = writer;
    both += " (" + quote(kMqlrun) + " db " + w + ".mql > " + w + ".out 2>&1; echo $? >> " + w +
            ".out) &";
  }
  run(both + " wait; }");
  for (const char* writer : {"a", "b"}) {
    const std::string out = dbtest::readFile(db.dir.file(std::string(writer) + ".out"));
    EXPECT_EQ(out.find("locked"), std::string::npos) << out;
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.substr(out.size() - 2), "0\n") << out;
  }
  EXPECT_EQ(db.client("SELECT count(*), count(DISTINCT object_id_d), sum(vex_n) FROM phrase_objects"),
            std::to_string(4 * kEach) + "|" + std::to_string(4 * kEach) + "|" +
                std::to_string(2 * kEach * (kEach + 1)) + "\n");
}

// JSON is UTF-8: a byte of a string feature that is no part of a UTF-8
// character comes out as U+E000 + byte, as XML writes it; whole characters
// stay as they are. jq reads the private-use characters back (raw bytes it
// would have turned into U+FFFD).
TEST(EngineCorners, JSONAnswerIsUTF8) {
  Database db("CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [word s : STRING;] GO "
              "CREATE OBJECTS WITH OBJECT TYPE [word] "
              "CREATE OBJECT FROM MONADS = { 1 } [ s := \"a\\xff\\xfeb\\xc3\\xa9\\xe2\\x82\"; ] "
              "CREATE OBJECT FROM MONADS = { 2 } [ s := \"\\xef\\xbf\\xbf\\xed\\xa0\\x80\"; ] GO");
  dbtest::writeFile(db.dir.file("q.mql"), "SELECT ALL OBJECTS WHERE [word GET s] GO "
                                           "GET FEATURES s FROM OBJECTS WITH ID_DS = 1 [word] GO");
  for (const char* kind : {"json", "compact-json"}) {
    int status = -1;
    db.mqlrun(std::string("--output ") + kind + " db q.mql > out.json", &status);
    EXPECT_EQ(status, 0) << kind;
    // Every byte of the answer is UTF-8.
    EXPECT_EQ(run("iconv -f UTF-8 -t UTF-8 " + quote(db.dir.file("out.json")) + " > /dev/null; echo $?"),
              "0\n")
        << kind;
    const std::string values =
        run("jq -r '[.. | .feature_value? // empty] | .[]' " + quote(db.dir.file("out.json")));
    // U+E0FF U+E0FE; the é kept; the cut-off character's two bytes each;
    // U+FFFF is UTF-8 and kept; an encoded surrogate is not.
    const std::string first = "a\xee\x83\xbf\xee\x83\xbe" "b\xc3\xa9\xee\x83\xa2\xee\x82\x82";
    const std::string second = "\xef\xbf\xbf\xee\x83\xad\xee\x82\xa0\xee\x82\x80";
    EXPECT_EQ(values, first + "\n" + second + "\n") << kind;
  }
}

// A file whose min_m and max_m rows lie further apart than an int spans:
// the reader's arithmetic on them does not overflow, and the answer is that
// of the true objects.
TEST(EngineCorners, TamperedBoundsAnswer) {
  Database db("CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [word] GO "
              "CREATE OBJECTS WITH OBJECT TYPE [word] "
              "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 11 [] "
              "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 12 [] "
              "CREATE OBJECT FROM MONADS = { 3 } WITH ID_D = 13 [] GO");
  db.client("UPDATE min_m SET min_m = -2000000000; UPDATE max_m SET max_m = 2000000000");
  ASSERT_EQ(db.client("SELECT min_m FROM min_m; SELECT max_m FROM max_m"),
            "-2000000000\n2000000000\n");
  dbtest::writeFile(db.dir.file("q.mql"), "SELECT ALL OBJECTS IN { 1-2 } WHERE [word] GO");
  int status = -1;
  const std::string out = db.mqlrun("--output compact-json db q.mql > out.json", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(run("jq -c '[.. | .id_d? // empty]' " + quote(db.dir.file("out.json"))), "[11,12]\n");
}

// Identical blocks in one group share one read of the database, and each
// still matches on its own.
TEST(EngineCorners, IdenticalBlocksInAGroupEachMatch) {
  Database db("CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [word pos : INTEGER;] GO "
              "CREATE OBJECTS WITH OBJECT TYPE [word] "
              "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 21 [ pos := 1; ] "
              "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 22 [ pos := 2; ] "
              "CREATE OBJECT FROM MONADS = { 3 } WITH ID_D = 23 [ pos := 1; ] GO");
  const int kBlocks = 300;
  std::string query = "SELECT ALL OBJECTS WHERE [UNORDEREDGROUP";
  for (int i = 0; i < kBlocks; ++i) query += " [word pos = 1]";
  query += " [word pos = 2]] GO";
  dbtest::writeFile(db.dir.file("q.mql"), query);
  int status = -1;
  const std::string out = db.mqlrun("--output compact-json db q.mql > out.json", &status);
  EXPECT_EQ(status, 0) << out;
  // Straws per object: one for each block that matches it.
  EXPECT_EQ(run("jq -c '[.. | .straws? // empty | .[] | .matched_objects[].id_d] | group_by(.) | "
                "map([.[0], length])' " +
                quote(db.dir.file("out.json"))),
            "[[21," + std::to_string(kBlocks) + "],[22,1],[23," + std::to_string(kBlocks) + "]]\n");
}

// The catalogue caches of a database with many object types: features found
// in any letter case, a feature removed and added again, a type dropped and
// made anew, an enumeration dropped and made anew.
TEST(EngineCorners, CatalogueOfManyTypes) {
  std::string schema;
  for (int i = 0; i < 300; ++i) {
    schema += "CREATE OBJECT TYPE [T" + std::to_string(i) + " a : INTEGER; B : STRING;] GO\n";
  }
  schema +=
      "UPDATE OBJECT TYPE [t150 REMOVE b;] GO "
      "UPDATE OBJECT TYPE [T150 ADD b : INTEGER DEFAULT 7; ADD C : ID_D;] GO "
      "DROP OBJECT TYPE [T7] GO CREATE OBJECT TYPE [t7 z : INTEGER;] GO "
      "CREATE ENUMERATION e1 = { x, y } GO DROP ENUMERATION e1 GO "
      "CREATE ENUMERATION e1 = { z } GO CREATE OBJECT TYPE [w e : e1;] GO";
  Database db(schema);
  dbtest::writeFile(db.dir.file("q.mql"),
                    "SELECT FEATURES FROM [T150] GO SELECT FEATURES FROM [t7] GO "
                    "SELECT FEATURES FROM [t299] GO SELECT ENUMERATION CONSTANTS FROM e1 GO "
                    "CREATE OBJECT FROM MONADS = {1} [t150 B := 3; c := 5;] GO "
                    "CREATE OBJECT FROM MONADS = {2} [w e := z;] GO "
                    "SELECT ALL OBJECTS WHERE [t150 GET b, c] GO");
  int status = -1;
  const std::string out = db.mqlrun("--output compact-json db q.mql > out.json", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(
      run("jq -c '.mql_results[] | (.table.trows // [.sheaf.straws[].matched_objects[].features])"
          " | .. | (.tcolumns? // (.feature_value? // empty))' " +
          quote(db.dir.file("out.json"))),
      "[\"a\",\"integer\",\"0\",\"false\"]\n[\"b\",\"integer\",\"7\",\"false\"]\n"
      "[\"c\",\"id_d\",\"0\",\"false\"]\n[\"self\",\"id_d\",\"0\",\"true\"]\n"
      "[\"z\",\"integer\",\"0\",\"false\"]\n[\"self\",\"id_d\",\"0\",\"true\"]\n"
      "[\"a\",\"integer\",\"0\",\"false\"]\n[\"b\",\"string\",\"\",\"false\"]\n"
      "[\"self\",\"id_d\",\"0\",\"true\"]\n[\"z\",\"1\",\"true\"]\n[\"1\"]\n[\"2\"]\n\"3\"\n\"5\"\n");
}

}  // namespace
