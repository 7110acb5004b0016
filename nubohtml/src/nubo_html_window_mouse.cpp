// The page view's mouse handling: clicks, links, the idle check of the cell
// under the mouse, and auto-scrolling while a selection is dragged outside.
#include <wx/utils.h>

#include "nubo_auto_scroll_timer.h"
#include "nubo_container_cell.h"
#include "nubo_html_window.h"

wxPoint NuboHtmlWindow::EventToPage(const wxMouseEvent& event) const {
  // Adds the scroll offset, because cells are searched by their position on the page and not in
  // the window.
  return CalcUnscrolledPosition(event.GetPosition());
}

void NuboHtmlWindow::OnMouseUp(wxMouseEvent& event) {
  if (m_makingSelection) {
    if (HasCapture()) ReleaseMouse();
    m_makingSelection = false;
    // The drag made a selection, not a click.
    if (m_selection) return;
  }
  SetFocus();
  const wxPoint pos = EventToPage(event);
  if (!m_rootCell) return;
  NuboHtmlCell* cell = m_rootCell->FindCellAt(pos.x, pos.y, NuboHtmlCell::kFindExact);
  if (!cell) return;
  const wxPoint inCell = pos - cell->GetAbsPos(m_rootCell);
  // The click may replace the page (and delete cell): nothing here may
  // touch cell or the old page afterwards.
  OnCellClicked(cell, inCell.x, inCell.y, event);
}

void NuboHtmlWindow::OnLinkClicked(const NuboHtmlLinkInfo& link) {
  NuboHtmlLinkEvent event(GetId(), link);
  event.SetEventObject(this);
  // A handler that processes the event takes the link over, and the page stays.
  if (GetEventHandler()->ProcessEvent(event)) return;
  const wxMouseEvent* mouse = link.GetEvent();
  // Only a left click, or a link without a mouse event, loads the address; other buttons just send
  // the event above.
  if (!mouse || mouse->GetEventType() == wxEVT_LEFT_UP) {
    // The address is copied first: loading replaces the cell that owns the
    // link.
    const wxString address = link.GetHref();
    std::string ignored;
    LoadPage(address, ignored);
  }
}

void NuboHtmlWindow::OnMouseMove(wxMouseEvent&) { HandleMouseMoved(); }

// The search for the cell under the mouse waits for idle time and uses the pointer's present
// position, so a burst of motion events does not need a search for each one.
void NuboHtmlWindow::OnInternalIdle() {
  DestroyRetiredWidgets();
  Update();
  wxScrolledWindow::OnInternalIdle();
  if (!m_rootCell || !MouseMoved()) return;
  const wxPoint pos = CalcUnscrolledPosition(ScreenToClient(wxGetMousePosition()));
  NuboHtmlCell* cell = m_rootCell->FindCellAt(pos.x, pos.y, NuboHtmlCell::kFindExact);
  if (m_makingSelection) UpdateSelection(pos, cell);
  // HandleIdle searches from this cell, so the position is made relative to it.
  HandleIdle(cell, cell ? pos - cell->GetAbsPos() : pos);
}

void NuboHtmlWindow::OnMouseEnter(wxMouseEvent& event) {
  StopAutoScrolling();
  event.Skip();
}

void NuboHtmlWindow::StopAutoScrolling() {
  delete m_timerAutoScroll;
  // Set to null so that stopping twice is harmless.
  m_timerAutoScroll = nullptr;
}

void NuboHtmlWindow::OnMouseLeave(wxMouseEvent& event) {
  event.Skip();
  // Only a drag holds the mouse; merely leaving the window must not scroll.
  if (!HasCapture()) return;
  const wxPoint pos = event.GetPosition();
  int clientWidth, clientHeight, virtualWidth, virtualHeight;
  GetClientSize(&clientWidth, &clientHeight);
  GetVirtualSize(&virtualWidth, &virtualHeight);
  int orientation, target;
  // The sides are tested before top and bottom: leaving at (-3, -5) scrolls horizontally. The
  // target is in scroll units, and 0 also selects the backward direction below.
  if (pos.x < 0) {
    orientation = wxHORIZONTAL;
    target = 0;
  } else if (pos.y < 0) {
    orientation = wxVERTICAL;
    target = 0;
  } else if (pos.x > clientWidth) {
    orientation = wxHORIZONTAL;
    target = virtualWidth / kScrollUnit;
  } else if (pos.y > clientHeight) {
    orientation = wxVERTICAL;
    target = virtualHeight / kScrollUnit;
  } else {
    return;
  }
  if (!HasScrollbar(orientation)) return;
  delete m_timerAutoScroll;
  m_timerAutoScroll = new NuboHtmlWinAutoScrollTimer(
      this, target == 0 ? wxEVT_SCROLLWIN_LINEUP : wxEVT_SCROLLWIN_LINEDOWN, target, orientation);
  m_timerAutoScroll->Start(50);
}

void NuboHtmlWinAutoScrollTimer::Notify() {
  // The drag ended outside the window, so no enter event has stopped the timer.
  if (!m_view->HasCapture()) {
    Stop();
    return;
  }
  wxScrollWinEvent scroll(m_scrollType, m_position, m_orientation);
  scroll.SetEventObject(m_view);
  if (!m_view->GetEventHandler()->ProcessEvent(scroll)) {
    Stop();
    return;
  }
  wxWindow* top = m_view;
  while (top->GetParent()) top = top->GetParent();
  // The page moved under a pointer that may be still. This made-up motion gets the selection
  // extended at the next idle time; OnMouseMove ignores the position in it.
  wxMouseEvent move(wxEVT_MOTION);
  move.SetPosition(wxGetMousePosition() - top->GetPosition());
  move.SetEventObject(m_view);
  m_view->GetEventHandler()->ProcessEvent(move);
}
