// MyHtmlWindow: the application's page view (the main window's, the About
// dialog's pages, the update dialog's). Every clicked link and submitted
// form becomes a call of the main window's GoToURL; an engine exception
// while a page is set becomes a refused page; the view takes the keyboard
// focus after each page set.
#ifndef APP_MY_HTML_WINDOW_H
#define APP_MY_HTML_WINDOW_H

#include <map>
#include <string>

#include "nubo_html_events.h"
#include "nubo_html_window.h"

class MyHtmlWindow : public NuboHtmlWindow {
 public:
  MyHtmlWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
               long style);

  bool SetPage(const wxString& markup, std::string& error) override;
  // The action, and when there are values "?" and the name=value pairs in
  // name order joined by "&", both percent-encoded.
  void OnFormSubmit(const std::map<std::string, std::string>& values, const std::string& method,
                    const std::string& action) override;
  virtual void OnHtmlLinkClicked(NuboHtmlLinkEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};

// The address a form submission becomes.
std::string MakeFormSubmitURL(const std::map<std::string, std::string>& values,
                              const std::string& action);

#endif  // APP_MY_HTML_WINDOW_H
