// The answer page: grades one answer, counts it in the running score (once
// per question of a run) and shows it beside the form's correct analyses.
#include <algorithm>
#include <set>
#include <vector>

#include "content_regex.h"
#include "quiz_blocks.h"
#include "quiz_content.h"
#include "quiz_host.h"
#include "quiz_page_text.h"
#include "quiz_pages.h"
#include "quiz_url.h"
#include "string_func.h"
#include "tags.h"

namespace {

std::string hidden(const char* name, const std::string& value) {
  return std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" + escapeHTML(value) + "\"/>\n";
}

std::string smallImage(const std::string& language, const std::string& id) {
  return "<img src=\"imgfs:" + language + "/" + id + "/small\" descent=\"" + getLemmaImageDescent(language, false) +
         "\"/>";
}

// The small word image of a lemma as the pictures of its comma-separated
// parts, side by side: the same picture, which a line can break between
// its parts where the whole is wider than the room it has.
std::string smallImageInParts(const std::string& language, const std::string& id) {
  std::string out;
  const std::size_t parts = splitFormText(getFormText(language, id)).size();
  for (std::size_t part = 1; part <= parts; ++part) {
    out += "<img src=\"imgfs:" + language + "/" + id + "/small/" + std::to_string(part) + "\" descent=\"" +
           getLemmaImageDescent(language, false) + "\"/>";
  }
  return out;
}

// Pixels of the page's width that the verdict and the lexical form do not
// get: the view's scroll bar, the margins and paddings around the columns,
// the room kept on either side of the column line.
constexpr int kAnswerPageMargins = 140;
// The width "Answer is not correct", the wider verdict, takes on one line.
constexpr int kVerdictWidth = 250;
// Pixels of the page's width that the two columns of the comparison table do
// not get: the scroll bar and the margins and paddings around the table.
constexpr int kComparisonMargins = 90;
// The padding of the comparison table's cells, on either side.
constexpr int kComparisonPadding = 20;
// " of the lemma " between the two word images, with the cells' spacing.
constexpr int kOfTheLemmaWidth = 130;

int imageWidth(QuizHost& host, const std::string& location) { return std::max(host.GetImageWidth(location), 0); }

// Where the lexical form goes and how large: the large word image beside
// the question word when it fits there, else the small one, beside it when
// that fits and below it when not, there in its parts when even the page's
// width is too narrow for it, so that the whole form is in view without
// scrolling sideways.
struct LexicalForm {
  std::string image;
  bool below;
};

LexicalForm lexicalForm(const std::string& language, const std::string& formId, const std::string& lemmaId) {
  const std::string large = "imgfs:" + language + "/" + lemmaId;
  bool small = false, below = false, inParts = false;
  if (QuizHost* host = GetQuizHost()) {
    int width, height;
    getMainFrameClientSize(width, height);
    const int question = std::max(imageWidth(*host, "imgfs:" + language + "/" + formId), kVerdictWidth);
    const int beside = width - kAnswerPageMargins - question;
    small = host->GetImageWidth(large) > beside;
    below = small && host->GetImageWidth(large + "/small") > beside;
    inParts = below && host->GetImageWidth(large + "/small") > width - kAnswerPageMargins;
  }
  if (inParts) return {smallImageInParts(language, lemmaId), below};
  return {"<img src=\"" + large + (small ? "/small" : "") + "\" descent=\"" + getLemmaImageDescent(language, !small) +
              "\"/>",
          below};
}

// The forms of the lemma that a wrong answer describes, each beside its
// lemma; where the "Your answer" column has no room for a row that wide, the
// three pieces are lines of one cell, and a lemma wider than the column is
// shown in its parts.
std::string sameLemmaForms(const std::string& language, const TagList& forms) {
  bool stacked = false;
  std::set<std::string> wide;
  if (QuizHost* host = GetQuizHost()) {
    int width, height;
    getMainFrameClientSize(width, height);
    const int room = (width - kComparisonMargins) / 2 - 2 * kComparisonPadding;
    for (const std::string& form : forms) {
      const std::string lemma = getImageLemma(language, stringToLong(form));
      const int lemmaWidth = imageWidth(*host, "imgfs:" + language + "/" + lemma + "/small");
      const int row = imageWidth(*host, "imgfs:" + language + "/" + form + "/small") + kOfTheLemmaWidth + lemmaWidth;
      if (row > room) stacked = true;
      if (lemmaWidth > room) wide.insert(lemma);
    }
  }
  std::string out = forms.size() == 1 ? "<p>Your answer corresponds to the following form:</p>\n"
                                      : "<p>Your answer corresponds to one of the following forms:</p>\n";
  out += "<table border=\"0\">\n";
  for (const std::string& form : forms) {
    const std::string id = getImageLemma(language, stringToLong(form));
    const std::string lemma = wide.count(id) ? smallImageInParts(language, id) : smallImage(language, id);
    out += stacked ? "<tr><td>" + smallImage(language, form) + "<br/>of the lemma<br/>" + lemma +
                         "</td></tr>\n"
                   : "<tr><td>" + smallImage(language, form) + "</td><td nowrap=\"true\"> of the lemma </td><td>" +
                         lemma + "</td>" + "</tr>\n";
  }
  return out + "</table>\n";
}

}  // namespace

