// One valid example of every statement of the grammar (the topographic
// query aside), run in order on one database: each must succeed, except
// INSERT MONADS and DELETE MONADS, which are refused as not implemented.
// The list of statements is read from the grammar itself, so a statement
// added there without an example here fails the test.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "fresh_engine.h"

namespace {

// Checks a table of statement examples in two ways. The first test compares the rule names in the
// table with those a regular expression finds in the grammar file, so neither side can gain or
// lose a statement unnoticed. The second sends the texts through one engine, top to bottom, and
// checks the database result and the compiler result of each. The rows share that engine's state,
// so a new row has to stand after whatever creates what it names and before whatever drops it.
const std::string kGrammar = std::string(TEST_SOURCE_DIR) + "/../../korpex/grammars/mql.y";

struct Example {
  // Has to equal the grammar's own rule name, letter for letter, since the two sets are compared
  // as strings.
  const char* rule;
  const char* text;      // "@" stands for the test's folder
  bool not_implemented;  // refused in the weed step
};

// In the order they run; each leaves what the next ones need.
const Example kExamples[] = {
    {"create_enumeration_statement", "CREATE ENUMERATION pos = { DEFAULT noun, verb } GO", false},
    {"update_enumeration_statement", "UPDATE ENUMERATION pos = { ADD adj = 7 } GO", false},
    {"create_object_type_statement",
     "CREATE OBJECT TYPE [word surface : STRING FROM SET; p : pos; n : "
     "INTEGER;] GO",
     false},
    {"update_object_type_statement", "UPDATE OBJECT TYPE [word ADD m : INTEGER;] GO", false},
    {"create_indexes_statement", "CREATE INDEXES ON OBJECT TYPE [word] GO", false},
    {"drop_indexes_statement", "DROP INDEXES ON OBJECT TYPES [ALL] GO", false},
    {"begin_transaction_statement", "BEGIN TRANSACTION GO", false},
    {"create_object_from_monads_statement",
     "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [word surface := \"in\"; "
     "n := 4;] GO",
     false},
    {"commit_transaction_statement", "COMMIT TRANSACTION GO", false},
    {"create_object_from_id_ds_statement", "CREATE OBJECT FROM ID_DS = 1 [word n := 2;] GO", false},
    {"create_objects_statement",
     "CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = { 2 } "
     "[surface := "
     "\"principio\";] CREATE OBJECT FROM MONADS = { 3 } [] GO",
     false},
    {"update_objects_by_monads_statement", "UPDATE OBJECTS BY MONADS = { 1-2 } [word n := 5;] GO",
     false},
    {"update_objects_by_id_ds_statement", "UPDATE OBJECT BY ID_D = 1 [word p := verb;] GO", false},
    {"get_features_statement", "GET FEATURES surface, p FROM OBJECTS WITH ID_DS = 1 [word] GO",
     false},
    {"get_set_from_feature_statement", "GET SET FROM FEATURE surface [word] GO", false},
    {"get_monads_statement", "GET MONADS FROM OBJECTS WITH ID_DS = 1 [word] GO", false},
    {"select_objects_at_statement", "SELECT OBJECTS AT MONAD = 1 [word] GO", false},
    {"select_objects_having_monads_in_statement",
     "SELECT OBJECTS HAVING MONADS IN { 1-3 } [ALL] GO", false},
    {"get_objects_having_monads_in_statement",
     "GET OBJECTS HAVING MONADS IN { 1-3 } [word GET surface] GO", false},
    {"get_aggregate_features_statement",
     "GET AGGREGATE FEATURES SUM(n), COUNT(p = verb) FROM OBJECTS IN ALL "
     "[word] GO",
     false},
    {"select_object_types_statement", "SELECT OBJECT TYPES GO", false},
    {"select_features_statement", "SELECT FEATURES FROM OBJECT TYPE [word] GO", false},
    {"select_enumerations_statement", "SELECT ENUMERATIONS GO", false},
    {"select_enumeration_constants_statement", "SELECT ENUMERATION CONSTANTS FROM pos GO", false},
    {"select_object_types_which_use_enum_statement", "SELECT OBJECT TYPES USING ENUMERATION pos GO",
     false},
    {"select_min_m_statement", "SELECT MIN_M GO", false},
    {"select_max_m_statement", "SELECT MAX_M GO", false},
    {"create_monad_set_statement", "CREATE MONAD SET ms WITH MONADS = { 1-3, 7 } GO", false},
    {"update_monad_set_statement", "UPDATE MONAD SET ms DIFFERENCE { 2 } GO", false},
    {"create_segment_statement", "CREATE SEGMENT seg RANGE = 1 - 10 GO", false},
    {"select_monad_sets_statement", "SELECT MONAD SETS GO", false},
    {"get_monad_sets_statement", "GET MONAD SETS ms, seg GO", false},
    {"monad_set_calculation_statement",
     "MONAD SET CALCULATION { 1-5 } UNION { 9 } INTERSECT { 3-9 } GO", false},
    {"drop_monad_set_statement", "DROP MONAD SET ms GO", false},
    {"insert_monads_statement", "INSERT MONADS = { 1-3 } GO", true},
    {"delete_monads_statement", "DELETE MONADS = { 1-3 } GO", true},
    {"delete_objects_by_monads_statement", "DELETE OBJECTS BY MONADS = { 3 } [word] GO", false},
    {"delete_objects_by_id_ds_statement", "DELETE OBJECTS BY ID_DS = 1 [word] GO", false},
    {"abort_transaction_statement", "BEGIN TRANSACTION GO ABORT TRANSACTION GO", false},
    {"drop_object_type_statement", "DROP OBJECT TYPE [word] GO", false},
    {"drop_enumeration_statement", "DROP ENUMERATION pos GO", false},
    {"vacuum_database_statement", "VACUUM DATABASE ANALYZE GO", false},
    {"create_database_statement", "CREATE DATABASE '@/other.db' GO", false},
    {"initialize_database_statement", "INITIALIZE DATABASE '@/blank.db' GO", false},
    {"use_statement", "USE DATABASE '@/other.db' GO", false},
    {"drop_database_statement", "DROP DATABASE '@/blank.db' GO", false},
    {"quit_statement", "QUIT", false},
};

// The statement rules the grammar offers (the right-hand sides of
// statement_by_itself), but the topographic query's.
std::set<std::string> grammarStatements() {
  // If the file cannot be opened, the text stays empty and no rule is found; the comparison with
  // the examples then fails, so a wrong path does not pass silently.
  std::ifstream in(kGrammar);
  // The extra parentheses around the first iterator matter: without them this line would declare a
  // function named text instead of a string.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Captures the one word before "(S)". From "statement_by_itself(A) ::= use_statement(S)." it
  // takes "use_statement". The match is literal about spacing and about the labels A and S, so a
  // rule laid out differently in the grammar would not be seen.
  const std::regex rule("statement_by_itself\\(A\\) ::= (\\w+)\\(S\\)\\.");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), rule), end; it != end; ++it) {
    names.insert((*it)[1]);
  }
  // Erasing a name that is not there does nothing, so if this rule were renamed in the grammar,
  // the new name would stay in the set and be reported as lacking an example.
  names.erase("select_statement");
  return names;
}

