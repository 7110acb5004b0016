// The shipped content database, as the build makes it: opened the way the
// program opens it, and closed to anyone without the content key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base64.h"
#include "db_test_util.h"
#include "korpex_environment.h"
#include "vrmenv.h"

namespace {

std::string decoded(const std::string& base64Text) {
  unsigned char* bytes = nullptr;
  std::int32_t length = 0;
  base64Decode(base64Text, bytes, length);
  std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  std::free(bytes);
  return text;
}

TEST(LatinDatabaseTest, OpensWithTheContentKeyAndHoldsEveryImage) {
  VRMEnv env{VRMEnv::Empty()};
  env.addDatabase(LATIN_DATABASE);
  ASSERT_NE(env.getJSONRoot("latin"), nullptr);
  ASSERT_NE(env.getQuizzes("latin"), nullptr);
  const JSONValue* strings = env.getStringList("latin");
  ASSERT_NE(strings, nullptr);
  EXPECT_GT(strings->toInteger(), 0);

  int images = 0;
  for (const auto& entry : std::filesystem::directory_iterator(LATIN_IMAGES)) {
    const std::string name = entry.path().filename().string();
    const std::string stored = env.getImageData(name);
    ASSERT_FALSE(stored.empty()) << name;
    EXPECT_EQ(decoded(stored), dbtest::readFile(entry.path().string())) << name;
    ++images;
  }
  EXPECT_GE(images, 13);
}

TEST(LatinDatabaseTest, IsClosedWithoutTheKey) {
  // A copy, so that nothing here can touch the staged file.
  dbtest::TempDir dir;
  const std::string copy = dir.file("latin");
  std::filesystem::copy_file(LATIN_DATABASE, copy);
  const std::string bytes = dbtest::readFile(copy);
  for (const char* plain : {"imagelist", "tag_structure", "quizzes", "PNG"})
    EXPECT_EQ(bytes.find(plain), std::string::npos) << plain;

  // Page 1 (the schema) stays readable by design; the objects do not.
  int status = 0;
  EXPECT_NE(dbtest::sqliteClient(copy, "SELECT name FROM sqlite_master", &status)
                .find("db_objects"),
            std::string::npos);
  const std::string objects = dbtest::sqliteClient(copy, "SELECT * FROM db_objects", &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(objects.find("malformed"), std::string::npos) << objects;

  // Nor does the engine with another key.
  KorpexEnv wrongKey(kOutputConsole, kCSUTF8, "", "", "Wrong!!", copy, kSQLite3);
  bool compiler = false;
  const bool database = wrongKey.executeString("SELECT ALL OBJECTS WHERE [db GET dbname]GO",
                                               compiler, false, false);
  EXPECT_FALSE(database && compiler);
}

}  // namespace
