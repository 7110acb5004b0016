// Answers that must agree with what the file holds: each row builds a small
// database with MQL, may change the file behind the engine's back with the
// sqlite3 client, then asks one question and checks what the user is shown
// (the printed answer, or the error text of a refused statement).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fresh_engine.h"

namespace {

// One row of the table, filled by position, so the order of the members matters. The trailing ones
// have defaults, and a row may stop after hidden. The pointers are not owned: they refer to
// literals or to texts kept by bulkWithIdDs().
struct AnswerCase {
  const char* name;
  const char* setup;     // MQL run first; every statement must succeed
  // Brings the file into a state that MQL alone would take long to reach. With sequence_1 set to
  // 32766, the next enumeration takes 32767 and gets the id 32767 * 65536 = 2147418112, the
  // largest allowed; the creation after it is refused.
  const char* sql;       // then SQL through the sqlite3 client ("" for none)
  const char* question;  // then this MQL, on the same engine
  // A single flag for both: true only if neither the database nor the compiler reported a failure.
  // A refused row does not say which of the two it was.
  bool succeeds;         // the question's database and compiler flags
  // Searched for as a substring, so a count is written with its column bar and a space. With spans
  // {1-2} and {50-60}, asking for { 1-60 } contains both and shows "| 2 ", while { 40-70 }
  // contains only the second and shows "| 1 ".
  const char* shown;     // a text the printed answer or the error must hold
  const char* hidden;    // a text neither may hold ("" for none)
  // Then, on the same engine, this MQL (every statement must succeed), and
  // SQL through the sqlite3 client: what both print must hold then_shows.
  const char* then = "";
  // Looks at the tables directly, past anything the engine remembers. After type w is dropped,
  // only the s objects at 3 and 4 are left, so min_m and max_m must hold 3 and 4, although w had
  // an object reaching to 10.
  const char* then_sql = "";
  // One substring over the whole output, so several lines are checked together and in order:
  // "w=0\nnext=10\n" says that the refused bulk left no object behind and that the sequence still
  // stands at 10.
  const char* then_shows = "";
  // Last in the struct although it is used first, when the database is made; a row that sets it
  // must spell out all the members before it.
  const char* key = "";  // the database's key ("" for a plain file)
};

// gtest prints a parameter through this operator; without it a failing row would be shown as raw
// bytes and not by its name.
std::ostream& operator<<(std::ostream& os, const AnswerCase& c) { return os << c.name; }

// A bulk CREATE OBJECTS of type w with `count` entries WITH ID_D first,
// first + step, ...; the text lives as long as the table.
const char* bulkWithIdDs(int first, int step, int count) {
  // Holds pointers to strings, not strings, because a growing vector moves its elements: a short
  // string keeps its characters inside itself, and a c_str() handed out earlier would then dangle.
  // The strings themselves stay where they are.
  static std::vector<std::unique_ptr<std::string>> texts;
  std::string text = "CREATE OBJECTS WITH OBJECT TYPE [w]";
  for (int n = 0; n < count; ++n) {
    // Entry n lies at monad n + 1 and gets the id_d first + n * step. With (1000, 1000, 250) the
    // 200th entry (n = 199) has 200000 and the 201st has 201000, the two sides of the boundary
    // tested below. With (1, 2, 600) the id_ds are the odd numbers 1 to 1199, so a held 500 falls
    // between 499 and 501.
    text += " CREATE OBJECT FROM MONADS = {" + std::to_string(n + 1) +
            "} WITH ID_D = " + std::to_string(first + n * step) + " [n := 1;]";
  }
  texts.push_back(std::make_unique<std::string>(text + " GO"));
  return texts.back()->c_str();
}

// The table is built on the first call and lives until the program ends, so the reference may be
// kept. Building it inside a function also avoids depending on the order in which global objects
// are initialised.
const std::vector<AnswerCase>& cases() {
  // Two results are worth tracing. In BulkGivesNoNewIdDThatAnEntryWasGiven the type already holds
  // 1 and an entry claims 3, so the two entries without an id_d must get 2 and 4. In the rows with
  // the trigger, object 1 is deleted before object 2 is refused; that deletion stands, so the
  // lowest monad moves from 1 to 5, where object 2 begins.
  static const std::vector<AnswerCase> all = {
      // --- GET AGGREGATE FEATURES ... USING MONAD FEATURE ---
      // Words at monads 1-5 whose span reaches past them ({1-2}, {50-60}):
      // each counts as SELECT ... WHERE [word PART_OF(span, substrate)]
      // finds it.
      {"AggregateCountsASpanPastTheLastMonad",
       "CREATE OBJECT TYPE [word span : SET OF MONADS;] GO "
       "CREATE OBJECT FROM MONADS = {1} [word span := {1-2};] GO "
       "CREATE OBJECT FROM MONADS = {2-5} [word span := {50-60};] GO",
       "",
       "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS IN { 1-60 } "
       "USING MONAD FEATURE span [word] GO",
       true, "| 2 ", ""},
      {"AggregateCountsASpanWhollyPastTheMonads",
       "CREATE OBJECT TYPE [word span : SET OF MONADS;] GO "
       "CREATE OBJECT FROM MONADS = {1} [word span := {1-2};] GO "
       "CREATE OBJECT FROM MONADS = {2-5} [word span := {50-60};] GO",
       "",
       "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS IN { 40-70 } "
       "USING MONAD FEATURE span [word] GO",
       true, "| 1 ", ""},
      {"AggregateCountsASetWithAGapPastTheMonads",
       "CREATE OBJECT TYPE [phrase other : SET OF MONADS;] GO "
       "CREATE OBJECT FROM MONADS = {1-5} [phrase other := {1-3, 7};] GO",
       "",
       "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS IN { 1-7 } "
       "USING MONAD FEATURE other [phrase] GO",
       true, "| 1 ", ""},
      {"AggregateCountsTheFirstSpanThatReachesPast",
       "CREATE OBJECT TYPE [word span : SET OF MONADS;] GO "
       "CREATE OBJECT FROM MONADS = {1} [word span := {3-8};] GO "
       "CREATE OBJECT FROM MONADS = {2-5} [word span := {20-30};] GO",
       "",
       "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS IN { 1-10 } "
       "USING MONAD FEATURE span [word] GO",
       true, "| 1 ", ""},

      // --- bulk CREATE OBJECTS and an id_d already held ---
      {"BulkRefusesAnIdDAnotherTypeHolds",
       "CREATE OBJECT TYPE [v] GO CREATE OBJECT TYPE [w n : integer;] GO "
       "CREATE OBJECT FROM MONADS = {1} WITH ID_D = 10 [v] GO",
       "",
       "CREATE OBJECTS WITH OBJECT TYPE [w] "
       "CREATE OBJECT FROM MONADS = {3} [n := 1;] "
       "CREATE OBJECT FROM MONADS = {5-6} WITH ID_D = 10 [n := 2;] GO",
       false, "Object with id_d 10 exists already.  Cannot create new object with same id_d.",
       "", "",
       "SELECT 'w=' || count(*) FROM w_objects; SELECT 'next=' || sequence_value FROM sequence_0;",
       "w=0\nnext=10\n"},
      {"BulkInsideBeginRefusesAHeldIdDAndKeepsNothingOfItself",
       "CREATE OBJECT TYPE [v] GO CREATE OBJECT TYPE [w n : integer;] GO "
       "CREATE OBJECT FROM MONADS = {1} WITH ID_D = 10 [v] GO",
       "",
       "BEGIN TRANSACTION GO CREATE OBJECTS WITH OBJECT TYPE [w] "
       "CREATE OBJECT FROM MONADS = {3} [n := 1;] "
       "CREATE OBJECT FROM MONADS = {5-6} WITH ID_D = 10 [n := 2;] GO",
       false, "Object with id_d 10 exists already.", "", "COMMIT TRANSACTION GO",
       "SELECT 'w=' || count(*) FROM w_objects; SELECT 'next=' || sequence_value FROM sequence_0;",
       "w=0\nnext=10\n"},
      {"BulkRefusesAnIdDItGivesTwice",
       "CREATE OBJECT TYPE HAVING UNIQUE FIRST MONADS [w n : integer;] GO", "",
       "CREATE OBJECTS WITH OBJECT TYPE [w] "
       "CREATE OBJECT FROM MONADS = {3} WITH ID_D = 20 [n := 1;] "
       "CREATE OBJECT FROM MONADS = {5} WITH ID_D = 20 [n := 2;] GO",
       false, "Object with id_d 20 exists already.", "", "",
       "SELECT 'w=' || count(*) FROM w_objects;", "w=0\n"},
      // An id_d another type holds at the edges of what the check asks
      // together: the first and last of a run of consecutive id_ds, and the
      // last and first of two SELECTs of far-apart ones (200 to each).
      {"BulkRefusesTheFiveHundredthOfItsIdDs",
       "CREATE OBJECT TYPE [v] GO CREATE OBJECT TYPE [w n : integer;] GO "
       "CREATE OBJECT FROM MONADS = {1} WITH ID_D = 500 [v] GO",
       "", bulkWithIdDs(1, 1, 600), false, "Object with id_d 500 exists already.", "", "",
       "SELECT 'w=' || count(*) FROM w_objects;", "w=0\n"},
      {"BulkRefusesTheFirstOfItsIdDs",
       "CREATE OBJECT TYPE [v] GO CREATE OBJECT TYPE [w n : integer;] GO "
       "CREATE OBJECT FROM MONADS = {1} WITH ID_D = 1 [v] GO",
       "", bulkWithIdDs(1, 1, 600), false, "Object with id_d 1 exists already.", "", "",
       "SELECT 'w=' || count(*) FROM w_objects;", "w=0\n"},
      {"BulkRefusesTheLastOfItsIdDs",
       "CREATE OBJECT TYPE [v] GO CREATE OBJECT TYPE [w n : integer;] GO "
       "CREATE OBJECT FROM MONADS = {1} WITH ID_D = 600 [v] GO",
       "", bulkWithIdDs(1, 1, 600), false, "Object with id_d 600 exists already.", "", "",
       "SELECT 'w=' || count(*) FROM w_objects;", "w=0\n"},
      {"BulkRefusesTheTwoHundredthOfItsFarApartIdDs",
       "CREATE OBJECT TYPE [v] GO CREATE OBJECT TYPE [w n : integer;] GO "
       "CREATE OBJECT FROM MONADS = {1} WITH ID_D = 200000 [v] GO",
       "", bulkWithIdDs(1000, 1000, 250), false, "Object with id_d 200000 exists already.", "",
       "", "SELECT 'w=' || count(*) FROM w_objects;", "w=0\n"},
      {"BulkRefusesTheTwoHundredAndFirstOfItsFarApartIdDs",
       "CREATE OBJECT TYPE [v] GO CREATE OBJECT TYPE [w n : integer;] GO "
       "CREATE OBJECT FROM MONADS = {1} WITH ID_D = 201000 [v] GO",
       "", bulkWithIdDs(1000, 1000, 250), false, "Object with id_d 201000 exists already.", "",
       "", "SELECT 'w=' || count(*) FROM w_objects;", "w=0\n"},
      {"BulkOnAKeyedFileRefusesTheLastOfItsIdDs",
       "CREATE OBJECT TYPE [v] GO CREATE OBJECT TYPE [w n : integer;] GO "
       "CREATE OBJECT FROM MONADS = {1} WITH ID_D = 600 [v] GO",
       "", bulkWithIdDs(1, 1, 600), false, "Object with id_d 600 exists already.", "",
       "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS IN { 1-600 } [w] GO", "", "| 0 ",
       "Kx7#p2q"},
      // Id_ds between the given ones are no clash.
      {"BulkTakesIdDsAroundOneAnotherTypeHolds",
       "CREATE OBJECT TYPE [v] GO CREATE OBJECT TYPE [w n : integer;] GO "
       "CREATE OBJECT FROM MONADS = {1} WITH ID_D = 500 [v] GO",
       "", bulkWithIdDs(1, 2, 600), true, "| 600 ", "", "",
       "SELECT 'w=' || count(*) FROM w_objects;", "w=600\n"},
      {"BulkGivesNoNewIdDThatAnEntryWasGiven",
       "CREATE OBJECT TYPE HAVING UNIQUE FIRST MONADS [w n : integer;] GO "
       "CREATE OBJECT FROM MONADS = {1} [w] GO",
       "",
       "CREATE OBJECTS WITH OBJECT TYPE [w] "
       "CREATE OBJECT FROM MONADS = {3} WITH ID_D = 3 [n := 1;] "
       "CREATE OBJECT FROM MONADS = {5} [n := 2;] "
       "CREATE OBJECT FROM MONADS = {7} [n := 3;] GO",
       true, "| 3 ", "", "",
       "SELECT group_concat(object_id_d, ',') FROM (SELECT object_id_d FROM w_objects ORDER BY 1);",
       "1,2,3,4\n"},

      // --- DROP OBJECT TYPE and the monad bounds ---
      {"DropObjectTypeRecomputesTheBounds",
       "CREATE OBJECT TYPE [w] GO CREATE OBJECT TYPE [s] GO "
       "CREATE OBJECT FROM MONADS = {1-2} [w] GO CREATE OBJECT FROM MONADS = {9-10} [w] GO "
       "CREATE OBJECT FROM MONADS = {3} [s] GO CREATE OBJECT FROM MONADS = {4} [s] GO "
       "DELETE OBJECTS BY ID_DS = 1 [w] GO DROP OBJECT TYPE [w] GO",
       "", "SELECT ALL OBJECTS WHERE [s LAST] GO", true, "[ s 4 { 4 }", "", "",
       "SELECT min_m FROM min_m; SELECT max_m FROM max_m;", "3\n4\n"},
      {"DropObjectTypeInsideBeginRecomputesTheBounds",
       "CREATE OBJECT TYPE [w] GO CREATE OBJECT TYPE [s] GO "
       "CREATE OBJECT FROM MONADS = {1-2} [w] GO CREATE OBJECT FROM MONADS = {9-10} [w] GO "
       "CREATE OBJECT FROM MONADS = {3} [s] GO CREATE OBJECT FROM MONADS = {4} [s] GO",
       "",
       "BEGIN TRANSACTION GO DROP OBJECT TYPE [w] GO "
       "SELECT ALL OBJECTS WHERE [s FIRST] GO COMMIT TRANSACTION GO",
       true, "[ s 3 { 3 }", "", "", "SELECT min_m FROM min_m; SELECT max_m FROM max_m;",
       "3\n4\n"},
      {"DropOfTheLastTypeWithObjectsEmptiesTheBounds",
       "CREATE OBJECT TYPE [w] GO CREATE OBJECT TYPE [s] GO "
       "CREATE OBJECT FROM MONADS = {1-2} [w] GO",
       "", "DROP OBJECT TYPE [w] GO SELECT MIN_M GO", true, "2100000000", "", "",
       "SELECT max_m FROM max_m;", "0\n"},
      {"DeleteFailingPartWayRecomputesTheBoundsOfWhatItDeleted",
       "CREATE OBJECT TYPE [w] GO CREATE OBJECT FROM MONADS = {1-2} [w] GO "
       "CREATE OBJECT FROM MONADS = {5-6} [w] GO CREATE OBJECT FROM MONADS = {9-10} [w] GO",
       "CREATE TRIGGER keep BEFORE DELETE ON w_objects WHEN old.object_id_d = 2 "
       "BEGIN SELECT RAISE(ABORT, 'kept'); END;",
       "DELETE OBJECTS BY ID_DS = 1, 2 [w] GO", false, "kept", "",
       "SELECT ALL OBJECTS WHERE [w FIRST] GO", "", "[ w 2 { 5-6 }"},
      {"DeleteFailingPartWayInsideBeginRecomputesTheBounds",
       "CREATE OBJECT TYPE [w] GO CREATE OBJECT FROM MONADS = {1-2} [w] GO "
       "CREATE OBJECT FROM MONADS = {5-6} [w] GO CREATE OBJECT FROM MONADS = {9-10} [w] GO",
       "CREATE TRIGGER keep BEFORE DELETE ON w_objects WHEN old.object_id_d = 2 "
       "BEGIN SELECT RAISE(ABORT, 'kept'); END;",
       "BEGIN TRANSACTION GO DELETE OBJECTS BY ID_DS = 1, 2 [w] GO", false, "kept", "",
       "COMMIT TRANSACTION GO", "SELECT 'min_m=' || min_m FROM min_m;", "min_m=5\n"},

      // --- the id sequence of enumerations and object types ---
      {"EnumerationIdsRunOutWithoutWrapping",
       "CREATE ENUMERATION prima = { DEFAULT a1, a2 } GO",
       "UPDATE sequence_1 SET sequence_value = 32767",
       "CREATE ENUMERATION neg = { x1 } GO", false,
       "the id sequence of object types and enumerations has passed the largest id 2147418112",
       "", "",
       "SELECT group_concat(enum_name) FROM enumerations; "
       "SELECT 'seq=' || sequence_value FROM sequence_1;",
       "prima\nseq=32767\n"},
      {"AWrappedIdNeverTakesAnOlderEnumerations",
       "CREATE ENUMERATION prima = { DEFAULT a1, a2 } GO",
       "UPDATE sequence_1 SET sequence_value = 32768",
       "CREATE ENUMERATION wrap = { DEFAULT z1, z2, z3 } GO", false, "has passed the largest id",
       "", "",
       "SELECT group_concat(enum_value_name || is_default) FROM "
       "(SELECT * FROM enumeration_constants ORDER BY enum_value_name);",
       "a1Y,a2N\n"},
      {"ObjectTypeIdsRunOutWithoutWrapping", "CREATE OBJECT TYPE [w] GO",
       "UPDATE sequence_1 SET sequence_value = 32767", "CREATE OBJECT TYPE [t] GO", false,
       "has passed the largest id 2147418112", "", "CREATE OBJECT FROM MONADS = {1} [w] GO",
       "SELECT group_concat(name) FROM sqlite_master WHERE name LIKE '%_objects'; "
       "SELECT 'seq=' || sequence_value FROM sequence_1;",
       "w_objects\nseq=32767\n"},
      {"TheLastIdIsGivenThenCreationIsRefusedInsideBegin", "",
       "UPDATE sequence_1 SET sequence_value = 32766",
       "BEGIN TRANSACTION GO CREATE ENUMERATION ultima = { u1 } GO "
       "CREATE OBJECT TYPE [t] GO",
       false, "has passed the largest id", "", "COMMIT TRANSACTION GO",
       "SELECT enum_name || '=' || enum_id FROM enumerations; "
       "SELECT 'types=' || count(*) FROM object_types; "
       "SELECT 'seq=' || sequence_value FROM sequence_1;",
       "ultima=2147418112\ntypes=0\nseq=32767\n"},

      // --- a value that names no constant ---
      // green moved from 2 to 10: the value 2 the word holds is shown as
      // its number, as GET FEATURES shows it.
      {"UnnamedValueInSelect",
       "CREATE ENUMERATION colour = { red = 1, green = 2, blue = 3 } GO "
       "CREATE OBJECT TYPE [word c : colour; lc : LIST OF colour;] GO "
       "CREATE OBJECT FROM MONADS = {1} [word c := green; lc := (red, green, blue);] GO "
       "UPDATE ENUMERATION colour = { UPDATE green = 10 } GO",
       "",
       "SELECT ALL OBJECTS IN { 1 } WHERE [word GET c, lc] GO", true,
       "(c=\"2\",lc=\" red 2 blue \")", ""},
      {"UnnamedValueInGetObjectsHavingMonadsIn",
       "CREATE ENUMERATION colour = { red = 1, green = 2, blue = 3 } GO "
       "CREATE OBJECT TYPE [word c : colour; lc : LIST OF colour;] GO "
       "CREATE OBJECT FROM MONADS = {1} [word c := green; lc := (red, green, blue);] GO "
       "UPDATE ENUMERATION colour = { UPDATE green = 10 } GO",
       "",
       "GET OBJECTS HAVING MONADS IN { 1 } [word GET c, lc] GO", true,
       "(c=\"2\",lc=\" red 2 blue \")", ""},

  };
  return all;
}

// Has no state of its own: each row makes its own database in the test body, so rows can run alone
// or in any order.
class StoredAnswers : public ::testing::TestWithParam<AnswerCase> {};

// Runs a row in the order its members tell: setup, change through the client, question, follow-up.
// All of it happens on one engine, so whatever the engine remembers from setup is still there when
// the question comes and must not win over the file.
TEST_P(StoredAnswers, AgreeWithTheFile) {
  const AnswerCase& c = GetParam();
  dbtest::FreshEngine db(kOutputConsole, c.key);
  // An assertion and not an expectation: after a failed setup the question would be put to a
  // different database, and its answer would mean nothing.
  ASSERT_TRUE(db.run(c.setup, false)) << db->getDBError();
  ASSERT_TRUE(db.compiler) << db->getCompilerError();
  // The output of setup is taken and dropped here, so that a count printed while building the
  // database cannot pass for the answer to the question.
  db.written();
  // Runs while the engine has the database open, which is the point of these rows: the engine is
  // not told of the change.
  if (*c.sql != '\0') db.client(c.sql);
  // run() gives the database flag and db.compiler the other; both must be true for the question to
  // count as answered.
  const bool ok = db.run(c.question) && db.compiler;
  // The answer and both error texts are joined, so a row can name its text without saying where it
  // appears. It also serves as the failure message of the checks below.
  const std::string shown = db.written() + db->getDBError() + db->getCompilerError();
  EXPECT_EQ(ok, c.succeeds) << shown;
  EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
  // The guard is needed because an empty text is found at position 0 of any string, which would
  // make the check fail.
  if (*c.hidden != '\0') {
    EXPECT_EQ(shown.find(c.hidden), std::string::npos) << shown;
  }
  // Rows whose question opened a transaction and was refused inside it commit here. The client is
  // a separate connection and would not see uncommitted changes, so this has to run before
  // then_sql.
  if (*c.then != '\0') {
    EXPECT_TRUE(db.run(c.then) && db.compiler) << db->getDBError() << db->getCompilerError();
  }
  // Read before the client runs, so that the output of the MQL follow-up comes first and that of
  // the SQL after it.
  std::string after = db.written();
  if (*c.then_sql != '\0') after += db.client(c.then_sql);
  // Rows without a follow-up pass here, since an empty then_shows is found in any text, even an
  // empty one.
  EXPECT_NE(after.find(c.then_shows), std::string::npos) << after;
}

// gtest reports a parameterized suite that is never instantiated as a failure; this line waives
// that for StoredAnswers.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StoredAnswers);
// ValuesIn copies the rows, but the copies share the text pointers, so the texts must outlive the
// test run. Literals do, and so do the strings bulkWithIdDs() keeps in its static vector.
INSTANTIATE_TEST_SUITE_P(Rows, StoredAnswers, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                           // The row's name becomes the last part of the test name and can be used
                           // in a filter. gtest accepts only letters, digits and underscores here,
                           // and each name must be unique within the table.
                           return std::string(info.param.name);
                         });

}  // namespace
