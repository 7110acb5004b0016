#include "app_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>

const char kDefaultUpdateServer[] = "update.vormindel.org";

namespace {

// The text of the configuration as last read or saved, and the object it
// belongs to: a flush writes only when the text has changed since, as the
// toolkit's own save did with its changes flag.
wxConfigBase* g_savedConfig = nullptr;
std::string g_savedText;
// The settings file exists but could not be read (or not in a form a save
// would keep): it is never written over while that object lives, and the
// first save withheld is told to the user.
bool g_leaveFile = false;
bool g_readInPart = false;
bool g_toldLeft = false;

// What the settings file is, tested before the toolkit reads it.
enum class SettingsFile {
  kForTheToolkit,  // absent, readable or a folder: the toolkit reads it as it can
  kUnreadable,     // there, but it cannot be read: the defaults, the file left alone
  kHoldsNul,       // read by the toolkit, but a save would cut its lines at the NUL
};

SettingsFile TestSettingsFile(const std::string& path) {
  // Without waiting: a FIFO with no writer would otherwise hold the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? SettingsFile::kForTheToolkit : SettingsFile::kUnreadable;
  SettingsFile kind = SettingsFile::kForTheToolkit;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    kind = SettingsFile::kUnreadable;
  } else if (S_ISREG(st.st_mode)) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) kind = SettingsFile::kUnreadable;
      if (n <= 0) break;
      if (std::memchr(buffer, '\0', static_cast<size_t>(n)) != nullptr) {
        kind = SettingsFile::kHoldsNul;
        break;
      }
    }
  } else if (!S_ISDIR(st.st_mode)) {
    // A FIFO or a device: nothing a settings file can be.
    kind = SettingsFile::kUnreadable;
  }
  ::close(fd);
  return kind;
}

// The file's text as the toolkit writes it.
std::string ConfigText(wxFileConfig& config) {
  wxMemoryOutputStream buffer;
  config.Save(buffer);
  std::string text(buffer.GetLength(), '\0');
  if (!text.empty()) buffer.CopyTo(&text[0], text.size());
  return text;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Tells the user about the settings file when the event loop next has time.
// At exit the loop has ended and nothing is shown.
void SayAboutSettings(const wxString& text) {
  if (wxTheApp == nullptr) return;
  wxTheApp->CallAfter([text] {
    wxMessageBox(text, "Settings not saved", wxOK | wxICON_WARNING,
                 wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr);
  });
}

// Once per run: the settings cannot be saved.
void SaySettingsNotSaved(const wxString& path) {
  static bool said = false;
  if (said) return;
  said = true;
  SayAboutSettings("Your settings cannot be saved: the program could not write the file " + path +
                   ".\nThey will be lost when the program ends.");
}

// Once per settings object (once per run): the file is left as it is.
void SaySettingsNotRead(const wxString& path) {
  if (g_toldLeft) return;
  g_toldLeft = true;
  SayAboutSettings("Your settings could not be read: the program could not read the file " + path +
                   (g_readInPart ? ".\nIt uses what it could read of them for now and leaves the "
                                   "file as it is."
                                 : ".\nIt uses its default settings for now and leaves the file "
                                   "as it is."));
}

// The file a save replaces: the path with its symbolic links followed, each
// read as it stands (a relative target taken from its link's folder), so
// that a dangling link names the file to make. False for a loop.
bool FileBehindLinks(const std::string& path, std::string& file) {
  std::string current = path;
  // As many links as the system itself follows.
  for (int links = 0; links <= 40; ++links) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      file = current;
      return true;
    }
    char target[4096];
    const ssize_t n = ::readlink(current.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return false;
    const std::string link(target, static_cast<size_t>(n));
    const std::string::size_type slash = current.rfind('/');
    current = link[0] == '/' || slash == std::string::npos ? link
                                                            : current.substr(0, slash + 1) + link;
  }
  return false;
}

}  // namespace

