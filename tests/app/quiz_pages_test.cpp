// The quiz pages: what each shows for its address, read back with the HTML
// engine's markup parser, and whole runs followed through the pages' own
// forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content_fixture.h"
#include "page_markup.h"
#include "quiz_blocks.h"
#include "quiz_page_text.h"
#include "quiz_pages.h"
#include "quiz_url.h"
#include "recording_host.h"
#include "tags.h"

namespace {

using content_fixture::ContentTest;
using page_markup::Form;
using page_markup::Page;

class QuizPagesTest : public ContentTest {
 protected:
  // The page of an address, which must parse.
  Page page(const std::string& url) {
    m_markup = getQuizPage(url);
    Page parsed;
    try {
      parsed = page_markup::read(m_markup);
    } catch (const NuboQDException& e) {
      ADD_FAILURE() << url << ": " << e.what();
    }
    return parsed;
  }
  bool shows(const std::wstring& text) const { return m_markup.find(text) != std::wstring::npos; }

  RecordingHost m_host;
  std::wstring m_markup;
};

const char kHead[] =
    "<?xml version='1.0' encoding='utf-8' ?><html><body padding=\"0\" font-face=\"Open Sans\">"
    "<div padding=\"10\"><p><font size=\"-5\">&#160;</font></p>";

TEST_F(QuizPagesTest, ChooserLevels) {
  page("quiz://latin/choose/");
  EXPECT_TRUE(m_markup == pageFromUTF8(std::string(kHead) +
                                       "<div margin_left=\"20px\"><h1><font size=\"+8\" color=\"#24356a\">Choose Latin "
                                       "quiz</font></h1>\n<h2><font size=\"+4\" color=\"#24356a\">Overview</font></h2>\n"
                                       "<ul>\n<li><a href=\"quiz://latin/choose?slug=verbs\">Verbs</a>\n</li>\n"
                                       "<li><a href=\"quiz://latin/start?slug=nouns\">Nouns</a></li>\n</ul>\n"
                                       "</div></div></body></html>"));
  const Page verbs = page("quiz://latin/choose?slug=verbs");
  EXPECT_TRUE(shows(L"<h2><font size=\"+4\" color=\"#24356a\">Verbs</font></h2>\n<ul>\n"
                    L"<li><a href=\"quiz://latin/start?slug=amo\">amo, <img src=\"imgfs:latin/10000/small\" "
                    L"descent=\"8\"/></a></li>\n<li><a href=\"quiz://latin/choose?slug=verbs\">shadowed</a>\n</li>\n"
                    L"</ul>\n"));
  EXPECT_EQ(verbs.images, std::vector<std::string>({"imgfs:latin/10000/small"}));
}

TEST_F(QuizPagesTest, StartPage) {
  const Page start = page("quiz://latin/start?slug=amo");
  EXPECT_TRUE(shows(L"<h2 margin_bottom=\"30px\">Verbs: <img src=\"imgfs:latin/10000/small\" descent=\"8\"/></h2>"));
  ASSERT_EQ(start.forms.size(), 1u);
  const Form& form = start.forms[0];
  EXPECT_EQ(form.action, "quiz://latin/question");
  EXPECT_EQ(form.hidden, (std::map<std::string, std::string>{
                             {"right_answers", "0"}, {"no_of_answers", "0"}, {"quiz_name", "amo___lemmaimg_amo_"}}));
  const page_markup::Choice* exercises = form.choice("question_array");
  ASSERT_NE(exercises, nullptr);
  ASSERT_EQ(exercises->options.size(), 3u);
  const struct {
    const char* label;
    std::set<std::string> ids;
    const char* pattern;
  } expected[] = {{"present (3)", {"1", "2", "3"}, "VAPRI.S"},
                  {"first person (1)", {"1"}, "VAPRI1."},
                  {"other (2)", {"4", "5"}, "V.....S"}};
  for (std::size_t i = 0; i < 3; ++i) {
    const page_markup::Option& option = exercises->options[i];
    EXPECT_EQ(option.label, expected[i].label);
    EXPECT_EQ(option.selected, i == 0);
    std::vector<std::string> entries;
    splitStringToVector(option.value, " ", entries);
    EXPECT_EQ(entries.back(), expected[i].pattern);
    entries.pop_back();
    EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()), expected[i].ids);
    EXPECT_EQ(entries.size(), expected[i].ids.size());
  }
  const page_markup::Choice* kind = form.choice("quiz_kind");
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->options.size(), 2u);
  EXPECT_TRUE(kind->options[0].selected);
  const page_markup::Choice* limit = form.choice("question_limit");
  ASSERT_NE(limit, nullptr);
  std::vector<std::string> limits;
  for (const auto& o : limit->options) limits.push_back(o.value);
  EXPECT_EQ(limits, std::vector<std::string>({"all", "10", "15", "20", "25", "30", "40", "50", "75", "100", "150",
                                              "200", "300", "400", "500"}));
  EXPECT_EQ(form.submit, "Start the quiz");
  // The table of the two columns is 780 pixels wide where the main window
  // has room for that, narrower where it has not.
  const struct {
    int clientWidth;
    const wchar_t* table;
  } widths[] = {{1020, L"<table width=\"780\" border"}, {840, L"<table width=\"780\" border"},
                {800, L"<table width=\"740\" border"}};
  for (const auto& w : widths) {
    m_host.clientWidth = w.clientWidth;
    page("quiz://latin/start?slug=amo");
    EXPECT_TRUE(shows(w.table)) << w.clientWidth;
  }
  // A slug that names a category, not a quiz: no form of its children's
  // descriptions (which may show lemma images) but the "Sorry!" page.
  const Page category = page("quiz://latin/start?slug=verbs");
  EXPECT_TRUE(category.forms.empty());
  EXPECT_EQ(category.text, "Sorry!An error occurred.");
  EXPECT_EQ(sanitizeQuizName("Nouns, first: a@b\xc3\xa9[x]09"), "Nouns__first__a_b\xc3\xa9[x]09");
}

