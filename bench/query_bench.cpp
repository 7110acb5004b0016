// Topographic queries on a large database next to hand-written SQLite SQL
// that answers the same question on the same file.
//
// The database (built with the engine's bulk creation when the file does not
// exist yet) holds one word per monad with an integer "pos" (0-9), phrases of
// 1-4 words and clauses of 8-20 whole phrases, both single-range objects with
// an integer "kind" (0-3). Three queries:
//
//   sequence  [word pos = 3] [word pos = 5]
//   nested    [clause kind = 1 [phrase kind = 2 [word pos = 3]]]
//   power     [word pos = 1] .. < 3 [word pos = 2]
//
// For each, the engine's time (the statement run to its sheaf in memory,
// split by the result callback into checks-and-fetch before the matcher
// starts and the match itself; then writing the sheaf in console form to a
// discarding stream) and SQLite's time (one prepared statement stepped to
// its end, the rows read into plain structs) are taken in turns, run by run;
// the fastest and the median run of each, and their ratios, are printed.
// The SQL fixes the join order (CROSS JOIN) and keeps the feature tests off
// the indexes (unary +): left to itself, SQLite builds automatic indexes on
// the features and takes minutes over the nested query.
//
//   query_bench [database file] [word count] [runs]
//     (default /tmp/korpex-query-bench.db, 1000000, 5)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "arena.h"
#include "infos.h"
#include "inst_object.h"
#include "korpex_environment.h"
#include "mql_result_callback.h"
#include "mql_sheaf.h"
#include "ovex_value.h"
#include "rounds.h"
#include "sqlite3ovexdb.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRuns = 5;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void check(bool ok, const char* what, SQLite3OvexDB* db = nullptr) {
  if (ok) return;
  std::fprintf(stderr, "%s failed\n%s", what, db ? db->errorMessage().c_str() : "");
  std::exit(1);
}

// A small deterministic generator, so that every build makes the same file.
class Lcg {
 public:
  int next(int bound) {
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((m_state >> 33) % static_cast<unsigned long long>(bound));
  }

 private:
  unsigned long long m_state = 20261214;
};

std::list<FeatureInfo> oneInteger(const char* name) {
  return {FeatureInfo(name, "", FEATURE_TYPE_INTEGER, "0")};
}

class Objects {
 public:
  void add(int id_d, int first, int last, int value) {
    OvexValue* values = static_cast<OvexValue*>(m_arena.allocate(sizeof(OvexValue)));
    new (values) OvexValue(kEVInteger, int64_t{value});
    m_objects.emplace_back(id_d, first, last, values, 1);
    m_list.push_back(&m_objects.back());
  }
  const std::list<InstObject*>& list() const { return m_list; }

 private:
  Arena m_arena{1 << 20};
  std::deque<InstObject> m_objects;
  std::list<InstObject*> m_list;
};

void store(SQLite3OvexDB& db, const char* type, const char* feature, eObjectRangeType range,
           eMonadUniquenessType uniqueness, const Objects& objects) {
  int id = 0;
  check(db.createObjectType(type, oneInteger(feature), range, uniqueness, id), "createObjectType",
        &db);
  int stored = 0;
  check(db.beginTransaction(), "beginTransaction", &db);
  check(db.createObjects(type, id, oneInteger(feature), objects.list(), range, stored),
        "createObjects", &db);
  check(db.commitTransaction(), "commitTransaction", &db);
  check(stored == static_cast<int>(objects.list().size()), "object count");
}

