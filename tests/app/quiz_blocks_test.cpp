// The building blocks of the quiz pages.
#include <gtest/gtest.h>

#include <string>

#include "content_fixture.h"
#include "page_markup.h"
#include "quiz_blocks.h"
#include "recording_host.h"

namespace {

using content_fixture::ContentTest;

// Checks the pieces of markup that quiz pages are put together from, together with the grading,
// rounding and window-width rules behind them. Small pieces are compared with their exact text;
// the large boxes and the navigation bar are also run through the page_markup reader, which throws
// on markup the parser refuses. The score tables and the window size take their input from a
// RecordingHost that lives for the length of a test, so a test sets the host's fields first and
// calls the builder afterwards. Only the lemma image tests need content installed.
TEST(QuizBlocksTest, EscapeHTML) {
  EXPECT_EQ(escapeHTML(""), "");
  // Single quotes and bytes from 128 on pass through unchanged.
  EXPECT_EQ(escapeHTML("plain 'text' \xc3\xa9"), "plain 'text' \xc3\xa9");
  // The ampersands of the new entities must not be escaped again: "<" becomes "&lt;", not
  // "&amp;lt;".
  EXPECT_EQ(escapeHTML("a<b>\"c\"&d"), "a&lt;b&gt;&quot;c&quot;&amp;d");
}

// Delimiters come back as pieces of their own, so joining the pieces gives the input again. Empty
// text yields one empty piece, but no empty piece appears between or after delimiters.
TEST(QuizBlocksTest, SplitKeepingDelimiters) {
  typedef std::list<std::string> Pieces;
  const std::set<std::string> lemma = {"<lemmaimg ", ">"};
  EXPECT_EQ(splitKeepingDelimiters("", lemma), Pieces({""}));
  EXPECT_EQ(splitKeepingDelimiters("no delimiter", lemma), Pieces({"no delimiter"}));
  // The last ">" is split off although no "<lemmaimg " opened it; pairing the two is left to the
  // caller.
  EXPECT_EQ(splitKeepingDelimiters("a<lemmaimg amo>b>", lemma),
            Pieces({"a", "<lemmaimg ", "amo", ">", "b", ">"}));
  EXPECT_EQ(splitKeepingDelimiters(">>", lemma), Pieces({">", ">"}));
  // The delimiter met first (the smaller text) keeps a shared start.
  EXPECT_EQ(splitKeepingDelimiters("abc", {"ab", "abc"}), Pieces({"ab", "c"}));
  // Matches do not overlap: the first "aa" is used up, and the single "a" left over is plain text.
  EXPECT_EQ(splitKeepingDelimiters("aaa", {"aa"}), Pieces({"aa", "a"}));
}

// Uses the content fixture because a lemma's name is looked up in the installed document to get
// the id in the image address.
class LemmaImagesTest : public ContentTest {};

TEST_F(LemmaImagesTest, Expansion) {
  struct Case {
    const char* language;
    const char* text;
    const char* expanded;
    const char* diagnostics;
  };
  // "rosa" belongs to both 10001 and 10002, and the lower id is the one used. An unknown name such
  // as "nix" still yields an image, that of lemma 10000, along with a message on stderr.
  const Case cases[] = {
      {"latin", "", "", ""},
      {"latin", "a > b", "a > b", ""},
      {"latin", "Verbs like <lemmaimg amo>!",
       "Verbs like <img src=\"imgfs:latin/10000/small\" descent=\"8\"/>!", ""},
      {"latin", "<lemmaimg rosa>", "<img src=\"imgfs:latin/10001/small\" descent=\"8\"/>", ""},
      {"latin", "<lemmaimg nix>", "<img src=\"imgfs:latin/10000/small\" descent=\"8\"/>",
       "QZ301: Could not find lemma 'nix'\n"},
      // A second lemma image in the closing place: the first is dropped, the
      // text behind the second stays plain.
      {"latin", "x<lemmaimg amo<lemmaimg rosa>y", "xrosa>y",
       "QZ300: For the instring below, could not find lemma!\nx<lemmaimg amo<lemmaimg rosa>y\n"
       "QZ302: lemma = 'amo', end_bracket = '<lemmaimg '\n"},
      // Cut off at the end.
      {"latin", "x<lemmaimg amo", "x",
       "QZ300: For the instring below, could not find lemma!\nx<lemmaimg amo\n"
       "QZ302: lemma = 'amo', end_bracket = ''\n"},
  };
  for (const Case& c : cases) {
    // Capturing has to start before the call and is ended by GetCapturedStderr, so each case sees
    // only its own messages. The empty strings in the table therefore also check that ordinary
    // text produces no message.
    testing::internal::CaptureStderr();
    const std::string expanded = expandLemmaImages(c.language, c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.diagnostics) << c.text;
    EXPECT_EQ(expanded, c.expanded) << c.text;
  }
}

// The descent depends on the language and on the image size. A name that is not recognized, here
// "Latin" with a capital, gets 10 for both sizes.
TEST(QuizBlocksTest, Descents) {
  const struct {
    const char* language;
    const char* large;
    const char* small;
  } cases[] = {{"hebrew", "26", "11"}, {"greek", "18", "7"},   {"spanish", "23", "8"}, {"italian", "23", "8"},
               {"latin", "23", "8"},   {"aramaic", "26", "11"}, {"Latin", "10", "10"}};
  for (const auto& c : cases) {
    EXPECT_EQ(getLemmaImageDescent(c.language, true), c.large);
    EXPECT_EQ(getLemmaImageDescent(c.language, false), c.small);
  }
}

TEST(QuizBlocksTest, Grades) {
  const char* const kTryAgain = "Practice makes perfect. Why not try again?";
  const char* const kYouCan = "Practice makes perfect. Why not try again? You know you can do it!";
  const struct {
    int right, total;
    const char* grade;
    bool top;
    // The pairs sit close to the grade limits: 24 of 25 is 96 percent and earns "A+", 95 percent
    // only "A"; 9 of 10 is exactly 90 and still "A", 89 is "B". A total of zero gives "F" instead
    // of a division by zero. Messages are coarser than grades, with "C" and "D" sharing one.
    const char* message;
  } cases[] = {
      {0, 0, "F", false, kYouCan},     {24, 25, "A+", true, "Excellent!"}, {95, 100, "A", false, "Excellent!"},
      {9, 10, "A", false, "Excellent!"}, {89, 100, "B", false, "Well done!"}, {79, 100, "C", false, kTryAgain},
      {69, 100, "D", false, kTryAgain}, {2, 3, "D", false, kTryAgain},     {59, 100, "F", false, kYouCan},
      {1, 3, "F", false, kYouCan},
  };
  for (const auto& c : cases) {
    const Grade g = gradeFromPercentage(c.right, c.total);
    EXPECT_EQ(g.grade, c.grade) << c.right << "/" << c.total;
    EXPECT_EQ(g.top, c.top) << c.right << "/" << c.total;
    EXPECT_EQ(g.message, c.message) << c.right << "/" << c.total;
  }
}

// Colour 2 sets the background of all three cells to "#f07033". The outer two cells hold only a
// no-break space and pad the label and value by 10 on either side.
TEST(QuizBlocksTest, ScoreBox) {
  EXPECT_EQ(makeScoreBox("Score", "12", 2),
            "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" align=\"center\"><tr>"
            "<td width=\"10\" bgcolor=\"#f07033\" cellspacing=\"0\" cellpadding=\"0\"><font color=\"#24356a\" "
            "size=\"-2\">&#160;</font></td>"
            "<td bgcolor=\"#f07033\" cellspacing=\"0\" cellpadding=\"0\"><font color=\"#24356a\" size=\"-2\">Score"
            "</font>&#160;<font color=\"#24356a\" size=\"-2\">12</font></td>"
            "<td width=\"10\" bgcolor=\"#f07033\" cellspacing=\"0\" cellpadding=\"0\"><font color=\"#24356a\" "
            "size=\"-2\">&#160;</font></td></tr></table>");
}

TEST(QuizBlocksTest, ScoreTableColoursAndCounts) {
  // The table builders take no host argument; the counts set on this object reach them through the
  // application's current host.
  RecordingHost host;
  const struct {
    int answered, right;
    const char* percentage;  // rounded down: 100 only when every answer was right
    // The limits show in neighbouring cases: 90.0 gives 0 and 89.9 gives 1, 75.0 still gives 1,
    // 50.0 gives 2 and 49.9 gives 3. With nothing answered the text is "0.0" and the colour 0, not
    // the colour of a bad result.
    int colour;              // of the Correct box
  } cases[] = {{0, 0, "0.0", 0},        {10, 9, "90.0", 0},         {1000, 899, "89.9", 1},
               {4, 3, "75.0", 1},       {2, 1, "50.0", 2},          {1000, 499, "49.9", 3},
               {3, 2, "66.6", 2},       {1000, 999, "99.9", 0},     {1000000, 999999, "99.9", 0},
               {1000, 1000, "100.0", 0}};
  for (const auto& c : cases) {
    host.answered = c.answered;
    host.rightAnswers = c.right;
    const std::string table = makeScoreTable(false, 4);
    // The percentage is cut after one decimal, not rounded: 2 of 3 is 66.66... and reads "66.6",
    // and 999999 of 1000000 reads "99.9".
    const std::string value = std::string(c.percentage) + "%&#160;(" + std::to_string(c.right) +
                              "&#160;of&#160;" + std::to_string(c.answered) + ")";
    EXPECT_NE(table.find(makeScoreBox("Correct", value, c.colour)), std::string::npos) << value;
    const std::string large = makeLargeScoreTable(false, 4);
    // The large table breaks the line between the percentage and the counts, where the small one
    // has a no-break space.
    EXPECT_NE(large.find(std::string(c.percentage) + "%<br/>("), std::string::npos) << value;
  }
  // Five right out of seven is 71.42... percent, shown as "71.4" in colour 2, and the Incorrect
  // box gets 7 - 5 = 2. Negative points are printed with their sign.
  host.points = -2;
  host.answered = 7;
  host.rightAnswers = 5;
  const std::string table = makeScoreTable(false, 4);
  // The boxes come from makeScoreBox, whose own markup is pinned above, so this comparison is
  // about their order and the table around them.
  EXPECT_EQ(table,
            "<p margin_top=\"0\" padding_bottom=\"10px\" margin_bottom=\"10px\"align=\"right\">"
            "<table border=\"0\" cellspacing=\"5px\" cellpadding=\"10px\" inline=\"true\"><tr border_left=\"1px "
            "solid #24356a\" border_bottom=\"1px solid #24356a\" >"
            "<td valign=\"top\">" + makeScoreBox("Score", "-2", 3) + "</td>"
            "<td valign=\"top\">" + makeScoreBox("Correct", "71.4%&#160;(5&#160;of&#160;7)", 2) + "</td>"
            "<td valign=\"top\">" + makeScoreBox("Remaining", "4", 0) + "</td>"
            "<td valign=\"top\">" + makeScoreBox("Incorrect", "2", 0) + "</td></tr></table></p>");
  // The first argument decides the colour of the Score box: 0 for true, 3 for false, whatever the
  // points are.
  EXPECT_NE(makeScoreTable(true, 0).find(makeScoreBox("Score", "-2", 0)), std::string::npos);
}

TEST(QuizBlocksTest, MainFrameClientSize) {
  int width = 0, height = 0;
  // Called before a host exists: both sizes fall back to 15, which also counts as narrow.
  getMainFrameClientSize(width, height);
  EXPECT_EQ(width, 15);
  EXPECT_EQ(height, 15);
  EXPECT_TRUE(isMainFrameNarrow());  // no main window
  RecordingHost host;
  const struct {
    int width;
    // The limit is 750 itself: that width is not narrow, 749 is.
    bool narrow;
  } cases[] = {{1020, false}, {750, false}, {749, true}, {0, true}};
  for (const auto& c : cases) {
    host.clientWidth = c.width;
    host.clientHeight = 480;
    getMainFrameClientSize(width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(isMainFrameNarrow(), c.narrow) << c.width;
  }
}

TEST(QuizBlocksTest, LargeScoreBoxIsARoundedRectangleOfItsColour) {
  const std::string box = makeLargeScoreBox("Score", "12", 3);
  // The box is a fragment, so it is wrapped into a full document for the parser. An unclosed tag
  // would make the read throw and fail the test.
  const page_markup::Page page = page_markup::read(
      pageFromUTF8("<?xml version='1.0' encoding='utf-8'?><html><body>" + box + "</body></html>"));
  // Eight images in reading order; the middle of the rectangle is a coloured cell, not a picture.
  const std::vector<std::string> pieces = {"top-left", "top-middle", "top-right", "left",
                                           "right", "bottom-left", "bottom-middle", "bottom-right"};
  // Stops the test on a different count, since the loop below indexes both lists together.
  ASSERT_EQ(page.images.size(), pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i)
    EXPECT_EQ(page.images[i], "imgfs:rounded-rectangle-dropshadow-red-" + pieces[i] + ".png");
  EXPECT_NE(page.text.find("Score"), std::string::npos) << page.text;
  EXPECT_NE(page.text.find("12"), std::string::npos) << page.text;
  // Position 0 means that the box begins with this table tag.
  EXPECT_EQ(box.find("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" align=\"center\" "
                     "width=\"120\">"),
            0u);
  EXPECT_NE(box.find("<td width=\"93\" bgcolor=\"#a04033\""), std::string::npos) << box;
  EXPECT_NE(box.find("<font color=\"#ffffff\" size=\"+1\">Score</font><br/><font "
                     "color=\"#ffffff\" size=\"+2\">12</font>"),
            std::string::npos)
      << box;
  // Colours outside 0-3 are green, as in the smaller box.
  EXPECT_NE(makeLargeScoreBox("a", "b", 7).find("dropshadow-green-top-left"), std::string::npos);
}

TEST(QuizBlocksTest, LargeScoreTableShowsTheRunningScore) {
  RecordingHost host;
  host.points = 30;
  host.answered = 7;
  host.rightAnswers = 5;
  const std::string table = makeLargeScoreTable(true, 3);
  const page_markup::Page page = page_markup::read(
      pageFromUTF8("<?xml version='1.0' encoding='utf-8'?><html><body>" + table + "</body></html>"));
  ASSERT_FALSE(page.images.empty());
  EXPECT_EQ(page.images.front(), "imgfs:horzdivider.png");
  // One divider plus four boxes of eight border images each, 33 in all.
  EXPECT_EQ(page.images.size(), 1u + 4 * 8);
  for (const std::string& box :
       {makeLargeScoreBox("Score", "30", 0), makeLargeScoreBox("% Right", "71.4%<br/>(5 of 7)", 2),
        makeLargeScoreBox("Left", "3", 0), makeLargeScoreBox("Wrong", "2", 0)})
    EXPECT_NE(table.find(box), std::string::npos) << box;
  // Score before % Right in the first row, Left before Wrong in the second.
  EXPECT_LT(table.find(">Score<"), table.find(">% Right<"));
  // The searches around this compare positions only. A missing label would give npos, which is
  // larger than any position and could pass as "later", so the search for the complete boxes above
  // has to come first.
  const std::string secondRow = "</tr><tr><td valign=\"top\">";
  EXPECT_LT(table.find(">% Right<"), table.find(secondRow));
  EXPECT_LT(table.find(secondRow), table.find(">Left<"));
  EXPECT_LT(table.find(">Left<"), table.find(">Wrong<"));
  // With false as the first argument the Score box turns from colour 0 to 3, as in the small
  // table.
  EXPECT_NE(makeLargeScoreTable(false, 3).find(makeLargeScoreBox("Score", "30", 3)),
            std::string::npos);
}

TEST(QuizBlocksTest, NavigationBarAndLineBreaks) {
  const page_markup::Page latin = page_markup::read(
      L"<?xml version='1.0' encoding='utf-8'?><html><body>" + makeNavigationBar("latin") +
      L"</body></html>");
  EXPECT_EQ(latin.images, (std::vector<std::string>{"imgfs:home.png", "imgfs:latin.png"}));
  EXPECT_EQ(makeNavigationBar("latin"),
            L"<p align=\"right\"><a href=\"home:\"><img src=\"imgfs:home.png\" alt=\"Home\" "
            L"border=\"0\"/></a><a href=\"quiz://latin/choose\"><img src=\"imgfs:latin.png\" "
            L"alt=\"Choose another Latin quiz\" border=\"0\"/></a></p>");
  EXPECT_NE(makeNavigationBar("greek").find(L"imgfs:alpha.png"), std::wstring::npos);
  // An unknown language still gets a bar, with an image address that has no file name.
  EXPECT_NE(makeNavigationBar("klingon").find(L"src=\"imgfs:\""), std::wstring::npos);

  EXPECT_EQ(makeLineBreaks(3), L"<br/>\n<br/>\n<br/>\n");
  EXPECT_EQ(makeLineBreaks(0), L"");
  // A negative count is treated like zero.
  EXPECT_EQ(makeLineBreaks(-2), L"");
}

}  // namespace
