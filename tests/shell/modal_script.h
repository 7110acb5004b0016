// Answers the modal windows a command brings up, as a user would, while
// their modal loops run: a timer polls for the window each step expects and
// acts on it once it is shown. The toolkit's message boxes are native GTK
// dialogs outside its window list; they are read and answered through GTK.
#ifndef TESTS_SHELL_MODAL_SCRIPT_H
#define TESTS_SHELL_MODAL_SCRIPT_H

#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

// One step: true once it has acted, false while its window is not shown.
typedef std::function<bool()> ModalStep;

class ModalScript : public wxTimer {
 public:
  explicit ModalScript(std::vector<ModalStep> steps);
  void Notify() override;
  // Every step has acted.
  bool Finished() const { return m_next == m_steps.size(); }
  size_t StepsDone() const { return m_next; }

 private:
  std::vector<ModalStep> m_steps;
  size_t m_next;
  wxStopWatch m_watch;
};

// A shown message box: its caption and text.
struct MessageBoxShown {
  std::string caption;
  std::string text;
};

// Answers the next message box shown ("Yes"/"OK" when yes, else "No"),
// noting what it showed.
ModalStep AnswerMessageBox(bool yes, MessageBoxShown* shown);
// Presses Enter in the next message box shown (its default button), noting
// what it showed and its size on the screen once it has one.
ModalStep PressEnterInMessageBox(MessageBoxShown* shown, wxSize* size);
// Acts on the shown dialog of that title (a dialog of the toolkit's own).
// The action may take several ticks: it returns true when done.
ModalStep OnDialog(const wxString& title, std::function<bool(wxDialog&)> act);

// Clicks the middle of the window with the input simulator, one tick to
// move and one to click: true once clicked.
class Clicker {
 public:
  bool Click(wxWindow* window);

 private:
  wxWindow* m_moved = nullptr;
};

#endif  // TESTS_SHELL_MODAL_SCRIPT_H
