// The page view and the keyboard focus of its form controls: a control the
// user moves the focus to is scrolled into view from its cell's place; a
// control focused for the user (FocusControlQuietly) leaves the view where
// it is and lets the page keys scroll it.
#include <algorithm>

#include "nubo_container_cell.h"
#include "nubo_html_window.h"
#include "nubo_small_cells.h"
#include "nubo_widget_cell.h"

namespace {

NuboHtmlWidgetCell* FindWidgetCell(NuboHtmlCell* cell, const wxWindow* window) {
  for (NuboHtmlCell* child = cell->GetFirstChild(); child; child = child->GetNext()) {
    if (auto* widget = dynamic_cast<NuboHtmlWidgetCell*>(child)) {
      if (widget->GetWindow() == window) return widget;
    } else if (NuboHtmlWidgetCell* found = FindWidgetCell(child, window)) {
      return found;
    }
  }
  return nullptr;
}

// The view start, in scroll units, that shows the span from..to of the
// page (its start where the span is longer than the client) with the least
// movement.
int StartShowing(int start, int unit, int client, int from, int to) {
  if (unit <= 0) return start;
  if (from < start * unit) return from / unit;
  if (to > start * unit + client) return std::min(from / unit, (to - client + unit - 1) / unit);
  return start;
}

bool IsPageKey(int code) {
  switch (code) {
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_UP:
    case WXK_DOWN:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_HOME:
    case WXK_END:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool NuboHtmlWindow::HasAnchor(const wxString& anchor) const {
  return m_rootCell && m_rootCell->Find(NuboHtmlAnchorCell::kFindAnchor, &anchor) != nullptr;
}

void NuboHtmlWindow::SetFocusQuietly() {
  m_quietFocus = this;
  SetFocus();
}

void NuboHtmlWindow::FocusControlQuietly(wxWindow* control) {
  wxWindow* panel = PageWidgetOf(control);
  if (!panel) return;
  m_quietFocus = panel;
  m_keyScrollControl = control;
  control->SetFocus();
}

bool NuboHtmlWindow::ShouldScrollToChildOnFocus(wxWindow*) { return false; }

wxWindow* NuboHtmlWindow::PageWidgetOf(wxWindow* window) const {
  while (window && window != this && window->GetParent() != this) window = window->GetParent();
  return window == this ? nullptr : window;
}

void NuboHtmlWindow::OnChildFocus(wxChildFocusEvent& event) {
  event.Skip();
  wxWindow* panel = PageWidgetOf(event.GetWindow());
  if (!panel || !m_rootCell) return;
  // The control the view's own focus went to.
  if (m_quietFocus == this) m_quietFocus = panel;
  if (panel == m_quietFocus) return;
  m_quietFocus = nullptr;
  NuboHtmlWidgetCell* cell = FindWidgetCell(m_rootCell, panel);
  if (!cell) return;
  // A panel is moved only when its cell is drawn, so where the window
  // stands may be an old place: the cell says where the control belongs.
  ScrollIntoView(wxRect(cell->GetAbsPos(), wxSize(cell->GetWidth(), cell->GetHeight())));
  cell->PlaceWindow();
}

void NuboHtmlWindow::ScrollIntoView(const wxRect& rect) {
  int unitX, unitY, startX, startY, clientWidth, clientHeight;
  GetScrollPixelsPerUnit(&unitX, &unitY);
  GetViewStart(&startX, &startY);
  GetClientSize(&clientWidth, &clientHeight);
  const int x = StartShowing(startX, unitX, clientWidth, rect.GetLeft(), rect.GetRight() + 1);
  const int y = StartShowing(startY, unitY, clientHeight, rect.GetTop(), rect.GetBottom() + 1);
  if (x != startX || y != startY) Scroll(x, y);
}

void NuboHtmlWindow::OnCharHook(wxKeyEvent& event) {
  event.Skip();
  m_quietFocus = nullptr;
  if (!m_keyScrollControl || FindFocus() != m_keyScrollControl || event.HasAnyModifiers() ||
      !IsPageKey(event.GetKeyCode()))
    return;
  // As the view itself scrolls for these keys when it has the focus.
  wxKeyEvent key(wxEVT_CHAR, event);
  HandleOnChar(key);
  event.Skip(false);
}
