// A transaction statement that runs out of memory, or whose COMMIT or
// ROLLBACK SQLite cannot take for want of memory, never leaves the user told
// one thing and the file holding another: what was aborted, or stopped, is
// never committed (not by the close either), and what COMMIT answered true
// for is in the file. Inside the user's transaction a write statement that
// answers failure leaves nothing of itself, and the catalogue (min_m, max_m,
// the largest object lengths, the id_d sequence) describes every stored
// object.
//
// This program fails allocations on request, the engine's (operator new) and
// SQLite's (its allocator replaced before the first open, with lookaside off
// so that its small allocations reach it too) counted alike: the n-th after
// it is armed, or every allocation of SQLite, or every allocation at all.
// The registration of a thread-local's destructor counts as an allocation
// too: the C library ends the process when it cannot have the memory for
// it, and this program notes where that would have happened.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "db_test_util.h"
#include "korpex_environment.h"
#include "mql_result_callback.h"
#include "sqlite3_codec.h"
#include "sqlite3conn.h"
#include "table.h"

namespace {

long g_failAt = 0;          // the allocation, counted from 1, that fails; 0 for none
bool g_failSQLite = false;  // every allocation of SQLite fails
bool g_failAll = false;     // every allocation fails
bool g_failed = false;      // some allocation failed

bool failNow(bool bSQLite) {
  if ((g_failAt > 0 && --g_failAt == 0) || g_failAll || (bSQLite && g_failSQLite)) {
    g_failed = true;
    return true;
  }
  return false;
}

void* allocate(std::size_t size) {
  if (failNow(false)) throw std::bad_alloc();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

sqlite3_mem_methods g_sqliteMemory;

void* sqliteMalloc(int size) { return failNow(true) ? nullptr : g_sqliteMemory.xMalloc(size); }
void* sqliteRealloc(void* p, int size) {
  return failNow(true) ? nullptr : g_sqliteMemory.xRealloc(p, size);
}
void sqliteFree(void* p) { g_sqliteMemory.xFree(p); }
int sqliteSize(void* p) { return g_sqliteMemory.xSize(p); }
int sqliteRoundup(int size) { return g_sqliteMemory.xRoundup(size); }
int sqliteInit(void* data) { return g_sqliteMemory.xInit(data); }

// Where a thread-local destructor could not have been registered: the C
// library would have ended the process there.
bool g_processWouldEnd = false;
void sqliteShutdown(void* data) { g_sqliteMemory.xShutdown(data); }

// Before anything opens a database: SQLite takes its configuration only
// before it initialises.
int configureSQLite() {
  int rc = sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_sqliteMemory);
  if (rc != SQLITE_OK) return rc;
  static sqlite3_mem_methods counted = {sqliteMalloc,  sqliteFree, sqliteRealloc,
                                        sqliteSize,    sqliteRoundup, sqliteInit,
                                        sqliteShutdown, nullptr};
  counted.pAppData = g_sqliteMemory.pAppData;
  rc = sqlite3_config(SQLITE_CONFIG_MALLOC, &counted);
  if (rc != SQLITE_OK) return rc;
  return sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
}

const int g_sqliteConfigured = configureSQLite();

}  // namespace

// The values a parser rule was building when it ran out are known to be lost
// (see the statement memory tests).
extern "C" const char* __lsan_default_suppressions() { return "leak:yy_reduce\n"; }

// Every thread-local destructor the engine registers comes here first.
extern "C" int __cxa_thread_atexit(void (*dtor)(void*), void* object, void* dso) noexcept {
  using Register = int (*)(void (*)(void*), void*, void*);
  static const Register real = reinterpret_cast<Register>(dlsym(RTLD_NEXT, "__cxa_thread_atexit"));
  if (failNow(false)) g_processWouldEnd = true;
  return real(dtor, object, dso);
}

void* testAllocate(std::size_t size) { return allocate(size); }
void testRelease(void* p) noexcept { std::free(p); }
#include "replaced_new.h"

namespace {

void disarm() {
  g_failAt = 0;
  g_failSQLite = g_failAll = false;
}

// Allocations the test makes in the middle of a run neither count nor fail:
// the run's n-th allocation stays the same whatever the test reads.
class Uncounted {
 public:
  Uncounted() : m_failAt(g_failAt) { g_failAt = 0; }
  ~Uncounted() { g_failAt = m_failAt; }
  Uncounted(const Uncounted&) = delete;
  Uncounted& operator=(const Uncounted&) = delete;

 private:
  long m_failAt;
};

// Keeps what is written in room made beforehand, so that writing takes no
// allocation of its own.
class Sink : public std::streambuf {
 public:
  Sink() { m_text.reserve(1 << 20); }
  const std::string& text() const { return m_text; }
  // Keeps the room, so that runs after the first make none.
  void clear() { m_text.clear(); }

