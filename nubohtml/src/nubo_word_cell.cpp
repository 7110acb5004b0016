#include "nubo_word_cell.h"

#include <wx/brush.h>
#include <wx/pen.h>

#include <cwctype>

#include "nubo_container_cell.h"

wxIMPLEMENT_ABSTRACT_CLASS(NuboHtmlWordCell, NuboHtmlCell);
wxIMPLEMENT_ABSTRACT_CLASS(NuboHtmlNegativeSpaceCell, NuboHtmlCell);

namespace {

bool isSpaceChar(wxUniChar c) { return std::iswspace(static_cast<wint_t>(c.GetValue())) != 0; }

}  // namespace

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
  bool transparent = !info.textBackground.IsOk() || info.textBackground == info.viewBackground;
  dc.SetBackgroundMode(transparent ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
  if (info.textColour.IsOk()) dc.SetTextForeground(info.textColour);
  if (info.textBackground.IsOk()) {
    dc.SetTextBackground(info.textBackground);
    dc.SetBackground(wxBrush(info.textBackground, wxBRUSHSTYLE_SOLID));
  }
}

NuboHtmlWordCell::NuboHtmlWordCell(const wxString& text, const wxDC& dc) : m_text(text), m_breakAllowed(true) {
  wxCoord w = 0, h = 0, d = 0;
  dc.GetTextExtent(m_text, &w, &h, &d);
  m_width = w;
  m_height = h;
  m_descent = d;
  m_canLiveOnPagebreak = false;
}

NuboHtmlWordCell::NuboHtmlWordCell(int width, int height, int descent) : m_text(" "), m_breakAllowed(true) {
  m_width = width;
  m_height = height;
  m_descent = descent;
  m_canLiveOnPagebreak = false;
}

void NuboHtmlWordCell::GlueToPrevious(const NuboHtmlWordCell* previous) {
  if (!previous || previous->GetParent() != GetParent() || previous->m_text.empty()) return;
  if (isSpaceChar(previous->m_text.Last())) return;
  if (!m_text.empty() && !isSpaceChar(m_text[0])) m_breakAllowed = false;
}

int NuboHtmlWordCell::GetWhiteSpace() const { return m_parent ? m_parent->GetWhiteSpace() : kWhiteSpaceNormal; }

wxCursor NuboHtmlWordCell::GetCursor(const NuboHtmlWindowInterface* window) const {
  return window->GetViewCursor(GetLink(0, 0) ? NuboHtmlWindowInterface::kCursorLink
                                             : NuboHtmlWindowInterface::kCursorText);
}

wxPoint NuboHtmlWordCell::SplitAtSelection(const wxDC& dc, const wxPoint& from, const wxPoint& to) const {
  const wxPoint abs = GetAbsPos();
  const bool fromSet = from != wxPoint(-1, -1);
  const bool toSet = to != wxPoint(-1, -1);
  wxPoint f = fromSet ? from - abs : wxPoint(-1, -1);
  wxPoint t = toSet ? to - abs : wxPoint(m_width, -1);
  if (fromSet && toSet && t.x < f.x) std::swap(f, t);
  if (f.y < 0) f.x = 0;
  if (t.y >= m_height) t.x = m_width;

  wxArrayInt extents;
  dc.GetPartialTextExtents(m_text, extents);
  const int length = static_cast<int>(m_text.length());
  auto indexAt = [&](int x, int begin) {
    for (int i = begin; i < length && i < static_cast<int>(extents.size()); ++i) {
      if (extents[i] > x) {
        int charWidth = extents[i] - (i > 0 ? extents[i - 1] : 0);
        return (extents[i] - x < charWidth / 2.0) ? i + 1 : i;
      }
    }
    return length;
  };
  int start = indexAt(f.x, 0);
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
    if (range == wxPoint(-1, -1)) {
      wxPoint split = SplitAtSelection(dc, first ? s->GetFromPos() : wxPoint(-1, -1),
                                       last ? s->GetToPos() : wxPoint(-1, -1));
      wxPoint stored(first ? split.x : 0, last ? split.y : static_cast<int>(m_text.length()));
      if (first) s->SetFromCharacterPos(stored);
      if (last) s->SetToCharacterPos(stored);
      range = first ? s->GetFromCharacterPos() : s->GetToCharacterPos();
    }
    const int start = range.x, end = range.y;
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
  } else {
    const bool solid = dc.GetBackgroundMode() == wxBRUSHSTYLE_SOLID;
    if (info.selectionState == NuboHtmlRenderingInfo::kInside && !solid)
      NuboSwitchToSelectedColours(dc, info);
    else if (info.selectionState == NuboHtmlRenderingInfo::kOutside && solid)
      NuboSwitchToNormalColours(dc, info);
    dc.DrawText(m_text, tx, ty);
    selectedAtEnd = info.selectionState == NuboHtmlRenderingInfo::kInside;
  }

  if (info.underline) {
    const int baseline = ty + m_height - m_descent;
    dc.SetPen(wxPen(info.textColour.IsOk() ? info.textColour : *wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.DrawLine(tx, baseline, tx + m_width + 1, baseline);
    dc.SetPen(wxNullPen);
  }

  // A selected justified line shows no holes between its words.
  if (selectedAtEnd && m_parent && m_parent->GetAlignHor() == NuboHtmlContainerCell::kAlignJustify) {
    const NuboHtmlCell* next = m_next;
    while (next && next->GetWidth() == 0 && next->GetHeight() == 0) next = next->GetNext();
    if (next && next->GetPosX() > GetPosX() + m_width) {
      dc.SetBrush(dc.GetBackground());
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(tx + m_width, ty, next->GetPosX() - GetPosX() - m_width, m_height);
    }
  }
}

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

NuboHtmlNegativeSpaceCell::NuboHtmlNegativeSpaceCell(int pixels, const wxDC& dc) : NuboHtmlWordCell(wxString(), dc) {
  m_breakAllowed = false;
  m_width = -pixels;
}
