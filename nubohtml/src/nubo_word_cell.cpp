/*
 * Measures, selects and draws one word of page text. The constructor measures the text with the
 * given device context; a text longer than kPieceLength is cut into pieces with their own x
 * offsets, and a filled m_pieces then steers both drawing and hit-testing onto the piecewise path.
 * Draw turns the pixel ends of a selection into character positions and stores them in the
 * selection, where ToText reads them, so a partly selected word is copied in part only after it
 * was drawn. Colours stay set in the device context from one cell to the next.
 */
#include "nubo_word_cell.h"

#include <wx/brush.h>
#include <wx/pen.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <unordered_map>

#include "nubo_container_cell.h"
#include "nubo_geometry.h"

wxIMPLEMENT_ABSTRACT_CLASS(NuboHtmlWordCell, NuboHtmlCell);
wxIMPLEMENT_ABSTRACT_CLASS(NuboHtmlNegativeSpaceCell, NuboHtmlCell);

namespace {

bool isSpaceChar(wxUniChar c) { return std::iswspace(static_cast<wint_t>(c.GetValue())) != 0; }

// The logical x range the device context can show: what lies outside is
// not handed to the toolkit, whose drawing coordinates are bounded.
void visibleRange(const wxDC& dc, int64_t* left, int64_t* right) {
  wxCoord w = 0, h = 0;
  dc.GetSize(&w, &h);
  *left = dc.DeviceToLogicalX(0);
  *right = dc.DeviceToLogicalX(w);
  // A mirrored x axis gives the two edges in reverse order.
  if (*right < *left) std::swap(*left, *right);
}

// Only cells that take no room (colour, font, anchor and tag cells) lie
// between the two cells of one chain.
bool nothingBetween(const NuboHtmlCell* previous, const NuboHtmlCell* cell) {
  const NuboHtmlCell* c = previous->GetNext();
  while (c && c != cell && c->IsLeaf() && c->GetWidth() == 0 && c->GetHeight() == 0) c = c->GetNext();
  return c == cell;
}

// A forced break or a block between the two cells ends the line the first
// stands on: the word after it begins a line of its own.
bool lineBeginsBetween(const NuboHtmlCell* previous, const NuboHtmlCell* cell) {
  for (const NuboHtmlCell* c = previous->GetNext(); c && c != cell; c = c->GetNext())
    if (c->IsLineBreak() || (!c->IsLeaf() && !c->IsInline())) return true;
  return false;
}

}  // namespace

// Leaves the solid background mode behind, which Draw reads to see whether the colours have to
// change. Without a style the colours stay as they were.
void NuboSwitchToSelectedColours(wxDC& dc, const NuboHtmlRenderingInfo& info) {
  dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
  if (!info.style) return;
  wxColour fg = info.style->GetSelectedTextColour(info.textColour);
  if (fg.IsOk()) dc.SetTextForeground(fg);
  wxColour bg = info.style->GetSelectedTextBgColour(info.textBackground);
  if (bg.IsOk()) {
    dc.SetTextBackground(bg);
    dc.SetBackground(wxBrush(bg, wxBRUSHSTYLE_SOLID));
  }
}

