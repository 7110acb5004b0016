// The running program's windows beyond its pages: the options dialog, the
// About dialog, the user's guide, the web site, and the update offers, each
// answered as a user would while its modal loop runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/notebook.h>
#include <wx/sstream.h>

#include "app_config.h"
#include "help_book_maker.h"
#include "modal_script.h"
#include "my_html_window.h"
#include "nubo_container_cell.h"
#include "nubo_image_cell.h"
#include "running_program.h"
#include "shell_test_util.h"
#include "http_exchange.h"
#include "raw_server.h"
#include "update_info.h"
#include "update_server.h"
#include "vrm_accessors.h"
#include "vrm_app.h"
#include "vrm_frame.h"

namespace {

// Sends a command of the menus or tools and returns once it is done, with
// every modal window it brought up answered by the script.
void RunCommand(int id, const ModalScript& script) {
  wxCommandEvent command(wxEVT_MENU, id);
  GetMainFrame()->GetEventHandler()->ProcessEvent(command);
  RunEventsFor(100);
  EXPECT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
}

void StorePlaySounds(bool play) {
  wxConfigBase* config = AppConfig();
  config->Write("/Options/PlaySounds", play);
  FlushAppConfig(config);
}

bool SettingsSay(const std::string& line) {
  return ReadSettings().find(line + "\n") != std::string::npos;
}

// The image cells of the page that show a picture of that size.
int CountPictures(const NuboHtmlCell* cell, const wxSize& size) {
  int count = 0;
  for (; cell != nullptr; cell = cell->GetNext()) {
    const NuboHtmlImageCell* image = dynamic_cast<const NuboHtmlImageCell*>(cell);
    if (image != nullptr && image->GetBitmap() != nullptr && image->GetBitmap()->IsOk() &&
        image->GetBitmap()->GetSize() == size)
      ++count;
    if (!cell->IsLeaf()) count += CountPictures(cell->GetFirstChild(), size);
  }
  return count;
}

wxFrame* ShownFrameTitled(const wxString& part) {
  for (wxWindow* window : wxTopLevelWindows) {
    wxFrame* frame = dynamic_cast<wxFrame*>(window);
    if (frame != nullptr && frame != GetMainFrame() && frame->IsShown() &&
        frame->GetTitle().Contains(part))
      return frame;
  }
  return nullptr;
}

int CountHelpWindows() {
  int count = 0;
  for (wxWindow* window : wxTopLevelWindows) {
    wxFrame* frame = dynamic_cast<wxFrame*>(window);
    if (frame != nullptr && frame != GetMainFrame() && frame->IsShown() &&
        frame->GetTitle().StartsWith("Help: "))
      ++count;
  }
  return count;
}

}  // namespace

TEST(ProgramDialogs, OptionsTogglePlaySoundsAndKeepIt) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  // The dialog starts from the stored value, not the one in memory.
  StorePlaySounds(false);
  frame->SetPlaySounds(true);
  bool shownChecked = true;
  wxString label;
  Clicker clicker;
  ModalScript check({OnDialog("Options",
                              [&](wxDialog& dialog) {
                                wxCheckBox* box = FindWidget<wxCheckBox>(&dialog);
                                shownChecked = box->GetValue();
                                label = box->GetLabel();
                                return clicker.Click(box);
                              }),
                     OnDialog("Options", [&](wxDialog& dialog) {
                       return clicker.Click(dialog.FindWindow(wxID_OK));
                     })});
  RunCommand(wxID_PREFERENCES, check);
  EXPECT_EQ(label, "Play sounds");
  EXPECT_FALSE(shownChecked);
  EXPECT_TRUE(frame->GetPlaySounds());
  EXPECT_TRUE(SettingsSay("PlaySounds=1")) << ReadSettings();

  // Unchecked, then cancelled: nothing changes.
  ModalScript cancel({OnDialog("Options",
                               [&](wxDialog& dialog) {
                                 wxCheckBox* box = FindWidget<wxCheckBox>(&dialog);
                                 shownChecked = box->GetValue();
                                 return clicker.Click(box);
                               }),
                      OnDialog("Options", [&](wxDialog& dialog) {
                        return clicker.Click(dialog.FindWindow(wxID_CANCEL));
                      })});
  RunCommand(wxID_PREFERENCES, cancel);
  EXPECT_TRUE(shownChecked);
  EXPECT_TRUE(frame->GetPlaySounds());
  EXPECT_TRUE(SettingsSay("PlaySounds=1")) << ReadSettings();
}

