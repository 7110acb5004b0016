// A page view in a frame on the virtual display, driven with the toolkit's
// UI action simulator, and the helpers the view tests share.
#ifndef TESTS_NUBO_VIEW_SUPPORT_H
#define TESTS_NUBO_VIEW_SUPPORT_H

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "nubo_html_window.h"
#include "page_sketch.h"

inline void PrintTo(const wxString& text, std::ostream* os) { *os << '"' << text.utf8_str().data() << '"'; }

// A view whose pages are sketched by hand instead of parsed: every page set
// runs the sketch in force and records the markup it was given.
class SketchView : public NuboHtmlWindow {
 public:
  SketchView(wxWindow* parent, long style) : NuboHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style) {}
  std::function<void(PageSketch&)> sketch;
  std::vector<wxString> sources;

 protected:
  bool ParsePage(const wxString& source, wxDC&, NuboHtmlContainerCell*& root, NuboHtmlForms*& forms,
                 std::string&) override {
    sources.push_back(source);
    PageSketch page(this);
    if (sketch) sketch(page);
    root = page.takeRoot().release();
    forms = nullptr;
    return true;
  }
};

// A plain view of pages parsed from markup.
class MarkupView : public NuboHtmlWindow {
 public:
  MarkupView(wxWindow* parent, long style) : NuboHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style) {}
};

// Lets the toolkit deliver what is pending, idle processing included.
inline void pump(long ms = 60) {
  wxStopWatch watch;
  do {
    wxTheApp->Yield();
    wxMilliSleep(5);
  } while (watch.Time() < ms);
}

// Pumps until the condition holds; the limit only ends a failed test.
inline bool until(const std::function<bool()>& done) {
  wxStopWatch watch;
  while (!done() && watch.Time() < 20000) pump(10);
  return done();
}

template <class View>
struct ViewInFrame {
  explicit ViewInFrame(long style, const wxSize& size = wxSize(400, 300), bool show = true) {
    frame = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(30, 30), size);
    view = new View(frame, style);
    if (show) {
      frame->Show();
      pump(150);
    }
  }
  ~ViewInFrame() {
    frame->Destroy();
    pump(30);
  }
  // The screen point of a page point.
  wxPoint screen(const wxPoint& page) const { return view->ClientToScreen(view->CalcScrolledPosition(page)); }
  wxFrame* frame;
  View* view;
};

// The first leaf whose text is word, and the page point in its middle.
const NuboHtmlCell* findWord(NuboHtmlCell* root, const wxString& word);
wxPoint middleOf(const NuboHtmlCell* cell);
// Gives every cell of the block the link.
void linkBlock(NuboHtmlContainerCell* block, const wxString& href);
// The clipboard's text, or "(none)".
wxString clipboardText();

#endif  // TESTS_NUBO_VIEW_SUPPORT_H
