// The quiz pages, each built from a language key and the address's
// parameters as UTF-8 markup. Content problems are thrown (TagsException or
// another KorpexException) for the dispatcher to show.
//
// Text that arrives in an address never changes the markup: every parameter
// value echoed into a page is escaped, and so is every text written into an
// attribute. The quiz state of a run lives in the pages' hidden fields; the
// main window only remembers which questions have been answered, so that
// each counts once (AnsweredQuestions).
#ifndef APP_QUIZ_PAGES_H
#define APP_QUIZ_PAGES_H

#include <string>

#include "json_value.h"
#include "quiz_params.h"

// One level of the category tree (slug: the category, empty for the top).
std::string makeChoosePage(const std::string& language, const QuizParams& params);
// The set-up form of the exercise container named by slug; the "Sorry!" page
// for any other slug.
std::string makeStartPage(const std::string& language, const QuizParams& params);
std::string makeQuizCategoryList(const std::string& language, const JSONValue* list);
// Every byte below "0" and from ":" to "@" as "_".
std::string sanitizeQuizName(const std::string& text);

// The next question of a run.
std::string makeQuestionPage(const std::string& language, const QuizParams& params);
// Grades the answer and shows it; the first answer to a question of a run,
// unless re-shown from the page history, is registered with the main window.
std::string makeAnswerPage(const std::string& language, const QuizParams& params);
// The closing page of a run.
std::string makeEvaluationPage(const std::string& language, const QuizParams& params);

#endif  // APP_QUIZ_PAGES_H