TEST(ProgramDialogs, AboutShowsItsTwoPages) {
  ASSERT_NE(RunningProgram(), nullptr);
  int pages = 0, selected = -1, portraits = 0;
  wxString tabs, about, license;
  Clicker clicker;
  wxNotebook* notebook = nullptr;
  // The pages are set once their views exist: the License page's once its
  // tab is chosen.
  ModalScript script(
      {OnDialog("About the program",
                [&](wxDialog& dialog) {
                  notebook = FindWidget<wxNotebook>(&dialog);
                  about = ViewText(static_cast<MyHtmlWindow*>(notebook->GetPage(0)));
                  if (about.empty()) return false;
                  pages = notebook->GetPageCount();
                  selected = notebook->GetSelection();
                  tabs = notebook->GetPageText(0) + "|" + notebook->GetPageText(1);
                  portraits = CountPictures(
                      static_cast<MyHtmlWindow*>(notebook->GetPage(0))->GetRootCell(),
                      wxSize(96, 120));
                  notebook->SetSelection(1);
                  return true;
                }),
       OnDialog("About the program",
                [&](wxDialog&) {
                  license = ViewText(static_cast<MyHtmlWindow*>(notebook->GetPage(1)));
                  return !license.empty();
                }),
       OnDialog("About the program", [&](wxDialog& dialog) {
         return clicker.Click(dialog.FindWindow(wxID_OK));
       })});
  RunCommand(wxID_ABOUT, script);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(tabs, "About|License");
  EXPECT_EQ(selected, 0);
  EXPECT_TRUE(about.StartsWith("About this copy of Vormindel Version: 1.8.1")) << about;
  EXPECT_TRUE(about.Contains("About Vormindel")) << about;
  // The four portraits, as the content stores them.
  EXPECT_EQ(portraits, 4);
  EXPECT_TRUE(license.StartsWith("Terms of use Vormindel is a program")) << license;
  EXPECT_TRUE(license.Contains("Disclaimer of warranty")) << license;
}

// The terms of a first start: every licence notice whole, HarfBuzz's two
// paragraphs included, and no line wider than the dialog's view.
TEST(ProgramDialogs, TermsShowEveryNoticeWholeWithinTheView) {
  ASSERT_NE(RunningProgram(), nullptr);
  VRMApp& app = *GetApp();
  app.m_agreed = false;
  wxString terms;
  wxSize page, view;
  Clicker clicker;
  ModalScript script({OnDialog("License Agreement", [&](wxDialog& dialog) {
                        NuboHtmlWindow* html = FindWidget<NuboHtmlWindow>(&dialog);
                        terms = ViewText(html);
                        if (!terms.Contains("Text is shaped with HarfBuzz.")) return false;
                        page = html->GetVirtualSize();
                        view = html->GetClientSize();
                        return true;
                      }),
                      OnDialog("License Agreement", [&](wxDialog& dialog) {
                        return clicker.Click(dialog.FindWindow(wxID_OK));
                      })});
  EXPECT_TRUE(app.ShowAgreementDialog());
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(terms.Contains("provided that the above copyright notice and the following two "
                             "paragraphs appear in all copies of this software. IN NO EVENT SHALL "
                             "THE COPYRIGHT HOLDER BE LIABLE TO ANY PARTY FOR DIRECT,"))
      << terms;
  EXPECT_TRUE(terms.Contains("POSSIBILITY OF SUCH DAMAGE. THE COPYRIGHT HOLDER SPECIFICALLY "
                             "DISCLAIMS ANY WARRANTIES,"))
      << terms;
  EXPECT_TRUE(terms.EndsWith("SUPPORT, UPDATES, ENHANCEMENTS, OR MODIFICATIONS.")) << terms;
  EXPECT_LE(page.x, view.x) << "the terms are " << page.x << " px wide in a " << view.x << "-px view";
}

TEST(ProgramDialogs, HelpOpensTheUsersGuide) {
  ASSERT_NE(RunningProgram(), nullptr);
  wxCommandEvent command(wxEVT_MENU, wxID_HELP);
  GetMainFrame()->GetEventHandler()->ProcessEvent(command);
  // The help viewer shows the staged guide's first page.
  EXPECT_TRUE(
      RunEventsUntil([] { return ShownFrameTitled("Help: Welcome to Vormindel") != nullptr; }));
  wxFrame* help = ShownFrameTitled("Help: ");
  ASSERT_NE(help, nullptr);
  wxHtmlWindow* page = FindWidget<wxHtmlWindow>(help);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->GetOpenedPage().EndsWith("/doc/Users-Guide.htb#zip:index.html"))
      << page->GetOpenedPage();
  // Help again brings the same window to the front; no second one opens.
  GetMainFrame()->GetEventHandler()->ProcessEvent(command);
  RunEventsFor(300);
  EXPECT_EQ(CountHelpWindows(), 1);
  EXPECT_EQ(ShownFrameTitled("Help: "), help);
  help->Close(true);
  RunEventsFor(200);
  EXPECT_EQ(CountHelpWindows(), 0);
  // Closed, it opens afresh.
  GetMainFrame()->GetEventHandler()->ProcessEvent(command);
  EXPECT_TRUE(RunEventsUntil([] { return CountHelpWindows() == 1; }));
  ShownFrameTitled("Help: ")->Close(true);
  RunEventsFor(200);
}

