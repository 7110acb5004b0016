// The "quiz://" addresses of the quiz pages and their dispatch.
//
// An address is "quiz://", a language key, "/", a command (choose, start,
// question, answer, evaluate), optionally "/", optionally "?" and name=value
// pairs joined by "&", optionally "#" and an anchor. Values are
// percent-decoded, names are not; the first occurrence of a name wins.
#ifndef APP_QUIZ_URL_H
#define APP_QUIZ_URL_H

#include <string>

#include "quiz_params.h"

// Every byte below "0" (read as signed, so also every byte from 128 on) and
// 127 as "%" and two lower-case hexadecimal digits; the rest unchanged.
std::string urlEncode(const std::string& text);
// "%" and the next two characters as one byte (a missing or non-hex digit
// counts as 0); "+" and everything else unchanged.
std::string urlDecode(const std::string& text);

// The page for a whole address (UTF-8, beginning "quiz://"). Never throws: a
// failure gives an error page.
std::wstring getQuizPage(const std::string& url);
// The percent-decoded anchor after "#", or empty.
std::wstring getQuizURLAnchor(const std::string& url);
// The anchor an answer page places right before the button that leads on
// ("Next question", "On to evaluation"): the main window gives that button
// the keyboard focus, and an address ending in "#leadon" scrolls to it.
constexpr const char* kLeadOnAnchor = "leadon";
// The page of the builder the command names, or an error page; where the
// exceptions of page building end. An address whose counts (right_answers,
// no_of_answers) are not those of a run, each 0 .. 1,000,000 and no more
// right answers than answers, gets the error page.
std::wstring dispatchQuizPage(const std::string& language, const std::string& command,
                              const QuizParams& params);
// The value under the name, or "".
std::string getQuizParameter(const QuizParams& params, const std::string& name);

// The pages' UTF-8 text as page text (one element per code point).
std::wstring pageFromUTF8(const std::string& text);

#endif  // APP_QUIZ_URL_H
