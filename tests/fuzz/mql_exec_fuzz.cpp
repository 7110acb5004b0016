// Fuzzes whole MQL statements: the bytes are a stream of MQL text, cut into
// statements, each parsed, checked and executed against a small database
// that has object types of the three range kinds and a feature of every kind,
// and its result written in one of the output kinds.
//
// Every file the run makes stays in a scratch folder of its own (made in
// TMPDIR, or /tmp, at start and the working directory from then on): the
// name of every CREATE / INITIALIZE / USE / DROP DATABASE is turned into a
// plain file name inside it before the statement is checked. The database is
// restored from its pristine copy before an input when the input before it
// ran any statement that can change a database or the connection.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>

#include "mql_database_statements.h"
#include "mql_error_text.h"
#include "mql_execute.h"
#include "mql_execution_environment.h"
#include "mql_get_aggregate_features_statement.h"
#include "mql_get_features_statements.h"
#include "mql_monads_statements.h"
#include "mql_parser.h"
#include "mql_result.h"
#include "mql_scanner.h"
#include "mql_select_statement.h"
#include "mql_object_retrieval_statements.h"
#include "mql_select_statements.h"
#include "mql_statement.h"
#include "ovex_output.h"
#include "ovexdb.h"
#include "query_memory.h"
#include "sqlite3ovexdb.h"

namespace fs = std::filesystem;

namespace {

// Words 1-8 (one monad each), phrases (one range) and clauses (several
// ranges), every feature kind, a FROM SET string, an index, a stored monad
// set and defaults.
const char* const kFixture = R"(
CREATE ENUMERATION pos = { DEFAULT noun, verb = 3, adj } GO
CREATE ENUMERATION case_t = { nom, gen, dat } GO
CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS HAVING UNIQUE FIRST MONADS [word
  surface : STRING WITH INDEX;
  lemma : STRING FROM SET;
  code : ASCII DEFAULT "x";
  n : INTEGER DEFAULT 3;
  p : pos;
  cases : LIST OF case_t;
  nums : LIST OF INTEGER;
  refs : LIST OF ID_D;
  parent : ID_D;
  span : SET OF MONADS;
] GO
CREATE OBJECT TYPE WITH SINGLE RANGE OBJECTS [phrase kind : INTEGER; other : SET OF MONADS;
  head : ID_D; p : pos DEFAULT adj;] GO
CREATE OBJECT TYPE [clause other : SET OF MONADS; tags : LIST OF pos; s : STRING;] GO
CREATE OBJECTS WITH OBJECT TYPE [word]
CREATE OBJECT FROM MONADS = {1} WITH ID_D = 1 [surface := "in"; lemma := "in"; p := verb;
  cases := (nom, gen); nums := (1, 2); refs := (20); parent := 20; span := {1-2};]
CREATE OBJECT FROM MONADS = {2} WITH ID_D = 2 [surface := "principio"; lemma := "principium";
  n := 7; nums := (); span := {2};]
CREATE OBJECT FROM MONADS = {3} WITH ID_D = 3 [surface := "erat"; lemma := "sum"; p := verb;]
CREATE OBJECT FROM MONADS = {4} WITH ID_D = 4 [surface := "verbum"; lemma := "verbum";
  cases := (dat);]
CREATE OBJECT FROM MONADS = {5} WITH ID_D = 5 [surface := "et"; lemma := "et"; p := adj;]
CREATE OBJECT FROM MONADS = {6} WITH ID_D = 6 [surface := "verbum"; lemma := "verbum";
  refs := (1, 2, 3);]
CREATE OBJECT FROM MONADS = {8} WITH ID_D = 8 [surface := "apud"; lemma := "apud";]
CREATE OBJECT FROM MONADS = {9} WITH ID_D = 9 [surface := "deum"; lemma := "deus"; n := -2;]
GO
CREATE OBJECT FROM MONADS = {1-2} WITH ID_D = 20 [phrase kind := 1; other := {1, 3};] GO
CREATE OBJECT FROM MONADS = {3-6} WITH ID_D = 21 [phrase kind := 2; other := {3-9}; head := 3;] GO
CREATE OBJECT FROM MONADS = {8-9} WITH ID_D = 22 [phrase kind := 1;] GO
CREATE OBJECT FROM MONADS = {1-4, 8-9} WITH ID_D = 30 [clause other := {2-3}; tags := (verb, adj);
  s := "a\"b";] GO
CREATE OBJECT FROM MONADS = {5-6} WITH ID_D = 31 [clause] GO
CREATE MONAD SET pair WITH MONADS = {2-3, 8} GO
)";

std::string g_scratch;    // the scratch folder, the working directory
std::string g_pristine;   // the fixture database as made
std::string g_work;       // the copy the statements run against

std::unique_ptr<OvexDB> g_db;
std::unique_ptr<std::ostringstream> g_sink;
std::unique_ptr<OvexOutput> g_outs[3];
std::unique_ptr<MQLExecEnv> g_env;
bool g_dirty = true;

// The protected name of a database statement, for confining it.
struct NameAccess : DatabaseStatement {
  static std::string* of(DatabaseStatement* pStatement) {
    return (pStatement->*(&NameAccess::m_pDatabaseName)).get();
  }
};

// Any name becomes a plain file name in the scratch folder: no folder part,
// nothing but letters, digits, dots and underscores, never "." or "..".
std::string confined(const std::string& name) {
  std::string out = "made_";
  for (char c : name.substr(0, 64)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '.' || c == '_';
    out += plain ? c : '_';
  }
  return out;
}

