// The page view's selection: drag, double click (a word), triple click (a
// line), and copying the selected text to the clipboard.
#include <wx/clipbrd.h>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <wx/dataobj.h>
#include <wx/time.h>

#include "nubo_container_cell.h"
#include "nubo_html_window.h"

namespace {

// The next leaf after cell in document order; null after the last. An
// empty container is passed over.
const NuboHtmlCell* NextLeaf(const NuboHtmlCell* cell) {
  // Each round climbs to the nearest cell with a following sibling and then descends through first
  // children. If that ends in an empty container, the next round goes on from there.
  for (;;) {
    const NuboHtmlCell* next = nullptr;
    for (const NuboHtmlCell* c = cell; c && !next; c = c->GetParent()) next = c->GetNext();
    if (!next) return nullptr;
    while (next->GetFirstChild()) next = next->GetFirstChild();
    if (next->IsLeaf()) return next;
    cell = next;
  }
}

// Cells of one line: their vertical extents overlap.
bool SharesLine(const NuboHtmlCell* c, int top, int bottom) {
  const int y = c->GetAbsPos().y;
  // Cells that merely touch do not count: for a line from 10 to 30, a cell starting at 30 is
  // outside, while one from 25 to 35 is inside.
  return y < bottom && y + c->GetHeight() > top;
}

}  // namespace

bool NuboHtmlWindow::IsSelectionEnabled() const { return !(GetWindowStyle() & NUBO_HW_NO_SELECTION); }

bool NuboHtmlWindow::CanCopy() const { return IsSelectionEnabled() && m_selection; }

void NuboHtmlWindow::ClearSelection() {
  delete m_selection;
  m_selection = nullptr;
  m_makingSelection = false;
}

void NuboHtmlWindow::OnMouseDown(wxMouseEvent& event) {
  if (!IsSelectionEnabled()) return;
  const wxPoint pos = EventToPage(event);
  // A press within 200 ms of a double click is the third click: it selects the line and copies it
  // at once, and no drag begins.
  if (wxGetLocalTimeMillis() - m_lastDoubleClick <= 200) {
    SelectLine(pos);
    CopySelection(kClipboard, kCopyText);
    return;
  }
  m_makingSelection = true;
  if (m_selection) {
    delete m_selection;
    m_selection = nullptr;
    Refresh();
  }
  // Only the starting point is noted. UpdateSelection finds the cell and creates the selection
  // once the mouse has moved far enough.
  m_selectionStart = pos;
  m_selectionStartCell = nullptr;
  // Keeps the mouse events coming while the pointer is outside the window; OnMouseUp releases it.
  CaptureMouse();
}

// Called at idle time during a drag, with the pointer's page position and the cell under it, or
// null over blank space. The page must have a root cell, which OnInternalIdle checks.
void NuboHtmlWindow::UpdateSelection(const wxPoint& pos, NuboHtmlCell* cell) {
  // Looked up on the first update of a drag and then kept. It stays null if the press hit blank
  // space, which is settled further down once the direction is known.
  if (!m_selectionStartCell)
    m_selectionStartCell = m_rootCell->FindCellAt(m_selectionStart.x, m_selectionStart.y, NuboHtmlCell::kFindExact);
  wxPoint direction = m_selectionStart;
  if (m_selectionStartCell) {
    // The pointer is compared with a corner of the start cell, so that on one line left and right
    // decide. For a cell at (100, 50) of 40 by 12 pressed at (120, 55), a pointer at (150, 55) is
    // compared with (100, 50) and goes down; one at (90, 55) is compared with (140, 62) and goes
    // up.
    direction = m_selectionStartCell->GetAbsPos();
    if (pos.x < m_selectionStart.x)
      direction += wxPoint(m_selectionStartCell->GetWidth(), m_selectionStartCell->GetHeight());
  }
  const bool goingDown = direction.y < pos.y || (direction.y == pos.y && direction.x < pos.x);
  if (!m_selectionStartCell) {
    // A press on blank space starts at the nearest cell in the direction of the drag, or at that
    // end of the page if there is none.
    if (goingDown) {
      m_selectionStartCell =
          m_rootCell->FindCellAt(m_selectionStart.x, m_selectionStart.y, NuboHtmlCell::kFindNearestAfter);
      if (!m_selectionStartCell) m_selectionStartCell = m_rootCell->GetFirstLeaf();
    } else {
      m_selectionStartCell =
          m_rootCell->FindCellAt(m_selectionStart.x, m_selectionStart.y, NuboHtmlCell::kFindNearestBefore);
      if (!m_selectionStartCell) m_selectionStartCell = m_rootCell->GetLastLeaf();
    }
  }
  NuboHtmlCell* end = cell;
  if (!end) {
    // The end is chosen the other way round, as the nearest cell on the near side of the pointer,
    // so the selection does not reach past it.
    if (goingDown) {
      end = m_rootCell->FindCellAt(pos.x, pos.y, NuboHtmlCell::kFindNearestBefore);
      if (!end) end = m_rootCell->GetLastLeaf();
    } else {
      end = m_rootCell->FindCellAt(pos.x, pos.y, NuboHtmlCell::kFindNearestAfter);
      if (!end) end = m_rootCell->GetFirstLeaf();
    }
  }
  if (!m_selectionStartCell || !end) return;
  if (!m_selection) {
    // A movement of a pixel or two is still part of a click.
    if (std::abs(pos.x - m_selectionStart.x) <= 2 && std::abs(pos.y - m_selectionStart.y) <= 2) return;
    m_selection = new NuboHtmlSelection;
  }
  // The ends are stored in document order, whichever way the mouse went, because TextBetween only
  // walks forward.
  if (m_selectionStartCell->IsBefore(end))
    m_selection->Set(m_selectionStart, m_selectionStartCell, pos, end);
  else
    m_selection->Set(pos, end, m_selectionStart, m_selectionStartCell);
  m_selection->ClearCharacterPos();
  Refresh();
}

