// The answer lists of the question pages: which analyses they offer, in which
// order for a given generator, and the JSON they parse back to.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content_fixture.h"
#include "tags.h"

namespace {

using content_fixture::ContentTest;

// A generator that answers from a script and records what it was asked.
struct ScriptedRandom {
  static std::vector<int> asked;
  static bool last;  // answer n - 1 (swap with the last) instead of 0
  static int draw(int n) {
    asked.push_back(n);
    return last ? n - 1 : 0;
  }
};
std::vector<int> ScriptedRandom::asked;
bool ScriptedRandom::last = false;

class TagsChoicesTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    m_saved = tagsRandom;
    tagsRandom = ScriptedRandom::draw;
    ScriptedRandom::asked.clear();
    ScriptedRandom::last = false;
  }
  void TearDown() override {
    tagsRandom = m_saved;
    ContentTest::TearDown();
  }
  int (*m_saved)(int);
};

std::string compact(const JSONValue* value) {
  if (value == nullptr) return "null pointer";
  std::ostringstream out;
  value->printCompact(out, false);
  return out.str();
}

TEST_F(TagsChoicesTest, MultipleChoiceSelections) {
  struct Case {
    const char* form;
    const char* pattern;
    int count;
    TagList expected;  // with a generator that never moves anything
  };
  const Case cases[] = {
      // The right analysis first, then the other forms' fitting analyses.
      {"1", "VAPRI.S", 4, {":VAPRI1S:", ":VAPRI2S:", ":VAPRI3S:"}},
      {"1", "VAPRI.S", 2, {":VAPRI1S:", ":VAPRI2S:"}},
      {"1", "VAPRI.S", 0, {}},
      // An analysis fitting two alternatives is offered once.
      {"2", "VAPRI.S|VAPRI2.", 4, {":VAPRI2S:", ":VAPRI1S:", ":VAPRI3S:"}},
      // Both analyses of a form that fit are right answers, as far as the count allows.
      {"5", "V.PRS1S", 4, {":VPPRS1S:", ":VAPRS1S:"}},
      {"5", "V.PRS1S", 1, {":VPPRS1S:"}},
      // Wrong candidates come from every form whose tags hold a fitting analysis.
      {"10", "N.S.", 4, {":NNSF:", ":NBSF:", ":NASF:", ":NGSF:"}},
      {"9", "N...", 3, {":NGSF:", ":NDSF:", ":NNPF:"}},
      {"1", "Q", 4, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selectMultipleChoiceTags("latin", c.form, c.pattern, c.count), c.expected)
        << c.form << " " << c.pattern << " " << c.count;
  }
}

TEST_F(TagsChoicesTest, AnalysesFittingSeveralAlternativesHaveMoreChances) {
  // Candidates 2S (fits both alternatives, so twice) and 3S; then the result.
  ScriptedRandom::last = true;
  EXPECT_EQ(selectMultipleChoiceTags("latin", "1", "VAPRI.S|VAPRI2.", 4),
            TagList({":VAPRI2S:", ":VAPRI1S:", ":VAPRI3S:"}));
  EXPECT_EQ(ScriptedRandom::asked, std::vector<int>({3, 2, 3, 2}));
}

TEST_F(TagsChoicesTest, MultipleChoiceListParsesBack) {
  std::unique_ptr<JSONValue> list(makeMultipleChoiceChoices("latin", 1, "VAPRI.S", 2));
  EXPECT_EQ(compact(list.get()),
            "[{\"checked\":\"true\",\"description\":\"verb, active, present, indicative, first, "
            "singular\",\"value\":\":VAPRI1S:\"},{\"checked\":\"false\",\"description\":\"verb, "
            "active, present, indicative, second, singular\",\"value\":\":VAPRI2S:\"}]");
  std::unique_ptr<JSONValue> empty(makeMultipleChoiceChoices("latin", 1, "VAPRI.S", 0));
  EXPECT_EQ(compact(empty.get()), "[]");
}

