// What single write statements cost inside a user's transaction on a keyed
// (enciphered) database, through the engine's MQL facade: commit and page
// ciphering included, in wall-clock and processor seconds.
//
// Built with the benchmarks, in a Release tree, as every benchmark here is
// and as bench/transaction_rounds.py requires: figures from another build
// type (its optimisation differs) are not comparable with them, and
// numbers from a sanitizer build mean nothing:
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVORMINDEL_BENCHMARKS=ON
//   cmake --build build-release -j 4 --target mql_transaction_create_bench
//   build-release/bench/mql_transaction_create_bench [--each | --delete] [count [rounds]]
//
// bench/transaction_rounds.py runs it in two builds in alternating rounds.
//
// Creating (the default; count 100000, 1 round): COUNT single CREATE OBJECT
// statements between BEGIN TRANSACTION and COMMIT TRANSACTION. The schema
// is made beforehand, untimed; the clock covers BEGIN, every CREATE OBJECT
// and COMMIT. By default the whole script is one text handed to the engine
// at once, as mqlrun runs a file; with --each every statement is a call of
// its own, as make-content-db does. Rows:
//   round N: S s (cpu C s)   each round's wall-clock and processor seconds
//   fastest, median          over the rounds' wall-clock seconds
//   cpu median               over the rounds' processor seconds
//
// Deleting (--delete; counts 1000, 10000 and 50000 unless one is given,
// 1 round): COUNT + 1 words are made beforehand by one bulk CREATE OBJECTS,
// untimed, word n (from 1) on monad n with id_d n; one DELETE OBJECTS BY
// ID_DS statement deletes the first COUNT in ascending order, so that each
// in its turn lies on min_m. Each count gives two rows, the fastest and the
// median wall-clock seconds and the median processor seconds of its rounds:
//   outside BEGIN   the statement alone, each object a unit committed on
//                   its own (most of its time is those ciphered commits)
//   inside BEGIN    BEGIN TRANSACTION, the statement and COMMIT TRANSACTION
//                   as one script
// The clock covers the script.
//
// Every round checks what it stored, so that a run that stored nothing, or
// stored it in clear, cannot pass for a fast one; the program exits with 1
// otherwise. After creating, the file must carry the keyed marker in its
// header, and a fresh engine with the key must count, place and sum every
// object (GET AGGREGATE FEATURES). After deleting, a fresh engine must find
// one word left, and min_m and max_m both on its monad.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "korpex_environment.h"
#include "table.h"

namespace {

// The codec takes keys of 7, 21 or 87 bytes.
const char kKey[] = "Bench7!";

const char kSchema[] =
    "CREATE ENUMERATION pos_e = { DEFAULT noun = 1, verb = 2, adjective = 3 } GO\n"
    "CREATE OBJECT TYPE WITH SINGLE RANGE OBJECTS\n"
    "[word freq : INTEGER; surface : STRING FROM SET; pos : pos_e;] GO\n";

// The values of object n (from 0): it lies on monad n + 1.
int frequencyOf(int n) { return n % 1000; }
std::string surfaceOf(int n) { return "w" + std::to_string((int64_t{n} * 7919) % 5000); }
const char* posOf(int n) {
  static const char* const kPos[] = {"noun", "verb", "adjective"};
  return kPos[n % 3];
}

void fail(const std::string& what, KorpexEnv* engine = nullptr) {
  std::fprintf(stderr, "%s failed\n", what.c_str());
  if (engine != nullptr) {
    std::fprintf(stderr, "%s\n%s\n", engine->getCompilerError().c_str(),
                 engine->getDBError().c_str());
  }
  std::exit(1);
}

void run(KorpexEnv& engine, const std::string& text, const std::string& what) {
  bool compiler = true;
  const bool ok = engine.executeString(text, compiler, false, true);
  if (!ok || !compiler) fail(what, &engine);
}

std::vector<std::string> statements(int count) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(count) + 2);
  texts.push_back("BEGIN TRANSACTION GO\n");
  for (int n = 0; n < count; ++n) {
    texts.push_back("CREATE OBJECT FROM MONADS = { " + std::to_string(n + 1) +
                    " } [word freq := " + std::to_string(frequencyOf(n)) + "; surface := \"" +
                    surfaceOf(n) + "\"; pos := " + posOf(n) + ";] GO\n");
  }
  texts.push_back("COMMIT TRANSACTION GO\n");
  return texts;
}