// The viewer draws its page in the fonts kept in its own groups, wherever
// the program's own settings left the current group, and closed leaves
// them in the file as they were.
TEST(ProgramDialogs, HelpViewerTakesItsFontsFromItsOwnGroups) {
  ASSERT_NE(RunningProgram(), nullptr);
  const std::string before = ReadSettings();
  const std::string fonts =
      "[wxWindows/wxHtmlHelpController/wxHtmlWindow]\nFontFaceFixed=Monospace\nFontsSize0=9\n"
      "FontsSize1=12\nFontsSize2=16\nFontsSize3=19\nFontsSize4=22\nFontsSize5=25\nFontsSize6=28\n";
  ReplaceSettings("[LicenseAgreement]\nHasBeenAgreedTo=1\n[wxWindows/wxHtmlHelpController]\n"
                  "hcBaseFontSize=16\nhcFixedFace=Monospace\n" + fonts + "[Options]\nPlaySounds=1\n");
  // Where the program's own reads and writes leave it.
  AppConfig()->SetPath("/Options/");
  wxCommandEvent command(wxEVT_MENU, wxID_HELP);
  GetMainFrame()->GetEventHandler()->ProcessEvent(command);
  ASSERT_TRUE(RunEventsUntil([] { return ShownFrameTitled("Help: ") != nullptr; }));
  wxFrame* help = ShownFrameTitled("Help: ");
  wxHtmlWindow* page = FindWidget<wxHtmlWindow>(help);
  ASSERT_NE(page, nullptr);
  // The page's fonts, as the page itself tells them.
  wxStringInputStream empty("");
  wxFileConfig drawn(empty);
  page->WriteCustomization(&drawn, "/drawn");
  drawn.SetPath("/drawn/wxHtmlWindow");
  const long sizes[7] = {9, 12, 16, 19, 22, 25, 28};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(drawn.ReadLong(wxString::Format("FontsSize%d", i), 0), sizes[i]) << i;
  EXPECT_EQ(drawn.Read("FontFaceFixed", ""), "Monospace");
  help->Close(true);
  EXPECT_TRUE(RunEventsUntil([] { return CountHelpWindows() == 0; }));
  FlushAppConfig(AppConfig());
  const std::string after = ReadSettings();
  for (std::size_t at = 0, end; at < fonts.size(); at = end + 1) {
    end = fonts.find('\n', at);
    const std::string line = fonts.substr(at, end - at + 1);
    EXPECT_NE(after.find("\n" + line), std::string::npos) << line << after;
  }
  EXPECT_NE(after.find("\nhcBaseFontSize=16\n"), std::string::npos) << after;
  ReplaceSettings(before);
}

