#include "app_config.h"

#include <wx/log.h>

const char kDefaultUpdateServer[] = "update.vormindel.org";

wxConfigBase* AppConfig() {
  wxLogNull quiet;
  // The toolkit's file reader asserts on some malformed lines (an entry
  // without a name) and then carries on; a damaged file must not show the
  // assertion dialog.
  wxAssertHandler_t handler = wxSetAssertHandler(nullptr);
  wxConfigBase* config = wxConfigBase::Get(true);
  wxSetAssertHandler(handler);
  return config;
}

void FlushAppConfig(wxConfigBase* config) {
  wxLogNull quiet;
  config->Flush(false);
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