std::string questionURL(const std::string& array, const std::string& extra = "") {
  return "quiz://latin/question?right_answers=1&no_of_answers=2&quiz_name=q&quiz_kind=multiplechoice"
         "&question_array=" + urlEncode(array) + extra;
}

TEST_F(QuizPagesTest, QuestionPageTakesTheNextForm) {
  const struct {
    const char* array;
    const char* limit;
    const char* image;
    int remaining;
    const char* rest;
  } cases[] = {
      {"3 1 2 VAPRI.S", "", "imgfs:latin/3", 2, "1 2 VAPRI.S"},
      {"3 1 2 VAPRI.S", "&question_limit=10", "imgfs:latin/3", 2, "1 2 VAPRI.S"},
      {"3 1 2 VAPRI.S", "&question_limit=2", "imgfs:latin/3", 1, "1 VAPRI.S"},
      {"3 1 2 VAPRI.S", "&question_limit=3", "imgfs:latin/3", 2, "1 2 VAPRI.S"},
      {"3 1 2 VAPRI.S", "&question_limit=all", "imgfs:latin/3", 2, "1 2 VAPRI.S"},
      {"3 1 2 VAPRI.S", "&question_limit=abc", "imgfs:latin/3", 2, "1 2 VAPRI.S"},
      {"3 1 2 VAPRI.S", "&question_limit=-1", "imgfs:latin/3", 2, "1 2 VAPRI.S"},
      {"2  VAPRI.S", "", "imgfs:latin/2", 0, "VAPRI.S"},
  };
  for (const auto& c : cases) {
    const Page question = page(questionURL(c.array, c.limit));
    ASSERT_EQ(question.forms.size(), 1u) << c.array << c.limit;
    EXPECT_EQ(question.images, std::vector<std::string>({c.image}));
    EXPECT_TRUE(shows(pageFromUTF8(makeScoreBox("Remaining", std::to_string(c.remaining), 0))));
    const Form& form = question.forms[0];
    EXPECT_EQ(form.action, "quiz://latin/answer");
    EXPECT_EQ(form.hidden.at("question_array"), c.rest);
    EXPECT_EQ(form.hidden.at("question_image_number"), std::string(c.image).substr(12));
    EXPECT_EQ(form.hidden.at("right_answers"), "1");
    EXPECT_EQ(form.hidden.at("no_of_answers"), "2");
  }
}

