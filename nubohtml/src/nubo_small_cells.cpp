/*
 * Small cells of a page: a horizontal rule, switches of colour and font, a named anchor and a
 * forced page break. The colour and font cells paint nothing themselves but change the device
 * context and the rendering info for the cells after them. They do so when drawn and when passed
 * over as invisible, so that later cells start from the right state.
 */
#include "nubo_small_cells.h"

#include <wx/pen.h>

#include <algorithm>
#include <cstdint>

wxIMPLEMENT_ABSTRACT_CLASS(NuboHtmlColourCell, NuboHtmlCell);
wxIMPLEMENT_ABSTRACT_CLASS(NuboHtmlFontCell, NuboHtmlCell);

void NuboHtmlLineCell::Layout(int width) {
  // A percentage goes before a pixel width and is capped at 100. The product is formed in 64 bits:
  // 50 percent of 301 gives 150.
  if (m_wantedPercent > 0)
    m_width = static_cast<int>(static_cast<int64_t>(width) * std::min(m_wantedPercent, 100) / 100);
  else if (m_wantedWidth < 0)  // no WIDTH: the rule spans the width offered
    m_width = std::max(width, 0);
  else
    m_width = std::min(m_wantedWidth, width);
  SetPos(0, 0);
}

void NuboHtmlLineCell::Draw(wxDC& dc, int x, int y, int, int, NuboHtmlRenderingInfo&) {
  const wxColour grey("GREY");
  dc.SetPen(wxPen(grey, 1, wxPENSTYLE_SOLID));
  // A shaded rule shows just its outline; otherwise the rectangle is filled.
  dc.SetBrush(wxBrush(grey, m_shaded ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID));
  dc.DrawRectangle(x + GetPosX(), y + GetPosY(), m_width, m_height);
}

NuboHtmlColourCell::NuboHtmlColourCell(const wxColour& colour, int flags)
    : m_colour(colour), m_flags(flags), m_brush(colour, wxBRUSHSTYLE_SOLID) {}

void NuboHtmlColourCell::Apply(wxDC& dc, NuboHtmlRenderingInfo& info) {
  const bool inside = info.selectionState == NuboHtmlRenderingInfo::kInside;
  if (m_flags & kForeground) {
    // The info keeps the plain colour even inside a selection, where the device context gets the
    // style's colour for selected text.
    info.textColour = m_colour;
    if (inside && info.style)
      dc.SetTextForeground(info.style->GetSelectedTextColour(m_colour));
    else if (m_colour.IsOk())
      dc.SetTextForeground(m_colour);
  }
  if (m_flags & kBackground) {
    info.textBackground = m_colour;
    if (inside) {
      wxColour selected = info.style ? info.style->GetSelectedTextBgColour(m_colour) : wxColour();
      if (selected.IsOk()) {
        dc.SetTextBackground(selected);
        dc.SetBackground(wxBrush(selected, wxBRUSHSTYLE_SOLID));
      }
    } else if (m_colour.IsOk()) {
      dc.SetTextBackground(m_colour);
      dc.SetBackground(m_brush);
      dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    }
  }
}

void NuboHtmlColourCell::Draw(wxDC& dc, int, int, int, int, NuboHtmlRenderingInfo& info) { Apply(dc, info); }

void NuboHtmlColourCell::DrawInvisible(wxDC& dc, int, int, NuboHtmlRenderingInfo& info) { Apply(dc, info); }

void NuboHtmlFontCell::Draw(wxDC& dc, int, int, int, int, NuboHtmlRenderingInfo& info) {
  dc.SetFont(m_font);
  info.underline = m_underlined;
}

void NuboHtmlFontCell::DrawInvisible(wxDC& dc, int, int, NuboHtmlRenderingInfo& info) {
  dc.SetFont(m_font);
  info.underline = m_underlined;
}

// For kFindAnchor the parameter must point to a wxString; null finds nothing.
const NuboHtmlCell* NuboHtmlAnchorCell::Find(int condition, const void* parameter) const {
  if (condition == kFindAnchor && parameter && *static_cast<const wxString*>(parameter) == m_name) return this;
  return nullptr;
}

// Forces a break once: m_fired keeps later calls from moving it again. The proposed position must
// lie strictly between 0 and limit - 1.
bool NuboHtmlPagebreakCell::AdjustPagebreak(int* position, int limit, int) const {
  if (*position > 0 && *position < limit - 1 && !m_fired) {
    m_fired = true;
    *position = 0;
    return true;
  }
  return false;
}