// A folder of this process's own for a bench's database.
std::filesystem::path benchFolder(const std::string& bench) {
  return std::filesystem::temp_directory_path() /
         ("korpex-transaction-" + bench + "-bench-" + std::to_string(::getpid()));
}

void createKeyedDatabase(const std::string& path) {
  std::ostringstream out;
  {
    KorpexEnv maker(&out, kOutputConsole, kCSUTF8, "", "", "", "", kSQLite3);
    run(maker, "CREATE DATABASE '" + path + "' WITH KEY '" + kKey + "' GO", "CREATE DATABASE");
  }
  KorpexEnv engine(&out, kOutputConsole, kCSUTF8, "", "", kKey, path, kSQLite3);
  run(engine, kSchema, "the schema");
}

// The folder emptied, and a keyed database with the schema made in it.
std::string freshKeyedDatabase(const std::filesystem::path& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "keyed.db").string();
  createKeyedDatabase(path);
  return path;
}

// User and system time of this process so far.
double cpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing {
  double seconds;
  double cpu;  // hardly moved by other work on a busy machine
};

Timing timedRun(const std::string& path, const std::vector<std::string>& texts,
                const std::string& script, bool each) {
  std::ostringstream out;
  KorpexEnv engine(&out, kOutputConsole, kCSUTF8, "", "", kKey, path, kSQLite3);
  const double cpu = cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  if (each) {
    for (const std::string& text : texts) run(engine, text, "a statement");
  } else {
    run(engine, script, "the script");
  }
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          cpuSeconds() - cpu};
}

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Opens the database afresh with its key: every object must be there, on
// the monads and with the frequencies it was given.
void checkStored(const std::string& path, int count) {
  std::ifstream file(path, std::ios::binary);
  char head[61] = {};
  file.read(head, sizeof head);
  if (!file || std::memcmp(head, "SQLite format 3", 15) != 0 || head[60] != 1) {
    fail("the keyed marker in the header of " + path);
  }

  std::ostringstream out;
  KorpexEnv engine(&out, kOutputConsole, kCSUTF8, "", "", kKey, path, kSQLite3);
  int64_t sum = 0;
  for (int n = 0; n < count; ++n) sum += frequencyOf(n);
  // One aggregate a query: each answer stands alone in its table.
  const std::pair<std::string, std::string> checks[] = {
      {"COUNT(*)", std::to_string(count)},
      {"MIN(first_monad)", "1"},
      {"MAX(last_monad)", std::to_string(count)},
      {"SUM(freq)", std::to_string(sum)}};
  for (const auto& check : checks) {
    run(engine, "GET AGGREGATE FEATURES " + check.first + " FROM OBJECTS [word] GO",
        check.first);
    Table* table = engine.getTable();
    if (table == nullptr || table->size() != 1) fail("the table of " + check.first);
    const std::string cell = table->iterator().getColumn(1);
    if (cell != check.second) {
      std::fprintf(stderr, "%s of the stored objects: %s, expected %s\n", check.first.c_str(),
                   cell.c_str(), check.second.c_str());
      std::exit(1);
    }
  }
}

// ---- --delete --------------------------------------------------------------------------

// COUNT + 1 words in one bulk statement, word n (from 1) on monad n with
// id_d n.
std::string bulkWords(int count) {
  std::string text = "CREATE OBJECTS WITH OBJECT TYPE [word]\n";
  for (int n = 1; n <= count + 1; ++n) {
    const std::string id = std::to_string(n);
    text += "CREATE OBJECT FROM MONADS = { " + id + " } WITH ID_D = " + id +
            " [freq := " + std::to_string(frequencyOf(n)) + "; surface := \"" + surfaceOf(n) +
            "\"; pos := " + posOf(n) + ";]\n";
  }
  return text + "GO\n";
}

// The first COUNT words, in ascending order, by one statement.
std::string deleteScript(int count, bool inside) {
  std::string text = inside ? "BEGIN TRANSACTION GO\n" : "";
  text += "DELETE OBJECTS BY ID_DS = ";
  for (int n = 1; n <= count; ++n) {
    if (n > 1) text += ", ";
    text += std::to_string(n);
  }
  text += " [word] GO\n";
  return inside ? text + "COMMIT TRANSACTION GO\n" : text;
}

