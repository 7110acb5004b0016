// Bulk creation of objects through the engine, next to two yardsticks:
//
//   exec      the very INSERT texts the engine sends (one per object, and one
//             per new string of the string set), made before the clock and
//             run with sqlite3_exec on a database whose schema the engine
//             made: what the engine's own work costs on top of SQLite's;
//   prepared  the same rows written with raw SQLite prepared statements into
//             the same schema, with the loader's own map from strings to set
//             ids: the floor of any loader.
//
// Every side runs with synchronous writes off and inserts every row inside
// one transaction; objects and texts are built before the clock starts. The
// sides alternate round by round; the stored rows of all three are compared.
//
//   bulk_create_bench [object count [rounds]]   (default 1000000, 5)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "bulk_words.h"
#include "rounds.h"

namespace {

using bulkwords::check;
using bulkwords::createWordDatabase;
using bulkwords::engineSeconds;
using bulkwords::frequencyOf;
using bulkwords::posOf;
using bulkwords::secondsSince;
using bulkwords::surfaceOf;

void checkSqlite(int rc, sqlite3* db, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  std::fprintf(stderr, "%s failed: %s\n", what, sqlite3_errmsg(db));
  std::exit(1);
}

double rawSeconds(const std::string& path, int count) {
  {
    SQLite3OvexDB schema("ovex", "");
    int word = 0;
    createWordDatabase(schema, path, word);
  }
  sqlite3* db = nullptr;
  checkSqlite(sqlite3_open(path.c_str(), &db), db, "open");
  checkSqlite(sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr), db,
              "PRAGMA");
  const std::vector<std::string> surfaces = [count] {
    std::vector<std::string> all;
    all.reserve(count);
    for (int n = 0; n < count; ++n) all.push_back(surfaceOf(n));
    return all;
  }();

  const auto start = std::chrono::steady_clock::now();
  sqlite3_stmt* insert_row = nullptr;
  sqlite3_stmt* insert_string = nullptr;
  checkSqlite(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "BEGIN");
  checkSqlite(sqlite3_prepare_v2(db,
                                 "INSERT INTO word_objects(object_id_d,first_monad,last_monad,"
                                 "vex_freq,vex_surface,vex_pos)VALUES(?,?,?,?,?,?)",
                                 -1, &insert_row, nullptr),
              db, "prepare row");
  checkSqlite(sqlite3_prepare_v2(db, "INSERT INTO word_vex_surface_set VALUES(NULL,?)", -1,
                                 &insert_string, nullptr),
              db, "prepare string");
  std::unordered_map<std::string, sqlite3_int64> ids;
  for (int n = 0; n < count; ++n) {
    const std::string& surface = surfaces[n];
    auto found = ids.find(surface);
    if (found == ids.end()) {
      sqlite3_bind_text(insert_string, 1, surface.data(), static_cast<int>(surface.size()),
                        SQLITE_STATIC);
      checkSqlite(sqlite3_step(insert_string), db, "insert string");
      sqlite3_reset(insert_string);
      found = ids.emplace(surface, sqlite3_last_insert_rowid(db)).first;
    }
    sqlite3_bind_int(insert_row, 1, n + 1);
    sqlite3_bind_int(insert_row, 2, n + 1);
    sqlite3_bind_int(insert_row, 3, n + 1);
    sqlite3_bind_int(insert_row, 4, frequencyOf(n));
    sqlite3_bind_int64(insert_row, 5, found->second);
    sqlite3_bind_int(insert_row, 6, posOf(n));
    checkSqlite(sqlite3_step(insert_row), db, "insert row");
    sqlite3_reset(insert_row);
  }
  sqlite3_finalize(insert_row);
  sqlite3_finalize(insert_string);
  checkSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "COMMIT");
  const double seconds = secondsSince(start);
  sqlite3_close(db);
  return seconds;
}