// A book the viewer could not show, could not finish unpacking or would
// crash on, or a file that is no regular file, is refused before the
// viewer gets it, with a message that names the file.
TEST(ProgramDialogs, HelpRefusesABookItCannotShow) {
  ASSERT_NE(RunningProgram(), nullptr);
  char folder[] = "/tmp/vrm-help-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  mkdir((dir + "/bin").c_str(), 0755);
  mkdir((dir + "/doc").c_str(), 0755);
  const std::string book = dir + "/doc/Users-Guide.htb";
  const std::string programDir = GetProgramDir().utf8_string();
  SetProgramDir(dir + "/bin");
  const struct {
    std::function<void()> make;
    const char* why;
  } cases[] = {
      {[&] {}, "is missing or is not a readable help book"},
      {[&] { WriteFile(book, ""); }, "is missing or is not a readable help book"},
      {[&] { WriteFile(book, "PK\x03\x04 not really"); }, "is missing or is not a readable help book"},
      // 1.2 GB declared as 100 bytes would take long to make; 65 MB shows it.
      {[&] {
         WriteZip(book, {{"index.html", "", 65u << 20}, {"book.hhp", "[OPTIONS]\n", 0}});
         DeclareSizes(book, 100);
       },
       "unpacks to more than 64 MB"},
      // Contents nested 50,000 levels deep would crash the viewer.
      {[&] { WriteZip(book, HelpBookFiles(Repeated("<ul>", 50000) + Repeated("</ul>", 50000))); },
       "is missing or is not a readable help book"},
      // Opening a FIFO would wait for a writer for good.
      {[&] {
         std::remove(book.c_str());
         mkfifo(book.c_str(), 0644);
       },
       "is missing or is not a readable help book"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    c.make();
    MessageBoxShown shown;
    ModalScript refused({AnswerMessageBox(true, &shown)});
    RunCommand(wxID_HELP, refused);
    EXPECT_EQ(shown.caption, "Help");
    EXPECT_EQ(shown.text,
              "The User's Guide could not be opened: the file " + book + " " + c.why + ".");
    EXPECT_EQ(CountHelpWindows(), 0);
  }
  SetProgramDir(programDir);
  std::remove(book.c_str());
  rmdir((dir + "/doc").c_str());
  rmdir((dir + "/bin").c_str());
  rmdir(folder);
}

TEST(ProgramDialogs, WebSiteOpensInTheBrowser) {
  ASSERT_NE(RunningProgram(), nullptr);
  ClearStandInLog("xdg-open");
  ModalScript none({});
  RunCommand(ID_MENU_WEBSITE, none);
  RunCommand(ID_TOOL_WEBSITE, none);
  EXPECT_TRUE(RunEventsUntil([] {
    return StandInLog("xdg-open") == "[http://www.vormindel.org/]\n[http://www.vormindel.org/]\n";
  })) << StandInLog("xdg-open");

  // No browser to start: the address for the user to type.
  const std::string path = getenv("PATH");
  setenv("PATH", "/nonexistent", 1);
  MessageBoxShown shown;
  ModalScript failed({AnswerMessageBox(true, &shown)});
  RunCommand(ID_MENU_WEBSITE, failed);
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(shown.caption, "Could not launch web browser");
  EXPECT_EQ(shown.text,
            "Sorry, I could not launch the web browser.\nPlease open your web browser and "
            "visit:\n\nhttp://www.vormindel.org/");
}

// The settings file edited by hand while the program runs: Options shows
// the file's value, and its OK keeps what was added to the file.
TEST(ProgramDialogs, OptionsFollowTheFileAsItIsNow) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  StorePlaySounds(true);
  frame->LoadOptions();
  const std::string before = ReadSettings();
  WriteFile(SettingsPath(), before + "[Added]\nkey=value\n");
  Clicker clicker;
  bool shownChecked = false;
  // Answers the dialog: notes the box, clicks it when asked, then presses
  // the button.
  auto answer = [&](bool toggle, int button) {
    return std::vector<ModalStep>{
        OnDialog("Options",
                 [&, toggle](wxDialog& dialog) {
                   wxCheckBox* box = FindWidget<wxCheckBox>(&dialog);
                   shownChecked = box->GetValue();
                   return !toggle || clicker.Click(box);
                 }),
        OnDialog("Options", [&, button](wxDialog& dialog) {
          return clicker.Click(dialog.FindWindow(button));
        })};
  };
  ModalScript cleared(answer(true, wxID_OK));
  RunCommand(wxID_PREFERENCES, cleared);
  EXPECT_TRUE(shownChecked);
  std::string expected = before + "[Added]\nkey=value\n";
  expected.replace(expected.find("PlaySounds=1"), 12, "PlaySounds=0");
  EXPECT_EQ(ReadSettings(), expected);

  // Set back outside: the dialog shows the box checked.
  expected.replace(expected.find("PlaySounds=0"), 12, "PlaySounds=1");
  WriteFile(SettingsPath(), expected);
  ModalScript look(answer(false, wxID_CANCEL));
  RunCommand(wxID_PREFERENCES, look);
  EXPECT_TRUE(shownChecked);
  EXPECT_TRUE(frame->GetPlaySounds());

  // Cleared outside again: the save at exit leaves it so.
  expected.replace(expected.find("PlaySounds=1"), 12, "PlaySounds=0");
  WriteFile(SettingsPath(), expected);
  frame->SaveOptions();
  EXPECT_EQ(ReadSettings(), expected);
  expected.replace(expected.find("PlaySounds=0"), 12, "PlaySounds=1");
  WriteFile(SettingsPath(), expected);
  frame->LoadOptions();
  EXPECT_TRUE(frame->GetPlaySounds());

  // The key given again below, marked "!": the box shows the line the
  // program reads, the first, and clearing it changes that line alone.
  const std::string twice = "PlaySounds=1\n!PlaySounds=0\n";
  expected.replace(expected.find("PlaySounds=1\n"), 13, twice);
  WriteFile(SettingsPath(), expected);
  ModalScript clearedOnce(answer(true, wxID_OK));
  RunCommand(wxID_PREFERENCES, clearedOnce);
  EXPECT_TRUE(shownChecked);
  EXPECT_FALSE(frame->GetPlaySounds());
  expected.replace(expected.find(twice), twice.size(), "PlaySounds=0\n!PlaySounds=0\n");
  EXPECT_EQ(ReadSettings(), expected);
  WriteFile(SettingsPath(), before);
  frame->LoadOptions();
}

