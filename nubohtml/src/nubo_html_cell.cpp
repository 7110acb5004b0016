/*
 * Gives the cells of a page's layout tree their default behaviour, which derived cells refine,
 * along with the default selection colours and the end points of a selection. A cell's position is
 * relative to its parent, so absolute positions, depth and document order are worked out by
 * climbing the parent pointers and, among siblings, following the next pointers. Clicks and the
 * cursor both go through GetLink, and a click is passed on to the window interface. Height and
 * descent must be set before the script mode, which is computed from them.
 */
#include "nubo_html_cell.h"

#include <wx/debug.h>
#include <wx/settings.h>

#include "nubo_container_cell.h"
#include "nubo_geometry.h"

wxIMPLEMENT_ABSTRACT_CLASS(NuboHtmlCell, wxObject);

// The colour passed in is ignored; text and background both come from the system's highlight pair,
// so they stay readable together.
wxColour NuboDefaultHtmlRenderingStyle::GetSelectedTextColour(const wxColour&) {
  return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
}

wxColour NuboDefaultHtmlRenderingStyle::GetSelectedTextBgColour(const wxColour&) {
  return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
}

NuboHtmlCell::NuboHtmlCell()
    : m_shown(true),
      m_next(nullptr),
      m_parent(nullptr),
      m_width(0),
      m_height(0),
      m_descent(0),
      m_posX(0),
      m_posY(0),
      m_scriptMode(0),
      m_scriptBase(0),
      m_link(nullptr),
      m_canLiveOnPagebreak(true),
      m_backgroundRepeat(0) {}

// The link is the cell's own copy, made in SetLink.
NuboHtmlCell::~NuboHtmlCell() { delete m_link; }

NuboHtmlLinkInfo* NuboHtmlCell::GetLink(int, int) const { return m_link; }

wxCursor NuboHtmlCell::GetCursor(const NuboHtmlWindowInterface* window) const {
  return window->GetViewCursor(GetLink(0, 0) ? NuboHtmlWindowInterface::kCursorLink
                                             : NuboHtmlWindowInterface::kCursorDefault);
}

void NuboHtmlCell::Layout(int) { SetPos(0, 0); }

void NuboHtmlCell::Draw(wxDC&, int, int, int, int, NuboHtmlRenderingInfo&) {}

void NuboHtmlCell::DrawInvisible(wxDC&, int, int, NuboHtmlRenderingInfo&) {}

const NuboHtmlCell* NuboHtmlCell::Find(int, const void*) const { return nullptr; }

bool NuboHtmlCell::ProcessMouseClick(NuboHtmlWindowInterface* window, const wxPoint& pos,
                                     const wxMouseEvent& event) {
  wxCHECK_MSG(window, false, "window interface must be provided");
  NuboHtmlLinkInfo* link = GetLink(pos.x, pos.y);
  if (!link) return false;
  // The event and the cell are set on a copy, so the stored link never keeps a pointer to an event
  // that ends with this call.
  NuboHtmlLinkInfo clicked(*link);
  clicked.SetEvent(&event);
  clicked.SetHtmlCell(this);
  window->NotifyLinkClicked(clicked);
  return true;
}

bool NuboHtmlCell::AdjustPagebreak(int* position, int, int) const {
  if (m_canLiveOnPagebreak) return false;
  // Both comparisons are strict: a break exactly on the top or bottom edge does not cut the cell.
  // With top 90 and height 20, a break at 100 moves up to 90, while one at 110 stays.
  if (m_posY < *position && *position < m_posY + m_height) {
    *position = static_cast<int>(m_posY);
    return true;
  }
  return false;
}

bool NuboHtmlCell::IsLinebreakAllowed() const {
  // A cell without any size offers no place to break a line.
  if (m_width == 0 && m_height == 0) return false;
  return GetWhiteSpace() != kWhiteSpaceNowrap;
}

