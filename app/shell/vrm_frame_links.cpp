// The main window's link dispatcher and its page history.
#include <algorithm>
#include <cmath>

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "browser.h"
#include "my_html_window.h"
#include "next_question_image.h"
#include "nubo_forms.h"
#include "nubo_widget_cell.h"
#include "quiz_url.h"
#include "vrm_frame.h"

// The front of the address picks the branch, and only the home, quiz and statistics pages set
// push, so an anchor jump, an external link or a failed address leaves the history alone. With
// fromHistory true the caller has already moved m_historyIndex, and adding the address again would
// cut off the forward entries.
void VRMFrame::GoToURL(const std::string& url, bool fromHistory) {
  wxBusyCursor busy;
  const wxString address = wxString::FromUTF8(url);
  bool push = false;
  if (address.StartsWith("#")) {
    std::string error;
    m_pHtmlWindow->LoadPage(address, error);
  } else if (address.StartsWith("home:")) {
    ShowHomePage();
    push = true;
  } else if (address.StartsWith("quiz://")) {
    // A page re-shown from the history changes no score.
    m_showingFromHistory = fromHistory;
    ShowQuizPage(url);
    m_showingFromHistory = false;
    push = true;
  } else if (address.StartsWith("statistics://")) {
    ShowStatisticsPage();
    push = true;
  } else if (address.StartsWith("http://")) {
    OpenExternalURL(url);
  } else {
    wxMessageBox("Error opening URL:" + address, "Something went wrong... oops...",
                 wxOK | wxCENTRE, nullptr);
  }
  if (push && !fromHistory) AddToHistory(url);
}

void VRMFrame::ShowQuizPage(const std::string& url) {
  // Taken before the page is built, because building it can register an answer; comparing the two
  // counts below shows whether it did.
  const std::int32_t answered = m_answered;
  const std::wstring page = getQuizPage(url);
  std::string error;
  m_pHtmlWindow->SetPage(wxString(page), error);
  m_answerPage.reset();
  if (m_pHtmlWindow->HasAnchor(kLeadOnAnchor)) {
    // An answer that raised the count, say from 4 to 5, must not count again when a resize
    // rebuilds the page, so it is kept with asFromHistory true. A page already shown from the
    // history keeps that flag too.
    const bool countedNothingAnew = !m_showingFromHistory && m_answered == answered;
    m_answerPage = ShownAnswerPage{url, !countedNothingAnew, GetClientSize().x, page, 0.0};
  }
  const std::wstring anchor = getQuizURLAnchor(url);
  if (!anchor.empty()) {
    m_pHtmlWindow->ScrollToAnchor(wxString(anchor));
  } else if (m_pHtmlWindow->HasAnchor(kLeadOnAnchor)) {
    // An answer page shows from its top, verdict first; its button that
    // leads on takes the focus where it stands, so Enter goes on.
    FocusSubmitButton();
  }
  // The next question's word image is made once this page is painted.
  const wxString nextImage = NextQuestionImage(m_pHtmlWindow->GetForms());
  // The lambda holds its own copy of the name, since the local is gone by the time it runs.
  if (!nextImage.empty()) CallAfter([this, nextImage]() { PrepareImage(m_pHtmlWindow, nextImage); });
}

