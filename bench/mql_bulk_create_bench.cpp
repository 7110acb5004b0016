// A bulk CREATE OBJECTS of many words through MQL, next to the engine's own
// bulk creation of the same rows (bulk_words.h): the difference is what the
// statement itself costs (scanning, parsing, checking, building the
// objects).
//
// The MQL side is timed twice: the whole run of mqlrun on a file holding the
// one statement (the schema made beforehand, untimed), and the statement
// alone through a KorpexEnv in this process. The database mqlrun wrote is
// then checked with the sqlite3 client: every row counted, a few compared
// with their values.
//
// With --transaction the statement runs inside BEGIN TRANSACTION ... COMMIT
// TRANSACTION (in the file mqlrun runs and in the timed text alike), as a
// loader that groups its writes would run it; the in-process database is
// then checked too.
//
//   mql_bulk_create_bench [--transaction] MQLRUN [word count [rounds]]
//                                                        (default 100000, 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "bulk_words.h"
#include "korpex_environment.h"

namespace {

using bulkwords::check;
using bulkwords::frequencyOf;
using bulkwords::posOf;
using bulkwords::secondsSince;
using bulkwords::surfaceOf;

const char kSchema[] =
    "CREATE ENUMERATION pos_e = { DEFAULT noun = 1, verb = 2, adjective = 3 } GO\n"
    "CREATE OBJECT TYPE WITH SINGLE RANGE OBJECTS\n"
    "[word freq : INTEGER; surface : STRING FROM SET; pos : pos_e;] GO\n";

std::string bulkStatement(int count, bool transaction) {
  static const char* const kPos[] = {"", "noun", "verb", "adjective"};
  std::string text = transaction ? "BEGIN TRANSACTION GO\n" : "";
  text += "CREATE OBJECTS WITH OBJECT TYPE [word]\n";
  text.reserve(static_cast<std::size_t>(count) * 100);
  for (int n = 0; n < count; ++n) {
    const std::string id = std::to_string(n + 1);
    text += "CREATE OBJECT FROM MONADS = { " + id + " } WITH ID_D = " + id + " [freq := " +
            std::to_string(frequencyOf(n)) + "; surface := \"" + surfaceOf(n) +
            "\"; pos := " + kPos[posOf(n)] + ";]\n";
  }
  return text + (transaction ? "GO\nCOMMIT TRANSACTION GO\n" : "GO\n");
}

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string runCommand(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  check(p != nullptr, command.c_str());
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  check(::pclose(p) == 0, command.c_str());
  return out;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  check(static_cast<bool>(out), "writing a file");
}

double mqlrunSeconds(const std::string& mqlrun, const std::filesystem::path& dir) {
  const std::string in_dir = "cd " + quote(dir.string()) + " && ";
  runCommand(in_dir + "printf 'CREATE DATABASE db GO\\n' | " + quote(mqlrun) + " '' >/dev/null");
  runCommand(in_dir + quote(mqlrun) + " db schema.mql >/dev/null");
  const auto start = std::chrono::steady_clock::now();
  runCommand(in_dir + quote(mqlrun) + " db words.mql >/dev/null");
  return secondsSince(start);
}

// User and system time of this process so far.
double cpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The statement's seconds; its processor time (which other work on a busy
// machine hardly moves) comes back in `cpu`.
double statementSeconds(const std::filesystem::path& path, const std::string& statement,
                        double& cpu) {
  std::ostringstream out;
  bool compiler = true;
  {
    KorpexEnv maker(&out, kOutputConsole, kCSUTF8, "", "", "", "", kSQLite3);
    check(maker.executeString("CREATE DATABASE '" + path.string() + "' GO", compiler, false,
                              false),
          "CREATE DATABASE");
  }
  KorpexEnv engine(&out, kOutputConsole, kCSUTF8, "", "", "", path.string(), kSQLite3);
  check(engine.executeString(kSchema, compiler, false, true) && compiler, "the schema");
  const double cpu_start = cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const bool ok = engine.executeString(statement, compiler, false, true);
  const double seconds = secondsSince(start);
  cpu = cpuSeconds() - cpu_start;
  check(ok && compiler, "CREATE OBJECTS");
  return seconds;
}

// Counts the rows mqlrun stored and compares a few with their values.
void checkStored(const std::filesystem::path& db, int count) {
  const std::string client = "sqlite3 " + quote(db.string()) + " ";
  const std::string rows =
      runCommand(client + quote("SELECT COUNT(*), COUNT(DISTINCT object_id_d) FROM word_objects"));
  check(rows == std::to_string(count) + "|" + std::to_string(count) + "\n", "the row count");
  for (int n : {0, count / 3, count / 2, count - 1}) {
    const std::string row = runCommand(
        client + quote("SELECT o.object_id_d, o.first_monad, o.last_monad, o.vex_freq, "
                       "s.string_value, o.vex_pos FROM word_objects o JOIN "
                       "word_vex_surface_set s ON s.id_d = o.vex_surface WHERE o.object_id_d = " +
                       std::to_string(n + 1)));
    const std::string id = std::to_string(n + 1);
    const std::string expected = id + "|" + id + "|" + id + "|" + std::to_string(frequencyOf(n)) +
                                 "|" + surfaceOf(n) + "|" + std::to_string(posOf(n)) + "\n";
    if (row != expected) {
      std::fprintf(stderr, "word %d: stored %s, expected %s", n, row.c_str(), expected.c_str());
      std::exit(1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool transaction = false;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--transaction") {
      transaction = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  if (args.empty()) {
    std::fprintf(stderr,
                 "usage: mql_bulk_create_bench [--transaction] MQLRUN [word count [rounds]]\n");
    return 2;
  }
  const std::string mqlrun = std::filesystem::absolute(args[0]).string();
  const int count = args.size() > 1 ? std::atoi(args[1].c_str()) : 100000;
  const int rounds = args.size() > 2 ? std::atoi(args[2].c_str()) : 3;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("korpex-mql-bulk-bench-" + std::to_string(::getpid()));
  const std::string statement = bulkStatement(count, transaction);

  // Alternating rounds, best of each: other work on the machine only ever
  // makes a round slower.
  double direct = 0;
  double whole = 0;
  double alone = 0;
  double alone_cpu = 0;
  for (int round = 0; round < rounds; ++round) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    writeFile(dir / "schema.mql", kSchema);
    writeFile(dir / "words.mql", statement);
    const double d = bulkwords::engineSeconds((dir / "direct.db").string(), count);
    const double w = mqlrunSeconds(mqlrun, dir);
    checkStored(dir / "db", count);
    double c = 0;
    const double a = statementSeconds(dir / "alone.db", statement, c);
    if (transaction) checkStored(dir / "alone.db", count);
    direct = round == 0 ? d : std::min(direct, d);
    whole = round == 0 ? w : std::min(whole, w);
    alone = round == 0 ? a : std::min(alone, a);
    alone_cpu = round == 0 ? c : std::min(alone_cpu, c);
  }
  std::filesystem::remove_all(dir);

  std::printf("words:                          %d (%zu bytes of MQL)\n", count, statement.size());
  std::printf("rounds (best of):               %d\n", rounds);
  if (transaction) std::printf("statement inside BEGIN TRANSACTION ... COMMIT TRANSACTION\n");
  std::printf("engine createObjects:           %.3f s\n", direct);
  std::printf("CREATE OBJECTS in process:      %.3f s\n", alone);
  if (transaction) std::printf("the same, processor time:       %.3f s\n", alone_cpu);
  std::printf("mqlrun on the statement's file: %.3f s\n", whole);
  std::printf("statement's own overhead:       %.3f s (%.2fx the direct creation)\n",
              alone - direct, alone / direct);
  std::printf("rows counted and spot-checked with sqlite3: ok\n");
  return 0;
}
