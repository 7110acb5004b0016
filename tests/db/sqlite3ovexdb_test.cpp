// The SQLite backend object on real files, inspected with the plain sqlite3
// client: schema, schema version, id sequences, opening, keyed files,
// dropping, and the failure paths of initialisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "db_test_util.h"
#include "infos.h"
#include "monads.h"
#include "sqlite3conn.h"
#include "sqlite3ovexdb.h"

namespace {

using namespace dbtest;

// The client prints .tables in padded columns. Splitting on blanks into a set makes the comparison
// independent of layout and order.
std::set<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::set<std::string> result;
  std::string w;
  while (in >> w) result.insert(w);
  return result;
}

// Creates and initialises a fresh database file through the engine.
std::unique_ptr<SQLite3OvexDB> createDatabase(const std::string& path,
                                              const std::string& key = "") {
  // Starts on the reserved name, which opens no file, so that createDatabase does the creating. As
  // the function returns a value it can only use EXPECT; a failed creation is reported and the
  // caller still gets the object.
  auto db = std::make_unique<SQLite3OvexDB>("ovex", "");
  EXPECT_TRUE(db->createDatabase(path, kCSUTF8, key)) << db->errorMessage();
  return db;
}

// The whole text of an object with no error: both headings with nothing between them. Comparing
// for equality with it shows that neither part holds a message.
const char kNoErrorText[] =
    "Remote error message:\n"
    "---------------------\n"
    "Local error message:\n"
    "\n\n"
    "---------------------\n";

TEST(SQLite3OvexDB, CreatedDatabaseHasTheWholeSchema) {
  TempDir dir;
  const std::string path = dir.file("fresh.db");
  auto db = createDatabase(path);
  EXPECT_EQ(db->getSchemaVersionMember(), 12);
  db.reset();  // close the file before the client reads it

  // A set comparison fails on a missing table as well as on an extra one, so a new table in the
  // schema has to be added here and to the golden file.
  EXPECT_EQ(words(sqliteClient(path, ".tables\n")),
            (std::set<std::string>{"schema_version", "sequence_0", "sequence_1", "sequence_2",
                                   "enumerations", "enumeration_constants", "object_types",
                                   "features", "max_m", "min_m", "monad_sets",
                                   "monad_sets_monads"}));
  // Each object is printed as a "=== name" line followed by its SQL, sorted by name so the output
  // is stable. Indexes that SQLite makes by itself have no SQL and are left out. The stored SQL
  // keeps its original spacing, so even a change of blanks in a CREATE statement needs a new
  // golden text.
  EXPECT_EQ(sqliteClient(path,
                            "SELECT '=== ' || name || char(10) || sql FROM sqlite_master\n"
                            "WHERE sql IS NOT NULL ORDER BY name;\n"),
            readFile(std::string(TEST_SOURCE_DIR) + "/base_schema.golden"));
  EXPECT_EQ(sqliteClient(path, "SELECT * FROM schema_version;\n"), "0|12\n");
  // The bounds of an empty database are turned inside out, minimum at the top and maximum at 0, so
  // that the first real monad moves both.
  EXPECT_EQ(sqliteClient(path, "SELECT * FROM min_m;\n"), "0|2100000000\n");
  EXPECT_EQ(sqliteClient(path, "SELECT * FROM max_m;\n"), "0|0\n");
  // UNION ALL is needed because a plain UNION would merge the three equal zeros into one line.
  EXPECT_EQ(sqliteClient(path,
                            "SELECT sequence_value FROM sequence_0 UNION ALL "
                            "SELECT sequence_value FROM sequence_1 UNION ALL "
                            "SELECT sequence_value FROM sequence_2;\n"),
            "0\n0\n0\n");
  // The synchronous mode is a per-connection setting: the client sees its own.
  EXPECT_EQ(sqliteClient(path, "PRAGMA integrity_check;\n"), "ok\n");
}

