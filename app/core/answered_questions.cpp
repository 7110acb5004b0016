/*
 * Keeps a map from question name to first answer. A question is looked up before its answer is
 * stored, and starting a run erases that run's own names, so its questions count again.
 */
#include "answered_questions.h"

#include "string_func.h"

std::string AnsweredQuestions::questionName(std::int32_t formId, const std::string& questionArray) {
  return std::to_string(formId) + " " + questionArray;
}

const FirstAnswer* AnsweredQuestions::find(const std::string& question) const {
  auto it = m_answered.find(question);
  return it == m_answered.end() ? nullptr : &it->second;
}

void AnsweredQuestions::remember(const std::string& question, const FirstAnswer& first) {
  m_answered.emplace(question, first);
}

void AnsweredQuestions::startRun(const std::vector<std::string>& questionList) {
  // The name of each question of the run, as its answer page will make it.
  std::string rest;
  // Goes from the last entry backwards so that each rest grows by prepending: {"5", "7", "p"}
  // erases "7 p" first, then "5 7 p".
  for (std::size_t i = questionList.size(); i-- > 1;) {
    rest = rest.empty() ? questionList[i] : questionList[i] + " " + rest;
    m_answered.erase(questionName(static_cast<std::int32_t>(stringToLong(questionList[i - 1])), rest));
  }
}
