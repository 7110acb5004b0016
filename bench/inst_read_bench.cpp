// Reading objects into an Inst on a large database: all words that start
// in a range of monads, with two features (an integer and a FROM SET
// string), as the matcher asks for an object block's candidates; and
// opening the database and reading its catalogue once.
//
// Builds a database of one-monad words with the engine's bulk creation
// (skipped when the file exists already). Each round then times, one after
// the other:
//   - getInst over ten ranges of 10,000 monads spread over the database,
//     next to a hand-written SELECT of the same rows (the string joined from
//     the string set) read into plain structs;
//   - constructing the database object on the file and listing its object
//     types, next to sqlite3_open and one SELECT of the same names.
// Prints min and median per side and their ratios.
//
//   inst_read_bench [database file [word count [rounds]]]
//     (default /tmp/korpex-inst-read-bench.db, 1000000, 15)
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "arena.h"
#include "infos.h"
#include "inst.h"
#include "inst_object.h"
#include "monads.h"
#include "ovex_value.h"
#include "rounds.h"
#include "sqlite3ovexdb.h"

namespace {

using Clock = std::chrono::steady_clock;
using rounds::secondsSince;
using rounds::Series;

constexpr int kVocabulary = 5000;
constexpr int kRange = 10000;
constexpr int kRanges = 10;

void check(bool ok, const char* what, SQLite3OvexDB* db = nullptr) {
  if (ok) return;
  std::fprintf(stderr, "%s failed\n%s", what, db ? db->errorMessage().c_str() : "");
  std::exit(1);
}

const std::list<FeatureInfo>& wordFeatures() {
  static const std::list<FeatureInfo> features = {
      FeatureInfo("freq", "", FEATURE_TYPE_INTEGER, "0"),
      FeatureInfo("surface", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "")};
  return features;
}

void build(const std::string& path, int count) {
  SQLite3OvexDB db("ovex", "");
  check(db.createDatabase(path, kCSUTF8, ""), "createDatabase", &db);
  int word = 0;
  check(db.createObjectType("word", wordFeatures(), kWithSingleMonadObjects,
                            kHavingUniqueFirstMonads, word),
        "createObjectType", &db);
  Arena arena(1 << 20);
  std::deque<InstObject> objects;
  std::list<InstObject*> list;
  for (int n = 0; n < count; ++n) {
    OvexValue* values = static_cast<OvexValue*>(arena.allocate(2 * sizeof(OvexValue)));
    new (&values[0]) OvexValue(kEVInteger, int64_t{n % 1000});
    new (&values[1]) OvexValue("w" + std::to_string((n * 7919) % kVocabulary));
    objects.emplace_back(n + 1, n + 1, n + 1, values, 2);
    list.push_back(&objects.back());
  }
  int stored = 0;
  check(db.beginTransaction(), "beginTransaction", &db);
  check(db.createObjects("word", word, wordFeatures(), list, kWithSingleMonadObjects, stored),
        "createObjects", &db);
  check(db.commitTransaction(), "commitTransaction", &db);
  check(stored == count, "object count");
}

// The first monads of the ranges read in every round.
std::vector<int> rangeStarts(const SetOfMonads& all_m_1) {
  std::vector<int> starts;
  for (int i = 0; i < kRanges; ++i) {
    starts.push_back(all_m_1.first() + (all_m_1.last() - all_m_1.first() - kRange) / kRanges * i);
  }
  return starts;
}

// ---- Reading a range ---------------------------------------------------------

// The engine: one getInst per range, each store checked and freed after
// the clock, as the matcher drops an object block's store after its query.
double engineRead(SQLite3OvexDB& db, int word, eObjectRangeType range_type,
                  const SetOfMonads& all_m_1, const std::vector<int>& starts) {
  double seconds = 0;
  for (int first : starts) {
    const auto start = Clock::now();
    std::unique_ptr<SetOfMonadsWithInst> result(new SetOfMonadsWithInst(wordFeatures()));
    check(db.getInst("word", word, first, first + kRange - 1, all_m_1, "", wordFeatures(),
                     "monads", range_type, 2, *result),
          "getInst", &db);
    seconds += secondsSince(start);
    size_t objects = 0;
    InstIterator it(&result->getInst()->getSkipList());
    while (it.hasNext()) {
      it.next();
      ++objects;
    }
    check(objects == static_cast<size_t>(kRange), "objects read");
  }
  return seconds;
}

struct Word {
  int id_d;
  int first;
  int freq;
  std::string surface;
};

// The yardstick: the same rows as a program that knows the schema would
// read them, one prepared SELECT per range, into a vector that keeps its
// storage from range to range (as the engine keeps its arena chunks).
double handRead(sqlite3* db, const std::vector<int>& starts) {
  double seconds = 0;
  std::vector<Word> words;
  for (int first : starts) {
    const auto start = Clock::now();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT w.object_id_d, w.first_monad, w.vex_freq, s.string_value\n"
                           "FROM word_objects w JOIN word_vex_surface_set s "
                           "ON s.id_d = w.vex_surface\n"
                           "WHERE w.first_monad >= ?1 AND w.first_monad <= ?2",
                           -1, &stmt, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
      std::exit(1);
    }
    sqlite3_bind_int(stmt, 1, first);
    sqlite3_bind_int(stmt, 2, first + kRange - 1);
    words.clear();
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      words.push_back(Word{sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1),
                           sqlite3_column_int(stmt, 2),
                           std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)),
                                       sqlite3_column_bytes(stmt, 3))});
    }
    sqlite3_finalize(stmt);
    seconds += secondsSince(start);
    check(words.size() == static_cast<size_t>(kRange), "rows read");
  }
  return seconds;
}

