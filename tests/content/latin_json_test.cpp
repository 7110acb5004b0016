// The generated Latin content read by the engine's JSON reader, and looked
// up the way the quiz pages look it up.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "json_reader.h"
#include "json_value.h"

namespace {

// A file that cannot be opened gives an empty string rather than an error; SetUp turns that into a
// failure naming the path.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Follows the keys one level at a time and stops at the first null, so a missing section reaches
// the test as null instead of a crash. The result points into the tree passed in and must not be
// deleted.
const JSONValue* at(const JSONValue* value, std::initializer_list<const char*> path) {
  for (const char* key : path) {
    if (value == nullptr) return nullptr;
    value = value->getObjectValue(key);
  }
  return value;
}

class LatinJSONTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text = readFile(LATIN_JSON);
    ASSERT_FALSE(text.empty()) << LATIN_JSON;
    bool ok = false;
    root_.reset(reader_.parse(text, ok));
    ASSERT_TRUE(ok) << reader_.getErrorMessage();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use root_
    // without checking it.
    ASSERT_NE(root_, nullptr);
  }
  JSONReader reader_;
  std::unique_ptr<JSONValue> root_;
};

TEST_F(LatinJSONTest, HoldsTheFourSectionsOfLatin) {
  EXPECT_EQ(root_->getKeys(), std::list<std::string>{"latin"});
  const JSONValue* latin = root_->getObjectValue("latin");
  ASSERT_NE(latin, nullptr);
  // The lists must match in order as well as content, so an extra, missing or moved section fails.
  EXPECT_EQ(latin->getKeys(),
            (std::list<std::string>{"imagelist", "quizzes", "strings", "tag_structure"}));
}

TEST_F(LatinJSONTest, HomePageQuizFormsAreThePresentOfSum) {
  const JSONValue* images = at(root_.get(), {"latin", "imagelist", "images"});
  ASSERT_NE(images, nullptr);
  const std::pair<const char*, const char*> expected[] = {
      {"902", "sum"}, {"904", "es"}, {"1959", "est"},
      {"1960", "sumus"}, {"1961", "estis"}, {"2322", "sunt"}};
  for (const auto& [id, form] : expected) {
    const JSONValue* entry = images->getObjectValue(id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_EQ(entry->getObjectValue("form")->getString(), form);
    EXPECT_EQ(entry->getObjectValue("lemma")->getString(), "10000");
    // Only this part is looked for, because person and number differ among the six forms.
    EXPECT_NE(entry->getObjectValue("tags")->getString().find(":VP-I"), std::string::npos);
  }
  // The lemma string checked in each entry is the key into lemmas, so 10000 leads back to sum.
  EXPECT_EQ(at(root_.get(), {"latin", "imagelist", "lemmas", "10000"})->getString(), "sum");
}

TEST_F(LatinJSONTest, CountsAreIntegersTheReaderKeeps) {
  const JSONValue* stats = at(root_.get(), {"latin", "imagelist", "stats"});
  ASSERT_NE(stats, nullptr);
  const JSONValue* images = at(root_.get(), {"latin", "imagelist", "images"});
  // The stored count must equal the number of image entries, so the statistics cannot drift from
  // the data they describe.
  EXPECT_EQ(stats->getObjectValue("forms")->getInteger(),
            static_cast<std::int64_t>(images->getKeys().size()));
  const JSONValue* quizzes = at(root_.get(), {"latin", "quizzes", "stats", "total_quizzes"});
  ASSERT_NE(quizzes, nullptr);
  EXPECT_GT(quizzes->getInteger(), 0);
  const JSONValue* tree = at(root_.get(), {"latin", "quizzes", "latin"});
  ASSERT_NE(tree, nullptr);
  EXPECT_FALSE(tree->getList().empty());
}

}  // namespace
