// The running program against update answers that are outside input: an
// answer that cannot be read is said to be so, an offer is confirmed in a
// box that fits on the screen and that Enter does not accept, and the wait
// shows its elapsed time.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "http_exchange.h"
#include "modal_script.h"
#include "raw_server.h"
#include "running_program.h"
#include "shell_test_util.h"
#include "update_server.h"
#include "vrm_app.h"
#include "vrm_frame.h"

namespace {

void RunCheck(const ModalScript& script) {
  wxCommandEvent command(wxEVT_MENU, ID_CHECK_FOR_UPDATE);
  GetMainFrame()->GetEventHandler()->ProcessEvent(command);
  RunEventsFor(100);
  EXPECT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
}

std::string UpdateEntry(const std::string& uri, const std::string& version,
                        const std::string& message) {
  return R"({"MacOSX": [{"uri": ")" + uri + R"(", "version": ")" + version +
         R"(", "messages": {"en": )" + message + R"(}, "updatefrom": ["1.8.1"]}]})";
}

}  // namespace

TEST(ProgramUpdateReplies, AnAnswerThatCannotBeReadIsSaidSo) {
  ASSERT_NE(RunningProgram(), nullptr);
  UpdateServer server;
  ASSERT_GT(server.Port(), 0);
  SetUpdateServerSetting(server.Host());
  // No-break spaces that would push "evil.exe" onto a line of its own, and
  // full-width letters that would make the confirmation taller than the
  // screen.
  std::string spaced = "http://a.example/Vormindel-1.9.0.dmg";
  for (int i = 0; i < 70; ++i) spaced += "\xC2\xA0";
  spaced += "evil.exe";
  std::string wide = "http://a.example/";
  while (wide.size() < 2048 - 4) wide += "\xEF\xBC\xB7";  // U+FF37
  const std::string cases[] = {
      "",                          // an empty 200 reply
      "{\"MacOSX\": [\xff\xfe]}",  // not UTF-8
      "<html>Moved</html>",        // not JSON
      UpdateEntry("http://a.example/v.dmg", "1.9.0", R"("lone \ud800")"),
      // Offers that would show one thing and do another, or not fit.
      UpdateEntry("http://a.example/\xE2\x80\xAEgmd.exe", "1.9.0", R"("New!")"),
      UpdateEntry("http://dl.example.org@127.0.0.1/v.dmg", "1.9.0", R"("New!")"),
      UpdateEntry("http://a.example/" + std::string(60000, 'x'), "1.9.0", R"("New!")"),
      UpdateEntry("http://a.example/v.dmg", std::string(5000, '9'), R"("New!")"),
      UpdateEntry(spaced, "1.9.0", R"("New!")"),
      UpdateEntry(wide, "1.9.0", R"("New!")"),
      UpdateEntry("http://a.example/v.dmg", "1.9\xC2\xA0" "0", R"("New!")"),
      // A message cut short by a NUL, or not a message at all.
      UpdateEntry("http://a.example/v.dmg", "1.9.0", std::string("\"Vorm\0indel is out.\"", 21)),
      UpdateEntry("http://a.example/v.dmg", "1.9.0", "5"),
  };
  for (const std::string& reply : cases) {
    SCOPED_TRACE(reply.substr(0, 100));
    server.Serve(reply);
    MessageBoxShown shown;
    ModalScript script({AnswerMessageBox(true, &shown)});
    RunCheck(script);
    EXPECT_EQ(shown.caption, "Check for update");
    EXPECT_EQ(shown.text, "The update server's answer could not be read.");
  }

  // Such an offer met at the offer's own fetch ends it as an error.
  server.Serve(UpdateEntry("http://a.example/v.dmg", "1.9.0", R"("New!")"));
  MessageBoxShown error;
  ModalScript second({OnDialog("Update available",
                               [&](wxDialog& dialog) {
                                 server.Serve(UpdateEntry(spaced, "1.9.0", R"("New!")"));
                                 dialog.EndModal(wxID_YES);
                                 return true;
                               }),
                      AnswerMessageBox(true, &error)});
  RunCheck(second);
  EXPECT_EQ(error.text, "An error occurred while checking for updates.\n\nPlease try again later.");
  SetUpdateServerSetting("127.0.0.1:1");
}

