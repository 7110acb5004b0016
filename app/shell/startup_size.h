// Pieces of start-up that depend only on their inputs.
#ifndef APP_STARTUP_SIZE_H
#define APP_STARTUP_SIZE_H

#include <wx/gdicmn.h>
#include <wx/string.h>

// The main window's size for a display client area: at most 1020 x 730,
// leaving 80 pixels of the height free.
wxSize MainWindowSize(int clientWidth, int clientHeight);
// Whether the command line asks for the test variant of the update
// description: a second argument exactly "/TSet".
bool IsTestFeedArgument(int argc, const wxString& second);

class VRMEnv;
// A new content environment over the content database; one without content
// when the database cannot be opened or read, whatever the failure.
VRMEnv* CreateContentEnvironment();

#endif  // APP_STARTUP_SIZE_H
