// The page view and the keyboard focus of its form controls: a control the
// user's key moves the focus to is scrolled into view from its cell's place;
// a click, or a focus given for the user, leaves the view where it is, so
// that what the user aims at next stays under the pointer.
#include <algorithm>
#include <functional>

#include <wx/toplevel.h>

#include "nubo_container_cell.h"
#include "nubo_html_window.h"
#include "nubo_small_cells.h"
#include "nubo_widget_cell.h"

namespace {

// The first widget cell, in page order, whose window is wanted.
NuboHtmlWidgetCell* FindWidgetCell(NuboHtmlCell* cell, const std::function<bool(wxWindow*)>& wanted) {
  for (NuboHtmlCell* child = cell->GetFirstChild(); child; child = child->GetNext()) {
    if (auto* widget = dynamic_cast<NuboHtmlWidgetCell*>(child)) {
      if (wanted(widget->GetWindow())) return widget;
    } else if (NuboHtmlWidgetCell* found = FindWidgetCell(child, wanted)) {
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
  NuboHtmlWidgetCell* first = !m_rootCell ? nullptr : FindWidgetCell(m_rootCell, [this](wxWindow* panel) {
    return panel && panel->GetParent() == this && panel->IsShown() && panel->CanAcceptFocusFromKeyboard();
  });
  if (first)
    first->GetWindow()->SetFocus();
  else
    SetFocus();
}

void NuboHtmlWindow::FocusControlQuietly(wxWindow* control) {
  if (!PageWidgetOf(control)) return;
  m_keyScrollControl = control;
  control->SetFocus();
}

bool NuboHtmlWindow::ShouldScrollToChildOnFocus(wxWindow*) { return false; }

wxWindow* NuboHtmlWindow::PageWidgetOf(wxWindow* window) const {
  while (window && window != this && window->GetParent() != this) window = window->GetParent();
  return window == this ? nullptr : window;
}

void NuboHtmlWindow::ShowFocusAfterKey() {
  if (m_showFocusPending) return;
  m_showFocusPending = true;
  // The toolkit moves the focus after the key's own handlers have run.
  CallAfter([this]() {
    m_showFocusPending = false;
    if (wxWindow* panel = PageWidgetOf(FindFocus())) ScrollControlIntoView(panel);
  });
}

void NuboHtmlWindow::ScrollControlIntoView(wxWindow* panel, const wxRect& part) {
  NuboHtmlWidgetCell* cell =
      !m_rootCell ? nullptr : FindWidgetCell(m_rootCell, [panel](wxWindow* window) { return window == panel; });
  if (!cell) return;
  // A panel is moved only when its cell is drawn, so where the window
  // stands may be an old place: the cell says where the control belongs.
  const wxPoint at = cell->GetAbsPos();
  if (part.IsEmpty())
    ScrollIntoView(wxRect(at, wxSize(cell->GetWidth(), cell->GetHeight())));
  else
    ScrollIntoView(wxRect(at + part.GetPosition(), part.GetSize()));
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

void NuboHtmlWindow::WatchTabsOfWindow() {
  // Tab may move the focus into the page from a window outside the view
  // (another control of the same window), whose keys the view never sees.
  wxWindow* top = wxGetTopLevelParent(this);
  if (top && top != this) top->Bind(wxEVT_CHAR_HOOK, &NuboHtmlWindow::OnWindowCharHook, this);
}

void NuboHtmlWindow::OnWindowCharHook(wxKeyEvent& event) {
  event.Skip();
  if (event.GetKeyCode() == WXK_TAB && !event.HasModifiers()) ShowFocusAfterKey();
}

void NuboHtmlWindow::OnCharHook(wxKeyEvent& event) {
  event.Skip();
  if (event.GetKeyCode() == WXK_TAB && !event.HasModifiers()) ShowFocusAfterKey();
  if (!m_keyScrollControl || FindFocus() != m_keyScrollControl || event.HasAnyModifiers() ||
      !IsPageKey(event.GetKeyCode()))
    return;
  // As the view itself scrolls for these keys when it has the focus.
  wxKeyEvent key(wxEVT_CHAR, event);
  HandleOnChar(key);
  event.Skip(false);
}
