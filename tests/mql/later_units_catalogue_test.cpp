// UPDATE OBJECTS BY ID_DS, UPDATE OBJECTS BY MONADS and DELETE OBJECTS BY
// ID_DS write object by object, each object a unit that takes the lock anew.
// Another engine changes the catalogue between engine A's second and third
// object: the later objects are written by the catalogue the file holds then
// (a constant by its name, a FROM SET string by its text), or the statement
// stops there, saying why, and its answer lists the objects written. Never is
// a value written that A read of the catalogue before the change. An object
// the other engine deleted (or whose id_d it gave to another type's object)
// is neither written nor listed. On a plain file and a keyed one; a third
// engine and the sqlite3 client read the file.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fresh_engine.h"
#include "mql_error_text.h"
#include "mql_execute.h"
#include "mql_execution_environment.h"
#include "mql_result.h"
#include "mql_statement.h"
#include "ovex_output.h"
#include "sqlite3ovexdb.h"

namespace {

using dbtest::FreshEngine;

// Engine A's database object: before its Nth BEGIN it runs the test's change,
// between two units of a statement, when it holds no lock.
class PausingDB : public SQLite3OvexDB {
 public:
  PausingDB(const std::string& path, const std::string& key) : SQLite3OvexDB(path, key) {}
  bool beginTransaction() override {
    if (beginsLeft > 0 && --beginsLeft == 0) between();
    return SQLite3OvexDB::beginTransaction();
  }
  int beginsLeft = 0;
  std::function<void()> between;
};

std::string fourObjects(const char* type, const char* assignment) {
  std::string text = std::string("CREATE OBJECTS WITH OBJECT TYPE [") + type + "]";
  for (int id = 1; id <= 4; ++id) {
    const std::string n = std::to_string(id);
    text += " CREATE OBJECT FROM MONADS = { " + n + " } WITH ID_D = " + n + " [" + assignment + "]";
  }
  return text + " GO";
}

const char* const kColour =
    "CREATE ENUMERATION colour = { red = 1, green = 2 } GO "
    "CREATE OBJECT TYPE [w c : colour; cs : LIST OF colour;] GO ";
const char* const kColourChange =
    "UPDATE ENUMERATION colour = { UPDATE green = 10, ADD pink = 2 } GO";
const char* const kColourRemoved = "UPDATE ENUMERATION colour = { REMOVE green } GO";
const char* const kSet = "CREATE OBJECT TYPE [v s : STRING FROM SET;] GO ";
const char* const kSetChange =
    "UPDATE OBJECT TYPE [v REMOVE s;] GO UPDATE OBJECT TYPE [v ADD s : STRING FROM SET;] GO "
    "CREATE OBJECT FROM MONADS = { 5 } WITH ID_D = 5 [v s := \"yy\";] GO";
const char* const kInteger = "CREATE OBJECT TYPE [x f : INTEGER;] GO ";
const char* const kIntegerChange =
    "UPDATE OBJECT TYPE [x REMOVE f;] GO UPDATE OBJECT TYPE [x ADD f : STRING;] GO";
const char* const kOtherType = "CREATE OBJECT TYPE [y g : INTEGER;] GO ";
// Five objects, two of which go in one commit, so that the unit of the
// second finds no commit of its own to check.
const std::string kFive =
    std::string(kInteger) + fourObjects("x", "f := 1;") +
    " CREATE OBJECT FROM MONADS = { 5 } WITH ID_D = 5 [x f := 1;] GO";
const char* const kGone = "DELETE OBJECTS BY ID_DS = 3, 4 [x] GO";
const char* const kGivenToOtherType =
    "DELETE OBJECTS BY ID_DS = 3 [x] GO "
    "CREATE OBJECT FROM MONADS = { 3 } WITH ID_D = 3 [y g := 5;] GO";
const char* const kTypeAgain =
    "DROP OBJECT TYPE [x] GO CREATE OBJECT TYPE [x f : INTEGER;] GO "
    "CREATE OBJECT FROM MONADS = { 3 } WITH ID_D = 3 [x f := 3;] GO "
    "CREATE OBJECT FROM MONADS = { 4 } WITH ID_D = 4 [x f := 4;] GO";

struct Case {
  std::string name;
  std::string setup;                  // by A: the type and objects 1-4 at monads 1-4
  const char* change;                 // by B, before A's third object
  std::string statement;              // A's
  const char* stopped;                // in A's error text when A stops; null: A succeeds
  std::vector<std::string> answered;  // A's answer lists these id_ds, no others
  const char* read;                   // by a third engine afterwards
  std::vector<std::string> printed;
  const char* sql;  // for the sqlite3 client (plain file)
  const char* stored;
};

std::vector<Case> cases() {
  const std::string byIds = "UPDATE OBJECTS BY ID_DS = 1, 2, 3, 4 ";
  const std::string byMonads = "UPDATE OBJECTS BY MONADS = { 1-4 } ";
  const std::vector<std::string> all = {"1", "2", "3", "4"};
  const std::vector<std::string> firstTwo = {"1", "2"};
  std::vector<Case> cases;
  for (const std::string& by : {byIds, byMonads}) {
    const std::string how = by == byIds ? "by id_ds: " : "by monads: ";
    cases.push_back({how + "a constant changed value and another took its old one",
                     kColour + fourObjects("w", "c := red;"),
                     kColourChange,
                     by + "[w c := green;] GO",
                     nullptr,
                     all,
                     "SELECT ALL OBJECTS WHERE [w GET c] GO",
                     {"[ w 1 { 1 } false (c=\"pink\")", "[ w 2 { 2 } false (c=\"pink\")",
                      "[ w 3 { 3 } false (c=\"green\")", "[ w 4 { 4 } false (c=\"green\")"},
                     "SELECT object_id_d || ':' || vex_c FROM w_objects ORDER BY 1",
                     "1:2\n2:2\n3:10\n4:10\n"});
    cases.push_back(
        {how + "a list of constants, one changed value and another took its old one",
         kColour + fourObjects("w", "cs := (red);"),
         kColourChange,
         by + "[w cs := (red, green);] GO",
         nullptr,
         all,
         "SELECT ALL OBJECTS WHERE [w GET cs] GO",
         {"[ w 2 { 2 } false (cs=\" red pink \")", "[ w 3 { 3 } false (cs=\" red green \")",
          "[ w 4 { 4 } false (cs=\" red green \")"},
         "SELECT object_id_d || ':' || vex_cs FROM w_objects ORDER BY 1",
         "1: 1 2 \n2: 1 2 \n3: 1 10 \n4: 1 10 \n"});
    cases.push_back({how + "a constant the statement names removed",
                     kColour + fourObjects("w", "c := red;"),
                     kColourRemoved,
                     by + "[w c := green;] GO",
                     "The statement failed after some of its writes went through: another "
                     "connection changed an enumeration of object type w after the statement "
                     "began.",
                     firstTwo,
                     "SELECT ALL OBJECTS WHERE [w GET c] GO",
                     {"[ w 3 { 3 } false (c=\"red\")", "[ w 4 { 4 } false (c=\"red\")"},
                     "SELECT object_id_d || ':' || vex_c FROM w_objects ORDER BY 1",
                     "1:2\n2:2\n3:1\n4:1\n"});
    cases.push_back({how + "a FROM SET feature removed and added again, its string ids given anew",
                     kSet + fourObjects("v", "s := \"zz\";"),
                     kSetChange,
                     by + "[v s := \"zz\";] GO",
                     nullptr,
                     all,
                     "SELECT ALL OBJECTS WHERE [v GET s] GO",
                     {"[ v 2 { 2 } false (s=\"\")", "[ v 3 { 3 } false (s=\"zz\")",
                      "[ v 4 { 4 } false (s=\"zz\")", "[ v 5 { 5 } false (s=\"yy\")"},
                     "SELECT o.object_id_d || ':' || t.string_value FROM v_objects o "
                     "JOIN v_vex_s_set t ON t.id_d = o.vex_s ORDER BY 1",
                     "1:\n2:\n3:zz\n4:zz\n5:yy\n"});
    cases.push_back(
        {how + "an INTEGER feature replaced by a STRING one",
         kInteger + fourObjects("x", "f := 1;"),
         kIntegerChange,
         by + "[x f := 7;] GO",
         "The statement failed after some of its writes went through: another connection "
         "changed feature f of object type x after the statement began.",
         firstTwo,
         "SELECT ALL OBJECTS WHERE [x GET f] GO",
         {"[ x 3 { 3 } false (f=\"\")", "[ x 4 { 4 } false (f=\"\")"},
         "SELECT object_id_d || ':' || vex_f FROM x_objects ORDER BY 1",
         "1:\n2:\n3:\n4:\n"});
    cases.push_back({how + "a constant the statement names removed",
                     kColour + fourObjects("w", "cs := (red);"),
                     "UPDATE ENUMERATION colour = { REMOVE green } GO",
                     by + "[w cs := (red, green);] GO",
                     "The statement failed after some of its writes went through: another "
                     "connection changed an enumeration of object type w after the statement "
                     "began.",
                     firstTwo,
                     "SELECT ALL OBJECTS WHERE [w GET cs] GO",
                     {"[ w 3 { 3 } false (cs=\" red \")", "[ w 4 { 4 } false (cs=\" red \")"},
                     "SELECT object_id_d || ':' || vex_cs FROM w_objects ORDER BY 1",
                     "1: 1 2 \n2: 1 2 \n3: 1 \n4: 1 \n"});
    // An object deleted meanwhile is neither written nor listed; nor is one
    // whose id_d another type's object now holds, which is left as it is.
    cases.push_back({how + "objects 3 and 4 deleted",
                     kFive,
                     kGone,
                     (by == byIds ? "UPDATE OBJECTS BY ID_DS = 1, 2, 3, 4, 5 "
                                  : "UPDATE OBJECTS BY MONADS = { 1-5 } ") +
                         std::string("[x f := 7;] GO"),
                     nullptr,
                     {"1", "2", "5"},
                     "SELECT ALL OBJECTS WHERE [x GET f] GO",
                     {"[ x 2 { 2 } false (f=\"7\")", "[ x 5 { 5 } false (f=\"7\")"},
                     "SELECT object_id_d || ':' || vex_f FROM x_objects ORDER BY 1",
                     "1:7\n2:7\n5:7\n"});
    cases.push_back({how + "id_d 3 given to an object of another type",
                     kInteger + (kOtherType + fourObjects("x", "f := 1;")),
                     kGivenToOtherType,
                     by + "[x f := 7;] GO",
                     nullptr,
                     {"1", "2", "4"},
                     "SELECT ALL OBJECTS WHERE [y GET g] GO",
                     {"[ y 3 { 3 } false (g=\"5\")"},
                     "SELECT 'x' || object_id_d || ':' || vex_f FROM x_objects UNION ALL "
                     "SELECT 'y' || object_id_d || ':' || vex_g FROM y_objects ORDER BY 1",
                     "x1:7\nx2:7\nx4:7\ny3:5\n"});
  }
  cases.push_back({"by id_ds: the object type dropped and created again",
                   kInteger + fourObjects("x", "f := 1;"),
                   kTypeAgain,
                   byIds + "[x f := 7;] GO",
                   "The statement failed after some of its writes went through: another connection "
                   "dropped object type x after the statement began.",
                   firstTwo,
                   "SELECT ALL OBJECTS WHERE [x GET f] GO",
                   {"[ x 3 { 3 } false (f=\"3\")", "[ x 4 { 4 } false (f=\"4\")"},
                   "SELECT object_id_d || ':' || vex_f FROM x_objects ORDER BY 1",
                   "3:3\n4:4\n"});
  cases.push_back({"delete by id_ds: the object type dropped and created again",
                   kInteger + fourObjects("x", "f := 1;"),
                   kTypeAgain,
                   "DELETE OBJECTS BY ID_DS = 1, 2, 3, 4 [x] GO",
                   "The statement failed after some of its writes went through: another connection "
                   "dropped object type x after the statement began.",
                   firstTwo,
                   "SELECT ALL OBJECTS WHERE [x GET f] GO",
                   {"[ x 3 { 3 } false (f=\"3\")", "[ x 4 { 4 } false (f=\"4\")"},
                   "SELECT object_id_d || ':' || vex_f FROM x_objects ORDER BY 1",
                   "3:3\n4:4\n"});
  const std::string deleteAll = "DELETE OBJECTS BY ID_DS = 1, 2, 3, 4 [x] GO";
  cases.push_back({"delete by id_ds: objects 3 and 4 deleted",
                   kFive,
                   kGone,
                   "DELETE OBJECTS BY ID_DS = 1, 2, 3, 4, 5 [x] GO",
                   nullptr,
                   {"1", "2", "5"},
                   "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [x] GO",
                   {"| 0 "},
                   "SELECT count(*) FROM x_objects",
                   "0\n"});
  cases.push_back({"delete by id_ds: id_d 3 given to an object of another type",
                   kInteger + (kOtherType + fourObjects("x", "f := 1;")),
                   kGivenToOtherType,
                   deleteAll,
                   nullptr,
                   {"1", "2", "4"},
                   "SELECT ALL OBJECTS WHERE [y GET g] GO",
                   {"[ y 3 { 3 } false (g=\"5\")"},
                   "SELECT 'x' || count(*) FROM x_objects UNION ALL "
                   "SELECT 'y' || object_id_d FROM y_objects ORDER BY 1",
                   "x0\ny3\n"});
  // The last object gone, its unit still recomputes the bounds that the
  // deletion of object 1 made due: the object now first is found FIRST.
  cases.push_back({"delete by id_ds: the last object deleted",
                   kInteger + (kOtherType + fourObjects("x", "f := 1;")),
                   "DELETE OBJECTS BY ID_DS = 4 [x] GO "
                   "CREATE OBJECT FROM MONADS = { 9 } WITH ID_D = 9 [y g := 5;] GO",
                   deleteAll,
                   nullptr,
                   {"1", "2", "3"},
                   "SELECT ALL OBJECTS WHERE [y FIRST GET g] GO",
                   {"[ y 9 { 9 } false (g=\"5\")"},
                   "SELECT min_m FROM min_m UNION ALL SELECT max_m FROM max_m",
                   "9\n9\n"});
  // What the statement does not use may change: every object is deleted.
  cases.push_back({"delete by id_ds: an enumeration of the type changed",
                   kColour + fourObjects("w", "c := red;"),
                   kColourChange,
                   "DELETE OBJECTS BY ID_DS = 1, 2, 3, 4 [w] GO",
                   nullptr,
                   all,
                   "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [w] GO",
                   {"| 0 "},
                   "SELECT count(*) FROM w_objects",
                   "0\n"});
  return cases;
}

// The id_ds of A's answer, in its order.
std::vector<std::string> answeredIds(const std::string& printed) {
  std::vector<std::string> ids;
  std::istringstream lines(printed);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() < 3 || line[0] != '|' || line[2] < '0' || line[2] > '9') continue;
    ids.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  return ids;
}