// The texts the engine sends for the words, in its order: a new string's
// INSERT into the string set comes just before the row that uses it first.
std::vector<std::string> engineTexts(int count) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(count) + bulkwords::kVocabulary);
  std::unordered_map<std::string, int> ids;
  for (int n = 0; n < count; ++n) {
    const std::string surface = surfaceOf(n);
    auto found = ids.find(surface);
    if (found == ids.end()) {
      texts.push_back("INSERT INTO word_vex_surface_set VALUES(NULL,'" + surface + "')");
      found = ids.emplace(surface, static_cast<int>(ids.size()) + 1).first;
    }
    const std::string id = std::to_string(n + 1);
    texts.push_back(
        "INSERT INTO word_objects(object_id_d,first_monad,last_monad,vex_freq,vex_surface,"
        "vex_pos)VALUES(" +
        id + "," + id + "," + id + "," + std::to_string(frequencyOf(n)) + "," +
        std::to_string(found->second) + "," + std::to_string(posOf(n)) + ");");
  }
  return texts;
}

double execSeconds(const std::string& path, const std::vector<std::string>& texts) {
  {
    SQLite3OvexDB schema("ovex", "");
    int word = 0;
    createWordDatabase(schema, path, word);
  }
  sqlite3* db = nullptr;
  checkSqlite(sqlite3_open(path.c_str(), &db), db, "open");
  checkSqlite(sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr), db,
              "PRAGMA");
  const auto start = std::chrono::steady_clock::now();
  checkSqlite(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "BEGIN");
  for (const std::string& text : texts) {
    checkSqlite(sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr), db, "INSERT");
  }
  checkSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "COMMIT");
  const double seconds = secondsSince(start);
  sqlite3_close(db);
  return seconds;
}

// A sum over every stored row and its string, equal for equal contents.
long long contentSum(const std::string& path) {
  sqlite3* db = nullptr;
  checkSqlite(sqlite3_open(path.c_str(), &db), db, "open");
  sqlite3_stmt* stmt = nullptr;
  checkSqlite(sqlite3_prepare_v2(db,
                                 "SELECT COUNT(*) * 1000003 + SUM(o.object_id_d * 7 + "
                                 "o.first_monad * 3 + o.last_monad * 5 + o.vex_freq * 11 + "
                                 "o.vex_pos * 13 + length(s.string_value) * 17 + "
                                 "unicode(substr(s.string_value, 2)) * 19) "
                                 "FROM word_objects o JOIN word_vex_surface_set s "
                                 "ON s.id_d = o.vex_surface",
                                 -1, &stmt, nullptr),
              db, "prepare sum");
  checkSqlite(sqlite3_step(stmt), db, "sum");
  const long long sum = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int round_count = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("korpex-bulk-bench-" + std::to_string(::getpid()));
  const std::vector<std::string> texts = engineTexts(count);

  rounds::Series engine, exec, raw;
  for (int round = 0; round < round_count; ++round) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Odd rounds run the yardsticks first, so that no side always comes
    // first on a fresh heap and file system.
    if (round % 2 == 0) engine.add(engineSeconds((dir / "engine.db").string(), count));
    exec.add(execSeconds((dir / "exec.db").string(), texts));
    raw.add(rawSeconds((dir / "raw.db").string(), count));
    if (round % 2 == 1) engine.add(engineSeconds((dir / "engine.db").string(), count));
    if (round == 0) {
      const long long sum = contentSum((dir / "engine.db").string());
      check(sum == contentSum((dir / "exec.db").string()) &&
                sum == contentSum((dir / "raw.db").string()),
            "equal contents of the three databases");
    }
  }
  std::filesystem::remove_all(dir);

  std::printf("%d objects, %d rounds\n", count, round_count);
  rounds::printRatio("engine / sqlite3_exec of its texts", engine, exec);
  rounds::printRatio("engine / prepared inserts", engine, raw);
  return 0;
}