TEST_F(QuizPagesTest, QuestionChoices) {
  tagsRandom = [](int) { return 0; };
  const Page multiple = page(questionURL("1 VAPRI.S"));
  const page_markup::Choice* choice = multiple.forms.at(0).choice("choice");
  ASSERT_NE(choice, nullptr);
  ASSERT_EQ(choice->options.size(), 3u);
  EXPECT_EQ(choice->options[0].value, ":VAPRI1S:");
  EXPECT_EQ(choice->options[0].label, "verb, active, present, indicative, first, singular");
  EXPECT_TRUE(choice->options[0].selected);
  EXPECT_FALSE(choice->options[1].selected);

  const Page fullParse = page("quiz://latin/question?right_answers=0&no_of_answers=0&quiz_kind=fullparse"
                              "&question_array=1%20VAPRI.S");
  const Form& form = fullParse.forms.at(0);
  ASSERT_EQ(form.choices.size(), 5u);
  const page_markup::Choice& voice = form.choices[0];
  EXPECT_EQ(voice.name, "voice");
  EXPECT_TRUE(voice.disabled);
  ASSERT_EQ(voice.options.size(), 3u);
  EXPECT_EQ(voice.options[0].value, "nothing");
  EXPECT_EQ(voice.options[0].label, "Voice");
  EXPECT_TRUE(voice.options[1].selected);  // fixed to "A"
  const page_markup::Choice& person = form.choices[3];
  EXPECT_FALSE(person.disabled);
  for (const auto& o : person.options) EXPECT_FALSE(o.selected);
  // Each category's box is a table of its own in the running text, so the
  // boxes flow onto further rows when a row has no room for them.
  for (const page_markup::Choice& c : form.choices)
    EXPECT_TRUE(shows(L"<table border=\"0\" inline=\"true\" valign=\"top\"><tr><td valign=\"top\">\n  <radiobox name=\"" +
                      pageFromUTF8(c.name) + L"\""))
        << c.name;
  tagsRandom = [](int n) { return std::rand() % n; };
}

std::string answerURL(const std::string& form, const std::string& answer, const std::string& array = "9 VAPRI.S",
                      const std::string& kind = "multiplechoice") {
  return "quiz://latin/answer?right_answers=4&no_of_answers=6&quiz_name=q&quiz_kind=" + kind +
         "&question_image_number=" + form + "&question_array=" + urlEncode(array) + answer;
}

// The content with another text for the lemma of rosa.
std::string latinDocumentWithLemma(const std::string& text) {
  std::string document = content_fixture::latinDocument();
  const std::string lemma = "\"lemma\" : \"rosa\"";
  return document.replace(document.find(lemma), lemma.size(), "\"lemma\" : \"" + text + "\"");
}

TEST_F(QuizPagesTest, AnswerPageGrades) {
  const struct {
    std::string url;
    bool right;
    const char* correct;  // what the right-hand column says
    const char* answered;
  } cases[] = {
      {answerURL("1", "&choice=" + urlEncode(":VAPRI1S:")), true,
       "No other answers would have been correct as well.", "verb, active, present, indicative, first, singular"},
      {answerURL("1", "&choice=" + urlEncode(":VAPRI2S:")), false,
       "All correct answers:", "verb, active, present, indicative, second, singular"},
      // Both analyses of a form with two are listed when one was chosen.
      {answerURL("5", "&choice=" + urlEncode(":VAPRS1S:")), true, "All correct answers:",
       "verb, active, present, subjunctive, first, singular"},
      // Full parsing: the answer matches the start of an analysis.
      {answerURL("3", "&voice=A&tense=PR&mood=I&person=3&number=S", "9 V", "fullparse"), true,
       "No other answers would have been correct as well.", "verb, active, present, indicative, third, singular"},
      {answerURL("3", "&voice=A&tense=PR&mood=I&person=nothing&number=S", "9 V", "fullparse"), false,
       "All correct answers:", "verb, active, present, indicative, singular"},
      {answerURL("3", "&voice=nothing&tense=nothing&mood=nothing&person=nothing&number=nothing", "9 V", "fullparse"),
       false, "All correct answers:", "verb"},
  };
  for (const auto& c : cases) {
    m_host.calls.clear();
    m_host.answeredQuestions = AnsweredQuestions();  // each case the first answer of its question
    const Page answer = page(c.url);
    EXPECT_EQ(m_host.calls, c.right ? std::vector<std::string>({"PlaySound(correct_answer)", "RegisterAnswer(true)"})
                                    : std::vector<std::string>({"RegisterAnswer(false)"}))
        << c.url;
    EXPECT_TRUE(shows(c.right ? L"Answer is correct" : L"Answer is not correct")) << c.url;
    EXPECT_TRUE(shows(pageFromUTF8(c.correct))) << c.url;
    EXPECT_TRUE(shows(L"<ul>\n  <li>" + pageFromUTF8(c.answered) + L"</li>\n</ul>")) << c.url;
    const Form& form = answer.forms.at(0);
    EXPECT_EQ(form.action, "quiz://latin/question");
    EXPECT_EQ(form.submit, "Next question");
    EXPECT_EQ(form.hidden.at("right_answers"), c.right ? "5" : "4");
    EXPECT_EQ(form.hidden.at("no_of_answers"), "7");
  }
}

