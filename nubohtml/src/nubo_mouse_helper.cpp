/*
 * Turns mouse positions over the cells into cell events, link clicks, the cursor and the status
 * text. A click is handled at once: handlers of the event come first, and the cell itself acts
 * only if none processed it. Hovering is settled in HandleIdle, which compares the cell it finds
 * with the one remembered from the previous call.
 */
#include "nubo_mouse_helper.h"

#include <wx/debug.h>
#include <wx/window.h>

#include "nubo_html_cell.h"
#include "nubo_html_events.h"
#include "nubo_window_interface.h"

NuboHtmlWindowMouseHelper::NuboHtmlWindowMouseHelper(NuboHtmlWindowInterface* window)
    : m_mouseMoved(false), m_lastLink(nullptr), m_lastCell(nullptr), m_window(window) {}

bool NuboHtmlWindowMouseHelper::HandleMouseClick(NuboHtmlCell* root, const wxPoint& pos, const wxMouseEvent& event) {
  if (!root) return false;
  NuboHtmlCell* cell = root->FindCellAt(pos.x, pos.y, NuboHtmlCell::kFindExact);
  if (!cell) return false;
  const wxPoint inCell = pos - cell->GetAbsPos(root);
  return OnCellClicked(cell, inCell.x, inCell.y, event);
}

bool NuboHtmlWindowMouseHelper::OnCellClicked(NuboHtmlCell* cell, wxCoord x, wxCoord y, const wxMouseEvent& event) {
  wxCHECK_MSG(cell, false, "can't be called with NULL cell");
  wxWindow* view = m_window->GetViewWindow();
  NuboHtmlCellEvent clicked(NUBO_EVT_HTML_CELL_CLICKED, view->GetId(), cell, wxPoint(x, y), event);
  // A handler of the link event may replace the page: after this, neither
  // the cell nor the old page may be touched again.
  if (!view->GetEventHandler()->ProcessEvent(clicked)) cell->ProcessMouseClick(m_window, wxPoint(x, y), clicked.GetMouseEvent());
  return clicked.GetLinkClicked();
}

void NuboHtmlWindowMouseHelper::OnCellHover(NuboHtmlCell* cell, wxCoord x, wxCoord y) {
  wxWindow* view = m_window->GetViewWindow();
  NuboHtmlCellEvent hover(NUBO_EVT_HTML_CELL_HOVER, view->GetId(), cell, wxPoint(x, y), wxMouseEvent());
  view->GetEventHandler()->ProcessEvent(hover);
}

// The position is relative to the given cell, where the search starts. A null cell means the mouse
// is over blank space, which restores the default cursor.
void NuboHtmlWindowMouseHelper::HandleIdle(NuboHtmlCell* cell, const wxPoint& pos) {
  NuboHtmlCell* hit = cell ? cell->FindCellAt(pos.x, pos.y, NuboHtmlCell::kFindExact) : nullptr;
  if (hit != m_lastCell) {
    const NuboHtmlLinkInfo* link = nullptr;
    wxCursor cursor;
    if (hit) {
      const wxPoint inHit = pos - hit->GetAbsPos(cell);
      link = hit->GetLink(inHit.x, inHit.y);
      cursor = hit->GetCursor(m_window);
    } else {
      cursor = m_window->GetViewCursor(NuboHtmlWindowInterface::kCursorDefault);
    }
    m_window->GetViewWindow()->SetCursor(cursor);
    // Moving between cells that share a link leaves the status text alone.
    if (link != m_lastLink) {
      m_window->SetViewStatusText(link ? link->GetHref() : wxString());
      m_lastLink = link;
    }
    m_lastCell = hit;
  } else if (hit) {
    // Sent only from the second call over the same cell on; the first one sets the cursor and the
    // link.
    OnCellHover(hit, pos.x, pos.y);
  }
  // Cleared last, so the next idle pass has nothing to do until the mouse moves.
  m_mouseMoved = false;
}
