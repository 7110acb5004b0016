/*
 * Makes the HTML pieces that quiz pages are put together from: escaped text, lemma images, score
 * boxes and the navigation bar, along with grades and percentages. The score tables read the
 * running counts from the current QuizHost and show zeros when there is none, while grading and
 * percentage formatting depend on their arguments alone. Text with lemma tags is first cut at its
 * delimiters, then each lemma is looked up and replaced by an image. Colours travel as indexes
 * from 0 to 3 into two parallel tables.
 */
#include "quiz_blocks.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <vector>

#include <utility>

#include "quiz_content.h"
#include "quiz_host.h"
#include "quiz_url.h"
#include "tags.h"

namespace {

// The blank belongs to the delimiter, so the piece after it starts with the lemma itself.
const char kLemmaImage[] = "<lemmaimg ";

struct ScoreColour {
  const char* background;
  const char* text;
};
// The order runs from good to bad and must match kScoreColourNames, because one index is used for
// both.
const ScoreColour kScoreColours[] = {
    {"#40a033", "#ffffff"},  // green
    {"#ffffa0", "#24356a"},  // yellow
    {"#f07033", "#24356a"},  // orange
    {"#a04033", "#ffffff"},  // red
};
// Their names, as the larger score box's images carry them.
const char* const kScoreColourNames[] = {"green", "yellow", "orange", "red"};

const std::pair<const char*, const char*> kFlagImages[] = {
    {"hebrew", "aleph.png"},    {"greek", "alpha.png"}, {"spanish", "nunio.png"},
    {"italian", "italian.png"}, {"latin", "latin.png"}, {"aramaic", "aramaic.png"}};

// The pattern must take one string and then two ints. snprintf cuts the result at 127 characters,
// well above what the score patterns below need.
std::string format(const char* pattern, const std::string& a, int b, int c) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, pattern, a.c_str(), b, c);
  return buffer;
}

std::string decimal(std::int32_t n) { return std::to_string(n); }

}  // namespace

// Works on single characters, so an entity written here is not escaped again within the call; a
// second call would turn "&lt;" into "&amp;lt;". The apostrophe passes unchanged, so attribute
// values made with this need double quotes around them.
std::string escapeHTML(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::list<std::string> splitKeepingDelimiters(const std::string& text,
                                              const std::set<std::string>& delimiters) {
  // The set is sorted, so where two delimiters start at the same place the shorter prefix is met
  // first and wins: "<" keeps the place against "<b".
  std::map<std::size_t, std::string> occurrences;  // by start; the first delimiter met keeps it
  for (const std::string& delimiter : delimiters) {
    if (delimiter.empty()) continue;
    // The search goes on behind the whole match, so a delimiter never overlaps itself: "aaa" cut
    // at "aa" gives "aa" and "a".
    for (std::size_t at = text.find(delimiter); at != std::string::npos;
         at = text.find(delimiter, at + delimiter.size())) {
      occurrences.emplace(at, delimiter);
    }
  }
  // Without a match the text comes back as one piece, even when it is empty.
  if (occurrences.empty()) return {text};
  std::list<std::string> pieces;
  std::size_t cursor = 0;
  for (const auto& occurrence : occurrences) {
    // With the delimiters "ab" and "bc", the text "abc" gives "ab" and "c": the "bc" starts at 1,
    // before the cursor at 2.
    if (occurrence.first < cursor) continue;  // inside a delimiter already cut out
    if (occurrence.first > cursor) pieces.push_back(text.substr(cursor, occurrence.first - cursor));
    pieces.push_back(occurrence.second);
    cursor = occurrence.first + occurrence.second.size();
  }
  if (cursor < text.size()) pieces.push_back(text.substr(cursor));
  return pieces;
}

// The text "a <lemmaimg x>b" is cut into "a ", "<lemmaimg ", "x", ">" and "b"; the middle three
// become one image. A ">" outside a lemma tag is a piece of its own and is copied like other text.
std::string expandLemmaImages(const std::string& language, const std::string& text) {
  const std::list<std::string> split = splitKeepingDelimiters(text, {kLemmaImage, ">"});
  const std::vector<std::string> pieces(split.begin(), split.end());
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i] != kLemmaImage) {
      out += pieces[i];
      continue;
    }
    // The lemma and the closing piece; a lemma image cut off at the end has
    // neither and counts as unclosed.
    const std::string lemma = i + 1 < pieces.size() ? pieces[i + 1] : std::string();
    const std::string end = i + 2 < pieces.size() ? pieces[i + 2] : std::string();
    // Passes over the lemma and the closing piece, and the loop's own step then leaves the tag.
    // This happens before the check, so an unclosed tag puts none of these pieces into the output.
    i += 2;
    if (end != ">") {
      std::cerr << "QZ300: For the instring below, could not find lemma!\n" << text << '\n'
                << "QZ302: lemma = '" << lemma << "', end_bracket = '" << end << "'" << std::endl;
      continue;
    }
    std::string id = findLemmaId(language, lemma);
    // An unknown lemma is reported but does not stop the page: the image with this fixed id takes
    // its place.
    if (id.empty()) {
      id = "10000";
      std::cerr << "QZ301: Could not find lemma '" << lemma << "'" << std::endl;
    }
    out += "<img src=\"imgfs:" + language + "/" + id + "/small\" descent=\"" +
           getLemmaImageDescent(language, false) + "\"/>";
  }
  return out;
}

