// The offer side of the update check (see update_info.h for the fetch).
#ifndef APP_UPDATE_OFFER_H
#define APP_UPDATE_OFFER_H

#include <string>

class UpdateInfo;

// Fetches into the record and copies its offers out; false when the fetch
// failed or nothing is offered.
bool CheckUpdateInfo(UpdateInfo& record, const std::string& language, bool& updateAvailable,
                     bool& upgradeAvailable, std::string& updateVersion,
                     std::string& upgradeVersion, std::string& updateMessage,
                     std::string& upgradeMessage, bool silent);
// Fetches again, confirms with the user, explains and opens the offer in the
// browser; true when the browser was started.
bool OfferUpdate(UpdateInfo& record, const std::string& language, bool isUpgrade);

#endif  // APP_UPDATE_OFFER_H
