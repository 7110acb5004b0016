// The settings file: the keys and their defaults, the date of the last
// check, the statistics caches, and damaged files that give the defaults.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <wx/log.h>

#include "app_config.h"
#include "korpex_exception.h"
#include "modal_script.h"
#include "quiz_content.h"
#include "tags.h"
#include "shell_test_util.h"
#include "vrm_app.h"
#include "vrm_accessors.h"
#include "vrmenv.h"

namespace {

// The terms flag and the date as a fresh application object reads them.
struct Loaded {
  bool agreed;
  int year, month, day;
};

Loaded LoadFrom(const std::string& settings) {
  ReplaceSettings(settings);
  VRMApp& app = *GetApp();
  app.m_agreed = true;
  app.LoadAgreementFlag();
  app.LoadDateOfLastCheck();
  return {app.m_agreed, app.m_lastCheckYear, app.m_lastCheckMonth, app.m_lastCheckDay};
}

// A group header "[a/a/.../a]" of that many levels, on a line of its own.
std::string Nested(int levels) {
  std::string header = "[a";
  for (int level = 1; level < levels; ++level) header += "/a";
  return header + "]\n";
}

}  // namespace

TEST(Settings, KeysRoundTripThroughTheFile) {
  ReplaceSettings("");
  VRMApp& app = *GetApp();
  app.m_agreed = true;
  app.SaveAgreementFlag();
  app.m_lastCheckYear = 2019;
  app.m_lastCheckMonth = 1;
  app.m_lastCheckDay = 5;
  app.SaveDateOfLastCheck();
  // Written at once, in the groups and forms the file keeps.
  const std::string text = ReadSettings();
  EXPECT_NE(text.find("[LicenseAgreement]\nHasBeenAgreedTo=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Update]\nDateOfLastCheck=2019-1-5\n"), std::string::npos) << text;

  const Loaded loaded = LoadFrom(text);
  EXPECT_TRUE(loaded.agreed);
  EXPECT_EQ(loaded.year, 2019);
  EXPECT_EQ(loaded.day, 5);
}