void build(const std::string& path, int count) {
  SQLite3OvexDB db("ovex", "");
  check(db.createDatabase(path, kCSUTF8, ""), "createDatabase", &db);
  Lcg random;
  Objects words, phrases, clauses;
  int id_d = 0;
  for (int m = 1; m <= count; ++m) words.add(++id_d, m, m, random.next(10));
  int clause_first = 1;
  int clause_length = 8 + random.next(13);
  for (int m = 1; m <= count;) {
    const int last = std::min(count, m + random.next(4));
    phrases.add(++id_d, m, last, random.next(4));
    m = last + 1;
    if (m - clause_first >= clause_length || m > count) {
      clauses.add(++id_d, clause_first, last, random.next(4));
      clause_first = m;
      clause_length = 8 + random.next(13);
    }
  }
  store(db, "word", "pos", kWithSingleMonadObjects, kHavingUniqueFirstMonads, words);
  store(db, "phrase", "kind", kWithSingleRangeObjects, kWithoutUniqueMonads, phrases);
  store(db, "clause", "kind", kWithSingleRangeObjects, kWithoutUniqueMonads, clauses);
}

// ---- The engine --------------------------------------------------------------

// Swallows what it is given, as a terminal that is never read would.
class Discard : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Notes when the matcher starts and ends and counts the straws it hands on.
class Stopwatch : public MQLResultCallback {
 public:
  bool startSheaf(bool& keep_straws) override {
    keep_straws = false;
    m_start = Clock::now();
    return true;
  }
  void endSheaf(bool) override { m_end = Clock::now(); }
  bool nextStraws(ListOfStraws* pStraws) override {
    SheafIterator it(pStraws);
    while (it.hasNext()) {
      it.next();
      ++m_straws;
    }
    return true;
  }
  bool resultStillToPrint() override { return false; }
  void reset() override { m_straws = 0; }

  Clock::time_point m_start, m_end;
  long m_straws = 0;
};

struct EngineTimes {
  double fetch = 1e9, match = 1e9, total = 1e9, output = 1e9;
  long straws = 0;
};

// One run of the query, kept in `best` (fetch, match and output: the
// fastest so far) and in `totals` (the whole statement of each run).
void runEngine(KorpexEnv& env, const std::string& query, EngineTimes& best,
               rounds::Series& totals) {
  Stopwatch watch;
  bool compiler_ok = true;
  const auto start = Clock::now();
  check(env.executeString(query, compiler_ok, false, true, &watch) && compiler_ok, "query");
  best.fetch = std::min(best.fetch, std::chrono::duration<double>(watch.m_start - start).count());
  best.match =
      std::min(best.match, std::chrono::duration<double>(watch.m_end - watch.m_start).count());
  best.straws = watch.m_straws;

  const auto whole = Clock::now();
  check(env.executeString(query, compiler_ok, false, true) && compiler_ok, "query");
  const double total = secondsSince(whole);
  totals.add(total);
  best.total = std::min(best.total, total);
  Sheaf* pSheaf = env.takeOverSheaf();
  check(pSheaf != nullptr, "sheaf");
  const auto output = Clock::now();
  env.out(pSheaf);
  best.output = std::min(best.output, secondsSince(output));
  delete pSheaf;
}

// ---- SQLite ------------------------------------------------------------------

struct Row {
  int id_d[3];
  int first[3];
  int last[3];
};

