// The small leaf cells: a forced line break, a horizontal rule, colour and
// font switches (which take no room), a named anchor and a page break.
#ifndef NUBO_SMALL_CELLS_H
#define NUBO_SMALL_CELLS_H

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

#include "nubo_html_cell.h"

// Opens a new line with at least half a line of height.
class NuboHtmlLineBreakCell : public NuboHtmlCell {
 public:
  explicit NuboHtmlLineBreakCell(int lineHeight) { m_height = lineHeight / 2; }
  bool IsLineBreak() const override { return true; }
};

// A horizontal rule: a filled grey bar, or its outline when shaded.
class NuboHtmlLineCell : public NuboHtmlCell {
 public:
  NuboHtmlLineCell(int height, int wantedWidth, bool shaded) : m_shaded(shaded), m_wantedWidth(wantedWidth) {
    m_height = height;
  }
  // The rule takes this share of the width offered instead of a width in
  // pixels; 0 for none.
  void SetWantedPercent(int percent) { m_wantedPercent = percent; }
  int GetWantedWidth() const { return m_wantedWidth; }
  int GetWantedPercent() const { return m_wantedPercent; }
  bool IsShaded() const { return m_shaded; }
  void Layout(int width) override;
  void Draw(wxDC& dc, int x, int y, int viewTop, int viewBottom, NuboHtmlRenderingInfo& info) override;

 private:
  bool m_shaded;
  int m_wantedWidth;
  int m_wantedPercent = 0;
};

class NuboHtmlColourCell : public NuboHtmlCell {
 public:
  enum { kForeground = 1, kBackground = 2 };
  NuboHtmlColourCell(const wxColour& colour, int flags);
  const wxColour& GetColour() const { return m_colour; }
  int GetFlags() const { return m_flags; }
  void Draw(wxDC& dc, int x, int y, int viewTop, int viewBottom, NuboHtmlRenderingInfo& info) override;
  void DrawInvisible(wxDC& dc, int x, int y, NuboHtmlRenderingInfo& info) override;

 private:
  void Apply(wxDC& dc, NuboHtmlRenderingInfo& info);

  wxColour m_colour;
  int m_flags;
  wxBrush m_brush;

  wxDECLARE_ABSTRACT_CLASS(NuboHtmlColourCell);
};

class NuboHtmlFontCell : public NuboHtmlCell {
 public:
  NuboHtmlFontCell(const wxFont& font, bool underlined) : m_font(font), m_underlined(underlined) {}
  void Draw(wxDC& dc, int x, int y, int viewTop, int viewBottom, NuboHtmlRenderingInfo& info) override;
  void DrawInvisible(wxDC& dc, int x, int y, NuboHtmlRenderingInfo& info) override;
  const wxFont& GetFont() const { return m_font; }
  bool IsUnderlined() const { return m_underlined; }

 private:
  wxFont m_font;
  bool m_underlined;

  wxDECLARE_ABSTRACT_CLASS(NuboHtmlFontCell);
};

// A named position the view can scroll to: Find with condition 1 and the
// exact name (case counts) answers it.
class NuboHtmlAnchorCell : public NuboHtmlCell {
 public:
  enum { kFindAnchor = 1 };
  explicit NuboHtmlAnchorCell(const wxString& name) : m_name(name) {}
  const NuboHtmlCell* Find(int condition, const void* parameter) const override;
  const wxString& GetAnchorName() const { return m_name; }

 private:
  wxString m_name;
};

// Where a paginating caller must break; fires once per layout.
class NuboHtmlPagebreakCell : public NuboHtmlCell {
 public:
  NuboHtmlPagebreakCell() : m_fired(false) {
    m_width = 1;
    m_height = 10;
    m_canLiveOnPagebreak = false;
  }
  void Layout(int) override {
    SetPos(0, 0);
    m_fired = false;
  }
  void Draw(wxDC&, int, int, int, int, NuboHtmlRenderingInfo&) override {}
  bool AdjustPagebreak(int* position, int limit, int extra) const override;

 private:
  mutable bool m_fired;
};

#endif  // NUBO_SMALL_CELLS_H
