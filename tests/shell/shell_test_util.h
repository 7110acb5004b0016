// Helpers of the shell's tests: stand-in programs on PATH that log their
// calls, the settings file, the generated content document, and running the
// event loop until something holds.
#ifndef TESTS_SHELL_TEST_UTIL_H
#define TESTS_SHELL_TEST_UTIL_H

#include <functional>
#include <string>

// Writes stand-in "xdg-open" and "aplay" scripts into dir and puts dir first
// on PATH; each appends its arguments, one call a line, to
// <dir>/<name>.log.
void PutStandInsOnPath(const std::string& dir);
// The lines logged by a stand-in so far ("" when none), and forgetting them.
std::string StandInLog(const std::string& name);
void ClearStandInLog(const std::string& name);

// The settings file's path and text; replacing it drops the toolkit's
// configuration object so that the next use reads the file afresh.
std::string SettingsPath();
std::string ReadSettings();
void ReplaceSettings(const std::string& text);
void ForgetConfig();

// Runs pending events (idle included) until the condition holds or the
// time is up; the condition's last answer. The default limit only ends a
// wait that has failed: two minutes leave room for the sanitized build on a
// loaded two-core machine.
bool RunEventsUntil(const std::function<bool()>& condition, int milliseconds = 120000);
void RunEventsFor(int milliseconds);

// A real click at a point of the screen, through the input simulator: the
// pointer is moved there first, and the call returns once the application
// has handled the button's release.
class wxPoint;
void ClickAtScreen(const wxPoint& point);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

#endif  // TESTS_SHELL_TEST_UTIL_H
