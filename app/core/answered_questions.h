// The questions of quiz runs answered so far in this run of the program, so
// that a question counts once however often the learner goes back to it.
//
// A question is named by its question list: its form id, a blank and the
// question_array its answer page receives (the form ids still to come and
// the tag pattern). The list holds the whole rest of the run, so two runs
// share a name only when they ask the same forms in the same order.
#ifndef APP_ANSWERED_QUESTIONS_H
#define APP_ANSWERED_QUESTIONS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the first answer to a question was, and the run's counts after it.
struct FirstAnswer {
  std::string answer;  // the choice, or the full-parsing answer as tags
  std::int32_t rightAnswers;
  std::int32_t answers;
};

class AnsweredQuestions {
 public:
  static std::string questionName(std::int32_t formId, const std::string& questionArray);

  // The first answer to the question, or null while it is unanswered.
  const FirstAnswer* find(const std::string& question) const;
  // Keeps the first answer only.
  void remember(const std::string& question, const FirstAnswer& first);
  // A run begins afresh on the question list (form ids, then the tag
  // pattern): its questions have not been answered in it yet.
  void startRun(const std::vector<std::string>& questionList);

 private:
  std::map<std::string, FirstAnswer> m_answered;
};

#endif  // APP_ANSWERED_QUESTIONS_H
