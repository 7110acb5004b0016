// A script run as mqlrun runs it, answers printed and errors reported, once
// for every allocation failing in turn, each run in a thread of its own (as a
// new process would be): what the file holds is what the printed answers say,
// and a run that stops says whether the statement it stopped at went through.
// "The statement ran out of memory." means nothing of that statement is
// stored; a statement whose writes were kept and whose answer was not
// printed whole says "... went through; its answer could not be printed.",
// and one whose answer was printed whole "... went through; then memory ran
// out.". A transaction statement makes its printed answer before its SQL, so
// the answer of a COMMIT that went through is always printed whole here (no
// result callback stands between). No run would have ended the process.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "korpex_environment.h"
#include "refusing_allocator.h"
#include "sweep_support.h"

namespace {

using namespace refusal;

const char kRanOut[] = "The statement ran out of memory.";
const char kNotPrinted[] = "The statement went through; its answer could not be printed.";
const char kThenRanOut[] = "The statement went through; then memory ran out.";
const char kCommitNotPrinted[] =
    "COMMIT TRANSACTION went through; its answer could not be printed.";
const char kCommitThenRanOut[] = "COMMIT TRANSACTION went through; then memory ran out.";

struct PrintedForm {
  const char* name;
  eOutputKind kind;
  const char* status;  // what a statement's printed status reads before true or false
};

void PrintTo(const PrintedForm& form, std::ostream* out) { *out << form.name; }

// A script of creations, and the objects (by their first monads) each of
// its statements creates.
struct PrintedScript {
  const char* name;
  const char* text;
  bool inside;  // run as BEGIN, the creations, COMMIT TRANSACTION
  bool keyed;   // on an enciphered database, whose pages the codec writes
  std::vector<std::set<int>> objects;
};

void PrintTo(const PrintedScript& script, std::ostream* out) { *out << script.name; }

const char kOutsideText[] =
    "CREATE OBJECT FROM MONADS = {1} [word n := 1;] GO\n"
    "CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = {2} [n := 2;] "
    "CREATE OBJECT FROM MONADS = {3} [n := 3;] GO\n"
    "CREATE OBJECT FROM MONADS = {4} [word n := 4;] GO\n";

const PrintedScript kScripts[] = {
    {"InsideBegin",
     "BEGIN TRANSACTION GO\n"
     "CREATE OBJECT FROM MONADS = {1} [word n := 1;] GO\n"
     "CREATE OBJECT FROM MONADS = {2} [word n := 2;] GO\n"
     "COMMIT TRANSACTION GO\n",
     true,
     false,
     {{}, {1}, {2}, {}}},
    // Each statement commits by itself.
    {"Outside", kOutsideText, false, false, {{1}, {2, 3}, {4}}},
    {"OutsideKeyed", kOutsideText, false, true, {{1}, {2, 3}, {4}}},
};

// How many statements' answers stand whole in the printed text: a stop may
// cut the document anywhere.
std::size_t wholeAnswers(const std::string& printed, eOutputKind kind) {
  std::size_t count = 0;
  if (kind == kOutputXML || kind == kOutputCompactXML) {
    for (std::size_t at = printed.find("</mql_result>"); at != std::string::npos;
         at = printed.find("</mql_result>", at + 1)) {
      ++count;
    }
    return count;
  }
  // {"mql_results":[ {...}, ...: an answer ends where its object closes
  // back to the array.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < printed.size(); ++i) {
    const char c = printed[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth == 2 && c == '}') ++count;
    }
  }
  return count;
}

// The reason a stopped run gave on standard error, "" for none.
std::string stopReason(const std::string& reported) {
  const std::size_t end = reported.find(" The run stopped.");
  if (end == std::string::npos) return "";
  const std::size_t start = reported.rfind("ERROR: ", end);
  return start == std::string::npos ? "" : reported.substr(start + 7, end - start - 7);
}