// The saves at exit only write again what the program read (it changed
// nothing in this run): a line the file holds stays as the user wrote it,
// also one written while the program runs, and only a key the file lacks is
// written.
TEST(ProgramDialogs, TheExitNeverUndoesWhatTheUserWrote) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  VRMApp& app = *GetApp();
  const std::string running = ReadSettings();
  const std::string terms = "[LicenseAgreement]\nHasBeenAgreedTo=1\n";
  struct Case {
    const char* name;
    std::string atStart;
    std::string edited;    // by the user while the program runs ("": no edit)
    std::string atExit;
    bool unreadableAtStart;  // until the user mends its mode
  };
  const Case cases[] = {
      {"a key added while running", terms, terms + "[Options]\nPlaySounds=0\n",
       terms + "[Options]\nPlaySounds=0\n", false},
      {"true changed to false", terms + "[Options]\nPlaySounds=true\n",
       terms + "[Options]\nPlaySounds=false\n", terms + "[Options]\nPlaySounds=false\n", false},
      {"unreadable at start, mended while running", terms + "[Options]\nPlaySounds=0\n", "",
       terms + "[Options]\nPlaySounds=0\n", true},
      {"true", "[LicenseAgreement]\nHasBeenAgreedTo=true\n", "",
       "[LicenseAgreement]\nHasBeenAgreedTo=true\n[Options]\nPlaySounds=1\n", false},
      {"TRUE", terms + "[Options]\nPlaySounds=TRUE\n", "", terms + "[Options]\nPlaySounds=TRUE\n",
       false},
      {"01", terms + "[Options]\nPlaySounds=01\n", "", terms + "[Options]\nPlaySounds=01\n", false},
      {"read as missing", terms + "[Options]\nPlaySounds=no\n", "",
       terms + "[Options]\nPlaySounds=no\n", false},
      {"a key kept from writes (\"!\") edited while running", terms + "[User]\n!Name=a\n",
       terms + "[User]\n!Name=b\n", terms + "[User]\n!Name=b\n[Options]\nPlaySounds=1\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplaceSettings(c.atStart);
    // Unreadable to an ordinary user: mode 000, tried as user nobody where
    // the test runs as root.
    bool unreadable = false;
    if (c.unreadableAtStart) {
      chmod(SettingsPath().c_str(), 0);
      if (getuid() == 0) {
        chmod(getenv("HOME"), 0711);
        setfsuid(65534);
      }
      const int fd = open(SettingsPath().c_str(), O_RDONLY);
      unreadable = fd < 0;
      if (fd >= 0) close(fd);
      if (!unreadable) std::printf("an unreadable file not tried: the test reads any file\n");
    }
    // Start-up's reads.
    app.LoadAgreementFlag();
    frame->LoadOptions();
    if (c.unreadableAtStart) {
      EXPECT_FALSE(unreadable && app.m_agreed);
      setfsuid(getuid());
      chmod(getenv("HOME"), 0700);
      chmod(SettingsPath().c_str(), 0644);
    }
    if (!c.edited.empty()) WriteFile(SettingsPath(), c.edited);
    // The exit's saves.
    frame->SaveOptions();
    app.SaveAgreementFlag();
    EXPECT_EQ(ReadSettings(), c.atExit);
  }
  ReplaceSettings(running);
  app.LoadAgreementFlag();
  frame->LoadOptions();
}

namespace {

// The served description: one update entry and, when given, one upgrade.
std::string Offer(const std::string& updateMessage, const std::string& upgradeMessage = "") {
  std::string entries = R"({"uri": "http://dl.example.org/v/vrm-1.9.dmg", "version": "1.9.0",
      "messages": {"en": ")" + updateMessage + R"("}, "updatefrom": ["1.8.1"]})";
  if (!upgradeMessage.empty())
    entries += R"(, {"uri": "http://dl.example.org/v/vrm-2.0.dmg", "version": "2.0.0",
        "messages": {"en": ")" + upgradeMessage + R"("}, "upgradefrom": ["1.8.1"]})";
  return R"({"MacOSX": [)" + entries + "]}";
}

std::string UpgradeOnly() {
  return R"({"MacOSX": [{"uri": "http://dl.example.org/v/vrm-2.0.dmg", "version": "2.0.0",
      "messages": {"en": "<p>An upgrade.</p>"}, "upgradefrom": ["1.8.1"]}]})";
}

// What an update or upgrade dialog showed.
struct OfferShown {
  wxString text;
  wxSize viewSize;
};

// Reads the offer dialog of that title once its page is shown, then
// answers it with the button of that identifier.
std::vector<ModalStep> AnswerOffer(const wxString& title, int button, OfferShown* shown,
                                   Clicker* clicker) {
  return {OnDialog(title,
                   [shown](wxDialog& dialog) {
                     MyHtmlWindow* view = FindWidget<MyHtmlWindow>(&dialog);
                     shown->text = ViewText(view);
                     shown->viewSize = view->GetSize();
                     return !shown->text.empty();
                   }),
          OnDialog(title, [button, clicker](wxDialog& dialog) {
            return clicker->Click(dialog.FindWindow(button));
          })};
}

