// Several files run as one script, as mqlrun runs them: the first file's
// statements run, then the next file (only a comment) is opened and read
// with every allocation failing in turn. A stop there says what the first
// file's last statement left stored, as a stop at the same place within one
// file does, and the file holds it.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <thread>

#include "korpex_environment.h"
#include "refusing_allocator.h"
#include "sweep_support.h"

namespace {

using namespace refusal;

struct FirstFile {
  const char* name;
  const char* setup;    // MQL run on the database after the object type word is made
  const char* trigger;  // SQL run on the database before the runs; "" for none
  const char* text;
  const char* stored;   // the first monads of the words it leaves (stored())
  const char* stop;     // what a stop while the next file is read says
};

void PrintTo(const FirstFile& f, std::ostream* out) { *out << f.name; }

const char kThreeWords[] =
    "CREATE OBJECT FROM MONADS = {1} WITH ID_D = 11 [word] GO "
    "CREATE OBJECT FROM MONADS = {2} WITH ID_D = 12 [word] GO "
    "CREATE OBJECT FROM MONADS = {3} WITH ID_D = 13 [word] GO";

const FirstFile kFirstFiles[] = {
    {"OneWrite", "", "", "CREATE OBJECT FROM MONADS = {1} [word] GO\n", "1 ",
     "The statement went through; then memory ran out."},
    {"InsideBegin", "", "",
     "BEGIN TRANSACTION GO\nCREATE OBJECT FROM MONADS = {1} [word] GO\nCOMMIT TRANSACTION GO\n",
     "1 ", "COMMIT TRANSACTION went through; then memory ran out."},
    {"DeleteStoppedAtTheThird", kThreeWords,
     "CREATE TRIGGER keep13 BEFORE DELETE ON word_objects WHEN OLD.object_id_d = 13 "
     "BEGIN SELECT RAISE(ABORT, 'object 13 is kept'); END",
     "DELETE OBJECTS BY ID_DS = 11, 12, 13 [word] GO\n", "3 ",
     "The statement failed after some of its writes went through; then memory ran out."},
};

class NextFileStop : public TransactionMemory,
                     public ::testing::WithParamInterface<std::tuple<FirstFile, eOutputKind>> {
 protected:
  const FirstFile& first() const { return std::get<0>(GetParam()); }
  std::string setup() const override { return first().setup; }

  struct Run {
    bool ranThrough = false;
    bool stopped = false;
    std::string reported;  // standard error
    std::string dbError;
  };

  // The first file run whole, then the next with allocation n failing.
  Run runFailing(long n) {
    Run run;
    Sink out;
    Sink err;
    std::thread([&] {
      std::ostream printed(&out);
      std::streambuf* const cerr = std::cerr.rdbuf(&err);
      {
        std::unique_ptr<KorpexEnv> engine = freshEngine(printed, std::get<1>(GetParam()));
        std::istringstream f1(first().text);
        std::istringstream f2("// nothing more to run\n");
        bool compiler = true;
        engine->executeStream(f1, compiler, true, true, nullptr);
        g_failed = false;
        g_failAt = n;
        try {
          engine->executeStream(f2, compiler, true, true, nullptr, true);
        } catch (const std::bad_alloc&) {
          ADD_FAILURE() << "std::bad_alloc left the run failing allocation " << n;
        }
        disarm();
        run.ranThrough = !g_failed;
        run.stopped = engine->lastRunStopped();
        run.dbError = engine->getDBError();
      }
      std::cerr.rdbuf(cerr);
    }).join();
    run.reported = err.text();
    return run;
  }
};

TEST_P(NextFileStop, SaysWhatTheLastStatementOfTheFileBeforeKept) {
  if (*first().trigger != '\0') {
    ASSERT_EQ(StoredFile(m_pristine).rows(first().trigger), "");
  }
  int stops = 0;
  for (long n = 1;; ++n) {
    const Run run = runFailing(n);
    if (run.ranThrough) break;
    const std::string where = "failing allocation " + std::to_string(n) + "\nreported:\n" +
                              run.reported;
    EXPECT_EQ(stored(), first().stored) << where;
    if (run.stopped) {
      ++stops;
      EXPECT_NE(run.reported.find(std::string("ERROR: ") + first().stop + " The run stopped."),
                std::string::npos)
          << where;
      EXPECT_NE(run.dbError.find(first().stop), std::string::npos) << run.dbError << where;
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(stops, 0) << "no allocation of the next file stopped the run";
}

INSTANTIATE_TEST_SUITE_P(
    FirstFiles, NextFileStop,
    ::testing::Combine(::testing::ValuesIn(kFirstFiles),
                       ::testing::Values(kOutputConsole, kOutputXML)),
    [](const ::testing::TestParamInfo<std::tuple<FirstFile, eOutputKind>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == kOutputXML ? "XML" : "Console");
    });

}  // namespace
