// The container's drawing (background, background image, borders, the
// children in the visible band) and its tree queries.
#include <wx/dcmemory.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "nubo_container_cell.h"
#include "nubo_geometry.h"

namespace {

// Selection state before and after a child, as the drawing walk keeps it.
void enterChild(const NuboHtmlCell* child, NuboHtmlRenderingInfo& info) {
  const NuboHtmlSelection* s = info.selection;
  // Either end of the selection may be only partly selected, so it gets a state of its own while
  // it is drawn.
  if (s && (child == s->GetFromCell() || child == s->GetToCell()))
    info.selectionState = NuboHtmlRenderingInfo::kBorder;
}

void leaveChild(const NuboHtmlCell* child, NuboHtmlRenderingInfo& info) {
  const NuboHtmlSelection* s = info.selection;
  if (!s) return;
  // The end is tested first: when the selection starts and ends in the same cell, what follows
  // must be outside, not inside.
  if (child == s->GetToCell())
    info.selectionState = NuboHtmlRenderingInfo::kOutside;
  else if (child == s->GetFromCell())
    info.selectionState = NuboHtmlRenderingInfo::kInside;
}

}  // namespace

void NuboHtmlContainerCell::Draw(wxDC& dc, int x, int y, int viewTop, int viewBottom,
                                 NuboHtmlRenderingInfo& info) {
  // Absolute positions add up along the tree: kept in the geometry range.
  const int x0 = NuboAddLengths(x, GetPosX());
  const int y0 = NuboAddLengths(y, GetPosY());
  // The children's drawings nest as deep as the tree: this frame stays small.
  DrawBox(dc, x0, y0, viewTop, viewBottom);
  for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) {
    enterChild(c, info);
    const int top = y0 + c->GetPosY();
    // A child that merely touches the band from above is out: with viewTop at 100, one at 90 with
    // a height of 10 ends at 100 and is not drawn.
    if (top <= viewBottom && top + c->GetHeight() > viewTop) {
      c->Draw(dc, x0, y0, viewTop, viewBottom, info);
    } else {
      // Children out of sight are still walked, because a selection may begin or end among them
      // and the state must be right for the next visible cell.
      c->DrawInvisible(dc, x0, y0, info);
      if (y0 > viewBottom) break;
    }
    leaveChild(c, info);
  }
}

