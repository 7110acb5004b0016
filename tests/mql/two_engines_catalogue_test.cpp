// Two engines on one file: engine A has read the catalogue (enumeration
// constants, a FROM SET feature's strings) when engine B changes it. What A
// writes and prints afterwards follows the file, not what A read before:
// both engines print the same answers, and the sqlite3 client finds the
// values the file should hold. On a plain file and a keyed one, with A's
// later statements outside BEGIN TRANSACTION and inside it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fresh_engine.h"

namespace {

using dbtest::FreshEngine;

struct Case {
  const char* name;
  const char* setupByA;   // A writes and reads; its caches fill
  const char* byB;        // B changes the catalogue
  const char* writeByA;   // A's next statements (may be empty)
  const char* read;       // asked of both engines afterwards
  std::vector<std::string> printed;  // in both answers
  const char* sql;        // for the sqlite3 client (plain file only)
  const char* stored;
};

const Case kCases[] = {
    {"a constant changed value and another took its old one",
     "CREATE ENUMERATION colour = { red = 1, green = 2 } GO "
     "CREATE OBJECT TYPE [w c : colour;] GO "
     "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [w c := green;] GO",
     "UPDATE ENUMERATION colour = { UPDATE green = 10, ADD pink = 2 } GO",
     "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 2 [w c := green;] GO ",
     "GET FEATURES c FROM OBJECTS WITH ID_DS = 1, 2 [w] GO",
     {"| 1           | pink             |", "| 2           | green            |"},
     "SELECT object_id_d || ':' || vex_c FROM w_objects ORDER BY 1",
     "1:2\n2:10\n"},
    {"a FROM SET feature removed and added again",
     "CREATE OBJECT TYPE [v s : STRING FROM SET;] GO "
     "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [v s := \"zz\";] GO "
     "GET FEATURES s FROM OBJECTS WITH ID_DS = 1 [v] GO",
     "UPDATE OBJECT TYPE [v REMOVE s;] GO "
     "UPDATE OBJECT TYPE [v ADD s : STRING FROM SET;] GO "
     "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 2 [v s := \"yy\";] GO",
     "CREATE OBJECT FROM MONADS = { 3 } WITH ID_D = 3 [v s := \"zz\";] GO ",
     "GET FEATURES s FROM OBJECTS WITH ID_DS = 2, 3 [v] GO",
     {"| 2           | yy         |", "| 3           | zz         |"},
     "SELECT o.object_id_d || ':' || t.string_value FROM v_objects o "
     "JOIN v_vex_s_set t ON t.id_d = o.vex_s WHERE o.object_id_d > 1 ORDER BY 1",
     "2:yy\n3:zz\n"},
    {"a constant changed value between two transactions of A's",
     "BEGIN TRANSACTION GO "
     "CREATE ENUMERATION colour = { red = 1, green = 2 } GO "
     "CREATE OBJECT TYPE [w c : colour;] GO "
     "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [w c := green;] GO "
     "COMMIT TRANSACTION GO",
     "UPDATE ENUMERATION colour = { UPDATE green = 10, ADD pink = 2 } GO",
     "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 2 [w c := green;] GO ",
     "GET FEATURES c FROM OBJECTS WITH ID_DS = 1, 2 [w] GO",
     {"| 1           | pink             |", "| 2           | green            |"},
     "SELECT object_id_d || ':' || vex_c FROM w_objects ORDER BY 1",
     "1:2\n2:10\n"},
    {"two constants swapped their values",
     "CREATE ENUMERATION letter = { a = 1, b = 2 } GO "
     "CREATE OBJECT TYPE [x l : letter;] GO "
     "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [x l := a;] GO "
     "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 2 [x l := b;] GO "
     "SELECT ALL OBJECTS WHERE [x l = b GET l] GO",
     "UPDATE ENUMERATION letter = { UPDATE a = 3 } GO "
     "UPDATE ENUMERATION letter = { UPDATE b = 1 } GO "
     "UPDATE ENUMERATION letter = { UPDATE a = 2 } GO",
     "",
     "SELECT ALL OBJECTS WHERE [x l = b GET l] GO",
     {" < [ x 1 { 1 } false (l=\"b\") //  <  > \n ]\n > "},
     "SELECT object_id_d || ':' || vex_l FROM x_objects ORDER BY 1",
     "1:1\n2:2\n"},
};

TEST(TwoEngines, AnEngineWritesAndPrintsWhatAnotherEngineLeftInTheCatalogue) {
  for (const char* key : {"", "k3yQ7zB"}) {
    for (const bool inTransaction : {false, true}) {
      for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + (*key ? ", keyed file" : ", plain file") +
                     (inTransaction ? ", inside BEGIN TRANSACTION" : ""));
        FreshEngine a(kOutputConsole, key);
        ASSERT_TRUE(a.run(c.setupByA)) << a->getDBError() << a->getCompilerError();
        std::ostringstream bOut;
        KorpexEnv b(&bOut, kOutputConsole, kCSUTF8, "", "", key, a.path(), kSQLite3);
        bool compiler = true;
        ASSERT_TRUE(b.executeString(c.byB, compiler, false, false)) << b.getDBError();
        ASSERT_TRUE(compiler) << b.getCompilerError();

        std::string later = c.writeByA;
        later += c.read;
        if (inTransaction) later = "BEGIN TRANSACTION GO " + later + " COMMIT TRANSACTION GO";
        a.written();
        bool ran = false;
        EXPECT_NO_THROW(ran = a.run(later));
        if (!ran || !a.compiler) {
          ADD_FAILURE() << a->getDBError() << a->getCompilerError();
          continue;
        }
        const std::string byA = a.written();
        ASSERT_TRUE(b.executeString(c.read, compiler, true, false)) << b.getDBError();
        const std::string byB = bOut.str();
        for (const std::string& line : c.printed) {
          EXPECT_NE(byA.find(line), std::string::npos) << "engine A printed:\n" << byA;
          EXPECT_NE(byB.find(line), std::string::npos) << "engine B printed:\n" << byB;
        }
        if (*key == '\0') {
          EXPECT_EQ(a.client(c.sql), c.stored);
        }
      }
    }
  }
}

// What a program asks of the engine directly is checked as a statement is.
TEST(TwoEngines, TheEngineNamesAConstantByTheValueTheFileGivesIt) {
  for (const char* key : {"", "k3yQ7zB"}) {
    SCOPED_TRACE(*key ? "keyed file" : "plain file");
    FreshEngine a(kOutputConsole, key);
    ASSERT_TRUE(a.run("CREATE ENUMERATION colour = { red = 1, green = 2 } GO "
                      "CREATE OBJECT TYPE [w c : colour;] GO "
                      "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [w c := green;] GO"))
        << a->getDBError();
    bool ok = false;
    EXPECT_EQ(a->getEnumConstNameFromValue(2, "colour", ok), "green");
    std::ostringstream bOut;
    KorpexEnv b(&bOut, kOutputConsole, kCSUTF8, "", "", key, a.path(), kSQLite3);
    bool compiler = true;
    ASSERT_TRUE(b.executeString("UPDATE ENUMERATION colour = { UPDATE green = 10, ADD pink = 2 } GO",
                                compiler, false, false))
        << b.getDBError();
    EXPECT_EQ(a->getEnumConstNameFromValue(2, "colour", ok), "pink");
    EXPECT_TRUE(ok);
    EXPECT_EQ(a->getEnumConstNameFromValue(10, "colour", ok), "green");
  }
}

}  // namespace
