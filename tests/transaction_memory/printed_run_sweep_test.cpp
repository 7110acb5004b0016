// A script run as mqlrun runs it, answers printed and errors reported, once
// for every allocation failing in turn (or, for a sustained shortage, every
// allocation from that one on), each run in a thread of its own (as a new
// process would be): what the file holds is what the printed answers say,
// and a run that stops says exactly what of the statement it stopped at is
// stored. "The statement ran out of memory." means nothing of it is stored;
// "The statement went through; ..." that it succeeded and all of it is; and
// "The statement failed after some of its writes went through; ..." that
// part of it is. Each of the last two ends "its answer could not be
// printed." when the statement's answer is not printed whole and "then
// memory ran out." when it is. A transaction statement makes its printed
// answer before its SQL, so the answer of a COMMIT that went through is
// always printed whole here (no result callback stands between). No run
// would have ended the process.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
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
const char kPartWayNotPrinted[] =
    "The statement failed after some of its writes went through; its answer could not be "
    "printed.";
const char kPartWayThenRanOut[] =
    "The statement failed after some of its writes went through; then memory ran out.";
const char kCommitNotPrinted[] =
    "COMMIT TRANSACTION went through; its answer could not be printed.";
const char kCommitThenRanOut[] = "COMMIT TRANSACTION went through; then memory ran out.";
const char kBeginRefused[] = "BEGIN TRANSACTION was refused by the database: ";
// A statement's own answer when memory ran out in it.
const char kOwnRanOut[] = "The statement ran out of memory.";
const char kOwnRanOutPartWay[] =
    "The statement ran out of memory after some of its writes went through.";

struct PrintedForm {
  const char* name;
  eOutputKind kind;
  const char* status;  // what a statement's printed status reads before true or false
};

void PrintTo(const PrintedForm& form, std::ostream* out) { *out << form.name; }

const PrintedForm kCompactJSON{"CompactJSON", kOutputCompactJSON, "\"status_success\":"};
const PrintedForm kJSON{"JSON", kOutputJSON, "\"status_success\": "};
const PrintedForm kXML{"XML", kOutputXML, "<status success=\""};

// How the run's memory runs short.
enum class Shortage {
  kOne,        // one allocation fails
  kSustained,  // every allocation from that one on fails
};

// A script, the SQL that reads each write unit of each of its statements
// (a transaction statement has none), and how its runs fail.
struct PrintedScript {
  std::string name;
  const char* setup;  // MQL run on the database after the object type word is made
  const char* text;
  bool inside;  // run as BEGIN, the writes, COMMIT TRANSACTION
  bool keyed;   // on an enciphered database, whose pages the codec writes
  std::vector<std::vector<std::string>> units;
  // SQL making a later unit fail by itself, added once a run without it has
  // shown what each unit holds when done; "" for none.
  std::string trigger;
  Shortage shortage;
};

void PrintTo(const PrintedScript& script, std::ostream* out) { *out << script.name; }

const char kWordN[] = "UPDATE OBJECT TYPE [word ADD n : INTEGER;] GO";
const char kTwoWords[] =
    "UPDATE OBJECT TYPE [word ADD n : INTEGER;] GO "
    "CREATE OBJECT FROM MONADS = {1} WITH ID_D = 11 [word n := 1;] GO "
    "CREATE OBJECT FROM MONADS = {2} WITH ID_D = 12 [word n := 2;] GO";

const std::string kWordAt = "SELECT first_monad FROM word_objects WHERE first_monad ";
const std::string kWordWithIdD = "SELECT * FROM word_objects WHERE object_id_d = ";

const char kOutsideText[] =
    "CREATE OBJECT FROM MONADS = {1} [word n := 1;] GO\n"
    "CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = {2} [n := 2;] "
    "CREATE OBJECT FROM MONADS = {3} [n := 3;] GO\n"
    "CREATE OBJECT FROM MONADS = {4} [word n := 4;] GO\n";
// Each statement commits by itself; the bulk creation is one unit.
const std::vector<std::vector<std::string>> kOutsideUnits = {
    {kWordAt + "= 1"}, {kWordAt + "IN (2, 3) ORDER BY 1"}, {kWordAt + "= 4"}};