TEST_F(QuizPagesTest, AnswerPageShowsTheLemma) {
  page(answerURL("10", "&choice=" + urlEncode(":NGSF:"), "NN.."));
  EXPECT_TRUE(shows(L"Lexical form: <img src=\"imgfs:latin/10001\" descent=\"23\"/><br/>meaning 'rose'</p>"));
  // The wrong answer fits another form of the lemma.
  EXPECT_TRUE(shows(L"<p>Your answer corresponds to the following form:</p>\n<table border=\"0\">\n"
                    L"<tr><td><img src=\"imgfs:latin/9/small\" descent=\"8\"/></td><td nowrap=\"true\"> of the "
                    L"lemma </td><td><img src=\"imgfs:latin/10001/small\" descent=\"8\"/></td></tr>\n</table>\n"));
  // The choice is a pattern that matches inside an analysis.
  page(answerURL("10", "&choice=" + urlEncode(":NNSF"), "NN.."));
  EXPECT_TRUE(shows(L"Answer is correct"));
  const Page last = page(answerURL("10", "&choice=" + urlEncode(":NASF:"), "NN.."));
  EXPECT_TRUE(shows(L"<p>Your answer corresponds to the following form:</p>"));
  EXPECT_EQ(last.forms.at(0).action, "quiz://latin/evaluate");
  EXPECT_EQ(last.forms.at(0).submit, "On to evaluation");
  std::string document = content_fixture::latinDocument();
  document.replace(document.find("\"gloss\" : \"rose\""), 16, "\"gloss\" : \"\"");
  useDocument(document);
  page(answerURL("10", "&choice=" + urlEncode(":NNSF:"), "NN.."));
  EXPECT_TRUE(shows(L"descent=\"23\"/></p>"));
  EXPECT_TRUE(shows(L"Answer is correct"));
}

// The lexical form is the large word image where the main window has room
// for it beside the question word (or the verdict, where that is wider),
// else the small one, below the question when even that has no room beside
// it, and there in its parts when the page is narrower than it; the button
// that leads on has an anchor right before it.
TEST_F(QuizPagesTest, AnswerPageFitsTheWindow) {
  useDocument(latinDocumentWithLemma("rosa, rosae"));
  const wchar_t* beside = L"<td width=\"50%\" align=\"right\" valign=\"top\"><p margin_top=\"0\" margin_left=\"20px\">";
  const wchar_t* below = L"</td></tr><tr><td align=\"left\" valign=\"top\"><p margin_top=\"10px\">";
  const std::wstring large = L"Lexical form: <img src=\"imgfs:latin/10001\" descent=\"23\"/>";
  const std::wstring small = L"Lexical form: <img src=\"imgfs:latin/10001/small\" descent=\"8\"/>";
  const std::wstring parts = L"Lexical form: <img src=\"imgfs:latin/10001/small/1\" descent=\"8\"/>"
                             L"<img src=\"imgfs:latin/10001/small/2\" descent=\"8\"/>";
  // The window's client area is 1020 wide: 880 for the question word (at
  // least the verdict's 250) and the lexical form.
  const struct {
    int question, large, small;  // widths of the word images; -1 unknown
    const wchar_t* place;
    std::wstring lexicalForm;
  } cases[] = {
      {-1, -1, -1, beside, large},     {400, 480, 200, beside, large},  {-1, 630, 200, beside, large},
      {100, 631, 200, beside, small},  {400, 481, 480, beside, small},  {400, 900, 481, below, small},
      {400, 1200, 880, below, small},  {400, 1200, 881, below, parts},
  };
  for (const auto& c : cases) {
    m_host.imageWidths["imgfs:latin/10"] = c.question;
    m_host.imageWidths["imgfs:latin/10001"] = c.large;
    m_host.imageWidths["imgfs:latin/10001/small"] = c.small;
    page(answerURL("10", "&choice=" + urlEncode(":NNSF:")));
    EXPECT_TRUE(shows(c.place + c.lexicalForm + L"<br/>meaning 'rose'</p></td></tr></table>"))
        << c.question << " " << c.large << " " << c.small;
    EXPECT_TRUE(shows(L"<a name=\"leadon\"></a><p><input type=\"submit\" value=\"Next question\"/></p>"));
  }
  page(answerURL("10", "&choice=" + urlEncode(":NNSF:"), "NN.."));
  EXPECT_TRUE(shows(L"<a name=\"leadon\"></a><p><input type=\"submit\" value=\"On to evaluation\"/></p>"));
}

