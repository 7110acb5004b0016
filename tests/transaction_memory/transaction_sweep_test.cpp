// Write statements run inside the user's transaction (and, for some,
// outside any), once for every allocation of the run failing in turn: what
// the file holds is what the statements answered, the catalogue describes
// the stored objects, and no string of a FROM SET feature is left that no
// object holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "korpex_environment.h"
#include "refusing_allocator.h"
#include "sweep_support.h"

namespace {

using namespace refusal;

// Where a run's statements run, and how it ends.
enum class Mode {
  kAbort,         // inside BEGIN TRANSACTION, ended by ABORT TRANSACTION
  kCommit,        // inside BEGIN TRANSACTION, ended by COMMIT TRANSACTION
  kOutside,       // in no transaction of the user's, where each unit commits by itself
  kOutsideKeyed,  // the same on an enciphered database, whose pages the codec writes
};

bool outside(Mode mode) { return mode == Mode::kOutside || mode == Mode::kOutsideKeyed; }

const std::vector<Mode> kInside = {Mode::kAbort, Mode::kCommit};

// How the answers of a run's statements tell which write units are done.
enum class Done {
  kByStatement,      // unit k is statement k's: done when it answered success
  kAnsweredCount,    // the statement's first units, as many as its answer counts
  kFirstOnesByUnit,  // the statement's first units, as many as the rows of its answer
};

// Statements run inside the user's transaction (and, for some, outside any),
// and what of the file each of their write units changes.
struct Sweep {
  const char* name;
  const char* setup;                    // MQL making the database the runs start from
  std::vector<std::string> statements;  // without their GO
  std::vector<std::string> units;       // SQL reading what one write unit writes
  Done done;
  std::vector<Mode> modes;  // where the runs go
};

void PrintTo(const Sweep& sweep, std::ostream* out) { *out << sweep.name; }

const std::string kWordAt =
    "SELECT first_monad, last_monad, monads FROM word_objects WHERE first_monad = ";
const std::string kTokenWithIdD = "SELECT * FROM token_objects WHERE object_id_d = ";

const std::vector<Sweep> kSweeps = {
    {"Objects",
     "",
     {"CREATE OBJECT FROM MONADS = { 1 } [word]", "CREATE OBJECT FROM MONADS = { 2 } [word]"},
     {kWordAt + "1", kWordAt + "2"},
     Done::kByStatement,
     kInside},
    {"BulkObjects",
     "",
     {"CREATE OBJECTS WITH OBJECT TYPE [word] CREATE OBJECT FROM MONADS = { 1 } [] "
      "CREATE OBJECT FROM MONADS = { 2-3 } [] CREATE OBJECT FROM MONADS = { 4-6 } []"},
     {kWordAt + "1", kWordAt + "2", kWordAt + "4"},
     Done::kAnsweredCount,
     {Mode::kAbort, Mode::kCommit, Mode::kOutside, Mode::kOutsideKeyed}},
    {"ObjectTypeWithEnumerationFeature",
     "CREATE ENUMERATION colour = { red, green } GO",
     {"CREATE OBJECT TYPE [phrase kind : colour; size : integer;]"},
     {"SELECT * FROM object_types ORDER BY 1; SELECT * FROM features ORDER BY 1, 2; "
      "SELECT type, name FROM sqlite_master ORDER BY 2"},
     Done::kByStatement,
     kInside},
    {"UpdateMonadSet",
     "CREATE MONAD SET s WITH MONADS = { 1-3 } GO",
     {"UPDATE MONAD SET s UNION { 5-6 }"},
     {"SELECT monad_set_name, mse_first, mse_last FROM monad_sets "
      "LEFT JOIN monad_sets_monads USING (monad_set_id) ORDER BY 1, 2; "
      "SELECT COUNT(*) FROM monad_sets_monads "
      "WHERE monad_set_id NOT IN (SELECT monad_set_id FROM monad_sets)"},
     Done::kByStatement,
     kInside},
    // One unit: all its records and its default, or none, so that exactly
    // one constant is ever the default.
    {"UpdateEnumeration",
     "CREATE ENUMERATION cases = { DEFAULT nom, gen, dat } GO",
     {"UPDATE ENUMERATION cases = { REMOVE nom, UPDATE gen = 7, ADD DEFAULT acc = 4 }"},
     {"SELECT enum_value_name, value, is_default FROM enumeration_constants ORDER BY 2"},
     Done::kByStatement,
     {Mode::kAbort, Mode::kCommit, Mode::kOutside}},
    // Its lemma is a string FROM SET: the new string is a part of each
    // object's unit.
    {"UpdateObjectsByIdDs",
     "CREATE OBJECT TYPE [token surface : string; lemma : string FROM SET; length : integer;] GO "
     "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 11 "
     "[token surface := \"old\"; lemma := \"old\"; length := 1;] GO "
     "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 12 "
     "[token surface := \"old\"; lemma := \"old\"; length := 1;] GO",
     {"UPDATE OBJECTS BY ID_DS = 11, 12 "
      "[token surface := \"new\"; lemma := \"new\"; length := 2;]"},
     {kTokenWithIdD + "11", kTokenWithIdD + "12"},
     Done::kFirstOnesByUnit,
     {Mode::kAbort, Mode::kCommit, Mode::kOutside}},
    // Found by their monads, then updated one unit each as by id_ds.
    {"UpdateObjectsByMonads",
     "CREATE OBJECT TYPE [token length : integer;] GO "
     "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 11 [token length := 1;] GO "
     "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 12 [token length := 1;] GO",
     {"UPDATE OBJECTS BY MONADS = { 1-2 } [token length := 2;]"},
     {kTokenWithIdD + "11", kTokenWithIdD + "12"},
     Done::kFirstOnesByUnit,
     {Mode::kCommit, Mode::kOutside}},
    {"DeleteObjectsByIdDs",
     "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 11 [word] GO "
     "CREATE OBJECT FROM MONADS = { 2-4 } WITH ID_D = 12 [word] GO",
     {"DELETE OBJECTS BY ID_DS = 11, 12 [word]"},
     {kWordAt + "1", kWordAt + "2"},
     Done::kFirstOnesByUnit,
     // What an aborted transaction leaves the other rows show.
     {Mode::kCommit, Mode::kOutside}},
};

std::string modeName(Mode mode) {
  switch (mode) {
    case Mode::kAbort:
      return "Abort";
    case Mode::kCommit:
      return "Commit";
    case Mode::kOutside:
      return "Outside";
    case Mode::kOutsideKeyed:
      break;
  }
  return "OutsideKeyed";
}

void PrintTo(Mode mode, std::ostream* out) { *out << modeName(mode); }

// Each row in each of its modes.
std::vector<std::tuple<Sweep, Mode>> sweepRuns() {
  std::vector<std::tuple<Sweep, Mode>> runs;
  for (const Sweep& sweep : kSweeps) {
    for (const Mode mode : sweep.modes) runs.emplace_back(sweep, mode);
  }
  return runs;
}

// What a run answered.
struct Outcome {
  bool ranThrough = false;           // no allocation failed
  std::string ending;                // COMMIT's or ABORT's answer; "" when it did not run
  std::vector<std::string> answers;  // each statement's, through the results API
  std::vector<std::size_t> rows;     // the rows of each statement's table, through the API
  std::vector<std::string> errors;   // each statement's database error text
  std::vector<bool> statuses;        // each statement's, as printed
  std::string printed;
};

// Inside the user's transaction, the statements and then ABORT or COMMIT
// TRANSACTION, run once for every allocation of the run failing in turn.
// Aborted, stopped, or not answered committed, nothing of the transaction is
// ever in the file. Answered committed, or run outside a transaction, every
// write unit is there whole if its statement answered that it was done, and
// not at all otherwise: a statement that answered failure never kept its
// last unit. Either way the catalogue describes the objects stored, and no
// string of a FROM SET feature is left that no object holds.
class TransactionSweep : public TransactionMemory,
                         public ::testing::WithParamInterface<std::tuple<Sweep, Mode>> {
 protected:
  const Sweep& sweep() const { return std::get<0>(GetParam()); }
  Mode mode() const { return std::get<1>(GetParam()); }
  std::string setup() const override { return sweep().setup; }
  // The text form of a key, longer than a short string holds.
  std::string key() const override {
    return mode() == Mode::kOutsideKeyed ? "0x6d726f56 0x00646e69" : "";
  }

  std::string script(Mode mode) const {
    std::string text;
    for (const std::string& statement : sweep().statements) text += statement + " GO\n";
    switch (mode) {
      case Mode::kAbort:
        return text + "ABORT TRANSACTION GO\n";
      case Mode::kCommit:
        return text + "COMMIT TRANSACTION GO\n";
      case Mode::kOutside:
      case Mode::kOutsideKeyed:
        break;
    }
    return text;
  }

  // The script run on a fresh copy with the n-th allocation failing (none
  // for 0); the engine is gone afterwards.
  Outcome runFailing(Mode mode, long n) {
    const std::string text = script(mode);
    Outcome run;
    m_sink.clear();
    std::ostream out(&m_sink);
    Answers answers;
    {
      std::unique_ptr<KorpexEnv> engine = freshEngine(out);
      answers.listenTo(engine.get());
      bool compiler = true;
      if (!outside(mode)) {
        EXPECT_TRUE(engine->executeString("BEGIN TRANSACTION GO", compiler, false, false));
      }
      engine->clean();
      g_failed = false;
      g_failAt = n;
      try {
        engine->executeString(text, compiler, true, false, &answers);
      } catch (const std::bad_alloc&) {
        disarm();
        ADD_FAILURE() << "std::bad_alloc left the run failing allocation " << n;
      }
      disarm();
      run.ranThrough = !g_failed;
      const int statements = static_cast<int>(sweep().statements.size()) + 1;
      if (!outside(mode) && answers.begun() == statements) {
        run.ending = cell(engine->getTable());
      }
    }
    run.answers = answers.answers();
    run.rows = answers.rows();
    run.errors = answers.errors();
    const std::size_t results = m_sink.text().find("<mql_results>");
    run.printed = results == std::string::npos ? m_sink.text() : m_sink.text().substr(results);
    run.statuses = statuses(run.printed);
    return run;
  }

  // What each write unit's SQL reads in the file.
  std::vector<std::string> units(const std::string& path) const {
    const StoredFile file(path, key());
    std::vector<std::string> read;
    for (const std::string& unit : sweep().units) read.push_back(file.rows(unit));
    return read;
  }

  // Answered committed: each unit holds what it held before or what a run
  // that ran through leaves, and the answers say which.
  void expectUnitsAsAnswered(const Outcome& run, const std::string& where) {
    const std::vector<std::string> now = units(m_path);
    const std::size_t count = now.size();
    std::vector<bool> done;
    for (std::size_t k = 0; k < count; ++k) {
      done.push_back(now[k] == m_after[k]);
      EXPECT_TRUE(done[k] || now[k] == m_before[k])
          << "write unit " << k + 1 << " is neither as before nor as after; it holds\n"
          << now[k] << "before\n" << m_before[k] << "after\n" << m_after[k] << where;
    }
    if (sweep().done == Done::kFirstOnesByUnit) {
      EXPECT_TRUE(std::is_sorted(done.begin(), done.end(), std::greater<bool>()))
          << "a unit is done after one that is not\n" << where;
    }
    // Outside a transaction a run stopped for memory may leave its statement
    // unanswered; inside, COMMIT answered after every statement.
    if (run.statuses.size() < sweep().statements.size() ||
        run.answers.size() < sweep().statements.size()) {
      EXPECT_TRUE(outside(mode())) << "a statement went unanswered\n" << where;
      return;
    }
    switch (sweep().done) {
      case Done::kByStatement:
        for (std::size_t k = 0; k < count; ++k) {
          EXPECT_EQ(done[k], run.statuses[k])
              << "statement " << k + 1 << " answered "
              << (run.statuses[k] ? "success" : "failure") << "; its write unit holds\n"
              << now[k] << where;
        }
        break;
      case Done::kAnsweredCount: {
        const std::string& answer = run.answers[0];
        // No count answered reports nothing done.
        const std::size_t answered = answer.empty() ? 0 : std::stoul(answer);
        if (run.statuses[0]) {
          EXPECT_EQ(answered, count) << where;
        }
        for (std::size_t k = 0; k < count; ++k) {
          EXPECT_EQ(done[k], k < answered)
              << "the statement answered " << (run.statuses[0] ? "success" : "failure")
              << " with object count '" << answer << "'; unit " << k + 1 << " holds\n"
              << now[k] << where;
        }
        break;
      }
      case Done::kFirstOnesByUnit:
        if (run.statuses[0]) {
          EXPECT_TRUE(std::all_of(done.begin(), done.end(), [](bool d) { return d; }))
              << "the statement answered success\n" << where;
        }
        EXPECT_EQ(run.rows[0],
                  static_cast<std::size_t>(std::count(done.begin(), done.end(), true)))
            << "the rows of the answer against the units done\n" << where;
        break;
    }
    // A statement of several units that answered failure did not keep its
    // last one: a user who runs it again never has it done twice.
    if (sweep().done != Done::kByStatement && !run.statuses[0]) {
      EXPECT_FALSE(done.back()) << "the statement answered failure and kept every unit\n"
                                << where;
    }
    // A statement that ran out of memory says whether writes of its own were
    // kept by then: outside a transaction its units commit one by one,
    // inside they stay in the transaction that COMMIT stored. Every failure
    // here is for memory, so one that kept writes always says so.
    for (std::size_t s = 0; s < sweep().statements.size(); ++s) {
      const std::string& error = run.errors[s];
      bool itsOwnDone = false;
      for (std::size_t k = 0; k < count; ++k) {
        itsOwnDone = itsOwnDone || (done[k] && (sweep().done != Done::kByStatement || k == s));
      }
      const bool saysPartWay =
          error.find("The statement ran out of memory after some of its writes went through.") !=
          std::string::npos;
      if (!run.statuses[s] && itsOwnDone) {
        EXPECT_TRUE(saysPartWay) << "statement " << s + 1 << " said: " << error << where;
      }
      if (error.find("The statement ran out of memory") != std::string::npos) {
        EXPECT_EQ(saysPartWay, itsOwnDone) << "statement " << s + 1 << " said: " << error << where;
      }
    }
  }

  Sink m_sink;
  std::vector<std::string> m_before;  // what each unit's SQL reads before the statements
  std::vector<std::string> m_after;   // and after a run that ran through
};

TEST_P(TransactionSweep, WhatIsStoredIsWhatWasAnsweredAndTheCatalogueDescribesIt) {
  const Mode runMode = mode();
  const std::string before = StoredFile(m_pristine, key()).everything();
  m_before = units(m_pristine);
  const Outcome reference = runFailing(outside(runMode) ? runMode : Mode::kCommit, 0);
  const std::size_t answered = sweep().statements.size() + (outside(runMode) ? 0 : 1);
  if (!outside(runMode)) {
    ASSERT_EQ(reference.ending, "true") << reference.printed;
  }
  ASSERT_EQ(reference.statuses, std::vector<bool>(answered, true)) << reference.printed;
  m_after = units(m_path);
  if (sweep().done == Done::kByStatement) {
    ASSERT_EQ(sweep().units.size(), sweep().statements.size());
  }
  for (std::size_t k = 0; k < m_after.size(); ++k) {
    ASSERT_NE(m_before[k], m_after[k]) << "the statements leave unit " << k + 1 << " as it was";
  }

  long n = 1;
  for (;; ++n) {
    const Outcome step = runFailing(runMode, n);
    const std::string where = modeName(runMode) + " script, failing allocation " +
                              std::to_string(n) + ", ending answered '" + step.ending + "'\n" +
                              step.printed;
    if (outside(runMode) || (runMode == Mode::kCommit && step.ending == "true")) {
      expectUnitsAsAnswered(step, where);
    } else {
      EXPECT_EQ(StoredFile(m_path, key()).everything(), before)
          << "the transaction was not answered committed\n" << where;
    }
    expectCatalogueDescribesObjects(m_path, key(), where);
    expectEveryStringHeld(m_path, m_pristine, key(), where);
    // The first allocation that breaks the rules ends the sweep.
    if (HasFailure()) break;
    if (step.ranThrough) {
      EXPECT_EQ(step.statuses, std::vector<bool>(answered, true)) << n;
      if (!outside(runMode)) {
        EXPECT_EQ(step.ending, "true") << n;
      }
      break;
    }
  }
  EXPECT_GT(n, 100);
  // The sweep's size, in the test report.
  RecordProperty("allocations", static_cast<int>(n - 1));
}

INSTANTIATE_TEST_SUITE_P(Statements, TransactionSweep, ::testing::ValuesIn(sweepRuns()),
                         [](const ::testing::TestParamInfo<std::tuple<Sweep, Mode>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  modeName(std::get<1>(info.param));
                         });

}  // namespace
