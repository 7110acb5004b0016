// The quiz unit's reading of the category tree, its exercises and forms, the
// question order and the quiz statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "content_fixture.h"
#include "quiz_content.h"
#include "text_thrown_by.h"

namespace {

using content_fixture::ContentTest;

// Follows the quiz content from the category tree to the single question: finding a category by
// its anchor, collecting the exercises below it, matching an exercise's pattern and name against
// the forms, and putting those forms into a random order. The tests read the small Latin document
// that the fixture installs, and some replace or remove it to reach the failures. Question order
// is drawn through the global function pointer questionOrderRandom, which one test swaps for
// predictable functions and puts back afterwards.
class QuizContentTest : public ContentTest {};

TEST(QuizDisplayNameTest, Names) {
  const std::pair<const char*, const char*> cases[] = {
      {"greek", "Greek"},     {"hebrew", "Hebrew"}, {"spanish", "Spanish"},
      {"italian", "Italian"}, {"latin", "Latin"},   {"aramaic", "Aramaic"},
      {"Latin", "Unknown Language"}, {"", "Unknown Language"},
  };
  for (const auto& c : cases) EXPECT_EQ(getLanguageDisplayName(c.first), c.second);
}

// Returns the description, not the anchor, because two nodes share the anchor "verbs" and only
// their descriptions tell them apart. A null node reads as "none".
std::string anchorOf(const JSONValue* node) {
  return node == nullptr ? "none" : node->getObjectValue("description")->getString();
}

TEST_F(QuizContentTest, CategoriesAreFoundDepthFirst) {
  const JSONValue* list = getQuizCategories("latin");
  ASSERT_EQ(list->getList().size(), 2u);
  // An empty anchor stands for the whole tree: the content is the list that was passed in, but
  // there is no node to return.
  EXPECT_EQ(findCategoryContent("", list), list);
  EXPECT_EQ(findCategoryNode("", list), nullptr);
  // The outer node before its descendant of the same anchor.
  EXPECT_EQ(anchorOf(findCategoryNode("verbs", list)), "Verbs");
  EXPECT_EQ(anchorOf(findCategoryNode("amo", list)), "amo, <lemmaimg amo>");
  EXPECT_EQ(anchorOf(findCategoryNode("nouns", list)), "Nouns");
  // Exercises are never searched.
  EXPECT_EQ(findCategoryNode("inner", list), nullptr);
  EXPECT_EQ(findCategoryContent("inner", list), nullptr);
  // "Verbs" is a description; only anchors are compared, and case matters.
  EXPECT_EQ(findCategoryNode("Verbs", list), nullptr);
  EXPECT_EQ(findCategoryContent("amo", list)->getList().size(), 3u);
}

TEST_F(QuizContentTest, ExercisesOfTheSameNameMerge) {
  ExerciseMap exercises;
  // collectExercises adds to the map it is given, so calling it for each top-level node gathers
  // the whole tree. The two "amo_pres" exercises end up as one entry with both patterns.
  for (const JSONValue* node : getQuizCategories("latin")->getList()) collectExercises(node, exercises);
  const ExerciseMap expected = {
      {"amo_(impf|subj)", {"V.....S"}},
      {"amo_pres", {"VAPRI.S", "VAPRI1."}},
      {"ros", {"N...."}},
      {"rosa", {"NN.."}},
  };
  EXPECT_EQ(exercises, expected);
}

TEST_F(QuizContentTest, QuizStats) {
  // Starting at -1 makes an output that was never written stand out from a real zero.
  std::int32_t total = -1, exercises = -1, categories = -1, forms = -1;
  computeQuizStats("latin", total, exercises, categories, forms);
  EXPECT_EQ(total, 2);
  EXPECT_EQ(exercises, 5);
  EXPECT_EQ(categories, 3);
  // Forms 1-5 (verbs), 9 and 10 (rosa); 11's quiz name "rosa_x" is matched by
  // no exercise as a whole text, and "ros" matches no quiz name whole.
  EXPECT_EQ(forms, 7);
}

TEST_F(QuizContentTest, QuizStatsWithoutStatsObjectCountOnlyForms) {
  std::string document = content_fixture::latinDocument();
  // The search starts at the comma in front, so the remaining JSON stays valid, and includes
  // "total_quizzes" because the image list has a "stats" object too.
  const std::size_t at = document.find(",\n    \"stats\" : { \"total_quizzes\"");
  // The object holds no inner braces, so the first "}" after the start closes it; the + 1 takes
  // that brace along.
  document.erase(at, document.find('}', at) + 1 - at);
  useDocument(document);
  std::int32_t total = -1, exercises = -1, categories = -1, forms = -1;
  computeQuizStats("latin", total, exercises, categories, forms);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(exercises, 0);
  EXPECT_EQ(categories, 0);
  EXPECT_EQ(forms, 7);
}

TEST_F(QuizContentTest, QuizForms) {
  // Form 9 matches through its third tag, NNPF. The ids come in text order, which puts "10" before
  // "9".
  EXPECT_EQ(findQuizForms("latin", "NN..", "rosa"), TagList({"10", "9"}));
  EXPECT_EQ(findQuizForms("latin", "VAPRI.S", "amo_pres"), TagList({"1", "2", "3"}));
  EXPECT_EQ(findQuizForms("latin", "V.....S", "amo_(impf|subj)"), TagList({"4", "5"}));
  EXPECT_EQ(findQuizForms("latin", "N...", "ros"), TagList());  // a prefix is no match
  // An exercise name that is not a valid regular expression gives an empty list, not an exception.
  EXPECT_EQ(findQuizForms("latin", "NN..", "rosa("), TagList());
}

// State and function are static because questionOrderRandom is a plain function pointer and cannot
// carry an object.
struct CountingRandom {
  static std::vector<int> asked;
  static int draw(int n) {
    asked.push_back(n);
    // The call number times 7919, reduced to 0 up to n - 1, gives varied but repeatable draws; the
    // first draw with n = 3 returns 2. The push above comes first, so the count starts at 1.
    return static_cast<int>(asked.size() * 7919) % n;
  }
};
std::vector<int> CountingRandom::asked;

TEST_F(QuizContentTest, QuestionOrder) {
  int (*saved)(int) = questionOrderRandom;
  questionOrderRandom = CountingRandom::draw;
  struct Case {
    const char* pattern;
    const char* exercise;
    std::size_t draws;
  };
  // The number of draws is pinned as well: 17 for three forms, 11 for two, none without forms.
  const Case cases[] = {{"VAPRI.S", "amo_pres", 17}, {"NN..", "rosa", 11}, {"NN..", "none", 0}};
  for (const Case& c : cases) {
    CountingRandom::asked.clear();
    TagList order = makeQuestionOrder("latin", c.pattern, c.exercise);
    EXPECT_EQ(CountingRandom::asked.size(), c.draws);
    ASSERT_FALSE(order.empty());
    // The pattern travels as the last element behind the form ids, even when no form matched. It
    // is taken off before the ids are compared.
    EXPECT_EQ(order.back(), c.pattern);
    order.pop_back();
    std::vector<std::string> ids(order.begin(), order.end());
    const TagList forms = findQuizForms("latin", c.pattern, c.exercise);
    std::vector<std::string> expected(forms.begin(), forms.end());
    // Sorting removes the shuffle, so the comparison fails only if an id was lost, added or
    // repeated.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, expected) << c.exercise;
  }
  // Nothing moved: the forms in key order.
  questionOrderRandom = [](int) { return 0; };
  EXPECT_EQ(makeQuestionOrder("latin", "NN..", "rosa"), TagList({"10", "9", "NN.."}));
  questionOrderRandom = saved;
}

TEST_F(QuizContentTest, QuestionOrderIsAPermutationWithEveryOrderPossible) {
  std::srand(21);
  std::set<TagList> orders;
  for (int i = 0; i < 200; ++i) orders.insert(makeQuestionOrder("latin", "VAPRI.S", "amo_pres"));
  // Fewer than six would mean an order never came up in 200 tries, more that a form was lost or
  // repeated.
  EXPECT_EQ(orders.size(), 6u);  // all 3! orders of three forms
}

TEST_F(QuizContentTest, FormsAndLemmas) {
  EXPECT_EQ(getFormTags("latin", "5"), ":VPPRS1S:VAPRS1S:");
  EXPECT_EQ(getFormText("latin", "10"), "rosa");
  EXPECT_EQ(getFormText("latin", "10000"), "amo");
  EXPECT_EQ(getLemmaGloss("latin", "10001"), "rose");
  EXPECT_EQ(getLemmaGloss("latin", "10002"), "");
  EXPECT_EQ(getLemmaGloss("greek", "10001"), "");
  // Below 10000 a form, from there on a lemma.
  EXPECT_EQ(textThrownBy([] { getFormText("latin", "9999"); }),
            "imagelist['latin']['images'] does not have id '9999'");
  // Lemma 10002 has a name but no metadata: getFormText throws, while getLemmaGloss above returns
  // an empty string for the same id.
  EXPECT_EQ(textThrownBy([] { getFormText("latin", "10002"); }),
            "imagelist['latin']['lemma_metadata'] does not have id '10002'");
  withoutContent();
  EXPECT_EQ(getLemmaGloss("latin", "10001"), "");
}

TEST_F(QuizContentTest, Failures) {
  std::int32_t a = 0, b = 0, c = 0, d = 0;
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[] { getLanguageQuizzes("greek"); }, "Quizzes not found for Language 'greek'."},
      {[] { getQuizCategories("greek"); }, "Quizzes not found for Language 'greek'."},
      {[&] { computeQuizStats("greek", a, b, c, d); }, "Quizzes not found for Language 'greek'."},
      {[] { makeQuestionOrder("greek", "N", "x"); }, "Image list not found for Language 'greek'."},
  };
  for (const auto& k : cases) EXPECT_EQ(textThrownBy(k.first), k.second);

  // Here "latin" has a "quizzes" object, but it lists only "greek", so the lookup gets one step
  // further and reports a different message.
  useDocument(R"({ "latin" : { "quizzes" : { "greek" : [] } } })");
  EXPECT_EQ(textThrownBy([] { getQuizCategories("latin"); }),
            "Quizze categories list not found for Language 'latin'.");
  a = b = c = d = 5;
  EXPECT_EQ(textThrownBy([&] { computeQuizStats("latin", a, b, c, d); }),
            "Quizze categories list not found for Language 'latin'.");
  EXPECT_EQ(a + b + c + d, 0);  // zeroed before the content is read

  withoutContent();
  EXPECT_EQ(textThrownBy([] { getLanguageQuizzes("latin"); }), "VRMEnv not initialized.");
  EXPECT_EQ(textThrownBy([] { findQuizForms("latin", "N", "x"); }), "VRMEnv not initialized.");
}

}  // namespace
