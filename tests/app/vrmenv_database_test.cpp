// The content environment on real engine databases: each one built here
// through the engine, enciphered with the content key (or another key), with
// `db` and `image` objects as the shipped content holds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content_key.h"
#include "db_test_util.h"
#include "korpex_environment.h"
#include "mql_literal.h"
#include "text_thrown_by.h"
#include "vrm_accessors.h"
#include "vrmenv.h"

namespace {

// Builds small enciphered databases in a temporary directory and checks how VRMEnv opens,
// registers and serves them. makeContent writes a database through the engine; a test then gives
// its path to addDatabase, which reads the JSON document at once, or to beginDatabase, which
// leaves the document waiting. Failures are provoked by varying the key, the stored name or the
// document. The last test goes through the program directory and the global environment pointer
// instead.
const char kDocument[] = R"({ "latin" : { "strings" : { "verb" : "verb" } } })";

// A keyed engine database at `path` holding one db object (when `dbname` is
// not empty) and the given images.
void makeContent(const std::string& path, const std::string& key, const std::string& dbname,
                 const std::string& document,
                 const std::vector<std::pair<std::string, std::string>>& images = {}) {
  // The same key goes to the connection and to both WITH KEY clauses. The engine object is local,
  // so it is gone before a test opens the file.
  KorpexEnv maker(kOutputConsole, kCSUTF8, "", "", key, "", kSQLite3);
  // Paths, names and data all pass through mqlStringLiteral, because quotes or backslashes in them
  // would otherwise end or change the MQL string.
  std::string mql = "CREATE DATABASE " + mqlStringLiteral(path) + " WITH KEY " +
                    mqlStringLiteral(key) + " GO USE DATABASE " + mqlStringLiteral(path) +
                    " WITH KEY " + mqlStringLiteral(key) +
                    " GO CREATE OBJECT TYPE [db dbname : STRING; editionname : STRING;"
                    " json : STRING;] GO CREATE OBJECT TYPE [image imagename : STRING;"
                    " imagedata : STRING;] GO ";
  // With an empty name the object type exists but holds no object, which is the nodb case of the
  // tests below.
  if (!dbname.empty())
    mql += "CREATE OBJECT FROM MONADS = { 1 } [db dbname := " + mqlStringLiteral(dbname) +
           "; editionname := \"test\"; json := " + mqlStringLiteral(document) + ";] GO ";
  // Monad 1 belongs to the db object, so the images take 2, 3 and so on, one each.
  int monad = 2;
  for (const auto& image : images)
    mql += "CREATE OBJECT FROM MONADS = { " + std::to_string(monad++) +
           " } [image imagename := " + mqlStringLiteral(image.first) +
           "; imagedata := " + mqlStringLiteral(image.second) + ";] GO ";
  bool compiler = false;
  // Both the return value and the compiler flag must be true. A failed ASSERT leaves only this
  // helper, and the calling test carries on.
  ASSERT_TRUE(maker.executeString(mql, compiler, false, true) && compiler)
      << maker.getCompilerError() << maker.getDBError();
}

class VRMEnvDatabaseTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return m_dir.file(name); }
  dbtest::TempDir m_dir;
};

TEST_F(VRMEnvDatabaseTest, RegistersTheDatabaseUnderItsStoredName) {
  // The names contain characters and words that mean something inside a query, and each has to be
  // found as plain text. The data is expected back exactly as stored, still encoded.
  const std::vector<std::pair<std::string, std::string>> images = {
      {"home.png", "aG9tZQ=="},
      {"it's.png", "c2luZ2xl"},
      {"say \"hi\".png", "ZG91Ymxl"},
      {"back\\slash.png", "YmFjaw=="},
      {"GET json]GO", "a2V5d29yZHM="},
  };
  makeContent(path("latin"), contentKey(), "latin", kDocument, images);
  // The Empty argument starts without any database, whereas the default constructor opens the
  // program's own, as the last test shows.
  VRMEnv env{VRMEnv::Empty()};
  env.addDatabase(path("latin"));
  ASSERT_NE(env.getKorpexEnv("latin"), nullptr);
  ASSERT_NE(env.getStringList("latin"), nullptr);
  EXPECT_EQ(env.getStringList("latin")->getObjectValue("verb")->getString(), "verb");
  for (const auto& image : images) EXPECT_EQ(env.getImageData(image.first), image.second);
  EXPECT_EQ(env.getImageData("missing.png"), "");
  // A name has to match as a whole; the beginning of home.png finds nothing.
  EXPECT_EQ(env.getImageData("home"), "");
  EXPECT_TRUE(env.executeMQL("latin", "SELECT ALL OBJECTS WHERE [image]GO"));
  // A language that is not registered makes the query return false, and so does a null engine
  // pointer.
  EXPECT_FALSE(env.executeMQL("greek", "SELECT ALL OBJECTS WHERE [image]GO"));
  EXPECT_FALSE(VRMEnv::executeMQL(nullptr, "SELECT ALL OBJECTS WHERE [image]GO"));
}

TEST_F(VRMEnvDatabaseTest, AnotherNameIsRegisteredButServesNoLanguage) {
  // The file is called other and the stored name is greekish; the stored name is the one it is
  // registered under. Its document has a latin part, yet neither that part nor its images are
  // served.
  makeContent(path("other"), contentKey(), "greekish", kDocument, {{"home.png", "aG9tZQ=="}});
  VRMEnv env{VRMEnv::Empty()};
  env.addDatabase(path("other"));
  EXPECT_NE(env.getJSONRoot("greekish"), nullptr);
  EXPECT_EQ(env.getStringList("latin"), nullptr);
  EXPECT_EQ(env.getImageData("home.png"), "");
}

