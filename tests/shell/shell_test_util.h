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
// time is up; the condition's last answer.
bool RunEventsUntil(const std::function<bool()>& condition, int milliseconds = 5000);
void RunEventsFor(int milliseconds);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

#endif  // TESTS_SHELL_TEST_UTIL_H