// The verdict stays on one line and keeps its distance from the column
// line, as does the note of an answer not counted again; a form of the
// lemma and the lemma stand beside each other where the "Your answer"
// column has room for the row (half the window less 90, less its padding),
// else one below the other in one cell, the lemma in its parts where the
// column is narrower than it.
TEST_F(QuizPagesTest, AnswerPageKeepsItsColumnsApart) {
  useDocument(latinDocumentWithLemma("rosa, rosae"));
  page(answerURL("10", "&choice=" + urlEncode(":NGSF:")));
  EXPECT_TRUE(shows(L"<td width=\"50%\" align=\"left\" valign=\"top\" border_right=\"1px solid #24356a\">"
                    L"<div margin_right=\"20px\"><p margin_top=\"10px\" white_space=\"nowrap\"><b><font "
                    L"size=\"+5\" color=\"#a04033\">Answer is not correct</font></b></p>"));
  EXPECT_TRUE(shows(L"<tr><td valign=\"top\"><div margin_left=\"20px\" margin_right=\"20px\"><h1"));
  const std::wstring form = L"<img src=\"imgfs:latin/9/small\" descent=\"8\"/>";
  const std::wstring lemma = L"<img src=\"imgfs:latin/10001/small\" descent=\"8\"/>";
  const std::wstring row =
      L"<tr><td>" + form + L"</td><td nowrap=\"true\"> of the lemma </td><td>" + lemma + L"</td></tr>";
  const std::wstring stacked = L"<tr><td>" + form + L"<br/>of the lemma<br/>" + lemma + L"</td></tr>";
  const std::wstring inParts = L"<tr><td>" + form + L"<br/>of the lemma<br/><img src=\"imgfs:latin/10001/small/1\" "
                               L"descent=\"8\"/><img src=\"imgfs:latin/10001/small/2\" descent=\"8\"/></td></tr>";
  // At 1020 the column has (1020 - 90) / 2 - 40 = 425 pixels; the words
  // between the images take 130.
  const struct {
    int clientWidth, formWidth, lemmaWidth;
    std::wstring shown;
  } cases[] = {{1020, 150, 145, row},    {1020, 150, 146, stacked}, {800, 100, 85, row},
               {800, 100, 86, stacked},  {800, 100, 315, stacked},  {800, 100, 316, inParts},
               {1020, 100, 426, inParts}};
  for (const auto& c : cases) {
    m_host.clientWidth = c.clientWidth;
    m_host.imageWidths["imgfs:latin/9/small"] = c.formWidth;
    m_host.imageWidths["imgfs:latin/10001/small"] = c.lemmaWidth;
    m_host.answeredQuestions = AnsweredQuestions();
    page(answerURL("10", "&choice=" + urlEncode(":NGSF:")));
    EXPECT_TRUE(shows(c.shown)) << c.clientWidth << " " << c.formWidth << " " << c.lemmaWidth;
  }
}

