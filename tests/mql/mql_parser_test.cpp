// The MQL grammar through the parse loop: which statements and topographic
// queries are accepted, which are rejected and with what message, and what
// a parser-stack overflow leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "arena.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_gq_scanner.h"
#include "mql_parser.h"
#include "mql_scanner.h"

namespace {

// Parses statement texts the way the pipeline does, one environment for all.
class Parse {
 public:
  // Both pointers are null because statements are parsed here and not executed.
  Parse() : m_env(nullptr, nullptr) {}

  // The parse-failure code of one statement text; error() holds its messages.
  int operator()(const std::string& text) {
    // The environment is reused, so what the previous statement left is cleaned before the next
    // scanner is installed. The messages are cleared as well; otherwise an earlier syntax error
    // would show up in the error() of a later statement that parses.
    m_env.clean();
    m_env.m_pError->clear();
    // The text is copied into a member before the scanner is built on it, so it outlasts a
    // temporary passed by the caller, such as the result of query(q).
    m_text = text;
    m_env.m_pScanner = new MQLScanner(m_text);
    return parseStatementText(&m_env);
  }

  // Holds the messages of the latest call only, so read it before parsing the next text.
  std::string error() const { return m_env.m_pError->get(); }
  MQLExecEnv& env() { return m_env; }

