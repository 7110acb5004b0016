// The program's per-user settings file, read so that a damaged file never
// stops the program and saved so that nothing a user wrote in it is lost:
// the toolkit's global configuration, read from the file line by line (a
// line that is not UTF-8 is read as Latin-1; a file it cannot parse gives
// an empty configuration, not a message; one it cannot read is kept from
// it, below), following the file as it changes on disk, and typed reads
// that take a value of the wrong type as missing. A key the file marks with
// "!" is kept from the program's writes, without a word; a line a save adds
// ends as the line it follows.
#ifndef APP_APP_CONFIG_H
#define APP_APP_CONFIG_H

#include <wx/config.h>
#include <wx/string.h>

#include <string>

// The global configuration, created on first use; every call brings it up
// to the file as it is now (an edit made outside the program is taken, the
// file read again whole, the program's unsaved changes kept on top). The
// object stays the same throughout; reading takes no lock. A settings file that is there but
// cannot be read (no permission, a FIFO, a device, a loop of links) gives
// the defaults, and one holding a NUL byte is read up to the NUL of each
// line; neither is ever written over while it stays so.
wxConfigBase* AppConfig();
// Saves the program's changes: the keys it wrote whose value differs from
// the file's. A value the program only writes again (what it last read of
// the key, by what it means, or saved) is written only where the file holds
// no line of that key, so that it never undoes an edit made outside. The
// file as it is now takes them line by line, each on the line the toolkit
// reads; every other line stays byte for byte, and so does a byte-order
// mark. A save with something to write reads, merges and replaces the file
// holding an advisory lock on its folder, so that another instance saving
// at the same moment waits for it; it waits for the lock two seconds at
// most and then goes on without it (another process holds it, as any local
// user can), so that no lock can hold the program. The whole file is written beside the settings file, flushed to
// the disk and renamed over it, so that at every moment one whole settings
// file is there. A save that fails (a file the user made read-only is left
// as it is) leaves the old file and no temporary file, and the first
// failure of a run is told to the user once the event loop has time (never
// at exit); so is the first save withheld from a file that could not be
// read. False when the file was not saved.
bool FlushAppConfig(wxConfigBase* config);
// The group headers walked so far in this run to list the entries of a
// configuration (each costs its depth): for tests, which hold that a read
// walks each header once and a save none.
long AppConfigHeadersWalked();
// For tests: the clock, in milliseconds, that a save waiting for the lock
// reads to end its wait (null: the system's monotonic clock).
void SetAppConfigLockClock(long (*clock)());
// The settings file: ~/.VormindelLatinApp.
wxString AppConfigPath();
// Replaces the file at path with text as FlushAppConfig does (a temporary
// file named as the file + six characters, in its folder); a symbolic link
// at path is kept and the file it leads to replaced (made, when the link
// dangles). False, with the file as it was and no temporary file, when that
// fails or the file is read-only.
bool ReplaceFileWhole(const std::string& path, const std::string& text);

// The boolean under key in the current group: "1" or "0" as the toolkit
// writes them, "true" or "false"; anything else counts as missing. Both
// readers note what the program took (the file's value, or value as the
// caller left it: its default), which a write of it again leaves alone.
bool ReadConfigBool(wxConfigBase* config, const wxString& key, bool& value);
bool ReadConfigString(wxConfigBase* config, const wxString& key, wxString& value);

// The update server's host name ("/Update/" "Server"), optionally with
// ":port"; a default when missing or not a plain host name.
wxString UpdateServerHost();
extern const char kDefaultUpdateServer[];

#endif  // APP_APP_CONFIG_H
