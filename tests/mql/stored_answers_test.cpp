// Answers that must agree with what the file holds: each row builds a small
// database with MQL, may change the file behind the engine's back with the
// sqlite3 client, then asks one question and checks what the user is shown
// (the printed answer, or the error text of a refused statement).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fresh_engine.h"

namespace {

struct AnswerCase {
  const char* name;
  const char* setup;     // MQL run first; every statement must succeed
  const char* sql;       // then SQL through the sqlite3 client ("" for none)
  const char* question;  // then this MQL, on the same engine
  bool succeeds;         // the question's database and compiler flags
  const char* shown;     // a text the printed answer or the error must hold
  const char* hidden;    // a text neither may hold ("" for none)
};

std::ostream& operator<<(std::ostream& os, const AnswerCase& c) { return os << c.name; }

const std::vector<AnswerCase>& cases() {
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

      // --- DROP OBJECT TYPE and the monad bounds ---

      // --- the id sequence of enumerations and object types ---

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

class StoredAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(StoredAnswers, AgreeWithTheFile) {
  const AnswerCase& c = GetParam();
  dbtest::FreshEngine db;
  ASSERT_TRUE(db.run(c.setup, false)) << db->getDBError();
  ASSERT_TRUE(db.compiler) << db->getCompilerError();
  db.written();
  if (*c.sql != '\0') db.client(c.sql);
  const bool ok = db.run(c.question) && db.compiler;
  const std::string shown = db.written() + db->getDBError() + db->getCompilerError();
  EXPECT_EQ(ok, c.succeeds) << shown;
  EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
  if (*c.hidden != '\0') EXPECT_EQ(shown.find(c.hidden), std::string::npos) << shown;
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StoredAnswers);
INSTANTIATE_TEST_SUITE_P(Rows, StoredAnswers, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