TEST(LaterUnits, RunAgainstTheCatalogueTheFileHoldsUnderTheirLock) {
  for (const char* key : {"", "k3yQ7zB"}) {
    for (const Case& c : cases()) {
      SCOPED_TRACE(c.name + (*key ? ", keyed file" : ", plain file"));
      FreshEngine b(kOutputConsole, key);
      PausingDB db(b.path(), key);
      std::ostringstream stream;
      OvexOutput out(kCSUTF8, &stream, kOutputConsole, 3);
      MQLExecEnv ee(&db, &out);
      bool compiler = true;
      ASSERT_TRUE(runStatementString(&ee, c.setup, compiler, true, false, nullptr) && compiler)
          << db.errorMessage() << ee.m_pError->get();
      bool changed = false;
      db.between = [&] {
        changed = b.run(c.change, false) && b.compiler;
        EXPECT_TRUE(changed) << b->getDBError() << b->getCompilerError();
      };
      db.beginsLeft = 3;  // the statement's lock, object 2's unit, object 3's
      stream.str("");
      ee.m_pError->clear();
      const bool ran = runStatementString(&ee, c.statement, compiler, false, false, nullptr);
      ASSERT_TRUE(changed);
      EXPECT_TRUE(compiler) << ee.m_pError->get();
      EXPECT_EQ(ran, c.stopped == nullptr) << ee.m_pError->get() << db.errorMessage();
      if (c.stopped != nullptr) {
        // Before the stop's words, the stage line alone: nothing a unit's
        // check said on the way.
        const std::string said = ee.m_pError->get();
        EXPECT_EQ(said.substr(0, said.find(c.stopped)), "Executing failed with database error\n")
            << said;
        for (const char* words :
             {c.stopped,
              "Its first 2 objects were written, as its table lists; the others, "
              "from id_d 3 on, were not."}) {
          EXPECT_NE(ee.m_pError->get().find(words), std::string::npos) << ee.m_pError->get();
        }
      }
      // The table is the answer's whether the statement failed or not.
      ASSERT_NE(ee.m_pStatement, nullptr);
      ASSERT_NE(ee.m_pStatement->getResult(), nullptr);
      ee.m_pStatement->getResult()->out(&out);
      EXPECT_EQ(answeredIds(stream.str()), c.answered) << stream.str();

      std::ostringstream readOut;
      KorpexEnv third(&readOut, kOutputConsole, kCSUTF8, "", "", key, b.path(), kSQLite3);
      ASSERT_TRUE(third.executeString(c.read, compiler, true, false) && compiler)
          << third.getDBError() << third.getCompilerError();
      for (const std::string& line : c.printed) {
        EXPECT_NE(readOut.str().find(line), std::string::npos) << readOut.str();
      }
      if (*key == '\0') {
        EXPECT_EQ(b.client(c.sql), c.stored);
      }
    }
  }
}

}  // namespace