// A file edited by hand in several encodings and layouts: a save writes the
// program's keys into it, on the lines the program reads, and leaves every
// other line as it was, byte for byte (a byte-order mark, blank lines and
// line ends too); a line that is not UTF-8 is read as Latin-1, and blanks
// before a line as the toolkit takes them.
TEST(Settings, LinesInAnyEncodingSurviveASave) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // once the terms are accepted and the date stored
  };
  std::vector<Case> cases = {
      {"Latin-1 comment, UTF-8 value",
       "; Einstellungen f\xfcr Vormindel\n[User]\nName=M\xc3\xbcller\nStadt=K\xf6ln\n"
       "[LicenseAgreement]\nHasBeenAgreedTo=0\n",
       "; Einstellungen f\xfcr Vormindel\n[User]\nName=M\xc3\xbcller\nStadt=K\xf6ln\n"
       "[LicenseAgreement]\nHasBeenAgreedTo=1\n[Update]\nDateOfLastCheck=2019-1-5\n"},
      {"lines ending in CR LF, the last without an end",
       "; f\xfcr\r\n[User]\r\nName=M\xc3\xbcller\r\nStadt=K\xf6ln\r\n[Update]\r\n; the date:",
       "; f\xfcr\r\n[User]\r\nName=M\xc3\xbcller\r\nStadt=K\xf6ln\r\n[Update]\r\n"
       "DateOfLastCheck=2019-1-5\r\n; the date:\r\n[LicenseAgreement]\r\nHasBeenAgreedTo=1\r\n"},
      {"lines ending in a lone CR",
       "; f\xfcr\r[User]\rName=M\xc3\xbcller\rStadt=K\xf6ln\r",
       "; f\xfcr\r[User]\rName=M\xc3\xbcller\rStadt=K\xf6ln\r[Update]\rDateOfLastCheck=2019-1-5\r"
       "[LicenseAgreement]\rHasBeenAgreedTo=1\r"},
      {"a byte-order mark before the first line's group",
       "\xEF\xBB\xBF[LicenseAgreement]\nHasBeenAgreedTo=0\n[User]\nName=M\xc3\xbcller\nStadt=K\xf6ln\n",
       "\xEF\xBB\xBF[LicenseAgreement]\nHasBeenAgreedTo=1\n[User]\nName=M\xc3\xbcller\nStadt=K\xf6ln\n"
       "[Update]\nDateOfLastCheck=2019-1-5\n"},
      {"a form feed and a vertical tab before groups, blank lines, CR LF",
       "\xEF\xBB\xBF\r\n[Update]\r\nServer=127.0.0.1:1\r\n\r\n\f[User]\r\nName=M\xc3\xbcller\r\n"
       "Stadt=K\xf6ln\r\n\r\n\v[LicenseAgreement]\r\nHasBeenAgreedTo=0\r\n\r\n\r\n; end",
       "\xEF\xBB\xBF\r\n[Update]\r\nServer=127.0.0.1:1\r\nDateOfLastCheck=2019-1-5\r\n\r\n\f[User]\r\n"
       "Name=M\xc3\xbcller\r\nStadt=K\xf6ln\r\n\r\n\v[LicenseAgreement]\r\nHasBeenAgreedTo=1\r\n\r\n"
       "\r\n; end"},
      {"a first line ending in a lone CR, the others in a line feed, a blank line after a group",
       "; saved on an old Mac\r[Update]\n\n[User]\nName=M\xc3\xbcller\nStadt=K\xf6ln\n",
       "; saved on an old Mac\r[Update]\nDateOfLastCheck=2019-1-5\n\n[User]\nName=M\xc3\xbcller\n"
       "Stadt=K\xf6ln\n[LicenseAgreement]\nHasBeenAgreedTo=1\n"},
      {"a key given twice, the first line read (the second is marked \"!\")",
       "[LicenseAgreement]\nHasBeenAgreedTo=0\n!HasBeenAgreedTo=1\n[User]\nName=M\xc3\xbcller\n"
       "Stadt=K\xf6ln\n",
       "[LicenseAgreement]\nHasBeenAgreedTo=1\n!HasBeenAgreedTo=1\n[User]\nName=M\xc3\xbcller\n"
       "Stadt=K\xf6ln\n[Update]\nDateOfLastCheck=2019-1-5\n"},
      {"a key given twice, the last line read",
       "[LicenseAgreement]\nHasBeenAgreedTo=1\nHasBeenAgreedTo=0\n[User]\nName=M\xc3\xbcller\n"
       "Stadt=K\xf6ln\n",
       "[LicenseAgreement]\nHasBeenAgreedTo=1\nHasBeenAgreedTo=1\n[User]\nName=M\xc3\xbcller\n"
       "Stadt=K\xf6ln\n[Update]\nDateOfLastCheck=2019-1-5\n"},
      {"keys marked \"!\", kept from writes: left as they are, without a word",
       "[LicenseAgreement]\n!HasBeenAgreedTo=0\n[Update]\n!DateOfLastCheck=2010-1-1\n[User]\n"
       "Name=M\xc3\xbcller\nStadt=K\xf6ln\n",
       "[LicenseAgreement]\n!HasBeenAgreedTo=0\n[Update]\n!DateOfLastCheck=2010-1-1\n[User]\n"
       "Name=M\xc3\xbcller\nStadt=K\xf6ln\n"},
      {"a group nested 30,000 levels deep",
       Nested(30000) + "key=value\n[User]\nName=M\xc3\xbcller\nStadt=K\xf6ln\n",
       Nested(30000) + "key=value\n[User]\nName=M\xc3\xbcller\nStadt=K\xf6ln\n"
       "[Update]\nDateOfLastCheck=2019-1-5\n[LicenseAgreement]\nHasBeenAgreedTo=1\n"},
  };
  // An ideographic space is a blank to the toolkit where the locale says so,
  // as in a UTF-8 locale.
  const std::string locale = setlocale(LC_CTYPE, nullptr);
  setlocale(LC_CTYPE, "C.UTF-8");
  if (wxIsspace(wxChar(0x3000))) {
    cases.push_back(
        {"an ideographic space before a group",
         "[User]\nName=M\xc3\xbcller\nStadt=K\xf6ln\n\n\xE3\x80\x80[Update]\nServer=127.0.0.1:1\n\n"
         "[LicenseAgreement]\nHasBeenAgreedTo=0\n",
         "[User]\nName=M\xc3\xbcller\nStadt=K\xf6ln\n\n\xE3\x80\x80[Update]\nServer=127.0.0.1:1\n"
         "DateOfLastCheck=2019-1-5\n\n[LicenseAgreement]\nHasBeenAgreedTo=1\n"});
  } else {
    std::printf("an ideographic space not tried: no blank in this locale\n");
  }
  VRMApp& app = *GetApp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What the toolkit logs, the program shows in a dialog.
    wxLogBuffer* messages = new wxLogBuffer;
    wxLog* former = wxLog::SetActiveTarget(messages);
    ReplaceSettings(c.before);
    app.m_agreed = true;
    app.LoadAgreementFlag();
    EXPECT_FALSE(app.m_agreed);
    wxConfigBase* config = AppConfig();
    config->SetPath("/User/");
    wxString name, city;
    EXPECT_TRUE(ReadConfigString(config, "Name", name));
    EXPECT_TRUE(ReadConfigString(config, "Stadt", city));
    EXPECT_EQ(name.utf8_string(), "M\xc3\xbcller");
    EXPECT_EQ(city.utf8_string(), "K\xc3\xb6ln");
    app.m_lastCheckYear = 2019;
    app.m_lastCheckMonth = 1;
    app.m_lastCheckDay = 5;
    app.SaveDateOfLastCheck();
    app.m_agreed = true;
    app.SaveAgreementFlag();
    EXPECT_EQ(ReadSettings(), c.after);
    EXPECT_EQ(messages->GetBuffer(), "");
    delete wxLog::SetActiveTarget(former);
  }
  setlocale(LC_CTYPE, locale.c_str());
}

