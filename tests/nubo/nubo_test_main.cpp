// The GUI tests' main: initialises the toolkit once (the test command runs it
// under a virtual X server), registers the image handlers, and turns the
// toolkit's assertion reports into a record the tests can read instead of a
// dialog.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "toolkit_assertions.h"

namespace {

class NuboTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

void recordAssertion(const wxString&, int, const wxString&, const wxString& cond, const wxString& msg) {
  ToolkitAssertions::record(msg.empty() ? cond : msg);
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(NuboTestApp);

std::vector<wxString>& ToolkitAssertions::reports() {
  static std::vector<wxString> all;
  return all;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
    fprintf(stderr, "nubo tests: the toolkit did not start (no display?)\n");
    return 2;
  }
  wxSetAssertHandler(recordAssertion);
  // Log messages go to standard error: a dialog would wait for a click.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxInitAllImageHandlers();
  int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