double runSQL(sqlite3* pDB, const std::string& sql, int objects, long& rows) {
  const auto start = Clock::now();
  sqlite3_stmt* pStmt = nullptr;
  if (sqlite3_prepare_v2(pDB, sql.c_str(), -1, &pStmt, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n%s\n", sql.c_str(), sqlite3_errmsg(pDB));
    std::exit(1);
  }
  std::vector<Row> result;
  while (sqlite3_step(pStmt) == SQLITE_ROW) {
    Row row{};
    for (int i = 0; i < objects; ++i) {
      row.id_d[i] = sqlite3_column_int(pStmt, 3 * i);
      row.first[i] = sqlite3_column_int(pStmt, 3 * i + 1);
      row.last[i] = sqlite3_column_int(pStmt, 3 * i + 2);
    }
    result.push_back(row);
  }
  sqlite3_finalize(pStmt);
  rows = static_cast<long>(result.size());
  return secondsSince(start);
}

struct Case {
  const char* name;
  const char* mql;
  const char* sql;
  int objects;
};

const Case kCases[] = {
    {"sequence", "SELECT ALL OBJECTS WHERE [word pos = 3] [word pos = 5] GO",
     "SELECT a.object_id_d, a.first_monad, a.first_monad, "
     "b.object_id_d, b.first_monad, b.first_monad "
     "FROM word_objects a JOIN word_objects b ON b.first_monad = a.first_monad + 1 "
     "WHERE a.vex_pos = 3 AND b.vex_pos = 5 ORDER BY a.first_monad",
     2},
    {"nested", "SELECT ALL OBJECTS WHERE [clause kind = 1 [phrase kind = 2 [word pos = 3]]] GO",
     "SELECT c.object_id_d, c.first_monad, c.last_monad, "
     "p.object_id_d, p.first_monad, p.last_monad, w.object_id_d, w.first_monad, w.first_monad "
     "FROM clause_objects c "
     "CROSS JOIN phrase_objects p ON p.first_monad BETWEEN c.first_monad AND c.last_monad "
     "AND p.last_monad <= c.last_monad "
     "CROSS JOIN word_objects w ON w.first_monad BETWEEN p.first_monad AND p.last_monad "
     "WHERE c.vex_kind = 1 AND +p.vex_kind = 2 AND +w.vex_pos = 3 "
     "ORDER BY c.first_monad, c.object_id_d, p.first_monad, p.object_id_d, w.first_monad",
     3},
    {"power", "SELECT ALL OBJECTS WHERE [word pos = 1] .. < 3 [word pos = 2] GO",
     "SELECT a.object_id_d, a.first_monad, a.first_monad, "
     "b.object_id_d, b.first_monad, b.first_monad "
     "FROM word_objects a CROSS JOIN word_objects b "
     "ON b.first_monad BETWEEN a.first_monad + 1 AND a.first_monad + 3 "
     "WHERE a.vex_pos = 1 AND +b.vex_pos = 2 ORDER BY a.first_monad, b.first_monad",
     2},
};

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "/tmp/korpex-query-bench.db";
  const int count = argc > 2 ? std::atoi(argv[2]) : 1000000;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : kDefaultRuns;
  if (!std::filesystem::exists(path)) {
    const auto start = Clock::now();
    build(path, count);
    std::printf("built %d words with phrases and clauses in %.2f s\n", count,
                secondsSince(start));
  }
  std::printf("%-9s %9s %9s %9s %9s %9s %9s %9s %9s %7s %7s %9s\n", "query", "matches", "rows",
              "fetch", "match", "eng.min", "eng.med", "sql.min", "sql.med", "r.min", "r.med",
              "output");
  for (const Case& c : kCases) {
    // The engine and SQLite take turns, run by run.
    Discard discard;
    std::ostream sink(&discard);
    KorpexEnv env(&sink, kOutputConsole, kCSUTF8, "", "", "", path, kSQLite3);
    sqlite3* pDB = nullptr;
    check(sqlite3_open_v2(path.c_str(), &pDB, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
          "sqlite3_open_v2");
    EngineTimes engine;
    rounds::Series engine_totals, sql_totals;
    long rows = 0;
    for (int run = 0; run < runs; ++run) {
      runEngine(env, c.mql, engine, engine_totals);
      sql_totals.add(runSQL(pDB, c.sql, c.objects, rows));
    }
    sqlite3_close(pDB);
    std::printf("%-9s %9ld %9ld %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %9.3f\n", c.name,
                engine.straws, rows, engine.fetch, engine.match, engine_totals.min(),
                engine_totals.median(), sql_totals.min(), sql_totals.median(),
                engine_totals.min() / sql_totals.min(),
                engine_totals.median() / sql_totals.median(), engine.output);
  }
  return 0;
}
