// The main window's event table and the handlers that belong to no page:
// quit, size, the language choosers, home, and the terms of use on the
// first idle moment.
#include <wx/app.h>

#include "http_exchange.h"
#include "my_html_window.h"
#include "styled_toolbar.h"
#include "vrm_app.h"
#include "vrm_frame.h"

wxBEGIN_EVENT_TABLE(VRMFrame, wxFrame)
  EVT_MENU(wxID_PREFERENCES, VRMFrame::OnPreferences)
  EVT_UPDATE_UI(wxID_PREFERENCES, VRMFrame::OnUpdatePreferences)
  EVT_MENU(ID_CHECK_FOR_UPDATE, VRMFrame::OnCheckForUpdate)
  EVT_MENU(ID_MENU_WEBSITE, VRMFrame::OnVisitWebsite)
  EVT_MENU(wxID_ABOUT, VRMFrame::OnAbout)
  EVT_MENU(wxID_HELP, VRMFrame::OnHelp)
  EVT_MENU(wxID_EXIT, VRMFrame::OnQuit)
  EVT_MENU(ID_TOOL_WEBSITE, VRMFrame::OnVisitWebsite)
  EVT_MENU(ID_BACK, VRMFrame::OnBack)
  EVT_UPDATE_UI(ID_BACK, VRMFrame::OnUpdateBack)
  EVT_MENU(ID_FORWARD, VRMFrame::OnForward)
  EVT_UPDATE_UI(ID_FORWARD, VRMFrame::OnUpdateForward)
  EVT_MENU(ID_HOME, VRMFrame::OnHome)
  EVT_MENU(ID_GREEK_QUIZ, VRMFrame::OnGreekQuiz)
  EVT_MENU(ID_HEBREW_QUIZ, VRMFrame::OnHebrewQuiz)
  EVT_MENU(ID_ARAMAIC_QUIZ, VRMFrame::OnAramaicQuiz)
  EVT_MENU(ID_LATIN_QUIZ, VRMFrame::OnLatinQuiz)
  EVT_MENU(ID_SPANISH_QUIZ, VRMFrame::OnSpanishQuiz)
  EVT_MENU(ID_ITALIAN_QUIZ, VRMFrame::OnItalianQuiz)
  EVT_MAXIMIZE(VRMFrame::OnMaximize)
  EVT_SIZE(VRMFrame::OnSize)
  EVT_CLOSE(VRMFrame::OnClose)
wxEND_EVENT_TABLE()

void VRMFrame::OnQuit(wxCommandEvent&) { Close(true); }

void VRMFrame::OnClose(wxCloseEvent& event) {
  if (CancelHttpExchange()) {
    m_closeAfterExchange = true;
    if (event.CanVeto()) event.Veto();
    return;
  }
  event.Skip();
}

void VRMFrame::CloseIfAsked() {
  if (!m_closeAfterExchange) return;
  m_closeAfterExchange = false;
  CallAfter([this] { Close(true); });
}

void VRMFrame::OnMaximize(wxMaximizeEvent& event) { event.Skip(); }

void VRMFrame::OnSize(wxSizeEvent& event) {
  if (m_pToolBar != nullptr) m_pToolBar->Refresh(true);
  // GTK cannot draw a scrollbar shorter than its own minimum and complains
  // at every resize below it: a page view with no room for its scrollbars
  // goes without them until the window is larger again.
  if (m_pHtmlWindow != nullptr && m_pToolBar != nullptr) {
    const wxSize client = GetClientSize();
    const bool room = client.x >= kMinScrollbarRoom &&
                      client.y - m_pToolBar->GetBestSize().y >= kMinScrollbarRoom;
    const wxScrollbarVisibility show = room ? wxSHOW_SB_DEFAULT : wxSHOW_SB_NEVER;
    m_pHtmlWindow->ShowScrollbars(show, show);
  }
  // Once the resizing events of the moment have been handled: one build at
  // most, however many there were.
  if (m_answerPage && m_answerPage->width != GetClientSize().x && !m_refitPending) {
    m_refitPending = true;
    m_answerPage->readTo = ReadTo();
    CallAfter(&VRMFrame::RefitAnswerPage);
  }
  event.Skip();
}

void VRMFrame::OnHome(wxCommandEvent&) { GoToURL("home:", false); }
void VRMFrame::OnGreekQuiz(wxCommandEvent&) { GoToURL("quiz://greek/choose/", false); }
void VRMFrame::OnHebrewQuiz(wxCommandEvent&) { GoToURL("quiz://hebrew/choose/", false); }
void VRMFrame::OnLatinQuiz(wxCommandEvent&) { GoToURL("quiz://latin/choose/", false); }
void VRMFrame::OnAramaicQuiz(wxCommandEvent&) { GoToURL("quiz://aramaic/choose/", false); }
void VRMFrame::OnSpanishQuiz(wxCommandEvent&) { GoToURL("quiz://spanish/choose/", false); }
void VRMFrame::OnItalianQuiz(wxCommandEvent&) { GoToURL("quiz://italian/choose/", false); }

void VRMFrame::OnUpdatePreferences(wxUpdateUIEvent& event) { event.Enable(true); }

void VRMFrame::OnFirstIdle(wxIdleEvent& event) {
  event.Skip();
  if (GetMainFrame() == nullptr) return;
  Disconnect(wxID_ANY, wxEVT_IDLE, wxIdleEventHandler(VRMFrame::OnFirstIdle));
  if (GetApp()->ShowAgreementDialog()) return;
  Close(true);
}