// A sequence table holds the last number given out, starting at 0, and each kind of id has a table
// of its own.
TEST(SQLite3OvexDB, IdentitiesComeFromTheSequences) {
  TempDir dir;
  const std::string path = dir.file("ids.db");
  auto db = createDatabase(path);
  int id = 0;
  ASSERT_TRUE(db->getNextObjectID_D(id));
  EXPECT_EQ(id, 1);
  ASSERT_TRUE(db->getNextObjectID_D(id));
  EXPECT_EQ(id, 2);
  // Type ids are the sequence number times 65536: 1 gives 65536, 2 gives 131072 and 3 gives
  // 196608.
  ASSERT_TRUE(db->getNextTypeID(id));
  EXPECT_EQ(id, 65536);
  ASSERT_TRUE(db->getNextTypeID(id));
  EXPECT_EQ(id, 131072);
  ASSERT_TRUE(db->getNextTypeID(id));
  EXPECT_EQ(id, 196608);
  // Still 1 after two object ids and three type ids, so the sequences do not influence each other.
  ASSERT_TRUE(db->getNextOtherID(id));
  EXPECT_EQ(id, 1);
}

TEST(SQLite3OvexDB, SetNextObjectIdOnlyRaises) {
  TempDir dir;
  const std::string path = dir.file("raise.db");
  auto db = createDatabase(path);
  // (argument, stored value afterwards)
  const std::pair<int, int> cases[] = {{1, 0}, {0, 0}, {10, 9}, {5, 9}, {10, 9}};
  // An argument n asks that the next id be n, so n - 1 is stored, and only if that is higher than
  // the present value. 10 stores 9; 5 would store 4 and is ignored; 0 and 1 leave the initial 0.
  // The steps build on each other, so their order matters.
  for (const auto& c : cases) {
    ASSERT_TRUE(db->setNextObjectID_DIfNotHigher(c.first)) << db->errorMessage();
    EXPECT_EQ(sqliteClient(path, "SELECT sequence_value FROM sequence_0;\n"),
              std::to_string(c.second) + "\n")
        << "after " << c.first;
  }
  int id = 0;
  // Stored 9 plus one: the id asked for by the argument 10 is the next one given out.
  ASSERT_TRUE(db->getNextObjectID_D(id));
  EXPECT_EQ(id, 10);
}

TEST(SQLite3OvexDB, IdsInsideACallersTransactionRollBackWithIt) {
  TempDir dir;
  auto db = createDatabase(dir.file("tx.db"));
  ASSERT_TRUE(db->beginTransaction());
  int id = 0;
  ASSERT_TRUE(db->getNextObjectID_D(id));
  EXPECT_EQ(id, 1);
  // On its own this would store 49 and make the next id 50; the abort below has to undo it
  // together with the id already taken.
  ASSERT_TRUE(db->setNextObjectID_DIfNotHigher(50));
  // Neither call ended the caller's transaction.
  ASSERT_TRUE(db->abortTransaction());
  // The sequence is back at 0, so the number 1 is given out a second time. Ids obtained in an
  // aborted transaction must therefore not be kept.
  ASSERT_TRUE(db->getNextObjectID_D(id));
  EXPECT_EQ(id, 1);
}

TEST(SQLite3OvexDB, ReopeningReadsTheStoredVersion) {
  TempDir dir;
  const std::string path = dir.file("reopen.db");
  // Resetting the returned pointer at once closes the file, leaving it ready to be reopened or
  // changed from outside.
  createDatabase(path).reset();
  {
    // The inner scope closes this object before the client updates the same file.
    SQLite3OvexDB db(path, "");
    EXPECT_EQ(db.getSchemaVersionMember(), 12);
    EXPECT_EQ(db.errorMessage(), kNoErrorText);
  }
  // A stored 11 differs from the built-in 12, so the checks below can tell a value read from the
  // file from the default.
  sqliteClient(path, "UPDATE schema_version SET schema_version = 11;\n");
  SQLite3OvexDB db(path, "");
  EXPECT_EQ(db.getSchemaVersionMember(), 11);
  EXPECT_TRUE(db.useDatabase(path, ""));
  // An explicit useDatabase reads the version again, just as the constructor does.
  EXPECT_EQ(db.getSchemaVersionMember(), 11);
  // The reserved name, in any case, reads nothing and means version 12.
  EXPECT_TRUE(db.useDatabase("OvEx", ""));
  EXPECT_EQ(db.getSchemaVersionMember(), 12);
  EXPECT_EQ(db.errorMessage(), kNoErrorText);
}