const PrintedScript kCreations[] = {
    {"InsideBegin",
     kWordN,
     "BEGIN TRANSACTION GO\n"
     "CREATE OBJECT FROM MONADS = {1} [word n := 1;] GO\n"
     "CREATE OBJECT FROM MONADS = {2} [word n := 2;] GO\n"
     "COMMIT TRANSACTION GO\n",
     true,
     false,
     {{}, {kWordAt + "= 1"}, {kWordAt + "= 2"}, {}},
     "",
     Shortage::kOne},
    {"Outside", kWordN, kOutsideText, false, false, kOutsideUnits, "", Shortage::kOne},
    {"OutsideKeyed", kWordN, kOutsideText, false, true, kOutsideUnits, "", Shortage::kOne},
};

// Statements that commit one unit per object outside BEGIN TRANSACTION, so
// that they can fail after some of their writes went through: object 12
// refused by a trigger (and one allocation failing), or memory running out
// for good part-way.
std::vector<PrintedScript> partWayScripts() {
  struct Statement {
    const char* name;
    const char* text;
    std::vector<std::string> units;
    std::string trigger;
  };
  const std::vector<std::string> byIdD = {kWordWithIdD + "11", kWordWithIdD + "12"};
  const std::string kRefuseUpdate =
      "CREATE TRIGGER keep12 BEFORE UPDATE ON word_objects WHEN OLD.object_id_d = 12 "
      "BEGIN SELECT RAISE(ABORT, 'object 12 is kept'); END";
  const Statement statements[] = {
      {"DeleteByIdDs", "DELETE OBJECTS BY ID_DS = 11, 12 [word] GO\n", byIdD,
       "CREATE TRIGGER keep12 BEFORE DELETE ON word_objects WHEN OLD.object_id_d = 12 "
       "BEGIN SELECT RAISE(ABORT, 'object 12 is kept'); END"},
      {"UpdateByIdDs", "UPDATE OBJECTS BY ID_DS = 11, 12 [word n := 5;] GO\n", byIdD,
       kRefuseUpdate},
      {"UpdateByMonads", "UPDATE OBJECTS BY MONADS = {1-2} [word n := 5;] GO\n", byIdD,
       kRefuseUpdate},
  };
  std::vector<PrintedScript> scripts;
  for (const Statement& statement : statements) {
    for (const Shortage shortage : {Shortage::kOne, Shortage::kSustained}) {
      for (const bool keyed : {false, true}) {
        scripts.push_back({std::string(statement.name) +
                               (shortage == Shortage::kOne ? "Refused" : "Sustained") +
                               (keyed ? "Keyed" : ""),
                           kTwoWords, statement.text, false, keyed,
                           {statement.units},
                           shortage == Shortage::kOne ? statement.trigger : std::string(), shortage});
      }
    }
  }
  return scripts;
}

// The statements' answers in the printed text: those written whole, and
// how many were begun. A stop may cut the document anywhere.
struct PrintedAnswers {
  std::vector<std::string> whole;
  std::size_t begun = 0;
};

PrintedAnswers printedAnswers(const std::string& printed, eOutputKind kind) {
  PrintedAnswers answers;
  if (kind == kOutputXML || kind == kOutputCompactXML) {
    const std::string open = "<mql_result>";
    const std::string close = "</mql_result>";
    for (std::size_t at = printed.find(open); at != std::string::npos;
         at = printed.find(open, at + 1)) {
      ++answers.begun;
      const std::size_t end = printed.find(close, at);
      if (end != std::string::npos) answers.whole.push_back(printed.substr(at, end - at));
    }
    return answers;
  }
  // {"mql_results":[ {...}, ...: an answer begins where an object opens in
  // the array and ends where it closes back to it.
  int depth = 0;
  bool inString = false;
  std::size_t start = 0;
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
      if (++depth == 3 && c == '{') {
        ++answers.begun;
        start = i;
      }
    } else if (c == '}' || c == ']') {
      if (--depth == 2 && c == '}') answers.whole.push_back(printed.substr(start, i + 1 - start));
    }
  }
  return answers;
}

// The reason a stopped run gave on standard error, "" for none.
std::string stopReason(const std::string& reported) {
  const std::size_t end = reported.find(" The run stopped.");
  if (end == std::string::npos) return "";
  const std::size_t start = reported.rfind("ERROR: ", end);
  if (start == std::string::npos) return "";
  // Its first line: a second says that the statement's own lock is still
  // held.
  const std::string text = reported.substr(start + 7, end - start - 7);
  return text.substr(0, text.find('\n'));
}

// What of a statement the file holds.
enum class Stored { kNothing, kPart, kWhole };

const char* storedName(Stored stored) {
  switch (stored) {
    case Stored::kNothing:
      return "nothing";
    case Stored::kPart:
      return "part";
    case Stored::kWhole:
      break;
  }
  return "all";
}

