// Reading the update description, and fetching it from a local server.
#include <gtest/gtest.h>

#include <wx/progdlg.h>
#include <wx/utils.h>
#include <wx/toplevel.h>

#include "json_reader.h"
#include "shell_test_util.h"
#include "update_info.h"
#include "update_server.h"
#include "vrm_app.h"

namespace {

// What a record holds after reading the text.
struct Read {
  bool result;
  bool update;
  bool upgrade;
  std::string updateURI, updateVersion, updateMessage, upgradeURI;
  std::string updateFile;
};

Read ReadDescription(const std::string& text, const std::string& language = "en") {
  UpdateInfo record;
  record.m_pReader = new JSONReader();
  bool ok = false;
  record.m_pReply = record.m_pReader->parse(text, ok);
  Read read;
  read.result = ParseUpdateInfo(record, language);
  read.update = record.m_updateAvailable;
  read.upgrade = record.m_upgradeAvailable;
  read.updateURI = record.m_updateURI;
  read.updateVersion = record.m_updateVersion;
  read.updateMessage = record.m_updateMessage;
  read.upgradeURI = record.m_upgradeURI;
  read.updateFile = record.m_updateFileName.utf8_string();
  return read;
}

std::string Entry(const std::string& kind, const std::string& versions,
                  const std::string& uri = "http://dl.example.org/v/vrm-1.9.dmg",
                  const std::string& messages = R"({"en": "<p>New!</p>"})") {
  return R"({"uri": ")" + uri + R"(", "version": "1.9.0", "messages": )" + messages + R"(, ")" +
         kind + R"(": )" + versions + "}";
}

std::string Offers(const std::string& entries) { return R"({"MacOSX": [)" + entries + "]}"; }

bool ProgressDialogShown() {
  for (wxWindow* window : wxTopLevelWindows)
    if (dynamic_cast<wxProgressDialog*>(window) != nullptr) return true;
  return false;
}

}  // namespace

TEST(UpdateDescription, ReadsTheOffersThatApplyToThisVersion) {
  const Read update = ReadDescription(Offers(Entry("updatefrom", R"(["1.7.0", "1.8.1"])")));
  EXPECT_TRUE(update.result);
  EXPECT_TRUE(update.update);
  EXPECT_FALSE(update.upgrade);
  EXPECT_EQ(update.updateURI, "http://dl.example.org/v/vrm-1.9.dmg");
  EXPECT_EQ(update.updateVersion, "1.9.0");
  EXPECT_EQ(update.updateMessage, "<p>New!</p>");
  EXPECT_EQ(update.updateFile, "vrm-1.9.dmg");
  EXPECT_EQ(update.upgradeURI, "");

  // Both lists: an update entry only.
  const Read both = ReadDescription(Offers(
      R"({"uri": "http://a.example/x/", "version": "2", "messages": {"en": "m"},
          "updatefrom": ["1.8.1"], "upgradefrom": ["1.8.1"]})"));
  EXPECT_TRUE(both.update);
  EXPECT_FALSE(both.upgrade);
  EXPECT_EQ(both.updateFile, "x");  // the last non-empty piece

  // Neither list: skipped, a later entry still matches; a string entry too.
  const Read later = ReadDescription(Offers(
      R"("just text", {"uri": "http://a.example/1", "version": "2", "messages": {"en": "m"}}, )" +
      Entry("upgradefrom", R"(["1.8.1"])")));
  EXPECT_TRUE(later.result);
  EXPECT_TRUE(later.upgrade);

  // The message in the asked language, else "en", else the first by name.
  const std::string two = R"({"zz": "last", "de": "Neu", "fr": "Nouveau"})";
  EXPECT_EQ(ReadDescription(Offers(Entry("updatefrom", R"(["1.8.1"])", "http://a.example/u", two)))
                .updateMessage,
            "Neu");
  EXPECT_EQ(ReadDescription(Offers(Entry("updatefrom", R"(["1.8.1"])", "http://a.example/u", two)),
                            "fr")
                .updateMessage,
            "Nouveau");
}