// The value has to suit the size of the image it is written beside, so pass the size actually
// shown. A language not listed gets 10 for both sizes.
std::string getLemmaImageDescent(const std::string& language, bool large) {
  if (language == "hebrew" || language == "aramaic") return large ? "26" : "11";
  if (language == "greek") return large ? "18" : "7";
  if (language == "spanish" || language == "italian" || language == "latin") return large ? "23" : "8";
  return "10";
}

Grade gradeFromPercentage(std::int32_t right, std::int32_t total) {
  const char* const kTryAgain = "Practice makes perfect. Why not try again?";
  const char* const kYouCan = "Practice makes perfect. Why not try again? You know you can do it!";
  // Must come before the division; a quiz without answers gets the lowest grade.
  if (total == 0) return {"F", false, kYouCan};
  // The division drops the fraction, so a limit has to be reached in full: 179 of 200 is 89.5,
  // counts as 89 and gives B. The product is made in 64 bits because right * 100 can exceed 32.
  const std::int64_t p = static_cast<std::int64_t>(right) * 100 / total;
  if (p >= 96) return {"A+", true, "Excellent!"};
  if (p >= 90) return {"A", false, "Excellent!"};
  if (p >= 80) return {"B", false, "Well done!"};
  if (p >= 70) return {"C", false, kTryAgain};
  if (p >= 60) return {"D", false, kTryAgain};
  return {"F", false, kYouCan};
}

// Counts in whole tenths or hundredths of a percent, so no floating-point rounding can lift the
// result: 2 of 3 is 2000 / 3 = 666 tenths, shown as "66.6". A value of decimals other than 1 is
// treated as 2, and a total of 0 gives zero.
std::string percentageRoundedDown(std::int32_t right, std::int32_t total, int decimals) {
  const std::int64_t unit = decimals == 1 ? 10 : 100;
  std::int64_t units = 0;  // of 1 / unit percent, rounded towards minus infinity
  if (total != 0) {
    std::int64_t numerator = static_cast<std::int64_t>(right) * 100 * unit;
    std::int64_t denominator = total;
    // Moves the sign to the numerator, which the test for negative results below relies on.
    if (denominator < 0) {
      numerator = -numerator;
      denominator = -denominator;
    }
    units = numerator / denominator;
    // C++ division rounds towards zero, which is up for a negative result: -1 of 3 gives -333 with
    // a remainder, corrected to -334 and shown as "-33.4".
    if (numerator % denominator != 0 && numerator < 0) --units;
  }
  // The sign is printed on its own because the whole part may be 0: -5 tenths must read "-0.5".
  const std::int64_t magnitude = units < 0 ? -units : units;
  char buffer[64];
  // The width given by the star keeps leading zeros of the fraction: 905 hundredths read "9.05",
  // not "9.5".
  std::snprintf(buffer, sizeof buffer, "%s%lld.%0*lld", units < 0 ? "-" : "",
                static_cast<long long>(magnitude / unit), decimals == 1 ? 1 : 2,
                static_cast<long long>(magnitude % unit));
  return buffer;
}