void NuboHtmlContainerCell::DrawBox(wxDC& dc, int x0, int y0, int viewTop, int viewBottom) {
  // Only the rows in view are filled: a box at 100 with a height of 50, seen from 120 to 400,
  // gives a band from 120 with a height of 30.
  const int bandTop = std::max(y0, viewTop);
  const int bandHeight = std::min(y0 + m_height - 1, viewBottom) - bandTop + 1;
  const wxColour fill = m_hasBackground ? m_backgroundColour : *wxWHITE;

  // An image without a background colour is laid on white, which shows through its transparent
  // parts.
  if (m_hasBackground || m_backgroundImage.IsOk()) {
    dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(x0, bandTop, m_width, bandHeight);
  }

  if (m_backgroundImage.IsOk()) {
    const int bw = m_backgroundImage.GetWidth();
    const int bh = m_backgroundImage.GetHeight();
    const int W = m_backgroundRepeat ? std::max(bw, m_width) : std::min(bw, m_width);
    const int H = m_backgroundRepeat ? std::max(bh, bandHeight) : std::min(bh, m_height);
    // Only the part of the canvas the device context shows is made and
    // tiled, across as well as down: the toolkit cannot make a bitmap tens
    // of thousands of pixels wide, and a wide box would cost its whole width.
    wxCoord dcWidth = 0, dcHeight = 0;
    dc.GetSize(&dcWidth, &dcHeight);
    // The smaller and larger of both edges are taken because a device context's axis may run the
    // other way. The 64-bit type keeps the sums below from overflowing.
    const int64_t showLeft = std::min(dc.DeviceToLogicalX(0), dc.DeviceToLogicalX(dcWidth));
    const int64_t showRight = std::max(dc.DeviceToLogicalX(0), dc.DeviceToLogicalX(dcWidth));
    const int64_t showTop = std::min(dc.DeviceToLogicalY(0), dc.DeviceToLogicalY(dcHeight));
    const int64_t showBottom = std::max(dc.DeviceToLogicalY(0), dc.DeviceToLogicalY(dcHeight));
    const int64_t left = std::max<int64_t>(x0, showLeft), right = std::min<int64_t>(int64_t{x0} + W, showRight);
    const int64_t top = std::max<int64_t>(y0, showTop), bottom = std::min<int64_t>(int64_t{y0} + H, showBottom);
    if (W > 0 && H > 0 && left < right && top < bottom) {
      const int cw = static_cast<int>(right - left), ch = static_cast<int>(bottom - top);
      // The offset of the canvas inside the box: with x0 at -300 and the shown part starting at 0,
      // ox is 300, and box column 300 lands in canvas column 0.
      const int ox = static_cast<int>(left - x0), oy = static_cast<int>(top - y0);
      wxBitmap canvas(cw, ch);
      wxMemoryDC mdc(canvas);
      // The canvas is copied over the page whole and without a mask, so whatever the tiles leave
      // open has to hold the fill colour already.
      mdc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
      mdc.SetPen(*wxTRANSPARENT_PEN);
      mdc.DrawRectangle(0, 0, cw, ch);
      mdc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
      // Tiles beyond the canvas would be clipped: they are not drawn, so a
      // box millions of pixels high or wide costs no more than the part shown.
      const int tileWidth = std::min(m_width, W);
      const int tileHeight = std::min(m_height, H);
      auto tileAt = [&](int64_t px, int64_t py) {
        mdc.DrawBitmap(m_backgroundImage, static_cast<int>(px - ox), static_cast<int>(py - oy), true);
      };
      // From the first column and row that reach into the canvas to its
      // far edges, within the box's tiled extent.
      const int64_t columnEnd = std::min<int64_t>(tileWidth, int64_t{ox} + cw);
      const int64_t rowEnd = std::min<int64_t>(tileHeight, int64_t{oy} + ch);
      switch (m_backgroundRepeat) {
        case 0:
          tileAt(0, 0);
          break;
        case 1:
          // The division finds the first tile that reaches into the canvas. With ox 300, a canvas
          // 640 wide, a box 1000 wide and tiles of 128, i starts at 2 (column 256, drawn at -44)
          // and ends at 7 (column 896), since 1024 is past columnEnd, 940.
          for (int64_t i = ox / bw; i * bw < columnEnd; ++i) tileAt(i * bw, 0);
          break;
        case 2:
          for (int64_t j = oy / bh; j * bh < rowEnd; ++j) tileAt(0, j * bh);
          break;
        default:
          for (int64_t i = ox / bw; i * bw < columnEnd; ++i)
            for (int64_t j = oy / bh; j * bh < rowEnd; ++j) tileAt(i * bw, j * bh);
      }
      dc.Blit(static_cast<int>(left), static_cast<int>(top), cw, ch, &mdc, 0, 0, wxCOPY, false);
      mdc.SelectObject(wxNullBitmap);
    }
  }

  if (m_hasBorder) {
    // Borders come after the background, which would otherwise cover them, and before the
    // children, which Draw paints on top. The loop relies on the side constants running without a
    // gap from top to left, as they also index the arrays.
    for (int side = kBorderTop; side <= kBorderLeft; ++side) {
      int style = m_borderStyle[side];
      // m_hasBorder only says that a border was set at some time; whether a side has a line is
      // decided by its own style.
      if (style != 1 && style != 2) continue;
      // Style 2 shades the box: top and left take the first colour, right and bottom the second,
      // which SetBorderSide may have derived.
      bool second = style == 2 && (side == kBorderRight || side == kBorderBottom);
      dc.SetPen(wxPen(m_borderColour[side][second ? 1 : 0], m_borderWidth[side], wxPENSTYLE_SOLID));
      switch (side) {
        case kBorderTop:
          // The toolkit leaves out a line's end point, so this one covers the columns up to x0 +
          // m_width - 1, the last one of the box.
          dc.DrawLine(x0, y0, x0 + m_width, y0);
          break;
        case kBorderRight:
          dc.DrawLine(x0 + m_width - 1, y0, x0 + m_width - 1, y0 + m_height - 1);
          break;
        case kBorderBottom:
          dc.DrawLine(x0, y0 + m_height - 1, x0 + m_width, y0 + m_height - 1);
          break;
        default:
          dc.DrawLine(x0, y0, x0, y0 + m_height - 1);
      }
    }
  }
}