// The file edited while the program runs: every save starts from the file
// as it is now, and a value the program only writes again (as at exit)
// does not undo an edit of it. A group nested deeply is taken along.
TEST(Settings, EditsMadeWhileTheProgramRunsAreKept) {
  const std::string nested = Nested(30000) + "key=value\n";
  ReplaceSettings("[LicenseAgreement]\nHasBeenAgreedTo=1\n" + nested);
  VRMApp& app = *GetApp();
  app.LoadAgreementFlag();
  ASSERT_TRUE(app.m_agreed);
  WriteFile(SettingsPath(),
            "[LicenseAgreement]\nHasBeenAgreedTo=0\n" + nested + "[Added]\nkey=value\n");
  app.m_lastCheckYear = 2020;
  app.m_lastCheckMonth = 2;
  app.m_lastCheckDay = 3;
  app.SaveDateOfLastCheck();
  app.SaveAgreementFlag();
  EXPECT_EQ(ReadSettings(), "[LicenseAgreement]\nHasBeenAgreedTo=0\n" + nested +
                                "[Added]\nkey=value\n[Update]\nDateOfLastCheck=2020-2-3\n");
  // Read again, the flag is the file's; a change of it is saved.
  app.LoadAgreementFlag();
  EXPECT_FALSE(app.m_agreed);
  app.m_agreed = true;
  app.SaveAgreementFlag();
  EXPECT_EQ(ReadSettings(), "[LicenseAgreement]\nHasBeenAgreedTo=1\n" + nested +
                                "[Added]\nkey=value\n[Update]\nDateOfLastCheck=2020-2-3\n");
  // A caller holding the configuration at a group reads the edit there: the
  // object and its group stay as the file is followed.
  wxConfigBase* config = AppConfig();
  config->SetPath("/Added/");
  WriteFile(SettingsPath(), "[Added]\nkey=edited\n");
  EXPECT_EQ(AppConfig(), config);
  wxString value;
  EXPECT_TRUE(ReadConfigString(config, "key", value));
  EXPECT_EQ(value.utf8_string(), "edited");
}

// The guide's viewer keeps its keys in nested groups: each is written under
// its own group's header, once, and read back from there; a file that older
// builds filled with such keys under repeated "[wxWindows]" headers keeps
// every line and grows no more.
TEST(Settings, KeysOfANestedGroupGoUnderItsOwnHeaderOnce) {
  const std::string older =
      "[LicenseAgreement]\nHasBeenAgreedTo=1\n[wxWindows]\nhcX=0\nhcW=700\n[wxWindows]\n"
      "FontsSize0=7\n; the user's own\n[wxWindows]\nhcX=0\nhcW=700\n[wxWindows]\nFontsSize0=7\n";
  const std::string groups =
      "[wxWindows/wxHtmlHelpController]\nhcW=640\nhcX=123\n"
      "[wxWindows/wxHtmlHelpController/wxHtmlWindow]\nFontsSize0=9\n";
  for (const std::string& before : {std::string("[LicenseAgreement]\nHasBeenAgreedTo=1\n"), older}) {
    SCOPED_TRACE(before);
    ReplaceSettings(before);
    auto save = [](long x) {
      wxConfigBase* config = AppConfig();
      config->SetPath("/wxWindows/wxHtmlHelpController");
      config->Write("hcX", x);
      config->Write("hcW", 640L);
      config->Write("wxHtmlWindow/FontsSize0", 9L);
      config->SetPath("/");
      EXPECT_TRUE(FlushAppConfig(config));
    };
    save(123);
    EXPECT_EQ(ReadSettings(), before + groups);
    // Read back where they were written; saved again, they stay as they are.
    ReplaceSettings(ReadSettings());
    wxConfigBase* config = AppConfig();
    config->SetPath("/wxWindows/wxHtmlHelpController");
    EXPECT_EQ(config->ReadLong("hcX", 0), 123);
    EXPECT_EQ(config->ReadLong("wxHtmlWindow/FontsSize0", 0), 9);
    config->SetPath("/");
    save(123);
    EXPECT_EQ(ReadSettings(), before + groups);
    save(5);
    EXPECT_EQ(ReadSettings(), before + "[wxWindows/wxHtmlHelpController]\nhcW=640\nhcX=5\n"
                                       "[wxWindows/wxHtmlHelpController/wxHtmlWindow]\nFontsSize0=9\n");
  }
}