// The colour of the percentage box: green with no answers yet.
static int percentageColour(double percentage, std::int32_t answered) {
  // Each limit belongs to the better colour: 90 is green, 75 yellow, 50 orange and 49.9 red.
  if (percentage >= 90.0 || answered == 0) return 0;
  if (percentage >= 75.0) return 1;
  if (percentage >= 50.0) return 2;
  return 3;
}

// Label and value go in as HTML, since callers pass entities in them; plain text must be escaped
// beforehand. A colour outside 0 to 3 falls back to 0, which keeps the table access in range.
std::string makeScoreBox(const std::string& label, const std::string& value, int colour) {
  const ScoreColour& c = kScoreColours[colour < 0 || colour > 3 ? 0 : colour];
  // The same narrow cell closes the box on the left and on the right.
  const std::string edge = std::string("<td width=\"10\" bgcolor=\"") + c.background +
                           "\" cellspacing=\"0\" cellpadding=\"0\"><font color=\"" + c.text +
                           "\" size=\"-2\">&#160;</font></td>";
  return std::string("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" align=\"center\">") +
         "<tr>" + edge + "<td bgcolor=\"" + c.background +
         "\" cellspacing=\"0\" cellpadding=\"0\"><font color=\"" + c.text + "\" size=\"-2\">" + label +
         "</font>&#160;<font color=\"" + c.text + "\" size=\"-2\">" + value + "</font></td>" + edge +
         "</tr>" + "</table>";
}

// The argument good colours only the score box, green or red, while the box for correct answers
// takes its colour from the percentage. The remaining count comes from the caller; the other
// numbers are the host's.
std::string makeScoreTable(bool good, std::int32_t remaining) {
  const QuizHost* host = GetQuizHost();
  const std::int32_t points = host ? host->GetPoints() : 0;
  const double percentage = host ? host->GetPercentageRight() : 0.0;
  const std::int32_t answered = host ? host->GetAnswered() : 0;
  // The shown percentage is worked out from this count and the answered one, while the host's own
  // percentage only picks the colour.
  const std::int32_t right = host ? host->GetRightAnswers() : 0;
  const int colour = percentageColour(percentage, answered);
  auto cell = [](const std::string& box) { return "<td valign=\"top\">" + box + "</td>"; };
  return std::string("<p margin_top=\"0\" padding_bottom=\"10px\" margin_bottom=\"10px\"align=\"right\">") +
         "<table border=\"0\" cellspacing=\"5px\" cellpadding=\"10px\" inline=\"true\"><tr "
         "border_left=\"1px solid #24356a\" border_bottom=\"1px solid #24356a\" >" +
         cell(makeScoreBox("Score", decimal(points), good ? 0 : 3)) +
         cell(makeScoreBox("Correct",
                           format("%s%%&#160;(%d&#160;of&#160;%d)",
                                  percentageRoundedDown(right, answered, 1), right, answered),
                           colour)) +
         cell(makeScoreBox("Remaining", decimal(remaining), 0)) +
         cell(makeScoreBox("Incorrect", decimal(answered - right), 0)) + "</tr>" + "</table>" + "</p>";
}

std::wstring makeLineBreaks(int n) {
  std::wstring out;
  for (int i = 0; i < n; ++i) out += L"<br/>\n";
  return out;
}

void getMainFrameClientSize(int& width, int& height) {
  // These sizes stand when there is no host to ask, so a caller that lays out by width has to
  // expect such a tiny value.
  width = height = 15;
  if (const QuizHost* host = GetQuizHost()) host->GetClientAreaSize(width, height);
}