TEST(SQLite3OvexDB, DamagedSchemaVersionFailsToOpenWithAText) {
  TempDir dir;
  // The table is rebuilt without a NOT NULL rule so that it can hold a NULL version.
  const std::string null_version = dir.file("null.db");
  createDatabase(null_version).reset();
  sqliteClient(null_version,
                  "DROP TABLE schema_version;\n"
                  "CREATE TABLE schema_version (dummy_id INTEGER PRIMARY KEY, schema_version INT);\n"
                  "INSERT INTO schema_version VALUES (0, NULL);\n");
  // Here the table is intact but empty, so the query succeeds and the read of its row fails.
  const std::string no_row = dir.file("norow.db");
  createDatabase(no_row).reset();
  sqliteClient(no_row, "DELETE FROM schema_version;\n");

  // Each kind of damage has its own message, because a NULL arrives as an exception from the
  // connection and a missing row as a false result.
  const std::pair<std::string, std::string> cases[] = {
      {null_version, "OvexDB::getSchemaVersion: NULL VALUE EXCEPTION.\n"},
      {no_row, "OvexDB::getSchemaVersion: accessTuple() failed.\n"}};
  for (const auto& c : cases) {
    SQLite3OvexDB db("ovex", "");
    // Starts as true, so that the false checked below must have come from the call.
    bool opened = true;
    // The NULL exception has to be turned into a false result and a text before it reaches the
    // caller.
    EXPECT_NO_THROW(opened = db.useDatabase(c.first, ""));
    EXPECT_FALSE(opened);
    EXPECT_NE(db.errorMessage().find(c.second), std::string::npos) << db.errorMessage();
    // The constructor opens the file by the same name and must swallow the failure too.
    EXPECT_NO_THROW(SQLite3OvexDB(c.first, ""));
  }
}

TEST(SQLite3OvexDB, ConstructionNeverFailsVisibly) {
  TempDir dir;
  // The text is compared word for word, so its odd wording has to stay in step with the backend.
  const std::string use_text =
      "SQLite3OvexDB::useDatabase: Either an error or occurred, or database does not exist.  "
      "If the latter, use CREATE DATABASE first.\n";
  // (name, whether the useDatabase text is expected)
  const std::pair<std::string, bool> cases[] = {
      {dir.file("missing.db"), true}, {"", true}, {"OVEX", false}, {"ovex", false}};
  // Each case ends up on no database, yet the object is usable, reports version 12 and refuses to
  // give out ids. The empty name counts as a failed open and leaves the text; the reserved name in
  // either case asks for no database and leaves none.
  for (const auto& c : cases) {
    SQLite3OvexDB db(c.first, "");
    EXPECT_TRUE(db.connectionOk());
    EXPECT_EQ(db.getSchemaVersionMember(), 12);
    // The comparison checks both directions: the text must be there for the first two names and
    // absent for the last two.
    EXPECT_EQ(db.errorMessage().find(use_text) != std::string::npos, c.second)
        << "'" << c.first << "': " << db.errorMessage();
    int id = 0;
    EXPECT_FALSE(db.getNextObjectID_D(id));
  }
  // Opening by constructor must not create a file as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.db")));
}

TEST(SQLite3OvexDB, CreateRefusesAnInitialisedDatabaseAndOtherCharsets) {
  TempDir dir;
  const std::string path = dir.file("twice.db");
  auto db = createDatabase(path);
  db->clearLocalError();
  // The file exists and already has its schema, so creating again is refused with a text of its
  // own and not with a failing CREATE TABLE.
  EXPECT_FALSE(db->createDatabase(path, kCSUTF8, ""));
  EXPECT_NE(db->errorMessage().find(
                "SQLite3OvexDB::createDatabase: Database was initialized already\n"),
            std::string::npos);

  const std::string latin = dir.file("latin1.db");
  EXPECT_FALSE(db->createDatabase(latin, kCSISO_8859_1, ""));
  EXPECT_NE(db->errorMessage().find(
                "SQLite3OvexDB::createDatabase: Cannot use this charset with this backend.\n"),
            std::string::npos);
  // The charset is turned down before anything is put on disk, so no empty file stays behind.
  EXPECT_FALSE(std::filesystem::exists(latin));
}

