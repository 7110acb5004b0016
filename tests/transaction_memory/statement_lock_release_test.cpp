// A statement outside BEGIN TRANSACTION runs under a lock of its own, which
// the engine ends whatever happens: its ROLLBACK or COMMIT refused for want
// of memory never leaves the lock held for the statements after it, nor
// tells the user to end a transaction the script never began. Each kind of
// statement, run first, then a catalogue read and the first again, with
// every allocation failing in turn: one alone, every one from it on, or
// every one of SQLite's from it on (the engine's own answers still print).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "korpex_environment.h"
#include "refusing_allocator.h"
#include "sweep_support.h"

namespace {

using namespace refusal;

struct Kind {
  const char* name;
  const char* statement;  // without its GO
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

const Kind kKinds[] = {
    {"Read", "GET FEATURES n FROM OBJECTS WITH ID_DS = 1 [w]"},
    {"WriteThatWrites", "CREATE OBJECT FROM MONADS = { 2 } [w n := 2;]"},
    // Its lock is taken before the check that refuses it.
    {"WriteRefusedAtItsCheck", "CREATE OBJECT FROM MONADS = { 2 } [w nosuchfeature := 2;]"},
    {"UpdateMatchingNothing", "UPDATE OBJECTS BY ID_DS = 99 [w n := 3;]"},
};

// The words of a transaction the user began: the script never began one.
const char kUsersTransaction[] = "ABORT TRANSACTION";
// What a statement says when its own lock could not be let go.
const char kLockHeld[] =
    "The lock on the database that the statement took could not be let go: the rollback that "
    "ends it was refused.";

class StatementLockRelease : public TransactionMemory,
                             public ::testing::WithParamInterface<Kind> {
 protected:
  std::string setup() const override {
    return "CREATE OBJECT TYPE [w n : INTEGER;] GO "
           "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [w n := 1;] GO";
  }

  // The statement alone, or then a catalogue read and the statement again.
  std::string script(bool alone) const {
    const std::string statement = std::string(GetParam().statement) + " GO\n";
    return alone ? statement : statement + "SELECT FEATURES FROM OBJECT TYPE [w] GO\n" + statement;
  }

  // Whether another connection can take the file's write lock at once (no
  // busy wait): no statement of the engine holds a lock on it.
  bool fileUnlocked() const {
    const refusal::Uncounted uncounted;
    sqlite3* db = nullptr;
    bool unlocked = false;
    if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      unlocked = sqlite3_exec(db, "BEGIN EXCLUSIVE; ROLLBACK", nullptr, nullptr, nullptr) ==
                 SQLITE_OK;
    }
    sqlite3_close(db);
    return unlocked;
  }

  // What a run showed: its statuses as printed, what it said, and whether
  // the file was free of the engine's locks once it had ended.
  struct Run {
    bool ranThrough = false;
    bool answered = false;  // the run's own answer
    std::vector<bool> statuses;
    std::string said;  // printed, error texts and the engine's last error
    bool unlockedAfter = false;
    // A statement run after the refusals, once memory is there again.
    bool nextRan = false;
    std::string nextSaid;
    bool unlockedAfterNext = false;
  };

  enum class Refused { kOne, kOnward, kSQLiteOnward };

  Run runFailing(long n, Refused refused, bool alone = false) {
    Run run;
    m_sink.clear();
    std::ostream out(&m_sink);
    Answers answers;
    std::unique_ptr<KorpexEnv> engine = freshEngine(out);
    answers.listenTo(engine.get());
    bool compiler = true;
    g_failOnward = refused == Refused::kOnward;
    g_failSQLiteOnward = refused == Refused::kSQLiteOnward;
    run.answered = executeRefusing(*engine, script(alone), n, &answers);
    run.ranThrough = !g_failed;
    run.statuses = statuses(m_sink.text());
    run.said = m_sink.text() + engine->getDBError();
    for (const std::string& error : answers.errors()) run.said += error;
    run.unlockedAfter = fileUnlocked();
    run.nextRan = engine->executeString("GET FEATURES n FROM OBJECTS WITH ID_DS = 1 [w] GO",
                                        compiler, false, false) &&
                  compiler;
    run.nextSaid = engine->getDBError();
    run.unlockedAfterNext = fileUnlocked();
    return run;
  }

