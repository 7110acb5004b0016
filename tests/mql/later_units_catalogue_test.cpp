// UPDATE OBJECTS BY ID_DS, UPDATE OBJECTS BY MONADS and DELETE OBJECTS BY
// ID_DS write object by object, each object a unit that takes the lock anew.
// Another engine changes the catalogue between engine A's second and third
// object: the later objects are written by the catalogue the file holds then
// (a constant by its name, a FROM SET string by its text), or the statement
// stops there, saying why, and its answer lists the objects written. Never is
// a value written that A read of the catalogue before the change. An object
// the other engine deleted (or whose id_d it gave to another type's object)
// is neither written nor listed, nor is one chosen by monads that now has
// none in the statement's set. On a plain file and a keyed one; a third
// engine and the sqlite3 client read the file.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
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
  std::string change;                 // by B, before A's third object
  std::string statement;              // A's
  const char* stopped;                // in A's error text when A stops; null: A succeeds
  std::vector<std::string> answered;  // A's answer lists these id_ds, no others
  const char* read;                   // by a third engine afterwards
  std::vector<std::string> printed;
  const char* sql;  // for the sqlite3 client (plain file)
  std::string stored;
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
  // Object 3 deleted and made again under its id_d, on other monads: chosen
  // by monads, a later unit writes it only while it still has a monad in
  // the statement's set; named by its id_d, it is written wherever it lies.
  struct Moved {
    const char* range_type;
    const char* monads;  // object 3's new monads
    bool by_ids;
    bool written;
  };
  const Moved moved[] = {
      {"", "20", false, false},
      {"", "4, 20", false, true},
      {"", "20", true, true},
      {"WITH SINGLE RANGE OBJECTS ", "20-21", false, false},
      {"WITH SINGLE RANGE OBJECTS ", "4-20", false, true},
      {"WITH SINGLE MONAD OBJECTS ", "20", false, false},
  };
  for (const Moved& m : moved) {
    const std::string f3 = m.written ? "7" : "1";
    cases.push_back(
        {std::string(m.by_ids ? "by id_ds: " : "by monads: ") + m.range_type +
             "object 3 made again at { " + m.monads + " }",
         std::string("CREATE OBJECT TYPE ") + m.range_type + "[x f : INTEGER;] GO " +
             fourObjects("x", "f := 1;"),
         std::string("DELETE OBJECTS BY ID_DS = 3 [x] GO CREATE OBJECT FROM MONADS = { ") +
             m.monads + " } WITH ID_D = 3 [x f := 1;] GO",
         (m.by_ids ? byIds : byMonads) + "[x f := 7;] GO",
         nullptr,
         m.written ? all : std::vector<std::string>{"1", "2", "4"},
         "SELECT ALL OBJECTS WHERE [x GET f] GO",
         {"[ x 3 { " + std::string(m.monads) + " } false (f=\"" + f3 + "\")",
          "[ x 4 { 4 } false (f=\"7\")"},
         "SELECT object_id_d || ':' || vex_f FROM x_objects ORDER BY 1",
         "1:7\n2:7\n3:" + f3 + "\n4:7\n"});
  }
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

// Engine A on engine B's file. A runs its setup, then its statement, and B
// runs its change before A's third BEGIN (the statement's lock, object 2's
// unit, object 3's): between two units, when A holds no lock.
class Interleaved {
 public:
  Interleaved(FreshEngine& b, const std::string& key)
      : m_b(b), m_db(b.path(), key), m_out(kCSUTF8, &m_stream, kOutputConsole, 3),
        m_ee(&m_db, &m_out) {}

  // The setup's flags.
  bool setUp(const std::string& setup) {
    bool compiler = true;
    return runStatementString(&m_ee, setup, compiler, true, false, nullptr) && compiler;
  }
  // The statement's database flag; `compiler` its compiler flag.
  bool run(const std::string& change, const std::string& statement, bool& compiler) {
    m_db.between = [&] {
      m_changed = m_b.run(change, false) && m_b.compiler;
      EXPECT_TRUE(m_changed) << m_b->getDBError() << m_b->getCompilerError();
    };
    m_db.beginsLeft = 3;
    m_ee.m_pError->clear();
    compiler = true;
    return runStatementString(&m_ee, statement, compiler, false, false, nullptr);
  }
  bool changed() const { return m_changed; }
  std::string said() { return m_ee.m_pError->get() + m_db.errorMessage(); }
  std::string compilerSaid() const { return m_ee.m_pError->get(); }
  // The id_ds of the statement's table, whether it failed or not.
  std::vector<std::string> answered() {
    if (m_ee.m_pStatement == nullptr || m_ee.m_pStatement->getResult() == nullptr) return {};
    m_stream.str("");
    m_ee.m_pStatement->getResult()->out(&m_out);
    return answeredIds(m_stream.str());
  }