 protected:
  int overflow(int c) override {
    if (c != traits_type::eof()) m_text.push_back(static_cast<char>(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    m_text.append(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::string m_text;
};

const char kObject1[] = "CREATE OBJECT FROM MONADS = { 1 } [word] GO\n";
const char kObject2[] = "CREATE OBJECT FROM MONADS = { 2 } [word] GO\n";

// The answer of a statement's one-cell table, or "" for none (a statement
// that failed may have begun a row and written no cell into it).
std::string cell(Table* pTable) {
  if (pTable == nullptr || pTable->size() != 1) return "";
  const TableRow& row = pTable->iterator().current();
  return row.empty() ? "" : row.front();
}

// The success flags of the statements' statuses, in the order written;
// `mark` is what a status reads before true or false in the output kind.
std::vector<bool> statuses(const std::string& printed,
                           const std::string& mark = "<status success=\"") {
  std::vector<bool> flags;
  for (std::size_t at = printed.find(mark); at != std::string::npos;
       at = printed.find(mark, at + 1)) {
    flags.push_back(printed.compare(at + mark.size(), 4, "true") == 0);
  }
  return flags;
}

// What each statement of a run answered through the results API once it had
// run (its table's one cell), failed statements included: the printed
// output carries no table for those. The pipeline resets the callback as
// each statement begins.
class Answers : public MQLResultCallback {
 public:
  void listenTo(KorpexEnv* pEngine) { m_pEngine = pEngine; }
  int begun() const { return m_begun; }
  const std::vector<std::string>& answers() const { return m_answers; }
  const std::vector<std::size_t>& rows() const { return m_rows; }

  bool startSheaf(bool&) override { return true; }
  void endSheaf(bool) override {}
  bool nextStraws(ListOfStraws*) override { return true; }
  bool resultStillToPrint() override {
    const Uncounted uncounted;
    m_answers.resize(static_cast<std::size_t>(m_begun));
    m_answers.back() = cell(m_pEngine->getTable());
    m_rows.resize(static_cast<std::size_t>(m_begun));
    m_rows.back() = m_pEngine->getTable() != nullptr ? m_pEngine->getTable()->size() : 0;
    return true;
  }
  void reset() override { ++m_begun; }

 private:
  KorpexEnv* m_pEngine = nullptr;
  int m_begun = 0;
  std::vector<std::string> m_answers;
  std::vector<std::size_t> m_rows;
};

// A database file as a new connection reads it (a journal left behind is
// played back first).
class StoredFile {
 public:
  // An enciphered file is read under its key.
  explicit StoredFile(const std::string& path, const std::string& key = "") {
    sqlite3_open_encrypted_v2(path.c_str(), key.data(), static_cast<int>(key.size()), &m_db,
                              SQLITE_OPEN_READWRITE);
  }
  ~StoredFile() { sqlite3_close(m_db); }
  StoredFile(const StoredFile&) = delete;
  StoredFile& operator=(const StoredFile&) = delete;

  // The rows of each statement of the SQL, a line each with '|' between
  // the columns; where the SQL fails, SQLite's message.
  std::string rows(const std::string& sql) const {
    std::string text;
    const char* next = sql.c_str();
    while (*next != '\0') {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(m_db, next, -1, &stmt, &next) != SQLITE_OK) {
        return text + "error: " + sqlite3_errmsg(m_db) + "\n";
      }
      if (stmt == nullptr) continue;
      int rc = SQLITE_ROW;
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
          const unsigned char* value = sqlite3_column_text(stmt, c);
          text += c > 0 ? "|" : "";
          text += value != nullptr ? reinterpret_cast<const char*>(value) : "NULL";
        }
        text += "\n";
      }
      if (rc != SQLITE_DONE) text += std::string("error: ") + sqlite3_errmsg(m_db) + "\n";
      sqlite3_finalize(stmt);
    }
    return text;
  }

  // All that the file holds: its schema, and every table's rows in an
  // order of their own.
  std::string everything() const {
    std::string text = rows("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    std::istringstream tables(rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY 1"));
    for (std::string table; std::getline(tables, table);) {
      std::istringstream lines(rows("SELECT * FROM \"" + table + "\""));
      std::vector<std::string> sorted;
      for (std::string line; std::getline(lines, line);) sorted.push_back(line);
      std::sort(sorted.begin(), sorted.end());
      text += table + ":\n";
      for (const std::string& line : sorted) text += line + "\n";
    }
    return text;
  }