TEST_F(VRMEnvDatabaseTest, AFailedStartLeavesNothingRegistered) {
  makeContent(path("wrongkey"), "Abcdefg", "latin", kDocument);
  makeContent(path("nodb"), contentKey(), "", kDocument);
  makeContent(path("badjson"), contentKey(), "latin", "{ \"latin\" : ");
  { std::ofstream(path("plain")) << "not a database at all"; }
  // The cases fail for different reasons: no file, another key, no db object, JSON that is cut
  // off, and a file that is no database. addDatabase reports none of this by an exception, so the
  // result shows only in the lookups. A new environment for each name keeps one case from hiding
  // another.
  for (const char* name : {"missing", "wrongkey", "nodb", "badjson", "plain"}) {
    VRMEnv env{VRMEnv::Empty()};
    env.addDatabase(path(name));
    EXPECT_EQ(env.getJSONRoot("latin"), nullptr) << name;
    EXPECT_EQ(env.getKorpexEnv("latin"), nullptr) << name;
    EXPECT_EQ(env.getImageData("home.png"), "") << name;
  }
  // Opening is no way to create one.
  EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

// Begun, a database serves images at once and reads its document later:
// at the first lookup, or when asked. A document that cannot be read then
// drops the database, leaving what addDatabase would have left.
TEST_F(VRMEnvDatabaseTest, ABegunDatabaseReadsItsDocumentLater) {
  // All three files hold the same image, so whether it is served depends only on the state of the
  // db object and its document.
  makeContent(path("latin"), contentKey(), "latin", kDocument, {{"home.png", "aG9tZQ=="}});
  makeContent(path("badjson"), contentKey(), "latin", "{ \"latin\" : ", {{"home.png", "aG9tZQ=="}});
  makeContent(path("nodb"), contentKey(), "", kDocument, {{"home.png", "aG9tZQ=="}});
  // In badjson only the document is broken, so the database opens and is dropped later. nodb and
  // missing never open, so no document is waiting and readWaitingDocument returns true.
  const struct {
    const char* name;
    bool open;          // before the document is read
    bool read;          // readWaitingDocument
    bool registered;    // afterwards
  } cases[] = {
      {"latin", true, true, true},
      {"badjson", true, false, false},
      {"nodb", false, true, false},
      {"missing", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VRMEnv env{VRMEnv::Empty()};
    env.beginDatabase(path(c.name));
    EXPECT_EQ(env.isOpen("latin"), c.open);
    // Neither isOpen nor an image lookup reads the document, or badjson would already be dropped
    // before the next call reports its failure.
    EXPECT_EQ(env.getImageData("home.png"), c.open ? "aG9tZQ==" : "");
    // The result is false only when a waiting document could not be read; having nothing to read
    // counts as success.
    EXPECT_EQ(env.readWaitingDocument(), c.read);
    EXPECT_TRUE(env.readWaitingDocument());  // nothing waits any more
    EXPECT_EQ(env.isOpen("latin"), c.registered);
    EXPECT_EQ(env.getJSONRoot("latin") != nullptr, c.registered);
    EXPECT_EQ(env.getKorpexEnv("latin") != nullptr, c.registered);
    EXPECT_EQ(env.getImageData("home.png"), c.registered ? "aG9tZQ==" : "");
  }
  // The first lookup reads the document itself.
  VRMEnv env{VRMEnv::Empty()};
  env.beginDatabase(path("latin"));
  ASSERT_NE(env.getStringList("latin"), nullptr);
  EXPECT_EQ(env.getStringList("latin")->getObjectValue("verb")->getString(), "verb");
  // True here because the lookup above has already read the document.
  EXPECT_TRUE(env.readWaitingDocument());
  VRMEnv broken{VRMEnv::Empty()};
  broken.beginDatabase(path("badjson"));
  // The lookup itself meets the broken document, returns null and drops the database, and its
  // image goes with it.
  EXPECT_EQ(broken.getStringList("latin"), nullptr);
  EXPECT_FALSE(broken.isOpen("latin"));
  EXPECT_EQ(broken.getImageData("home.png"), "");
}

TEST_F(VRMEnvDatabaseTest, TheProgramsEnvironmentOpensResourcesLatin) {
  SetProgramDir(m_dir.file("bin"));
  // The path keeps its ".." part and is not shortened.
  EXPECT_EQ(getResourcePath("latin"), m_dir.file("bin") + "/../Resources/latin");
  SetVRMEnv(nullptr);
  EXPECT_EQ(textThrownBy([] { getStoredImageData("home.png"); }),
            "VRMEnv not found for filename: home.png");
  // The path runs through bin, so that directory has to exist even though nothing is put into it.
  std::filesystem::create_directory(m_dir.file("bin"));
  std::filesystem::create_directory(m_dir.file("Resources"));
  makeContent(m_dir.file("Resources/latin"), contentKey(), "latin", kDocument,
              {{"home.png", "aG9tZQ=="}});
  // The constructor opens the database itself, so the file must be complete by now.
  VRMEnv env;
  SetVRMEnv(&env);
  EXPECT_EQ(getStoredImageData("home.png"), "aG9tZQ==");
  // The program's own start-up: the same database, its document read later.
  VRMEnv later{VRMEnv::DocumentLater()};
  SetVRMEnv(&later);
  EXPECT_EQ(getStoredImageData("home.png"), "aG9tZQ==");
  EXPECT_TRUE(later.readWaitingDocument());
  EXPECT_NE(later.getStringList("latin"), nullptr);
  // Both environments are local variables, so the global pointer has to be cleared before they are
  // destroyed. The program directory is reset as well, since it would otherwise carry over into
  // later tests.
  SetVRMEnv(nullptr);
  SetProgramDir(".");
}

}  // namespace