// The capture is already gone, so nothing is released here. wxWidgets expects every window that
// captures the mouse to handle this event. The unfinished selection is dropped.
void NuboHtmlWindow::OnMouseCaptureLost(wxMouseCaptureLostEvent&) {
  if (!m_makingSelection) return;
  m_makingSelection = false;
  delete m_selection;
  m_selection = nullptr;
  m_selectionStartCell = nullptr;
  Refresh();
}

void NuboHtmlWindow::OnDoubleClick(wxMouseEvent& event) {
  if (!IsSelectionEnabled()) {
    event.Skip();
    return;
  }
  SelectWord(EventToPage(event));
  // Lets OnMouseDown recognise a third click.
  m_lastDoubleClick = wxGetLocalTimeMillis();
}

// The word is simply the one cell under the point; blank space leaves the selection alone.
void NuboHtmlWindow::SelectWord(const wxPoint& pagePos) {
  if (!m_rootCell) return;
  NuboHtmlCell* cell = m_rootCell->FindCellAt(pagePos.x, pagePos.y, NuboHtmlCell::kFindExact);
  if (!cell) return;
  delete m_selection;
  m_selection = new NuboHtmlSelection;
  m_selection->Set(cell, cell);
  // RefreshRect takes window coordinates, so the cell's page position is converted back.
  RefreshRect(wxRect(CalcScrolledPosition(cell->GetAbsPos()), wxSize(cell->GetWidth(), cell->GetHeight())));
}

// Selects the run of neighbouring cells in the same container whose vertical extents overlap the
// clicked cell's; cells in other containers are not looked at.
void NuboHtmlWindow::SelectLine(const wxPoint& pagePos) {
  if (!m_rootCell) return;
  NuboHtmlCell* cell = m_rootCell->FindCellAt(pagePos.x, pagePos.y, NuboHtmlCell::kFindExact);
  if (!cell) return;
  const int top = cell->GetAbsPos().y;
  const int bottom = top + cell->GetHeight();
  const NuboHtmlCell* last = cell;
  for (const NuboHtmlCell* c = cell->GetNext(); c && SharesLine(c, top, bottom); c = c->GetNext()) last = c;
  const NuboHtmlCell* first = nullptr;
  if (cell->GetParent()) {
    for (const NuboHtmlCell* c = cell->GetParent()->GetFirstChild(); c && c != cell; c = c->GetNext()) {
      // A cell on another line restarts the search, so first ends as the start of the run that
      // reaches the clicked cell. With A and B on one line, C and D on the next and a click on D,
      // it is C.
      if (!SharesLine(c, top, bottom))
        first = nullptr;
      else if (!first)
        first = c;
    }
  }
  if (!first) first = cell;
  delete m_selection;
  m_selection = new NuboHtmlSelection;
  m_selection->Set(first, last);
  Refresh();
}

void NuboHtmlWindow::SelectAll() {
  if (!m_rootCell) return;
  delete m_selection;
  m_selection = new NuboHtmlSelection;
  m_selection->Set(m_rootCell->GetFirstLeaf(), m_rootCell->GetLastLeaf());
  Refresh();
}

