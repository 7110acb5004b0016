// The program's per-user settings file, read so that a damaged file never
// stops the program: the toolkit's global configuration, created quietly
// (a file it cannot read or parse gives an empty configuration, not a
// message), and typed reads that take a value of the wrong type as missing.
#ifndef APP_APP_CONFIG_H
#define APP_APP_CONFIG_H

#include <wx/config.h>
#include <wx/string.h>

// The global configuration, created on first use.
wxConfigBase* AppConfig();
// Flushes (all groups) without a message when the file cannot be written.
void FlushAppConfig(wxConfigBase* config);

// The boolean under key in the current group: "1" or "0" as the toolkit
// writes them, "true" or "false"; anything else counts as missing.
bool ReadConfigBool(wxConfigBase* config, const wxString& key, bool& value);
bool ReadConfigString(wxConfigBase* config, const wxString& key, wxString& value);

// The update server's host name ("/Update/" "Server"), optionally with
// ":port"; a default when missing or not a plain host name.
wxString UpdateServerHost();
extern const char kDefaultUpdateServer[];

#endif  // APP_APP_CONFIG_H