bool isMainFrameNarrow() {
  // Without a host a page is laid out for a narrow window. With one, 749 is narrow and 750 is not.
  if (GetQuizHost() == nullptr) return true;
  int width, height;
  getMainFrameClientSize(width, height);
  return width < 750;
}

// Draws a frame of eight images around the coloured middle cell. The column widths 10, 93 and 17
// add up to the table's 120, so they have to be changed together.
std::string makeLargeScoreBox(const std::string& label, const std::string& value, int colour) {
  const int index = colour < 0 || colour > 3 ? 0 : colour;
  const ScoreColour& c = kScoreColours[index];
  // The image names carry the colour's name, so a new colour needs its eight images as well as its
  // rows in both tables.
  const std::string name = std::string("imgfs:rounded-rectangle-dropshadow-") + kScoreColourNames[index];
  auto piece = [&](const char* width, const char* suffix) {
    return std::string("<td width=\"") + width + "\"><img src=\"" + name + suffix + "\"/></td>";
  };
  return std::string("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" align=\"center\" "
                     "width=\"120\">") +
         "<tr>" + piece("10", "-top-left.png") + piece("93", "-top-middle.png") +
         piece("17", "-top-right.png") + "</tr>" + "<tr>" + piece("10", "-left.png") +
         "<td width=\"93\" bgcolor=\"" + c.background + "\" align=\"center\"><font color=\"" + c.text +
         "\" size=\"+1\">" + label + "</font><br/><font color=\"" + c.text + "\" size=\"+2\">" + value +
         "</font></td>" + piece("17", "-right.png") + "</tr>" + "<tr>" +
         piece("10", "-bottom-left.png") + piece("93", "-bottom-middle.png") +
         piece("17", "-bottom-right.png") + "</tr>" + "</table>";
}

// Shows the same counts as makeScoreTable, but in two rows of two boxes; the divider image on the
// left spans both rows, hence its rowspan of 2.
std::string makeLargeScoreTable(bool good, std::int32_t remaining) {
  const QuizHost* host = GetQuizHost();
  const std::int32_t points = host ? host->GetPoints() : 0;
  const double percentage = host ? host->GetPercentageRight() : 0.0;
  const std::int32_t answered = host ? host->GetAnswered() : 0;
  const std::int32_t right = host ? host->GetRightAnswers() : 0;
  auto cell = [](const std::string& box) { return "<td valign=\"top\">" + box + "</td>"; };
  return std::string("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\">") +
         "<tr><td rowspan=\"2\" valign=\"middle\">&#160;<img src=\"imgfs:horzdivider.png\"/>&#160;</td>" +
         cell(makeLargeScoreBox("Score", decimal(points), good ? 0 : 3)) +
         cell(makeLargeScoreBox("% Right",
                                format("%s%%<br/>(%d of %d)",
                                       percentageRoundedDown(right, answered, 1), right, answered),
                                percentageColour(percentage, answered))) +
         "</tr><tr>" + cell(makeLargeScoreBox("Left", decimal(remaining), 0)) +
         cell(makeLargeScoreBox("Wrong", decimal(answered - right), 0)) + "</tr></table>";
}

std::wstring makeNavigationBar(const std::string& language) {
  std::string flag;
  // A language without an entry leaves the image name empty, so a new quiz language needs a row in
  // kFlagImages.
  for (const auto& entry : kFlagImages)
    if (language == entry.first) flag = entry.second;
  const std::string bar =
      "<p align=\"right\"><a href=\"home:\"><img src=\"imgfs:home.png\" alt=\"Home\" "
      "border=\"0\"/></a><a href=\"quiz://" + language + "/choose\"><img src=\"imgfs:" + flag +
      "\" alt=\"Choose another " + getLanguageDisplayName(language) +
      " quiz\" border=\"0\"/></a></p>";
  return pageFromUTF8(bar);
}
