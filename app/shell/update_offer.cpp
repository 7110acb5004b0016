// What the user sees of the update check: the interactive check, the offer
// dialog with the server's message, and the offer proper (a second fetch,
// a confirmation, instructions, the browser, then the program closes).
#include <memory>

#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>

#include "browser.h"
#include "http_exchange.h"
#include "my_html_window.h"
#include "quiz_blocks.h"
#include "update_info.h"
#include "update_offer.h"
#include "vrm_app.h"
#include "vrm_frame.h"

// Runs the user's check in two rounds, each with its own fetch. CheckForUpdate gets the first
// answer through FetchUpdateInfo and shows its message; on a yes, RunUpdate fetches again through
// OfferUpdate, so the version and address confirmed there come from the second answer. Both rounds
// pass through CheckUpdateInfo, which leaves its outputs untouched when the fetch returns false.
// The application keeps one record, replaced at the start of each round.
bool CheckUpdateInfo(UpdateInfo& record, const std::string& language, bool& updateAvailable,
                     bool& upgradeAvailable, std::string& updateVersion,
                     std::string& upgradeVersion, std::string& updateMessage,
                     std::string& upgradeMessage, bool silent) {
  if (!FetchUpdateInfoFromServer(record, language, silent)) return false;
  updateAvailable = record.m_updateAvailable;
  upgradeAvailable = record.m_upgradeAvailable;
  updateVersion = record.m_updateVersion;
  upgradeVersion = record.m_upgradeVersion;
  updateMessage = record.m_updateMessage;
  upgradeMessage = record.m_upgradeMessage;
  return true;
}

// The application keeps ownership. A pointer or reference to the former record dangles after this
// call, so it must not run while a fetch is still filling that record.
UpdateInfo* VRMApp::NewUpdateInfo() {
  delete m_pUpdateInfo;
  m_pUpdateInfo = new UpdateInfo();
  return m_pUpdateInfo;
}

bool VRMApp::FetchUpdateInfo(bool& updateAvailable, bool& upgradeAvailable,
                             std::string& updateVersion, std::string& upgradeVersion,
                             std::string& updateMessage, std::string& upgradeMessage,
                             bool silent, UpdateFetch* fetch) {
  UpdateInfo& record = *NewUpdateInfo();
  const bool offered = CheckUpdateInfo(record, "en", updateAvailable, upgradeAvailable,
                                       updateVersion, upgradeVersion, updateMessage,
                                       upgradeMessage, silent);
  // Copied whether or not something was offered, because the caller needs the reason most when the
  // result is false.
  if (fetch != nullptr) *fetch = record.m_fetch;
  return offered;
}

void VRMApp::RunUpdate(bool isUpgrade) {
  // The main window is looked up only after OfferUpdate returns, since it can be closed during the
  // fetch. Close(true) tells the window that its closing cannot be vetoed.
  if (OfferUpdate(*NewUpdateInfo(), "en", isUpgrade) && GetMainFrame() != nullptr)
    GetMainFrame()->Close(true);
}

bool OfferUpdate(UpdateInfo& record, const std::string& language, bool isUpgrade) {
  bool updateAvailable = false;
  bool upgradeAvailable = false;
  std::string updateVersion;
  std::string upgradeVersion;
  std::string updateMessage;
  std::string upgradeMessage;
  // A false result with kNothingOffered is let through on purpose: the record then holds no offer,
  // and the next test reports it in words that fit an update or an upgrade. The other failures end
  // here, kFailed and kUnreadable with the same message.
  if (!CheckUpdateInfo(record, language, updateAvailable, upgradeAvailable, updateVersion,
                       upgradeVersion, updateMessage, upgradeMessage, false) &&
      record.m_fetch != UpdateFetch::kNothingOffered) {
    // Cancelled by closing the window: nothing more to say.
    if (record.m_fetch == UpdateFetch::kCancelled) return false;
    wxMessageBox("An error occurred while checking for updates.\n\nPlease try again later.",
                 "Message", wxOK | wxCENTRE, nullptr);
    return false;
  }
  // Also reached after a successful fetch that offers only the other kind: if the user chose an
  // upgrade and the second answer holds just an update, this says that no upgrades are available.
  if (!(isUpgrade ? record.m_upgradeAvailable : record.m_updateAvailable)) {
    wxMessageBox(isUpgrade ? "No upgrades are available." : "No updates are available.",
                 "Message", wxOK | wxCENTRE, nullptr);
    return false;
  }
  // Kept unbroken for LaunchBrowser; only the copies shown in message boxes go through
  // BreakIntoLines, whose line feeds would spoil the address.
  const wxString uri = wxString::FromUTF8(record.GetURI(isUpgrade));
  const wxString version = wxString::FromUTF8(record.GetVersion(isUpgrade));
  const wxString question =
      wxString(isUpgrade ? "Would you like to close the program and upgrade it to the following "
                           "version "
                         : "Would you like to close the program and update it to the following "
                           "version ") +
      BreakIntoLines(version) + "?\n\n" + BreakIntoLines(uri);
  // "No" by default: Enter pressed without reading never accepts.
  if (wxMessageBox(question, isUpgrade ? "Do you want to upgrade?" : "Do you want to update?",
                   wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, GetMainFrame()) != wxYES)
    return false;
  wxMessageBox(
      "The program will now close, and your favorite web browser will be opened to download the "
      "new version.\n\nOnce downloaded, you need to open the downloaded .dmg file, and then drag "
      "and drop the program icon inside the .dmg to your Applications folder. You will then have "
      "the new version available from your Applications folder.",
      "Instructions", wxOK | wxICON_INFORMATION, GetMainFrame());
  // True makes RunUpdate close the program. On failure the program stays open, so that the user
  // can still copy the address from the message.
  if (LaunchBrowser(uri)) return true;
  wxMessageBox("Unfortunately, the program could not open the URL.  Instead, please try to "
               "copy+paste the following URL into your web browser:\n\n" +
                   BreakIntoLines(uri) +
                   "\n\nThen close the program and install from the downloaded file.",
               "Fejl", wxOK | wxICON_ERROR, GetMainFrame());
  return false;
}

