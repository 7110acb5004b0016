// The generated Latin content read through the application's own content
// units (VRMEnv, tags, quiz unit), the way the quiz pages read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "quiz_content.h"
#include "tags.h"
#include "vrm_accessors.h"
#include "vrmenv.h"

namespace {

const char* const kLatin = "latin";

class LatinPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in(LATIN_JSON, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    env_ = new VRMEnv(VRMEnv::Empty{});
    ASSERT_TRUE(env_->addDocument("latin", text.str()));
  }
  static void TearDownTestSuite() {
    delete env_;
    env_ = nullptr;
  }
  void SetUp() override { SetVRMEnv(env_); }
  void TearDown() override { SetVRMEnv(nullptr); }

  static VRMEnv* env_;
};

VRMEnv* LatinPagesTest::env_ = nullptr;

// Every analysis of every form is described without a missing string, and
// its code is the one the part-of-speech search finds.
TEST_F(LatinPagesTest, EveryAnalysisIsDescribedAndKeepsItsCode) {
  int analyses = 0;
  for (const std::string& id : getImageIds(kLatin)) {
    for (const std::string& analysis : getImageTagList(kLatin, id)) {
      ++analyses;
      ASSERT_EQ(normalizeTagPOS(kLatin, analysis), analysis) << id;
      const std::string description = describeTags(kLatin, analysis);
      ASSERT_EQ(description.find_first_of("\"&<\\"), std::string::npos) << description;
    }
  }
  EXPECT_GT(analyses, 8000);
  EXPECT_EQ(describeTags(kLatin, ":VPAI1S-1st:"),
            "verb, present, active, indicative, first person, singular, first conjugation");
  EXPECT_EQ(describeTags(kLatin, getImageTagList(kLatin, "902").front()),
            "verb, present, indicative, first person, singular, irregular verb");
}

// The home page's "Dip your toes" quiz: each question offers four analyses,
// the right one among them.
TEST_F(LatinPagesTest, HomePageQuizOffersFourChoicesWithTheRightOne) {
  for (const char* id : {"2322", "1961", "1960", "1959", "902", "904"}) {
    std::unique_ptr<JSONValue> choices(
        makeMultipleChoiceChoices(kLatin, std::stoll(id), "VP-I......", 4));
    ASSERT_NE(choices, nullptr) << id;
    const JSONValue::List& list = choices->getList();
    ASSERT_EQ(list.size(), 4u) << id;
    const std::string right = getImageTagList(kLatin, id).front();
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const JSONValue* v) {
      return v->getObjectValue("value")->getString() == right;
    })) << id;
  }
}

TEST_F(LatinPagesTest, FullParsingListsOneRadioBoxPerCategory) {
  const struct {
    const char* id;
    const char* pattern;
    size_t categories;
  } cases[] = {{"902", "VP-I......", 7}, {"904", "V..M......", 7}};
  for (const auto& c : cases) {
    std::unique_ptr<JSONValue> choices(makeFullParseChoices(kLatin, std::stoll(c.id), c.pattern));
    ASSERT_NE(choices, nullptr) << c.id;
    EXPECT_EQ(choices->getList().size(), c.categories) << c.id;
  }
  // A noun: case, number, gender.
  const std::string rosa = findLemmaId(kLatin, "rosa");
  ASSERT_FALSE(rosa.empty());
  TagList forms = findLemmaImages(kLatin, ":NNSF:", std::stoll(rosa));
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(getFormText(kLatin, forms.front()), "rosa");
  std::unique_ptr<JSONValue> choices(makeFullParseChoices(kLatin, std::stoll(forms.front()), "N..."));
  ASSERT_NE(choices, nullptr);
  EXPECT_EQ(choices->getList().size(), 3u);
}

// Every form can be asked by some exercise, and the counts the statistics
// page shows are the document's.
TEST_F(LatinPagesTest, EveryFormIsQuizzable) {
  std::int32_t quizzes = 0, exercises = 0, categories = 0, quizzable = 0;
  computeQuizStats(kLatin, quizzes, exercises, categories, quizzable);
  std::int32_t forms = 0, lemmas = 0;
  computeTagStats(kLatin, forms, lemmas);
  EXPECT_GT(quizzes, 50);
  EXPECT_GT(exercises, quizzes);
  EXPECT_GT(categories, 0);
  EXPECT_EQ(quizzable, forms);
  EXPECT_EQ(static_cast<size_t>(forms), getImageIds(kLatin).size());
  EXPECT_EQ(static_cast<size_t>(lemmas), getLemmaIds(kLatin).size());
}

TEST_F(LatinPagesTest, IrregularQuizAsksTheSixPresentFormsOfSum) {
  const JSONValue* node =
      findCategoryNode("verbs-irr-sum-ind", getQuizCategories(kLatin));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getObjectValue("description")->getString(), "The verb 'sum' in the indicative");
  const JSONValue* present = node->getObjectValue("content")->getList().front();
  TagList order = makeQuestionOrder(kLatin, present->getObjectValue("pattern")->getString(),
                                    present->getObjectValue("exercise")->getString());
  ASSERT_EQ(order.size(), 7u);
  order.pop_back();
  order.sort();
  EXPECT_EQ(order, (TagList{"1959", "1960", "1961", "2322", "902", "904"}));
  EXPECT_EQ(getFormText(kLatin, "10000"), "sum, esse, fui, futurus");
  EXPECT_EQ(getLemmaGloss(kLatin, "10000"), "be");
}

}  // namespace