 private:
  sqlite3* m_db = nullptr;
};

// The catalogue describes the stored objects: each lies within min_m..max_m
// and within its type's largest object length, the id_d sequence is past its
// id_d, and GET AGGREGATE FEATURES COUNT(*) on a fresh engine counts every
// row of its type.
void expectCatalogueDescribesObjects(const std::string& path, const std::string& key,
                                     const std::string& where) {
  std::vector<std::pair<std::string, std::string>> rowsOfType;
  {
    const StoredFile file(path, key);
    std::istringstream types(
        file.rows("SELECT object_type_name, largest_object_length FROM object_types ORDER BY 1"));
    for (std::string line; std::getline(types, line);) {
      const std::string type = line.substr(0, line.find('|'));
      const std::string length = line.substr(line.find('|') + 1);
      const std::string table = type + "_objects";
      // A type without its table is the business of the statement's own rule.
      if (file.rows("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '" + table + "'")
              .empty()) {
        continue;
      }
      const std::string last =
          file.rows("SELECT 1 FROM pragma_table_info('" + table + "') WHERE name = 'last_monad'")
                  .empty()
              ? "first_monad"
              : "last_monad";
      EXPECT_EQ(file.rows("SELECT object_id_d, first_monad, " + last + " FROM " + table +
                          " WHERE first_monad < (SELECT min_m FROM min_m) OR " + last +
                          " > (SELECT max_m FROM max_m) OR " + last + " - first_monad + 1 > " +
                          length),
                "")
          << "[" << type << "] objects (id_d|first|last) outside min_m "
          << file.rows("SELECT min_m FROM min_m") << "max_m " << file.rows("SELECT max_m FROM max_m")
          << "or longer than the largest object length " << length << "\n"
          << where;
      EXPECT_EQ(file.rows("SELECT object_id_d FROM " + table +
                          " WHERE object_id_d > (SELECT sequence_value FROM sequence_0)"),
                "")
          << "[" << type << "] id_ds not handed out by the id_d sequence, which stands at "
          << file.rows("SELECT sequence_value FROM sequence_0") << where;
      rowsOfType.emplace_back(type, file.rows("SELECT COUNT(*) FROM " + table));
    }
  }
  std::ostringstream out;
  KorpexEnv engine(&out, kOutputConsole, kCSUTF8, "", "", key, path, kSQLite3);
  for (const auto& [type, rows] : rowsOfType) {
    bool compiler = true;
    const bool ran = engine.executeString(
        "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [" + type + "] GO", compiler, false, false);
    EXPECT_EQ(cell(engine.getTable()) + "\n", rows)
        << "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [" << type << "] against the rows of "
        << type << "_objects" << (ran ? "" : ", failing: " + engine.getDBError()) << "\n"
        << where;
  }
}

// Every string in the set table of a FROM SET feature is held by a stored
// object or was in the set before the run: a write that was not kept took
// the strings it added with it.
void expectEveryStringHeld(const std::string& path, const std::string& pristine,
                           const std::string& key, const std::string& where) {
  const StoredFile file(path, key);
  // Most files have no set table: one read tells.
  if (file.rows("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name LIKE '%\\_set' "
                "ESCAPE '\\'")
          .empty()) {
    return;
  }
  std::istringstream types(file.rows("SELECT object_type_name FROM object_types ORDER BY 1"));
  for (std::string type; std::getline(types, type);) {
    std::istringstream columns(
        file.rows("SELECT name FROM pragma_table_info('" + type + "_objects')"));
    for (std::string column; std::getline(columns, column);) {
      const std::string set = type + "_" + column + "_set";
      const std::string exists =
          "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '" + set + "'";
      if (file.rows(exists).empty()) continue;
      std::istringstream unheld(file.rows("SELECT string_value FROM " + set +
                                          " WHERE id_d NOT IN (SELECT " + column + " FROM " +
                                          type + "_objects)"));
      for (std::string text; std::getline(unheld, text);) {
        const StoredFile before(pristine, key);
        const std::string earlier =
            before.rows(exists).empty() ? "" : before.rows("SELECT string_value FROM " + set);
        EXPECT_NE(("\n" + earlier).find("\n" + text + "\n"), std::string::npos)
            << "[" << type << "] " << set << " holds '" << text
            << "', which no stored object holds and the set did not hold before\n"
            << where;
      }
    }
  }
}

// A database with the object type word (and what a test adds) and no
// object, copied afresh for every engine.
class TransactionMemory : public ::testing::Test {
 protected:
  // MQL run after the object type word is made.
  virtual std::string setup() const { return ""; }
  // The database's key; none for a plain file.
  virtual std::string key() const { return ""; }

  void SetUp() override {
    ASSERT_EQ(g_sqliteConfigured, SQLITE_OK);
    bool compiler = true;
    std::ostringstream out;
    const std::string withKey = key().empty() ? "" : " WITH KEY '" + key() + "'";
    KorpexEnv maker(&out, kOutputConsole, kCSUTF8, "", "", key(), "", kSQLite3);
    ASSERT_TRUE(maker.executeString("CREATE DATABASE '" + m_pristine + "'" + withKey +
                                        " GO USE DATABASE '" + m_pristine + "'" + withKey +
                                        " GO CREATE OBJECT TYPE [word] GO " + setup(),
                                    compiler, false, false) &&
                compiler)
        << maker.getDBError() << maker.getCompilerError();
  }

  // A fresh copy of the database, then an engine on it.
  std::unique_ptr<KorpexEnv> freshEngine(std::ostream& out, eOutputKind kind = kOutputXML) {
    std::filesystem::remove(m_path + "-journal");
    std::filesystem::copy_file(m_pristine, m_path,
                               std::filesystem::copy_options::overwrite_existing);
    return std::unique_ptr<KorpexEnv>(
        new KorpexEnv(&out, kind, kCSUTF8, "", "", key(), m_path, kSQLite3));
  }

  // The monads of the stored objects, as a new connection reads them once
  // the engine is gone (a journal left behind is played back first).
  std::string stored() {
    std::string monads;
    std::istringstream rows(
        StoredFile(m_path, key()).rows("SELECT first_monad FROM word_objects ORDER BY 1"));
    for (std::string row; std::getline(rows, row);) monads += row + " ";
    return monads;
  }

