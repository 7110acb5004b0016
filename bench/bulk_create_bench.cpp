// Bulk creation of objects through the engine, next to the same rows
// written with raw SQLite prepared statements.
//
// Both sides create the same schema (an objects table with the engine's
// indices and a string-set table), run with synchronous writes off and
// insert every row inside one transaction; the raw side keeps its own map
// from strings to set ids, as any loader would. Objects are built before
// the clock starts. Prints both times and their ratio.
//
//   bulk_create_bench [object count [rounds]]   (default 1000000, 3)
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

namespace {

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
  sqlite3* db = nullptr;
  checkSqlite(sqlite3_open(path.c_str(), &db), db, "open");
  checkSqlite(sqlite3_exec(db,
                           "PRAGMA synchronous = OFF;"
                           "CREATE TABLE word_objects (\n"
                           "    object_id_d INTEGER PRIMARY KEY NOT NULL,\n"
                           "    first_monad INT NOT NULL,\n"
                           "    last_monad INT NOT NULL,\n"
                           "    vex_freq INT NOT NULL,\n"
                           "    vex_surface INT NOT NULL,\n"
                           "    vex_pos INT NOT NULL);"
                           "CREATE INDEX wordo_fm_i ON word_objects (first_monad);"
                           "CREATE TABLE word_vex_surface_set (\n"
                           "    id_d INTEGER PRIMARY KEY NOT NULL,\n"
                           "    string_value TEXT NOT NULL);"
                           "CREATE INDEX word_vex_surface_set_i "
                           "ON word_vex_surface_set (string_value);",
                           nullptr, nullptr, nullptr),
              db, "schema");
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

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("korpex-bulk-bench-" + std::to_string(::getpid()));

  // Alternating rounds, best of each: other work on the machine only ever
  // makes a round slower.
  double engine = 0;
  double raw = 0;
  for (int round = 0; round < rounds; ++round) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const double e = engineSeconds((dir / "engine.db").string(), count);
    const double r = rawSeconds((dir / "raw.db").string(), count);
    engine = round == 0 ? e : std::min(engine, e);
    raw = round == 0 ? r : std::min(raw, r);
  }
  std::filesystem::remove_all(dir);

  std::printf("objects:              %d\n", count);
  std::printf("rounds (best of):     %d\n", rounds);
  std::printf("engine createObjects: %.3f s\n", engine);
  std::printf("raw prepared inserts: %.3f s\n", raw);
  std::printf("ratio engine/raw:     %.2f\n", engine / raw);
  return 0;
}
