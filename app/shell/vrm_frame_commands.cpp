// The commands that open something other than a page of the main view: the
// options dialog, the About dialog, the user's guide and the web site.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statline.h>

#include "about_page.h"
#include "agreement.h"
#include "app_config.h"
#include "help_book.h"
#include "my_html_window.h"
#include "vrm_app.h"
#include "vrm_frame.h"

void VRMFrame::OnPreferences(wxCommandEvent&) {
  LoadOptions();
  wxDialog dialog(this, wxID_ANY, "Options", wxDefaultPosition, wxDefaultSize,
                  wxDEFAULT_DIALOG_STYLE, "dialog");
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  wxCheckBox* check = new wxCheckBox(&dialog, wxID_ANY, "Play sounds", wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, "check");
  check->SetValue(m_playSounds);
  sizer->Add(check, 1, wxALL, 10);
  sizer->Add(new wxStaticLine(&dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxLI_HORIZONTAL, "staticLine"),
             0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL, 2);
  dialog.SetSizer(sizer);
  dialog.Fit();
  dialog.Centre(wxBOTH);
  if (dialog.ShowModal() != wxID_OK) return;
  m_playSounds = check->GetValue();
  SaveOptions();
}

void VRMFrame::OnAbout(wxCommandEvent&) {
  wxDialog dialog(this, wxID_ANY, "About the program", wxDefaultPosition, wxDefaultSize,
                  wxDEFAULT_DIALOG_STYLE, "dialog");
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  wxNotebook* notebook = new wxNotebook(&dialog, wxID_ANY, wxDefaultPosition, wxSize(500, 400),
                                        wxNB_TOP, "notebook");
  std::string error;
  MyHtmlWindow* about = new MyHtmlWindow(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         NUBO_HW_SCROLLBAR_AUTO);
  about->SetBorders(0);
  about->SetPage(wxString::FromUTF8(GetAboutText()), error);
  notebook->AddPage(about, "About", true, -1);
  MyHtmlWindow* license = new MyHtmlWindow(notebook, wxID_ANY, wxDefaultPosition,
                                           wxDefaultSize, NUBO_HW_SCROLLBAR_AUTO);
  license->SetBorders(0);
  license->SetPage(wxString::FromUTF8(GetAgreementText()), error);
  notebook->AddPage(license, "License", false, -1);
  sizer->Add(notebook, 1, wxALL, 10);
  sizer->Add(new wxStaticLine(&dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxLI_HORIZONTAL, "staticLine"),
             0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  sizer->Add(new wxButton(&dialog, wxID_OK, "Ok", wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "button"),
             0, wxALIGN_CENTER | wxALL, 15);
  dialog.SetSizer(sizer);
  dialog.Fit();
  dialog.Centre(wxBOTH);
  dialog.ShowModal();
}

void VRMFrame::OnHelp(wxCommandEvent&) {
  // One help window: while it is open, Help brings it to the front.
  wxFrame* open = m_helpController ? m_helpController->GetFrame() : nullptr;
  if (open != nullptr) {
    open->Iconize(false);
    open->Raise();
    return;
  }
  // The book is read through before the viewer gets it: one the viewer
  // could not show, could not finish unpacking or would freeze or crash
  // on, or a file that is not a regular file, is refused.
  wxFileName book(GetDocDir() + "Users-Guide.htb");
  book.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
  const wxString path = book.GetFullPath();
  const HelpBookCheck check = CheckHelpBook(path);
  if (check != HelpBookCheck::kReadable) {
    wxMessageBox(HelpBookRefusal(path, check), "Help", wxOK | wxICON_ERROR, this);
    return;
  }
  // The viewer reads its place and size from its own group, but its page's
  // fonts from a group named relative to the settings' current one, which
  // the program's own reads and writes leave elsewhere: read from the root,
  // the fonts are the ones it wrote there.
  AppConfig()->SetPath("/");
  // Its window closed, the last viewer goes; the new one reads the book as
  // it is now. Kept afterwards so that its window stays open.
  m_helpController.reset(new wxHtmlHelpController(wxHF_DEFAULT_STYLE, nullptr));
  m_helpController->AddBook(book, false);
  m_helpController->DisplayContents();
}

void VRMFrame::OnVisitWebsite(wxCommandEvent&) {
  if (OpenURLInBrowser(kWebsiteAddress)) return;
  wxMessageBox(wxString("Sorry, I could not launch the web browser.\nPlease open your web browser "
                        "and visit:\n\n") +
                   kWebsiteAddress,
               "Could not launch web browser", wxOK | wxICON_INFORMATION, this);
}