std::string makeAnswerPage(const std::string& language, const QuizParams& params) {
  const std::int32_t rightAnswers = static_cast<std::int32_t>(stringToLong(getQuizParameter(params, "right_answers")));
  const std::int32_t answers = static_cast<std::int32_t>(stringToLong(getQuizParameter(params, "no_of_answers")));
  const std::string quizName = getQuizParameter(params, "quiz_name");
  const std::string quizKind = getQuizParameter(params, "quiz_kind");
  const std::string questionArray = getQuizParameter(params, "question_array");
  // Without a choice there is no answer to grade (an empty expression would
  // match every analysis).
  if (quizKind != "fullparse" && getQuizParameter(params, "choice").empty()) return quiz_page_text::kErrorPage;

  const std::int32_t formId =
      static_cast<std::int32_t>(stringToLong(getQuizParameter(params, "question_image_number")));
  const std::string id = std::to_string(formId);
  const std::string lemmaId = getImageLemma(language, formId);
  const std::string code = getPOSFromTags(language, getFormTags(language, id));
  const std::string answer =
      quizKind == "fullparse" ? tagsFromAnswer(language, params, code) : getQuizParameter(params, "choice");
  const std::string answerDescription = answer == "nothing" ? answer : describeTags(language, answer);
  const TagList correct = getImageTagList(language, id);
  std::list<std::string> remainingEntries;
  splitString(questionArray, " ", remainingEntries);
  const std::int32_t remaining = static_cast<std::int32_t>(remainingEntries.size()) - 1;

  // Right when the answer, read as an expression, matches inside one of the
  // form's analyses.
  const ContentRegex expression(answer);
  bool right = false;
  for (const std::string& analysis : correct) {
    if (expression.search(analysis, true)) {
      right = true;
      break;
    }
  }
  // A question of a run counts once: a page re-shown from the history
  // counts nothing, and a second answer to the same question carries the
  // run's counts on as the first answer left them.
  std::int32_t rightAfter = rightAnswers + (right ? 1 : 0);
  std::int32_t answersAfter = answers + 1;
  bool notCountedAgain = false;
  if (QuizHost* host = GetQuizHost()) {
    AnsweredQuestions& answered = host->GetAnsweredQuestions();
    const std::string question = AnsweredQuestions::questionName(formId, questionArray);
    if (const FirstAnswer* first = answered.find(question)) {
      rightAfter = first->rightAnswers;
      answersAfter = first->answers;
      // The first answer's own page, re-shown, says nothing of the kind.
      notCountedAgain = !host->IsShowingFromHistory() || answer != first->answer;
    } else if (!host->IsShowingFromHistory()) {
      if (right) host->PlaySound("correct_answer");
      host->RegisterAnswer(right);
      answered.remember(question, FirstAnswer{answer, rightAfter, answersAfter});
    }
  }
  std::vector<std::string> descriptions;
  for (const std::string& analysis : correct) descriptions.push_back(describeTags(language, analysis));
  const TagList sameLemma = right ? TagList() : findLemmaImages(language, answer, stringToLong(lemmaId));

  const std::string gloss = getLemmaGloss(language, lemmaId);
  const LexicalForm lexical = lexicalForm(language, id, lemmaId);
  std::string out = std::string(quiz_page_text::kHead) + quiz_page_text::kSpacer + makeScoreTable(right, remaining) +
                    "<table border=\"0\" width=\"100%\">" +
                    "<tr><td valign=\"top\"><div margin_left=\"20px\" margin_right=\"20px\">" +
                    "<h1 margin_top=\"10px\"><font size=\"+8\" color=\"#24356a\">Answer</font></h1>\n\n" +
                    "<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">" + "<tr>" +
                    "<td width=\"50%\" align=\"left\" valign=\"top\"" +
                    // Below the question, the lexical form has no column to keep apart.
                    (lexical.below ? ">" : " border_right=\"1px solid #24356a\">") +
                    "<div margin_right=\"20px\">" +
                    // The verdict on one line, however narrow the column.
                    "<p margin_top=\"10px\" white_space=\"nowrap\"><b>" +
                    (right ? "<font size=\"+5\" color=\"#40a033\">Answer is correct</font></b></p>\n\n"
                           : "<font size=\"+5\" color=\"#a04033\">Answer is not correct</font></b></p>\n\n") +
                    (notCountedAgain ? "<p>This answer was not counted again.</p>" : "") +
                    "<p margin_top=\"10px\"><img src=\"imgfs:" + language + "/" + id + "\"/></p>" + "</div></td>" +
                    (lexical.below ? "</tr><tr><td align=\"left\" valign=\"top\">" +
                                         std::string("<p margin_top=\"10px\">Lexical form: ")
                                   : "<td width=\"50%\" align=\"right\" valign=\"top\">" +
                                         std::string("<p margin_top=\"0\" margin_left=\"20px\">Lexical form: ")) +
                    lexical.image +
                    (gloss.empty() ? std::string() : "<br/>meaning '" + escapeHTML(gloss) + "'") + "</p>" +
                    "</td>" + "</tr>" + "</table>" + "<form method=\"GET\" action=\"quiz://" + language +
                    (remaining != 0 ? "/question\">" : "/evaluate\">") +
                    hidden("right_answers", std::to_string(rightAfter)) +
                    hidden("no_of_answers", std::to_string(answersAfter)) + hidden("question_image_number", id) +
                    hidden("quiz_name", quizName) + hidden("quiz_kind", quizKind) +
                    hidden("question_array", questionArray) + "<p></p>" +
                    "<table border=\"0\" cellpadding=\"20\" width=\"100%\" cellspacing=\"0\">\n" +
                    "<tr><th width=\"50%\" bgcolor=\"" + (right ? "#40a033" : "#a04033") +
                    "\" border_right=\"1px solid #ffffff\"><font color=\"#ffffff" +
                    "\">Your answer</font></th><th bgcolor=\"#40a033\"><font color=\"#ffffff\">Correct answers</font></th></tr>" +
                    "<tr><td valign=\"top\" border_right=\"1px solid #24356a\" border_bottom=\"1px solid #24356a\">" +
                    "<p>You answered:</p>\n\n" + "<ul>\n  <li>" + answerDescription + "</li>\n</ul>\n\n";
  if (!sameLemma.empty()) out += sameLemmaForms(language, sameLemma);
  out += "</td><td valign=\"top\" border_bottom=\"1px solid #24356a\">";
  if (correct.size() == 1 && right) {
    out += "<p>No other answers would have been correct as well.</p>";
  } else {
    out += "<p>All correct answers:</p>\n\n<ul>\n";
    for (const std::string& description : descriptions) out += "  <li>" + description + "</li>\n";
    out += "</ul>\n";
  }
  out += "</td></tr></table>";
  out += std::string("<a name=\"") + kLeadOnAnchor + "\"></a>";
  out += remaining != 0 ? "<p><input type=\"submit\" value=\"Next question\"/></p>\n"
                        : "<p><input type=\"submit\" value=\"On to evaluation\"/></p>\n";
  return out + "</form>" + "</div></td>" + "</tr></table>" + quiz_page_text::kFoot;
}