TEST(SQLite3OvexDB, KeyedDatabaseOpensWithItsKeyAndCarriesTheMarker) {
  TempDir dir;
  const std::string path = dir.file("keyed.db");
  // The key contains bytes outside printable text, which must pass through unchanged. It has no
  // zero byte, so the string keeps its full length. The hex escape ends at FF because 'z' is not a
  // hex digit.
  const std::string key = "k3y\x01\xFFz9";  // the 7-byte key form
  createDatabase(path, key).reset();

  const std::string bytes = readFile(path);
  // The header of an SQLite file takes the first 100 bytes; this keeps the reads below inside the
  // string.
  ASSERT_GT(bytes.size(), 100u);
  // The first 16 bytes stay readable in a keyed file, so it can still be recognised as SQLite. The
  // length is given because the last of them is a zero byte.
  EXPECT_EQ(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
  // Byte 60 is the first and highest byte of the four-byte user version field in SQLite's header.
  // The marker sits there, so using that field for something else would disturb it.
  EXPECT_EQ(static_cast<unsigned char>(bytes[60]), 1);
  // Without the key the client cannot read the tables.
  EXPECT_EQ(sqliteClient(path, "SELECT * FROM schema_version;\n").find("0|12"),
            std::string::npos);

  // The constructor takes the key along with the name; the version and the id below are then read
  // and written through it.
  SQLite3OvexDB db(path, key);
  EXPECT_EQ(db.getSchemaVersionMember(), 12);
  EXPECT_EQ(db.errorMessage(), kNoErrorText);
  int id = 0;
  ASSERT_TRUE(db.getNextObjectID_D(id)) << db.errorMessage();
  EXPECT_EQ(id, 1);
}

TEST(SQLite3OvexDB, DropRemovesOnlySQLiteFiles) {
  TempDir dir;
  const std::string text_file = dir.file("notes.txt");
  writeFile(text_file, "not a database\n");
  std::filesystem::create_directory(dir.file("folder"));

  SQLite3OvexDB db("ovex", "");
  // A file with other content and a folder are refused alike, with one message that names the
  // path.
  for (const std::string& path : {text_file, dir.file("folder")}) {
    // Cleared in each round, so that the text found belongs to the present path.
    db.clearLocalError();
    EXPECT_FALSE(db.dropDatabase(path));
    EXPECT_NE(db.errorMessage().find("SQLite3OvexDB::dropDatabase: '" + path +
                                     "' is not an SQLite database; it was left untouched.\n"),
              std::string::npos)
        << db.errorMessage();
    EXPECT_TRUE(std::filesystem::exists(path));
  }
  EXPECT_EQ(readFile(text_file), "not a database\n");

  db.clearLocalError();
  // A missing file gets a different message from one that is not SQLite, as there is nothing to
  // leave untouched.
  EXPECT_FALSE(db.dropDatabase(dir.file("missing.db")));
  EXPECT_NE(db.errorMessage().find("SQLite3OvexDB::dropDatabase: database name did not exist.\n"
                                   "Could not switch database context to '" +
                                   dir.file("missing.db") + "'\n"),
            std::string::npos);
}

TEST(SQLite3OvexDB, DropRemovesTheOpenDatabaseAndItsJournal) {
  TempDir dir;
  const std::string path = dir.file("gone.db");
  // The object keeps this file open through the test, so dropDatabase is called on the very
  // database it is using.
  auto db = createDatabase(path);
  // A persistent journal stays beside the file after the client's commit.
  sqliteClient(path, "PRAGMA journal_mode=PERSIST;\nUPDATE max_m SET max_m = 5;\n");
  // Makes sure the journal is really there; otherwise its absence after the drop would prove
  // nothing.
  ASSERT_TRUE(std::filesystem::exists(path + "-journal"));

  ASSERT_TRUE(db->dropDatabase(path)) << db->errorMessage();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
  // The object is on no database now.
  int id = 0;
  // Dropping the current database leaves the object as if it had been given the reserved name: ids
  // are refused until another database is opened.
  EXPECT_FALSE(db->getNextObjectID_D(id));

  // A "-journal" file that is not a journal is left alone.
  const std::string other = dir.file("other.db");
  db = createDatabase(other);
  // The name fits a journal but the content does not. Deleting by name alone would lose a file
  // that belongs to somebody else.
  writeFile(other + "-journal", "keep me");
  ASSERT_TRUE(db->dropDatabase(other));
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_EQ(readFile(other + "-journal"), "keep me");
}

TEST(SQLite3OvexDB, FailingStatementRollsInitialisationBack) {
  TempDir dir;
  const std::string path = dir.file("half.db");
  // A table of the same name, put there beforehand, makes the set-up fail at its own CREATE TABLE
  // enumerations.
  sqliteClient(path, "CREATE TABLE enumerations (x INT);\n");

  SQLite3OvexDB db("ovex", "");
  EXPECT_FALSE(db.createDatabase(path, kCSUTF8, ""));
  // The message quotes the failing statement with its line breaks and indentation, so a change of
  // layout in the schema SQL shows up here too.
  EXPECT_NE(db.errorMessage().find("OvexDB::initializeDatabase: Query '\n"
                                   "CREATE TABLE enumerations (\n"
                                   "    enum_id INTEGER PRIMARY KEY NOT NULL,\n"
                                   "    enum_name VARCHAR(512)  NOT NULL\n"
                                   ")\n"
                                   "' failed.\n"),
            std::string::npos)
      << db.errorMessage();
  // Leaving the file first ends whatever the object still holds on it, so the client sees the
  // final state.
  ASSERT_TRUE(db.useDatabase("ovex", ""));
  // Just the table made by the test is left: whatever the set-up had done before the failing
  // statement was rolled back.
  EXPECT_EQ(words(sqliteClient(path, ".tables\n")), std::set<std::string>{"enumerations"});
}

TEST(SQLite3OvexDB, FailingSequenceTableNamesItsStep) {
  TempDir dir;
  const std::string path = dir.file("seq.db");
  // The same trick as with enumerations, aimed at the step that makes the sequence tables.
  sqliteClient(path, "CREATE TABLE sequence_0 (x INT);\n");
  SQLite3OvexDB db("ovex", "");
  EXPECT_FALSE(db.createDatabase(path, kCSUTF8, ""));
  // The inner step reports first and the caller adds its own line below, so the text reads from
  // cause to consequence. Both must stay adjacent and in this order for the search to match.
  EXPECT_NE(db.errorMessage().find("SQLite3OvexDB::createSequenceTables118: Query '\n"
                                   "CREATE TABLE sequence_0 (\n"
                                   "   sequence_value INTEGER PRIMARY KEY\n"
                                   ")\n"
                                   "' failed.\n"
                                   "OvexDB::initializeDatabase: createSequenceTables failed.\n"),
            std::string::npos)
      << db.errorMessage();
  ASSERT_TRUE(db.useDatabase("ovex", ""));
  // The other tables of the set-up are gone as well, so a failure in this step undoes the whole of
  // it.
  EXPECT_EQ(words(sqliteClient(path, ".tables\n")), std::set<std::string>{"sequence_0"});
}

// The base class's initialisation on an SQLite connection, so that a
// transaction the caller opened survives the call (the SQLite backend's own
// open would commit it).
class BaseOnlyDB : public OvexDB {
 public:
  // Sets up by hand the members used here: the limit on identifier length and an open connection.
  // The path must already exist, because a connection made this way does not create the file.
  explicit BaseOnlyDB(const std::string& path) : OvexDB(kSQLite3) {
    m_max_identifier_length = 1024;
    m_pConn.reset(new SQLite3OvexConnection(path, ""));
    // Keeps a plain pointer so that the tests can begin, commit and abort on the same connection
    // the base class uses.
    conn = m_pConn.get();
  }
  // Reports success without making any table, so the set-up goes on and no sequence tables appear
  // in these files.
  bool createSequenceTables() override { return true; }
  // Borrowed from m_pConn, which owns the object; it is valid as long as m_pConn keeps that
  // connection.
  OvexConnection* conn;
};

// Inside a caller's transaction the set-up neither commits nor aborts the
// caller's work; a set-up that fails half-way leaves nothing of itself.
TEST(OvexDBInitialize, InsideACallersTransactionAFailureLeavesNothing) {
  TempDir dir;
  {
    // Success: nothing is committed, so the caller's abort removes it all.
    const std::string path = dir.file("caller_ok.db");
    writeFile(path, "");  // an empty file is an empty SQLite database
    BaseOnlyDB db(path);
    ASSERT_TRUE(db.conn->beginTransaction());
    // Creates the schema inside the transaction begun above. Committing at the end, as it may do
    // when it opened the transaction itself, would make the abort below fail.
    ASSERT_TRUE(db.initializeDatabase(path, "")) << db.errorMessage();
    ASSERT_TRUE(db.conn->abortTransaction());  // still open: ours to end
    // No table is left, so the successful set-up existed only inside the caller's transaction.
    EXPECT_EQ(sqliteClient(path, ".tables\n"), "");
  }
  {
    // Failure half-way: the set-up's tables go, the caller's write stays,
    // and the caller's transaction is still open for its commit.
    const std::string path = dir.file("caller_fail.db");
    // The clashing table is committed before the caller begins, so it has to survive whatever
    // happens next.
    sqliteClient(path, "CREATE TABLE enumerations (x INT);\n");
    BaseOnlyDB db(path);
    ASSERT_TRUE(db.conn->beginTransaction());
    // The caller's own write comes before the set-up. Undoing the set-up by ending the whole
    // transaction would lose it.
    ASSERT_TRUE(db.conn->execCommand("CREATE TABLE callers (x INT)"));
    EXPECT_FALSE(db.initializeDatabase(path, ""));
    ASSERT_TRUE(db.conn->commitTransaction());  // still open: ours to end
    // The caller's table is there after the commit and the set-up's tables are not, so the failure
    // was undone back to the start of initializeDatabase and no further.
    EXPECT_EQ(words(sqliteClient(path, ".tables\n")),
              (std::set<std::string>{"callers", "enumerations"}));
  }
}

TEST(OvexDB, ErrorTextsAndTableExists) {
  TempDir dir;
  auto db = createDatabase(dir.file("errors.db"));
  db->clearLocalError();
  EXPECT_EQ(db->errorMessage(), kNoErrorText);
  bool exists = false;
  ASSERT_TRUE(db->tableExists("max_m", exists));
  EXPECT_TRUE(exists);
  // A missing table is a successful answer: the call returns true and exists becomes false.
  ASSERT_TRUE(db->tableExists("no_such_table", exists));
  EXPECT_FALSE(exists);
  // The probe still leaves SQLite's text behind, so code that looks for a table and goes on should
  // expect it in later messages until it is cleared.
  EXPECT_NE(db->errorMessage().find("no such table"), std::string::npos);
  db->clearLocalError();
  EXPECT_EQ(db->errorMessage(), kNoErrorText);
  EXPECT_TRUE(db->vacuum(true)) << db->errorMessage();
}

// With the check, a long name whose cut form names an existing table (as a
// backend that cut names itself left it) is handed on whole.
TEST(OvexDB, CheckedShorteningKeepsANameWhoseCutTableExists) {
  TempDir dir;
  const std::string path = dir.file("cut.db");
  auto db = createDatabase(path);
  bool exists = false;
  ASSERT_TRUE(db->tableExists("enumerations", exists));  // present but empty
  EXPECT_TRUE(exists);

  // Exactly as long as the longest identifier the backend hands on unshortened, 1024 characters.
  const std::string cut(1024, 't');
  sqliteClient(path, "CREATE TABLE " + cut + " (a INT);\n");
  // 1024 plus the 8 characters of "_objects" makes 1032. Cutting this back to 1024 gives the name
  // of the table just created.
  const std::string kept = cut + "_objects";
  const std::string other(1025, 'u');
  EXPECT_EQ(db->shortenIdentifier(kept, true), kept);
  // Without the check the existing table is not looked for, and the name is shortened to the
  // limit.
  EXPECT_EQ(db->shortenIdentifier(kept, false).size(), 1024u);
  // No table is named by 1024 times 'u', so the check finds nothing and the result is the same as
  // without it.
  EXPECT_EQ(db->shortenIdentifier(other, true), db->shortenIdentifier(other, false));
  EXPECT_EQ(db->shortenIdentifier(other, true).size(), 1024u);
}

TEST(OvexDB, MonadBoundsOnlyMoveOutwardUnlessForced) {
  TempDir dir;
  const std::string path = dir.file("bounds.db");
  auto db = createDatabase(path);
  // Both start with values that a fresh database does not hold, so the checks below show that they
  // were written.
  int min_m = 0;
  int max_m = -1;
  ASSERT_TRUE(db->getMin_m(min_m));
  ASSERT_TRUE(db->getMax_m(max_m));
  EXPECT_EQ(min_m, MAX_MONAD);
  EXPECT_EQ(max_m, 0);
  SetOfMonads all;
  // Filled beforehand to show that getAll_m_1 replaces the content of the set and does not add to
  // it.
  all.add(3, 4);
  ASSERT_TRUE(db->getAll_m_1(all));
  // With nothing stored the range runs from MAX_MONAD to 0, first above last. Callers can meet
  // such a range on an empty database.
  EXPECT_EQ(all.first(), MAX_MONAD);
  EXPECT_EQ(all.last(), 0);

  // (monad, unconditional, stored max_m afterwards)
  const struct { int monad; bool force; int expected; } max_cases[] = {
      {20, false, 20}, {10, false, 20}, {10, true, 10}};
  // From 0, 20 raises the maximum; 10 is lower and ignored; 10 with force is stored although it
  // shrinks the range.
  for (const auto& c : max_cases) {
    ASSERT_TRUE(db->setMax_m(c.monad, c.force));
    EXPECT_EQ(sqliteClient(path, "SELECT max_m FROM max_m;\n"),
              std::to_string(c.expected) + "\n");
  }
  // The mirror image for the minimum: 5 lowers it from MAX_MONAD, 5 again changes nothing, 7 is
  // ignored, and 7 with force is stored.
  const struct { int monad; bool force; int expected; } min_cases[] = {
      {5, false, 5}, {5, false, 5}, {7, false, 5}, {7, true, 7}};
  for (const auto& c : min_cases) {
    ASSERT_TRUE(db->setMin_m(c.monad, c.force));
    EXPECT_EQ(sqliteClient(path, "SELECT min_m FROM min_m;\n"),
              std::to_string(c.expected) + "\n");
  }
  // The forced values from both loops, 7 and 10, are now the ends of the range.
  ASSERT_TRUE(db->getAll_m_1(all));
  EXPECT_EQ(all.first(), 7);
  EXPECT_EQ(all.last(), 10);
}

TEST(OvexDB, WithoutAConnectionEverythingFailsQuietly) {
  OvexDB db(kBackendNone);
  int id = 7;
  EXPECT_FALSE(db.getNextObjectID_D(id));
  EXPECT_FALSE(db.getNextTypeID(id));
  EXPECT_FALSE(db.getNextOtherID(id));
  EXPECT_FALSE(db.connectionOk());
  // Wholly empty, without even the headings of the usual text, because there is no connection to
  // ask.
  EXPECT_EQ(db.errorMessage(), "");
  EXPECT_EQ(db.getSchemaVersionMember(), 12);
  // The column type and the binary attribute depend on the backend kind alone, so they can be
  // asked for without a connection.
  EXPECT_EQ(db.getBLOBType(), "TEXT");
  EXPECT_EQ(OvexDB(kMySQL).getBLOBType(), "LONGBLOB");
  EXPECT_EQ(OvexDB(kMySQL).getBinaryAttribute(), " BINARY ");
}

TEST(SQLite3OvexDB, EscapesStringsForSQL) {
  SQLite3OvexDB db("ovex", "");
  // The result includes the surrounding quotes, and a single quote inside is doubled: one quote
  // becomes four characters, an empty string two. Backslash, double quote, line break and the byte
  // E9 pass unchanged, since SQLite gives none of them a special meaning in a string.
  const std::pair<std::string, std::string> cases[] = {
      {"it's", "'it''s'"}, {"'", "''''"}, {"", "''"}, {"a\\b\"c\n\xE9", "'a\\b\"c\n\xE9'"}};
  for (const auto& c : cases) EXPECT_EQ(db.escapeStringForSQL(c.first), c.second);
  bool valid = false;
  // For this backend a database name is a file path, so a leading digit, a slash and blanks are
  // accepted.
  db.databaseNameIsValid("9 dir/with blanks.db", valid);
  EXPECT_TRUE(valid);
  OvexDB base(kBackendNone);
  // The base class wants an identifier: not empty, not starting with a digit, no hyphen. The flag
  // is true on entering the loop and false on leaving it, so the first refusal and the acceptance
  // after it must really be written.
  for (const char* name : {"", "9abc", "x-y"}) {
    base.databaseNameIsValid(name, valid);
    EXPECT_FALSE(valid) << name;
  }
  base.databaseNameIsValid("_x9", valid);
  EXPECT_TRUE(valid);
}

TEST(OvexDB, ColumnDefinitionsAndMonadPredicates) {
  // The column name is the feature name in lower case behind "vex_". A string taken from a set is
  // stored as an INT, while a list of integers is stored as text: TEXT on SQLite, LONGBLOB on
  // MySQL. The object's own id feature yields no column at all.
  const struct {
    FeatureInfo feature;
    eBackendKind kind;
    std::string expected;
  } cases[] = {
      {FeatureInfo("Lemma", "", FEATURE_TYPE_INTEGER, "0"), kSQLite3, "    vex_lemma INT NOT NULL "},
      {FeatureInfo("Lemma", "", FEATURE_TYPE_INTEGER, "0"), kMySQL, "    vex_lemma INT NOT NULL "},
      {FeatureInfo("surface", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, ""), kSQLite3,
       "    vex_surface INT NOT NULL "},
      {FeatureInfo("surface", "", FEATURE_TYPE_STRING, ""), kSQLite3, "    vex_surface TEXT NOT NULL "},
      {FeatureInfo("refs", "", FEATURE_TYPE_LIST_OF_INTEGER, ""), kSQLite3, "    vex_refs TEXT NOT NULL "},
      {FeatureInfo("refs", "", FEATURE_TYPE_LIST_OF_INTEGER, ""), kMySQL,
       "    vex_refs LONGBLOB NOT NULL "},
      {FeatureInfo("self", "", FEATURE_TYPE_ID_D, ""), kSQLite3, ""},
  };
  for (const auto& c : cases) {
    // Built from the kind alone; writing a column definition needs no open database.
    OvexDB db(c.kind);
    std::ostringstream out;
    db.getFeatureColumnDefinition(out, c.feature, true);
    EXPECT_EQ(out.str(), c.expected) << c.feature.getName();
  }
  OvexDB db(kSQLite3);
  std::ostringstream out;
  // A type code the method does not know throws, so no broken definition can get into a CREATE
  // TABLE.
  EXPECT_THROW(db.getFeatureColumnDefinition(out, FeatureInfo("odd", "", 7, ""), true),
               KorpexException);

  // Two separate ranges, 1 to 5 and 10 to 10; each predicate below joins one condition per range
  // with OR.
  SetOfMonads som;
  som.add(1, 5);
  som.add(10);
  // An object lies within a range if it starts no earlier than 1 and ends no later than 5.
  EXPECT_EQ(OvexDB::getMonadSetPredicate(som, kWithSingleRangeObjects),
            "((first_monad>=1 AND last_monad<=5) OR (first_monad>=10 AND last_monad<=10))");
  // Objects of one monad begin and end in the same place, so first_monad alone is compared with
  // both ends.
  EXPECT_EQ(OvexDB::getMonadSetPredicate(som, kWithSingleMonadObjects),
            "((first_monad>=1 AND first_monad<=5) OR (first_monad>=10 AND first_monad<=10))");
  // Here first_monad gets an upper limit too. As an object does not end before it starts, this
  // follows from the limit on last_monad and excludes no further rows.
  EXPECT_EQ(OvexDB::getMonadSetPredicate(som, kWithMultipleRangeObjects),
            "((first_monad>=1 AND first_monad<=5 AND last_monad<=5) OR "
            "(first_monad>=10 AND first_monad<=10 AND last_monad<=10))");
  // With no ranges just the outer parentheses are left, with no condition between them.
  EXPECT_EQ(OvexDB::getMonadSetPredicate(SetOfMonads(), kWithMultipleRangeObjects), "()");
}

}  // namespace