// The one cell of the answer to TEXT.
std::string answerOf(KorpexEnv& engine, const std::string& text) {
  run(engine, text, text);
  Table* table = engine.getTable();
  if (table == nullptr || table->size() != 1) fail("the table of " + text);
  return table->iterator().getColumn(1);
}

// Opened afresh with its key: the last word alone is left, and min_m and
// max_m are both its monad.
void checkDeleted(const std::string& path, int count) {
  std::ostringstream out;
  KorpexEnv engine(&out, kOutputConsole, kCSUTF8, "", "", kKey, path, kSQLite3);
  const std::string last = std::to_string(count + 1);
  const std::pair<std::string, std::string> checks[] = {
      {"GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [word] GO", "1"},
      {"GET AGGREGATE FEATURES MIN(first_monad) FROM OBJECTS [word] GO", last},
      {"SELECT MIN_M GO", last},
      {"SELECT MAX_M GO", last}};
  for (const auto& check : checks) {
    const std::string cell = answerOf(engine, check.first);
    if (cell != check.second) {
      std::fprintf(stderr, "%s after the delete: %s, expected %s\n", check.first.c_str(),
                   cell.c_str(), check.second.c_str());
      std::exit(1);
    }
  }
}

int deleteRows(const std::vector<int>& counts, int rounds) {
  const std::filesystem::path dir = benchFolder("delete");
  for (const int count : counts) {
    const std::string words = bulkWords(count);
    for (const bool inside : {false, true}) {
      const std::string script = deleteScript(count, inside);
      std::vector<double> seconds;
      std::vector<double> cpu;
      for (int round = 0; round < rounds; ++round) {
        const std::string path = freshKeyedDatabase(dir);
        {
          std::ostringstream out;
          KorpexEnv engine(&out, kOutputConsole, kCSUTF8, "", "", kKey, path, kSQLite3);
          run(engine, words, "the words");
        }
        const Timing t = timedRun(path, {}, script, false);
        checkDeleted(path, count);
        seconds.push_back(t.seconds);
        cpu.push_back(t.cpu);
      }
      std::printf("delete %6d objects %-13s fastest %10.6f s  median %10.6f s  (cpu %10.6f s)\n",
                  count, inside ? "inside BEGIN" : "outside BEGIN",
                  *std::min_element(seconds.begin(), seconds.end()), medianOf(seconds),
                  medianOf(cpu));
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(dir);
  std::printf("words left, min_m and max_m read afresh through the engine: ok\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool each = false;
  bool del = false;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--each") == 0) {
      each = true;
    } else if (std::strcmp(argv[i], "--delete") == 0) {
      del = true;
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr,
                   "usage: mql_transaction_create_bench [--each | --delete] [count [rounds]]\n");
      return 2;
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (each && del) {
    std::fprintf(stderr, "--each and --delete do not go together\n");
    return 2;
  }
  const int count = positional.size() > 0 ? std::atoi(positional[0].c_str()) : 100000;
  const int rounds = positional.size() > 1 ? std::atoi(positional[1].c_str()) : 1;
  if (count < 1 || rounds < 1) {
    std::fprintf(stderr, "the count and the rounds must be positive\n");
    return 2;
  }
  if (del) {
    const std::vector<int> counts =
        positional.empty() ? std::vector<int>{1000, 10000, 50000} : std::vector<int>{count};
    return deleteRows(counts, rounds);
  }

  const std::vector<std::string> texts = statements(count);
  std::string script;
  if (!each) {
    for (const std::string& text : texts) script += text;
  }
  const std::filesystem::path dir = benchFolder("create");

  std::vector<double> seconds;
  std::vector<double> cpu;
  for (int round = 0; round < rounds; ++round) {
    const std::string path = freshKeyedDatabase(dir);
    const Timing t = timedRun(path, texts, script, each);
    checkStored(path, count);
    seconds.push_back(t.seconds);
    cpu.push_back(t.cpu);
    std::printf("round %d: %.6f s (cpu %.6f s)\n", round + 1, t.seconds, t.cpu);
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);

  std::printf("objects:  %d single CREATE OBJECT in one transaction, keyed database (%s)\n",
              count, each ? "one call per statement" : "one script");
  std::printf("fastest:  %.6f s\n", *std::min_element(seconds.begin(), seconds.end()));
  std::printf("median:   %.6f s\n", medianOf(seconds));
  std::printf("cpu median: %.6f s\n", medianOf(cpu));
  std::printf("stored objects counted and summed through the engine: ok\n");
  return 0;
}