NuboHtmlCell* NuboHtmlCell::FindCellAt(int x, int y, unsigned flags) {
  if (x >= 0 && x < m_width && y >= 0 && y < m_height) return this;
  // The nearest flags take a point outside the cell. For a 10 by 10 cell, (-3, 5) and (5, -2)
  // match as nearest after, (15, 5) and (5, 12) as nearest before.
  if ((flags & kFindNearestAfter) && (y < 0 || (y < m_height && x < m_width))) return this;
  if ((flags & kFindNearestBefore) && ((x >= 0 && y >= 0) || y >= m_height)) return this;
  return nullptr;
}

wxString NuboHtmlCell::ToText(NuboHtmlSelection*) const { return wxString(); }

wxPoint NuboHtmlCell::GetAbsPos(const NuboHtmlCell* stop) const {
  int64_t x = 0, y = 0;
  // The position of the stop cell itself is not added, so the result is relative to it. If stop is
  // not met on the way, the sum runs up to the root.
  for (const NuboHtmlCell* c = this; c && c != stop; c = c->m_parent) {
    x += c->m_posX;
    y += c->m_posY;
  }
  return wxPoint(NuboClampLength(x), NuboClampLength(y));
}

NuboHtmlCell* NuboHtmlCell::GetRootCell() {
  NuboHtmlCell* c = this;
  while (c->m_parent) c = c->m_parent;
  return c;
}

int NuboHtmlCell::GetDepth() const {
  int depth = 0;
  for (const NuboHtmlCell* c = m_parent; c; c = c->m_parent) ++depth;
  return depth;
}

// Brings both cells to the same depth, climbs until they share a parent, then looks for the other
// among the following siblings. A cell counts as before itself, and a container and a cell inside
// it count as before each other. The other cell must not be null.
bool NuboHtmlCell::IsBefore(const NuboHtmlCell* other) const {
  const NuboHtmlCell* a = this;
  const NuboHtmlCell* b = other;
  if (a == b) return true;
  int da = a->GetDepth();
  int db = b->GetDepth();
  for (; da > db; --da) a = a->m_parent;
  for (; db > da; --db) b = b->m_parent;
  while (a->m_parent != b->m_parent) {
    a = a->m_parent;
    b = b->m_parent;
  }
  for (const NuboHtmlCell* c = a; c; c = c->m_next)
    if (c == b) return true;
  return false;
}

void NuboHtmlCell::SetLink(const NuboHtmlLinkInfo& link) {
  delete m_link;
  m_link = nullptr;
  // A link with an empty address is not stored, so a null m_link means no link.
  if (!link.GetHref().empty()) m_link = new NuboHtmlLinkInfo(link);
}

// With height 17 and base 0, mode 1 shifts by 18 / 6 = 3 and mode 2 by -18 / 2 = -9. The shift is
// added to the descent, so a second call with mode 1 or 2 would shift it again.
void NuboHtmlCell::SetScriptMode(int mode, long base) {
  m_scriptMode = mode;
  // Nested scripts add up their shifts: kept in the geometry range.
  if (mode == 1)
    m_scriptBase = NuboClampLength(base + (int64_t(m_height) + 1) / 6);
  else if (mode == 2)
    m_scriptBase = NuboClampLength(base - (int64_t(m_height) + 1) / 2);
  else
    m_scriptBase = 0;
  m_descent = NuboAddLengths(m_descent, m_scriptBase);
}

// Spans from the top left corner of the first cell to the bottom right corner of the last. A null
// cell leaves its stored position as it was.
void NuboHtmlSelection::Set(const NuboHtmlCell* fromCell, const NuboHtmlCell* toCell) {
  m_fromCell = fromCell;
  m_toCell = toCell;
  if (fromCell) m_fromPos = fromCell->GetAbsPos();
  if (toCell) m_toPos = toCell->GetAbsPos() + wxPoint(toCell->GetWidth(), toCell->GetHeight());
}

void NuboHtmlSelection::Set(const wxPoint& fromPos, const NuboHtmlCell* fromCell, const wxPoint& toPos,
                            const NuboHtmlCell* toCell) {
  m_fromPos = fromPos;
  m_fromCell = fromCell;
  m_toPos = toPos;
  m_toCell = toCell;
}