TEST(UpdateDescription, AnythingElseOffersNothing) {
  const std::string matching = Entry("updatefrom", R"(["1.8.1"])");
  const std::string cases[] = {
      "",
      "not json",
      "[1, 2]",
      R"({"MacOSX": {}})",
      R"({"Linux": [)" + matching + "]}",
      Offers(""),
      Offers(Entry("updatefrom", R"(["1.8.0"])")),
      Offers(Entry("updatefrom", R"(["1.8.1 "])")),
      Offers(Entry("updatefrom", R"("1.8.1")")),
      // A number before the running version ends the reading.
      Offers(Entry("updatefrom", R"([181, "1.8.1"])")),
      // An entry without "uri" ends the reading, even after a match.
      Offers(matching + R"(, {"version": "2", "messages": {"en": "m"}})"),
      Offers(Entry("updatefrom", R"(["1.8.1"])", "http://a.example/u", "{}")),
      Offers(Entry("updatefrom", R"(["1.8.1"])", "http://a.example/u", R"("en")")),
      // Offers whose address is not one http:// address.
      Offers(Entry("updatefrom", R"(["1.8.1"])", "https://a.example/u")),
      Offers(Entry("updatefrom", R"(["1.8.1"])", "file:///etc/passwd")),
      Offers(Entry("updatefrom", R"(["1.8.1"])", "http://a.example/u --x")),
      Offers(Entry("updatefrom", R"(["1.8.1"])", "http://")),
      Offers(R"({"uri": 5, "version": "2", "messages": {"en": "m"}, "updatefrom": ["1.8.1"]})"),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ReadDescription(text).result);
  }
  // A number after the running version is never looked at.
  EXPECT_TRUE(ReadDescription(Offers(Entry("updatefrom", R"(["1.8.1", 5])"))).result);
}

TEST(UpdateDescription, FetchedFromTheServerInTheSetting) {
  UpdateServer server;
  ASSERT_GT(server.Port(), 0);
  server.Serve(Offers(Entry("updatefrom", R"(["1.8.1"])")),
               Offers(Entry("upgradefrom", R"(["1.8.1"])")));
  ReplaceSettings("");
  SetUpdateServerSetting(server.Host());
  VRMApp& app = *GetApp();

  bool update = false, upgrade = false;
  std::string updateVersion, upgradeVersion, updateMessage, upgradeMessage;
  app.m_testFeed = false;
  ASSERT_TRUE(app.FetchUpdateInfo(update, upgrade, updateVersion, upgradeVersion, updateMessage,
                                  upgradeMessage, true));
  EXPECT_TRUE(update);
  EXPECT_FALSE(upgrade);
  EXPECT_EQ(updateVersion, "1.9.0");
  EXPECT_EQ(updateMessage, "<p>New!</p>");

  // The test feed reads the ".test" description; a progress dialog shows.
  app.m_testFeed = true;
  ASSERT_TRUE(app.FetchUpdateInfo(update, upgrade, updateVersion, upgradeVersion, updateMessage,
                                  upgradeMessage, false));
  EXPECT_TRUE(upgrade);
  app.m_testFeed = false;
  EXPECT_TRUE(RunEventsUntil([] { return !ProgressDialogShown(); }));

  const std::string agent = MakeUserAgent().utf8_string();
  EXPECT_EQ(agent.find("wxWidgets 3.2"), 0u) << agent;
  EXPECT_NE(agent.find(" for VRM 1.8.1 on "), std::string::npos) << agent;
  EXPECT_EQ(agent.substr(agent.find(" on ") + 4), wxGetOsDescription().utf8_string());
  EXPECT_EQ(server.Requests(), "/updates/version1x/vrmlat/remote_lat.json " + agent +
                                   "\n/updates/version1x/vrmlat/remote_lat.json.test " + agent +
                                   "\n");

  // Served text that offers nothing, and no server at all: false, and the
  // outputs stay as they were.
  server.Serve("<html>404</html>");
  updateVersion = "kept";
  EXPECT_FALSE(app.FetchUpdateInfo(update, upgrade, updateVersion, upgradeVersion, updateMessage,
                                   upgradeMessage, true));
  EXPECT_EQ(updateVersion, "kept");
  const std::string gone = server.Host();
  SetUpdateServerSetting("127.0.0.1:1");
  EXPECT_FALSE(app.FetchUpdateInfo(update, upgrade, updateVersion, upgradeVersion, updateMessage,
                                   upgradeMessage, false));
  EXPECT_TRUE(RunEventsUntil([] { return !ProgressDialogShown(); }));
  SetUpdateServerSetting("");
}
