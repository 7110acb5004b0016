// The download of an offered file into the user's folder, under a progress
// dialog. Nothing in the program calls it yet: an accepted offer opens the
// browser instead (update_offer.h).
#ifndef APP_UPDATE_DOWNLOAD_H
#define APP_UPDATE_DOWNLOAD_H

#include <wx/string.h>

class UpdateInfo;

// "~/Downloads" when it exists; else the folder the user picks; else "/tmp".
wxString ChooseDownloadFolder();
// Fetches the offer's URI (the upgrade's when isUpgrade) into its file name
// in ChooseDownloadFolder, within the update exchange's deadline. False,
// after an error box, when it fails; false without one when the main window
// was closed meanwhile.
bool DownloadUpdate(const UpdateInfo& record, bool isUpgrade);

#endif  // APP_UPDATE_DOWNLOAD_H
