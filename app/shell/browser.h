// Hand-offs to other programs: the web browser and the sound player. Each
// program is started with an argument vector (never through a shell), found
// along PATH, and not waited for.
#ifndef APP_BROWSER_H
#define APP_BROWSER_H

#include <wx/string.h>

// Opens the address with xdg-open, every double quote in it written "%22".
// True when the program was started.
bool LaunchBrowser(const wxString& address);

// Plays a sound file with the toolkit where it has a device to play on,
// else with aplay or paplay. A missing file or player plays nothing.
void PlaySoundFile(const wxString& path);

// The absolute path of a program found along PATH, or empty.
wxString FindProgramOnPath(const wxString& name);

#endif  // APP_BROWSER_H