class PrintedRunSweep : public TransactionMemory,
                        public ::testing::WithParamInterface<std::tuple<PrintedScript, PrintedForm>> {
 protected:
  const PrintedScript& script() const { return std::get<0>(GetParam()); }
  const PrintedForm& form() const { return std::get<1>(GetParam()); }
  std::string setup() const override { return script().setup; }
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
        g_failOnward = script().shortage == Shortage::kSustained;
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

  // What each statement's units read in the file.
  std::vector<std::vector<std::string>> readUnits(const std::string& path) const {
    const StoredFile file(path, key());
    std::vector<std::vector<std::string>> read;
    for (const std::vector<std::string>& units : script().units) {
      read.emplace_back();
      for (const std::string& unit : units) read.back().push_back(file.rows(unit));
    }
    return read;
  }

  // What of each statement the file holds: each unit reads as before the
  // run or as after a run that went through.
  std::vector<Stored> storedStatements(const std::string& where) const {
    const std::vector<std::vector<std::string>> now = readUnits(m_path);
    std::vector<Stored> stored;
    for (std::size_t s = 0; s < now.size(); ++s) {
      std::size_t done = 0;
      for (std::size_t k = 0; k < now[s].size(); ++k) {
        const bool after = now[s][k] == m_after[s][k];
        EXPECT_TRUE(after || now[s][k] == m_before[s][k])
            << "unit " << k + 1 << " of statement " << s + 1 << " holds\n"
            << now[s][k] << "before\n" << m_before[s][k] << "after\n" << m_after[s][k] << where;
        done += after ? 1 : 0;
      }
      stored.push_back(done == 0                ? Stored::kNothing
                       : done == now[s].size() ? Stored::kWhole
                                               : Stored::kPart);
    }
    return stored;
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

  // BEGIN, the creations, COMMIT: the creations that printed success are
  // stored when COMMIT printed true, and nothing otherwise. A stop rolls the
  // transaction back unless COMMIT went through.
  void expectInsideBegin(const Run& run, const std::vector<Stored>& stored,
                         const std::string& before, const std::string& where) {
    const PrintedAnswers answers = printedAnswers(run.printed, form().kind);
    const std::vector<bool> flags = statuses(run.printed, form().status);
    const std::string reason = stopReason(run.reported);
    const std::size_t count = script().units.size();
    const bool committed =
        answers.whole.size() == count && answered(run.printed, "transaction_committed") == "true";
    for (std::size_t s = 1; s + 1 < count; ++s) {
      EXPECT_EQ(stored[s] == Stored::kWhole, committed && flags[s])
          << "statement " << s + 1 << ": the printed answers and the file disagree\n" << where;
    }
    // Made before its SQL, a COMMIT's answer is never cut.
    EXPECT_NE(reason, kCommitNotPrinted) << where;
    if (run.stopped && reason.rfind(kBeginRefused, 0) == 0) {
      // SQLite had no memory for BEGIN: nothing ran after it.
      EXPECT_FALSE(committed) << where;
    } else if (run.stopped) {
      EXPECT_EQ(reason, committed ? kCommitThenRanOut : kRanOut)
          << "the stop says COMMIT TRANSACTION went through exactly when it printed true\n"
          << where;
    }
    if (run.stopped && !committed) {
      EXPECT_EQ(StoredFile(m_path, key()).everything(), before)
          << "a stopped run left something of its transaction\n" << where;
    }
  }

  // Each statement commits by itself, unit by unit: a statement that
  // printed success is stored whole, one that printed failure is not, and a
  // stop names exactly what of the statement it stopped at is stored.
  void expectOutside(const Run& run, const std::vector<Stored>& stored,
                     const std::string& where) {
    const PrintedAnswers answers = printedAnswers(run.printed, form().kind);
    const std::vector<bool> flags = statuses(run.printed, form().status);
    const std::size_t whole = answers.whole.size();
    const std::size_t count = stored.size();
    ASSERT_LE(whole, count) << where;
    ASSERT_GE(flags.size(), whole) << where;
    for (std::size_t s = 0; s < whole; ++s) {
      EXPECT_EQ(stored[s] == Stored::kWhole, flags[s])
          << "statement " << s + 1 << " printed " << (flags[s] ? "success" : "failure")
          << " and the file holds " << storedName(stored[s]) << " of it\n" << where;
      // Its own words on memory say what of it is stored.
      const std::string& answer = answers.whole[s];
      if (answer.find(kOwnRanOutPartWay) != std::string::npos) {
        EXPECT_EQ(stored[s], Stored::kPart) << "statement " << s + 1 << "\n" << where;
      } else if (answer.find(kOwnRanOut) != std::string::npos) {
        EXPECT_EQ(stored[s], Stored::kNothing) << "statement " << s + 1 << "\n" << where;
      }
    }
    if (!run.stopped) {
      EXPECT_EQ(whole, count) << "a run that did not stop left an answer unprinted\n" << where;
      return;
    }
    // The statement the run stopped at: the one whose answer is cut when
    // it kept writes, else the last one printed whole when nothing of the
    // next was begun.
    std::string due = kRanOut;
    if (whole < count && stored[whole] != Stored::kNothing) {
      due = stored[whole] == Stored::kWhole ? kNotPrinted : kPartWayNotPrinted;
    } else if (answers.begun == whole && whole > 0 && stored[whole - 1] != Stored::kNothing) {
      due = stored[whole - 1] == Stored::kWhole ? kThenRanOut : kPartWayThenRanOut;
    }
    EXPECT_EQ(stopReason(run.reported), due)
        << "the stop names what the file holds of the statement it stopped at\n" << where;
    for (std::size_t s = whole + 1; s < count; ++s) {
      EXPECT_EQ(stored[s], Stored::kNothing) << "statement " << s + 1 << " ran after the stop\n"
                                             << where;
    }
  }

  Sink m_out;
  Sink m_err;
  std::vector<std::vector<std::string>> m_before;  // what each unit reads before a run
  std::vector<std::vector<std::string>> m_after;   // and after one that went through
};

TEST_P(PrintedRunSweep, TheFileHoldsWhatThePrintedAnswersSay) {
  const std::string before = StoredFile(m_pristine, key()).everything();
  m_before = readUnits(m_pristine);
  const Run reference = runFailing(0);
  ASSERT_TRUE(reference.ranThrough);
  ASSERT_EQ(printedAnswers(reference.printed, form().kind).whole.size(), script().units.size())
      << reference.printed;
  ASSERT_EQ(statuses(reference.printed, form().status),
            std::vector<bool>(script().units.size(), true))
      << reference.printed;
  m_after = readUnits(m_path);
  for (std::size_t s = 0; s < m_after.size(); ++s) {
    for (std::size_t k = 0; k < m_after[s].size(); ++k) {
      ASSERT_NE(m_before[s][k], m_after[s][k]) << "statement " << s + 1 << " leaves unit "
                                               << k + 1 << " as it was";
    }
  }
  if (!script().trigger.empty()) {
    ASSERT_EQ(StoredFile(m_pristine, key()).rows(script().trigger), "");
  }

  // How often each stop was said: a row whose statement can fail part-way
  // must have met that stop.
  std::map<std::string, int> stops;
  long n = 1;
  for (;; ++n) {
    const Run run = runFailing(n);
    const std::string where = "failing allocation " + std::to_string(n) + "\nprinted:\n" +
                              run.printed + "\nreported:\n" + run.reported;
    const std::vector<Stored> stored = storedStatements(where);
    EXPECT_FALSE(run.processWouldEnd) << "a thread-local destructor registered in the run\n"
                                      << where;
    const std::string reason = stopReason(run.reported);
    EXPECT_EQ(run.stopped, !reason.empty()) << where;
    ++stops[reason];
    if (run.stopped) {
      EXPECT_NE(run.dbError.find(reason), std::string::npos)
          << "an API caller reads another reason: " << run.dbError << "\n" << where;
    }
    if (script().inside) {
      expectInsideBegin(run, stored, before, where);
    } else {
      expectOutside(run, stored, where);
    }
    if (HasFailure()) break;
    if (run.ranThrough) break;
  }
  EXPECT_GT(n, 100);
  if (script().units.size() == 1 && script().units[0].size() > 1) {
    EXPECT_GT(stops[kPartWayNotPrinted], 0) << "no run stopped where the statement failed part-way";
  }
  RecordProperty("allocations", static_cast<int>(n - 1));
  for (const auto& [reason, count] : stops) {
    if (!reason.empty()) RecordProperty(reason, count);
  }
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<PrintedScript, PrintedForm>>& info) {
  return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Creations, PrintedRunSweep,
                         ::testing::Combine(::testing::ValuesIn(kCreations),
                                            ::testing::Values(kCompactJSON, kJSON, kXML)),
                         rowName);

INSTANTIATE_TEST_SUITE_P(PartWay, PrintedRunSweep,
                         ::testing::Combine(::testing::ValuesIn(partWayScripts()),
                                            ::testing::Values(kJSON, kXML)),
                         rowName);

}  // namespace