  Sink m_sink;
};

// One allocation refused makes one statement fail at most: the others run,
// and the file is free once the run ends.
TEST_P(StatementLockRelease, OneRefusedAllocationFailsOneStatementAtMost) {
  const Run reference = runFailing(0, Refused::kOne);
  ASSERT_EQ(reference.statuses.size(), 3u) << m_sink.text();
  ASSERT_TRUE(reference.unlockedAfter);
  long n = 1;
  for (;; ++n) {
    const Run run = runFailing(n, Refused::kOne);
    const std::string where = "failing allocation " + std::to_string(n) + "\n" + run.said;
    int failedAnew = 0;
    for (std::size_t s = 0; s < run.statuses.size() && s < 3; ++s) {
      failedAnew += reference.statuses[s] && !run.statuses[s] ? 1 : 0;
    }
    EXPECT_LE(failedAnew, 1) << where;
    EXPECT_EQ(run.said.find(kUsersTransaction), std::string::npos) << where;
    EXPECT_TRUE(run.unlockedAfter) << "the engine still holds a lock on the file\n" << where;
    EXPECT_TRUE(run.nextRan) << run.nextSaid << "\n" << where;
    if (HasFailure() || run.ranThrough) break;
  }
  EXPECT_GT(n, 100);
  RecordProperty("allocations", static_cast<int>(n - 1));
}

// Every allocation from the n-th on refused, or every one of SQLite's:
// whatever failed, the first statement once memory is there again runs and
// leaves the file free; a run after which the lock is still held answered
// failure (and said so, when it was the check's); nothing tells the user
// to end a transaction.
TEST_P(StatementLockRelease, ASustainedShortageLeavesNoLockBehind) {
  for (const Refused refused : {Refused::kOnward, Refused::kSQLiteOnward}) {
    long n = 1;
    for (;; ++n) {
      const Run run = runFailing(n, refused);
      const std::string where =
          std::string(refused == Refused::kOnward ? "every" : "every SQLite") +
          " allocation failing from " + std::to_string(n) + "\n" + run.said +
          "\nthen: " + run.nextSaid;
      EXPECT_EQ(run.said.find(kUsersTransaction), std::string::npos) << where;
      EXPECT_EQ(run.nextSaid.find(kUsersTransaction), std::string::npos) << where;
      if (!run.unlockedAfter) {
        EXPECT_FALSE(run.answered) << "the lock is held, and the run answered success\n"
                                   << where;
      }
      // The lock is let go, or the run says it could not be: after a check
      // that could not be made, and after memory that ran out anywhere.
      if (!run.unlockedAfter) {
        EXPECT_NE(run.said.find(kLockHeld), std::string::npos)
            << "the lock is held, and the statement does not say so\n"
            << where;
      }
      EXPECT_TRUE(run.nextRan) << where;
      EXPECT_TRUE(run.unlockedAfterNext) << "the engine still holds a lock on the file\n"
                                         << where;
      if (HasFailure() || run.ranThrough) break;
    }
    EXPECT_GT(n, 100);
  }
}

// The statement alone runs out of memory, and there is none for the
// rollback that ends its lock, again and again (SQLite's memory, or every
// allocation, the engine's own too, from the check on): the statement says
// that its lock is still held, and the next statement lets it go.
TEST_P(StatementLockRelease, AStatementThatRanOutSaysItsLockIsStillHeld) {
  for (const Refused refused : {Refused::kSQLiteOnward, Refused::kOnward}) {
    int held = 0;
    for (long n = 1;; ++n) {
      const Run run = runFailing(n, refused, true);
      const std::string where =
          std::string(refused == Refused::kOnward ? "every" : "every SQLite") +
          " allocation failing from " + std::to_string(n) + "\n" + run.said +
          "\nthen: " + run.nextSaid;
      if (!run.unlockedAfter &&
          run.said.find("The statement ran out of memory") != std::string::npos) {
        ++held;
        EXPECT_NE(run.said.find(kLockHeld), std::string::npos) << where;
      }
      EXPECT_TRUE(run.nextRan) << where;
      EXPECT_TRUE(run.unlockedAfterNext) << where;
      if (HasFailure() || run.ranThrough) break;
    }
    EXPECT_GT(held, 0) << (refused == Refused::kOnward ? "every" : "every SQLite");
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StatementLockRelease, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
