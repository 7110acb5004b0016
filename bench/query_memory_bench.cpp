// The memory bound of a query's matching on large answers: what the engine
// counts next to what the heap measures.
//
// Five cases, each in a process of its own (so that its peak resident size
// is its own). Three on databases of one word per monad (built with the
// engine's bulk creation when the file does not exist yet):
//
//   answer     [word]            on 2,000,000 words: answers, 2,000,000 straws
//   nested     [[[word]*]*]*     on 10 words: past the bound
//   adjacent   [word]*           on 1,000 words: past the bound
//
// and two on databases built by MQL (when the file does not exist yet):
//
//   bindings   [chunk [word AS r0]] .. (five chunks) [word n = r0.n AND ...]
//              on five chunks of 40 words: 40^5 bindings for the word after
//              them, past the bound
//   stores     45 alternatives [doc s <> "xK"] on 1,000 docs with 100 KB
//              texts: every alternative reads every text, past the bound
//
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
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
#include "mql_sheaf.h"
#include "ovex_value.h"
#include "peak_resident.h"
#include "query_memory.h"
#include "sqlite3ovexdb.h"

// ---- The heap, measured ------------------------------------------------------

namespace {

long long g_live = 0;
long long g_peak = 0;

// A block as the allocator holds it: its usable bytes and its header.
long long heldBytes(void* p) { return static_cast<long long>(malloc_usable_size(p)) + 8; }

void* allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  g_live += heldBytes(p);
  if (g_live > g_peak) g_peak = g_live;
  return p;
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  g_live -= heldBytes(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

using Clock = std::chrono::steady_clock;

void check(bool ok, const char* what, SQLite3OvexDB* db = nullptr) {
  if (ok) return;
  std::fprintf(stderr, "%s failed\n%s", what, db ? db->errorMessage().c_str() : "");
  std::exit(1);
}

// A database of `count` words, word n on monad n with an integer "pos".
void build(const std::string& path, int count) {
  SQLite3OvexDB db("ovex", "");
  check(db.createDatabase(path, kCSUTF8, ""), "createDatabase", &db);
  const std::list<FeatureInfo> features = {FeatureInfo("pos", "", FEATURE_TYPE_INTEGER, "0")};
  int type = 0;
  check(db.createObjectType("word", features, kWithSingleMonadObjects, kHavingUniqueFirstMonads,
                            type),
        "createObjectType", &db);
  Arena arena(1 << 20);
  std::deque<InstObject> objects;
  std::list<InstObject*> list;
  for (int m = 1; m <= count; ++m) {
    OvexValue* value = static_cast<OvexValue*>(arena.allocate(sizeof(OvexValue)));
    new (value) OvexValue(kEVInteger, int64_t{m % 10});
    objects.emplace_back(m, m, m, value, 1);
    list.push_back(&objects.back());
  }
  int stored = 0;
  check(db.beginTransaction(), "beginTransaction", &db);
  check(db.createObjects("word", type, features, list, kWithSingleMonadObjects, stored),
        "createObjects", &db);
  check(db.commitTransaction(), "commitTransaction", &db);
  check(stored == count, "object count");
}

std::string database(const std::string& folder, int count) {
  const std::string path = folder + "/korpex-memory-bench-" + std::to_string(count) + ".db";
  if (!std::filesystem::exists(path)) build(path, count);
  return path;
}

class Discard : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct Case {
  const char* name;
  int objects;
  std::string mql;
  // The MQL that builds the case's own database; empty for one of words.
  std::string build;
};

std::vector<Case> cases() {
  std::vector<Case> all = {
      {"answer", 2000000, "SELECT ALL OBJECTS WHERE [word] GO", ""},
      {"nested", 10, "SELECT ALL OBJECTS WHERE [[[word]*]*]* GO", ""},
      {"adjacent", 1000, "SELECT ALL OBJECTS WHERE [word]* GO", ""},
  };

  Case bindings{"bindings", 215, "SELECT ALL OBJECTS WHERE ", ""};
  for (int c = 0; c < 5; ++c) {
    bindings.mql += "[chunk [word AS r" + std::to_string(c) + "]] " + (c < 4 ? ".. " : "");
  }
  bindings.mql +=
      "[word n = r0.n AND n = r1.n AND n = r2.n AND n = r3.n AND n = r4.n] GO";
  bindings.build =
      "CREATE OBJECT TYPE [chunk] GO CREATE OBJECT TYPE [word n : INTEGER;] GO "
      "CREATE OBJECTS WITH OBJECT TYPE [chunk]\n";
  for (int c = 0; c < 5; ++c) {
    bindings.build += "CREATE OBJECT FROM MONADS = { " + std::to_string(40 * c + 1) + "-" +
                      std::to_string(40 * c + 40) + " } [ ]\n";
  }
  bindings.build += "GO CREATE OBJECTS WITH OBJECT TYPE [word]\n";
  // Ten words after the chunks, the first of them right after.
  for (int m = 1; m <= 210; ++m) {
    bindings.build += "CREATE OBJECT FROM MONADS = { " + std::to_string(m) + " } [n := " +
                      std::to_string(m % 7) + ";]\n";
  }
  bindings.build += "GO\n";
  all.push_back(bindings);

  Case stores{"stores", 1000, "SELECT ALL OBJECTS WHERE ", ""};
  for (int k = 1; k <= 45; ++k) {
    stores.mql += std::string(k > 1 ? " OR " : "") + "[doc s <> \"x" + std::to_string(k) + "\"]";
  }
  stores.mql += " GO";
  stores.build =
      "CREATE OBJECT TYPE [doc n : INTEGER; s : STRING;] GO "
      "CREATE OBJECTS WITH OBJECT TYPE [doc]\n";
  for (int m = 1; m <= 1000; ++m) {
    std::string text;
    for (int i = 0; i < 25000; ++i) text += std::to_string(1000 + m % 9000);
    stores.build += "CREATE OBJECT FROM MONADS = { " + std::to_string(m) + " } [n := " +
                    std::to_string(m) + "; s := \"" + text + "\";]\n";
  }
  stores.build += "GO\n";
  all.push_back(stores);
  return all;
}

// The case's database, built when the file does not exist yet.
std::string database(const std::string& folder, const Case& c) {
  if (c.build.empty()) return database(folder, c.objects);
  const std::string path = folder + "/korpex-memory-bench-" + c.name + ".db";
  if (std::filesystem::exists(path)) return path;
  Discard discard;
  std::ostream out(&discard);
  bool compiler = true;
  {
    KorpexEnv maker(&out, kOutputConsole, kCSUTF8, "", "", "", "", kSQLite3);
    check(maker.executeString("CREATE DATABASE '" + path + "' GO", compiler, false, false) &&
              compiler,
          "CREATE DATABASE");
  }
  KorpexEnv env(&out, kOutputConsole, kCSUTF8, "", "", "", path, kSQLite3);
  check(env.executeString(c.build, compiler, false, false) && compiler, c.name);
  return path;
}

double mib(long long bytes) { return static_cast<double>(bytes) / (1 << 20); }

void runCase(const Case& c, const std::string& path) {
  Discard discard;
  std::ostream out(&discard);
  KorpexEnv env(&out, kOutputConsole, kCSUTF8, "", "", "", path, kSQLite3);
  bool compiler = true;

  check(env.executeString("SELECT MIN_M GO", compiler, false, false), "SELECT MIN_M");

  const long long start = g_live;
  g_peak = g_live;
  const Clock::time_point clock = Clock::now();
  const bool answered = env.executeString(c.mql, compiler, false, false) && compiler;
  const double seconds = std::chrono::duration<double>(Clock::now() - clock).count();
  const long long heap = g_peak - start;
  const long long counted = lastQueryMemoryPeak();

  std::string outcome;
  if (answered) {
    Sheaf* pSheaf = env.takeOverSheaf();
    outcome = std::to_string(pSheaf != nullptr ? pSheaf->getNoOfStraws() : 0) + " straws";
    delete pSheaf;
  } else {
    outcome = env.getDBError();
    const std::string::size_type text = outcome.find("The answer exceeds");
    if (text != std::string::npos) outcome = outcome.substr(text, outcome.find('\n', text) - text);
  }
  std::printf("%-9s %9d  %-56s %9.1f %9.1f %6.3f %9.1f %7.1f\n", c.name, c.objects,
              outcome.c_str(), mib(counted), mib(heap),
              heap > 0 ? static_cast<double>(counted) / static_cast<double>(heap) : 0.0,
              static_cast<double>(peakResidentKB()) / 1024, seconds);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  std::printf("%-9s %9s  %-56s %9s %9s %6s %9s %7s\n", "case", "objects", "outcome",
              "counted", "heap", "ratio", "resident", "seconds");
  std::printf("%-9s %9s  %-56s %9s %9s %6s %9s %7s\n", "", "", "", "MiB", "MiB", "", "MiB",
              "");
  for (const Case& c : cases()) {
    bool wanted = argc <= 2;
    for (int i = 2; i < argc; ++i) wanted = wanted || std::string(argv[i]) == c.name;
    if (!wanted) continue;
    const std::string path = database(folder, c);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      runCase(c, path);
      std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("%-9s failed (status %d)\n", c.name, status);
    }
  }
  return 0;
}
