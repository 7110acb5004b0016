// A document shaped like the application's content, several MB with
// thousands of objects, read whole and looked up the way the application
// looks things up.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "json_documents.h"
#include "json_reader.h"

namespace {

// The fatal ASSERT checks guard the pointers and list sizes that later lines depend on. The EXPECT
// checks let the test go on, so one wrong value does not hide the others.
TEST(JSONContentTest, ContentDocumentReadsAndAnswersLookups) {
  const std::string text = json_documents::contentDocument(6);
  ASSERT_GT(text.size(), 3000000u);
  JSONReader reader;
  bool ok = false;
  // The reader hands back a raw pointer that the caller owns, so it goes straight into a
  // unique_ptr and is freed even when an ASSERT leaves the test early.
  std::unique_ptr<JSONValue> root(reader.parse(text, ok));
  ASSERT_TRUE(ok) << reader.getErrorMessage();
  ASSERT_NE(root, nullptr);

  EXPECT_EQ(root->getKeys(), std::list<std::string>{"la"});
  const JSONValue* la = root->getObjectValue("la");
  ASSERT_NE(la, nullptr);
  // List equality depends on order, so this pins the sorted order of the keys as well as their
  // names.
  EXPECT_EQ(la->getKeys(),
            (std::list<std::string>{"imagelist", "quizzes", "stats", "strings", "tag_structure"}));

  const JSONValue::List& images = la->getObjectValue("imagelist")->getList();
  ASSERT_EQ(images.size(), 1200u);
  EXPECT_EQ(images.front()->getString(), "image_0.png");
  EXPECT_EQ(images.back()->getString(), "image_1199.png");

  const JSONValue* strings = la->getObjectValue("strings");
  EXPECT_EQ(strings->getKeys().size(), 12000u);
  ASSERT_TRUE(strings->hasKey("string_4711"));
  // A search with rfind limited to position 0 is a prefix test: the result is 0 only if the string
  // starts with this text, and whatever follows is not compared.
  EXPECT_EQ(strings->getObjectValue("string_4711")->getString().rfind(
                "Declin\xc3\xa6 et conjugationes \xe2\x80\x94 pars 4711\n\t", 0),
            0u);
  EXPECT_FALSE(strings->hasKey("string_12000"));

  const JSONValue* tag = la->getObjectValue("tag_structure")->getObjectValue("tag_299");
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->getObjectValue("order")->getInteger(), 299);
  EXPECT_EQ(tag->getObjectValue("case")->getList().size(), 6u);
  EXPECT_FALSE(tag->getObjectValue("hidden")->isTrue());

  const JSONValue* quiz = la->getObjectValue("quizzes")->getObjectValue("quiz_123");
  ASSERT_NE(quiz, nullptr);
  EXPECT_EQ(quiz->getObjectValue("title")->getString(), "Exercitium 123");
  const JSONValue::List& exercises = quiz->getObjectValue("exercises")->getList();
  ASSERT_EQ(exercises.size(), 20u);
  // The size check above makes seven steps from begin() valid. Element 7 of quiz 123 carries the
  // id 123 * 100 + 7 = 12307.
  const JSONValue* exercise = *std::next(exercises.begin(), 7);
  EXPECT_EQ(exercise->getObjectValue("id_d")->getInteger(), 12307);
  // The last two bytes are U+0304, a combining macron after a plain o. The reader must keep them
  // and not compose them into one letter.
  EXPECT_EQ(exercise->getObjectValue("lemma")->getString(), "amo\xcc\x84");
  EXPECT_TRUE(exercise->getObjectValue("enabled")->getBoolean());
  EXPECT_EQ(exercise->getObjectValue("tags")->getList().back()->getString(), "ind");
  EXPECT_EQ(la->getObjectValue("stats")->getObjectValue("lemmas")->getInteger(), 12000);
  EXPECT_EQ(la->getObjectValue("stats")->getObjectValue("extra")->getKind(), kJSONNull);
}

}  // namespace
