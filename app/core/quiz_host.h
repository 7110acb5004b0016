// What the quiz pages ask of the main window: its running score, the
// questions answered in this run of the program, the answer sound and the
// room a page has. The main window implements it; the pages reach it through
// GetQuizHost, which yields null while there is no main window.
#ifndef APP_QUIZ_HOST_H
#define APP_QUIZ_HOST_H

#include <cstdint>
#include <string>

#include "answered_questions.h"

class QuizHost {
 public:
  virtual ~QuizHost() {}

  // One more answer; right adds 3 points and a right answer, wrong takes 1
  // point off.
  virtual void RegisterAnswer(bool right) = 0;
  virtual std::int32_t GetPoints() const = 0;
  virtual std::int32_t GetAnswered() const = 0;
  virtual std::int32_t GetRightAnswers() const = 0;
  // Right answers * 100 / answers; 0.0 without answers.
  virtual double GetPercentageRight() const = 0;
  // Plays the named sound when sounds are on; "correct_answer" is the one.
  virtual void PlaySound(const std::string& name) = 0;
  // Whether the page being built re-shows an entry of the page history
  // (Back or Forward); such a page counts nothing.
  virtual bool IsShowingFromHistory() const = 0;
  virtual AnsweredQuestions& GetAnsweredQuestions() = 0;
  // The main window's client area (the window less its tool bar and status
  // bar), in pixels.
  virtual void GetClientAreaSize(int& width, int& height) const = 0;
  // The width in pixels of the image at an "imgfs:" location as a page
  // shows it; -1 when it does not open as an image.
  virtual int GetImageWidth(const std::string& location) = 0;
};

QuizHost* GetQuizHost();
void SetQuizHost(QuizHost* host);

#endif  // APP_QUIZ_HOST_H
