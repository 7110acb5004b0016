// The running program when its content cannot be read: the statistics page
// says so on every visit, the home page says what could not be opened and
// where the program looked, and the toolbar keeps its tools. A FIFO in
// place of the content or of its journal is refused, not waited on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "content_key.h"
#include "korpex_environment.h"
#include "mql_literal.h"
#include "my_html_window.h"
#include "running_program.h"
#include "shell_test_util.h"
#include "startup_size.h"
#include "styled_toolbar.h"
#include "toolbar_fallback.h"
#include "vrm_accessors.h"
#include "vrm_app.h"
#include "vrm_frame.h"
#include "vrmenv.h"

TEST(ProgramWithoutContent, SaysSoOnEveryVisitAndOnTheHomePage) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  VRMApp& app = *GetApp();
  VRMEnv empty{VRMEnv::Empty()};
  SetVRMEnv(&empty);
  app.ResetStatisticsCaches();

  for (int visit = 1; visit <= 3; ++visit) {
    frame->GoToURL("statistics://", false);
    const wxString text = ViewText(frame->GetHtmlWindow());
    EXPECT_TRUE(text.Contains("The statistics are not available.")) << visit << ": " << text;
    EXPECT_FALSE(text.Contains("Total forms known")) << visit << ": " << text;
  }
  frame->GoToURL("home:", false);
  const wxString home = ViewText(frame->GetHtmlWindow());
  EXPECT_TRUE(home.Contains("The Latin content could not be opened: the program looked for it at "))
      << home;
  // The staged program's folder, without "..".
  EXPECT_TRUE(home.Contains("/stage/Resources/latin.")) << home;
  EXPECT_FALSE(home.Contains("/../")) << home;

  SetVRMEnv(app.m_pVRMEnv);
  app.ResetStatisticsCaches();
  frame->GoToURL("home:", false);
  EXPECT_FALSE(ViewText(frame->GetHtmlWindow()).Contains("could not be opened"));
}

TEST(ProgramWithoutContent, TheToolbarDrawsItsOwnImages) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  VRMEnv empty{VRMEnv::Empty()};
  SetVRMEnv(&empty);
  // Back, forward, home, Latin and the web site: each a 36-pixel image with
  // light pixels on a transparent ground.
  for (int id : {ID_BACK, ID_FORWARD, ID_HOME, ID_LATIN_QUIZ, ID_TOOL_WEBSITE}) {
    const wxBitmap bitmap = ToolbarBitmapOrFallback(*frame, "no-such-image.png", id);
    ASSERT_TRUE(bitmap.IsOk()) << id;
    EXPECT_EQ(bitmap.GetSize(), wxSize(36, 36)) << id;
    const wxImage image = bitmap.ConvertToImage();
    ASSERT_TRUE(image.HasAlpha()) << id;
    int light = 0, clear = 0;
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 36; ++x) {
        if (image.GetAlpha(x, y) == 0) ++clear;
        else if (image.GetRed(x, y) > 190 && image.GetGreen(x, y) > 190) ++light;
      }
    EXPECT_GT(light, 100) << id;
    EXPECT_GT(clear, 100) << id;
  }
  // The background gives the bar its height.
  const wxBitmap background = ToolbarBitmapOrFallback(*frame, "no-such-image.png", 0);
  ASSERT_TRUE(background.IsOk());
  EXPECT_EQ(background.GetHeight(), 44);
  // With content the content's own images stay.
  SetVRMEnv(GetApp()->m_pVRMEnv);
  const wxBitmap stored = ToolbarBitmapOrFallback(*frame, "home.png", ID_HOME);
  EXPECT_TRUE(stored.IsOk());
  EXPECT_EQ(stored.ConvertToImage().GetData()[0],
            frame->LoadToolbarBitmap("home.png").ConvertToImage().GetData()[0]);
}

