/*
 * Passes a page's links and forms on to the main window's GoToURL and turns an engine exception
 * during page setting into a plain false.
 */
#include "my_html_window.h"

#include "korpex_exception.h"
#include "quiz_url.h"
#include "vrm_app.h"
#include "vrm_frame.h"

wxBEGIN_EVENT_TABLE(MyHtmlWindow, NuboHtmlWindow)
  EVT_NUBO_HTML_LINK_CLICKED(wxID_ANY, MyHtmlWindow::OnHtmlLinkClicked)
wxEND_EVENT_TABLE()

MyHtmlWindow::MyHtmlWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style)
    : NuboHtmlWindow(parent, id, pos, size, style, "htmlWindow") {}

// Focus moves only after the base class has set the page, as it depends on the new page's
// controls; an exception skips that step.
bool MyHtmlWindow::SetPage(const wxString& markup, std::string& error) {
  try {
    const bool result = NuboHtmlWindow::SetPage(markup, error);
    // The page's first enabled control takes the focus (the view itself on
    // a page without one); the page still shows from its top.
    SetFocusQuietly();
    return result;
  } catch (const KorpexException&) {
    return false;
  }
}

std::string MakeFormSubmitURL(const std::map<std::string, std::string>& values,
                              const std::string& action) {
  std::string query;
  for (const auto& pair : values) {
    if (!query.empty()) query += "&";
    query += urlEncode(pair.first) + "=" + urlEncode(pair.second);
  }
  return query.empty() ? action : action + "?" + query;
}

// The method is ignored: every form becomes an address.
void MyHtmlWindow::OnFormSubmit(const std::map<std::string, std::string>& values,
                                const std::string&, const std::string& action) {
  GetMainFrame()->GoToURL(MakeFormSubmitURL(values, action), false);
}

void MyHtmlWindow::OnHtmlLinkClicked(NuboHtmlLinkEvent& event) {
  const NuboHtmlLinkInfo link = event.GetLinkInfo();
  GetMainFrame()->GoToURL(link.GetHref().utf8_string(), false);
}
