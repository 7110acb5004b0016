// SQLite rolls a user's whole transaction back by itself after some errors
// (a full disk, an I/O error, a trigger's RAISE(ROLLBACK)) and goes on in
// autocommit. The statement in which that happens answers failure and says
// so; every later statement but QUIT and the transaction statements is
// refused and runs nothing, until ABORT TRANSACTION (which answers "true"),
// COMMIT TRANSACTION ("false") or a switch of database ends the failed
// transaction. The file is then exactly as it was before BEGIN TRANSACTION.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <string>

#include "db_test_util.h"
#include "fresh_engine.h"

namespace {

using dbtest::FreshEngine;

const char kEndedNow[] =
    "The database ended the transaction by itself and undid every write since BEGIN "
    "TRANSACTION; end it with ABORT TRANSACTION.";
const char kEndedBefore[] =
    "The transaction was ended by the database; end it with ABORT TRANSACTION.";

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Objects on monads 1-3 of a type with an enumeration feature, a stored
// monad set, and a trigger that refuses any object on monad 13.
class EndedTransaction : public ::testing::Test {
 protected:
  EndedTransaction() {
    EXPECT_TRUE(run("CREATE ENUMERATION colour = { red, green } GO"));
    EXPECT_TRUE(run("CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS "
                    "[phrase n : INTEGER; c : colour;] GO"));
    EXPECT_TRUE(run("CREATE OBJECTS WITH OBJECT TYPE [phrase] "
                    "CREATE OBJECT FROM MONADS = { 1 } [n := 1;] "
                    "CREATE OBJECT FROM MONADS = { 2 } [n := 2;] "
                    "CREATE OBJECT FROM MONADS = { 3 } [n := 3;] GO"));
    EXPECT_TRUE(run("CREATE MONAD SET m WITH MONADS = { 1-3 } GO"));
    int status = -1;
    dbtest::sqliteClient(engine.path(),
                         "CREATE TRIGGER refuse BEFORE INSERT ON phrase_objects "
                         "WHEN NEW.first_monad = 13 "
                         "BEGIN SELECT RAISE(ROLLBACK, 'monad 13 is refused'); END;",
                         &status);
    EXPECT_EQ(status, 0);
    before = engine.client(".dump");
  }

  // Runs one statement; its error texts (database, then compiler) go to
  // `error`, what it printed to `printed`.
  bool run(const std::string& statement) {
    engine->clearErrors();
    const bool ok = engine.run(statement);
    printed = engine.written();
    error = engine->getDBError() + engine->getCompilerError();
    EXPECT_TRUE(engine.compiler) << statement << error;
    return ok;
  }

  // BEGIN TRANSACTION, a write, then a bulk creation whose second object the
  // trigger refuses: SQLite rolls the whole transaction back.
  void failTheTransaction() {
    ASSERT_TRUE(run("BEGIN TRANSACTION GO"));
    ASSERT_TRUE(contains(printed, "true")) << printed;
    ASSERT_TRUE(run("CREATE OBJECT FROM MONADS = { 10 } [phrase n := 10;] GO")) << error;
    EXPECT_FALSE(run("CREATE OBJECTS WITH OBJECT TYPE [phrase] "
                     "CREATE OBJECT FROM MONADS = { 12 } [n := 12;] "
                     "CREATE OBJECT FROM MONADS = { 13 } [n := 13;] "
                     "CREATE OBJECT FROM MONADS = { 14 } [n := 14;] GO"));
    // SQLite's own words first, then what became of the transaction.
    const size_t cause = error.find("monad 13 is refused");
    ASSERT_NE(cause, std::string::npos) << error;
    EXPECT_NE(error.find(kEndedNow, cause), std::string::npos) << error;
  }