// Start-up shows the home page before it reads the content document. A
// document that turns out unreadable, or that holds no content (an empty
// object, a language that is no object), then takes the quizzes off the
// home page on show, which says instead that the content could not be
// opened.
TEST(ProgramWithoutContent, AnUnreadableDocumentTakesTheQuizzesOffTheHomePage) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  VRMApp& app = *GetApp();
  char folder[] = "/tmp/vrm-broken-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  VRMEnv* const own = app.m_pVRMEnv;
  int made = 0;
  for (const char* document : {"{ \"latin\" : ", "{}", "{\"latin\":5}", "{\"latin\":{}}"}) {
    SCOPED_TRACE(document);
    const std::string path = std::string(folder) + "/latin" + std::to_string(made++);
    {
      KorpexEnv maker(kOutputConsole, kCSUTF8, "", "", contentKey(), "", kSQLite3);
      bool compiler = false;
      ASSERT_TRUE(maker.executeString(
                      "CREATE DATABASE " + mqlStringLiteral(path) + " WITH KEY " +
                          mqlStringLiteral(contentKey()) + " GO USE DATABASE " +
                          mqlStringLiteral(path) + " WITH KEY " + mqlStringLiteral(contentKey()) +
                          " GO CREATE OBJECT TYPE [db dbname : STRING; editionname : STRING;"
                          " json : STRING;] GO CREATE OBJECT FROM MONADS = { 1 } [db dbname :="
                          " \"latin\"; editionname := \"t\"; json := " +
                          mqlStringLiteral(document) + ";] GO",
                      compiler, false, true) &&
                  compiler);
    }
    VRMEnv broken{VRMEnv::Empty()};
    broken.beginDatabase(path);
    app.m_pVRMEnv = &broken;
    SetVRMEnv(&broken);

    frame->GoToURL("home:", false);
    EXPECT_TRUE(ViewText(frame->GetHtmlWindow()).Contains("Dip your toes"));
    app.CompleteStartUp();
    const wxString home = ViewText(frame->GetHtmlWindow());
    EXPECT_TRUE(home.Contains("The Latin content could not be opened")) << home;
    EXPECT_FALSE(home.Contains("Dip your toes")) << home;
    // Away from the home page the page on show stays.
    broken.beginDatabase(path);
    frame->GoToURL("statistics://", false);
    app.CompleteStartUp();
    EXPECT_TRUE(ViewText(frame->GetHtmlWindow()).Contains("Vormindel Information"));
    EXPECT_FALSE(ViewText(frame->GetHtmlWindow()).Contains("Welcome"));

    app.m_pVRMEnv = own;
    SetVRMEnv(own);
    std::remove(path.c_str());
  }
  app.ResetStatisticsCaches();
  frame->GoToURL("home:", false);
  EXPECT_TRUE(ViewText(frame->GetHtmlWindow()).Contains("Dip your toes"));
  rmdir(folder);
}

// Start-up opens only a regular file as the content, and finds its journal
// absent or a regular file: a FIFO in either place would keep the main
// window from ever appearing. Refused, the home page says the content could
// not be opened, as for a missing or damaged file; through a symlink the
// content opens.
TEST(ProgramWithoutContent, AFifoInPlaceOfTheContentOrItsJournalIsRefused) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  VRMApp& app = *GetApp();
  char folder[] = "/tmp/vrm-fifo-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  mkdir((dir + "/bin").c_str(), 0755);
  mkdir((dir + "/Resources").c_str(), 0755);
  const std::string content = dir + "/Resources/latin";
  const std::string copy = dir + "/Resources/copy";
  std::filesystem::copy_file(STAGE_DIR "/Resources/latin", copy);
  const std::string programDir = GetProgramDir().utf8_string();
  SetProgramDir(dir + "/bin");
  VRMEnv* const own = app.m_pVRMEnv;
  const struct {
    const char* what;
    std::function<void()> make;
    bool opens;
  } cases[] = {
      {"a FIFO as the content", [&] { mkfifo(content.c_str(), 0644); }, false},
      {"a FIFO as the journal",
       [&] {
         std::filesystem::copy_file(copy, content);
         mkfifo((content + "-journal").c_str(), 0644);
       },
       false},
      {"a FIFO as the journal beside a symlink's file",
       [&] {
         symlink(copy.c_str(), content.c_str());
         mkfifo((copy + "-journal").c_str(), 0644);
       },
       false},
      {"a symlink to the content", [&] { symlink(copy.c_str(), content.c_str()); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& path : {content, content + "-journal", copy + "-journal"})
      std::remove(path.c_str());
    c.make();
    std::unique_ptr<VRMEnv> env(CreateContentEnvironment());
    app.m_pVRMEnv = env.get();
    SetVRMEnv(env.get());
    frame->GoToURL("home:", false);
    app.CompleteStartUp();
    const wxString home = ViewText(frame->GetHtmlWindow());
    EXPECT_EQ(home.Contains("The Latin content could not be opened: the program looked for it at " +
                            content + "."),
              !c.opens)
        << home;
    EXPECT_EQ(home.Contains("Dip your toes"), c.opens) << home;
    app.m_pVRMEnv = own;
    SetVRMEnv(own);
  }
  SetProgramDir(programDir);
  app.ResetStatisticsCaches();
  frame->GoToURL("home:", false);
  EXPECT_TRUE(ViewText(frame->GetHtmlWindow()).Contains("Dip your toes"));
  std::filesystem::remove_all(dir);
}