TEST_F(TagsChoicesTest, TextsThatBreakTheListGiveNoList) {
  std::string document = content_fixture::latinDocument();
  // A display string holding a double quote: "pre\"sent" in the document.
  document.replace(document.find("\"present\""), 9, "\"pre\\\"sent\"");
  useDocument(document);
  EXPECT_EQ(makeMultipleChoiceChoices("latin", 1, "VAPRI.S", 2), nullptr);
  EXPECT_EQ(makeFullParseChoices("latin", 1, "VAPRI.S"), nullptr);
}

// A category of a full-parsing list; it is disabled when a value is checked
// or, for a category that does not apply, when asked.
std::string category(const std::string& description, const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& values,
                     const std::string& checked, bool disabled = false) {
  std::string text = "{\"choices\":[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ",";
    text += std::string("{") + (values[i].first == checked ? "\"checked\":\"true\"," : "") +
            "\"description\":\"" + values[i].second + "\",\"value\":\"" + values[i].first + "\"}";
  }
  text += "],\"description\":\"" + description + "\"";
  if (!checked.empty() || disabled) text += ",\"disabled\":\"true\"";
  return text + ",\"name\":\"" + name + "\"}";
}

TEST_F(TagsChoicesTest, FullParsingFixesWhatEveryAlternativeFixes) {
  struct Case {
    const char* pattern;
    std::vector<std::string> fixed;  // per verb category, "" when open
  };
  const Case cases[] = {
      {"VAPRI.S", {"A", "PR", "I", "", "S"}},
      {"V......", {"", "", "", "", ""}},
      // Two different values leave a category open; dots do not count.
      {"VAPRI1S|VAPRI2S", {"A", "PR", "I", "", "S"}},
      {"VAPRI1S|V....1.", {"A", "PR", "I", "1", "S"}},
      {"VA", {"A", "", "", "", ""}},  // too short to write the later fields
  };
  for (const Case& c : cases) {
    std::unique_ptr<JSONValue> list(makeFullParseChoices("latin", 3, c.pattern));
    const std::string expected =
        "[" + category("Voice", "voice", {{"A", "active"}, {"P", "passive"}}, c.fixed[0]) + "," +
        category("Tense", "tense", {{"PR", "present"}, {"IM", "imperfect"}}, c.fixed[1]) + "," +
        category("Mood", "mood", {{"I", "indicative"}, {"S", "subjunctive"}}, c.fixed[2]) + "," +
        category("Person", "person", {{"1", "first"}, {"2", "second"}, {"3", "third"}}, c.fixed[3]) + "," +
        category("Number", "number", {{"S", "singular"}, {"P", "plural"}}, c.fixed[4]) + "]";
    EXPECT_EQ(compact(list.get()), expected) << c.pattern;
  }
}

// A pattern that writes hyphens where a category does not apply fixes it to
// no value: the category comes disabled with nothing checked, so the page
// keeps its "nothing" choice and the answer gets hyphens there.
TEST_F(TagsChoicesTest, FullParsingDisablesACategoryThatDoesNotApply) {
  for (const char* pattern : {"VAPRI.-", "VAPRI1-|VAPRI2-"}) {
    std::unique_ptr<JSONValue> list(makeFullParseChoices("latin", 3, pattern));
    ASSERT_NE(list, nullptr) << pattern;
    EXPECT_EQ(compact(list->getList().back()),
              category("Number", "number", {{"S", "singular"}, {"P", "plural"}}, "", true))
        << pattern;
  }
}

TEST_F(TagsChoicesTest, FullParsingTakesThePartOfSpeechOfTheForm) {
  std::unique_ptr<JSONValue> list(makeFullParseChoices("latin", 9, "NN.F"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getList().size(), 3u);
  EXPECT_EQ(list->getList().front()->getObjectValue("name")->getString(), "case");
  EXPECT_EQ(compact(list->getList().back()),
            category("Gender", "gender", {{"F", "feminine"}}, "F"));
}

}  // namespace
