// A stand-in for the main window that keeps the running score and the
// answered questions as the main window does and records every score and
// sound call of the quiz pages.
#ifndef TESTS_APP_RECORDING_HOST_H
#define TESTS_APP_RECORDING_HOST_H

#include <map>
#include <string>
#include <vector>

#include "quiz_host.h"

class RecordingHost : public QuizHost {
 public:
  RecordingHost() { SetQuizHost(this); }
  ~RecordingHost() override { SetQuizHost(nullptr); }

  void RegisterAnswer(bool right) override {
    calls.push_back(right ? "RegisterAnswer(true)" : "RegisterAnswer(false)");
    ++answered;
    if (right) {
      ++rightAnswers;
      points += 3;
    } else {
      points -= 1;
    }
  }
  std::int32_t GetPoints() const override { return points; }
  std::int32_t GetAnswered() const override { return answered; }
  std::int32_t GetRightAnswers() const override { return rightAnswers; }
  double GetPercentageRight() const override {
    return answered == 0 ? 0.0 : rightAnswers * 100.0 / answered;
  }
  void PlaySound(const std::string& name) override { calls.push_back("PlaySound(" + name + ")"); }
  bool IsShowingFromHistory() const override { return fromHistory; }
  AnsweredQuestions& GetAnsweredQuestions() override { return answeredQuestions; }
  void GetClientAreaSize(int& width, int& height) const override {
    width = clientWidth;
    height = clientHeight;
  }
  int GetImageWidth(const std::string& location) override {
    auto found = imageWidths.find(location);
    return found == imageWidths.end() ? -1 : found->second;
  }

  std::int32_t points = 0;
  std::int32_t answered = 0;
  std::int32_t rightAnswers = 0;
  std::vector<std::string> calls;
  bool fromHistory = false;  // what Back and Forward set while a page is built
  AnsweredQuestions answeredQuestions;
  // The main window's client area at its default size.
  int clientWidth = 1020;
  int clientHeight = 650;
  // Widths of the images the pages ask about, by location; -1 for others.
  std::map<std::string, int> imageWidths;
};

#endif  // TESTS_APP_RECORDING_HOST_H