// Walks the leaves from one end to the other, both included. A null start gives an empty text, and
// the walk stops after the last leaf if it does not meet the end.
wxString NuboHtmlWindow::TextBetween(const NuboHtmlCell* from, const NuboHtmlCell* to,
                                     NuboHtmlSelection* selection) const {
  wxString text;
  const NuboHtmlCell* previous = nullptr;
  for (const NuboHtmlCell* c = from; c; c = NextLeaf(c)) {
    // Leaves of one container are joined directly and a change of container starts a new line: a
    // and b in one and c in the next give "ab", a line break and "c".
    if (previous && previous->GetParent() != c->GetParent()) text += '\n';
    text += c->ToText(selection);
    previous = c;
    if (c == to) break;
  }
  return text;
}

wxString NuboHtmlWindow::SelectionToText() {
  if (!m_selection) return wxString();
  return TextBetween(m_selection->GetFromCell(), m_selection->GetToCell(), m_selection);
}

wxString NuboHtmlWindow::ToText() {
  if (!m_rootCell) return wxString();
  // A temporary selection over the whole page leaves the user's own one untouched.
  NuboHtmlSelection whole;
  whole.Set(m_rootCell->GetFirstLeaf(), m_rootCell->GetLastLeaf());
  return TextBetween(whole.GetFromCell(), whole.GetToCell(), &whole);
}

wxString NuboHtmlWindow::SelectionToHtml() {
  if (!m_selection) return wxString();
  wxString html;
  const NuboHtmlCell* to = m_selection->GetToCell();
  for (const NuboHtmlCell* c = m_selection->GetFromCell(); c;) {
    html += c->ConvertToHtml();
    if (c == to) break;
    if (c->GetNext()) {
      c = c->GetNext();
      continue;
    }
    // The container's last child is done: the walk climbs to the nearest ancestor with a following
    // sibling and goes on there, at its first child if it has one.
    const NuboHtmlCell* up = c->GetParent();
    while (up && !up->GetNext()) up = up->GetParent();
    if (!up) break;
    c = up->GetNext();
    if (c->GetFirstChild()) c = c->GetFirstChild();
  }
  return html;
}

namespace {

// The page's markup as the toolkit's HTML clipboard format.
class HtmlDataObject : public wxDataObjectSimple {
 public:
  explicit HtmlDataObject(const wxString& html) : wxDataObjectSimple(wxDF_HTML) {
    const wxScopedCharBuffer utf8 = html.utf8_str();
    // The added 1 takes in the terminating zero, so GetDataSize counts it too.
    m_bytes.assign(utf8.data(), utf8.data() + utf8.length() + 1);
  }
  size_t GetDataSize() const override { return m_bytes.size(); }
  bool GetDataHere(void* buffer) const override {
    // Writes exactly GetDataSize() bytes; the caller's buffer must have that room.
    std::copy(m_bytes.begin(), m_bytes.end(), static_cast<char*>(buffer));
    return true;
  }
  bool SetData(size_t length, const void* buffer) override {
    const char* bytes = static_cast<const char*>(buffer);
    m_bytes.assign(bytes, bytes + length);
    return true;
  }

 private:
  std::vector<char> m_bytes;
};

}  // namespace

bool NuboHtmlWindow::CopySelection(int clipboard, int format) {
  // The primary selection is never filled, and without a selection the clipboard keeps its
  // content.
  if (clipboard == kPrimarySelection || !m_selection) return false;
  if (!wxTheClipboard->Open()) return false;
  if (format == kCopyText) {
    // The clipboard takes ownership of the data object, so it is not deleted here. Both ways out
    // from here close the clipboard again.
    wxTheClipboard->SetData(new wxTextDataObject(SelectionToText()));
    wxTheClipboard->Close();
    return true;
  }
  const bool ok = wxTheClipboard->SetData(new HtmlDataObject("<html><body>" + SelectionToHtml() + "</body></html>"));
  wxTheClipboard->Close();
  return ok;
}

void NuboHtmlWindow::OnKeyUp(wxKeyEvent& event) {
  if (!IsSelectionEnabled() || event.GetKeyCode() != 'C' || !event.ControlDown()) return;
  // The key sends a copy event instead of copying directly, so that a handler can step in first.
  wxClipboardTextEvent copy(wxEVT_TEXT_COPY, GetId());
  copy.SetEventObject(this);
  GetEventHandler()->ProcessEvent(copy);
}

void NuboHtmlWindow::OnCopy(wxCommandEvent&) { CopySelection(kClipboard, kCopyText); }

void NuboHtmlWindow::OnClipboardEvent(wxClipboardTextEvent&) { CopySelection(kClipboard, kCopyText); }
