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
// the right one among them; the forms come in the order the guide gives.
TEST_F(LatinPagesTest, HomePageQuizOffersFourChoicesWithTheRightOne) {
  std::string asked;
  for (const char* id : {"2322", "1961", "1960", "1959", "902", "904"}) {
    asked += (asked.empty() ? "" : ", ") + getFormText(kLatin, id);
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
  EXPECT_EQ(asked, "sunt, estis, sumus, est, sum, es");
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

const JSONValue* exerciseOf(const char* anchor, const char* description) {
  const JSONValue* node = findCategoryNode(anchor, getQuizCategories(kLatin));
  if (node == nullptr) return nullptr;
  for (const JSONValue* exercise : node->getObjectValue("content")->getList()) {
    if (exercise->getObjectValue("description")->getString() == description) return exercise;
  }
  return nullptr;
}

// Questions of shipped exercises that used to offer only right answers, as
// the question page builds them: every list holds a wrong choice.
TEST_F(LatinPagesTest, EveryQuestionOffersAWrongChoice) {
  const struct {
    const char* anchor;
    const char* exercise;
  } cases[] = {
      {"adjectives-3", "Masculine singular"},  // fortis: nominative, genitive, vocative
      {"pronouns-personal", "Plural"},         // nos, nobis
      {"pronouns-dem-all", "Neuter"},          // hoc: nominative, accusative, ablative
  };
  int questions = 0;
  for (const auto& c : cases) {
    const JSONValue* exercise = exerciseOf(c.anchor, c.exercise);
    ASSERT_NE(exercise, nullptr) << c.anchor << " " << c.exercise;
    const std::string pattern = exercise->getObjectValue("pattern")->getString();
    const TagList forms = findQuizForms(kLatin, pattern, exercise->getObjectValue("exercise")->getString());
    ASSERT_FALSE(forms.empty()) << c.anchor;
    for (const std::string& id : forms) {
      const TagList analyses = getImageTagList(kLatin, id);
      const TagList offered = selectMultipleChoiceTags(kLatin, id, pattern, 4);
      ++questions;
      EXPECT_TRUE(std::any_of(offered.begin(), offered.end(), [&](const std::string& choice) {
        return std::find(analyses.begin(), analyses.end(), choice) == analyses.end();
      })) << c.anchor << " " << c.exercise << ": form " << getFormText(kLatin, id);
    }
  }
  EXPECT_GT(questions, 50);
}

// Full parsing of a plural personal pronoun asks the case only: the number is
// fixed as plural, the gender, which a personal pronoun does not have, is
// disabled on "nothing".
TEST_F(LatinPagesTest, FullParsingFixesWhatTheQuizDecides) {
  const JSONValue* exercise = exerciseOf("pronouns-personal", "Plural");
  ASSERT_NE(exercise, nullptr);
  const std::string pattern = exercise->getObjectValue("pattern")->getString();
  const TagList forms = findQuizForms(kLatin, pattern, exercise->getObjectValue("exercise")->getString());
  ASSERT_EQ(forms.size(), 8u);  // nos, nostrum, nostri, nobis; vos, vestrum, vestri, vobis
  std::unique_ptr<JSONValue> choices(makeFullParseChoices(kLatin, std::stoll(forms.front()), pattern));
  ASSERT_NE(choices, nullptr);
  const JSONValue::List& categories = choices->getList();
  ASSERT_EQ(categories.size(), 3u);
  const char* const expected[][2] = {{"case", ""}, {"number", "P"}, {"gender", ""}};
  const bool disabled[] = {false, true, true};
  int index = 0;
  for (const JSONValue* category : categories) {
    EXPECT_EQ(category->getObjectValue("name")->getString(), expected[index][0]);
    EXPECT_EQ(category->hasKey("disabled"), disabled[index]) << expected[index][0];
    std::string checked;
    for (const JSONValue* value : category->getObjectValue("choices")->getList()) {
      if (value->hasKey("checked")) checked += value->getObjectValue("value")->getString();
    }
    EXPECT_EQ(checked, expected[index][1]) << expected[index][0];
    ++index;
  }
}

// Verbs without a passive have no voice, whichever irregular verb they are.
TEST_F(LatinPagesTest, VerbsWithoutAPassiveHaveNoVoice) {
  for (const char* lemma : {"sum", "volo"}) {
    const std::string id = findLemmaId(kLatin, lemma);
    ASSERT_FALSE(id.empty()) << lemma;
    const TagList forms = findLemmaImages(kLatin, ":VPAS1S", std::stoll(id));
    EXPECT_TRUE(forms.empty()) << lemma;
    const TagList voiceless = findLemmaImages(kLatin, ":VP-S1S-irr:", std::stoll(id));
    ASSERT_EQ(voiceless.size(), 1u) << lemma;
    EXPECT_EQ(describeTags(kLatin, getImageTagList(kLatin, voiceless.front()).front()),
              "verb, present, subjunctive, first person, singular, irregular verb");
  }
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
