// The engine's per-thread stores (thread_stores.h): a thread on which a
// database object or an environment is made keeps the storage it gives back
// for reuse, and gives all of it back when it ends; a thread whose readying
// cannot be registered works all the same and keeps nothing; and making a
// database object or an environment when memory runs out fails with an
// error the caller gets, never by ending the process.
//
// This program refuses, on the thread that arms it, the n-th of the events
// that take memory, or every one from the n-th on, or every registration of
// a thread's destructors (refusing_allocator.h): a refused
// pthread_setspecific answers ENOMEM, and a refused __cxa_thread_atexit is
// where the C library would have ended the process.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sqlite3.h>

#include <functional>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "arena.h"
#include "db_test_util.h"
#include "free_list.h"
#include "korpex_environment.h"
#include "korpex_exception.h"
#include "mql_execution_environment.h"
#include "refusing_allocator.h"
#include "sqlite3ovexdb.h"
#include "thread_stores.h"

namespace {

// What is refused on the arming thread.
enum class Refuse { kNothing, kOne, kFromThereOn, kRegistrations };

void arm(Refuse what, long at = 0) {
  refusal::disarm();
  refusal::g_failed = refusal::g_registrationRefused = refusal::g_processWouldEnd = false;
  switch (what) {
    case Refuse::kNothing:
      break;
    case Refuse::kOne:
      refusal::g_failAt = at;
      break;
    case Refuse::kFromThereOn:
      refusal::g_failAt = at;
      refusal::g_failOnward = true;
      break;
    case Refuse::kRegistrations:
      refusal::g_failRegistrations = true;
      break;
  }
}

using dbtest::TempDir;
using refusal::disarm;

// Started here, so that no sweep counts SQLite's own start.
const int g_sqliteStarted = refusal::startSQLite();

// Runs `body` on a thread of its own, which begins unreadied.
void onFreshThread(const std::function<void()>& body) {
  std::thread([&] {
    EXPECT_FALSE(thread_stores::readied()) << "a fresh thread is readied";
    body();
  }).join();
}

// The bytes the general allocator has handed out and not taken back, on
// every thread; -1 where it cannot be known (a sanitizer's allocator).
long bytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return -1;
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long>(info.uordblks + info.hblkhd);
#endif
}

// The size of the chunks the engine keeps for reuse (arena.cpp).
const int kKeptChunkSize = 524288;

// A class whose objects come from this thread's free list of their size.
struct Piece : Pooled<Piece> {
  char bytes[40];
};

// Gives this thread's stores what they would keep: 100 pieces of one size,
// and a chunk of the size kept.
void givePiecesAndAChunkBack() {
  {
    std::vector<Piece*> pieces;
    pieces.reserve(100);
    for (int i = 0; i < 100; ++i) pieces.push_back(new Piece());
    for (Piece* p : pieces) delete p;
  }
  { Arena arena(kKeptChunkSize); }
}

class ThreadStores : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(g_sqliteStarted, SQLITE_OK);
    m_path = m_dir.file("test.db");
    SQLite3OvexDB maker("ovex", "");
    ASSERT_TRUE(maker.createDatabase(m_path, kCSUTF8, "")) << maker.errorMessage();
    std::list<FeatureInfo> features;
    int id = 0;
    ASSERT_TRUE(maker.createObjectType("word", features, kWithSingleMonadObjects,
                                       kHavingUniqueFirstMonads, id))
        << maker.errorMessage();
  }

  TempDir m_dir;
  std::string m_path;
};

// ---- Where a thread is readied ------------------------------------------------

TEST_F(ThreadStores, AThreadOnWhichOnlyADatabaseObjectIsMadeIsReadied) {
  onFreshThread([&] {
    SQLite3OvexDB db(m_path, "");
    EXPECT_TRUE(thread_stores::readied());
    std::list<std::string> names;
    EXPECT_TRUE(db.getObjectTypes(names)) << db.errorMessage();
    EXPECT_EQ(names, std::list<std::string>{"word"});
  });
}

