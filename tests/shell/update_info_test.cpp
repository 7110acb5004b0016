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
      // Offers whose address is not one http:// or https:// address.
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

namespace {

// The update entry for this version with these JSON values.
std::string RawEntry(const std::string& uri, const std::string& version,
                     const std::string& message) {
  return R"({"uri": )" + uri + R"(, "version": )" + version + R"(, "messages": {"en": )" +
         message + R"(}, "updatefrom": ["1.8.1"]})";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

TEST(UpdateDescription, OnlySoundOffersAreTaken) {
  const std::string uri = Quoted("http://dl.example.org/v.dmg");
  const std::string version = Quoted("1.9.0");
  const std::string message = Quoted("New!");
  const std::string longest = "http://a.example/" + std::string(2048 - 17, 'x');
  const std::string rlo = "\xE2\x80\xAE";  // U+202E, right-to-left override
  std::string nbsp70;  // U+00A0, no-break space
  for (int i = 0; i < 70; ++i) nbsp70 += "\xC2\xA0";
  std::string fullWidth;  // U+FF37, full-width W
  for (int i = 0; i < 600; ++i) fullWidth += "\xEF\xBC\xB7";
  const struct {
    std::string entry;
    bool taken;
  } cases[] = {
      {RawEntry(uri, version, message), true},
      {RawEntry(Quoted("https://dl.example.org/v.dmg"), version, message), true},
      {RawEntry(Quoted(longest), Quoted(std::string(64, '9')), message), true},
      {RawEntry(Quoted("http://a.example/fur/x@y?a=b@c~!"), Quoted("1.9 beta ~!"), message), true},
      {RawEntry(uri, version, Quoted("<p>Two\\nlines\\tand a tab</p>")), true},
      // Too long.
      {RawEntry(Quoted(longest + "x"), version, message), false},
      {RawEntry(Quoted("http://a.example/" + std::string(60000, 'x')), version, message), false},
      {RawEntry(uri, Quoted(std::string(65, '9')), message), false},
      {RawEntry(uri, Quoted(std::string(5000, '9')), message), false},
      // Showing one address and opening another.
      {RawEntry(Quoted("http://a.example/" + rlo + "gmd.exe"), version, message), false},
      {RawEntry(Quoted("http://a.example/\\u202egmd.exe"), version, message), false},
      {RawEntry(Quoted("http://a.example/\xE2\x80\x8Fx"), version, message), false},  // U+200F
      {RawEntry(Quoted("http://dl.example.org@127.0.0.1/v.dmg"), version, message), false},
      {RawEntry(Quoted("https://user:pw@dl.example.org/v.dmg"), version, message), false},
      {RawEntry(Quoted("http://a.example/\\u0085x"), version, message), false},
      {RawEntry(Quoted("http://a.example/\\nx"), version, message), false},
      {RawEntry(Quoted("ftp://a.example/v.dmg"), version, message), false},
      {RawEntry(Quoted("http:///v.dmg"), version, message), false},
      {RawEntry("5", version, message), false},
      // Anything but printable ASCII: a character that passes for another
      // (a no-break space, a full-width letter), or that the server should
      // have percent-encoded.
      {RawEntry(Quoted("http://a.example/f\xC3\xBCr/x@y?a=b@c"), Quoted("1.9 \xCE\xB2"), message), false},
      {RawEntry(Quoted("http://a.example/Vormindel-1.9.0.dmg" + nbsp70 + "evil.exe"), version, message),
       false},
      {RawEntry(Quoted("http://a.example/\\u00a0x"), version, message), false},
      {RawEntry(Quoted("http://a.example/" + fullWidth), version, message), false},
      {RawEntry(uri, Quoted("1.9\xC2\xA0" "0"), message), false},
      {RawEntry(uri, Quoted("\xEF\xBC\xB7"), message), false},
      {RawEntry(Quoted("http://a.example/\\u007fx"), version, message), false},
      // A version that is not one line of printable text.
      {RawEntry(uri, Quoted("1.9\\n2.0"), message), false},
      {RawEntry(uri, Quoted("1.9" + rlo + "0"), message), false},
      {RawEntry(uri, Quoted("1.9\\u0000"), message), false},
      {RawEntry(uri, "190", message), false},
      // A message with a NUL or another control character, or not a string.
      {RawEntry(uri, version, Quoted(std::string("Vorm\0indel is out.", 19))), false},
      {RawEntry(uri, version, Quoted("Vorm\\u0000indel")), false},
      {RawEntry(uri, version, Quoted("bell\\u0007")), false},
      {RawEntry(uri, version, Quoted("C1\\u009b")), false},
      {RawEntry(uri, version, "5"), false},
      {RawEntry(uri, version, "null"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry.substr(0, 200));
    UpdateInfo record;
    record.m_pReader = new JSONReader();
    bool ok = false;
    record.m_pReply = record.m_pReader->parse(Offers(c.entry), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ParseUpdateInfo(record, "en"), c.taken);
    EXPECT_EQ(record.m_updateAvailable, c.taken);
    // A refused offer makes the whole answer unreadable, not empty.
    EXPECT_EQ(record.m_fetch, c.taken ? UpdateFetch::kNothingOffered : UpdateFetch::kUnreadable);
    if (!c.taken) {
      EXPECT_EQ(record.m_updateURI, "");
    }
  }

  // Only offers for this version are looked at: an unsound one for another
  // version does not spoil the answer.
  const std::string other = R"({"uri": "http://x@y/", "version": 5, "messages": {"en": 5},
                                "updatefrom": ["1.0"]})";
  const Read read = ReadDescription(Offers(other + ", " + RawEntry(uri, version, message)));
  EXPECT_TRUE(read.update);
  EXPECT_EQ(read.updateURI, "http://dl.example.org/v.dmg");
}