 private:
  FreshEngine& m_b;
  PausingDB m_db;
  std::ostringstream m_stream;
  OvexOutput m_out;
  MQLExecEnv m_ee;
  bool m_changed = false;
};

TEST(LaterUnits, RunAgainstTheCatalogueTheFileHoldsUnderTheirLock) {
  for (const char* key : {"", "k3yQ7zB"}) {
    for (const Case& c : cases()) {
      SCOPED_TRACE(c.name + (*key ? ", keyed file" : ", plain file"));
      FreshEngine b(kOutputConsole, key);
      Interleaved a(b, key);
      ASSERT_TRUE(a.setUp(c.setup)) << a.said();
      bool compiler = true;
      const bool ran = a.run(c.change, c.statement, compiler);
      ASSERT_TRUE(a.changed());
      EXPECT_TRUE(compiler) << a.said();
      EXPECT_EQ(ran, c.stopped == nullptr) << a.said();
      if (c.stopped != nullptr) {
        // Before the stop's words, the stage line alone: nothing a unit's
        // check said on the way.
        const std::string said = a.compilerSaid();
        EXPECT_EQ(said.substr(0, said.find(c.stopped)), "Executing failed with database error\n")
            << said;
        for (const char* words :
             {c.stopped,
              "Its first 2 objects were written, as its table lists; the others, "
              "from id_d 3 on, were not."}) {
          EXPECT_NE(said.find(words), std::string::npos) << said;
        }
      }
      EXPECT_EQ(a.answered(), c.answered);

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

// A monad set's text from its monads.
std::string setText(const std::set<int>& monads) {
  std::string text;
  for (auto it = monads.begin(); it != monads.end();) {
    const int first = *it;
    int last = first;
    while (++it != monads.end() && *it == last + 1) ++last;
    text += (text.empty() ? "{ " : ", ") + std::to_string(first) +
            (last > first ? "-" + std::to_string(last) : "");
  }
  return text + " }";
}

// Chosen by monads, object 3 is deleted and made again under its id_d on
// other monads before its unit: it is written and listed exactly when one
// of its new monads lies in the statement's set. Random sets (seeded), for
// each range type.
TEST(LaterUnits, AnObjectMadeAgainIsWrittenWhileAMonadOfItIsInTheStatementsSet) {
  std::mt19937 random(103);
  const char* const range_types[] = {"", "WITH SINGLE RANGE OBJECTS ",
                                     "WITH SINGLE MONAD OBJECTS "};
  int written = 0;
  const int rounds = 24;
  for (int round = 0; round < rounds; ++round) {
    const int kind = round % 3;
    std::set<int> chosen = {1, 2, 3, 4};
    for (int m = 5; m <= 30; ++m) {
      if (random() % 4 == 0) chosen.insert(m);
    }
    std::set<int> moved;
    if (kind == 0) {
      while (moved.empty()) {
        for (int m = 3; m <= 30; ++m) {
          if (random() % 6 == 0) moved.insert(m);
        }
      }
    } else {
      const int first = 3 + static_cast<int>(random() % 28);
      const int last = kind == 1 ? first + static_cast<int>(random() % (31 - first)) : first;
      for (int m = first; m <= last; ++m) moved.insert(m);
    }
    bool meets = false;
    for (int m : moved) meets = meets || chosen.count(m) > 0;
    SCOPED_TRACE(std::string(range_types[kind]) + "UPDATE OBJECTS BY MONADS = " +
                 setText(chosen) + ", object 3 made again at " + setText(moved));
    FreshEngine b;
    Interleaved a(b, "");
    ASSERT_TRUE(a.setUp(std::string("CREATE OBJECT TYPE ") + range_types[kind] +
                        "[x f : INTEGER;] GO " + fourObjects("x", "f := 1;")))
        << a.said();
    bool compiler = true;
    EXPECT_TRUE(a.run("DELETE OBJECTS BY ID_DS = 3 [x] GO CREATE OBJECT FROM MONADS = " +
                          setText(moved) + " WITH ID_D = 3 [x f := 1;] GO",
                      "UPDATE OBJECTS BY MONADS = " + setText(chosen) + " [x f := 7;] GO",
                      compiler) &&
                compiler)
        << a.said();
    ASSERT_TRUE(a.changed());
    const std::vector<std::string> listed =
        meets ? std::vector<std::string>{"1", "2", "3", "4"} : std::vector<std::string>{"1", "2", "4"};
    EXPECT_EQ(a.answered(), listed);
    EXPECT_EQ(b.client("SELECT object_id_d || ':' || vex_f FROM x_objects ORDER BY 1"),
              std::string("1:7\n2:7\n3:") + (meets ? "7" : "1") + "\n4:7\n");
    written += meets ? 1 : 0;
  }
  // Both outcomes were met.
  EXPECT_GT(written, 0);
  EXPECT_LT(written, rounds);
}

}  // namespace