  FreshEngine engine;
  std::string before, printed, error;
};

// Each statement given after the rollback, inside the failed transaction.
const char* const kRefused[] = {
    "UPDATE OBJECTS BY MONADS = { 1 } [phrase n := 99;] GO",
    "UPDATE ENUMERATION colour = { ADD blue = 7 } GO",
    "CREATE OBJECT FROM MONADS = { 20 } [phrase n := 20;] GO",
    "CREATE OBJECTS WITH OBJECT TYPE [phrase] CREATE OBJECT FROM MONADS = { 21 } [] GO",
    "CREATE MONAD SET s WITH MONADS = { 1-3 } GO",
    "DELETE OBJECTS BY ID_DS = 1 [phrase] GO",
    "CREATE SEGMENT chapter RANGE = 1 - 10 GO",
    "CREATE ENUMERATION size = { small, big } GO",
    "UPDATE OBJECT TYPE [phrase ADD s : STRING;] GO",
    "CREATE INDEXES ON OBJECT TYPE [phrase] GO",
    "DROP INDEXES ON OBJECT TYPE [phrase] GO",
    "VACUUM DATABASE GO",
    "SELECT OBJECTS AT MONAD = 1 [phrase] GO",
};

struct Ending {
  const char* statement;  // %s stands for the database's path
  bool succeeds;
  const char* cell;  // the transaction cell it prints, if any
};

void PrintTo(const Ending& e, std::ostream* out) { *out << e.statement; }

class EndingTheFailedTransaction : public EndedTransaction,
                                   public ::testing::WithParamInterface<Ending> {};

TEST_P(EndingTheFailedTransaction, NothingRunsAndTheFileIsAsBeforeBegin) {
  failTheTransaction();
  for (const char* statement : kRefused) {
    EXPECT_FALSE(run(statement)) << statement;
    EXPECT_TRUE(contains(error, kEndedBefore)) << statement << error;
  }
  EXPECT_TRUE(run("BEGIN TRANSACTION GO")) << error;
  EXPECT_TRUE(contains(printed, "false")) << printed;

  std::string ending = GetParam().statement;
  const size_t at = ending.find("%s");
  if (at != std::string::npos) ending.replace(at, 2, engine.path());
  EXPECT_EQ(run(ending), GetParam().succeeds) << error;
  EXPECT_TRUE(contains(printed, GetParam().cell)) << printed;
  EXPECT_EQ(engine.client(".dump"), before);

  // Statements run again, each committed on its own.
  EXPECT_TRUE(run("CREATE OBJECT FROM MONADS = { 30 } [phrase n := 30;] GO")) << error;
  EXPECT_TRUE(run("UPDATE OBJECTS BY MONADS = { 1 } [phrase n := 5;] GO")) << error;
  EXPECT_EQ(engine.client("SELECT first_monad, vex_n FROM phrase_objects ORDER BY 1;"),
            "1|5\n2|2\n3|3\n30|30\n");
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndingTheFailedTransaction,
    ::testing::Values(Ending{"ABORT TRANSACTION GO", true, "true"},
                      Ending{"COMMIT TRANSACTION GO", true, "false"},
                      Ending{"USE DATABASE '%s' GO", true, ""}));

// A database statement that fails before it would switch database (a NUL
// byte in the name, an encoding the backend cannot use, a file to drop that
// does not exist or is not a database) leaves the failed transaction as it
// was, as it leaves an open one: the next write is not committed, ABORT
// answers true, the file is as it was before BEGIN, and the engine still
// reads its own database.
TEST_F(EndedTransaction, ADatabaseStatementThatFailsBeforeItsSwitchLeavesTheTransaction) {
  const std::string notADatabase = engine.dir().file("notes.txt");
  dbtest::writeFile(notADatabase, "not a database\n");
  const std::string newFile = engine.dir().file("new.db");
  const std::string failing[] = {
      "USE DATABASE \"db\\000\" GO",
      "CREATE DATABASE \"x\\000y\" GO",
      "INITIALIZE DATABASE \"x\\000y\" GO",
      "DROP DATABASE \"x\\000y\" GO",
      "CREATE DATABASE '" + newFile + "' USING ENCODING 'iso_8859-1' GO",
      "CREATE DATABASE '" + newFile + "' USING ENCODING 'klingon' GO",
      "DROP DATABASE '" + engine.dir().file("missing.db") + "' GO",
      "DROP DATABASE '" + notADatabase + "' GO",
  };
  for (const std::string& statement : failing) {
    for (const bool bFailed : {true, false}) {
      SCOPED_TRACE(statement + (bFailed ? " in the failed transaction" : " in an open one"));
      if (bFailed) {
        failTheTransaction();
      } else {
        ASSERT_TRUE(run("BEGIN TRANSACTION GO"));
      }
      EXPECT_FALSE(engine.run(statement) && engine.compiler);
      EXPECT_EQ(engine.run("CREATE OBJECT FROM MONADS = { 20 } [phrase n := 20;] GO"), !bFailed);
      engine.written();
      EXPECT_TRUE(run("ABORT TRANSACTION GO")) << error;
      EXPECT_TRUE(contains(printed, "true")) << printed;
      EXPECT_EQ(engine.client(".dump"), before);
      EXPECT_TRUE(run("GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [phrase] GO")) << error;
      EXPECT_TRUE(contains(printed, " 3 ")) << printed;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(newFile));
  EXPECT_TRUE(std::filesystem::exists(notADatabase));
}

// Outside a user's transaction the rollback ends only the statement's own
// transaction: it fails alone, and the next statements run and are written.
TEST_F(EndedTransaction, OutsideAUserTransactionOnlyTheStatementFails) {
  EXPECT_FALSE(run("CREATE OBJECTS WITH OBJECT TYPE [phrase] "
                   "CREATE OBJECT FROM MONADS = { 12 } [n := 12;] "
                   "CREATE OBJECT FROM MONADS = { 13 } [n := 13;] GO"));
  EXPECT_TRUE(contains(error, "monad 13 is refused")) << error;
  EXPECT_FALSE(contains(error, kEndedNow)) << error;
  EXPECT_EQ(engine.client(".dump"), before);
  EXPECT_TRUE(run("CREATE OBJECT FROM MONADS = { 30 } [phrase n := 30;] GO")) << error;
  EXPECT_EQ(engine.client("SELECT first_monad FROM phrase_objects ORDER BY 1;"), "1\n2\n3\n30\n");
}

// A real write failure: the rollback journal cannot grow past a file-size
// limit (as on a full disk), so an update of every object fails with
// SQLite's "disk I/O error" and SQLite undoes the transaction. The limit and
// its signal act on the whole process: mqlrun runs under them in a child.
TEST(EndedByAWriteFailure, LaterStatementsAreRefusedAndAbortLeavesTheFileAsItWas) {
  FreshEngine engine;
  engine.run("CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [phrase n : INTEGER;] GO");
  const int count = 20000;
  std::string create = "CREATE OBJECTS WITH OBJECT TYPE [phrase]";
  for (int monad = 1; monad <= count; ++monad) {
    create += " CREATE OBJECT FROM MONADS = { " + std::to_string(monad) + " } [n := 1;]";
  }
  ASSERT_TRUE(engine.run(create + " GO", false)) << engine->getDBError();
  const std::string before = engine.client(".dump");
  struct stat file;
  ASSERT_EQ(::stat(engine.path().c_str(), &file), 0);

  const std::string script = engine.dir().file("script.mql");
  dbtest::writeFile(script,
                    "BEGIN TRANSACTION GO\n"
                    "CREATE OBJECT FROM MONADS = { 30000 } [phrase n := 2;] GO\n"
                    "UPDATE OBJECTS BY MONADS = { 1-" + std::to_string(count) +
                        " } [phrase n := 3;] GO\n"
                    "UPDATE OBJECTS BY MONADS = { 100 } [phrase n := 4;] GO\n"
                    "CREATE OBJECT FROM MONADS = { 30001 } [phrase n := 5;] GO\n"
                    "ABORT TRANSACTION GO\n");
  const std::string out = engine.dir().file("out"), err = engine.dir().file("err");
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // An eighth of the file: room for the journal of the few pages one new
    // object changes, far too little for one of every page of the objects.
    const rlim_t limit = static_cast<rlim_t>(file.st_size / 8);
    const struct rlimit fsize = {limit, limit};
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 ||
        ::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &fsize) != 0) {
      ::_exit(127);
    }
    ::execl(MQLRUN_PATH, "mqlrun", engine.path().c_str(), script.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);

  const std::string errors = dbtest::readFile(err), printed = dbtest::readFile(out);
  const size_t cause = errors.find("disk I/O error");
  ASSERT_NE(cause, std::string::npos) << errors;
  const size_t ended = errors.find(kEndedNow, cause);
  ASSERT_NE(ended, std::string::npos) << errors;
  // The two statements after it are refused; ABORT TRANSACTION answers true.
  const size_t second = errors.find(kEndedBefore, ended);
  ASSERT_NE(second, std::string::npos) << errors;
  EXPECT_NE(errors.find(kEndedBefore, second + 1), std::string::npos) << errors;
  const size_t aborted = printed.find("transaction_aborted");
  ASSERT_NE(aborted, std::string::npos) << printed;
  EXPECT_NE(printed.find("true", aborted), std::string::npos) << printed;
  EXPECT_EQ(engine.client(".dump"), before);
}

}  // namespace
