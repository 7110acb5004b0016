// The parameters of one quiz address: parameter name to percent-decoded
// value, one value per name (the first occurrence wins).
#ifndef APP_QUIZ_PARAMS_H
#define APP_QUIZ_PARAMS_H

#include <map>
#include <string>

typedef std::map<std::string, std::string> QuizParams;

#endif  // APP_QUIZ_PARAMS_H
