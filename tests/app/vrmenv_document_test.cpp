// The content environment's lookups in a document given directly.
#include <gtest/gtest.h>

#include <string>

#include "vrmenv.h"

namespace {

TEST(VRMEnvDocumentTest, LanguageLookupsReadTheLatinDatabase) {
  VRMEnv env{VRMEnv::Empty()};
  // Each entry carries its own number, 1 to 5, so a lookup that reads the wrong section fails on
  // the value instead of passing by chance.
  ASSERT_TRUE(env.addDocument("latin", R"({ "latin" : { "imagelist" : { "a" : 1 },
      "strings" : { "b" : 2 }, "tag_structure" : { "c" : 3 }, "quizzes" : { "d" : 4 },
      "other" : 5 }, "greek" : 6 })"));
  EXPECT_EQ(env.getImageList("latin")->getObjectValue("a")->getInteger(), 1);
  EXPECT_EQ(env.getStringList("latin")->getObjectValue("b")->getInteger(), 2);
  EXPECT_EQ(env.getTagStructure("latin")->getObjectValue("c")->getInteger(), 3);
  EXPECT_EQ(env.getQuizzes("latin")->getObjectValue("d")->getInteger(), 4);
  EXPECT_EQ(env.getLanguageEntry("latin", "other")->getInteger(), 5);
  EXPECT_EQ(env.getLanguageEntry("latin", "missing"), nullptr);
  // Here the language key itself is absent, where the line before lacks only the entry; both must
  // give null.
  EXPECT_EQ(env.getLanguageEntry("hebrew", "strings"), nullptr);
  EXPECT_EQ(env.getLanguageEntry("greek", "strings"), nullptr);  // not an object
}

TEST(VRMEnvDocumentTest, ADatabaseNamedOtherwiseIsRegisteredButNotLookedUp) {
  VRMEnv env{VRMEnv::Empty()};
  // The text itself holds a latin object with strings, so the null results below can come only
  // from the name it was registered under.
  ASSERT_TRUE(env.addDocument("latin2", R"({ "latin" : { "strings" : {} } })"));
  EXPECT_NE(env.getJSONRoot("latin2"), nullptr);
  EXPECT_EQ(env.getJSONRoot("latin"), nullptr);
  EXPECT_EQ(env.getStringList("latin"), nullptr);
}

TEST(VRMEnvDocumentTest, ADocumentThatDoesNotParseRegistersNothing) {
  VRMEnv env{VRMEnv::Empty()};
  ASSERT_TRUE(env.addDocument("latin", R"({ "latin" : { "strings" : { "a" : 1 } } })"));
  // The last text is well-formed JSON, but its number is above 2147483647, the largest signed
  // 32-bit value, and the document is refused whole.
  for (const char* text : {"", "{", "{ \"latin\" : }", "[1, 2", "{ \"a\" : 12345678901 }"}) {
    // Each text is tried on a name already in use and on a free one, so the checks after the loop
    // cover both replacing and half-registering.
    EXPECT_FALSE(env.addDocument("latin", text)) << text;
    EXPECT_FALSE(env.addDocument("other", text)) << text;
  }
  EXPECT_EQ(env.getJSONRoot("other"), nullptr);
  // The earlier entry stays.
  EXPECT_EQ(env.getStringList("latin")->getObjectValue("a")->getInteger(), 1);
}

TEST(VRMEnvDocumentTest, ALaterDocumentReplacesAnEarlierOne) {
  VRMEnv env{VRMEnv::Empty()};
  ASSERT_TRUE(env.addDocument("latin", R"({ "latin" : { "strings" : { "a" : 1 } } })"));
  // The comma after the strings object is not strict JSON, yet the reader must accept it.
  ASSERT_TRUE(env.addDocument("latin", R"({ "latin" : { "strings" : { "a" : 2 }, } })"));
  EXPECT_EQ(env.getStringList("latin")->getObjectValue("a")->getInteger(), 2);
}

}  // namespace