// Listing a file's entries walks its group headers, each at the cost of its
// depth (30,000 levels here): a read walks each header once, following an
// edit made outside walks each header of the file and of the program's
// configuration at most once, and a save walks none.
TEST(Settings, EachGroupHeaderIsWalkedOnce) {
  const std::string nested = Nested(30000) + "key=value\n";
  ReplaceSettings("[LicenseAgreement]\nHasBeenAgreedTo=0\n" + nested + "[User]\nName=M\n");
  VRMApp& app = *GetApp();
  long walked = AppConfigHeadersWalked();
  app.LoadAgreementFlag();
  EXPECT_EQ(AppConfigHeadersWalked() - walked, 3);
  walked = AppConfigHeadersWalked();
  app.m_agreed = true;
  app.SaveAgreementFlag();
  EXPECT_EQ(AppConfigHeadersWalked() - walked, 0);
  ASSERT_EQ(ReadSettings(),
            "[LicenseAgreement]\nHasBeenAgreedTo=1\n" + nested + "[User]\nName=M\n");
  WriteFile(SettingsPath(), ReadSettings() + "[Added]\nkey=value\n");
  walked = AppConfigHeadersWalked();
  app.LoadAgreementFlag();
  EXPECT_LE(AppConfigHeadersWalked() - walked, 4 + 3);
  EXPECT_TRUE(app.m_agreed);
}

TEST(Settings, MissingOrDamagedFilesGiveTheDefaults) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"missing keys", "[Other]\nx=1\n"},
      {"truncated", "[LicenseAgreement]\nHasBeenAg"},
      {"wrong types", "[LicenseAgreement]\nHasBeenAgreedTo=perhaps\n[Update]\nDateOfLastCheck=7\n"
                      "[Options]\nPlaySounds=loud\n"},
      {"a group where the key belongs", "[LicenseAgreement/HasBeenAgreedTo]\nx=1\n"},
      {"binary", std::string("\0\xff\xfe[\n=\n\x80\x81]]]\n", 13)},
      {"before 2000", "[Update]\nDateOfLastCheck=1999-12-31\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Loaded loaded = LoadFrom(c.text);
    EXPECT_FALSE(loaded.agreed);
    EXPECT_EQ(loaded.year, 2010);
    EXPECT_EQ(loaded.month, 1);
    EXPECT_EQ(loaded.day, 1);
    bool play = false;
    wxConfigBase* config = AppConfig();
    config->SetPath("/Options/");
    EXPECT_FALSE(ReadConfigBool(config, "PlaySounds", play));
  }

  // A file that cannot be read at all.
  ReplaceSettings("[LicenseAgreement]\nHasBeenAgreedTo=1\n");
  chmod(SettingsPath().c_str(), 0);
  if (getuid() != 0) {
    ForgetConfig();
    VRMApp& app = *GetApp();
    app.m_agreed = true;
    app.LoadAgreementFlag();
    EXPECT_FALSE(app.m_agreed);
  }
  chmod(SettingsPath().c_str(), 0644);
}