void VRMFrame::RefitAnswerPage() {
  // Cleared before the early returns, or OnSize would never queue another refit.
  m_refitPending = false;
  const int width = GetClientSize().x;
  // Another page set straight on the view ends the answer page as well.
  if (!m_answerPage || m_answerPage->width == width || !m_pHtmlWindow->HasAnchor(kLeadOnAnchor)) return;
  // Stored before the markup is compared, so that an unchanged page is not built again at the next
  // size event of the same width.
  m_answerPage->width = width;
  m_showingFromHistory = m_answerPage->asFromHistory;
  const std::wstring page = getQuizPage(m_answerPage->url);
  m_showingFromHistory = false;
  // A width that chooses the layout the page has changes nothing.
  if (page == m_answerPage->markup) return;
  m_answerPage->markup = page;
  // The reader stays as far down the page as before; at its anchor when the
  // address named one.
  const wxString anchor = m_pHtmlWindow->GetOpenedAnchor();
  std::string error;
  m_pHtmlWindow->SetPage(wxString(page), error);
  if (!anchor.empty()) {
    m_pHtmlWindow->ScrollToAnchor(anchor);
  } else {
    // With a page 1500 pixels high in a 500 pixel view the range is 1000, and a readTo of 0.4
    // gives 400 pixels, then divided into scroll units. A page that now fits has range 0 and shows
    // from its top.
    const int range = std::max(m_pHtmlWindow->GetVirtualSize().y - m_pHtmlWindow->GetClientSize().y, 0);
    m_pHtmlWindow->Scroll(
        0, static_cast<int>(std::lround(m_answerPage->readTo * range / NuboHtmlWindow::kScrollUnit)));
    FocusSubmitButton();
  }
}

double VRMFrame::ReadTo() const {
  const int range = m_pHtmlWindow->GetVirtualSize().y - m_pHtmlWindow->GetClientSize().y;
  if (range <= 0) return 0.0;
  int x, y;
  m_pHtmlWindow->GetViewStart(&x, &y);
  // The view start counts whole scroll units, so its pixel position is capped at the end of the
  // range.
  return std::min(double(y * NuboHtmlWindow::kScrollUnit) / range, 1.0);
}

// Takes the first form whose "submit" control sits in a button panel; when there is none the focus
// stays where it was.
void VRMFrame::FocusSubmitButton() {
  const NuboHtmlForms* forms = m_pHtmlWindow->GetForms();
  if (!forms) return;
  for (const NuboHtmlForm* form : forms->GetFormList()) {
    const NuboHtmlFormControl* submit = form->GetControl("submit");
    if (!submit || !submit->widgetCell) continue;
    if (auto* panel = dynamic_cast<NuboHtmlButtonPanel*>(submit->widgetCell->GetWindow())) {
      m_pHtmlWindow->FocusControlQuietly(panel->GetButton());
      return;
    }
  }
}

void VRMFrame::OpenExternalURL(const std::string& url) {
  OpenURLInBrowser(wxString::FromUTF8(url));
}

bool VRMFrame::OpenURLInBrowser(const wxString& url) { return LaunchBrowser(url); }

void VRMFrame::AddToHistory(const std::string& url) {
  // A new page drops the entries ahead of it: with A, B, C and the index at 0, adding D leaves A,
  // D and index 1. The cast keeps the comparison signed, giving -1 for an empty history.
  if (m_historyIndex < static_cast<std::int32_t>(m_history.size()) - 1)
    m_history.resize(m_historyIndex + 1);
  m_history.push_back(url);
  ++m_historyIndex;
}

bool VRMFrame::CanGoBack() const { return !m_history.empty() && m_historyIndex > 0; }

bool VRMFrame::CanGoForward() const {
  return !m_history.empty() && m_historyIndex < static_cast<std::int32_t>(m_history.size()) - 1;
}

// The index moves before the page is loaded; an empty string tells OnBack that there was nowhere
// to go.
std::string VRMFrame::StepBackInHistory() {
  if (!CanGoBack()) return std::string();
  return m_history[--m_historyIndex];
}

std::string VRMFrame::StepForwardInHistory() {
  if (!CanGoForward()) return std::string();
  return m_history[++m_historyIndex];
}

void VRMFrame::OnBack(wxCommandEvent&) {
  const std::string url = StepBackInHistory();
  if (!url.empty()) GoToURL(url, true);
}

void VRMFrame::OnForward(wxCommandEvent&) {
  const std::string url = StepForwardInHistory();
  if (!url.empty()) GoToURL(url, true);
}

void VRMFrame::OnUpdateBack(wxUpdateUIEvent& event) { event.Enable(CanGoBack()); }

void VRMFrame::OnUpdateForward(wxUpdateUIEvent& event) { event.Enable(CanGoForward()); }