class PrintedRunSweep : public TransactionMemory,
                        public ::testing::WithParamInterface<std::tuple<PrintedScript, PrintedForm>> {
 protected:
  const PrintedScript& script() const { return std::get<0>(GetParam()); }
  const PrintedForm& form() const { return std::get<1>(GetParam()); }
  std::string setup() const override { return "UPDATE OBJECT TYPE [word ADD n : INTEGER;] GO"; }
  std::string key() const override { return script().keyed ? "0x6d726f56 0x00646e69" : ""; }

  struct Run {
    bool ranThrough = false;
    bool stopped = false;
    bool processWouldEnd = false;  // read on the run's thread, which armed
    std::string printed;
    std::string reported;  // standard error
    std::string dbError;   // what an API caller reads
  };

  Run runFailing(long n) {
    Run run;
    m_out.clear();
    m_err.clear();
    std::thread([&] {
      std::ostream out(&m_out);
      std::streambuf* const cerr = std::cerr.rdbuf(&m_err);
      {
        std::unique_ptr<KorpexEnv> engine = freshEngine(out, form().kind);
        const std::string text = script().text;
        g_failed = g_processWouldEnd = false;
        g_failAt = n;
        bool compiler = true;
        try {
          engine->executeString(text, compiler, true, true);
        } catch (const std::bad_alloc&) {
          disarm();
          ADD_FAILURE() << "std::bad_alloc left the run failing allocation " << n;
        }
        disarm();
        run.ranThrough = !g_failed;
        run.processWouldEnd = g_processWouldEnd;
        run.stopped = engine->lastRunStopped();
        run.dbError = engine->getDBError();
      }
      std::cerr.rdbuf(cerr);
    }).join();
    run.printed = m_out.text();
    run.reported = m_err.text();
    return run;
  }

  // The objects stored, by their first monads.
  std::set<int> storedObjects() {
    std::set<int> objects;
    std::istringstream monads(stored());
    for (int monad = 0; monads >> monad;) objects.insert(monad);
    return objects;
  }

  // The answer printed after the caption of a transaction statement's table:
  // "true", "false", or "" when none was printed.
  static std::string answered(const std::string& printed, const std::string& caption) {
    const std::size_t at = printed.find(caption);
    if (at == std::string::npos) return "";
    const std::size_t yes = printed.find("true", at);
    const std::size_t no = printed.find("false", at);
    if (yes == std::string::npos && no == std::string::npos) return "";
    return yes < no ? "true" : "false";
  }

  // BEGIN, the creations, COMMIT: the objects of the creations that printed
  // success are stored when COMMIT printed true, and none otherwise.
  void expectInsideBegin(const Run& run, const std::set<int>& objects,
                         const std::string& before, const std::string& where) {
    const std::vector<bool> flags = statuses(run.printed, form().status);
    const std::size_t whole = wholeAnswers(run.printed, form().kind);
    const std::string reason = stopReason(run.reported);
    const bool committed = whole == 4 && answered(run.printed, "transaction_committed") == "true";
    std::set<int> printed;
    if (committed) {
      for (std::size_t k = 1; k <= 2; ++k) {
        if (flags[k]) printed.insert(script().objects[k].begin(), script().objects[k].end());
      }
    }
    EXPECT_EQ(objects, printed) << "the printed answers and the file disagree\n" << where;
    // Made before its SQL, a COMMIT's answer is never cut.
    EXPECT_NE(reason, kCommitNotPrinted) << where;
    EXPECT_EQ(reason == kCommitThenRanOut, run.stopped && committed)
        << "the stop says COMMIT TRANSACTION went through exactly when it printed true\n"
        << where;
    EXPECT_EQ(reason.find("The statement went through"), std::string::npos) << where;
    if (run.stopped && !committed) {
      EXPECT_EQ(StoredFile(m_path, key()).everything(), before)
          << "a stopped run left something of its transaction\n" << where;
    }
  }

  // Each statement commits by itself: its objects are stored whole or not at
  // all, and stored exactly when its printed answer says success or, its
  // answer not printed whole, when the stop says it went through.
  void expectOutside(const Run& run, const std::set<int>& objects, const std::string& where) {
    const std::vector<bool> flags = statuses(run.printed, form().status);
    const std::size_t whole = wholeAnswers(run.printed, form().kind);
    const std::string reason = stopReason(run.reported);
    const std::size_t count = script().objects.size();
    ASSERT_LE(whole, count) << where;
    ASSERT_GE(flags.size(), whole) << where;
    std::vector<bool> kept;
    for (const std::set<int>& mine : script().objects) {
      std::size_t held = 0;
      for (const int monad : mine) held += objects.count(monad);
      EXPECT_TRUE(held == 0 || held == mine.size()) << "half a statement is stored\n" << where;
      kept.push_back(held > 0);
    }
    for (std::size_t k = 0; k < whole; ++k) {
      EXPECT_EQ(kept[k], flags[k]) << "statement " << k + 1 << " printed "
                                   << (flags[k] ? "success" : "failure") << "\n"
                                   << where;
    }
    if (!run.stopped) {
      EXPECT_EQ(whole, count) << "a run that did not stop left an answer unprinted\n" << where;
      return;
    }
    // The statement the run stopped at, and those after it.
    const bool current = whole < count && kept[whole];
    EXPECT_EQ(reason == kNotPrinted, current)
        << "the stop says the statement went through exactly when it did\n" << where;
    if (reason == kThenRanOut) {
      EXPECT_TRUE(whole > 0 && kept[whole - 1] && !current) << where;
    } else if (reason != kNotPrinted) {
      EXPECT_EQ(reason, kRanOut) << where;
    }
    for (std::size_t k = whole + 1; k < count; ++k) {
      EXPECT_FALSE(kept[k]) << "statement " << k + 1 << " ran after the stop\n" << where;
    }
  }

  Sink m_out;
  Sink m_err;
};