TEST_F(QuizPagesTest, EvaluationPage) {
  const struct {
    int right, total;
    const char* percentage;
    const char* grade;
    bool trophy;
  } cases[] = {{9, 10, "90.00%", "A", false},           {25, 25, "100.00%", "A+", true},
               {1, 3, "33.33%", "F", false},            {2, 3, "66.66%", "D", false},
               // Rounded down: 100 only when every answer was right.
               {999999, 1000000, "99.99%", "A+", true}, {29, 10000, "0.29%", "F", false}};
  for (const auto& c : cases) {
    const Page evaluation = page("quiz://latin/evaluate?right_answers=" + std::to_string(c.right) +
                                 "&no_of_answers=" + std::to_string(c.total));
    const std::string line = std::string("<p>Percentage right: ") + c.percentage + "<br/>Right answers: " +
                             std::to_string(c.right) + "<br/>Total answers: " + std::to_string(c.total) + "</p>";
    EXPECT_TRUE(shows(pageFromUTF8(line))) << line;
    EXPECT_TRUE(shows(pageFromUTF8(std::string("<font size=\"32\">") + c.grade + "</font>")));
    EXPECT_EQ(evaluation.images, c.trophy ? std::vector<std::string>({"imgfs:trophy.png"}) : std::vector<std::string>());
    EXPECT_EQ(evaluation.forms.at(0).action, "quiz://latin/choose");
    EXPECT_EQ(evaluation.forms.at(0).submit, "Choose another Latin quiz");
    // The button keeps the page's left margin.
    EXPECT_TRUE(shows(L"<div margin_left=\"20px\"><form method=\"GET\" action=\"quiz://latin/choose\">"));
  }
  EXPECT_TRUE(m_host.calls.empty());
}

// Back, Forward and a second answer to a question after going back count
// nothing; a run started anew on the same list counts again.
TEST_F(QuizPagesTest, AQuestionOfARunCountsOnce) {
  const std::string wrong = answerURL("1", "&choice=" + urlEncode(":VAPRI2S:"));
  const std::string right = answerURL("1", "&choice=" + urlEncode(":VAPRI1S:"));
  const std::wstring note = L"<p>This answer was not counted again.</p>";
  const struct {
    const std::string& url;
    bool fromHistory;
    std::vector<std::string> calls;
    const wchar_t* verdict;
    bool noted;
  } steps[] = {
      {wrong, false, {"RegisterAnswer(false)"}, L"Answer is not correct</font></b></p>\n\n", false},
      {wrong, true, {}, L"Answer is not correct</font></b></p>\n\n", false},  // Forward to it
      {right, false, {}, L"Answer is correct</font></b></p>\n\n", true},  // answered again
      {right, true, {}, L"Answer is correct</font></b></p>\n\n", true},
      {wrong, false, {}, L"Answer is not correct</font></b></p>\n\n", true},
  };
  std::wstring first;
  for (const auto& step : steps) {
    m_host.calls.clear();
    m_host.fromHistory = step.fromHistory;
    const Page answer = page(step.url);
    EXPECT_EQ(m_host.calls, step.calls) << step.url;
    EXPECT_TRUE(shows(step.verdict + std::wstring(step.noted ? note : L"<p margin_top"))) << m_markup;
    // The run's counts go on as the first answer left them.
    EXPECT_EQ(answer.forms.at(0).hidden.at("right_answers"), "4");
    EXPECT_EQ(answer.forms.at(0).hidden.at("no_of_answers"), "7");
    if (first.empty()) first = m_markup;
    if (&step == &steps[1]) {
      EXPECT_TRUE(m_markup == first);  // re-shown as it was
    }
  }
  EXPECT_EQ(m_host.answered, 1);
  EXPECT_EQ(m_host.points, -1);

  // Another question of the run counts; so does the first again once the
  // same list is started afresh, but not when its first page comes back
  // from the history.
  m_host.fromHistory = false;
  m_host.calls.clear();
  page(answerURL("1", "&choice=" + urlEncode(":VAPRI1S:"), "3 9 VAPRI.S"));
  EXPECT_EQ(m_host.calls, std::vector<std::string>({"PlaySound(correct_answer)", "RegisterAnswer(true)"}));
  const std::string start = questionURL("1 9 VAPRI.S", "&question_limit=all");
  for (bool fromHistory : {true, false}) {
    m_host.fromHistory = fromHistory;
    page(start);
    m_host.fromHistory = false;
    m_host.calls.clear();
    const Page answer = page(right);
    EXPECT_EQ(m_host.calls.size(), fromHistory ? 0u : 2u);
    EXPECT_EQ(shows(note), fromHistory);
    EXPECT_EQ(answer.forms.at(0).hidden.at("right_answers"), fromHistory ? "4" : "5");
  }
  EXPECT_EQ(m_host.answered, 3);
}