// ---- Opening -----------------------------------------------------------------

double engineOpen(const std::string& path) {
  const auto start = Clock::now();
  {
    SQLite3OvexDB db(path, "");
    std::list<std::string> names;
    check(db.getObjectTypes(names) && names.size() == 1, "getObjectTypes", &db);
  }
  return secondsSince(start);
}

double handOpen(const std::string& path) {
  const auto start = Clock::now();
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "sqlite3_open");
  sqlite3_stmt* stmt = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT object_type_name FROM object_types", -1, &stmt,
                           nullptr) == SQLITE_OK,
        "prepare");
  std::list<std::string> names;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  check(names.size() == 1, "object types");
  return secondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "/tmp/korpex-inst-read-bench.db";
  const int count = argc > 2 ? std::atoi(argv[2]) : 1000000;
  const int round_count = argc > 3 ? std::atoi(argv[3]) : 15;
  if (!std::filesystem::exists(path)) {
    const auto start = Clock::now();
    build(path, count);
    std::printf("built %d words in %.2f s\n", count, secondsSince(start));
  }

  SQLite3OvexDB db(path, "");
  bool exists = false;
  int word = 0;
  eObjectRangeType range_type;
  eMonadUniquenessType uniqueness;
  check(db.objectTypeExists("word", exists, word, range_type, uniqueness) && exists,
        "objectTypeExists", &db);
  SetOfMonads all_m_1;
  check(db.getAll_m_1(all_m_1), "getAll_m_1", &db);
  const std::vector<int> starts = rangeStarts(all_m_1);
  sqlite3* raw = nullptr;
  check(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
        "sqlite3_open_v2");

  // A warm-up round on both sides: the first read loads the string set into
  // the cache and brings the file into the page caches.
  engineRead(db, word, range_type, all_m_1, starts);
  handRead(raw, starts);

  Series engine_read, hand_read, engine_open, hand_open;
  for (int round = 0; round < round_count; ++round) {
    engine_read.add(engineRead(db, word, range_type, all_m_1, starts) / kRanges);
    hand_read.add(handRead(raw, starts) / kRanges);
    engine_open.add(engineOpen(path));
    hand_open.add(handOpen(path));
  }
  sqlite3_close(raw);

  std::printf("%d rounds; per range of %d words with 2 features, and per open\n", round_count,
              kRange);
  rounds::printRatio("getInst / hand-written SELECT", engine_read, hand_read);
  rounds::printRatio("open + object types / sqlite3_open", engine_open, hand_open);
  return 0;
}
