#include "app_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Tells the user once per run, when the event loop next has time, that the
// settings cannot be saved. At exit the loop has ended and nothing is shown.
void SaySettingsNotSaved(const wxString& path) {
  static bool said = false;
  if (said || wxTheApp == nullptr) return;
  said = true;
  wxTheApp->CallAfter([path] {
    wxMessageBox("Your settings cannot be saved: the program could not write the file " + path +
                     ".\nThey will be lost when the program ends.",
                 "Settings not saved", wxOK | wxICON_WARNING,
                 wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr);
  });
}

}  // namespace

wxConfigBase* AppConfig() {
  wxLogNull quiet;
  // The toolkit's file reader asserts on some malformed lines (an entry
  // without a name) and then carries on; a damaged file must not show the
  // assertion dialog.
  wxAssertHandler_t handler = wxSetAssertHandler(nullptr);
  const bool fresh = wxConfigBase::Get(false) == nullptr;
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
    }
  }
  return config;
}

wxString AppConfigPath() {
  return wxFileConfig::GetLocalFileName(wxTheApp != nullptr ? wxTheApp->GetAppName()
                                                             : wxString("VormindelLatinApp"));
}

bool ReplaceFileWhole(const std::string& path, const std::string& text) {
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