void NuboHtmlContainerCell::DrawInvisible(wxDC& dc, int x, int y, NuboHtmlRenderingInfo& info) {
  // Unlike Draw, this goes through all children without looking at the view, so both ends of a
  // selection are met wherever they lie.
  for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) {
    enterChild(c, info);
    c->DrawInvisible(dc, NuboAddLengths(x, GetPosX()), NuboAddLengths(y, GetPosY()), info);
    leaveChild(c, info);
  }
}

// A cell the layout hid (a blank at a line's start) was never placed: it
// takes no click and no selection.
NuboHtmlCell* NuboHtmlContainerCell::FindCellAt(int x, int y, unsigned flags) {
  // The point is relative to this container and is shifted by the child's position on the way
  // down. The flags are tested in the order exact, after, before, and the first one set decides.
  if (flags & kFindExact) {
    for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) {
      if (!c->IsShown()) continue;
      const int cx = c->GetPosX(), cy = c->GetPosY();
      // Right and bottom edges are exclusive, so neighbours share no pixel: a child at 10 with a
      // width of 20 takes 10 to 29. The first child hit gives the answer, even if it finds nothing
      // inside.
      if (cx <= x && x < cx + c->GetWidth() && cy <= y && y < cy + c->GetHeight())
        return c->FindCellAt(NuboAddLengths(x, -cx), NuboAddLengths(y, -cy), flags);
    }
    return nullptr;
  }
  if (flags & kFindNearestAfter) {
    for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) {
      if (!c->IsShown() || (c->GetWidth() == 0 && c->GetHeight() == 0)) continue;
      const int cx = c->GetPosX(), cy = c->GetPosY();
      // Takes the first child that starts below the point, or that stands on its line and ends to
      // the right of it. With cells at 0-29 and 30-59 on one line, x 35 passes the first and picks
      // the second. A child with nothing to offer hands over to its next sibling.
      if (cy > y || (y < cy + c->GetHeight() && x < cx + c->GetWidth())) {
        if (NuboHtmlCell* found = c->FindCellAt(NuboAddLengths(x, -cx), NuboAddLengths(y, -cy), flags))
          return found;
      }
    }
    return nullptr;
  }
  if (flags & kFindNearestBefore) {
    NuboHtmlCell* last = nullptr;
    for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) {
      if (!c->IsShown() || (c->GetWidth() == 0 && c->GetHeight() == 0)) continue;
      const int cx = c->GetPosX(), cy = c->GetPosY();
      // Stops at the first child past the point, one starting below it or to its right on the same
      // line, and keeps the last find before that. With cells at 0-29 and 30-59, x 25 stops at the
      // second and answers with the first.
      if (cy + c->GetHeight() > y && (cy > y || cx > x)) break;
      if (NuboHtmlCell* found = c->FindCellAt(NuboAddLengths(x, -cx), NuboAddLengths(y, -cy), flags))
        last = found;
    }
    return last;
  }
  return nullptr;
}

NuboHtmlLinkInfo* NuboHtmlContainerCell::GetLink(int x, int y) const {
  // The cast is needed because FindCellAt is not const; the container's search itself changes
  // nothing.
  NuboHtmlCell* child = const_cast<NuboHtmlContainerCell*>(this)->FindCellAt(x, y, kFindExact);
  return child ? child->GetLink(x, y) : nullptr;
}

bool NuboHtmlContainerCell::ProcessMouseClick(NuboHtmlWindowInterface* window, const wxPoint& pos,
                                              const wxMouseEvent& event) {
  NuboHtmlCell* child = FindCellAt(pos.x, pos.y, kFindExact);
  // A click that hits no child counts as not handled.
  return child ? child->ProcessMouseClick(window, pos, event) : false;
}

const NuboHtmlCell* NuboHtmlContainerCell::Find(int condition, const void* parameter) const {
  // Depth first and in document order, so the earliest match in the page wins.
  for (const NuboHtmlCell* c = m_firstChild; c; c = c->GetNext())
    if (const NuboHtmlCell* found = c->Find(condition, parameter)) return found;
  return nullptr;
}

