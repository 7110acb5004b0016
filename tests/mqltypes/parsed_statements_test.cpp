// Object-type and index statements, monad-set literals and WITH MAX RANGE as
// the parser builds them from MQL text, run through their steps on a real
// database; and what a syntax error leaves on the parser's stack is freed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mql_env_fixture.h"
#include "mql_execution_environment.h"
#include "mql_index_statements.h"
#include "mql_object_type_statements.h"
#include "mql_parser.h"
#include "mql_scanner.h"
#include "mql_statement.h"

namespace {

using mqltest::EnvOnFreshDatabase;

// Each test passes MQL text to run, which parses it in the fixture's environment and then takes
// the resulting statement through weed, symbol, type, monads and exec. The result is the name of
// the first step that did not pass, with "parse" for a syntax error. Tests then read the messages
// from the fixture and the stored catalogue through a separate client. Several runs in one test
// share a database, so later texts build on what earlier ones created, while the environment is
// cleaned before each parse.
class ParsedStatements : public ::testing::Test {
 protected:
  // Parses one statement text (its GO included) and runs the statement's
  // steps; the first step that does not pass, or "passed".
  std::string run(const std::string& text) {
    MQLExecEnv* env = fixture.env();
    env->clean();
    // The text is copied into a member because the environment still holds the scanner and the
    // statement after this function has returned.
    m_text = text;
    env->m_pScanner = new MQLScanner(m_text);
    if (parseStatementText(env) != 0) return "parse";
    Statement* statement = env->m_pStatement;
    if (statement == nullptr) return "nothing built";
    bool bResult = true;
    statement->weed(bResult);
    if (!bResult) return "weed";
    if (!statement->symbol(bResult)) return "symbol: database";
    if (!bResult) return "symbol";
    if (!statement->type(bResult)) return "type: database";
    if (!bResult) return "type";
    if (!statement->monads(bResult)) return "monads: database";
    if (!bResult) return "monads";
    return statement->exec() ? "passed" : "exec: database";
  }
  std::string client(const std::string& sql) { return fixture.fresh().client(sql); }