std::vector<ModalStep> operator+(std::vector<ModalStep> a, const std::vector<ModalStep>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The update offer is shown, the server's description turns into
// `secondReply` before "Yes" asks for it again, and the message box that
// follows is read and answered.
std::vector<ModalStep> OfferChangedBeforeYes(UpdateServer& server, const std::string& secondReply,
                                             OfferShown* update, MessageBoxShown* said,
                                             bool answer, Clicker* clicker) {
  return std::vector<ModalStep>{OnDialog("Update available",
                                         [&server, secondReply](wxDialog&) {
                                           server.Serve(secondReply);
                                           return true;
                                         })} +
         AnswerOffer("Update available", wxID_YES, update, clicker) +
         std::vector<ModalStep>{AnswerMessageBox(answer, said)};
}

// Notes the main window's close requests without letting them close it:
// the running program is shared with the tests after this one.
class CloseWatch {
 public:
  CloseWatch() { GetMainFrame()->Bind(wxEVT_CLOSE_WINDOW, &CloseWatch::OnClose, this); }
  ~CloseWatch() { GetMainFrame()->Unbind(wxEVT_CLOSE_WINDOW, &CloseWatch::OnClose, this); }
  int forced = 0;
  int other = 0;

 private:
  void OnClose(wxCloseEvent& event) { ++(event.CanVeto() ? other : forced); }
};

}  // namespace

TEST(ProgramUpdateOffers, ConfirmedOfferOpensTheAddressAndClosesTheProgram) {
  ASSERT_NE(RunningProgram(), nullptr);
  UpdateServer server;
  ASSERT_GT(server.Port(), 0);
  SetUpdateServerSetting(server.Host());
  Clicker clicker;

  // Nothing offered.
  server.Serve(R"({"MacOSX": []})");
  MessageBoxShown none;
  ModalScript nothing({AnswerMessageBox(true, &none)});
  RunCommand(ID_CHECK_FOR_UPDATE, nothing);
  EXPECT_EQ(none.caption, "No Update Available");
  EXPECT_EQ(none.text, "No update is currently available.");

  // An offer, followed through: the served message, the confirmation, the
  // instructions, the browser on the offered address, and a forced close.
  // The message is outside input: shown as text, markup and all.
  server.Serve(Offer("<p>Version 1.9 is <a href='http://x/'>here</a> & now</p>"));
  ClearStandInLog("xdg-open");
  OfferShown offer;
  MessageBoxShown confirm, instructions;
  CloseWatch closes;
  ModalScript accepted(AnswerOffer("Update available", wxID_YES, &offer, &clicker) +
                       std::vector<ModalStep>{AnswerMessageBox(true, &confirm),
                                              AnswerMessageBox(true, &instructions)});
  RunCommand(ID_CHECK_FOR_UPDATE, accepted);
  EXPECT_EQ(offer.text, "<p>Version 1.9 is <a href='http://x/'>here</a> & now</p>");
  EXPECT_EQ(offer.viewSize, wxSize(300, 200));
  EXPECT_EQ(confirm.caption, "Do you want to update?");
  EXPECT_EQ(confirm.text,
            "Would you like to close the program and update it to the following version "
            "1.9.0?\n\nhttp://dl.example.org/v/vrm-1.9.dmg");
  EXPECT_EQ(instructions.caption, "Instructions");
  EXPECT_EQ(instructions.text.compare(0, 40, "The program will now close, and your fav"), 0);
  EXPECT_TRUE(RunEventsUntil([] { return !StandInLog("xdg-open").empty(); }));
  EXPECT_EQ(StandInLog("xdg-open"), "[http://dl.example.org/v/vrm-1.9.dmg]\n");
  EXPECT_EQ(closes.forced, 1);
  EXPECT_EQ(closes.other, 0);
  SetUpdateServerSetting("127.0.0.1:1");
}