NuboHtmlCell* NuboHtmlContainerCell::GetFirstLeaf() {
  // Containers without a leaf answer null and are passed over.
  for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext())
    if (NuboHtmlCell* leaf = c->GetFirstLeaf()) return leaf;
  return nullptr;
}

NuboHtmlCell* NuboHtmlContainerCell::GetLastLeaf() {
  if (!m_lastChild) return nullptr;
  // The last child usually has the answer. If it holds no leaf, the chain, which cannot be walked
  // backwards, is gone through from the start and the latest leaf found is kept.
  if (NuboHtmlCell* leaf = m_lastChild->GetLastLeaf()) return leaf;
  NuboHtmlCell* last = nullptr;
  for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext())
    if (NuboHtmlCell* leaf = c->GetLastLeaf()) last = leaf;
  return last;
}

bool NuboHtmlContainerCell::AdjustPagebreak(int* position, int limit, int extra) const {
  // A container that must stay in one piece is judged as a whole by the base class, without asking
  // its children.
  if (!m_canLiveOnPagebreak) return NuboHtmlCell::AdjustPagebreak(position, limit, extra);
  // Children work in this container's coordinates: with the container at 200, a break at 950 is
  // 750 to them, and if one moves it to 700, the caller gets 900.
  int relative = *position - GetPosY();
  bool moved = false;
  // The loop goes on after a move, since the new position may cut through a later child; each one
  // is asked about the position its predecessors left.
  for (const NuboHtmlCell* c = m_firstChild; c; c = c->GetNext())
    if (c->AdjustPagebreak(&relative, limit, extra)) moved = true;
  if (moved) *position = relative + GetPosY();
  return moved;
}

void NuboHtmlContainerCell::TrimVerticalSpacing(bool top, bool bottom) {
  // Clears the indent at the chosen edges here, then goes on into the box that TrimWalk finds at
  // the same edge, so that nested boxes add no space there either.
  if (top) m_indentTop = 0;
  if (bottom) m_indentBottom = 0;
  m_laidOut = false;
  // Nests as deep as the tree: the walks are done in frames of their own.
  if (top)
    if (NuboHtmlContainerCell* box = TrimWalk(true)) box->TrimVerticalSpacing(true, false);
  if (bottom)
    if (NuboHtmlContainerCell* box = TrimWalk(false)) box->TrimVerticalSpacing(false, true);
}

// Looks from one edge for the first box with content and returns it for the caller to trim, or
// null when something else comes first or nothing is left. For a colour cell, an empty box and a
// paragraph, it skips the first, clears the second's indents and returns the third.
NuboHtmlContainerCell* NuboHtmlContainerCell::TrimWalk(bool fromTop) {
  // Whether the container holds nothing but leaves of zero size.
  auto onlyEmptyLeaves = [](const NuboHtmlContainerCell* box) {
    // A nested container counts as content even if it is empty itself, so its parent is returned
    // rather than cleared here.
    for (const NuboHtmlCell* c = box->GetFirstChild(); c; c = c->GetNext())
      if (!c->IsLeaf() || c->GetWidth() != 0 || c->GetHeight() != 0) return false;
    return true;
  };
  // The chain links forwards only, while the walk from the bottom needs the reverse order.
  std::vector<NuboHtmlCell*> children;
  for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) children.push_back(c);
  for (size_t k = 0; k < children.size(); ++k) {
    NuboHtmlCell* c = fromTop ? children[k] : children[children.size() - 1 - k];
    if (c->IsLeaf()) {
      // A leaf with a size already stands at the edge: boxes beyond it are not at the edge, and
      // their spacing must stay.
      if (c->GetWidth() != 0 || c->GetHeight() != 0) return nullptr;
      continue;
    }
    NuboHtmlContainerCell* box = dynamic_cast<NuboHtmlContainerCell*>(c);
    if (!box) return nullptr;
    if (!onlyEmptyLeaves(box)) return box;
    // An empty box has no content between its two indents, so both would add to the space at this
    // edge; both go, and the walk continues past it.
    box->m_indentTop = box->m_indentBottom = 0;
    box->m_laidOut = false;
  }
  return nullptr;
}
