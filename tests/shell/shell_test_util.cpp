/*
 * Shell tests use these helpers to drive a live wxWidgets application and read its effects back
 * from files. PutStandInsOnPath has to run first, because it records the directory from which the
 * log helpers build their paths. Waiting is done by polling: RunEventsUntil underlies both
 * RunEventsFor and ClickAtScreen.
 */
#include "shell_test_util.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/eventfilter.h>
#include <wx/gdicmn.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/window.h>
#include <wx/utils.h>

namespace {
std::string g_standInDir;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

void PutStandInsOnPath(const std::string& dir) {
  g_standInDir = dir;
  mkdir(dir.c_str(), 0755);
  // Brackets keep argument boundaries visible: the arguments -q and "a b" are logged as [-q][a b].
  for (const char* name : {"xdg-open", "aplay"}) {
    const std::string path = dir + "/" + name;
    // The whole line goes out in one write, so a test that sees the log non-empty sees it whole.
    WriteFile(path, "#!/bin/sh\nline=$(for a in \"$@\"; do printf '[%s]' \"$a\"; done)\n"
                    "printf '%s\\n' \"$line\" >> \"" + dir + "/" + name + ".log\"\n");
    chmod(path.c_str(), 0755);
  }
  const char* path = getenv("PATH");
  setenv("PATH", (dir + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str(), 1);
}

std::string StandInLog(const std::string& name) {
  return ReadFile(g_standInDir + "/" + name + ".log");
}

void ClearStandInLog(const std::string& name) { WriteFile(g_standInDir + "/" + name + ".log", ""); }

std::string SettingsPath() { return std::string(getenv("HOME")) + "/.VormindelLatinApp"; }

std::string ReadSettings() { return ReadFile(SettingsPath()); }

void ForgetConfig() { delete wxConfigBase::Set(nullptr); }

void ReplaceSettings(const std::string& text) {
  // Deleting a wxFileConfig flushes its unsaved changes, so it goes first; afterwards it could
  // overwrite the new text.
  ForgetConfig();
  WriteFile(SettingsPath(), text);
}

bool RunEventsUntil(const std::function<bool()>& condition, int milliseconds) {
  wxStopWatch watch;
  while (!condition()) {
    // Asks once more at the deadline; a condition already true returns before any event runs.
    if (watch.Time() > milliseconds) return condition();
    // With true, a nested call returns quietly instead of asserting.
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  return true;
}

void RunEventsFor(int milliseconds) {
  RunEventsUntil([] { return false; }, milliseconds);
}

namespace {

// Counts the left-button releases the application receives.
class ButtonReleases : public wxEventFilter {
 public:
  ButtonReleases() { wxEvtHandler::AddFilter(this); }
  ~ButtonReleases() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_LEFT_UP) ++count;
    // Event_Skip lets normal handling continue, so counting does not swallow the release.
    return Event_Skip;
  }
  int count = 0;
};

}  // namespace

void ClickAtScreen(const wxPoint& point) {
  wxUIActionSimulator simulator;
  simulator.MouseMove(point);
  RunEventsUntil([&] { return wxGetMousePosition() == point; });
  // Installed before the click so that its release cannot be missed.
  ButtonReleases releases;
  simulator.MouseClick();
  // The filter sees the release before it is handled; one more pass lets
  // the handlers finish.
  RunEventsUntil([&] { return releases.count > 0; });
  wxTheApp->Yield(true);
}