void NuboSwitchToNormalColours(wxDC& dc, const NuboHtmlRenderingInfo& info) {
  // A text background equal to the view's is not painted, so whatever lies behind the letters
  // stays visible.
  bool transparent = !info.textBackground.IsOk() || info.textBackground == info.viewBackground;
  dc.SetBackgroundMode(transparent ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
  if (info.textColour.IsOk()) dc.SetTextForeground(info.textColour);
  if (info.textBackground.IsOk()) {
    dc.SetTextBackground(info.textBackground);
    dc.SetBackground(wxBrush(info.textBackground, wxBRUSHSTYLE_SOLID));
  }
}

NuboHtmlWordCell::NuboHtmlWordCell(const wxString& text, const wxDC& dc) : m_text(text), m_breakAllowed(true) {
  m_canLiveOnPagebreak = false;
  // A text of exactly kPieceLength characters is still measured and drawn whole.
  if (m_text.length() > kPieceLength) {
    MeasureInPieces(dc);
    return;
  }
  wxCoord w = 0, h = 0, d = 0;
  dc.GetTextExtent(m_text, &w, &h, &d);
  m_width = w;
  m_height = h;
  m_descent = d;
}

// Fills m_pieces in text order: the first piece starts at 0, each tab is a piece of its own, and
// the others hold at most kPieceLength characters without a tab. DrawRange, PieceEnd and
// SplitAtSelection rely on this.
void NuboHtmlWordCell::MeasureInPieces(const wxDC& dc) {
  wxCoord tab = 0, tabHeight = 0, tabDescent = 0;
  dc.GetTextExtent("\t", &tab, &tabHeight, &tabDescent);
  const size_t n = m_text.length();
  int64_t x = 0;
  int height = 0, descent = 0;
  bool measured = false;
  std::unordered_map<wxString, wxSize, wxStringHash, wxStringEqual> extents;
  size_t i = 0;
  while (i < n) {
    m_pieces.push_back(Piece{i, NuboClampLength(x)});
    if (m_text[i] == '\t') {
      // Tab stops every tab width from the cell's start, as the toolkit
      // places them in one text.
      if (tab > 0) x = (x / tab + 1) * tab;
      ++i;
      continue;
    }
    size_t end = i;
    while (end < n && end - i < kPieceLength && m_text[end] != '\t') ++end;
    // Pieces between tabs repeat (columns of a table in text): each
    // different one is measured once.
    const wxString text = m_text.Mid(i, end - i);
    auto known = extents.find(text);
    if (known == extents.end()) {
      wxCoord w = 0, h = 0, d = 0;
      dc.GetTextExtent(text, &w, &h, &d);
      known = extents.emplace(text, wxSize(w, h)).first;
      descent = std::max<int>(descent, d);
    }
    // Summed in 64 bits, since the widths of a very long text could overflow an int before
    // NuboClampLength sees them.
    x += known->second.x;
    height = std::max<int>(height, known->second.y);
    measured = true;
    i = end;
  }
  m_width = NuboClampLength(x);
  // A text made of tabs alone has no measured piece and takes its height and descent from the tab.
  m_height = measured ? height : tabHeight;
  m_descent = measured ? descent : tabDescent;
}

// The end is exclusive, and the last piece runs to the end of the text.
size_t NuboHtmlWordCell::PieceEnd(size_t index) const {
  return index + 1 < m_pieces.size() ? m_pieces[index + 1].start : m_text.length();
}

void NuboHtmlWordCell::DrawRange(wxDC& dc, size_t from, size_t to, int tx, int ty) const {
  int64_t left, right;
  visibleRange(dc, &left, &right);
  // Finds the first piece starting after from; the one before it holds from. With starts 0, 10 and
  // 11 and from = 10 the search gives index 2, so drawing begins at piece 1. This needs at least
  // one piece.
  auto it = std::upper_bound(m_pieces.begin(), m_pieces.end(), from,
                             [](size_t i, const Piece& p) { return i < p.start; });
  for (size_t k = static_cast<size_t>(it - m_pieces.begin()) - 1; k < m_pieces.size(); ++k) {
    const Piece& piece = m_pieces[k];
    if (piece.start >= to) break;
    // A tab draws nothing: its width is already in the x of the next piece.
    if (m_text[piece.start] == '\t') continue;
    const int64_t pieceLeft = int64_t{tx} + piece.x;
    const int64_t pieceRight = int64_t{tx} + (k + 1 < m_pieces.size() ? m_pieces[k + 1].x : m_width);
    // Pieces run from left to right, so one left of the visible range is passed over, while the
    // first one beyond its right edge ends the loop.
    if (pieceRight < left) continue;
    if (pieceLeft > right) break;
    const size_t a = std::max(from, piece.start), b = std::min(to, PieceEnd(k));
    // When the range begins inside a piece, the part before it is measured so that the text starts
    // where it would stand in the whole piece.
    const int offset = a > piece.start ? dc.GetTextExtent(m_text.Mid(piece.start, a - piece.start)).x : 0;
    dc.DrawText(m_text.Mid(a, b - a), NuboAddLengths(pieceLeft, offset), ty);
  }
}

// Makes a single space whose size the caller supplies, so no device context is needed to measure
// it.
NuboHtmlWordCell::NuboHtmlWordCell(int width, int height, int descent, bool collapsible)
    : m_text(" "), m_breakAllowed(true), m_collapsible(collapsible) {
  m_width = width;
  m_height = height;
  m_descent = descent;
  m_canLiveOnPagebreak = false;
}

// Forbids a wrap before this word when it continues the one before, as "bar" does in
// "<b>foo</b>bar". Every early return leaves m_breakAllowed as it was.
void NuboHtmlWordCell::GlueToPrevious(const NuboHtmlWordCell* previous) {
  if (!previous || previous->GetParent() != GetParent() || previous->m_text.empty()) return;
  if (lineBeginsBetween(previous, this)) return;
  // A no-break space between tags in text that collapses white space holds
  // the word right after it: a wrap falls before the space, where the line
  // after it hides the space, and never leaves it at a line's end. An image
  // or a control between them is a place to break of its own.
  const int mode = GetWhiteSpace();
  const bool holds = previous->IsBlank() && !previous->m_collapsible &&
                     (mode == kWhiteSpaceNormal || mode == kWhiteSpaceNowrap) && nothingBetween(previous, this);
  // A space at the end of the previous cell is normally a place to wrap; holds is the exception
  // for the no-break space.
  if (!holds && isSpaceChar(previous->m_text.Last())) return;
  if (!m_text.empty() && !isSpaceChar(m_text[0])) m_breakAllowed = false;
}

int NuboHtmlWordCell::GetWhiteSpace() const { return m_parent ? m_parent->GetWhiteSpace() : kWhiteSpaceNormal; }

wxCursor NuboHtmlWordCell::GetCursor(const NuboHtmlWindowInterface* window) const {
  return window->GetViewCursor(GetLink(0, 0) ? NuboHtmlWindowInterface::kCursorLink
                                             : NuboHtmlWindowInterface::kCursorText);
}

// Turns two pixel positions into a character range, start included and end excluded. The position
// (-1, -1) means that the selection begins before this word or ends after it.
wxPoint NuboHtmlWordCell::SplitAtSelection(const wxDC& dc, const wxPoint& from, const wxPoint& to) const {
  const wxPoint abs = GetAbsPos();
  const bool fromSet = from != wxPoint(-1, -1);
  const bool toSet = to != wxPoint(-1, -1);
  wxPoint f = fromSet ? from - abs : wxPoint(-1, -1);
  wxPoint t = toSet ? to - abs : wxPoint(m_width, -1);
  // A selection dragged from right to left within the word has its ends the wrong way round.
  if (fromSet && toSet && t.x < f.x) std::swap(f, t);
  // A start above the word selects from its first character, and an end below it selects through
  // its last.
  if (f.y < 0) f.x = 0;
  if (t.y >= m_height) t.x = m_width;

  wxArrayInt extents;
  if (m_pieces.empty()) {
    dc.GetPartialTextExtents(m_text, extents);
  } else {
    for (size_t k = 0; k < m_pieces.size(); ++k) {
      const Piece& piece = m_pieces[k];
      const int next = k + 1 < m_pieces.size() ? m_pieces[k + 1].x : m_width;
      if (m_text[piece.start] == '\t') {
        // Keeps one extent per character, so that an index into extents is also an index into
        // m_text; a tab ends where the next piece begins.
        extents.push_back(next);
        continue;
      }
      wxArrayInt partial;
      dc.GetPartialTextExtents(m_text.Mid(piece.start, PieceEnd(k) - piece.start), partial);
      for (int e : partial) extents.push_back(NuboAddLengths(piece.x, e));
    }
  }
  const int length = static_cast<int>(m_text.length());
  auto indexAt = [&](int x, int begin) {
    for (int i = begin; i < length && i < static_cast<int>(extents.size()); ++i) {
      if (extents[i] > x) {
        int charWidth = extents[i] - (i > 0 ? extents[i - 1] : 0);
        // Picks the nearer edge of the character hit. With extents 10, 20, 30, x = 16 lies 4 from
        // the right edge of character 1 and gives 2, while x = 13 lies 7 from it and gives 1.
        return (extents[i] - x < charWidth / 2.0) ? i + 1 : i;
      }
    }
    return length;
  };
  int start = indexAt(f.x, 0);
  // Searching from start keeps the end from falling before it.
  int end = indexAt(t.x, start);
  return wxPoint(start, end);
}

void NuboHtmlWordCell::Draw(wxDC& dc, int x, int y, int, int, NuboHtmlRenderingInfo& info) {
  if (!m_shown) return;
  const int tx = x + GetPosX();
  const int ty = y + GetPosY();
  bool selectedAtEnd = false;
  if (info.selectionState == NuboHtmlRenderingInfo::kBorder && info.selection) {
    NuboHtmlSelection* s = info.selection;
    const bool first = s->GetFromCell() == this;
    const bool last = s->GetToCell() == this;
    wxPoint range = first ? s->GetFromCharacterPos() : s->GetToCharacterPos();
    // The pixel ends are converted at the first drawing only; later drawings and ToText reuse the
    // stored characters.
    if (range == wxPoint(-1, -1)) {
      wxPoint split = SplitAtSelection(dc, first ? s->GetFromPos() : wxPoint(-1, -1),
                                       last ? s->GetToPos() : wxPoint(-1, -1));
      // A word that holds just one end of the selection is selected from its first character or
      // through its last.
      wxPoint stored(first ? split.x : 0, last ? split.y : static_cast<int>(m_text.length()));
      if (first) s->SetFromCharacterPos(stored);
      if (last) s->SetToCharacterPos(stored);
      range = first ? s->GetFromCharacterPos() : s->GetToCharacterPos();
    }
    const int start = range.x, end = range.y;
    if (!m_pieces.empty()) {
      const size_t length = m_text.length();
      const size_t a = std::min<size_t>(std::max(start, 0), length);
      // Keeps a <= b <= length, so a reversed range selects nothing and the three DrawRange calls
      // together still cover the text once.
      const size_t b = std::min<size_t>(std::max(end, start > 0 ? start : 0), length);
      if (a > 0) DrawRange(dc, 0, a, tx, ty);
      NuboSwitchToSelectedColours(dc, info);
      DrawRange(dc, a, b, tx, ty);
      selectedAtEnd = true;
      if (b < length) {
        NuboSwitchToNormalColours(dc, info);
        DrawRange(dc, b, length, tx, ty);
        selectedAtEnd = false;
      }
    } else {
      // The three parts are drawn side by side: w1 and w2 are the widths of the text already
      // drawn.
      int w1 = 0;
      if (start > 0) {
        wxString before = m_text.Left(start);
        dc.DrawText(before, tx, ty);
        w1 = dc.GetTextExtent(before).x;
      }
      NuboSwitchToSelectedColours(dc, info);
      wxString selected = m_text.Mid(start, end > start ? end - start : 0);
      dc.DrawText(selected, tx + w1, ty);
      selectedAtEnd = true;
      if (end < static_cast<int>(m_text.length())) {
        int w2 = dc.GetTextExtent(selected).x;
        NuboSwitchToNormalColours(dc, info);
        dc.DrawText(m_text.Mid(end), tx + w1 + w2, ty);
        selectedAtEnd = false;
      }
    }
  } else {
    // The mode comes from the cell drawn before. Selected colours set it to solid, so a run of
    // kInside words switches once.
    const bool solid = dc.GetBackgroundMode() == wxBRUSHSTYLE_SOLID;
    if (info.selectionState == NuboHtmlRenderingInfo::kInside && !solid)
      NuboSwitchToSelectedColours(dc, info);
    else if (info.selectionState == NuboHtmlRenderingInfo::kOutside && solid)
      NuboSwitchToNormalColours(dc, info);
    if (m_pieces.empty())
      dc.DrawText(m_text, tx, ty);
    else
      DrawRange(dc, 0, m_text.length(), tx, ty);
    selectedAtEnd = info.selectionState == NuboHtmlRenderingInfo::kInside;
  }

  if (info.underline) {
    // The descent is the part below the baseline: with ty = 100, height 20 and descent 4 the line
    // is drawn at 116.
    const int baseline = ty + m_height - m_descent;
    dc.SetPen(wxPen(info.textColour.IsOk() ? info.textColour : *wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.DrawLine(tx, baseline, tx + m_width + 1, baseline);
    dc.SetPen(wxNullPen);
  }

  // A selected justified line shows no holes between its words.
  if (selectedAtEnd && m_parent && m_parent->GetAlignHor() == NuboHtmlContainerCell::kAlignJustify) {
    const NuboHtmlCell* next = m_next;
    while (next && next->GetWidth() == 0 && next->GetHeight() == 0) next = next->GetNext();
    // A next cell that starts a new line further left fails this test, and nothing is filled.
    if (next && next->GetPosX() > GetPosX() + m_width) {
      // The background brush still holds the selection colour set by NuboSwitchToSelectedColours.
      dc.SetBrush(dc.GetBackground());
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(tx + m_width, ty, next->GetPosX() - GetPosX() - m_width, m_height);
    }
  }
}

// Gives the whole word unless an end of the selection lies in it. An end not yet turned into
// characters by Draw also gives the whole word; an empty range gives an empty string.
wxString NuboHtmlWordCell::ToText(NuboHtmlSelection* selection) const {
  if (!selection) return m_text;
  const bool first = selection->GetFromCell() == this;
  const bool last = selection->GetToCell() == this;
  if (!first && !last) return m_text;
  wxPoint range = first ? selection->GetFromCharacterPos() : selection->GetToCharacterPos();
  if (range == wxPoint(-1, -1)) return m_text;
  if (range.y <= range.x) return wxString();
  return m_text.Mid(range.x, range.y - range.x);
}

// The base class measures an empty text, then the width is replaced by a negative one, which takes
// room back in the line. GlueToPrevious ignores such a cell as a predecessor because its text is
// empty.
NuboHtmlNegativeSpaceCell::NuboHtmlNegativeSpaceCell(int pixels, const wxDC& dc) : NuboHtmlWordCell(wxString(), dc) {
  m_breakAllowed = false;
  m_width = -pixels;
}