wxConfigBase* AppConfig() {
  wxLogNull quiet;
  const bool fresh = wxConfigBase::Get(false) == nullptr;
  // The toolkit does not say when it could not read the file (it starts
  // empty, and its save would then replace the file), so the file is tested
  // first; one that cannot be read gives the defaults and is left alone.
  const SettingsFile kind =
      fresh ? TestSettingsFile(AppConfigPath().utf8_string()) : SettingsFile::kForTheToolkit;
  if (kind == SettingsFile::kUnreadable) {
    wxMemoryInputStream nothing("", 0);
    wxConfigBase::Set(new wxFileConfig(nothing));
  }
  // The toolkit's file reader asserts on some malformed lines (an entry
  // without a name) and then carries on; a damaged file must not show the
  // assertion dialog.
  wxAssertHandler_t handler = wxSetAssertHandler(nullptr);
  wxConfigBase* config = wxConfigBase::Get(true);
  wxSetAssertHandler(handler);
  wxFileConfig* file = dynamic_cast<wxFileConfig*>(config);
  if (file != nullptr) {
    // Saved only through FlushAppConfig, never by the toolkit's own way
    // (which removes the file before it renames the new one into place).
    file->DisableAutoSave();
    if (fresh || g_savedConfig != config) {
      g_savedConfig = config;
      g_savedText = ConfigText(*file);
      g_leaveFile = kind != SettingsFile::kForTheToolkit;
      g_readInPart = kind == SettingsFile::kHoldsNul;
      g_toldLeft = false;
    }
  }
  return config;
}

wxString AppConfigPath() {
  return wxFileConfig::GetLocalFileName(wxTheApp != nullptr ? wxTheApp->GetAppName()
                                                             : wxString("VormindelLatinApp"));
}

bool ReplaceFileWhole(const std::string& linkedPath, const std::string& text) {
  // A link stays a link: the file it leads to is replaced.
  std::string path;
  if (!FileBehindLinks(linkedPath, path)) return false;
  // Beside the file, so that the rename stays on one file system.
  std::string temp = path + "XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  temp.assign(name.data());
  // The file keeps its permissions; a new one gets what the umask allows,
  // as any file the program creates.
  struct stat old;
  mode_t mode;
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
    // The rename itself reaches the disk with the folder.
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    return true;
  }
  ::unlink(temp.c_str());
  return false;
}

bool FlushAppConfig(wxConfigBase* config) {
  wxLogNull quiet;
  wxFileConfig* file = dynamic_cast<wxFileConfig*>(config);
  if (file == nullptr) return config->Flush(false);
  std::string text = ConfigText(*file);
  if (g_savedConfig == config && text == g_savedText) return true;
  const wxString path = AppConfigPath();
  if (g_savedConfig == config && g_leaveFile) {
    SaySettingsNotRead(path);
    return false;
  }
  if (!ReplaceFileWhole(path.utf8_string(), text)) {
    SaySettingsNotSaved(path);
    return false;
  }
  g_savedConfig = config;
  g_savedText = std::move(text);
  return true;
}

bool ReadConfigString(wxConfigBase* config, const wxString& key, wxString& value) {
  wxLogNull quiet;
  if (!config->HasEntry(key)) return false;
  // A group of that name, or an entry the toolkit cannot read, is missing.
  if (config->GetEntryType(key) == wxConfigBase::Type_Unknown) return false;
  wxString text;
  if (!config->Read(key, &text)) return false;
  value = text;
  return true;
}

bool ReadConfigBool(wxConfigBase* config, const wxString& key, bool& value) {
  wxString text;
  if (!ReadConfigString(config, key, text)) return false;
  text.Trim(true).Trim(false);
  if (text == "1" || text.IsSameAs("true", false)) {
    value = true;
    return true;
  }
  if (text == "0" || text.IsSameAs("false", false)) {
    value = false;
    return true;
  }
  return false;
}

namespace {

// Letters, digits, dots and hyphens, then optionally ":" and a port; no
// path, user or scheme can ride in on the setting.
bool IsHostSetting(const wxString& host) {
  if (host.empty() || host.length() > 255) return false;
  const int colon = host.Find(':');
  const wxString name = colon == wxNOT_FOUND ? host : host.Left(colon);
  if (name.empty()) return false;
  for (wxUniChar c : name) {
    if (!(wxIsalnum(c) && c.IsAscii()) && c != '.' && c != '-') return false;
  }
  if (colon == wxNOT_FOUND) return true;
  const wxString port = host.Mid(colon + 1);
  unsigned long number = 0;
  return !port.empty() && port.IsNumber() && port.ToULong(&number) && number > 0 &&
         number < 65536;
}

}  // namespace

wxString UpdateServerHost() {
  wxConfigBase* config = AppConfig();
  const wxString oldPath = config->GetPath();
  config->SetPath("/Update/");
  wxString host;
  const bool found = ReadConfigString(config, "Server", host);
  config->SetPath(oldPath);
  if (found && IsHostSetting(host)) return host;
  return kDefaultUpdateServer;
}
