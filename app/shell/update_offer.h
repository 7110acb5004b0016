// The offer side of the update check (see update_info.h for the fetch).
#ifndef APP_UPDATE_OFFER_H
#define APP_UPDATE_OFFER_H

#include <cstddef>
#include <string>

#include <wx/string.h>

#include "update_info.h"

class wxWindow;

// Fetches into the record and copies its offers out; false when the fetch
// failed or nothing is offered.
bool CheckUpdateInfo(UpdateInfo& record, const std::string& language, bool& updateAvailable,
                     bool& upgradeAvailable, std::string& updateVersion,
                     std::string& upgradeVersion, std::string& updateMessage,
                     std::string& upgradeMessage, bool silent);
// Fetches again, confirms with the user, explains and opens the offer in the
// browser; true when the browser was started.
bool OfferUpdate(UpdateInfo& record, const std::string& language, bool isUpgrade);
// What the user who asked for a check is told when nothing came of it:
// nothing is offered, the server could not be reached, or its answer could
// not be read (nothing for a cancelled check).
void TellUpdateCheckOutcome(UpdateFetch fetch, wxWindow* parent);
// The text cut into lines of at most width characters, so that a long
// address or version cannot make a message box wider than the screen.
wxString BreakIntoLines(const wxString& text, std::size_t width = 80);

#endif  // APP_UPDATE_OFFER_H