 private:
  MQLExecEnv m_env;
  std::string m_text;
};

// Wraps a bare topograph into a complete statement. The GO added here is also what the parser
// meets when the topograph stops too early: query("[w] OR") fails near the token go.
std::string query(const std::string& topograph) {
  return "SELECT ALL OBJECTS WHERE " + topograph + " GO";
}

// One statement form or query construct per row; each row names what it
// covers when it fails.
const char* const kAcceptedStatements[] = {
    "CREATE DATABASE 'file name.db' GO",
    "CREATE DATABASE db WITH KEY 'k' USING ENCODING 'utf-8' GO",
    "create database \"x\" using encoding 'latin1' go",
    "INITIALIZE DATABASE d GO",
    "INITIALIZE DATABASE 'd' WITH KEY 'k' GO",
    "USE d GO",
    "USE DATABASE 'd' WITH KEY 'k' GO",
    "DROP DATABASE d GO",
    "VACUUM GO",
    "VACUUM DATABASE ANALYZE GO",
    "CREATE INDEXES ON OBJECT TYPE [word] GO",
    "DROP INDEXES ON OBJECT TYPES [ALL] GO",
    "BEGIN TRANSACTION GO",
    "COMMIT TRANSACTION GO",
    "ABORT TRANSACTION GO",
    "CREATE TYPE [t] GO",
    "CREATE OBJECT TYPE [t] GO",
    "CREATE OBJECT TYPE IF NOT EXISTS WITH SINGLE RANGE OBJECTS HAVING UNIQUE FIRST AND LAST"
    " MONADS [t f : integer with index; g : string(12) from set without index default \"x\""
    " computed; h : ascii; i : id_d; e : my_enum default v; l : list of integer;"
    " l2 : list of id_d; l3 : list of my_enum; s : set of monads;"
    " s1 : single monad set of monads; s2 : single range set of monads;"
    " s3 : multiple range set of monads; d : integer default -5; d2 : id_d default nil;"
    " d3 : list of integer; d4 : string default 'q'; d5 : set of monads default {1-3};"
    " d6 : integer default (1, -2); d7 : integer default (a, b); d8 : integer default ();"
    " monads : integer;] GO",
    "CREATE TYPE WITH MULTIPLE RANGE OBJECTS HAVING UNIQUE FIRST MONADS [t] GO",
    "CREATE TYPE WITH SINGLE MONAD OBJECTS WITHOUT UNIQUE MONADS [t a : ascii(3);] GO",
    "UPDATE OBJECT TYPE [t ADD f : integer; g : string; REMOVE h; ADD l : list of id_d;] GO",
    "UPDATE TYPE [t REMOVE monads;] GO",
    "DROP OBJECT TYPE [t] GO",
    "DROP TYPE [t] GO",
    "INSERT MONADS = {1, 3-5, 10-} GO",
    "DELETE MONADS = {1} GO",
    "GET MONADS FROM OBJECTS WITH ID_DS = 1, 2, nil [t] GO",
    "GET MONADS FROM OBJECT WITH ID_D = 1 [t] GO",
    "MONAD SET CALCULATION {1-2} UNION {3} DIFFERENCE {2} INTERSECT {1-10} GO",
    "MONAD SET CALCULATION {1} GO",
    "SELECT MONAD SETS GO",
    "GET MONAD SETS ALL GO",
    "GET MONAD SET a, b, c GO",
    "CREATE MONAD SET m WITH MONADS = {1-5, 7} GO",
    "UPDATE MONAD SET m UNION n GO",
    "UPDATE MONAD SET m REPLACE n GO",
    "UPDATE MONAD SET m INTERSECT {1-2} GO",
    "UPDATE MONAD SET m REPLACE {1} GO",
    "DROP MONAD SET m GO",
    "CREATE ENUMERATION e = { a, DEFAULT b = 2, c = -3, d = nil } GO",
    "CREATE ENUM e = { a = -2147483648 } GO",
    "UPDATE ENUMERATION e = { ADD f = 1, DEFAULT g = 2, UPDATE DEFAULT a = 3, UPDATE b = 4,"
    " REMOVE c } GO",
    "DROP ENUM e GO",
    "DROP ENUMERATION e GO",
    "CREATE SEGMENT s RANGE = 1-100 GO",
    "SELECT ALL OBJECTS WHERE [word] GO",
    "SELECT FOCUS IN {1-10} WITH MAX RANGE MAX_M MONADS RETURNING FULL SHEAF WHERE [w] GO",
    "SELECT ALL IN ALL WITH MAX RANGE 5 MONADS RETURNING FLAT SHEAF WHERE [w] GO",
    "SELECT ALL OBJECTS IN stored WITH MAX RANGE FEATURE f FROM [t] RETURNING FLAT SHEAF ON"
    " a, b WHERE [w] GO",
    "SELECT OBJECTS AT MONAD = 3 [t] GO",
    "SELECT AT MONAD = 3 [t] GO",
    "SELECT OBJECTS HAVING MONADS IN {1-3} [t] GO",
    "SELECT OBJECTS HAVING MONADS IN {1-3} [ALL] GO",
    "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [t] GO",
    "GET AGGREGATE FEATURES MIN(f), MAX(g), SUM(monads), COUNT(*), COUNT(f = 3),"
    " COUNT(f ~ 'x'), COUNT(f = (a, b)), COUNT(f <> (1, -2)) FROM OBJECTS IN {1-5} USING"
    " MONAD FEATURE m [t f = 1 AND g <> 'x'] GO",
    "GET OBJECTS HAVING MONADS IN {1-3} [t] GO",
    "GET OBJECTS HAVING MONADS IN ALL USING MONAD FEATURE MONADS [t GET ALL] GO",
    "GET OBJECTS HAVING MONADS IN {1} USING MONAD FEATURE m [t GET f, g(x),"
    " first_monad(monads)] GO",
    "SELECT OBJECT TYPES GO",
    "SELECT TYPES GO",
    "SELECT FEATURES FROM [t] GO",
    "SELECT FEATURES FROM OBJECT TYPE [t] GO",
    "SELECT FEATURES FROM TYPE [t] GO",
    "GET SET FROM FEATURE f [t] GO",
    "SELECT ENUMERATIONS GO",
    "SELECT ENUMERATION CONSTANTS FROM ENUMERATION e GO",
    "SELECT ENUM CONSTANTS FROM e GO",
    "SELECT ENUM CONSTANTS FROM ENUM e GO",
    "SELECT OBJECT TYPES USING ENUMERATION e GO",
    "SELECT TYPES USING ENUM e GO",
    "SELECT MIN_M GO",
    "SELECT MAX_M GO",
    "CREATE OBJECT FROM MONADS = {1-2} WITH ID_D = 5 [t f := 1; g := 'x'; h := e; i := {1};"
    " j := (); k := (1, -2); l := (a, b); monads := {3}; m := nil; n := -2147483648;] GO",
    "CREATE OBJECT FROM MONADS = {1} [t] GO",
    "CREATE OBJECT FROM ID_DS = 1, 2 WITH ID_D = NIL [t f := 1;] GO",
    "CREATE OBJECT FROM ID_D = 1 [t] GO",
    "CREATE OBJECTS WITH OBJECT TYPE [t] CREATE OBJECT FROM MONADS = {1} [f := 1;]"
    " CREATE OBJECT FROM MONADS = {2} WITH ID_D = 7 [] GO",
    "UPDATE OBJECTS BY MONADS = {1-2} [t f := 1;] GO",
    "UPDATE OBJECT BY ID_DS = 1, 2 [t f := 1; g := 2;] GO",
    "DELETE OBJECTS BY MONADS = {1} [t] GO",
    "DELETE OBJECT BY ID_D = 1 [ALL] GO",
    "GET FEATURES f, g(x), h(monads), monads FROM OBJECTS WITH ID_DS = 1, 2 [t] GO",
    "GET FEATURE f FROM OBJECT WITH ID_D = 1 [t] GO",
    "QUIT GO",
};

// Each row is a topograph alone; the test passes it through query(), which adds the SELECT and the
// GO.
const char* const kAcceptedQueries[] = {
    "[w]",
    "[w] [v] [u]",
    "[w] ! [v]",
    "[w] OR [v] [u] OR [x]",
    "[[w] [v]] * {1-3, 5}",
    "[w]*",
    "[[w] OR [v]]* [u]",
    "RANGE(5) [w]",
    "RANGE(1, 5) [w]",
    "RANGE ALL [w]",
    "[w`m AS r FOCUS FIRST AND LAST PART_OF(ms, UNIVERSE) f = 1 AND NOT (g <> 'x' OR h ~ 'y')"
    " GET f, g(x) [v]]",
    "[w NORETRIEVE LAST STARTS_IN(SUBSTRATE)]",
    "[w RETRIEVE FIRST OVERLAP(UNIVERSE)]",
    "[w`a`b]",
    "NOTEXIST [w]",
    "[v] NOTEXISTS [w f = 1]",
    "[w f < 1 and f > -1 and f <= nil and f >= 3 and f !~ 'x' and f HAS 3 and f = e and"
    " f = r.g and first_monad(monads) = 1 and f = r.first_monad(monads) and monads = 2]",
    "[w f = () and f = (a, b) and f = (1, -2) and f IN (a) and f IN (1, 2) and"
    " first_monad(x) IN (1) and f IN r.g and last_monad(monads) IN r.h(x)]",
    "[w NOT NOT f = 1 OR (g = 2 AND (h = 3))]",
    "[UNORDEREDGROUP [w] [v f = 1 [u]]]",
    "RANGE(1, 2) [UNORDEREDGROUP [w]]",
    "[w] [gap? `g NORETRIEVE] [v]",
    "[w] [gap RETRIEVE [v]] [u]",
    "[gap FOCUS] [gap?]",
    "[w] .. [v]",
    "[w] .. < 5 [v]",
    "[w] .. <= 5 [v]",
    "[w] .. BETWEEN 1 AND 5 [v]",
    "[w] .. < 2100000000 [v] .. < 0 [u]",
    "[w [v [u]]]",
    "[w RANGE(3) [v] OR [u]]",
    "[w f = -2147483648 and g = 2147483647]",
};

// Acceptance is a matter of grammar alone: the rows name databases, types and enumerations that
// are not created anywhere, and DROP DATABASE d drops nothing. All rows share one environment, so
// each one also has to parse after whatever the row before it left.
TEST(MQLParserTest, AcceptsEveryStatementForm) {
  Parse parse;
  for (const char* text : kAcceptedStatements) {
    EXPECT_EQ(parse(text), kParseOK) << text << "\n" << parse.error();
    // A return code of kParseOK is not enough; an accepted statement must not leave a message
    // either.
    EXPECT_EQ(parse.error(), "") << text;
  }
}

TEST(MQLParserTest, AcceptsEveryQueryConstruct) {
  Parse parse;
  for (const char* q : kAcceptedQueries) {
    EXPECT_EQ(parse(query(q)), kParseOK) << q << "\n" << parse.error();
  }
}

// A text that must fail, with the part of its message that varies. The test adds the fixed start
// and the final newline.
struct RejectCase {
  std::string text;
  std::string near;  // the words after "syntax error near "
};

// The whole message is compared, not searched, so a second message would fail the row. CREATE # $
// GO has two bad characters and must report just the first, 0x23, which is the number sign.
TEST(MQLParserTest, RejectsWithOneMessageNamingTheFirstBadToken) {
  // Keywords are reported in lower case however they were written, and plain names as strings: the
  // unquoted key k gives the string 'k'. A text that ends too early gives <<EOF>>, as does a quote
  // that is never closed, since no GO is recognized after it. A text holds one statement, so in
  // CREATE DATABASE a GO CREATE DATABASE b GO the second create is the bad token.
  const RejectCase cases[] = {
      {"CREATE DATABASE GO", "the token go"},
      {"CREATE DATABASE a", "<<EOF>>"},
      {"CREATE DATABASE a GO GO", "the token go"},
      {"CREATE DATABASE a GO CREATE DATABASE b GO", "the token create"},
      {"CREATE DATABASE a GO x", "the string 'x'"},
      {"", "<<EOF>>"},
      {"SELECT MONAD SET GO", "the token set"},
      {"CREATE TYPE [select] GO", "the token select"},
      {"CREATE OBJECT TYPE [t f : integer] GO", "the token ]"},
      {"UPDATE OBJECT TYPE [t] GO", "the token ]"},
      {"CREATE ENUMERATION e = {} GO", "the token }"},
      {"INSERT MONADS = {1, 12345678901} GO", "the integer 1"},
      {"INSERT MONADS = {-1} GO", "the token -"},
      {"GET OBJECTS HAVING MONADS IN {1} [t GET] GO", "the token ]"},
      {"# GO", "the character 0x23"},
      {"CREATE # $ GO", "the character 0x23"},
      {"CREATE DATABASE 'unterminated GO", "<<EOF>>"},
      {"USE d WITH KEY k GO", "the string 'k'"},
      {query(""), "the token go"},
      {query("[]"), "the token ]"},
      {query("[w f IN ()]"), "the token )"},
      {query("[w f < ()]"), "the token ("},
      {query("[UNORDEREDGROUP [gap]]"), "the token gap"},
      {query("[UNORDEREDGROUP [w] .. [v]]"), "the token .."},
      {query("[UNORDEREDGROUP]"), "the token ]"},
      {query("[w] RANGE(1) [v]"), "the token range"},
      {query("[w FIRST FOCUS]"), "the token focus"},
      {query("[w GET f AS r]"), "the token as"},
      {query("[w] .. < [v]"), "the token ["},
      {query("[w] OR"), "the token go"},
      {query("[gap AS r]"), "the token as"},
      {query("[w f = r.]"), "the token ]"},
  };
  // One parser for all rows, so each failure is followed directly by another statement on the same
  // environment.
  Parse parse;
  for (const RejectCase& c : cases) {
    EXPECT_EQ(parse(c.text), kParseSyntaxError) << c.text;
    EXPECT_EQ(parse.error(), "syntax error near " + c.near + "\n") << c.text;
  }
}

// Every text the splitter yields gets its GO, as the statement loop does.
TEST(MQLParserTest, StatementsFromTheSplitterParse) {
  // Five statements are hidden here: CREATE DATABASE, USE, SELECT ALL OBJECTS, QUIT and SELECT
  // MIN_M. The quoted "GO" must not end the third one, comments must do no harm, and the last has
  // no GO of its own.
  std::istringstream in("CREATE DATABASE a GO\n// done\nUSE a\nGO\n\nSELECT ALL OBJECTS WHERE\n"
                        "  [w /* any */ f = \"GO\"]\nGO QUIT GO SELECT MIN_M");
  MQLGQScanner splitter(in);
  Parse parse;
  int parsed = 0;
  while (!splitter.atEnd()) {
    // The caller owns each text the splitter returns.
    std::unique_ptr<Bigstring> text(splitter.scan());
    std::string statement = text->toString();
    // A piece with nothing but white space is passed over, so it is not counted and does not turn
    // into a bare GO.
    if (statement.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    statement += " GO";
    EXPECT_EQ(parse(statement), kParseOK) << statement << "\n" << parse.error();
    ++parsed;
  }
  // The count guards against a wrong split that still parses, and against a loop that yields
  // nothing and so checks nothing.
  EXPECT_EQ(parsed, 5);
}

// Four shapes of input overflow the stack, and after each one the same environment must parse an
// ordinary query without a trace of the old message.
TEST(MQLParserTest, StackOverflowBailsOutAndTheNextStatementParses) {
  std::string nested;
  for (int i = 0; i < 2000; ++i) nested += "[w ";
  for (int i = 0; i < 2000; ++i) nested += "]";
  std::string sequence;
  // Blocks side by side overflow just as nested ones do, so the stack also grows with the length
  // of a flat sequence. The chain of OR alternatives below behaves the same way.
  for (int i = 0; i < 2000; ++i) sequence += "[w] ";
  std::string alternatives = "[w]";
  for (int i = 0; i < 2000; ++i) alternatives += " OR [w]";
  std::string bracketed;
  // These brackets are never closed, and [[ is a legal start, as in [[w] [v]]*. The stack must run
  // out before the parser reaches the GO that would make this a syntax error.
  for (int i = 0; i < 2000; ++i) bracketed += "[";
  Parse parse;
  for (const std::string& q : {nested, sequence, alternatives, bracketed}) {
    EXPECT_EQ(parse(query(q)), kParseStackOverflow) << q.substr(0, 40);
    EXPECT_EQ(parse.error(), "stack overflow. Bailing out...\n");
    // No half-built statement may stay in the environment after an overflow, or a caller could
    // take it for a result.
    EXPECT_EQ(parse.env().m_pStatement, nullptr);
    EXPECT_EQ(parse(query("[w [v]]")), kParseOK) << parse.error();
    EXPECT_EQ(parse.error(), "");
  }
  // Nesting that fits the stack parses.
  std::string deep;
  // One hundred levels must fit while two thousand must not; the exact limit between them is left
  // open, so a moderate change of the stack size does not break this test.
  for (int i = 0; i < 100; ++i) deep += "[w ";
  for (int i = 0; i < 100; ++i) deep += "]";
  EXPECT_EQ(parse(query(deep)), kParseOK) << parse.error();
}

// Each text stops at a point where different values are still waiting on the stack, so together
// they exercise the release of several kinds of value. The return codes alone do not show a leak.
TEST(MQLParserTest, FreedWithValuesOnItsStack) {
  // Tokens and lists left on the stack by an unfinished statement are freed
  // (the sanitizer build checks for leaks).
  Parse parse;
  EXPECT_EQ(parse("GET MONAD SETS a, b, c"), kParseSyntaxError);
  // Two feature lists are pending here: a, b after ON, and the unfinished GET list with the
  // parameter of g.
  EXPECT_EQ(parse("SELECT ALL OBJECTS RETURNING FLAT SHEAF ON a, b WHERE [w GET f, g(x)"),
            kParseSyntaxError);
  // This one is cut off by a bad character instead of the end of the text, with a feature list, an
  // id_d list and an object type already read.
  EXPECT_EQ(parse("GET FEATURES f(monads), g FROM OBJECTS WITH ID_DS = 1 [t] #"),
            kParseSyntaxError);
  EXPECT_EQ(parse.error(), "syntax error near the character 0x23\n");
  // Stops after one complete constant and the name of a second. No further call cleans up after
  // this last text, so its values must be released by the failed parse itself or when the
  // environment is destroyed.
  EXPECT_EQ(parse("CREATE ENUM e = {a = 1, b"), kParseSyntaxError);
}

}  // namespace
