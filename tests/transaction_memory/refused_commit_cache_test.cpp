// Inside BEGIN TRANSACTION the engine keeps what it read of the catalogue
// from one statement to the next, the transaction's own changes included.
// A COMMIT TRANSACTION that does not go through for want of memory leaves
// the file as before BEGIN: what the engine keeps must not outlive the
// changes it was read from. So after each kind of catalogue change, COMMIT
// is run with its n-th allocation refused, for n = 1, 2, ... until it runs
// through: the file then holds the change exactly when COMMIT answered that
// it was committed, and every catalogue read answers as an engine that
// starts afresh on the file does.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "korpex_environment.h"
#include "refusing_allocator.h"
#include "sweep_support.h"

namespace {

using namespace refusal;

struct Change {
  const char* name;
  const char* statement;
};

const Change kChanges[] = {
    {"AConstantChanged", "UPDATE ENUMERATION colour = { UPDATE green = 10 } GO"},
    {"AConstantAdded", "UPDATE ENUMERATION colour = { ADD blue = 3 } GO"},
    {"AConstantRemoved", "UPDATE ENUMERATION colour = { REMOVE green } GO"},
    {"AnEnumerationCreated", "CREATE ENUMERATION shade = { dark = 1, light = 2 } GO"},
    {"AnEnumerationDropped", "DROP ENUMERATION tone GO"},
    {"AFeatureAdded", "UPDATE OBJECT TYPE [w ADD f : INTEGER;] GO"},
    {"AFeatureDropped", "UPDATE OBJECT TYPE [w REMOVE n;] GO"},
    {"AnObjectTypeCreated", "CREATE OBJECT TYPE [v k : tone;] GO"},
    {"AnObjectTypeDropped", "DROP OBJECT TYPE [u] GO"},
    {"AFromSetStringInserted", "CREATE OBJECT FROM MONADS = { 2 } [w s := \"new\";] GO"},
};

// Every read of the catalogue, through the types, features, enumerations,
// constants and FROM SET strings each change touches; some fail in one of
// the two states of the file, alike for every engine.
const char kReads[] =
    "SELECT OBJECT TYPES GO "
    "SELECT FEATURES FROM OBJECT TYPE [w] GO "
    "SELECT FEATURES FROM OBJECT TYPE [u] GO "
    "SELECT FEATURES FROM OBJECT TYPE [v] GO "
    "SELECT ENUMERATIONS GO "
    "SELECT ENUMERATION CONSTANTS FROM ENUMERATION colour GO "
    "SELECT ENUMERATION CONSTANTS FROM ENUMERATION shade GO "
    "SELECT ENUMERATION CONSTANTS FROM ENUMERATION tone GO "
    "SELECT OBJECT TYPES USING ENUMERATION tone GO "
    "GET SET FROM FEATURE s [w] GO "
    "SELECT ALL OBJECTS WHERE [w GET c, s] GO";

// Writes through the caches once memory is there again: a string and an
// enumeration constant each given to a new object.
const char kWrites[] =
    "CREATE OBJECT FROM MONADS = { 7 } [w s := \"other\"; c := red;] GO";

// The lines of the reads' output in an order of their own: an engine that
// made a feature lists it in the order it made it, one that starts afresh
// in the file's order.
std::vector<std::string> sortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

class RefusedCommitCache
    : public TransactionMemory,
      public ::testing::WithParamInterface<std::tuple<Change, bool>> {
 protected:
  std::string setup() const override {
    return "CREATE ENUMERATION colour = { red = 1, green = 2 } GO "
           "CREATE ENUMERATION tone = { low = 1 } GO "
           "CREATE OBJECT TYPE [w n : INTEGER; c : colour; s : STRING FROM SET;] GO "
           "CREATE OBJECT TYPE [u] GO "
           "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [w n := 1; c := green; s := \"aa\";] "
           "GO";
  }
  std::string key() const override { return std::get<1>(GetParam()) ? "abcdefg" : ""; }

  // The reads by an engine that starts afresh on the file.
  std::string readAfresh() {
    std::ostringstream out;
    KorpexEnv fresh(&out, kOutputXML, kCSUTF8, "", "", key(), m_path, kSQLite3);
    bool compiler = true;
    fresh.executeString(kReads, compiler, true, false);
    return out.str();
  }

  // What a run with COMMIT's n-th allocation refused showed.
  struct Run {
    bool ranThrough = false;
    bool committed = false;
    std::string file;  // all the file holds once COMMIT has answered
    std::string said;
    std::vector<bool> writes;
    std::vector<std::string> read;        // by the engine that ran COMMIT
    std::vector<std::string> readAfresh;  // by a fresh engine on the same file
  };

  Run runCommitFailing(long n) {
    Run run;
    m_sink.clear();
    std::ostream out(&m_sink);
    std::unique_ptr<KorpexEnv> engine = freshEngine(out);
    bool compiler = true;
    // The change, then every read, so that the caches hold what the
    // transaction made.
    EXPECT_TRUE(engine->executeString(std::string("BEGIN TRANSACTION GO ") +
                                          std::get<0>(GetParam()).statement,
                                      compiler, true, false) &&
                compiler)
        << m_sink.text() << engine->getDBError();
    engine->executeString(kReads, compiler, true, false);

    m_sink.clear();
    executeRefusing(*engine, "COMMIT TRANSACTION GO", n);
    run.ranThrough = !g_failed;
    // COMMIT's answer: its one cell says whether it committed.
    run.committed = statuses(m_sink.text()) == std::vector<bool>{true} &&
                    m_sink.text().find("<tcolumn>true</tcolumn>") != std::string::npos;
    run.said = m_sink.text() + engine->getDBError();
    run.file = StoredFile(m_path, key()).everything();

    m_sink.clear();
    engine->executeString(kWrites, compiler, true, false);
    run.writes = statuses(m_sink.text());
    run.said += "\nthe writes after:\n" + m_sink.text() + engine->getDBError();
    m_sink.clear();
    engine->executeString(kReads, compiler, true, false);
    run.read = sortedLines(m_sink.text());
    run.readAfresh = sortedLines(readAfresh());
    return run;
  }

  Sink m_sink;
};

TEST_P(RefusedCommitCache, LeavesNoCatalogueTheFileDoesNotHold) {
  const std::string before = StoredFile(m_pristine, key()).everything();
  const Run reference = runCommitFailing(0);
  ASSERT_TRUE(reference.committed) << reference.said;
  ASSERT_NE(reference.file, before);
  ASSERT_EQ(reference.read, reference.readAfresh);
  long n = 1;
  int notCommitted = 0;
  for (;; ++n) {
    const Run run = runCommitFailing(n);
    const std::string where = "COMMIT failing allocation " + std::to_string(n) + "\n" + run.said;
    EXPECT_TRUE(run.file == reference.file || run.file == before) << where;
    EXPECT_EQ(run.file == reference.file, run.committed)
        << "COMMIT answered " << (run.committed ? "" : "not ") << "committed\n"
        << where;
    EXPECT_EQ(run.writes, std::vector<bool>{true}) << where;
    EXPECT_EQ(run.read, run.readAfresh) << where;
    notCommitted += run.committed ? 0 : 1;
    if (HasFailure() || run.ranThrough) break;
  }
  EXPECT_GT(notCommitted, 0);
  RecordProperty("allocations", static_cast<int>(n - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RefusedCommitCache,
    ::testing::Combine(::testing::ValuesIn(kChanges), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<Change, bool>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "Keyed" : "Plain");
    });

}  // namespace