// Counts outside 0 .. 1,000,000, or more right answers than answers, are no
// run's: the error page, before anything is graded.
TEST_F(QuizPagesTest, CountsInTheAddressAreChecked) {
  const std::string array = "&quiz_kind=multiplechoice&question_array=1%20VAPRI.S";
  const std::string answer = array + "&question_image_number=1&choice=" + urlEncode(":VAPRI1S:");
  const struct {
    std::string url;
    bool served;
  } cases[] = {
      {"quiz://latin/evaluate?right_answers=9&no_of_answers=3", false},
      {"quiz://latin/evaluate?right_answers=0&no_of_answers=1000001", false},
      {"quiz://latin/evaluate?right_answers=0&no_of_answers=99999999999999999999", false},
      {"quiz://latin/evaluate?right_answers=-1&no_of_answers=3", false},
      {"quiz://latin/question?right_answers=2&no_of_answers=1" + array, false},
      {"quiz://latin/answer?right_answers=0&no_of_answers=2147483647" + answer, false},
      {"quiz://latin/answer?right_answers=18446744073709551617&no_of_answers=18446744073709551617" + answer, false},
      {"quiz://latin/answer?right_answers=999999&no_of_answers=1000000" + answer, true},
      {"quiz://latin/question?right_answers=0&no_of_answers=0000001000000" + array, true},
      {"quiz://latin/evaluate?right_answers=1000000&no_of_answers=1000000", true},
  };
  for (const auto& c : cases) {
    page(c.url);
    EXPECT_EQ(m_markup == pageFromUTF8(quiz_page_text::kErrorPage), !c.served) << c.url;
  }
  EXPECT_TRUE(shows(L"Percentage right: 100.00%<br/>Right answers: 1000000<br/>Total answers: 1000000"));
  EXPECT_EQ(m_host.calls, std::vector<std::string>({"PlaySound(correct_answer)", "RegisterAnswer(true)"}));
  // The answer after a million counts carries the counts on whole.
  const Page answered = page(cases[7].url);
  EXPECT_EQ(answered.forms.at(0).hidden.at("no_of_answers"), "1000001");
  // No answers at all: nothing to divide.
  page("quiz://latin/evaluate?right_answers=0&no_of_answers=0");
  EXPECT_TRUE(shows(L"<p>Percentage right: 0.00%<br/>Right answers: 0<br/>Total answers: 0</p>"));
  EXPECT_TRUE(shows(L"<font size=\"32\">F</font>"));
}

// Parameter values that would change markup if they were copied into it. ("?"
// and "=" pass the page view's encoding unchanged and end a value in the
// address grammar, so no value can hold them.)
TEST_F(QuizPagesTest, AddressTextNeverChangesTheMarkup) {
  const std::string hostile = "\"/><b x'1'>&amp;<[(.*)]+|\\";
  const std::string e = urlEncode(hostile);
  const std::string urls[] = {
      "quiz://latin/question?right_answers=0&no_of_answers=0&quiz_name=" + e + "&quiz_kind=" + e +
          "&question_limit=" + e + "&question_array=1%20VAPRI.S&slug=" + e,
      "quiz://latin/answer?right_answers=0&no_of_answers=0&quiz_name=" + e + "&quiz_kind=" + e +
          "&question_image_number=1&question_array=" + e + "&choice=" + urlEncode(":VAPRI1S:" + hostile),
  };
  for (const std::string& url : urls) {
    const Page p = page(url);
    ASSERT_EQ(p.forms.size(), 1u) << url;
    EXPECT_EQ(p.forms[0].hidden.at("quiz_name"), hostile);
    EXPECT_EQ(p.forms[0].hidden.at("quiz_kind"), hostile);
    EXPECT_EQ(p.images.size(), url.find("/answer") == std::string::npos ? 1u : 2u) << url;
  }
  EXPECT_EQ(page(urls[1]).forms[0].hidden.at("question_array"), hostile);
  EXPECT_TRUE(shows(L"Answer is not correct"));
  // A full-parsing value that is no value of its category ends in the
  // exception page, which shows it escaped, before anything is graded.
  m_host.calls.clear();
  const Page p = page("quiz://latin/answer?right_answers=0&no_of_answers=0&quiz_name=q&quiz_kind=fullparse"
                      "&question_image_number=1&question_array=V&voice=" + e);
  EXPECT_TRUE(p.forms.empty());
  EXPECT_EQ(p.text, "An exception occurred.strings['latin']['voice-\"'] not present.");
  EXPECT_TRUE(m_host.calls.empty());
  // A pattern that does not compile gives no question.
  page("quiz://latin/question?right_answers=0&no_of_answers=0&question_array=1%20VA(PRI");
  EXPECT_TRUE(shows(L"<h1>Sorry!</h1>\n<p>An error occurred.</p>\n</div></body></html>"));
  page("quiz://latin/question?right_answers=0&no_of_answers=0&question_array=1%20VAPRI.S|V[");
  EXPECT_TRUE(shows(L"<h1>Sorry!</h1>"));
}

