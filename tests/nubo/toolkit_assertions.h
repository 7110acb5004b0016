// The toolkit's assertion reports, recorded by the test main.
#ifndef TESTS_NUBO_TOOLKIT_ASSERTIONS_H
#define TESTS_NUBO_TOOLKIT_ASSERTIONS_H

#include <wx/string.h>

#include <vector>

struct ToolkitAssertions {
  static std::vector<wxString>& reports();
  static void record(const wxString& message) { reports().push_back(message); }
  // The reports since the last call, joined by "|".
  static wxString take() {
    wxString all;
    for (const wxString& r : reports()) all += (all.empty() ? "" : "|") + r;
    reports().clear();
    return all;
  }
};

#endif  // TESTS_NUBO_TOOLKIT_ASSERTIONS_H
