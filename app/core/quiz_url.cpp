/*
 * Turns a quiz address into the text of its page. getQuizPage cuts the address into language,
 * command and parameters, decoding the values only after the cutting, and hands them to
 * dispatchQuizPage. That function checks the parameters against its command table before it runs
 * the page builder, whose UTF-8 result becomes wide text on the way out. Exceptions of the
 * builders end there as error pages, and no state is kept between calls.
 */
#include "quiz_url.h"

#include <algorithm>
#include <vector>

#include "korpex_exception.h"
#include "quiz_blocks.h"
#include "quiz_content.h"
#include "quiz_page_text.h"
#include "quiz_pages.h"
#include "string_func.h"

namespace {

const char kPageHead[] =
    "<?xml version='1.0' encoding='utf-8' ?><html><body padding=\"10\" font-face=\"Open Sans\">";
const char kPageFoot[] = "</body></html>";

// Callers take piece 0 without a test, also for an empty text, so splitStringToVector has to yield
// at least one piece.
std::vector<std::string> split(const std::string& text, const char* delimiter) {
  std::vector<std::string> pieces;
  splitStringToVector(text, delimiter, pieces);
  return pieces;
}

std::wstring errorPage() { return pageFromUTF8(quiz_page_text::kErrorPage); }

// The counts of a run that an address carries: decimal, at most a million
// (far above any run's length, far below the limits of their arithmetic),
// and never more right answers than answers.
const long kMaxCount = 1000000;

bool readCount(const std::string& text, long& count) {
  if (!isAllDigits(text)) return false;
  // Leading zeros do not count: "0000042" has 2 digits, and "000" has none because the search
  // finds nothing and the minimum falls back to the size. The limit of 7 digits keeps the
  // conversion below ten million, so it cannot overflow before the comparison with kMaxCount.
  const std::size_t digits = text.size() - std::min(text.find_first_not_of('0'), text.size());
  if (digits > 7) return false;
  count = stringToLong(text);
  return count <= kMaxCount;
}

bool countsAreSound(const QuizParams& params) {
  long right = 0;
  long answers = 0;
  return readCount(getQuizParameter(params, "right_answers"), right) &&
         readCount(getQuizParameter(params, "no_of_answers"), answers) && right <= answers;
}

}  // namespace

std::string urlEncode(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // The signed reading puts bytes from 128 on below "0" whether or not plain char is signed, so
    // the bytes C3 BC become "%c3%bc". The characters "%", "&", "#" and "/" lie below "0" too, so
    // in a value they cannot be taken for separators.
    if (static_cast<signed char>(c) < '0' || byte == 127) {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string urlDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Near the end of the text substr gives fewer than two characters, or none after a final "%".
    // Skipping only as many as were taken keeps the index within the text.
    const std::string digits = text.substr(i + 1, 2);
    out += static_cast<char>(hexToLong(digits));
    i += digits.size();
  }
  return out;
}

std::wstring pageFromUTF8(const std::string& text) {
  std::wstring page;
  // The byte count is an upper bound, since a code point takes at least one byte. The loop ends
  // only because decodeUTF8Char moves pos forward.
  page.reserve(text.size());
  std::uint64_t pos = 0;
  while (pos < text.size()) page += static_cast<wchar_t>(decodeUTF8Char(text, text.size(), pos));
  return page;
}

// A missing parameter and an empty one look alike here; where the difference matters, ask
// params.count, as makeQuestionPage does for question_limit.
std::string getQuizParameter(const QuizParams& params, const std::string& name) {
  auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

std::wstring getQuizPage(const std::string& url) {
  const std::string rest = url.size() > 7 ? url.substr(7) : std::string();
  // The anchor goes first, so a "?" behind the "#" never starts parameters.
  const std::vector<std::string> parts = split(split(rest, "#")[0], "?");
  std::string path = parts[0];
  QuizParams params;
  if (parts.size() >= 2) {
    for (const std::string& pair : split(parts[1], "&")) {
      const std::vector<std::string> nameValue = split(pair, "=");
      // Decoding after the split lets "a=x%26y" give the value "x&y" instead of two pairs. emplace
      // leaves an existing name alone, which makes the first occurrence win.
      params.emplace(nameValue[0], nameValue.size() > 1 ? urlDecode(nameValue[1]) : std::string());
    }
  }
  if (!path.empty() && path.back() == '/') path.pop_back();
  const std::vector<std::string> pieces = split(path, "/");
  if (pieces.size() < 2) return errorPage();
  return dispatchQuizPage(pieces[0], pieces[1], params);
}

std::wstring getQuizURLAnchor(const std::string& url) {
  const std::vector<std::string> pieces = split(url, "#");
  if (pieces.size() < 2) return std::wstring();
  return pageFromUTF8(urlDecode(pieces[1]));
}

std::wstring dispatchQuizPage(const std::string& language, const std::string& command,
                              const QuizParams& params) {
  typedef std::string (*Builder)(const std::string&, const QuizParams&);
  struct Command {
    const char* name;
    Builder builder;
    bool counts;                       // carries right_answers and no_of_answers
    std::vector<const char*> numbers;  // further parameters that must be decimal numbers
    const char* list;                  // a parameter that must be present, or null
  };
  // A new page needs one row here; its flags decide which checks run before the builder sees the
  // parameters.
  static const Command kCommands[] = {
      {"choose", makeChoosePage, false, {}, nullptr},
      {"start", makeStartPage, false, {}, nullptr},
      {"question", makeQuestionPage, true, {}, "question_array"},
      {"answer", makeAnswerPage, true, {"question_image_number"}, "question_array"},
      {"evaluate", makeEvaluationPage, true, {}, nullptr},
  };
  for (const Command& c : kCommands) {
    if (command != c.name) continue;
    // A hand-made or cut-off address gets no further than here.
    if (c.counts && !countsAreSound(params)) return errorPage();
    for (const char* number : c.numbers) {
      if (!isAllDigits(getQuizParameter(params, number))) return errorPage();
    }
    if (c.list != nullptr && getQuizParameter(params, c.list).empty()) return errorPage();
    try {
      // The result is not used: the call stands inside the try so that its exception for an
      // unknown language becomes a page.
      getLanguageQuizzes(language);  // a language the content does not hold
      return pageFromUTF8(c.builder(language, params));
    } catch (const KorpexException& e) {
      return pageFromUTF8(std::string(kPageHead) + "An exception occurred.<br/>" + escapeHTML(e.what()) +
                          kPageFoot);
    } catch (...) {
      return pageFromUTF8(std::string(kPageHead) + "A system exception occurred." + kPageFoot);
    }
  }
  return errorPage();
}
