// The command events a page view sends to its own event handler: a clicked
// link (NuboHtmlLinkEvent) and a clicked or hovered cell (NuboHtmlCellEvent).
// Both are processed at once, inside the mouse handler that found them.
#ifndef NUBO_HTML_EVENTS_H
#define NUBO_HTML_EVENTS_H

#include <wx/event.h>

#include "nubo_link_info.h"
#include "nubo_window_interface.h"

class NuboHtmlCell;

class NuboHtmlLinkEvent : public wxCommandEvent {
 public:
  NuboHtmlLinkEvent() : wxCommandEvent(NUBO_EVT_HTML_LINK_CLICKED) {}
  NuboHtmlLinkEvent(int id, const NuboHtmlLinkInfo& link)
      : wxCommandEvent(NUBO_EVT_HTML_LINK_CLICKED, id), m_link(link) {}

  const NuboHtmlLinkInfo& GetLinkInfo() const { return m_link; }
  wxEvent* Clone() const override { return new NuboHtmlLinkEvent(*this); }

 private:
  NuboHtmlLinkInfo m_link;

  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(NuboHtmlLinkEvent);
};

class NuboHtmlCellEvent : public wxCommandEvent {
 public:
  NuboHtmlCellEvent() : m_cell(nullptr), m_linkClicked(false) {}
  NuboHtmlCellEvent(wxEventType type, int id, NuboHtmlCell* cell, const wxPoint& point,
                    const wxMouseEvent& event)
      : wxCommandEvent(type, id), m_cell(cell), m_mouseEvent(event), m_point(point), m_linkClicked(false) {}

  // The cell under the mouse; not owned, valid only while the event is
  // being processed.
  NuboHtmlCell* GetCell() const { return m_cell; }
  // The click's mouse event; an empty one for a hover.
  const wxMouseEvent& GetMouseEvent() const { return m_mouseEvent; }
  // The mouse position relative to the cell's top-left corner.
  const wxPoint& GetPoint() const { return m_point; }
  // A handler reports that it followed a link.
  void SetLinkClicked(bool clicked) { m_linkClicked = clicked; }
  bool GetLinkClicked() const { return m_linkClicked; }
  wxEvent* Clone() const override { return new NuboHtmlCellEvent(*this); }

 private:
  NuboHtmlCell* m_cell;  // not owned
  wxMouseEvent m_mouseEvent;
  wxPoint m_point;
  bool m_linkClicked;

  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(NuboHtmlCellEvent);
};

typedef void (wxEvtHandler::*NuboHtmlLinkEventFunction)(NuboHtmlLinkEvent&);
typedef void (wxEvtHandler::*NuboHtmlCellEventFunction)(NuboHtmlCellEvent&);
#define NuboHtmlLinkEventHandler(func) wxEVENT_HANDLER_CAST(NuboHtmlLinkEventFunction, func)
#define NuboHtmlCellEventHandler(func) wxEVENT_HANDLER_CAST(NuboHtmlCellEventFunction, func)

// Event-table entries.
#define EVT_NUBO_HTML_LINK_CLICKED(id, fn) \
  wx__DECLARE_EVT1(NUBO_EVT_HTML_LINK_CLICKED, id, NuboHtmlLinkEventHandler(fn))
#define EVT_NUBO_HTML_CELL_CLICKED(id, fn) \
  wx__DECLARE_EVT1(NUBO_EVT_HTML_CELL_CLICKED, id, NuboHtmlCellEventHandler(fn))
#define EVT_NUBO_HTML_CELL_HOVER(id, fn) \
  wx__DECLARE_EVT1(NUBO_EVT_HTML_CELL_HOVER, id, NuboHtmlCellEventHandler(fn))
#define EVT_NUBO_HTML_FORM_SUBMIT(id, fn) \
  wx__DECLARE_EVT1(NUBO_EVT_HTML_FORM_SUBMIT, id, wxCommandEventHandler(fn))

#endif  // NUBO_HTML_EVENTS_H