TEST_F(ThreadStores, AThreadOnWhichOnlyAnEnvironmentIsMadeIsReadied) {
  onFreshThread([&] {
    MQLExecEnv environment(nullptr, nullptr);
    EXPECT_TRUE(thread_stores::readied());
  });
}

// ---- What a thread keeps ------------------------------------------------------

// A readied thread keeps what it gives back, and gives it all back when it
// ends (under AddressSanitizer, which has blocks go the general way and
// hides the allocator's counts, the leak checker sees to the chunks).
TEST_F(ThreadStores, AReadiedThreadGivesBackWhatItKeptWhenItEnds) {
  const long blocksBefore = refusal::liveBlocks();
  const long bytesBefore = bytesInUse();
  onFreshThread([&] {
    ASSERT_TRUE(thread_stores::ready());
    const long blocksReadied = refusal::liveBlocks();
    const long bytesReadied = bytesInUse();
    givePiecesAndAChunkBack();
    if (KORPEX_POOLED_ALLOCATION) {
      EXPECT_GE(refusal::liveBlocks() - blocksReadied, 100);
    }
    if (bytesReadied >= 0) {
      EXPECT_GE(bytesInUse() - bytesReadied, kKeptChunkSize);
    }
  });
  EXPECT_EQ(refusal::liveBlocks(), blocksBefore);
  if (bytesBefore >= 0) {
    EXPECT_LT(bytesInUse() - bytesBefore, kKeptChunkSize / 4);
  }
}

// A thread that was never readied gives every piece straight back.
TEST(ThreadStoresUnreadied, AThreadNeverReadiedKeepsNothing) {
  onFreshThread([&] {
    const long blocksBefore = refusal::liveBlocks();
    const long bytesBefore = bytesInUse();
    givePiecesAndAChunkBack();
    EXPECT_EQ(refusal::liveBlocks(), blocksBefore);
    if (bytesBefore >= 0) {
      EXPECT_LT(bytesInUse() - bytesBefore, kKeptChunkSize / 4);
    }
    EXPECT_FALSE(thread_stores::readied());
  });
}

// ---- Readying refused -----------------------------------------------------------

// Every registration refused while an engine is made: the engine is made
// and works; the thread keeps nothing, and is readied by a later try.
TEST_F(ThreadStores, AnEngineWhoseThreadCannotBeReadiedWorks) {
  onFreshThread([&] {
    std::ostringstream out;
    arm(Refuse::kRegistrations);
    std::unique_ptr<KorpexEnv> engine;
    try {
      engine.reset(new KorpexEnv(&out, kOutputConsole, kCSUTF8, "", "", "", m_path, kSQLite3));
    } catch (...) {
      disarm();
      ADD_FAILURE() << "making the engine threw";
      return;
    }
    disarm();
    EXPECT_TRUE(refusal::g_registrationRefused);
    EXPECT_FALSE(refusal::g_processWouldEnd);
    EXPECT_FALSE(thread_stores::readied());
    ASSERT_TRUE(engine->connectionOk()) << engine->getDBError();
    bool compiler = false;
    for (int monad = 1; monad <= 3; ++monad) {
      EXPECT_TRUE(engine->executeString(
          "CREATE OBJECT FROM MONADS = {" + std::to_string(monad) + "} [word] GO", compiler,
          false, true))
          << engine->getDBError() << engine->getCompilerError();
    }
    out.str("");
    EXPECT_TRUE(engine->executeString("SELECT ALL OBJECTS WHERE [word] GO", compiler, true, true))
        << engine->getDBError() << engine->getCompilerError();
    EXPECT_TRUE(compiler);
    EXPECT_NE(out.str().find("{ 3 }"), std::string::npos) << out.str();
    EXPECT_FALSE(thread_stores::readied());
    EXPECT_TRUE(thread_stores::ready());
  });
}

// What is made, on a fresh thread, while memory runs out.
enum class Made { kDatabaseObject, kEnvironment, kEngine };

struct Sweep {
  const char* name;
  Made made;
  Refuse refuse;
};

