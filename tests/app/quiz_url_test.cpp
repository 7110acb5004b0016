// Quiz addresses: percent-encoding, the address grammar and the dispatcher's
// error pages.
#include <gtest/gtest.h>

#include <string>

#include "content_fixture.h"
#include "page_markup.h"
#include "quiz_content.h"
#include "quiz_url.h"
#include "recording_host.h"

namespace {

using content_fixture::ContentTest;

// Checks how quiz addresses are encoded, taken apart and turned into pages. The encoding and
// anchor tests call plain string functions and need no content. The dispatcher tests load the
// fixture's content, pass whole addresses to getQuizPage and compare the returned page text
// exactly. There a bad address or a failing lookup has to come back as a page, not as an
// exception.
TEST(QuizURLTest, PercentEncoding) {
  const struct {
    std::string text, encoded, decoded;
  } cases[] = {
      {" ", "%20", " "},
      {"x&y=z", "x%26y=z", "x&y=z"},
      {"\xc3\xa9", "%c3%a9", "\xc3\xa9"},
      {"%41%2f", "%2541%252f", "A/"},
      {"x+y", "x%2by", "x+y"},
      {"ab%", "ab%25", std::string("ab\0", 3)},
      {"%zz", "%25zz", std::string("\0", 1)},
      {"%4", "%254", "\x04"},
      {"?=~\x7f", "?=~%7f", "?=~\x7f"},
      {"", "", ""},
  };
  // Both functions get the raw text, so the decoded column is not the reverse of the encoded one.
  // A percent sign without valid hex digits decodes to a NUL byte, which is why those rows give
  // the string length explicitly.
  for (const auto& c : cases) {
    EXPECT_EQ(urlEncode(c.text), c.encoded) << c.text;
    EXPECT_EQ(urlDecode(c.text), c.decoded) << c.text;
    // The round trip holds because the percent sign itself is encoded: "%4" becomes "%254", which
    // decodes to "%4" again.
    EXPECT_EQ(urlDecode(urlEncode(c.text)), c.text);
  }
  // The encoder writes lower-case hex digits, but the decoder has to take upper-case ones too.
  EXPECT_EQ(urlDecode("%C3%A9%2F"), "\xc3\xa9/");
}

TEST(QuizURLTest, Anchors) {
  EXPECT_EQ(getQuizURLAnchor("quiz://latin/choose?slug=x#top"), L"top");
  EXPECT_EQ(getQuizURLAnchor("quiz://latin/choose#"), L"");
  EXPECT_EQ(getQuizURLAnchor("quiz://latin/choose"), L"");
  // The anchor starts after the first # and ends at the second, and its UTF-8 bytes c3 a9 become
  // one wide character.
  EXPECT_EQ(getQuizURLAnchor("quiz://latin/choose#a%c3%a9b#c"), L"a\u00e9b");
}

class QuizDispatchTest : public ContentTest {
 protected:
  // The host installs itself when constructed and removes itself when destroyed, so it is in place
  // before SetUp runs and until after TearDown.
  RecordingHost m_host;
};

const std::wstring kErrorPage =
    L"<?xml version='1.0' encoding='utf-8' ?><html><body padding=\"10\" font-face=\"Open Sans\">An error "
    L"occurred.</body></html>";

// The message goes in as it stands, so callers pass it already escaped, as with fr&lt;e&gt;nch
// below.
std::wstring exceptionPage(const std::wstring& message) {
  return L"<?xml version='1.0' encoding='utf-8' ?><html><body padding=\"10\" font-face=\"Open Sans\">An "
         L"exception occurred.<br/>" + message + L"</body></html>";
}

TEST_F(QuizDispatchTest, Addresses) {
  const std::wstring chooser = getQuizPage("quiz://latin/choose");
  const std::wstring verbs = getQuizPage("quiz://latin/choose?slug=verbs");
  const std::wstring startNouns = getQuizPage("quiz://latin/start?slug=nouns");
  // These marks prove that the three reference pages are real ones; otherwise two equal error
  // pages could satisfy the comparisons below.
  ASSERT_NE(chooser.find(L"Overview"), std::wstring::npos);
  ASSERT_NE(verbs.find(L">Verbs</font></h2>"), std::wstring::npos);
  ASSERT_NE(startNouns.find(L"value=\"Nouns\""), std::wstring::npos);
  const std::wstring sorry =
      L"<?xml version='1.0' encoding='utf-8' ?><html><body padding=\"10\" font-face=\"Open Sans\"><h1>Sorry!</h1>"
      L"<p>An error occurred.</p></body></html>";
  const struct {
    const char* rest;
    std::wstring page;
  } cases[] = {
      {"latin/choose/", chooser},
      {"latin//choose", chooser},
      {"latin/choose/extra", chooser},
      {"latin/choose#", chooser},
      {"latin/choose?slug=verbs#top", verbs},
      {"latin/choose?slug=&x=1", chooser},
      {"latin/choose?slug=nix", sorry},
      {"latin", kErrorPage},
      {"latin/", kErrorPage},
      {"/choose", kErrorPage},
      {"", kErrorPage},
      {"latin/Choose", kErrorPage},
      {"latin/start?slug", sorry},
      {"latin/start?slug=", sorry},
      {"latin/start?slug=nix", sorry},
      {"french/choose", exceptionPage(L"Quizzes not found for Language 'french'.")},
      {"fr<e>nch/evaluate?right_answers=1&no_of_answers=2",
       exceptionPage(L"Quizzes not found for Language 'fr&lt;e&gt;nch'.")},
      // Cut off or hand-made quiz states.
      {"latin/question", kErrorPage},
      {"latin/question?right_answers=0&no_of_answers=0", kErrorPage},
      {"latin/question?right_answers=x&no_of_answers=0&question_array=1+V", kErrorPage},
      {"latin/answer?right_answers=0&no_of_answers=0&question_array=V&question_image_number=1x", kErrorPage},
      {"latin/answer?right_answers=0&no_of_answers=0&question_array=V&question_image_number=1", kErrorPage},
      {"latin/evaluate?right_answers=-1&no_of_answers=2", kErrorPage},
      {"latin/evaluate", kErrorPage},
      // An id that names no form.
      {"latin/question?right_answers=0&no_of_answers=0&question_array=77%20V......",
       exceptionPage(L"imagelist['latin']['images'] does not have id '77'")},
      {"latin/answer?right_answers=0&no_of_answers=0&question_array=V&question_image_number=77&choice=x",
       exceptionPage(L"imagelist['latin']['images'] does not have id '77'")},
      // No question left in the list.
      {"latin/question?right_answers=0&no_of_answers=0&question_array=V......", kErrorPage},
  };
  // Comparing with == inside EXPECT_TRUE makes a failure print the address instead of two whole
  // pages.
  for (const auto& c : cases) {
    const std::wstring page = getQuizPage(std::string("quiz://") + c.rest);
    EXPECT_TRUE(page == c.page) << c.rest;
    EXPECT_NO_THROW(page_markup::read(page)) << c.rest;
  }
  // The answer and evaluate addresses above all fail, and none of them may have registered an
  // answer or played a sound on the way.
  EXPECT_TRUE(m_host.calls.empty());
}

TEST_F(QuizDispatchTest, ParametersTakeTheirFirstValueAndUndecodedNames) {
  // The generator is a global function pointer. The checks below are EXPECTs, which do not leave
  // the test, so the line that restores it is reached even after a mismatch.
  int (*saved)(int) = questionOrderRandom;
  questionOrderRandom = [](int) { return 0; };  // the same question order every time
  // The start page shows the quiz named by the first slug.
  EXPECT_TRUE(getQuizPage("quiz://latin/start?slug=nouns&slug=verbs") ==
              getQuizPage("quiz://latin/start?&&slug=nouns&&"));
  // The value stops at the second equals sign, leaving nouns.
  EXPECT_TRUE(getQuizPage("quiz://latin/start?slug=nouns=verbs") == getQuizPage("quiz://latin/start?slug=nouns"));
  // Names are compared as written, so slug%3d is not slug and the page is the one for no slug at
  // all.
  EXPECT_TRUE(getQuizPage("quiz://latin/start?slug%3d=nouns") == getQuizPage("quiz://latin/start"));
  // Values are decoded: %6f is o and %73 is s, which gives nouns.
  EXPECT_TRUE(getQuizPage("quiz://latin/start?slug=n%6fun%73") == getQuizPage("quiz://latin/start?slug=nouns"));
  questionOrderRandom = saved;
}

TEST_F(QuizDispatchTest, ExceptionsOfPageBuildingBecomePages) {
  withoutContent();
  EXPECT_TRUE(getQuizPage("quiz://latin/choose") == exceptionPage(L"VRMEnv not initialized."));
  // This document has quizzes for latin but no image list, so the failure comes from looking up
  // the form with id 1.
  useDocument(R"({ "latin" : { "quizzes" : { "latin" : [ { "type" : "exercise_container",
      "anchor" : "a<b", "description" : "x", "content" : [] } ] } } })");
  // The message names the missing image list, escaped.
  EXPECT_TRUE(getQuizPage("quiz://latin/question?right_answers=0&no_of_answers=0&question_array=1%20V") ==
              exceptionPage(L"Image list not found for Language 'latin'."));
}

}  // namespace
