// The mqlrun driver as a user runs it: usage, exit statuses, backends, a
// keyed database, and every output kind checked by the outside tools
// (xmllint for XML, jq for JSON; the console kind is a golden script).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db_test_util.h"

namespace {

using dbtest::quote;
using dbtest::run;

const std::string kMqlrun = MQLRUN_PATH;
const std::string kScript = std::string(TEST_SOURCE_DIR) + "/output_kinds.mql";

// Runs mqlrun in a fresh folder with the arguments (already quoted), the
// standard input and the environment settings (already quoted); gives its
// standard output, standard error and exit status.
struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

Outcome mqlrun(const dbtest::TempDir& dir, const std::string& arguments, const std::string& input = "",
           const std::string& command_after = "", const std::string& environment = "",
           const std::string& program = kMqlrun) {
  Outcome r;
  const std::string err_file = dir.file("stderr");
  r.out = run("cd " + quote(dir.path()) + " && printf %s " + quote(input) + " | (" +
                  environment + " " + quote(program) + " " + arguments + " 2>" +
                  quote(err_file) + ")" + command_after,
              &r.status);
  r.err = dbtest::readFile(err_file);
  return r;
}

// A fresh folder holding the database "db".
struct Folder {
  Folder() { EXPECT_EQ(mqlrun(dir, "''", "CREATE DATABASE db GO").status, 0); }
  dbtest::TempDir dir;
};

TEST(Mqlrun, BadUsageShowsTheUsageLine) {
  dbtest::TempDir dir;
  for (const char* arguments : {"", "--output html db", "--backend x db", "--backend", "--frob db",
                                "--output", "--backend 0 db", "--backend 7 db", "--backend -1 db",
                                "--backend 99 ''", "--backend -4 ''"}) {
    const Outcome r = mqlrun(dir, arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_EQ(r.err.rfind("usage: mqlrun [--output console|xml|compact-xml|json|compact-json]", 0),
              0u)
        << arguments << ": " << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(Mqlrun, AFileThatCannotBeOpenedRunsNothing) {
  Folder folder;
  const Outcome r = mqlrun(folder.dir, "db " + quote(kScript) + " missing.mql");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "mqlrun: cannot read missing.mql: No such file or directory\n");
  EXPECT_EQ(r.out, "");  // the readable file before it did not run either
  const Outcome folderFile = mqlrun(folder.dir, "db " + quote(kScript) + " .");
  EXPECT_EQ(folderFile.status, 2);
  EXPECT_EQ(folderFile.err, "mqlrun: cannot read .: Is a directory\n");
  EXPECT_EQ(folderFile.out, "");
}

// An input that opens but cannot be read is not an empty script: mqlrun
// says why and exits 1.
TEST(Mqlrun, AnInputThatCannotBeReadSaysWhy) {
  Folder folder;
  const struct {
    const char* arguments;
    const char* input;
    const char* reason;
  } cases[] = {
      {"db /proc/self/mem", "/proc/self/mem", "Input/output error"},
      {"db < .", "standard input", "Is a directory"},
  };
  for (const auto& c : cases) {
    const Outcome r = mqlrun(folder.dir, c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_EQ(r.err, std::string("ERROR: The MQL text could not be read: ") + c.reason +
                         ". The run stopped.\nmqlrun: cannot read " + c.input + ": " + c.reason +
                         "\n")
        << c.arguments;
  }
}

// A read that fails midway through the script (a preloaded read() fails
// with EIO after a given byte) is not taken for its end: mqlrun says so and
// exits 1, the statement the failed read cut does not run, the statements
// read whole before it ran, and a transaction the script opened is rolled
// back, not committed by the close. The cut falls inside a statement, or
// where its text is whole but its GO is still to come.
TEST(Mqlrun, AReadThatFailsMidwayStopsTheRun) {
  Folder folder;
  ASSERT_EQ(mqlrun(folder.dir, "db", "CREATE OBJECT TYPE [word n : INTEGER; s : STRING;] GO").status,
            0);
  const std::string path =
      std::filesystem::canonical(folder.dir.path()).string() + "/script.mql";
  for (const bool transaction : {true, false}) {
    std::string script = transaction ? "BEGIN TRANSACTION GO\n" : "";
    for (int i = 1; i <= 318; ++i) {
      script += "CREATE OBJECT FROM MONADS = { " + std::to_string(i) + " } [word n := " +
                std::to_string(i) + "; s := 'one of the objects of a script that is cut';] GO\n";
    }
    if (transaction) script += "ABORT TRANSACTION GO\n";
    dbtest::writeFile(path, script);
    // Past the first 16,384 bytes the engine reads, well before the end.
    const std::size_t middle = 20000;
    ASSERT_GT(script.size(), 30000u);
    for (const std::size_t cut : {middle, script.rfind(" GO", middle)}) {
      ASSERT_EQ(mqlrun(folder.dir, "db", "DELETE OBJECTS BY MONADS = { 1-318 } [word] GO").status,
                0);
      const Outcome r = mqlrun(
          folder.dir, "db script.mql", "", "",
          "FAILING_READ_PATH=" + quote(path) + " FAILING_READ_AFTER=" + std::to_string(cut) +
              " LD_PRELOAD=" + quote(FAILING_READ_LIBRARY) +
              // The sanitizers' runtime need not come first: the preloaded
              // read() calls on to theirs.
              " ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0");
      EXPECT_EQ(r.status, 1) << transaction << " " << cut;
      EXPECT_EQ(r.err,
                "ERROR: The MQL text could not be read: Input/output error. The run stopped.\n"
                "mqlrun: cannot read script.mql: Input/output error\n")
          << transaction << " " << cut;
      // The statements whose GO was read (with the byte after it) ran.
      std::size_t ran = 0;
      const std::string read = script.substr(0, cut);
      for (std::size_t at = read.find("] GO\n"); at != std::string::npos;
           at = read.find("] GO\n", at + 1)) {
        ++ran;
      }
      EXPECT_EQ(dbtest::sqliteClient(folder.dir.file("db"), "SELECT count(*) FROM word_objects;"),
                std::to_string(transaction ? 0 : ran) + "\n")
          << transaction << " " << cut;
    }
  }
}

// Memory runs out between mqlrun's two files, each allocation in turn from
// the end of the first file's text (read after its statement ran, blanks
// filling the engine's block) to the end of the second's (only a comment):
// the run stops before any statement of the second file and says what the
// first file's statement left, as a stop at the same place within one file
// would. The database holds that statement's object.
TEST(Mqlrun, AStopBetweenFilesSpeaksOfTheFileBefore) {
  Folder folder;
  ASSERT_EQ(mqlrun(folder.dir, "db", "CREATE OBJECT TYPE [word] GO").status, 0);
  const std::string here = std::filesystem::canonical(folder.dir.path()).string();
  dbtest::writeFile(here + "/first.mql",
                    "CREATE OBJECT FROM MONADS = { 1 } [word] GO\n" + std::string(40000, ' '));
  dbtest::writeFile(here + "/second.mql", "// nothing more to run\n");
  int stops = 0;
  for (long n = 1;; ++n) {
    dbtest::sqliteClient(folder.dir.file("db"), "DELETE FROM word_objects;");
    const Outcome r = mqlrun(folder.dir, "db first.mql second.mql", "", "",
                             "REFUSE_FROM_END_OF=" + quote(here + "/first.mql") +
                                 " REFUSE_TO_END_OF=" + quote(here + "/second.mql") +
                                 " REFUSE_ALLOCATION=" + std::to_string(n),
                             MQLRUN_REFUSING_PATH);
    if (r.err == "not refused\n") break;
    const std::string where = "refused allocation " + std::to_string(n) + ": " + r.err;
    if (r.status == 0) {
      EXPECT_EQ(r.err, "refused\n") << where;
    } else {
      ++stops;
      EXPECT_EQ(r.status, 1) << where;
      EXPECT_EQ(r.err,
                "ERROR: The statement went through; then memory ran out. The run stopped.\n"
                "refused\n")
          << where;
    }
    EXPECT_EQ(dbtest::sqliteClient(folder.dir.file("db"), "SELECT count(*) FROM word_objects;"),
              "1\n")
        << where;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(stops, 0) << "no refused allocation stopped the run";
}

// mqlrun reading its script from a pipe, so that the test says when each
// statement comes.
class PipedMqlrun {
 public:
  PipedMqlrun(const dbtest::TempDir& dir, const std::vector<std::string>& arguments)
      : m_errFile(dir.file("stderr")) {
    int in[2];
    int out[2];
    // Closed on exec: a run started beside this one must not hold this
    // one's input open, or this one would never see its end.
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, m_errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<char*> argv{const_cast<char*>(kMqlrun.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&m_pid, kMqlrun.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    m_in = in[1];
    m_out = out[0];
  }
  ~PipedMqlrun() {
    if (m_in >= 0) close(m_in);
    close(m_out);
  }

  // A run that has stopped reads no more: what it is not given is lost.
  void send(const std::string& text) {
    const sighandler_t before = signal(SIGPIPE, SIG_IGN);
    static_cast<void>(write(m_in, text.data(), text.size()));
    signal(SIGPIPE, before);
  }
  // Reads the output until it holds `text`, or until it ends.
  const std::string& readUntil(const std::string& text) {
    char buffer[4096];
    ssize_t n = 0;
    while (m_printed.find(text) == std::string::npos &&
           (n = read(m_out, buffer, sizeof buffer)) > 0) {
      m_printed.append(buffer, static_cast<std::size_t>(n));
    }
    return m_printed;
  }
  // Ends the script and waits for mqlrun's exit status.
  int finish() {
    close(m_in);
    m_in = -1;
    readUntil(std::string(1, '\0'));
    int status = 0;
    EXPECT_EQ(waitpid(m_pid, &status, 0), m_pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& printed() const { return m_printed; }
  std::string reported() const { return dbtest::readFile(m_errFile); }

 private:
  std::string m_errFile;
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::string m_printed;
};

// Another process holds the write lock past mqlrun's busy timeout when the
// script's BEGIN TRANSACTION comes, and lets it go before the statements
// after it. The run stops at BEGIN: nothing after it runs (the object the
// script goes on to create and then aborts is never stored), mqlrun says why
// and exits 1, and what it printed is a whole document.
TEST(Mqlrun, ABeginRefusedForALockStopsTheRun) {
  Folder folder;
  ASSERT_EQ(mqlrun(folder.dir, "db", "CREATE OBJECT TYPE [word] GO").status, 0);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(folder.dir.file("db").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  PipedMqlrun piped(folder.dir, {"--output", "compact-json", folder.dir.file("db")});
  // The engine reads its text in blocks of 16 KiB and runs a statement once
  // its block is in: blanks fill the block.
  piped.send("BEGIN TRANSACTION GO\n" + std::string(40000, ' ') + "\n");
  EXPECT_NE(piped.readUntil("transaction_started").find("transaction_started"), std::string::npos);
  EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);
  piped.send("CREATE OBJECT FROM MONADS = { 1 } [word] GO\nABORT TRANSACTION GO\n");
  EXPECT_EQ(piped.finish(), 1);

  EXPECT_EQ(piped.reported(),
            "ERROR: BEGIN TRANSACTION was refused by the database: database is locked. The run "
            "stopped.\n");
  dbtest::writeFile(folder.dir.file("printed.json"), piped.printed());
  EXPECT_EQ(run("jq -c '[.mql_results[] | [.status_success, .table.trows[0].tcolumns[0]]]' " +
                    quote(folder.dir.file("printed.json")),
                nullptr, true),
            "[[true,\"false\"]]\n")
      << piped.printed();
  EXPECT_EQ(dbtest::sqliteClient(folder.dir.file("db"), "SELECT count(*) FROM word_objects;"),
            "0\n");
}

// Another process holds a read transaction on the file, so the script's
// COMMIT TRANSACTION waits for it past the busy timeout and answers false,
// leaving the transaction open. The script ends there: the close commits the
// transaction, and mqlrun says what became of it. The reader lets go once
// COMMIT has answered (the close's commit goes through, exit 0) or holds on
// through the close (it is refused too, nothing is stored, exit 1). Both runs
// go at once, since each waits out the busy timeout.
TEST(Mqlrun, TheCloseOfATransactionWhoseCommitWasRefusedIsTold) {
  const struct {
    bool released;
    int status;
    const char* told;
    const char* stored;
  } cases[] = {
      {true, 0,
       "The transaction whose COMMIT TRANSACTION was refused was committed as the database "
       "closed.\n",
       "1\n"},
      {false, 1,
       "The transaction whose COMMIT TRANSACTION was refused could not be committed as the "
       "database closed; nothing of it was stored.\n",
       "0\n"},
  };
  struct Run {
    Folder folder;
    sqlite3* reader = nullptr;
    std::unique_ptr<PipedMqlrun> piped;
  };
  Run runs[2];
  for (Run& r : runs) {
    ASSERT_EQ(mqlrun(r.folder.dir, "db", "CREATE OBJECT TYPE [word n : INTEGER;] GO").status, 0);
    ASSERT_EQ(sqlite3_open(r.folder.dir.file("db").c_str(), &r.reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(r.reader, "BEGIN; SELECT count(*) FROM word_objects", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    r.piped.reset(
        new PipedMqlrun(r.folder.dir, {"--output", "compact-json", r.folder.dir.file("db")}));
    // Blanks fill the engine's block of 16 KiB, so that COMMIT runs now.
    r.piped->send(
        "BEGIN TRANSACTION GO\nCREATE OBJECT FROM MONADS = { 1 } [word n := 1;] GO\n"
        "COMMIT TRANSACTION GO\n" +
        std::string(40000, ' ') + "\n");
  }
  for (int i = 0; i < 2; ++i) {
    Run& r = runs[i];
    const auto& c = cases[i];
    EXPECT_NE(r.piped->readUntil("transaction_committed").find("transaction_committed"),
              std::string::npos);
    if (c.released) {
      EXPECT_EQ(sqlite3_exec(r.reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }
  }
  for (int i = 0; i < 2; ++i) {
    Run& r = runs[i];
    const auto& c = cases[i];
    EXPECT_EQ(r.piped->finish(), c.status) << c.released;
    sqlite3_close(r.reader);
    EXPECT_EQ(r.piped->reported(), c.told) << c.released;
    const std::string printed = r.folder.dir.file("printed.json");
    dbtest::writeFile(printed, r.piped->printed());
    EXPECT_EQ(run("jq -c '[.mql_results[] | [.status_success, .table.theader[0].tcaption]]' " +
                      quote(printed),
                  nullptr, true),
              "[[true,\"transaction_started\"],[true,\"id_d\"],"
              "[true,\"transaction_committed\"]]\n")
        << r.piped->printed();
    EXPECT_EQ(run("jq -c '[.mql_results[] | .table | select(.theader[0].tcaption | "
                  "startswith(\"transaction\")) | .trows[0].tcolumns[0]]' " +
                      quote(printed),
                  nullptr, true),
              "[\"true\",\"false\"]\n")
        << r.piped->printed();
    EXPECT_EQ(dbtest::sqliteClient(r.folder.dir.file("db"), "SELECT count(*) FROM word_objects;"),
              c.stored)
        << c.released;
  }
}

// An output that cannot be written is not taken for one that was: the run
// stops at the first answer it cannot take (a write outside BEGIN
// TRANSACTION is committed by then, one inside is rolled back, and no file
// after it runs), and mqlrun says why and exits 1.
TEST(Mqlrun, AnOutputThatCannotBeWrittenStopsTheRun) {
  Folder folder;
  ASSERT_EQ(mqlrun(folder.dir, "db", "CREATE OBJECT TYPE [word] GO").status, 0);
  dbtest::writeFile(folder.dir.file("more.mql"), "CREATE OBJECT FROM MONADS = { 3 } [word] GO\n");
  const struct {
    const char* script;
    const char* stored;
  } cases[] = {
      {"CREATE OBJECT FROM MONADS = { 1 } [word] GO CREATE OBJECT FROM MONADS = { 2 } [word] GO",
       "1\n"},
      {"BEGIN TRANSACTION GO CREATE OBJECT FROM MONADS = { 1 } [word] GO COMMIT TRANSACTION GO",
       "0\n"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(mqlrun(folder.dir, "db", "DELETE OBJECTS BY MONADS = { 1-3 } [word] GO").status, 0);
    dbtest::writeFile(folder.dir.file("script.mql"), c.script);
    for (const char* kind : {"console", "json"}) {
      const Outcome r = mqlrun(folder.dir, std::string("--output ") + kind +
                                               " db script.mql more.mql > /dev/full");
      EXPECT_EQ(r.status, 1) << c.script << " " << kind;
      const std::string said = "mqlrun: cannot write the output: No space left on device\n";
      EXPECT_TRUE(r.err.size() >= said.size() &&
                  r.err.compare(r.err.size() - said.size(), said.size(), said) == 0)
          << c.script << " " << kind << ": " << r.err;
      EXPECT_EQ(dbtest::sqliteClient(folder.dir.file("db"), "SELECT count(*) FROM word_objects;"),
                c.stored)
          << c.script << " " << kind;
      ASSERT_EQ(
          mqlrun(folder.dir, "db", "DELETE OBJECTS BY MONADS = { 1-3 } [word] GO").status, 0);
    }
  }
}

TEST(Mqlrun, ExitStatusFollowsTheStatements) {
  Folder folder;
  EXPECT_EQ(mqlrun(folder.dir, "db", "VACUUM GO").status, 0);
  EXPECT_EQ(mqlrun(folder.dir, "db", "VACUUM GO GARBAGE GO VACUUM GO").status, 1);
  EXPECT_EQ(mqlrun(folder.dir, "db", "DROP ENUMERATION none GO").status, 1);
}

TEST(Mqlrun, BackendsWithoutStorage) {
  dbtest::TempDir dir;
  for (const char* kind : {"1", "2", "3"}) {
    const Outcome r = mqlrun(dir, std::string("--backend ") + kind + " ''", "VACUUM GO");
    EXPECT_EQ(r.status, 1) << kind;
    EXPECT_EQ(r.out, "") << kind;
  }
  EXPECT_EQ(mqlrun(dir, "--backend 1 ''").err,
            "mqlrun: PostgreSQL support not compiled in. Cannot make a PostgreSQL connection.\n");
  EXPECT_EQ(mqlrun(dir, "--backend 3 ''").err, "mqlrun: SQLite 2.X.X is no longer supported.\n");

  // The absent backends build; transactions succeed, storage fails, and
  // the error says why.
  for (const char* kind : {"5", "6"}) {
    const Outcome r = mqlrun(dir, std::string("--backend ") + kind + " --output compact-json x.db",
                         "BEGIN TRANSACTION GO CREATE ENUMERATION e = { a } GO");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "{\"mql_results\":[{\"status_success\":true,\"table\":{\"theader\":[{\"tcaption\":"
              "\"transaction_started\",\"ttype\":\"bool\"}],\"trows\":[{\"tcolumns\":[\"true\"]}]}},"
              "{\"status_success\":false,\"error\":{\"error_source\":\"db\",\"error_stage\":"
              "\"symbol\",\"error_message_db\":\"Remote error message:\\n---------------------\\n"
              "Local error message:\\n" + std::string(kind[0] == '5' ? "ZRTOvexDB::: The ZRT" : "ZRT2OvexDB::: The ZRT2") +
              " backend is not present in the Open Source version of Korpex.\\n\\n\\n"
              "---------------------\\n\",\"error_message_compiler\":"
              "\"Symbolchecking failed with database error\\n\"}}]}\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.db")));
}

TEST(Mqlrun, AKeyedDatabaseIsEnciphered) {
  dbtest::TempDir dir;
  ASSERT_EQ(mqlrun(dir, "''", "CREATE DATABASE 'k.db' WITH KEY 'Vormind' GO").status, 0);
  // The header stays readable and carries the keyed marker; the pages do not.
  const std::string bytes = dbtest::readFile(dir.file("k.db"));
  ASSERT_GT(bytes.size(), 100u);
  EXPECT_EQ(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(bytes[60], 1);
  int status = 0;
  const std::string plain =
      dbtest::sqliteClient(dir.file("k.db"), "SELECT enum_name FROM enumerations;", &status);
  EXPECT_NE(status, 0) << plain;
  // With the key the engine reads it; the key stays out of every output.
  const Outcome r = mqlrun(dir, "--key Vormind k.db", "CREATE ENUMERATION e = { a } GO VACUUM GO");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(mqlrun(dir, "k.db", "CREATE ENUMERATION f = { a } GO").status, 1);
}

namespace {

// The first line of the database's own words in a console error report
// (after "Local error message:"), blank lines skipped.
std::string firstLocalLine(const std::string& err) {
  const std::string heading = "Local error message:\n";
  std::string::size_type at = err.find(heading);
  if (at == std::string::npos) return "";
  at += heading.size();
  while (at < err.size() && err[at] == '\n') ++at;
  return err.substr(at, err.find('\n', at) - at);
}

}  // namespace

// A database that cannot be opened, or a file that is none: the statements
// fail with a database error that leads with why.
TEST(Mqlrun, ADatabaseThatCannotBeOpenedSaysWhy) {
  dbtest::TempDir dir;
  ASSERT_EQ(mqlrun(dir, "''", "CREATE DATABASE 'k.db' WITH KEY 'Vormind' GO").status, 0);
  dbtest::writeFile(dir.file("notes.txt"), "Gallia est omnis divisa in partes tres.\n");
  const struct {
    const char* arguments;
    const char* reason;
  } cases[] = {
      {"nosuch.db",
       "SQLite3OvexConnection::useDatabase: the database 'nosuch.db' could not be opened: No such "
       "file or directory"},
      {"--key abc k.db",
       "SQLite3OvexConnection::useDatabase: the database 'k.db' could not be opened: The key must "
       "be 7, 21 or 87 bytes long."},
      {"notes.txt", "file is not a database"},
  };
  for (const auto& c : cases) {
    const Outcome r = mqlrun(dir, c.arguments, "SELECT ALL OBJECTS WHERE [w] GO");
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_EQ(firstLocalLine(r.err), c.reason) << c.arguments << ": " << r.err;
  }
  // Read without its key, an enciphered file is damaged to SQLite.
  const Outcome unkeyed = mqlrun(dir, "k.db", "SELECT ALL OBJECTS WHERE [w] GO");
  EXPECT_NE(unkeyed.err.find("\ndatabase disk image is malformed\n"), std::string::npos)
      << unkeyed.err;
}

// A key of 21 or 87 bytes is two or eight hexadecimal numbers: of the right
// length but another form, it is refused with the form it must have, both
// by --key and by WITH KEY; of that form, it enciphers.
TEST(Mqlrun, AKeyOfTheRightLengthMustHaveItsForm) {
  dbtest::TempDir dir;
  const std::string form21 =
      "A key of 21 bytes must be two hexadecimal numbers, such as '0x12345678 0x00abcdef'.";
  const std::string form87 =
      "A key of 87 bytes must be eight hexadecimal numbers separated by spaces, each such as "
      "'0x12345678'.";
  const struct {
    std::string key;
    std::string fault;
  } cases[] = {
      {"hello world from rome", form21},
      {"0x12345678,0x00abcdef", form21},
      {std::string("Gallia est omnis divisa in partes tres, quarum unam incolunt Belgae, aliam "
                   "Aquitani, te"), form87},
      {"0x12345678 0x00abcdef", ""},
      {"0x12345678 0x00abcdef 0x0badcafe 0x00000001 0x00000002 0x00000003 0x00000004 0x00000005",
       ""},
  };
  // A keyed file that is there, so that the open gets as far as the key.
  ASSERT_EQ(mqlrun(dir, "''", "CREATE DATABASE 'v.db' WITH KEY 'Vormind' GO").status, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(c.key.size() == 21 || c.key.size() == 87);
    std::filesystem::remove(dir.file("k.db"));
    const Outcome made = mqlrun(dir, "''", "CREATE DATABASE 'k.db' WITH KEY '" + c.key + "' GO");
    const Outcome used = mqlrun(dir, "--key " + quote(c.key) + (c.fault.empty() ? " k.db" : " v.db"),
                                "CREATE ENUMERATION e = { a } GO");
    if (c.fault.empty()) {
      EXPECT_EQ(made.status, 0) << made.err;
      EXPECT_EQ(used.status, 0) << used.err;
      EXPECT_EQ(mqlrun(dir, "k.db", "CREATE ENUMERATION f = { a } GO").status, 1);
      continue;
    }
    EXPECT_EQ(made.status, 1);
    EXPECT_NE(made.err.find(c.fault), std::string::npos) << made.err;
    EXPECT_EQ(made.err.find("SQL logic error"), std::string::npos) << made.err;
    EXPECT_EQ(used.status, 1);
    EXPECT_EQ(firstLocalLine(used.err),
              "SQLite3OvexConnection::useDatabase: the database 'v.db' could not be opened: " +
                  c.fault)
        << used.err;
  }
}

TEST(Mqlrun, TheKeyNeverShows) {
  dbtest::TempDir dir;
  const std::string failing =
      "USE DATABASE 'no/such/folder/k.db' WITH KEY 'Vormind' GO\n"
      "CREATE DATABASE 'k.db' WITH KEY \"Vormind\" USING ENCODING 'klingon' GO\n"
      "INITIALIZE DATABASE 'k.db' with key 'Vormind' nonsense GO\n";
  for (const char* kind : {"console", "xml", "json"}) {
    const Outcome r = mqlrun(dir, std::string("--output ") + kind + " ''", failing);
    EXPECT_EQ(r.status, 1) << kind;
    EXPECT_EQ(r.out.find("Vormind"), std::string::npos) << kind << r.out;
    EXPECT_EQ(r.err.find("Vormind"), std::string::npos) << kind << r.err;
  }
  const Outcome console = mqlrun(dir, "''", failing);
  EXPECT_NE(console.err.find("WITH KEY '********'  GO"), std::string::npos) << console.err;
  EXPECT_NE(console.err.find("with key '********' nonsense"), std::string::npos) << console.err;
}

// Every XML kind is well-formed and valid against the DTD it writes; every
// JSON kind is read by jq, which finds each statement's status.
TEST(Mqlrun, EveryOutputKindIsReadByTheOutsideTool) {
  Folder folder;
  for (const char* kind : {"xml", "compact-xml"}) {
    const Outcome r = mqlrun(folder.dir, std::string("--output ") + kind + " db " + quote(kScript), "",
                         " | xmllint --valid --noout - && echo valid");
    EXPECT_EQ(r.out, "valid\n") << kind;
    const Outcome stages =
        mqlrun(folder.dir, std::string("--output ") + kind + " db " + quote(kScript), "",
               " | xmllint --xpath \"//status/@success|//error_stage/@stage\" -");
    EXPECT_EQ(stages.out,
              " success=\"true\"\n success=\"false\"\n stage=\"weed\"\n success=\"true\"\n"
              " success=\"true\"\n")
        << kind;
  }
  for (const char* kind : {"json", "compact-json"}) {
    const Outcome r = mqlrun(folder.dir, std::string("--output ") + kind + " db " + quote(kScript), "",
                         " | jq -c '[.mql_results[] | [.status_success, .error.error_stage, "
                         ".table.trows[0].tcolumns[0]]]'");
    EXPECT_EQ(r.out,
              "[[true,null,\"true\"],[false,\"weed\",null],[true,null,\"true\"],"
              "[true,null,null]]\n")
        << kind;
  }
}

// Each file is a run of its own with a whole document of its own: jq reads
// one document per file, in order. A file whose statement failed does not
// end mqlrun: the next still runs.
TEST(Mqlrun, SeveralFilesInJSONGiveOneDocumentEach) {
  for (const char* kind : {"json", "compact-json"}) {
    Folder folder;
    dbtest::writeFile(folder.dir.file("a.mql"),
                      "CREATE ENUMERATION e = { a } GO DROP ENUMERATION none GO");
    dbtest::writeFile(folder.dir.file("b.mql"), "DROP ENUMERATION e GO");
    const std::string arguments = std::string("--output ") + kind + " db a.mql b.mql";
    const Outcome r =
        mqlrun(folder.dir, arguments, "", " | jq -c '[.mql_results[] | .status_success]'");
    EXPECT_EQ(r.out, "[true,false]\n[true]\n") << kind << r.err;
    // Both files ran again: the enumeration was made and dropped once more.
    EXPECT_EQ(mqlrun(folder.dir, arguments).status, 1) << kind;
    EXPECT_EQ(mqlrun(folder.dir, "db", "DROP ENUMERATION e GO").status, 1) << kind;
  }
}

}  // namespace