TEST(Settings, UpdateServerIsASettingWithADefault) {
  struct Case {
    std::string stored;
    std::string host;
  };
  const Case cases[] = {
      {"", kDefaultUpdateServer},
      {"Server=127.0.0.1:8123", "127.0.0.1:8123"},
      {"Server=updates.example.org", "updates.example.org"},
      {"Server=evil.example.org/x?y", kDefaultUpdateServer},
      {"Server=user@evil.example.org", kDefaultUpdateServer},
      {"Server=host:0", kDefaultUpdateServer},
      {"Server=host:99999", kDefaultUpdateServer},
      {"Server=", kDefaultUpdateServer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ReplaceSettings("[Update]\n" + c.stored + "\n");
    EXPECT_EQ(UpdateServerHost().utf8_string(), c.host);
  }
}

TEST(Settings, StatisticsAreComputedOncePerLanguage) {
  VRMEnv env{VRMEnv::Empty()};
  SetVRMEnv(&env);
  ASSERT_TRUE(env.addDocument("latin", ReadFile(CONTENT_DOCUMENT)));
  VRMApp& app = *GetApp();
  app.ResetStatisticsCaches();
  std::int32_t expectedForms = 0, expectedLemmas = 0;
  computeTagStats("latin", expectedForms, expectedLemmas);
  std::int32_t expected[4] = {};
  computeQuizStats("latin", expected[0], expected[1], expected[2], expected[3]);
  ASSERT_GT(expectedForms, 0);
  ASSERT_GT(expected[3], 0);

  int forms = -5, lemmas = -5;
  app.getTagStats("latin", forms, lemmas);
  EXPECT_EQ(forms, expectedForms);
  EXPECT_EQ(lemmas, expectedLemmas);
  int counts[4] = {-5, -5, -5, -5};
  app.getQuizStats("latin", counts[0], counts[1], counts[2], counts[3]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(counts[i], expected[i]);

  // Kept for the run: other content does not change the answers.
  ASSERT_TRUE(env.addDocument("latin", R"({"latin": {"imagelist": {"stats": {"forms": 7}}}})"));
  app.getTagStats("latin", forms, lemmas);
  EXPECT_EQ(forms, expectedForms);
  app.getQuizStats("latin", counts[0], counts[1], counts[2], counts[3]);
  EXPECT_EQ(counts[3], expected[3]);

  // A language outside the six: an exception for the tag counts, nothing for
  // the quiz counts.
  try {
    app.getTagStats("Latin", forms, lemmas);
    ADD_FAILURE() << "no exception";
  } catch (const KorpexException& e) {
    EXPECT_NE(e.what().find(":VRMapp::getTagStats(): Unknown language: Latin"), std::string::npos);
  }
  counts[0] = -7;
  app.getQuizStats("Latin", counts[0], counts[1], counts[2], counts[3]);
  EXPECT_EQ(counts[0], -7);

  // Content without the language: the exception every time, never a cached
  // count of zero.
  for (int request = 0; request < 3; ++request) {
    EXPECT_THROW(app.getQuizStats("greek", counts[0], counts[1], counts[2], counts[3]),
                 KorpexException);
    EXPECT_THROW(app.getTagStats("greek", forms, lemmas), KorpexException);
  }
  SetVRMEnv(nullptr);
  app.ResetStatisticsCaches();
}

namespace {

// Files in the folder whose names begin with the file's name and go on:
// temporary files of its saves.
std::vector<std::string> TemporaryFilesOf(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> found;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return found;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
      found.push_back(name);
  }
  closedir(dir);
  return found;
}

std::vector<std::string> TemporarySettingsFiles() {
  return TemporaryFilesOf(getenv("HOME"), ".VormindelLatinApp");
}

ino_t InodeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// A save writes a new file beside the old one and renames it into place:
// the old file is whole until then, keeps its permissions, and a flush with
// nothing changed writes nothing.
TEST(Settings, ASaveReplacesTheFileWhole) {
  ReplaceSettings("[Options]\nPlaySounds=0\n");
  chmod(SettingsPath().c_str(), 0640);
  wxConfigBase* config = AppConfig();
  config->Write("/Update/DateOfLastCheck", "2020-2-3");
  const ino_t before = InodeOf(SettingsPath());
  EXPECT_TRUE(FlushAppConfig(config));
  EXPECT_EQ(ReadSettings(), "[Options]\nPlaySounds=0\n[Update]\nDateOfLastCheck=2020-2-3\n");
  EXPECT_NE(InodeOf(SettingsPath()), before);
  struct stat st;
  ASSERT_EQ(stat(SettingsPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(TemporarySettingsFiles().empty());

  const ino_t saved = InodeOf(SettingsPath());
  VRMApp& app = *GetApp();
  app.LoadAgreementFlag();
  config->Write("/Options/PlaySounds", false);
  EXPECT_TRUE(FlushAppConfig(config));
  EXPECT_EQ(InodeOf(SettingsPath()), saved);
  chmod(SettingsPath().c_str(), 0644);
}

namespace {

// Whether a lock of the file is being waited for, or else held (/proc/locks
// marks a waiter with "->").
bool LockListed(ino_t inode, bool awaited) {
  const std::string locks = ReadFile("/proc/locks");
  const std::string tail = ":" + std::to_string(inode) + " ";
  for (size_t start = 0; start < locks.size();) {
    size_t end = locks.find('\n', start);
    if (end == std::string::npos) end = locks.size();
    const std::string line = locks.substr(start, end - start);
    if ((line.find("->") != std::string::npos) == awaited && line.find(tail) != std::string::npos)
      return true;
    start = end + 1;
  }
  return false;
}

bool LockAwaited(ino_t inode) { return LockListed(inode, true); }

// The terms read as not yet accepted, and the settings' folder locked as
// another instance's save locks it, through the descriptor returned (-1:
// it could not be).
int TermsReadAndFolderLockedElsewhere() {
  ReplaceSettings("[LicenseAgreement]\nHasBeenAgreedTo=0\n");
  GetApp()->LoadAgreementFlag();
  const int other = open(getenv("HOME"), O_RDONLY | O_DIRECTORY);
  if (other >= 0 && flock(other, LOCK_EX) != 0) {
    close(other);
    return -1;
  }
  return other;
}

}  // namespace

// Two instances saving at the same moment: a save reads, merges and
// replaces the file under the lock another instance's save holds (on the
// file's folder), so it waits, then reads what the other wrote and keeps
// it.
TEST(Settings, TwoSavesAtOnceLoseNothing) {
  VRMApp& app = *GetApp();
  const std::string home = getenv("HOME");
  const int other = TermsReadAndFolderLockedElsewhere();
  ASSERT_GE(other, 0);
  std::atomic<bool> saved{false};
  std::thread save([&] {
    app.m_agreed = true;
    app.SaveAgreementFlag();
    saved = true;
  });
  // The save waits (or, taking no lock, has already written).
  const ino_t folder = InodeOf(home);
  EXPECT_TRUE(RunEventsUntil([&] { return saved || LockAwaited(folder); }));
  // The other instance's save: the file as it read it, with its change.
  WriteFile(SettingsPath() + ".other",
            "[LicenseAgreement]\nHasBeenAgreedTo=0\n[Update]\nDateOfLastCheck=2020-2-3\n");
  ASSERT_EQ(rename((SettingsPath() + ".other").c_str(), SettingsPath().c_str()), 0);
  close(other);
  save.join();
  EXPECT_EQ(ReadSettings(),
            "[LicenseAgreement]\nHasBeenAgreedTo=1\n[Update]\nDateOfLastCheck=2020-2-3\n");
}

// Another process keeps the settings' folder locked, as any local user who
// can open it can: reading the settings never waits for the lock, and a
// save waits a moment and then goes on without it, keeping every line.
TEST(Settings, ALockHeldElsewhereHoldsNothing) {
  ReplaceSettings("; the user's own\n[LicenseAgreement]\nHasBeenAgreedTo=0\n");
  const std::string home = getenv("HOME");
  const ino_t folder = InodeOf(home);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // In a process group of its own, ended whole.
    setpgid(0, 0);
    execlp("flock", "flock", "-x", "-o", home.c_str(), "sleep", "600", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_TRUE(RunEventsUntil([&] { return LockListed(folder, false); }));
  VRMApp& app = *GetApp();
  std::atomic<bool> read{false}, saved{false};
  bool waited = false;
  std::thread reads([&] {
    app.LoadAgreementFlag();
    app.LoadDateOfLastCheck();
    UpdateServerHost();
    read = true;
  });
  EXPECT_TRUE(RunEventsUntil(
      [&] {
        waited = waited || LockAwaited(folder);
        return read.load();
      },
      30000));
  EXPECT_FALSE(waited);
  // Once the reads are done: one thread at a time uses the configuration.
  std::thread save([&] {
    if (read) {
      app.m_agreed = true;
      app.SaveAgreementFlag();
    }
    saved = true;
  });
  // The save waits for the lock, then goes on while it is still held.
  EXPECT_TRUE(RunEventsUntil([&] { return saved || LockAwaited(folder); }));
  EXPECT_TRUE(RunEventsUntil([&] { return saved.load(); }, 30000));
  EXPECT_TRUE(LockListed(folder, false));
  kill(-holder, SIGTERM);
  waitpid(holder, nullptr, 0);
  reads.join();
  save.join();
  EXPECT_EQ(ReadSettings(), "; the user's own\n[LicenseAgreement]\nHasBeenAgreedTo=1\n");
}

namespace {

// The clock of the save below: each reading half a second after the last,
// the first at 0.
long g_readings = 0;
long HalfSecondEachReading() { return 500 * g_readings++; }

// Each signal's disposition, by number.
std::vector<void (*)(int)> SignalHandlers() {
  std::vector<void (*)(int)> handlers;
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action = {};
    handlers.push_back(sigaction(signal, nullptr, &action) == 0 ? action.sa_handler : nullptr);
  }
  return handlers;
}

// The dispositions the program had before any save: taken as the test run
// starts, before the first test, since the tests before the one below save
// too (and one of them waits for a lock).
std::vector<void (*)(int)> g_handlersAtStart;
class HandlersAtStart : public testing::Environment {
  void SetUp() override { g_handlersAtStart = SignalHandlers(); }
};
testing::Environment* const g_handlersAtStartTaken =
    testing::AddGlobalTestEnvironment(new HandlersAtStart);

}  // namespace

// A save that waits for the lock another holds reads its clock until two
// seconds have gone by, and no longer, then goes on without the lock; it
// leaves no timer behind and every signal handled as before any save.
TEST(Settings, ASaveWaitsTwoSecondsForALockHeldElsewhereAndLeavesNoTrace) {
  VRMApp& app = *GetApp();
  const int other = TermsReadAndFolderLockedElsewhere();
  ASSERT_GE(other, 0);
  const std::string timers = ReadFile("/proc/self/timers");
  g_readings = 0;
  SetAppConfigLockClock(HalfSecondEachReading);
  app.m_agreed = true;
  app.SaveAgreementFlag();
  SetAppConfigLockClock(nullptr);
  close(other);
  // Its last reading was the first at two seconds.
  EXPECT_EQ(500 * (g_readings - 1), 2000);
  EXPECT_EQ(ReadSettings(), "[LicenseAgreement]\nHasBeenAgreedTo=1\n");
  EXPECT_EQ(ReadFile("/proc/self/timers"), timers);
  EXPECT_TRUE(SignalHandlers() == g_handlersAtStart);
}

// A save that cannot be completed leaves the old file as it was and no
// temporary file: here the new file cannot be written whole (the process
// may write only small files), and then a folder stands in the file's place.
TEST(Settings, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  ReplaceSettings("[LicenseAgreement]\nHasBeenAgreedTo=1\n");
  struct rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  struct rlimit small = limit;
  small.rlim_cur = 1024;
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = ReplaceFileWhole(SettingsPath(), std::string(4096, 'x'));
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadSettings(), "[LicenseAgreement]\nHasBeenAgreedTo=1\n");
  EXPECT_TRUE(TemporarySettingsFiles().empty());

  ForgetConfig();
  std::remove(SettingsPath().c_str());
  ASSERT_EQ(mkdir(SettingsPath().c_str(), 0755), 0);
  EXPECT_FALSE(ReplaceFileWhole(SettingsPath(), "[Options]\nPlaySounds=1\n"));
  struct stat st;
  EXPECT_TRUE(stat(SettingsPath().c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  EXPECT_TRUE(TemporarySettingsFiles().empty());
  rmdir(SettingsPath().c_str());
}

// Settings that cannot be saved are told once in a run, when the event loop
// has time; later failed saves say nothing more. A file the user made
// read-only is left as it is, as is a folder in the file's place.
TEST(Settings, SettingsThatCannotBeSavedAreToldOnce) {
  const std::string kept = "[LicenseAgreement]\nHasBeenAgreedTo=0\n";
  ReplaceSettings(kept);
  ASSERT_EQ(chmod(SettingsPath().c_str(), 0444), 0);
  const ino_t inode = InodeOf(SettingsPath());
  VRMApp& app = *GetApp();
  app.LoadAgreementFlag();
  app.m_agreed = true;
  MessageBoxShown shown;
  {
    ModalScript told({AnswerMessageBox(true, &shown)});
    app.SaveAgreementFlag();
    EXPECT_TRUE(RunEventsUntil([&] { return told.Finished(); }));
  }
  EXPECT_EQ(shown.caption, "Settings not saved");
  EXPECT_NE(shown.text.find("Your settings cannot be saved: the program could not write the file " +
                            SettingsPath() + "."),
            std::string::npos)
      << shown.text;
  struct stat st;
  ASSERT_EQ(stat(SettingsPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(ReadSettings(), kept);

  ForgetConfig();
  std::remove(SettingsPath().c_str());
  ASSERT_EQ(mkdir(SettingsPath().c_str(), 0755), 0);
  {
    ModalScript again({AnswerMessageBox(true, nullptr)});
    app.m_lastCheckYear = 2021;
    app.SaveDateOfLastCheck();
    app.SaveAgreementFlag();
    RunEventsFor(500);
    EXPECT_FALSE(again.Finished());
  }
  EXPECT_TRUE(TemporarySettingsFiles().empty());
  ForgetConfig();
  rmdir(SettingsPath().c_str());
}

namespace {

// Runs what is queued for the event loop's next pass (a message box among
// it is answered by the script before this returns).
void RunQueuedCalls() {
  bool ran = false;
  wxTheApp->CallAfter([&ran] { ran = true; });
  EXPECT_TRUE(RunEventsUntil([&ran] { return ran; }));
}

// A settings file worth keeping: the terms accepted, a server, many groups.
std::string ValuableSettings() {
  std::string text = "[LicenseAgreement]\nHasBeenAgreedTo=1\n[Update]\nServer=127.0.0.1:1\n";
  for (int i = 0; i < 1000; ++i) text += "[Group" + std::to_string(i) + "]\nkey=value\n";
  return text;
}

}  // namespace

// A settings file that is there but cannot be read, or whose save would
// not keep it, is never written over: the program runs on what it could
// read and says so once.
TEST(Settings, AFileThatCannotBeReadIsLeftAsItIs) {
  const std::string kept = ValuableSettings();
  const std::string withNul = std::string("[LicenseAgreement]\nHasBeenAgreedTo=1\na=b") + '\0' +
                              "c\n[H]\nk=v\n[Update]\nServer=127.0.0.1:1\n";
  const std::string unreadable =
      ".\nIt uses its default settings for now and leaves the file as it is.";
  struct Case {
    const char* name;
    std::function<void()> make;
    bool agreed;  // what the program reads
    std::string said;
  };
  const std::string path = SettingsPath();
  const std::string loop = std::string(getenv("HOME")) + "/loop";
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, false, unreadable},
      {"a loop of links",
       [&] {
         ASSERT_EQ(symlink("loop", path.c_str()), 0);
         ASSERT_EQ(symlink(path.c_str(), loop.c_str()), 0);
       },
       false, unreadable},
      {"mode 000", [&] { WriteFile(path, kept); ASSERT_EQ(chmod(path.c_str(), 0), 0); }, false,
       unreadable},
      {"a NUL byte", [&] { WriteFile(path, withNul); }, true,
       ".\nIt uses what it could read of them for now and leaves the file as it is."},
  };
  VRMApp& app = *GetApp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetConfig();
    std::remove(path.c_str());
    std::remove(loop.c_str());
    c.make();
    struct stat made;
    ASSERT_EQ(lstat(path.c_str(), &made), 0);
    const std::string before = S_ISREG(made.st_mode) ? ReadFile(path) : "";
    // A file of mode 000 is unreadable to an ordinary user (root reads it
    // anyway): the program tests it as user nobody.
    const bool asNobody = getuid() == 0 && (made.st_mode & 0777) == 0;
    if (asNobody) {
      chmod(getenv("HOME"), 0711);
      setfsuid(65534);
      const int fd = open(path.c_str(), O_RDONLY);
      if (fd >= 0) {
        close(fd);
        setfsuid(0);
        chmod(getenv("HOME"), 0700);
        std::printf("mode 000 not tried: the test cannot act as another user\n");
        continue;
      }
    }
    // The user stays unable to read it for the whole run.
    app.m_agreed = !c.agreed;
    app.LoadAgreementFlag();
    EXPECT_EQ(app.m_agreed, c.agreed);

    MessageBoxShown shown;
    {
      ModalScript told({AnswerMessageBox(true, &shown)});
      app.m_lastCheckYear = 2022;
      app.SaveDateOfLastCheck();
      EXPECT_TRUE(RunEventsUntil([&] { return told.Finished(); }));
    }
    EXPECT_EQ(shown.caption, "Settings not saved");
    EXPECT_EQ(shown.text,
              "Your settings could not be read: the program could not read the file " + path + c.said);
    {
      ModalScript again({AnswerMessageBox(true, nullptr)});
      app.m_agreed = true;
      app.SaveAgreementFlag();
      app.SaveDateOfLastCheck();
      RunQueuedCalls();
      EXPECT_FALSE(again.Finished());
    }
    if (asNobody) {
      setfsuid(0);
      chmod(getenv("HOME"), 0700);
    }
    struct stat after;
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, made.st_ino);
    EXPECT_EQ(after.st_mode, made.st_mode);
    if (S_ISREG(made.st_mode)) {
      EXPECT_EQ(ReadFile(path), before);
    }
    EXPECT_TRUE(TemporarySettingsFiles().empty());
  }
  ForgetConfig();
  std::remove(path.c_str());
  std::remove(loop.c_str());
}

// A settings file that is a symbolic link is saved through it: the link
// stays, the file it leads to (through further links, relative ones taken
// from their own folder) is replaced in its folder, or made when missing.
TEST(Settings, ALinkedFileIsSavedThroughTheLink) {
  const std::string home = getenv("HOME");
  const std::string path = SettingsPath();
  mkdir((home + "/links").c_str(), 0755);
  mkdir((home + "/kept").c_str(), 0755);
  const struct {
    const char* name;
    std::string target;  // of the settings file's link
    std::string file;    // the file saved
    bool there;
  } cases[] = {
      {"through two links", home + "/links/settings", home + "/kept/settings", true},
      {"dangling", "kept/new-settings", home + "/kept/new-settings", false},
  };
  std::remove((home + "/links/settings").c_str());
  ASSERT_EQ(symlink("../kept/settings", (home + "/links/settings").c_str()), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetConfig();
    std::remove(path.c_str());
    std::remove(c.file.c_str());
    if (c.there) WriteFile(c.file, "[Options]\nPlaySounds=0\n");
    ASSERT_EQ(symlink(c.target.c_str(), path.c_str()), 0);
    wxConfigBase* config = AppConfig();
    config->Write("/Update/DateOfLastCheck", "2020-2-3");
    EXPECT_TRUE(FlushAppConfig(config));
    EXPECT_EQ(ReadFile(c.file), std::string(c.there ? "[Options]\nPlaySounds=0\n" : "") +
                                    "[Update]\nDateOfLastCheck=2020-2-3\n");
    char link[4096];
    const ssize_t n = readlink(path.c_str(), link, sizeof link);
    EXPECT_EQ(std::string(link, n > 0 ? n : 0), c.target);
    EXPECT_TRUE(TemporarySettingsFiles().empty());
    EXPECT_TRUE(TemporaryFilesOf(home + "/kept", "settings").empty());
    EXPECT_TRUE(TemporaryFilesOf(home + "/kept", "new-settings").empty());
  }
  ForgetConfig();
  std::remove(path.c_str());
}