TEST(ProgramUpdateReplies, TheConfirmationFitsOnTheScreenAndEnterDeclines) {
  ASSERT_NE(RunningProgram(), nullptr);
  UpdateServer server;
  ASSERT_GT(server.Port(), 0);
  SetUpdateServerSetting(server.Host());
  // The longest address and version taken.
  const std::string address = "http://127.0.0.1:1/" + std::string(2048 - 19, 'a');
  const std::string version = std::string(64, '7');
  server.Serve(UpdateEntry(address, version, R"("New!")"));
  std::string brokenAddress;
  for (std::size_t start = 0; start < address.size(); start += 80)
    brokenAddress += (start > 0 ? "\n" : "") + address.substr(start, 80);
  const int screenWidth = wxGetDisplaySize().x;
  ClearStandInLog("xdg-open");

  // Enter pressed blind in the confirmation is "No": nothing is opened.
  MessageBoxShown confirm;
  wxSize confirmSize;
  ModalScript blind({OnDialog("Update available",
                              [](wxDialog& dialog) {
                                dialog.EndModal(wxID_YES);
                                return true;
                              }),
                     PressEnterInMessageBox(&confirm, &confirmSize)});
  RunCheck(blind);
  EXPECT_EQ(confirm.caption, "Do you want to update?");
  EXPECT_EQ(confirm.text,
            "Would you like to close the program and update it to the following version " +
                version + "?\n\n" + brokenAddress);
  EXPECT_LE(confirmSize.x, screenWidth);
  RunEventsFor(300);
  EXPECT_EQ(StandInLog("xdg-open"), "");

  // Accepted, with no browser to start: the address to copy, in lines that
  // fit.
  MessageBoxShown failure;
  wxSize failureSize;
  const std::string path = getenv("PATH");
  setenv("PATH", "/nonexistent", 1);
  ModalScript accepted({OnDialog("Update available",
                                 [](wxDialog& dialog) {
                                   dialog.EndModal(wxID_YES);
                                   return true;
                                 }),
                        AnswerMessageBox(true, nullptr), AnswerMessageBox(true, nullptr),
                        PressEnterInMessageBox(&failure, &failureSize)});
  RunCheck(accepted);
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(failure.text,
            "Unfortunately, the program could not open the URL.  Instead, please try to "
            "copy+paste the following URL into your web browser:\n\n" +
                brokenAddress + "\n\nThen close the program and install from the downloaded file.");
  EXPECT_LE(failureSize.x, screenWidth);
  SetUpdateServerSetting("127.0.0.1:1");
}

TEST(ProgramUpdateReplies, TheWaitShowsItsElapsedTime) {
  ASSERT_NE(RunningProgram(), nullptr);
  RawServer silent({"", true});
  SetUpdateServerSetting(silent.Host());
  // The progress dialog's elapsed time counts while the server is silent;
  // once it has passed a second the check is cancelled.
  wxString elapsed;
  ModalScript script({[&] {
    for (wxWindow* window : wxTopLevelWindows) {
      if (dynamic_cast<wxProgressDialog*>(window) == nullptr) continue;
      for (wxWindow* child : window->GetChildren()) {
        wxStaticText* text = dynamic_cast<wxStaticText*>(child);
        if (text != nullptr && text->GetLabel().StartsWith("0:00:") &&
            text->GetLabel() != "0:00:00")
          elapsed = text->GetLabel();
      }
    }
    if (elapsed.empty()) return false;
    CancelHttpExchange();
    return true;
  }});
  RunCheck(script);
  EXPECT_TRUE(elapsed.StartsWith("0:00:0")) << elapsed;
  EXPECT_FALSE(IsHttpExchangeRunning());
  SetUpdateServerSetting("127.0.0.1:1");
}