void PrintTo(const Sweep& sweep, std::ostream* out) { *out << sweep.name; }

class ThreadStoresSweep : public ThreadStores, public ::testing::WithParamInterface<Sweep> {
 protected:
  struct Run {
    bool made = false;         // the object was made
    bool ranThrough = false;   // nothing was refused
    bool registrationRefused = false;
    bool processWouldEnd = false;
    bool readied = false;      // the thread, after the object was made
    std::string thrown;        // what the caller got, when it was not made
  };

  // Makes the object on a fresh thread with the n-th event (or every one
  // from there on) refused; uses it once it is made.
  Run runRefusing(long n) {
    Run run;
    std::thread([&] {
      std::ostringstream out;
      const Sweep& sweep = GetParam();
      arm(sweep.refuse, n);
      try {
        switch (sweep.made) {
          case Made::kDatabaseObject: {
            SQLite3OvexDB db(m_path, "");
            run.made = true;
            disarm();
            run.readied = thread_stores::readied();
            break;
          }
          case Made::kEnvironment: {
            MQLExecEnv environment(nullptr, nullptr);
            run.made = true;
            disarm();
            run.readied = thread_stores::readied();
            break;
          }
          case Made::kEngine: {
            KorpexEnv engine(&out, kOutputConsole, kCSUTF8, "", "", "", m_path, kSQLite3);
            run.made = true;
            disarm();
            run.readied = thread_stores::readied();
            break;
          }
        }
      } catch (const std::bad_alloc&) {
        run.thrown = "std::bad_alloc";
      } catch (const KorpexException& e) {
        run.thrown = "KorpexException: " + e.what();
      } catch (...) {
        run.thrown = "something else";
      }
      disarm();
      run.ranThrough = !refusal::g_failed;
      run.registrationRefused = refusal::g_registrationRefused;
      run.processWouldEnd = refusal::g_processWouldEnd;
    }).join();
    return run;
  }
};

// Whatever is refused, the process lives on and the caller learns of it:
// the object is made, or std::bad_alloc (or the engine's exception) comes
// back. A registration refused costs no more than the storage kept.
TEST_P(ThreadStoresSweep, MemoryRunningOutNeverEndsTheProcess) {
  bool registrationSeen = false;
  long n = 1;
  for (;; ++n) {
    const Run run = runRefusing(n);
    const std::string where = "refusing event " + std::to_string(n) + ", thrown '" +
                              run.thrown + "'";
    EXPECT_FALSE(run.processWouldEnd)
        << "a thread_local destructor was registered: the process would have ended\n"
        << where;
    EXPECT_TRUE(run.made || run.thrown == "std::bad_alloc" ||
                run.thrown.rfind("KorpexException", 0) == 0)
        << where;
    if (run.registrationRefused) {
      registrationSeen = true;
      if (GetParam().refuse == Refuse::kOne) {
        EXPECT_TRUE(run.made) << "a refused registration failed the making\n" << where;
      }
    }
    if (run.made && !run.registrationRefused) {
      EXPECT_TRUE(run.readied) << where;
    }
    if (HasFailure() || run.ranThrough) break;
  }
  EXPECT_TRUE(registrationSeen) << "no sweep position reached the thread's registration";
  RecordProperty("events", static_cast<int>(n - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Made, ThreadStoresSweep,
    ::testing::Values(Sweep{"DatabaseObjectOneRefused", Made::kDatabaseObject, Refuse::kOne},
                      Sweep{"DatabaseObjectAllRefused", Made::kDatabaseObject,
                            Refuse::kFromThereOn},
                      Sweep{"EnvironmentOneRefused", Made::kEnvironment, Refuse::kOne},
                      Sweep{"EnvironmentAllRefused", Made::kEnvironment, Refuse::kFromThereOn},
                      Sweep{"EngineOneRefused", Made::kEngine, Refuse::kOne},
                      Sweep{"EngineAllRefused", Made::kEngine, Refuse::kFromThereOn}),
    [](const ::testing::TestParamInfo<Sweep>& info) { return std::string(info.param.name); });

}  // namespace
