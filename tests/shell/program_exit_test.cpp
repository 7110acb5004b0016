// The end of the running program: last of all tests (the toolkit's exit
// handler drops its configuration for good).
#include <gtest/gtest.h>

#include "running_program.h"
#include "shell_test_util.h"
#include "vrm_accessors.h"
#include "vrm_app.h"
#include "vrm_frame.h"
#include "vrmenv.h"

TEST(ProgramExit, ThroughTheMenuWithTheSettingsSaved) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  wxCommandEvent exitCommand(wxEVT_MENU, wxID_EXIT);
  frame->GetEventHandler()->ProcessEvent(exitCommand);
  EXPECT_TRUE(RunEventsUntil([] { return GetMainFrame() == nullptr; }));
  EXPECT_EQ(GetApp()->OnExit(), 0);
  const std::string settings = ReadSettings();
  EXPECT_NE(settings.find("HasBeenAgreedTo=1"), std::string::npos) << settings;
  EXPECT_NE(settings.find("PlaySounds="), std::string::npos) << settings;
  EXPECT_NE(settings.find("DateOfLastCheck=20"), std::string::npos) << settings;
  EXPECT_EQ(GetVRMEnv(), nullptr);
}
