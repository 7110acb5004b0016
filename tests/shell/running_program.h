// The program's own start-up, run once per test process and shared by the
// tests of the running program (suites "Program..."); the suite
// "ProgramExit" ends it and runs last.
#ifndef TESTS_SHELL_RUNNING_PROGRAM_H
#define TESTS_SHELL_RUNNING_PROGRAM_H

#include <wx/string.h>
#include <wx/window.h>

class NuboHtmlWindow;
class VRMFrame;

// Starts the program on the first call (terms accepted, the update server
// pointing at nothing) and returns its main window.
VRMFrame* RunningProgram();

// The text a page view shows, leaf by leaf, runs of blanks as one.
wxString ViewText(const NuboHtmlWindow* view);

// The first widget of that class under the window.
template <class Widget>
Widget* FindWidget(wxWindow* parent) {
  for (wxWindow* child : parent->GetChildren()) {
    if (Widget* widget = dynamic_cast<Widget*>(child)) return widget;
    if (Widget* widget = FindWidget<Widget>(child)) return widget;
  }
  return nullptr;
}

#endif  // TESTS_SHELL_RUNNING_PROGRAM_H