// Follows a whole run through the pages' own forms, answering each question
// right or wrong as `rightAnswers` says, and returns the evaluation page.
class QuizRunTest : public QuizPagesTest {
 protected:
  std::string run(const std::string& kind, const std::vector<bool>& rightAnswers, const std::string& limit) {
    const Page start = page("quiz://latin/start?slug=amo");
    std::string url = start.forms.at(0).submission({{"quiz_kind", kind}, {"question_limit", limit}});
    for (bool right : rightAnswers) {
      const Page question = page(url);
      const Form& form = question.forms.at(0);
      const std::string id = form.hidden.at("question_image_number");
      const std::string analysis = getImageTagList("latin", id).front();  // ":VAPRI1S:"
      std::map<std::string, std::string> answer;
      if (kind == "fullparse") {
        const std::string fields = analysis.substr(2, analysis.size() - 3);
        const std::pair<const char*, int> layout[] = {{"voice", 1}, {"tense", 2}, {"mood", 1}, {"person", 1}, {"number", 1}};
        std::size_t at = 0;
        for (int i = 0; i < 5; ++i) {
          const std::string value = fields.substr(at, layout[i].second);
          // A wrong answer names another person.
          answer[layout[i].first] = right || i != 3 ? value : (value == "2" ? "3" : "2");
          at += layout[i].second;
        }
      } else {
        const page_markup::Choice* choice = form.choice("choice");
        for (const auto& option : choice->options) {
          if ((option.value == analysis) == right) answer["choice"] = option.value;
        }
      }
      m_host.calls.clear();
      const Page answerPage = page(form.submission(answer));
      EXPECT_EQ(m_host.calls.size(), right ? 2u : 1u);
      EXPECT_EQ(m_host.calls.front() == "PlaySound(correct_answer)", right);
      url = answerPage.forms.at(0).submission({});
    }
    EXPECT_EQ(url.find("quiz://latin/evaluate?"), 0u) << url;
    page(url);
    return url;
  }
};

TEST_F(QuizRunTest, MultipleChoiceRun) {
  run("multiplechoice", {true, false, true}, "all");
  EXPECT_TRUE(shows(L"<p>Percentage right: 66.66%<br/>Right answers: 2<br/>Total answers: 3</p>"));
  EXPECT_TRUE(shows(L"<font size=\"32\">D</font>"));
  EXPECT_EQ(m_host.points, 5);
  EXPECT_EQ(m_host.answered, 3);
  EXPECT_TRUE(shows(pageFromUTF8(makeScoreBox("Correct", "66.6%&#160;(2&#160;of&#160;3)", 2))));
}

TEST_F(QuizRunTest, FullParsingRunWithALimit) {
  run("fullparse", {true, true}, "2");
  EXPECT_TRUE(shows(L"<p>Percentage right: 100.00%<br/>Right answers: 2<br/>Total answers: 2</p>"));
  EXPECT_TRUE(shows(L"<font size=\"32\">A+</font>"));
  EXPECT_TRUE(shows(L"imgfs:trophy.png"));
  run("fullparse", {false, true, false}, "all");
  EXPECT_TRUE(shows(L"<p>Percentage right: 33.33%<br/>Right answers: 1<br/>Total answers: 3</p>"));
  EXPECT_EQ(m_host.answered, 5);
  EXPECT_EQ(m_host.points, 3 * 3 - 2);
}

}  // namespace