TEST(ProgramUpdateOffers, DeclinedOffersLeaveTheProgramRunning) {
  ASSERT_NE(RunningProgram(), nullptr);
  UpdateServer server;
  ASSERT_GT(server.Port(), 0);
  SetUpdateServerSetting(server.Host());
  Clicker clicker;
  ClearStandInLog("xdg-open");
  CloseWatch closes;

  // Cancelling the update brings the upgrade, larger; cancelled too.
  server.Serve(Offer("<p>An update.</p>", "<p>An upgrade.</p>"));
  OfferShown update, upgrade;
  ModalScript both(AnswerOffer("Update available", wxID_CANCEL, &update, &clicker) +
                   AnswerOffer("Upgrade available", wxID_CANCEL, &upgrade, &clicker));
  RunCommand(ID_CHECK_FOR_UPDATE, both);
  EXPECT_EQ(update.text, "<p>An update.</p>");
  EXPECT_EQ(upgrade.text, "<p>An upgrade.</p>");
  EXPECT_EQ(upgrade.viewSize, wxSize(450, 350));

  // "No" in the confirmation.
  server.Serve(Offer("<p>An update.</p>"));
  MessageBoxShown confirm;
  ModalScript declined(AnswerOffer("Update available", wxID_YES, &update, &clicker) +
                       std::vector<ModalStep>{AnswerMessageBox(false, &confirm)});
  RunCommand(ID_CHECK_FOR_UPDATE, declined);
  EXPECT_EQ(confirm.caption, "Do you want to update?");

  // The update withdrawn before the second fetch (an upgrade remains): said
  // so, nothing opened.
  MessageBoxShown withdrawn;
  ModalScript gone(
      OfferChangedBeforeYes(server, UpgradeOnly(), &update, &withdrawn, true, &clicker));
  server.Serve(Offer("<p>An update.</p>"));
  RunCommand(ID_CHECK_FOR_UPDATE, gone);
  // (Its caption "Message" is the toolkit's default, which GTK boxes leave
  // out of their title.)
  EXPECT_EQ(withdrawn.text, "No updates are available.");
  RunEventsFor(300);
  EXPECT_EQ(StandInLog("xdg-open"), "");
  EXPECT_EQ(closes.forced + closes.other, 0);
  SetUpdateServerSetting("127.0.0.1:1");
}

// A second answer that offers nothing as a whole (a matching entry, then
// one that spoils the description) withdraws the offer: nothing is asked
// and nothing opened.
TEST(ProgramUpdateOffers, AnOfferWhoseSecondAnswerOffersNothingIsWithdrawn) {
  ASSERT_NE(RunningProgram(), nullptr);
  UpdateServer server;
  ASSERT_GT(server.Port(), 0);
  SetUpdateServerSetting(server.Host());
  Clicker clicker;
  ClearStandInLog("xdg-open");
  CloseWatch closes;
  const std::string matching = R"({"uri": "http://dl.example.org/v/vrm-1.9.dmg",
      "version": "1.9.0", "messages": {"en": "New"}, "updatefrom": ["1.8.1"]})";
  const std::string spoilers[] = {
      R"({"version": "1.9.1", "messages": {"en": "New"}, "updatefrom": ["1.8.1"]})",
      R"({"uri": "http://dl.example.org/v/vrm-1.9.dmg", "version": "1.9.1",
          "messages": {"en": "New"}, "updatefrom": [181, "1.8.1"]})",
  };
  for (const std::string& spoiler : spoilers) {
    SCOPED_TRACE(spoiler);
    server.Serve(Offer("An update."));
    OfferShown update;
    MessageBoxShown said;
    ModalScript withdrawn(OfferChangedBeforeYes(server, R"({"MacOSX": [)" + matching + ", " +
                                                            spoiler + "]}",
                                                &update, &said, false, &clicker));
    RunCommand(ID_CHECK_FOR_UPDATE, withdrawn);
    EXPECT_EQ(said.text, "No updates are available.");
  }
  RunEventsFor(300);
  EXPECT_EQ(StandInLog("xdg-open"), "");
  EXPECT_EQ(closes.forced + closes.other, 0);
  SetUpdateServerSetting("127.0.0.1:1");
}

namespace {

// The words of the page's cells, as the lines the view shows them on: each
// line with the top of its first word.
void CollectWords(const NuboHtmlCell* cell, std::map<int, wxString>& lines) {
  for (; cell != nullptr; cell = cell->GetNext()) {
    if (!cell->IsLeaf()) {
      CollectWords(cell->GetFirstChild(), lines);
      continue;
    }
    wxString word = cell->ToText(nullptr);
    if (word.Trim().Trim(false).empty()) continue;
    wxString& line = lines[cell->GetAbsPos().y];
    line += (line.empty() ? "" : " ") + word;
  }
}

}  // namespace

// Lines ended by LF, CR LF or a lone CR.
TEST(ProgramUpdateOffers, TheOffersMessageKeepsItsLineBreaks) {
  ASSERT_NE(RunningProgram(), nullptr);
  UpdateServer server;
  ASSERT_GT(server.Port(), 0);
  SetUpdateServerSetting(server.Host());
  const std::vector<std::string> expected = {"Version 1.9 is out.", "What is new:",
                                             "- first <change> & more"};
  std::vector<int> lineFeedTops;
  for (const std::string end : {R"(\n)", R"(\r\n)", R"(\r)"}) {
    SCOPED_TRACE(end);
    server.Serve(Offer("Version 1.9 is out." + end + end + "What is new:" + end +
                       "- first <change> & more"));
    std::map<int, wxString> lines;
    Clicker clicker;
    ModalScript read({OnDialog("Update available",
                               [&](wxDialog& dialog) {
                                 lines.clear();
                                 CollectWords(FindWidget<MyHtmlWindow>(&dialog)->GetRootCell(),
                                              lines);
                                 return !lines.empty();
                               }),
                      OnDialog("Update available", [&](wxDialog& dialog) {
                        return clicker.Click(dialog.FindWindow(wxID_CANCEL));
                      })});
    RunCommand(ID_CHECK_FOR_UPDATE, read);
    std::vector<std::string> texts;
    std::vector<int> tops;
    for (const auto& line : lines) {
      tops.push_back(line.first);
      texts.push_back(line.second.utf8_string());
    }
    EXPECT_EQ(texts, expected);
    // The empty line stays: the gap above "What is new:" is wider than a line.
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_GT(tops[1] - tops[0], tops[2] - tops[1]) << tops[0] << " " << tops[1] << " " << tops[2];
    // Every kind of line end breaks the lines alike.
    if (lineFeedTops.empty()) lineFeedTops = tops;
    EXPECT_EQ(tops, lineFeedTops);
  }
  SetUpdateServerSetting("127.0.0.1:1");
}