void VRMFrame::OnCheckForUpdate(wxCommandEvent&) { CheckForUpdate(); }

// The width must be above zero, or start would never advance. A text of 200 characters at width 80
// is cut at 0, 80 and 160 into lines of 80, 80 and 40; one of exactly 80 gets no line feed, and an
// empty text stays empty.
wxString BreakIntoLines(const wxString& text, std::size_t width) {
  wxString broken;
  for (std::size_t start = 0; start < text.length(); start += width) {
    if (start > 0) broken += "\n";
    broken += text.Mid(start, width);
  }
  return broken;
}

void TellUpdateCheckOutcome(UpdateFetch fetch, wxWindow* parent) {
  if (fetch == UpdateFetch::kNothingOffered)
    wxMessageBox("No update is currently available.", "No Update Available",
                 wxOK | wxICON_INFORMATION, parent);
  else if (fetch == UpdateFetch::kFailed)
    wxMessageBox("The update server could not be reached. Please try again later.",
                 "Check for update", wxOK | wxICON_WARNING, parent);
  else if (fetch == UpdateFetch::kUnreadable)
    wxMessageBox("The update server's answer could not be read.", "Check for update",
                 wxOK | wxICON_WARNING, parent);
}

void VRMFrame::CheckForUpdate() {
  // The window answers input while a check waits for the server: a second
  // check meanwhile is ignored, but one asked for while the silent check of
  // the start-up waits joins it (its progress shows, then its outcome).
  if (m_checkingForUpdate) return;
  if (IsHttpExchangeRunning()) {
    // The result can be dropped: if the running exchange is not a silent fetch, the request is
    // simply ignored. Returning here also keeps FetchUpdateInfo from deleting the record in use.
    JoinRunningUpdateCheck();
    return;
  }
  m_checkingForUpdate = true;
  // Clears the flag on every way out, exceptions included, so it stays set through the dialogs and
  // the second fetch. It refers to a member, so the frame must still exist when this function
  // returns, even after RunUpdate has closed the window.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{m_checkingForUpdate};
  bool updateAvailable = false;
  bool upgradeAvailable = false;
  std::string updateVersion;
  std::string upgradeVersion;
  std::string updateMessage;
  std::string upgradeMessage;
  UpdateFetch fetch = UpdateFetch::kFailed;
  if (!GetApp()->FetchUpdateInfo(updateAvailable, upgradeAvailable, updateVersion,
                                 upgradeVersion, updateMessage, upgradeMessage, false, &fetch)) {
    TellUpdateCheckOutcome(fetch, this);
    return;
  }
  // With both on offer the update comes first, and the upgrade is shown only if the update's
  // dialog is declined. Once that dialog is accepted the upgrade is not shown, even if the later
  // confirmation is refused.
  if (updateAvailable && ShowUpdateDialog(false, updateMessage)) {
    GetApp()->RunUpdate(false);
    return;
  }
  if (upgradeAvailable && ShowUpdateDialog(true, upgradeMessage)) GetApp()->RunUpdate(true);
}

// The dialog lives on the stack and its destructor deletes the child windows and the sizer, hence
// no delete here. Anything but the Yes button counts as declining.
bool VRMFrame::ShowUpdateDialog(bool isUpgrade, const std::string& message) {
  wxDialog dialog(this, wxID_ANY, isUpgrade ? "Upgrade available" : "Update available",
                  wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog");
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  MyHtmlWindow* view = new MyHtmlWindow(&dialog, wxID_ANY, wxDefaultPosition,
                                        isUpgrade ? wxSize(450, 350) : wxSize(300, 200),
                                        NUBO_HW_SCROLLBAR_AUTO);
  std::string error;
  // The server's message is outside input: shown as text, so that nothing
  // in it is markup or a link; its line breaks stay line breaks.
  wxString text = wxString::FromUTF8(escapeHTML(message));
  // Must come after the escaping, which would otherwise turn these tags into visible text. Looking
  // for line feeds alone is enough because the record's messages hold no other line ends.
  text.Replace("\n", "<br />");
  view->SetPage("<?xml version=\"1.0\" encoding=\"utf-8\"?><html><head></head><body><p>" +
                    text + "</p></body></html>",
                error);
  sizer->Add(view, 1, wxALL, 10);
  sizer->Add(new wxStaticLine(&dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxLI_HORIZONTAL, "staticLine"),
             0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  sizer->Add(dialog.CreateButtonSizer(wxYES | wxCANCEL), 0, wxRIGHT, 10);
  dialog.SetSizer(sizer);
  dialog.Fit();
  dialog.Centre(wxBOTH);
  return dialog.ShowModal() == wxID_YES;
}