// Statements that only read: after them the database needs no restoring.
bool onlyReads(const Statement* pStatement) {
  return dynamic_cast<const SelectStatement*>(pStatement) != nullptr ||
         dynamic_cast<const GetAggregateFeaturesStatement*>(pStatement) != nullptr ||
         dynamic_cast<const GetFeaturesStatement*>(pStatement) != nullptr ||
         dynamic_cast<const GetSetFromFeatureStatement*>(pStatement) != nullptr ||
         dynamic_cast<const GetMonadsStatement*>(pStatement) != nullptr ||
         dynamic_cast<const GetMonadSetsStatement*>(pStatement) != nullptr ||
         dynamic_cast<const MonadSetCalculationStatement*>(pStatement) != nullptr ||
         dynamic_cast<const SelectObjectTypesStatement*>(pStatement) != nullptr ||
         dynamic_cast<const SelectFeaturesStatement*>(pStatement) != nullptr ||
         dynamic_cast<const SelectEnumerationsStatement*>(pStatement) != nullptr ||
         dynamic_cast<const SelectEnumerationConstantsStatement*>(pStatement) != nullptr ||
         dynamic_cast<const SelectObjectTypesUsingEnumerationStatement*>(pStatement) != nullptr ||
         dynamic_cast<const SelectMinMStatement*>(pStatement) != nullptr ||
         dynamic_cast<const SelectMaxMStatement*>(pStatement) != nullptr ||
         dynamic_cast<const SelectMonadSetsStatement*>(pStatement) != nullptr ||
         dynamic_cast<const SelectObjectsAtStatement*>(pStatement) != nullptr ||
         dynamic_cast<const SelectObjectsHavingMonadsInStatement*>(pStatement) != nullptr ||
         dynamic_cast<const GetObjectsHavingMonadsInStatement*>(pStatement) != nullptr;
}

void openEnvironment() {
  g_env.reset();
  g_db.reset(new SQLite3OvexDB(g_work, ""));
  g_env.reset(new MQLExecEnv(g_db.get(), g_outs[0].get()));
}

// Back to the fixture: the working copy replaced, every made file gone.
void restore() {
  g_env.reset();
  g_db.reset();
  for (const fs::directory_entry& entry : fs::directory_iterator(g_scratch)) {
    if (entry.path() != g_pristine) fs::remove_all(entry.path());
  }
  fs::copy_file(g_pristine, g_work, fs::copy_options::overwrite_existing);
  openEnvironment();
  g_dirty = false;
}

// Runs one statement text (ending in " GO"); answers whether it may have
// changed anything.
bool runOne(const std::string& text) {
  MQLExecEnv* pEE = g_env.get();
  pEE->clean();
  pEE->m_pError->clear();
  pEE->m_pDB->clearLocalError();
  pEE->m_nStage = kStageParse;
  pEE->m_pScanner = new MQLScanner(text);
  const int code = parseStatementText(pEE);
  delete pEE->m_pScanner;
  pEE->m_pScanner = nullptr;
  if (code != kParseOK || pEE->m_pStatement == nullptr) return false;

  Statement* pStatement = pEE->m_pStatement;
  if (auto* pDatabase = dynamic_cast<DatabaseStatement*>(pStatement)) {
    std::string* pName = NameAccess::of(pDatabase);
    if (pName != nullptr) *pName = confined(*pName);
  }
  const bool changes = !onlyReads(pStatement);
  bool bCompilerResult = true;
  if (runCheckStages(pEE, bCompilerResult) && bCompilerResult) {
    if (MQLResult* pResult = pStatement->getResult()) pResult->out(pEE->m_pOut);
  }
  g_sink->str(std::string());
  return changes;
}

void removeScratch() {
  g_env.reset();
  g_db.reset();
  std::error_code ignored;
  fs::remove_all(g_scratch, ignored);
}

void setUp() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                        "/mql_exec_fuzz.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  g_scratch = pattern;
  if (chdir(g_scratch.c_str()) != 0) std::abort();
  std::atexit(removeScratch);
  g_pristine = g_scratch + "/pristine.db";
  g_work = g_scratch + "/work.db";

  g_sink = std::make_unique<std::ostringstream>();
  const eOutputKind kinds[3] = {kOutputConsole, kOutputXML, kOutputJSON};
  for (int i = 0; i < 3; ++i) {
    g_outs[i] = std::make_unique<OvexOutput>(kCSUTF8, g_sink.get(), kinds[i], 2);
  }

  // The fixture is made once, through the engine itself.
  {
    SQLite3OvexDB db("", "");
    MQLExecEnv env(&db, g_outs[0].get());
    bool bCompiler = true;
    if (!runStatementString(&env, "CREATE DATABASE 'pristine.db' GO USE 'pristine.db' GO",
                            bCompiler, false, false, nullptr) ||
        !bCompiler ||
        !runStatementString(&env, kFixture, bCompiler, false, true, nullptr) || !bCompiler) {
      std::abort();
    }
  }
  g_sink->str(std::string());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // A query may hold 2 GiB (what it reads and what it builds), which under
  // the sanitizers is more than the whole process may use here: a runaway
  // query is to stay a refused statement, not an out-of-memory finding.
  setQueryMemoryBoundForTesting(std::int64_t{256} << 20);
  setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (g_dirty) restore();
  // The first byte chooses the output kind; the rest is MQL.
  std::string input(reinterpret_cast<const char*>(data), size);
  int kind = 0;
  if (!input.empty()) {
    kind = static_cast<unsigned char>(input[0]) % 3;
    input.erase(0, 1);
  }
  g_env->m_pOut = g_outs[kind].get();

  std::istringstream stream(input);
  std::string text;
  for (int statements = 0; statements < 8 && readNextStatement(stream, text); ++statements) {
    if (runOne(text)) g_dirty = true;
    if (g_env->m_bQuit) break;
  }
  return 0;
}
