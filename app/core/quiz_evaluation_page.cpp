// The evaluation page that closes a run.

#include "quiz_blocks.h"
#include "quiz_content.h"
#include "quiz_page_text.h"
#include "quiz_pages.h"
#include "quiz_url.h"
#include "string_func.h"

std::string makeEvaluationPage(const std::string& language, const QuizParams& params) {
  const std::int32_t right = static_cast<std::int32_t>(stringToLong(getQuizParameter(params, "right_answers")));
  const std::int32_t total = static_cast<std::int32_t>(stringToLong(getQuizParameter(params, "no_of_answers")));
  // Rounded down: 100 only when every answer was right. A run without
  // answers (only a hand-made address has one) has nothing to divide: 0
  // percent, as in the running score.
  const std::string percentage = percentageRoundedDown(right, total, 2) + "%";
  const Grade grade = gradeFromPercentage(right, total);
  return std::string(quiz_page_text::kHead) + quiz_page_text::kSpacer + makeScoreTable(true, 0) +
         "<table border=\"0\" width=\"100%\">" +
         "<tr><td valign=\"top\"><div margin_right=\"20px\" margin_left=\"20px\">" +
         "<h1><font size=\"+8\" color=\"#24356a\">Evaluation</font></h1>\n\n" +
         "<table border=\"0\" cellspacing=\"0\" cellpadding=\"10\">\n" +
         "<tr><th width=\"50%\" bgcolor=\"#24356a\" border_right=\"1px solid #cacaca\"><font color=\"#ffffff\">Your "
         "score on this quiz</font></th><th bgcolor=\"#40a033\"><font color=\"#ffffff\">Your grade for this "
         "quiz</font></th></tr>" +
         "<tr><td valign=\"top\" border_right=\"1px solid #cacaca\">" + "<p>Percentage right: " + percentage +
         "<br/>" + "Right answers: " + std::to_string(right) + "<br/>" + "Total answers: " + std::to_string(total) +
         "</p>\n\n" + "</td><td valign=\"top\">" + "<p align=\"center\">" + "<font size=\"32\">" + grade.grade +
         "</font></p>" +
         (grade.top ? "<p align=\"center\"><img src=\"imgfs:trophy.png\" alt=\"Trophy of victory\"/><br/>" +
                          grade.message + "</p>"
                    : "<p align=\"center\">" + grade.message + "</p>") +
         "</td></tr>\n</table>\n" + "</div></td>" + "</tr></table>" +
         // The button keeps the page's margin, as the table above it does.
         "<div margin_left=\"20px\"><form method=\"GET\" action=\"quiz://" + language + "/choose\">" +
         "<input type=\"submit\" value=\"Choose another " + getLanguageDisplayName(language) + " quiz\"/>\n" +
         "</form></div>" + "<p></p>" + quiz_page_text::kFoot;
}
