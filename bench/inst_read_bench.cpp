// Reading objects into an Inst on a large database: all words that start
// in a range of monads, with two features (an integer and a FROM SET
// string), as the matcher asks for an object block's candidates.
//
// Builds a database of one-monad words with the engine's bulk creation
// (skipped when the file exists already), then times getInst over ranges
// of 10,000 monads spread over the database and prints the slowest and the
// mean time.
//
//   inst_read_bench [database file] [word count]
//     (default /tmp/korpex-inst-read-bench.db, 1000000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <list>
#include <new>
#include <string>

#include "arena.h"
#include "infos.h"
#include "inst.h"
#include "inst_object.h"
#include "monads.h"
#include "ovex_value.h"
#include "sqlite3ovexdb.h"

namespace {

constexpr int kVocabulary = 5000;
constexpr int kRange = 10000;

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

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "/tmp/korpex-inst-read-bench.db";
  const int count = argc > 2 ? std::atoi(argv[2]) : 1000000;
  if (!std::filesystem::exists(path)) {
    const auto start = std::chrono::steady_clock::now();
    build(path, count);
    std::printf("built %d words in %.2f s\n", count,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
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

  const int runs = 10;
  double slowest = 0, total = 0;
  size_t objects = 0;
  for (int i = 0; i < runs; ++i) {
    const int first = all_m_1.first() + (all_m_1.last() - all_m_1.first() - kRange) / runs * i;
    const auto start = std::chrono::steady_clock::now();
    SetOfMonadsWithInst result(wordFeatures());
    check(db.getInst("word", word, first, first + kRange - 1, all_m_1, "", wordFeatures(),
                     "monads", range_type, 2, result),
          "getInst", &db);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    objects = 0;
    InstIterator it(&result.getInst()->getSkipList());
    while (it.hasNext()) {
      it.next();
      ++objects;
    }
    check(objects == static_cast<size_t>(kRange), "objects read");
    total += seconds;
    if (seconds > slowest) slowest = seconds;
  }
  std::printf("getInst of %zu words with 2 features in a range of %d monads: "
              "mean %.4f s, slowest %.4f s over %d ranges\n",
              objects, kRange, total / runs, slowest, runs);
  return 0;
}
