// Start-up's pieces: the window size from the display, the test-feed
// argument, the program directory, and the terms of use (the dialog, and
// the main window's first idle moment that brings it up).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "modal_script.h"
#include "shell_test_util.h"
#include "styled_toolbar.h"
#include "startup_size.h"
#include "vrm_accessors.h"
#include "vrm_app.h"
#include "vrm_frame.h"
#include "vrmenv.h"

namespace {

// Sets argv[0] of the application object for FindProgramDir.
class ProgramName {
 public:
  explicit ProgramName(const std::string& name) : m_name(name) {
    m_arguments[0] = const_cast<char*>(m_name.c_str());
    m_arguments[1] = nullptr;
    GetApp()->argv.Init(1, m_arguments);
    GetApp()->argc = 1;
  }

 private:
  std::string m_name;
  char* m_arguments[2];
};

std::string ProgramDirFor(const std::string& name) {
  ProgramName program(name);
  GetApp()->FindProgramDir();
  return GetApp()->m_programDir.utf8_string();
}

// Acts on the terms-of-use dialog once it shows.
ModalStep OnTerms(std::function<bool(wxDialog&)> act) {
  return OnDialog("License Agreement", std::move(act));
}

ModalStep ClickTerms(int button, Clicker* clicker) {
  return OnTerms([button, clicker](wxDialog& dialog) {
    return clicker->Click(dialog.FindWindow(button));
  });
}

// What the toolkit does with the Escape key in a dialog (the key itself is
// pressed in the staged program's test).
ModalStep EscapeTerms() {
  return OnTerms([](wxDialog& dialog) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(key);
    return true;
  });
}

bool TermsDialogShown() {
  for (wxWindow* window : wxTopLevelWindows)
    if (window->IsShown() && window->GetLabel() == "License Agreement") return true;
  return false;
}

}  // namespace

TEST(StartupSize, FromTheDisplaysClientArea) {
  const struct {
    int width, height;
    wxSize expected;
  } cases[] = {
      {1440, 877, wxSize(1020, 730)}, {1280, 700, wxSize(1020, 620)}, {900, 60, wxSize(900, 730)},
      {1019, 810, wxSize(1019, 730)}, {1020, 809, wxSize(1020, 729)}, {800, 81, wxSize(800, 1)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MainWindowSize(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST(StartupArguments, TestFeedOnlyForASecondArgumentExactlyTSet) {
  EXPECT_TRUE(IsTestFeedArgument(2, "/TSet"));
  EXPECT_TRUE(IsTestFeedArgument(3, "/TSet"));
  EXPECT_FALSE(IsTestFeedArgument(2, "/tset"));
  EXPECT_FALSE(IsTestFeedArgument(2, "/TSetX"));
  EXPECT_FALSE(IsTestFeedArgument(2, "TSet"));
  // "/TSet" in third place: the second argument is something else.
  EXPECT_FALSE(IsTestFeedArgument(3, "-x"));
  EXPECT_FALSE(IsTestFeedArgument(1, ""));
}

TEST(StartupProgramDir, FromTheFirstArgumentTheWorkingFolderOrPath) {
  char folder[] = "/tmp/vrm-progdir-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  WriteFile(dir + "/vrm-here", "");
  const wxString cwd = wxGetCwd();
  ASSERT_TRUE(wxSetWorkingDirectory(dir));

  EXPECT_EQ(ProgramDirFor("/opt/vrm/bin/vormindel"), "/opt/vrm/bin");
  EXPECT_EQ(GetProgramBaseDir(), "/opt/vrm/bin/../");
  // A name relative to the working folder, kept as it is (not normalised).
  EXPECT_EQ(ProgramDirFor("vrm-here"), dir);
  EXPECT_EQ(ProgramDirFor("./vrm-here"), dir + "/.");
  // A bare name not in the working folder is looked up along PATH, where
  // the tests' stand-in aplay lies.
  const std::string standIns = std::string(getenv("HOME")) + "/bin";
  EXPECT_EQ(ProgramDirFor("aplay"), standIns);
  EXPECT_EQ(ProgramDirFor("vrm-no-such-program"), "");

  wxSetWorkingDirectory(cwd);
  unlink((dir + "/vrm-here").c_str());
  rmdir(folder);
}

TEST(TermsOfUse, AcceptedOnlyByIAgree) {
  VRMApp& app = *GetApp();
  ReplaceSettings("");
  Clicker clicker;
  const struct {
    const char* what;
    ModalStep step;
    bool accepted;
  } cases[] = {
      {"I Agree", ClickTerms(wxID_OK, &clicker), true},
      {"I disagree", ClickTerms(wxID_CANCEL, &clicker), false},
      {"Escape", EscapeTerms(), false},
  };
  for (const auto& c : cases) {
    app.m_agreed = false;
    ModalScript script({c.step});
    EXPECT_EQ(app.ShowAgreementDialog(), c.accepted) << c.what;
    EXPECT_TRUE(script.Finished()) << c.what;
    EXPECT_EQ(app.m_agreed, c.accepted) << c.what;
  }
  // Accepted already: no dialog at all.
  ModalScript none({});
  EXPECT_TRUE(app.ShowAgreementDialog());
  EXPECT_FALSE(TermsDialogShown());
  app.m_agreed = false;
}

TEST(TermsOfUse, OnTheMainWindowsFirstIdleMomentOnce) {
  VRMApp& app = *GetApp();
  VRMEnv empty{VRMEnv::Empty()};
  SetVRMEnv(&empty);
  ReplaceSettings("");
  Clicker clicker;

  // Accepted: the window stays; the dialog came once.
  app.m_agreed = false;
  wxWeakRef<VRMFrame> frame(new VRMFrame(nullptr, wxID_ANY, "First idle", wxDefaultPosition,
                                         wxSize(600, 400), wxDEFAULT_FRAME_STYLE));
  frame->Show();
  // Without content the toolbar draws its own images and keeps its height.
  EXPECT_EQ(frame->GetToolBarPanel()->GetBestSize().y, 44);
  int shown = 0;
  ModalScript accept({OnTerms([&shown](wxDialog&) {
                        ++shown;
                        return true;
                      }),
                      ClickTerms(wxID_OK, &clicker)});
  // Before the application holds the window, idle moments pass without the
  // dialog.
  wxTheApp->ProcessIdle();
  wxTheApp->ProcessIdle();
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(TermsDialogShown());
  app.m_pMainFrame = frame.get();
  EXPECT_TRUE(RunEventsUntil([&] { return accept.Finished(); }));
  EXPECT_TRUE(app.m_agreed);
  wxTheApp->ProcessIdle();
  wxTheApp->ProcessIdle();
  EXPECT_EQ(shown, 1);
  ASSERT_TRUE(frame);
  frame->Destroy();
  ASSERT_TRUE(RunEventsUntil([&] { return !frame; }));
  EXPECT_EQ(app.m_pMainFrame, nullptr);

  // Declined: the window closes.
  app.m_agreed = false;
  frame = new VRMFrame(nullptr, wxID_ANY, "First idle", wxDefaultPosition, wxSize(600, 400),
                       wxDEFAULT_FRAME_STYLE);
  frame->Show();
  app.m_pMainFrame = frame.get();
  ModalScript decline({ClickTerms(wxID_CANCEL, &clicker)});
  EXPECT_TRUE(RunEventsUntil([&] { return !frame; }));
  EXPECT_TRUE(decline.Finished());
  EXPECT_FALSE(app.m_agreed);
  EXPECT_EQ(app.m_pMainFrame, nullptr);
  SetVRMEnv(nullptr);
}
