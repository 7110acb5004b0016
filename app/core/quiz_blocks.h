// The pieces the quiz pages are built from: escaping, lemma images in
// content text, word-image descents, grades and the running-score table.
// Texts are UTF-8.
#ifndef APP_QUIZ_BLOCKS_H
#define APP_QUIZ_BLOCKS_H

#include <cstdint>
#include <list>
#include <set>
#include <string>

// The text with "\"", "&", "<" and ">" as character references.
std::string escapeHTML(const std::string& text);

// The text cut into pieces at every occurrence of the delimiters, each
// occurrence a piece of its own; no empty piece. Where two delimiters start
// at the same place, the smaller text wins.
std::list<std::string> splitKeepingDelimiters(const std::string& text,
                                              const std::set<std::string>& delimiters);

// Every "<lemmaimg LEMMA>" replaced by the small word image of the lemma
// (an unknown lemma shows lemma 10000). A lemma image without its ">" is
// dropped. Both cases are reported on standard error (QZ300-QZ302).
std::string expandLemmaImages(const std::string& language, const std::string& text);

// The descent attribute of a word image of the language, full size or small.
std::string getLemmaImageDescent(const std::string& language, bool large);

struct Grade {
  std::string grade;  // "A+", "A", "B", "C", "D" or "F"
  bool top;           // only for "A+"
  std::string message;
};
// By the truncated whole percentage right * 100 / total; "F" for no answers.
Grade gradeFromPercentage(std::int32_t right, std::int32_t total);

// right * 100 / total with the given number of decimals (1 or 2), rounded
// down, so that 100 shows only when every answer was right: 999,999 of
// 1,000,000 is "99.99". "0.0" (or "0.00") when total is 0. Without the
// percent sign.
std::string percentageRoundedDown(std::int32_t right, std::int32_t total, int decimals);

// One coloured box of the score table; colours 0 green, 1 yellow, 2 orange,
// 3 red. Label and value are inserted as they are.
std::string makeScoreBox(const std::string& label, const std::string& value, int colour);
// The running score of the main window (GetQuizHost) as a table of four
// boxes: score, correct, remaining, incorrect.
std::string makeScoreTable(bool good, std::int32_t remaining);

// The larger score box: a 120-pixel table of three rows of three cells whose
// eight outer cells show the pieces of a rounded, shadowed rectangle in the
// colour ("imgfs:rounded-rectangle-dropshadow-<colour name>-<piece>.png")
// around the label and, below it, the value.
std::string makeLargeScoreBox(const std::string& label, const std::string& value, int colour);
// The running score as two rows of two larger boxes (score, % right; left,
// wrong) beside the divider image.
std::string makeLargeScoreTable(bool good, std::int32_t remaining);
// A right-aligned paragraph with the home link and the language's flag
// linking to its quiz chooser.
std::wstring makeNavigationBar(const std::string& language);

// n times "<br/>\n"; nothing for n <= 0.
std::wstring makeLineBreaks(int n);

// The main window's client area; 15 by 15 without a main window.
void getMainFrameClientSize(int& width, int& height);
// True when the client area is narrower than 750 pixels or there is no
// main window.
bool isMainFrameNarrow();

#endif  // APP_QUIZ_BLOCKS_H
