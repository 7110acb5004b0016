// The words that the bulk-creation benchmarks write, and the engine's own
// bulk creation of them (OvexDB::createObjects on objects built before the
// clock starts), shared by bulk_create_bench and mql_bulk_create_bench.
#ifndef BENCH_BULK_WORDS_H
#define BENCH_BULK_WORDS_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <list>
#include <new>
#include <string>

#include "arena.h"
#include "infos.h"
#include "inst_object.h"
#include "ovex_value.h"
#include "sqlite3ovexdb.h"

namespace bulkwords {

constexpr int kVocabulary = 5000;

// The values of word n.
inline int frequencyOf(int n) { return n % 1000; }
inline std::string surfaceOf(int n) {
  return "w" + std::to_string((int64_t{n} * 7919) % kVocabulary);
}
inline int posOf(int n) { return 1 + n % 3; }

inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void check(bool ok, const char* what, SQLite3OvexDB* db = nullptr) {
  if (ok) return;
  std::fprintf(stderr, "%s failed\n%s", what, db ? db->errorMessage().c_str() : "");
  std::exit(1);
}

// Word n (from 0) lies on monad n + 1 and has id_d n + 1; its type "word"
// has single-range objects with an integer "freq", a FROM SET string
// "surface" and an enumeration "pos" of the enumeration "pos_e" (noun 1,
// the default, verb 2, adjective 3). Answers the seconds of creating
// `count` words in one transaction.
inline double engineSeconds(const std::string& path, int count) {
  SQLite3OvexDB db("ovex", "");
  check(db.createDatabase(path, kCSUTF8, ""), "createDatabase", &db);
  int pos_enum = 0;
  check(db.createEnum("pos_e", pos_enum), "createEnum", &db);
  const char* const names[] = {"noun", "verb", "adjective"};
  for (int i = 0; i < 3; ++i) {
    check(db.CreateEnumConst(pos_enum, "pos_e", EnumConstInfo(names[i], i + 1, i == 0)),
          "CreateEnumConst", &db);
  }
  const std::list<FeatureInfo> features = {
      FeatureInfo("freq", "", FEATURE_TYPE_INTEGER, "0"),
      FeatureInfo("surface", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, ""),
      FeatureInfo("pos", "", pos_enum | FEATURE_TYPE_ENUM, "noun")};
  int word = 0;
  check(db.createObjectType("word", features, kWithSingleRangeObjects, kWithoutUniqueMonads,
                            word),
        "createObjectType", &db);

  // The objects, as the bulk statement hands them over: single-range
  // objects whose values live in an arena.
  Arena arena(1 << 20);
  std::deque<InstObject> objects;
  std::list<InstObject*> list;
  for (int n = 0; n < count; ++n) {
    OvexValue* values = static_cast<OvexValue*>(arena.allocate(3 * sizeof(OvexValue)));
    new (&values[0]) OvexValue(kEVInteger, int64_t{frequencyOf(n)});
    new (&values[1]) OvexValue(surfaceOf(n));
    new (&values[2]) OvexValue(kEVEnum, int64_t{posOf(n)});
    objects.emplace_back(n + 1, n + 1, n + 1, values, 3);
    list.push_back(&objects.back());
  }

  const auto start = std::chrono::steady_clock::now();
  int stored = 0;
  check(db.beginTransaction(), "beginTransaction", &db);
  check(db.createObjects("word", word, features, list, kWithSingleRangeObjects, stored),
        "createObjects", &db);
  check(db.commitTransaction(), "commitTransaction", &db);
  const double seconds = secondsSince(start);
  check(stored == count, "object count");
  return seconds;
}

}  // namespace bulkwords

#endif  // BENCH_BULK_WORDS_H
