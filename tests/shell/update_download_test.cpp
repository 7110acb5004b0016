// The download of an offered file into ~/Downloads (a folder of the tests'
// own HOME) from a local stand-in server.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "modal_script.h"
#include "raw_server.h"
#include "shell_test_util.h"
#include "update_download.h"
#include "update_info.h"

namespace {

std::string Downloads() { return std::string(getenv("HOME")) + "/Downloads"; }

// A record offering the file at the server's address.
void Offer(UpdateInfo& record, const RawServer& server, const std::string& name) {
  record.m_updateAvailable = true;
  record.m_updateURI = "http://" + server.Host() + "/downloads/" + name;
  record.m_updateFileName = wxString::FromUTF8(name);
}

// Downloads the offer and answers the error box it may show.
bool Download(const UpdateInfo& record, MessageBoxShown* shown) {
  ModalScript script({AnswerMessageBox(true, shown)});
  return DownloadUpdate(record, false);
}

}  // namespace

TEST(UpdateDownload, IntoTheDownloadsFolder) {
  mkdir(Downloads().c_str(), 0755);
  EXPECT_EQ(ChooseDownloadFolder(), wxString::FromUTF8(Downloads()));

  // Several blocks of bytes, every value among them.
  std::string file;
  for (int i = 0; i < 70000; ++i) file += static_cast<char>(i * 7 % 256);
  RawServer server({"HTTP/1.0 200 OK\r\nContent-Length: 70000\r\n\r\n" + file});
  UpdateInfo record;
  Offer(record, server, "vrm-1.9.dmg");
  MessageBoxShown shown;
  EXPECT_TRUE(Download(record, &shown)) << shown.text;
  EXPECT_EQ(shown.text, "");
  EXPECT_EQ(ReadFile(Downloads() + "/vrm-1.9.dmg"), file);
  EXPECT_NE(server.LastRequest().find("GET /downloads/vrm-1.9.dmg HTTP/1.0\r\n"), std::string::npos);
  EXPECT_NE(server.LastRequest().find("User-Agent: " + MakeUserAgent().utf8_string() + "\r\n"),
            std::string::npos);
  unlink((Downloads() + "/vrm-1.9.dmg").c_str());
}

TEST(UpdateDownload, FailuresAreSaid) {
  mkdir(Downloads().c_str(), 0755);
  const struct {
    const char* what;
    std::string reply;
    const char* text;
  } cases[] = {
      {"not found", "HTTP/1.0 404 Not Found\r\n\r\n", "Error getting stream from URL."},
      {"cut off", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nten bytes.",
       "Read error getting web update download."},
  };
  for (const auto& c : cases) {
    RawServer server({c.reply});
    UpdateInfo record;
    Offer(record, server, "vrm-1.9.dmg");
    MessageBoxShown shown;
    EXPECT_FALSE(Download(record, &shown)) << c.what;
    EXPECT_EQ(shown.caption, "Error") << c.what;
    EXPECT_EQ(shown.text, c.text) << c.what;
    unlink((Downloads() + "/vrm-1.9.dmg").c_str());
  }
  // The file cannot be written: a folder of that name is in the way.
  RawServer server({"HTTP/1.0 200 OK\r\n\r\nabc"});
  UpdateInfo record;
  Offer(record, server, "taken");
  mkdir((Downloads() + "/taken").c_str(), 0755);
  MessageBoxShown shown;
  EXPECT_FALSE(Download(record, &shown));
  EXPECT_EQ(shown.text, "Write error getting web update download.");
  rmdir((Downloads() + "/taken").c_str());
  // An address that is no HTTP address.
  record.m_updateURI = "http://bad host/x";
  record.m_updateFileName = "x";
  EXPECT_FALSE(Download(record, &shown));
  EXPECT_EQ(shown.text, "URL error getting web update download.");
  unlink((Downloads() + "/x").c_str());
}