  dbtest::TempDir m_dir;
  const std::string m_pristine = m_dir.file("pristine");
  const std::string m_path = m_dir.file("db");
};

// Where a run's statements run, and how it ends.
enum class Mode {
  kAbort,         // inside BEGIN TRANSACTION, ended by ABORT TRANSACTION
  kCommit,        // inside BEGIN TRANSACTION, ended by COMMIT TRANSACTION
  kOutside,       // in no transaction of the user's, where each unit commits by itself
  kOutsideKeyed,  // the same on an enciphered database, whose pages the codec writes
};

bool outside(Mode mode) { return mode == Mode::kOutside || mode == Mode::kOutsideKeyed; }

const std::vector<Mode> kInside = {Mode::kAbort, Mode::kCommit};

// How the answers of a run's statements tell which write units are done.
enum class Done {
  kByStatement,      // unit k is statement k's: done when it answered success
  kAnsweredCount,    // the statement's first units, as many as its answer counts
  kFirstOnesByUnit,  // the statement's first units, as many as the rows of its answer
};

// Statements run inside the user's transaction (and, for some, outside any),
// and what of the file each of their write units changes.
struct Sweep {
  const char* name;
  const char* setup;                    // MQL making the database the runs start from
  std::vector<std::string> statements;  // without their GO
  std::vector<std::string> units;       // SQL reading what one write unit writes
  Done done;
  std::vector<Mode> modes;  // where the runs go
};

void PrintTo(const Sweep& sweep, std::ostream* out) { *out << sweep.name; }

const std::string kWordAt =
    "SELECT first_monad, last_monad, monads FROM word_objects WHERE first_monad = ";
const std::string kTokenWithIdD = "SELECT * FROM token_objects WHERE object_id_d = ";

const std::vector<Sweep> kSweeps = {
    {"Objects",
     "",
     {"CREATE OBJECT FROM MONADS = { 1 } [word]", "CREATE OBJECT FROM MONADS = { 2 } [word]"},
     {kWordAt + "1", kWordAt + "2"},
     Done::kByStatement,
     kInside},
    {"BulkObjects",
     "",
     {"CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = { 1 } [] "
      "CREATE OBJECT FROM MONADS = { 2-3 } [] CREATE OBJECT FROM MONADS = { 4-6 } []"},
     {kWordAt + "1", kWordAt + "2", kWordAt + "4"},
     Done::kAnsweredCount,
     {Mode::kAbort, Mode::kCommit, Mode::kOutside, Mode::kOutsideKeyed}},
    {"ObjectTypeWithEnumerationFeature",
     "CREATE ENUMERATION colour = { red, green } GO",
     {"CREATE OBJECT TYPE [phrase kind : colour; size : integer;]"},
     {"SELECT * FROM object_types ORDER BY 1; SELECT * FROM features ORDER BY 1, 2; "
      "SELECT type, name FROM sqlite_master ORDER BY 2"},
     Done::kByStatement,
     kInside},
    {"UpdateMonadSet",
     "CREATE MONAD SET s WITH MONADS = { 1-3 } GO",
     {"UPDATE MONAD SET s UNION { 5-6 }"},
     {"SELECT monad_set_name, mse_first, mse_last FROM monad_sets "
      "LEFT JOIN monad_sets_monads USING (monad_set_id) ORDER BY 1, 2; "
      "SELECT COUNT(*) FROM monad_sets_monads "
      "WHERE monad_set_id NOT IN (SELECT monad_set_id FROM monad_sets)"},
     Done::kByStatement,
     kInside},
    // One unit: all its records and its default, or none, so that exactly
    // one constant is ever the default.
    {"UpdateEnumeration",
     "CREATE ENUMERATION cases = { DEFAULT nom, gen, dat } GO",
     {"UPDATE ENUMERATION cases = { REMOVE nom, UPDATE gen = 7, ADD DEFAULT acc = 4 }"},
     {"SELECT enum_value_name, value, is_default FROM enumeration_constants ORDER BY 2"},
     Done::kByStatement,
     {Mode::kAbort, Mode::kCommit, Mode::kOutside}},
    // Its lemma is a string FROM SET: the new string is a part of each
    // object's unit.
    {"UpdateObjectsByIdDs",
     "CREATE OBJECT TYPE [token surface : string; lemma : string FROM SET; length : integer;] GO "
     "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 11 "
     "[token surface := \"old\"; lemma := \"old\"; length := 1;] GO "
     "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 12 "
     "[token surface := \"old\"; lemma := \"old\"; length := 1;] GO",
     {"UPDATE OBJECTS BY ID_DS = 11, 12 "
      "[token surface := \"new\"; lemma := \"new\"; length := 2;]"},
     {kTokenWithIdD + "11", kTokenWithIdD + "12"},
     Done::kFirstOnesByUnit,
     {Mode::kAbort, Mode::kCommit, Mode::kOutside}},
    {"DeleteObjectsByIdDs",
     "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 11 [word] GO "
     "CREATE OBJECT FROM MONADS = { 2-4 } WITH ID_D = 12 [word] GO",
     {"DELETE OBJECTS BY ID_DS = 11, 12 [word]"},
     {kWordAt + "1", kWordAt + "2"},
     Done::kFirstOnesByUnit,
     // What an aborted transaction leaves the other rows show.
     {Mode::kCommit, Mode::kOutside}},
};

std::string modeName(Mode mode) {
  switch (mode) {
    case Mode::kAbort:
      return "Abort";
    case Mode::kCommit:
      return "Commit";
    case Mode::kOutside:
      return "Outside";
    case Mode::kOutsideKeyed:
      break;
  }
  return "OutsideKeyed";
}

void PrintTo(Mode mode, std::ostream* out) { *out << modeName(mode); }

// Each row in each of its modes.
std::vector<std::tuple<Sweep, Mode>> sweepRuns() {
  std::vector<std::tuple<Sweep, Mode>> runs;
  for (const Sweep& sweep : kSweeps) {
    for (const Mode mode : sweep.modes) runs.emplace_back(sweep, mode);
  }
  return runs;
}

// What a run answered.
struct Outcome {
  bool ranThrough = false;           // no allocation failed
  std::string ending;                // COMMIT's or ABORT's answer; "" when it did not run
  std::vector<std::string> answers;  // each statement's, through the results API
  std::vector<std::size_t> rows;     // the rows of each statement's table, through the API
  std::vector<bool> statuses;        // each statement's, as printed
  std::string printed;
};

// Inside the user's transaction, the statements and then ABORT or COMMIT
// TRANSACTION, run once for every allocation of the run failing in turn.
// Aborted, stopped, or not answered committed, nothing of the transaction is
// ever in the file. Answered committed, or run outside a transaction, every
// write unit is there whole if its statement answered that it was done, and
// not at all otherwise: a statement that answered failure never kept its
// last unit. Either way the catalogue describes the objects stored, and no
// string of a FROM SET feature is left that no object holds.
class TransactionSweep : public TransactionMemory,
                         public ::testing::WithParamInterface<std::tuple<Sweep, Mode>> {
 protected:
  const Sweep& sweep() const { return std::get<0>(GetParam()); }
  Mode mode() const { return std::get<1>(GetParam()); }
  std::string setup() const override { return sweep().setup; }
  // The text form of a key, longer than a short string holds.
  std::string key() const override {
    return mode() == Mode::kOutsideKeyed ? "0x6d726f56 0x00646e69" : "";
  }

  std::string script(Mode mode) const {
    std::string text;
    for (const std::string& statement : sweep().statements) text += statement + " GO\n";
    switch (mode) {
      case Mode::kAbort:
        return text + "ABORT TRANSACTION GO\n";
      case Mode::kCommit:
        return text + "COMMIT TRANSACTION GO\n";
      case Mode::kOutside:
      case Mode::kOutsideKeyed:
        break;
    }
    return text;
  }

  // The script run on a fresh copy with the n-th allocation failing (none
  // for 0); the engine is gone afterwards.
  Outcome runFailing(Mode mode, long n) {
    const std::string text = script(mode);
    Outcome run;
    m_sink.clear();
    std::ostream out(&m_sink);
    Answers answers;
    {
      std::unique_ptr<KorpexEnv> engine = freshEngine(out);
      answers.listenTo(engine.get());
      bool compiler = true;
      if (!outside(mode)) {
        EXPECT_TRUE(engine->executeString("BEGIN TRANSACTION GO", compiler, false, false));
      }
      engine->clean();
      g_failed = false;
      g_failAt = n;
      try {
        engine->executeString(text, compiler, true, false, &answers);
      } catch (const std::bad_alloc&) {
        disarm();
        ADD_FAILURE() << "std::bad_alloc left the run failing allocation " << n;
      }
      disarm();
      run.ranThrough = !g_failed;
      const int statements = static_cast<int>(sweep().statements.size()) + 1;
      if (!outside(mode) && answers.begun() == statements) {
        run.ending = cell(engine->getTable());
      }
    }
    run.answers = answers.answers();
    run.rows = answers.rows();
    const std::size_t results = m_sink.text().find("<mql_results>");
    run.printed = results == std::string::npos ? m_sink.text() : m_sink.text().substr(results);
    run.statuses = statuses(run.printed);
    return run;
  }

  // What each write unit's SQL reads in the file.
  std::vector<std::string> units(const std::string& path) const {
    const StoredFile file(path, key());
    std::vector<std::string> read;
    for (const std::string& unit : sweep().units) read.push_back(file.rows(unit));
    return read;
  }

  // Answered committed: each unit holds what it held before or what a run
  // that ran through leaves, and the answers say which.
  void expectUnitsAsAnswered(const Outcome& run, const std::string& where) {
    const std::vector<std::string> now = units(m_path);
    const std::size_t count = now.size();
    std::vector<bool> done;
    for (std::size_t k = 0; k < count; ++k) {
      done.push_back(now[k] == m_after[k]);
      EXPECT_TRUE(done[k] || now[k] == m_before[k])
          << "write unit " << k + 1 << " is neither as before nor as after; it holds\n"
          << now[k] << "before\n" << m_before[k] << "after\n" << m_after[k] << where;
    }
    if (sweep().done == Done::kFirstOnesByUnit) {
      EXPECT_TRUE(std::is_sorted(done.begin(), done.end(), std::greater<bool>()))
          << "a unit is done after one that is not\n" << where;
    }
    // Outside a transaction a run stopped for memory may leave its statement
    // unanswered; inside, COMMIT answered after every statement.
    if (run.statuses.size() < sweep().statements.size() ||
        run.answers.size() < sweep().statements.size()) {
      EXPECT_TRUE(outside(mode())) << "a statement went unanswered\n" << where;
      return;
    }
    switch (sweep().done) {
      case Done::kByStatement:
        for (std::size_t k = 0; k < count; ++k) {
          EXPECT_EQ(done[k], run.statuses[k])
              << "statement " << k + 1 << " answered "
              << (run.statuses[k] ? "success" : "failure") << "; its write unit holds\n"
              << now[k] << where;
        }
        break;
      case Done::kAnsweredCount: {
        const std::string& answer = run.answers[0];
        // No count answered reports nothing done.
        const std::size_t answered = answer.empty() ? 0 : std::stoul(answer);
        if (run.statuses[0]) {
          EXPECT_EQ(answered, count) << where;
        }
        for (std::size_t k = 0; k < count; ++k) {
          EXPECT_EQ(done[k], k < answered)
              << "the statement answered " << (run.statuses[0] ? "success" : "failure")
              << " with object count '" << answer << "'; unit " << k + 1 << " holds\n"
              << now[k] << where;
        }
        break;
      }
      case Done::kFirstOnesByUnit:
        if (run.statuses[0]) {
          EXPECT_TRUE(std::all_of(done.begin(), done.end(), [](bool d) { return d; }))
              << "the statement answered success\n" << where;
        }
        EXPECT_EQ(run.rows[0],
                  static_cast<std::size_t>(std::count(done.begin(), done.end(), true)))
            << "the rows of the answer against the units done\n" << where;
        break;
    }
    // A statement of several units that answered failure did not keep its
    // last one: a user who runs it again never has it done twice.
    if (sweep().done != Done::kByStatement && !run.statuses[0]) {
      EXPECT_FALSE(done.back()) << "the statement answered failure and kept every unit\n"
                                << where;
    }
  }

  Sink m_sink;
  std::vector<std::string> m_before;  // what each unit's SQL reads before the statements
  std::vector<std::string> m_after;   // and after a run that ran through
};

TEST_P(TransactionSweep, WhatIsStoredIsWhatWasAnsweredAndTheCatalogueDescribesIt) {
  const Mode runMode = mode();
  const std::string before = StoredFile(m_pristine, key()).everything();
  m_before = units(m_pristine);
  const Outcome reference = runFailing(outside(runMode) ? runMode : Mode::kCommit, 0);
  const std::size_t answered = sweep().statements.size() + (outside(runMode) ? 0 : 1);
  if (!outside(runMode)) {
    ASSERT_EQ(reference.ending, "true") << reference.printed;
  }
  ASSERT_EQ(reference.statuses, std::vector<bool>(answered, true)) << reference.printed;
  m_after = units(m_path);
  if (sweep().done == Done::kByStatement) {
    ASSERT_EQ(sweep().units.size(), sweep().statements.size());
  }
  for (std::size_t k = 0; k < m_after.size(); ++k) {
    ASSERT_NE(m_before[k], m_after[k]) << "the statements leave unit " << k + 1 << " as it was";
  }

  long n = 1;
  for (;; ++n) {
    const Outcome step = runFailing(runMode, n);
    const std::string where = modeName(runMode) + " script, failing allocation " +
                              std::to_string(n) + ", ending answered '" + step.ending + "'\n" +
                              step.printed;
    if (outside(runMode) || (runMode == Mode::kCommit && step.ending == "true")) {
      expectUnitsAsAnswered(step, where);
    } else {
      EXPECT_EQ(StoredFile(m_path, key()).everything(), before)
          << "the transaction was not answered committed\n" << where;
    }
    expectCatalogueDescribesObjects(m_path, key(), where);
    expectEveryStringHeld(m_path, m_pristine, key(), where);
    // The first allocation that breaks the rules ends the sweep.
    if (HasFailure()) break;
    if (step.ranThrough) {
      EXPECT_EQ(step.statuses, std::vector<bool>(answered, true)) << n;
      if (!outside(runMode)) {
        EXPECT_EQ(step.ending, "true") << n;
      }
      break;
    }
  }
  EXPECT_GT(n, 100);
  // The sweep's size, in the test report.
  RecordProperty("allocations", static_cast<int>(n - 1));
}

INSTANTIATE_TEST_SUITE_P(Statements, TransactionSweep, ::testing::ValuesIn(sweepRuns()),
                         [](const ::testing::TestParamInfo<std::tuple<Sweep, Mode>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  modeName(std::get<1>(info.param));
                         });

// A script that runs its own transaction as mqlrun runs it, answers printed
// and errors reported, once for every allocation failing in turn, each run
// in a thread of its own (as a new process would be): what the file holds is
// what the printed answers say. An object is stored only when COMMIT printed
// true and its CREATE OBJECT printed success; a run that stopped left the
// file as it was, unless its stop message says that COMMIT went through; and
// no run would have ended the process.
struct PrintedForm {
  const char* name;
  eOutputKind kind;
  const char* status;  // what a statement's printed status reads before true or false
};

void PrintTo(const PrintedForm& form, std::ostream* out) { *out << form.name; }

class PrintedRunSweep : public TransactionMemory,
                        public ::testing::WithParamInterface<PrintedForm> {
 protected:
  std::string setup() const override { return "UPDATE OBJECT TYPE [word ADD n : INTEGER;] GO"; }

  struct Run {
    bool ranThrough = false;
    bool stopped = false;
    std::string printed;
    std::string reported;  // standard error
  };

  Run runFailing(long n) {
    Run run;
    m_out.clear();
    m_err.clear();
    std::thread([&] {
      std::ostream out(&m_out);
      std::streambuf* const cerr = std::cerr.rdbuf(&m_err);
      {
        std::unique_ptr<KorpexEnv> engine = freshEngine(out, GetParam().kind);
        const std::string script = kScript;
        g_failed = g_processWouldEnd = false;
        g_failAt = n;
        bool compiler = true;
        try {
          engine->executeString(script, compiler, true, true);
        } catch (const std::bad_alloc&) {
          disarm();
          ADD_FAILURE() << "std::bad_alloc left the run failing allocation " << n;
        }
        disarm();
        run.ranThrough = !g_failed;
        run.stopped = engine->lastRunStopped();
      }
      std::cerr.rdbuf(cerr);
    }).join();
    run.printed = m_out.text();
    run.reported = m_err.text();
    return run;
  }

  // The answer printed after the caption of a transaction statement's table:
  // "true", "false", or "" when none was printed.
  static std::string answered(const std::string& printed, const std::string& caption) {
    const std::size_t at = printed.find(caption);
    if (at == std::string::npos) return "";
    const std::size_t yes = printed.find("true", at);
    const std::size_t no = printed.find("false", at);
    if (yes == std::string::npos && no == std::string::npos) return "";
    return yes < no ? "true" : "false";
  }

  // The objects the printed answers say are stored, as stored() lists them.
  static std::string printedObjects(const std::string& printed, const std::string& status) {
    const std::vector<bool> flags = statuses(printed, status);
    if (flags.size() != 4 || answered(printed, "transaction_committed") != "true") return "";
    return std::string(flags[1] ? "1 " : "") + (flags[2] ? "2 " : "");
  }

  static constexpr const char* kScript =
      "BEGIN TRANSACTION GO\n"
      "CREATE OBJECT FROM MONADS = {1} [word n := 1;] GO\n"
      "CREATE OBJECT FROM MONADS = {2} [word n := 2;] GO\n"
      "COMMIT TRANSACTION GO\n";

  Sink m_out;
  Sink m_err;
};

TEST_P(PrintedRunSweep, TheFileHoldsWhatThePrintedAnswersSay) {
  const std::string before = StoredFile(m_pristine).everything();
  const Run reference = runFailing(0);
  ASSERT_TRUE(reference.ranThrough);
  ASSERT_EQ(printedObjects(reference.printed, GetParam().status), "1 2 ") << reference.printed;
  ASSERT_EQ(stored(), "1 2 ");

  long n = 1;
  for (;; ++n) {
    const Run run = runFailing(n);
    const std::string objects = stored();
    const bool saysCommitted =
        run.reported.find("COMMIT TRANSACTION went through") != std::string::npos;
    const std::string where = "failing allocation " + std::to_string(n) + ", objects stored '" +
                              objects + "'\nprinted:\n" + run.printed + "\nreported:\n" +
                              run.reported;
    EXPECT_FALSE(g_processWouldEnd) << "a thread-local destructor registered in the run\n"
                                    << where;
    if (run.stopped && saysCommitted) {
      // Printed before COMMIT, the CREATE OBJECTs' answers say what it stored.
      const std::vector<bool> flags = statuses(run.printed, GetParam().status);
      ASSERT_GE(flags.size(), 3u) << where;
      EXPECT_EQ(objects, std::string(flags[1] ? "1 " : "") + (flags[2] ? "2 " : "")) << where;
    } else {
      EXPECT_EQ(objects, printedObjects(run.printed, GetParam().status))
          << "the printed answers and the file disagree\n" << where;
    }
    if (run.stopped && objects.empty()) {
      EXPECT_EQ(StoredFile(m_path).everything(), before)
          << "a stopped run left something of its transaction\n" << where;
    }
    if (HasFailure()) break;
    if (run.ranThrough) break;
  }
  EXPECT_GT(n, 100);
  RecordProperty("allocations", static_cast<int>(n - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PrintedRunSweep,
    ::testing::Values(PrintedForm{"CompactJSON", kOutputCompactJSON, "\"status_success\":"},
                      PrintedForm{"JSON", kOutputJSON, "\"status_success\": "},
                      PrintedForm{"XML", kOutputXML, "<status success=\""}),
    [](const ::testing::TestParamInfo<PrintedForm>& info) { return info.param.name; });

// A caller of the engine's API that asks for a transaction statement's
// answer once its SQL has run: the result and both error texts were made
// before the SQL, and reading them takes no memory.
TEST_F(TransactionMemory, ATransactionStatementsAnswerIsReadWithoutMemory) {
  std::ostringstream out;
  std::unique_ptr<KorpexEnv> engine = freshEngine(out);
  const struct {
    const char* statement;
    const char* answer;
  } steps[] = {
      {"BEGIN TRANSACTION GO", "true"},
      {"CREATE OBJECT FROM MONADS = { 1 } [word] GO", ""},
      {"COMMIT TRANSACTION GO", "true"},
      {"BEGIN TRANSACTION GO", "true"},
      {"ABORT TRANSACTION GO", "true"},
  };
  for (const auto& step : steps) {
    bool compiler = true;
    ASSERT_TRUE(engine->executeString(step.statement, compiler, false, false) && compiler)
        << step.statement << engine->getDBError();
    if (*step.answer == '\0') continue;
    g_failAll = true;
    std::string db;
    std::string compilerError;
    std::string answer;
    try {
      const std::string& dbText = engine->getDBError();
      const std::string& compilerText = engine->getCompilerError();
      Table* pTable = engine->getTable();
      const bool answered =
          pTable != nullptr && pTable->size() == 1 && !pTable->iterator().current().empty();
      disarm();
      db = dbText;
      compilerError = compilerText;
      if (answered) answer = pTable->iterator().current().front();
    } catch (const std::bad_alloc&) {
      disarm();
      ADD_FAILURE() << step.statement << ": reading its answer took memory";
      continue;
    }
    EXPECT_EQ(answer, step.answer) << step.statement;
    EXPECT_EQ(db.find("No transaction"), std::string::npos) << step.statement << db;
    EXPECT_EQ(compilerError, "") << step.statement;
  }
  engine.reset();
  EXPECT_EQ(stored(), "1 ");
}

// A rollback that SQLite cannot take for want of memory: ABORT TRANSACTION
// answers false, and the transaction waits to be rolled back. Meanwhile
// every other statement is refused, BEGIN and COMMIT answer false and COMMIT
// commits nothing; ABORT again, a switch of database or the close rolls it
// back.
struct Ending {
  const char* statement;  // %s stands for the database's path; none for the close
  const char* cell;       // what it answers
};

void PrintTo(const Ending& e, std::ostream* out) {
  *out << (e.statement != nullptr ? e.statement : "the close");
}

class RollbackWithoutMemory : public TransactionMemory,
                              public ::testing::WithParamInterface<Ending> {};

TEST_P(RollbackWithoutMemory, TheTransactionWaitsToBeRolledBackAndIsNeverCommitted) {
  std::ostringstream out;
  {
    std::unique_ptr<KorpexEnv> engine = freshEngine(out);
    bool compiler = true;
    auto run = [&](const std::string& text) {
      engine->clearErrors();
      const bool ok = engine->executeString(text, compiler, false, false) && compiler;
      return ok;
    };
    ASSERT_TRUE(run(std::string("BEGIN TRANSACTION GO ") + kObject1 + kObject2));
    const std::string abort = "ABORT TRANSACTION GO";
    g_failSQLite = true;
    EXPECT_TRUE(run(abort));
    disarm();
    EXPECT_EQ(cell(engine->getTable()), "false");

    for (const char* refused : {kObject1, "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [word] GO",
                                "VACUUM DATABASE GO"}) {
      EXPECT_FALSE(run(refused)) << refused;
      EXPECT_NE(engine->getDBError().find("roll it back with ABORT TRANSACTION"),
                std::string::npos)
          << refused << engine->getDBError();
    }
    for (const char* answeredFalse : {"BEGIN TRANSACTION GO", "COMMIT TRANSACTION GO"}) {
      EXPECT_TRUE(run(answeredFalse));
      EXPECT_EQ(cell(engine->getTable()), "false") << answeredFalse;
    }
    EXPECT_FALSE(run(kObject2)) << "COMMIT ended the wait";

    if (GetParam().statement != nullptr) {
      std::string ending = GetParam().statement;
      const std::size_t at = ending.find("%s");
      if (at != std::string::npos) ending.replace(at, 2, m_path);
      EXPECT_TRUE(run(ending)) << engine->getDBError();
      EXPECT_EQ(cell(engine->getTable()), GetParam().cell);
      // Statements run again, each committed by itself.
      EXPECT_TRUE(run("CREATE OBJECT FROM MONADS = { 3 } [word] GO")) << engine->getDBError();
    }
  }
  EXPECT_EQ(stored(), GetParam().statement != nullptr ? "3 " : "");
}

INSTANTIATE_TEST_SUITE_P(Endings, RollbackWithoutMemory,
                         ::testing::Values(Ending{"ABORT TRANSACTION GO", "true"},
                                           Ending{"USE DATABASE '%s' GO", ""},
                                           Ending{nullptr, ""}));

// A run stopped for memory whose rollback cannot be had either: the close
// rolls the transaction back, also when it too lacks memory for it (the
// journal is then played back by the next connection).
TEST_F(TransactionMemory, AStopWhoseRollbackFailsIsNeverCommitted) {
  for (const bool bCloseWithoutMemory : {false, true}) {
    std::ostringstream out;
    {
      std::unique_ptr<KorpexEnv> engine = freshEngine(out);
      bool compiler = true;
      ASSERT_TRUE(engine->executeString(std::string("BEGIN TRANSACTION GO ") + kObject1 +
                                            kObject2,
                                        compiler, false, false));
      const std::string abort = "ABORT TRANSACTION GO";
      g_failAll = true;
      EXPECT_FALSE(engine->executeString(abort, compiler, false, false));
      disarm();
      g_failSQLite = bCloseWithoutMemory;
    }
    disarm();
    EXPECT_EQ(stored(), "") << bCloseWithoutMemory;
  }
}

// The rows of the table t, as a new connection reads them.
std::string rowsOfT(const std::string& path) {
  sqlite3* db = nullptr;
  std::string rows;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT x FROM t ORDER BY 1", -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        rows += std::to_string(sqlite3_column_int(stmt, 0)) + " ";
      }
    } else {
      rows = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return rows;
}

// Units in the caller's transaction, on the connection: row 1 is the
// caller's, row 2 an outer unit's, row 3 a unit inside it.
//  - The outer unit fails and SQLite cannot roll back to its savepoint for
//    want of memory: the whole transaction is rolled back and stays failed,
//    or, when that rollback lacks memory too, waits to be rolled back.
//    Nothing more runs, COMMIT answers false, and nothing reaches the file.
//  - A RELEASE that SQLite refuses keeps the unit's work for COMMIT, and a
//    unit around it that fails later still takes all of its own work back.
struct SavepointFault {
  const char* name;
  bool failSQLite;       // every SQLite allocation fails, else only the next one
  bool innerRefused;     // the inner unit's RELEASE is what fails
  bool outerFails;       // the outer unit then rolls back
  bool ended, owed;      // the connection's state after it
  const char* rows;      // what COMMIT, if it answers true, leaves in the file
};

void PrintTo(const SavepointFault& f, std::ostream* out) { *out << f.name; }

class SavepointWithoutMemory : public TransactionMemory,
                               public ::testing::WithParamInterface<SavepointFault> {};

TEST_P(SavepointWithoutMemory, HalfAUnitIsNeverCommitted) {
  const SavepointFault& f = GetParam();
  std::filesystem::copy_file(m_pristine, m_path,
                             std::filesystem::copy_options::overwrite_existing);
  {
    SQLite3OvexConnection conn(m_path, "");
    ASSERT_TRUE(conn.execCommand("CREATE TABLE t (x INTEGER)"));
    ASSERT_TRUE(conn.beginTransaction());
    ASSERT_TRUE(conn.execCommand("INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(conn.beginSavepoint());
    ASSERT_TRUE(conn.execCommand("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(conn.beginSavepoint());
    ASSERT_TRUE(conn.execCommand("INSERT INTO t VALUES (3)"));
    if (f.innerRefused) {
      g_failAt = 1;
      EXPECT_TRUE(conn.releaseSavepoint()) << "the work stays";
      disarm();
      EXPECT_TRUE(g_failed);
    } else {
      ASSERT_TRUE(conn.releaseSavepoint());
    }
    if (f.outerFails) {
      if (f.failSQLite) {
        g_failSQLite = true;
      } else if (!f.innerRefused) {
        g_failAt = 1;  // ROLLBACK TO's, and only that
      }
      conn.rollBackToSavepoint();
      disarm();
    } else {
      ASSERT_TRUE(conn.releaseSavepoint());
    }
    EXPECT_EQ(conn.transactionEndedByBackend(), f.ended);
    EXPECT_EQ(conn.rollbackOwed(), f.owed);
    const bool runs = !f.ended && !f.owed;
    EXPECT_EQ(conn.execCommand("INSERT INTO t VALUES (4)"), runs);
    EXPECT_EQ(conn.commitTransaction(), runs);
  }
  EXPECT_EQ(rowsOfT(m_path), f.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SavepointWithoutMemory,
    ::testing::Values(
        SavepointFault{"RollbackToRefused", false, false, true, true, false, ""},
        SavepointFault{"RollbackToAndRollbackRefused", true, false, true, false, true, ""},
        SavepointFault{"ReleaseRefused", false, true, false, false, false, "1 2 3 4 "},
        SavepointFault{"ReleaseRefusedThenTheOuterUnitFails", false, true, true, false, false,
                       "1 4 "}));

}  // namespace
