// The question page: the next form of a run and the answers to choose from.
#include <memory>
#include <vector>

#include "arena.h"
#include "quiz_blocks.h"
#include "quiz_host.h"
#include "quiz_page_text.h"
#include "quiz_pages.h"
#include "quiz_url.h"
#include "string_func.h"
#include "tags.h"

namespace {

// A missing key reads as the empty text, so an absent "checked" or "disabled" means the same as
// "false" to the callers, which compare with "true". The value pointer is followed untested and
// must not be null.
std::string member(const JSONValue* value, const char* key) {
  const JSONValue* found = value->getObjectValue(key);
  return found == nullptr ? std::string() : found->getString();
}

std::string option(const JSONValue* choice) {
  return "  <option value=\"" + escapeHTML(member(choice, "value")) + "\" label=\"" +
         member(choice, "description") + "\"" +
         (member(choice, "checked") == "true" ? " selected=\"true\"" : "") + "/>";
}

// Carries one piece of a run's state on to the next address. Values such as quiz_name arrive in an
// address themselves, so quotes and angle brackets in them are escaped before they enter the
// attribute.
std::string hidden(const char* name, const std::string& value) {
  return std::string("  <input type=\"hidden\" name=\"") + name + "\" value=\"" + escapeHTML(value) + "\"/>";
}

// Puts all choices into one radio box, so the form sends the picked analysis under the single name
// "choice".
std::string multipleChoice(const JSONValue& choices) {
  std::string out = "  <table border=\"0\">\n    <tr>\n<td valign=\"top\">\n<radiobox name=\"choice\">\n";
  for (const JSONValue* choice : choices.getList()) out += option(choice);
  return out + "</radiobox>\n</td>\n    </tr>\n  </table>";
}

// One box per category, each its own inline table, so that the boxes flow
// onto further rows where a row has no room for the next one.
std::string fullParsing(const JSONValue& categories) {
  std::string out = "  <div valign=\"top\">\n";
  for (const JSONValue* category : categories.getList()) {
    // The box bears the category's name because tagsFromAnswer looks the answer up under it; that
    // function turns the value "nothing" into hyphens.
    out += "<table border=\"0\" inline=\"true\" valign=\"top\"><tr><td valign=\"top\">\n  <radiobox name=\"" +
           escapeHTML(member(category, "name")) + "\"" +
           (member(category, "disabled") == "true" ? " disabled=\"true\"" : "") + ">" +
           "<option value=\"nothing\" label=\"" + member(category, "description") + "\"/>\n";
    if (const JSONValue* values = category->getObjectValue("choices")) {
      for (const JSONValue* value : values->getList()) out += option(value);
    }
    out += "  </radiobox>\n</td></tr></table>\n";
  }
  return out + "  </div>";
}

}  // namespace

// Takes the next question off question_array, a list of form ids with the tag pattern as its last
// entry, such as "12 57 PATTERN", and submits the shortened list to the answer page. It relies on
// dispatchQuizPage having checked the two counts and refused an empty question_array.
std::string makeQuestionPage(const std::string& language, const QuizParams& params) {
  const std::int32_t rightAnswers = static_cast<std::int32_t>(stringToLong(getQuizParameter(params, "right_answers")));
  const std::int32_t answers = static_cast<std::int32_t>(stringToLong(getQuizParameter(params, "no_of_answers")));
  const std::string quizName = getQuizParameter(params, "quiz_name");
  const std::string quizKind = getQuizParameter(params, "quiz_kind");

  std::vector<std::string> questions;
  splitStringToVector(getQuizParameter(params, "question_array"), " ", questions);
  const std::string pattern = questions.back();

  const std::string limit = getQuizParameter(params, "question_limit");
  if (!limit.empty() && limit != "all" && isAllDigits(limit)) {
    const long n = stringToLong(limit);
    // The size less one is the number of ids. With 10 ids and the pattern, a limit of 5 keeps 5
    // ids and puts the pattern back behind them, while 10 or more changes nothing. A limit of 0
    // leaves the pattern alone, which is no number and so ends in the error page below.
    if (n >= 0 && n < static_cast<long>(questions.size()) - 1) {
      questions.resize(n);
      questions.push_back(pattern);
    }
  }
  // The page that carries question_limit (from the start page or the home
  // page's link) begins a run; shown anew, not from the history, it lets the
  // run's questions count again, also when the same list was asked before.
  QuizHost* host = GetQuizHost();
  if (params.count("question_limit") != 0 && host != nullptr && !host->IsShowingFromHistory())
    host->GetAnsweredQuestions().startRun(questions);
  if (!isAllDigits(questions.front())) return quiz_page_text::kErrorPage;  // no question left
  const std::int32_t formId = static_cast<std::int32_t>(stringToLong(questions.front()));
  questions.erase(questions.begin());
  // One entry is the pattern: "12 57 PATTERN" without its first id has two entries, so one
  // question remains.
  const std::int32_t remaining = static_cast<std::int32_t>(questions.size()) - 1;

  const bool fullParse = quizKind == "fullparse";
  // A pattern that does not compile has no choices to offer.
  std::unique_ptr<JSONValue> choices;
  if (tagPatternCompiles(pattern)) {
    choices.reset(fullParse ? makeFullParseChoices(language, formId, pattern)
                            : makeMultipleChoiceChoices(language, formId, pattern, 4));
  }
  std::string out = std::string(quiz_page_text::kHead) + quiz_page_text::kSpacer + makeScoreTable(true, remaining);
  // Null also stands for a choice text that did not parse; content problems arrive as exceptions
  // instead and end in dispatchQuizPage.
  if (choices == nullptr) {
    return out + "<h1>Sorry!</h1>\n" + "<p>An error occurred.</p>\n" + quiz_page_text::kFoot;
  }
  const std::string id = std::to_string(formId);
  // The rest still ends in the pattern, so the next page reads the list the same way. The form
  // does not pass question_limit on, so the list is not cut twice and the run is not started
  // again.
  const std::list<std::string> rest(questions.begin(), questions.end());
  out += std::string("<table border=\"0\" width=\"100%\">") + "<tr><td valign=\"top\"><div margin_left=\"20px\">" +
         "<h1 margin_top=\"10px\"><font size=\"+8\" color=\"#24356a\">Question</font></h1>" +
         "<p margin_top=\"10px\"><font size=\"+5\">What is this form?</font></p><br/>" +
         "<p margin_top=\"10px\"><img src=\"imgfs:" + language + "/" + id + "\"/></p>" +
         "<form method=\"GET\" action=\"quiz://" + language + "/answer\">\n" +
         hidden("right_answers", std::to_string(rightAnswers)) + hidden("no_of_answers", std::to_string(answers)) +
         hidden("question_image_number", id) + hidden("quiz_name", quizName) + hidden("quiz_kind", quizKind) +
         hidden("question_array", joinList(" ", rest, 131072)) +
         (fullParse ? fullParsing(*choices) : multipleChoice(*choices)) +
         "<p>" + "<input type=\"submit\" value=\"Check answer\"/>\n" + "</p>" + "</form>" + "</div></td>" +
         "</tr></table>";
  return out + quiz_page_text::kFoot;
}
