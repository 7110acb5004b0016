// Starts the toolkit with the application object (VRMApp, not yet
// initialised) around the test run, with a fresh HOME so that the settings
// file is the test's own. The in-process program tests run the
// application's own start-up once (running_program.h); every other test
// uses the object as it is.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "shell_test_util.h"
#include "vrm_app.h"

namespace {

int g_assertions = 0;

// A toolkit assertion would be a dialog in the program; here it fails the
// run.
void ReportAssertion(const wxString& file, int line, const wxString&, const wxString& cond,
                     const wxString& msg) {
  ++g_assertions;
  fprintf(stderr, "toolkit assertion at %s:%d: %s\n", static_cast<const char*>(file.utf8_str()),
          line, static_cast<const char*>((msg.empty() ? cond : msg).utf8_str()));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  char home[] = "/tmp/vrmshell-home-XXXXXX";
  if (mkdtemp(home) == nullptr) return 2;
  setenv("HOME", home, 1);
  setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
  PutStandInsOnPath(std::string(home) + "/bin");

  wxApp::SetInstance(new VRMApp());
  if (!wxEntryStart(argc, argv)) return 2;
  wxTheApp->SetAppName("VormindelLatinApp");
  wxSetAssertHandler(ReportAssertion);
  wxInitAllImageHandlers();
  // Toolkit messages go to standard error, never to a dialog.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  // The tests of the running program come after all others (which change
  // the application object's state), its exit last of all (the toolkit's
  // exit handler ends its configuration): their files are linked last.
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  const int suites = unit.total_test_suite_count();
  bool program = false;
  for (int i = 0; i < suites; ++i) {
    const std::string name = unit.GetTestSuite(i)->name();
    const bool ofProgram = name.compare(0, 7, "Program") == 0;
    if ((program && !ofProgram) || (i == suites - 1 && name != "ProgramExit")) {
      fprintf(stderr, "the running program's suites must come last, ProgramExit at the end\n");
      return 2;
    }
    program = program || ofProgram;
  }
  int rc = RUN_ALL_TESTS();
  wxEntryCleanup();
  if (g_assertions > 0) {
    fprintf(stderr, "%d toolkit assertion(s)\n", g_assertions);
    rc = 1;
  }
  return rc;
}
