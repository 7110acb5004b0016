// Start-up's pieces: the window size from the display, the test-feed
// argument and the program directory. (The terms of use on the first idle
// moment, accepted, declined and escaped, are the staged program's test,
// with real keys and clicks.)
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/utils.h>

#include "shell_test_util.h"
#include "startup_size.h"
#include "vrm_accessors.h"
#include "vrm_app.h"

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