// The update server edited into the file while the program runs: the next
// check asks it.
TEST(ProgramUpdateOffers, TheNextCheckAsksTheServerNowInTheFile) {
  ASSERT_NE(RunningProgram(), nullptr);
  UpdateServer server;
  ASSERT_GT(server.Port(), 0);
  server.Serve(R"({"MacOSX": []})");
  SetUpdateServerSetting("127.0.0.1:1");
  std::string text = ReadSettings();
  const std::string before = "Server=127.0.0.1:1";
  ASSERT_NE(text.find(before), std::string::npos) << text;
  text.replace(text.find(before), before.size(), "Server=" + server.Host());
  WriteFile(SettingsPath(), text);
  MessageBoxShown shown;
  ModalScript check({AnswerMessageBox(true, &shown)});
  RunCommand(ID_CHECK_FOR_UPDATE, check);
  EXPECT_EQ(shown.text, "No update is currently available.");
  EXPECT_NE(server.Requests(), "");
  SetUpdateServerSetting("127.0.0.1:1");
}

TEST(ProgramUpdateOffers, AnUnreachableServerIsSaidSo) {
  ASSERT_NE(RunningProgram(), nullptr);
  // Nothing listens on port 1: the interactive check says the server could
  // not be reached, not that nothing is offered.
  SetUpdateServerSetting("127.0.0.1:1");
  MessageBoxShown shown;
  ModalScript failed({AnswerMessageBox(true, &shown)});
  RunCommand(ID_CHECK_FOR_UPDATE, failed);
  EXPECT_EQ(shown.caption, "Check for update");
  EXPECT_EQ(shown.text, "The update server could not be reached. Please try again later.");

  // A reply that is not HTTP is a failure too; silent at start-up.
  RawServer hello({"HELLO THERE\r\n\r\n{\"MacOSX\": []}"});
  SetUpdateServerSetting(hello.Host());
  bool update = false, upgrade = false;
  std::string updateVersion, upgradeVersion, updateMessage, upgradeMessage;
  UpdateFetch fetch = UpdateFetch::kOffered;
  EXPECT_FALSE(GetApp()->FetchUpdateInfo(update, upgrade, updateVersion, upgradeVersion,
                                         updateMessage, upgradeMessage, true, &fetch));
  EXPECT_EQ(fetch, UpdateFetch::kFailed);
  SetUpdateServerSetting("127.0.0.1:1");
}

TEST(ProgramUpdateOffers, WhileACheckWaitsTheWindowAnswersAndClosingCancelsIt) {
  ASSERT_NE(RunningProgram(), nullptr);
  RawServer silent({"", true});
  SetUpdateServerSetting(silent.Host());
  VRMFrame* frame = GetMainFrame();
  bool answered = false;
  // While the check waits, events run: a second check is ignored, and
  // closing the window cancels the check.
  ModalScript meanwhile({[&] {
    // Once the request is on its way (the progress dialog is drawn first).
    if (!IsHttpExchangeRunning()) return false;
    frame->CheckForUpdate();
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame->GetId());
    close.SetCanVeto(true);
    close.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(close);
    EXPECT_TRUE(close.GetVeto());
    answered = true;
    return true;
  }});
  MessageBoxShown shown;
  ModalScript nothing({AnswerMessageBox(true, &shown)});
  wxCommandEvent command(wxEVT_MENU, ID_CHECK_FOR_UPDATE);
  frame->GetEventHandler()->ProcessEvent(command);
  EXPECT_TRUE(answered);
  EXPECT_FALSE(IsHttpExchangeRunning());
  // No box: a cancelled check has nothing to say.
  EXPECT_FALSE(nothing.Finished()) << shown.text;
  // The window closes once the check has returned (here the close is only
  // noted: the program is shared with the tests after this one).
  CloseWatch closes;
  EXPECT_TRUE(RunEventsUntil([&] { return closes.forced == 1; }));
  SetUpdateServerSetting("127.0.0.1:1");
}