TEST(AllStatements, EveryStatementOfTheGrammarHasOneExample) {
  const std::set<std::string> grammar = grammarStatements();
  std::set<std::string> examples;
  // insert gives false in second when the name is already there, so two rows for one rule are
  // reported by name.
  for (const Example& e : kExamples) EXPECT_TRUE(examples.insert(e.rule).second) << e.rule;
  // Equality works both ways: it catches a grammar rule without an example and an example whose
  // rule the grammar no longer has.
  EXPECT_EQ(examples, grammar);
}

// The table's order carries the dependencies. For instance, word has a feature of type pos, so pos
// is created before word and dropped after it, and blank.db is dropped only once USE has moved the
// engine to other.db. EXPECT lets the loop go on after a failure, so one broken row can make later
// ones fail too; look at the first one reported.
TEST(AllStatements, EachExampleRuns) {
  dbtest::FreshEngine engine;
  for (const Example& e : kExamples) {
    std::string text = e.text;
    const std::string dir = engine.dir().path();
    // The search resumes behind the inserted path, so an "@" in the folder's own name is not
    // replaced again, which would never end. With the folder "/tmp/x", the "@" at index 17 of the
    // CREATE DATABASE text becomes six characters and the search goes on from index 23.
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
      text.replace(at, 1, dir);
      at += dir.size();
    }
    // There are two outcomes to read: the return value is the database's, while engine.compiler
    // tells whether the statement passed the compiler's checks. A compiler error alone leaves the
    // return value true.
    const bool bDBResult = engine.run(text, false);
    if (e.not_implemented) {
      EXPECT_TRUE(bDBResult) << e.rule;
      EXPECT_FALSE(engine.compiler) << e.rule;
      // The whole text is compared because its first line names the stage: a refusal from any
      // stage but weeding would read differently and fail here.
      EXPECT_EQ(engine->getCompilerError(),
                "Weeding failed with compiler error\nNot implemented yet.\n")
          << e.rule;
    } else {
      // Either result may be the one that failed, so both error texts are printed.
      EXPECT_TRUE(bDBResult && engine.compiler)
          << e.rule << ": " << engine->getCompilerError() << engine->getDBError();
    }
  }
}

}  // namespace
