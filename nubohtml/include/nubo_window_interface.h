// NuboHtmlWindowInterface: how cells and the page builder reach the page view
// without depending on its class; the engine's event types and its counter of
// form-widget identifiers.
#ifndef NUBO_WINDOW_INTERFACE_H
#define NUBO_WINDOW_INTERFACE_H

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/window.h>

class NuboHtmlCell;
class NuboHtmlLinkInfo;

class NuboHtmlWindowInterface {
 public:
  // Mouse-cursor kinds of GetViewCursor; any other kind answers as default.
  enum CursorKind { kCursorDefault = 0, kCursorLink = 1, kCursorText = 2 };

  NuboHtmlWindowInterface() {}
  virtual ~NuboHtmlWindowInterface() {}

  virtual void SetViewTitle(const wxString& title) = 0;
  // The view handles a clicked link: it sends the link event and, when
  // nobody handles that, loads the address.
  virtual void NotifyLinkClicked(const NuboHtmlLinkInfo& link) = 0;
  // 0 means the resource may be opened.
  virtual int AskOpenUrl() = 0;
  // A point in page coordinates as a point in the (scrolled) window.
  virtual wxPoint CellToWindowCoords(const NuboHtmlCell* cell, const wxPoint& pos) const = 0;
  // The parent of form widgets and the window whose cursor is set.
  virtual wxWindow* GetViewWindow() = 0;
  virtual wxColour GetViewBackgroundColour() const = 0;
  // The null colour means no background colour.
  virtual bool SetViewBackgroundColour(const wxColour& colour) = 0;
  // repeat: 0 once, 1 horizontally, 2 vertically, 3 both ways.
  virtual void SetViewBackgroundImage(const wxBitmap& bitmap, int repeat) = 0;
  virtual void SetViewStatusText(const wxString& text) = 0;
  virtual wxCursor GetViewCursor(int kind) const = 0;
};

extern const wxEventType NUBO_EVT_HTML_CELL_CLICKED;
extern const wxEventType NUBO_EVT_HTML_CELL_HOVER;
extern const wxEventType NUBO_EVT_HTML_LINK_CLICKED;
extern const wxEventType NUBO_EVT_HTML_FORM_SUBMIT;

// The process-wide counter of form-control window identifiers: every page
// set restarts it at kFirstFormWidgetId; the page builder takes the next
// number for each control it realizes.
const int kFirstFormWidgetId = 20000;
void NuboResetFormWidgetIds();
int NuboNextFormWidgetId();

#endif  // NUBO_WINDOW_INTERFACE_H