TEST_P(PrintedRunSweep, TheFileHoldsWhatThePrintedAnswersSay) {
  const std::string before = StoredFile(m_pristine, key()).everything();
  const Run reference = runFailing(0);
  ASSERT_TRUE(reference.ranThrough);
  ASSERT_EQ(wholeAnswers(reference.printed, form().kind), script().objects.size())
      << reference.printed;
  std::set<int> all;
  for (const std::set<int>& mine : script().objects) all.insert(mine.begin(), mine.end());
  ASSERT_EQ(storedObjects(), all);

  long n = 1;
  for (;; ++n) {
    const Run run = runFailing(n);
    const std::set<int> objects = storedObjects();
    const std::string where = "failing allocation " + std::to_string(n) + ", objects stored '" +
                              stored() + "'\nprinted:\n" + run.printed + "\nreported:\n" +
                              run.reported;
    EXPECT_FALSE(run.processWouldEnd) << "a thread-local destructor registered in the run\n"
                                      << where;
    const std::string reason = stopReason(run.reported);
    EXPECT_EQ(run.stopped, !reason.empty()) << where;
    if (run.stopped) {
      EXPECT_NE(run.dbError.find(reason), std::string::npos)
          << "an API caller reads another reason: " << run.dbError << "\n" << where;
    }
    if (script().inside) {
      expectInsideBegin(run, objects, before, where);
    } else {
      expectOutside(run, objects, where);
    }
    if (HasFailure()) break;
    if (run.ranThrough) break;
  }
  EXPECT_GT(n, 100);
  RecordProperty("allocations", static_cast<int>(n - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PrintedRunSweep,
    ::testing::Combine(
        ::testing::ValuesIn(kScripts),
        ::testing::Values(PrintedForm{"CompactJSON", kOutputCompactJSON, "\"status_success\":"},
                          PrintedForm{"JSON", kOutputJSON, "\"status_success\": "},
                          PrintedForm{"XML", kOutputXML, "<status success=\""})),
    [](const ::testing::TestParamInfo<std::tuple<PrintedScript, PrintedForm>>& info) {
      return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

}  // namespace