  EnvOnFreshDatabase fixture;
  std::string m_text;
};

TEST_F(ParsedStatements, CreateObjectTypeWithEveryWrittenType) {
  fixture.createEnum("pos", {{"noun", 1}, {"verb", 2}});
  // One declaration for each way of writing a type, with and without defaults. IF NOT EXISTS on a
  // name that is not taken has to create the type as usual.
  ASSERT_EQ(run("CREATE OBJECT TYPE IF NOT EXISTS WITH SINGLE RANGE OBJECTS "
                "HAVING UNIQUE FIRST AND LAST MONADS [Word "
                "i : INTEGER WITH INDEX; d : ID_D DEFAULT 7; s : STRING(12) FROM SET; "
                "a : ASCII WITHOUT INDEX DEFAULT \"x\"; p : pos DEFAULT verb; "
                "lp : LIST OF pos; li : LIST OF INTEGER; ld : LIST OF ID_D; "
                "m : SINGLE MONAD SET OF MONADS DEFAULT { 4, 1-2 }; c : INTEGER COMPUTED; ] GO"),
            "passed")
      << fixture.takeErrors() << fixture.db().errorMessage();
  // 17 is 1 for single range objects plus 16 for unique first and last monads.
  EXPECT_EQ(client("SELECT object_type_flags FROM object_types;"), "17\n");
  EXPECT_EQ(client("SELECT group_concat(name || ':' || type, ' ') FROM "
                   "pragma_table_info('word_objects');"),
            "object_id_d:INT first_monad:INT last_monad:INT vex_c:INT vex_m:TEXT "
            "first_monad_vex_m:INT vex_ld:TEXT vex_li:TEXT vex_lp:TEXT vex_p:INT vex_a:TEXT "
            "vex_s:INT vex_d:INT vex_i:INT\n");
  // Names are cut from their fifth character to lose the vex_ prefix. The filter leaves out the
  // computed feature self, but c appears although it was written as COMPUTED: it is stored with N
  // and has a column. The default { 4, 1-2 } comes back sorted as { 1-2, 4 }, and s is 513, a
  // string (1) taken from a set (512).
  EXPECT_EQ(client("SELECT group_concat(substr(feature_name, 5) || '=' || feature_type_id || "
                   "'/' || default_value, ' ') FROM (SELECT * FROM features WHERE computed = 'N' "
                   "ORDER BY feature_name);"),
            "a=2/x c=0/0 d=3/7 i=256/0 ld=11/ li=8/ lp=65548/ m=5/ { 1-2, 4 }  p=65540/verb "
            "s=513/\n");
}

TEST_F(ParsedStatements, UpdateAndDropObjectType) {
  ASSERT_EQ(run("CREATE TYPE [Word q : INTEGER; r : STRING;] GO"), "passed");
  // The last item, n, has neither ADD nor REMOVE before it and counts as an addition, so n, p and
  // r remain once q is gone.
  EXPECT_EQ(run("UPDATE OBJECT TYPE [Word ADD p : INTEGER DEFAULT 3; REMOVE q; n : ID_D;] GO"),
            "passed")
      << fixture.takeErrors();
  EXPECT_EQ(client("SELECT group_concat(feature_name, ' ') FROM (SELECT feature_name FROM "
                   "features WHERE computed = 'N' ORDER BY feature_name);"),
            "vex_n vex_p vex_r\n");
  // The monad features cannot be removed, in whatever case they are written. This is decided at
  // weed, before the type is looked up.
  EXPECT_EQ(run("UPDATE TYPE [Word REMOVE First_Monad;] GO"), "weed");
  EXPECT_EQ(fixture.takeErrors(), "Cannot remove feature 'First_Monad'.\n");
  EXPECT_EQ(run("DROP OBJECT TYPE [word] GO"), "passed");
  EXPECT_EQ(run("DROP TYPE [word] GO"), "symbol");
  EXPECT_EQ(fixture.takeErrors(), "Object type word does not exist.\n");
}

TEST_F(ParsedStatements, DefaultsAreCheckedAsWritten) {
  // The first message comes from the check of the number, the second from the declaration that
  // contains it, so one bad default gives two lines.
  EXPECT_EQ(run("CREATE OBJECT TYPE [t f : ID_D DEFAULT -1;] GO"), "type");
  EXPECT_EQ(fixture.takeErrors(),
            "You cannot assign a number below 0 to an id_d.\n"
            "Feature f is not type-compatible with its default value.\n");
  // Lists parse as defaults whether they hold integers, nothing or identifiers, but none of them
  // fits an INTEGER, so all three are refused at type.
  EXPECT_EQ(run("CREATE OBJECT TYPE [t f : INTEGER DEFAULT (1, 2);] GO"), "type");
  EXPECT_EQ(run("CREATE OBJECT TYPE [t f : INTEGER DEFAULT ();] GO"), "type");
  EXPECT_EQ(run("CREATE OBJECT TYPE [t f : INTEGER DEFAULT (a, b);] GO"), "type");
  // Drops the messages of the three list cases, which are not compared, so that the next check
  // starts from an empty text.
  fixture.takeErrors();
  EXPECT_EQ(run("CREATE OBJECT TYPE [t f : SET OF MONADS DEFAULT { 5-2 };] GO"), "weed");
  EXPECT_EQ(fixture.takeErrors(),
            "Range in monad set must be monotonic (i.e., in 'A - B',\n"
            "B must be greater than or equal to A).\nThe offending mse was 5-2.\n");
  // The 3 is fine and the 0 is not. A single monad is treated as a range with equal ends, which is
  // why the message says 0-0.
  EXPECT_EQ(run("CREATE OBJECT TYPE [t f : SET OF MONADS DEFAULT { 3, 0 };] GO"), "weed");
  EXPECT_EQ(fixture.takeErrors(),
            "All monads in a monad set must be positive (i.e., greater than or equal to 1).\n"
            "The offending mse was 0-0.\n");
  // A range without an end is stored with 2100000000 as its last monad. That this passes without
  // IF NOT EXISTS also shows that none of the refused statements above created t.
  EXPECT_EQ(run("CREATE OBJECT TYPE [t f : SET OF MONADS DEFAULT { 10- };] GO"), "passed");
  EXPECT_EQ(client("SELECT default_value FROM features WHERE feature_name = 'vex_f';"),
            " { 10-2100000000 } \n");
}

TEST_F(ParsedStatements, IndexStatementsOnOneTypeOrAll) {
  ASSERT_EQ(run("CREATE OBJECT TYPE [word] GO"), "passed");
  EXPECT_EQ(run("DROP INDEXES ON OBJECT TYPE [word] GO"), "passed");
  EXPECT_EQ(client("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql NOT NULL;"),
            "0\n");
  // The plural TYPES with ALL reaches every type. The type has no features, so the one index that
  // comes back belongs to its monads.
  EXPECT_EQ(run("CREATE INDEXES ON OBJECT TYPES [ALL] GO"), "passed");
  EXPECT_EQ(client("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql NOT NULL;"),
            "1\n");
  // The statement of the last run is still held by the environment. It has to be inspected before
  // the next run, which cleans the environment first.
  auto* indexes = dynamic_cast<CreateIndexesStatement*>(fixture.env()->m_pStatement);
  ASSERT_NE(indexes, nullptr);
  EXPECT_EQ(indexes->getObjectTypes().size(), 1u);
  EXPECT_EQ(run("CREATE INDEXES ON OBJECT TYPE [phrase] GO"), "symbol");
  EXPECT_EQ(fixture.takeErrors(), "Object type phrase does not exist.\n");
}

// Half-built declarations, literals and expressions on the stack at a syntax
// error are freed (the sanitizer build checks for leaks).
TEST_F(ParsedStatements, SyntaxErrorsInsideListsFreeWhatWasBuilt) {
  // The texts break off at different depths: inside a monad set after a finished declaration, in a
  // list mixing identifiers with an integer, at an ADD with nothing to add, and in the last set of
  // a chain of operators. Each leaves other kinds of half-built objects behind.
  const char* texts[] = {
      "CREATE OBJECT TYPE [t f : INTEGER DEFAULT 1; g : SET OF MONADS DEFAULT { 1, 2-3, ; ] GO",
      "CREATE OBJECT TYPE [t f : LIST OF INTEGER; g : STRING DEFAULT (a, b, 3) ;] GO",
      "UPDATE OBJECT TYPE [t ADD f : INTEGER; REMOVE g; ADD ] GO",
      "MONAD SET CALCULATION { 1-3 } UNION { 4 } INTERSECT { 5, GO",
      "SELECT ALL OBJECTS IN { 1-4, 7 } WITH MAX RANGE FEATURE monads FROM [word] RETURNING GO",
  };
  for (const char* text : texts) {
    EXPECT_EQ(run(text), "parse") << text;
    // Only the start of the message is compared, because what follows it depends on where the text
    // broke off. Taking the errors also empties them for the next text.
    EXPECT_NE(fixture.takeErrors().find("syntax error near "), std::string::npos) << text;
  }
}

}  // namespace
