// NuboHtmlContainerCell: a block of the page (the page itself, a paragraph,
// a list item, a table, a table cell). It owns an ordered chain of children
// and carries the box model its layout applies: width in pixels or percent,
// fixed and minimum height, four indents (margin plus padding; a negative
// value -p is p percent of the width), a first-line text indent, alignment,
// direction, white-space mode, background colour and bordered sides.
//
// The layout is cached by the width it was last laid out at; every setter
// of geometry and every new child invalidates it.
#ifndef NUBO_CONTAINER_CELL_H
#define NUBO_CONTAINER_CELL_H

#include <wx/colour.h>
#include <wx/string.h>

#include "nubo_html_cell.h"

class NuboHtmlTag;

class NuboHtmlContainerCell : public NuboHtmlCell {
 public:
  // Horizontal alignment.
  enum { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2, kAlignJustify = 16 };
  // Vertical alignment.
  enum { kAlignTop = 4, kAlignMiddle = 1, kAlignBottom = 8 };
  // Sides of SetIndent and GetIndent.
  enum { kLeft = 0x10, kRight = 0x20, kTop = 0x40, kBottom = 0x80, kAllSides = 0xF0 };
  // Units of widths and indents.
  enum { kUnitsPixels = 1, kUnitsPercent = 2 };
  // Sides of SetBorderSide.
  enum { kBorderTop = 0, kBorderRight = 1, kBorderBottom = 2, kBorderLeft = 3 };

  // Appended to the parent's children when a parent is given. A subclass
  // whose own construction can fail passes none and joins its parent at the
  // end, so that a parent never holds a cell freed half made.
  explicit NuboHtmlContainerCell(NuboHtmlContainerCell* parent = nullptr);
  // Destroys the children without recursion, so that a tree of any depth
  // can be destroyed.
  ~NuboHtmlContainerCell() override;

  // Appends the cell, or the whole sibling chain it heads; the container
  // owns them from then on.
  void InsertCell(NuboHtmlCell* cell);
  // Takes the child after `previous` (the first child when null) out of the
  // chain and deletes it.
  void DeleteChildAfter(NuboHtmlCell* previous);

  void SetIndent(int value, int sides, int units = kUnitsPixels);
  // The stored value of the first side in the set (left, right, top,
  // bottom); -1 for an empty set.
  int GetIndent(int sides) const;
  int GetIndentUnits(int sides) const;

  void SetAlignHor(const NuboHtmlTag& tag);
  void SetAlignHor(int align) {
    m_alignHor = align;
    m_laidOut = false;
  }
  int GetAlignHor() const { return m_alignHor; }
  void SetAlignVer(const NuboHtmlTag& tag);
  void SetAlignVer(int align) {
    m_alignVer = align;
    m_laidOut = false;
  }
  int GetAlignVer() const { return m_alignVer; }
  void SetWidthFloat(const NuboHtmlTag& tag, double pixelScale);
  void SetWidthFloat(int value, int units) {
    m_widthValue = value;
    m_widthUnits = units;
    m_laidOut = false;
  }
  int GetWidthValue() const { return m_widthValue; }
  int GetWidthUnits() const { return m_widthUnits; }
  void SetHeight(const NuboHtmlTag& tag, double pixelScale);
  void SetFixedHeight(int height) {
    m_fixedHeight = height;
    m_laidOut = false;
  }
  int GetFixedHeight() const { return m_fixedHeight; }
  void SetDirection(const NuboHtmlTag& tag);
  void SetDirection(int direction) {
    m_direction = direction;
    m_laidOut = false;
  }
  int GetDirection() const { return m_direction; }
  // Reads the margins, paddings and text indent of a start tag; appends a
  // CSS fragment for each attribute present to styleText.
  void SetMarginsAndPaddings(const wxString& tagName, const NuboHtmlTag& tag, wxString& styleText,
                             int defaultTopMargin);

  void SetBackgroundColour(const wxColour& colour);
  wxColour GetBackgroundColour() const;
  // side 0 top, 1 right, 2 bottom, 3 left; style 0 none, 1 one colour, 2 two
  // colours (an invalid second colour is the first lightened by a third).
  void SetBorderSide(int side, int style, int width, const wxColour& first, const wxColour& second);
  void SetBorder(const wxColour& colour, int width, int style = 1);
  bool HasBorder() const { return m_hasBorder; }
  int GetBorderStyle(int side) const { return m_borderStyle[side]; }
  int GetBorderWidth(int side) const { return m_borderWidth[side]; }
  const wxColour& GetBorderColour(int side, int which) const { return m_borderColour[side][which]; }

  void SetInlineFlag(bool isInline) { m_inline = isInline; }
  void SetWhiteSpace(int mode) { m_whiteSpace = mode; }
  void SetMinHeight(int height, int align = kAlignTop) {
    m_minHeight = height;
    m_minHeightAlign = align;
    m_laidOut = false;
  }
  int GetMinHeight() const { return m_minHeight; }
  void SetTextIndent(int indent) { m_textIndent = indent; }
  int GetTextIndent() const { return m_textIndent; }
  void InvalidateLayout() { m_laidOut = false; }
  // Whether the layout of the last width offered still holds; every width,
  // negative ones too, is a width to lay out at.
  bool IsLaidOut() const { return m_laidOut; }
  int GetLastLayoutWidth() const { return m_lastLayout; }

  // Takes away the vertical space at the top and/or bottom of the block.
  virtual void TrimVerticalSpacing(bool top, bool bottom);

  // Cell operations.
  int GetMaxWidth() const override { return m_maxTotalWidth; }
  bool IsInline() const override { return m_inline; }
  bool GetInlineFlag() const override { return m_inline; }
  NuboHtmlLinkInfo* GetLink(int x = 0, int y = 0) const override;
  NuboHtmlCell* GetFirstChild() const override { return m_firstChild; }
  NuboHtmlCell* GetLastChild() const { return m_lastChild; }
  void Layout(int width) override;
  void Draw(wxDC& dc, int x, int y, int viewTop, int viewBottom, NuboHtmlRenderingInfo& info) override;
  void DrawInvisible(wxDC& dc, int x, int y, NuboHtmlRenderingInfo& info) override;
  const NuboHtmlCell* Find(int condition, const void* parameter) const override;
  bool ProcessMouseClick(NuboHtmlWindowInterface* window, const wxPoint& pos,
                         const wxMouseEvent& event) override;
  bool AdjustPagebreak(int* position, int limit, int extra) const override;
  int GetWhiteSpace() const override { return m_whiteSpace; }
  // A block starts a line of its own whatever its own white-space mode: that
  // mode governs the lines inside it, not the break before it.
  bool IsLinebreakAllowed() const override;
  bool IsLeaf() const override { return false; }
  NuboHtmlCell* FindCellAt(int x, int y, unsigned flags) override;
  NuboHtmlCell* GetFirstLeaf() override;
  NuboHtmlCell* GetLastLeaf() override;

 protected:
  // Layout before the children (the width; returns the width they are
  // offered) and after them (lines, height, widths).
  [[gnu::noinline]] int LayoutBox(int w, int* rightIndent);
  [[gnu::noinline]] void LayoutLines(int rightIndent);
  // Drawing of the background, background image and borders.
  [[gnu::noinline]] void DrawBox(wxDC& dc, int x0, int y0, int viewTop, int viewBottom);
  // The child where a vertical-spacing trim goes on inwards, after trimming
  // the empty ones passed on the way; null when the walk stops.
  [[gnu::noinline]] NuboHtmlContainerCell* TrimWalk(bool fromTop);

  bool m_inline;
  int m_whiteSpace;
  int m_indentLeft;
  int m_indentRight;
  int m_indentTop;
  int m_indentBottom;
  bool m_hasBorder;
  int m_borderWidth[4];
  wxColour m_borderColour[4][2];
  int m_borderStyle[4];
  int m_textIndent;
  int m_minHeight;
  int m_minHeightAlign;
  NuboHtmlCell* m_firstChild;
  NuboHtmlCell* m_lastChild;
  int m_alignHor;
  int m_alignVer;
  int m_widthValue;
  int m_widthUnits;
  bool m_hasBackground;
  wxColour m_backgroundColour;
  bool m_laidOut;
  int m_lastLayout;
  int m_maxTotalWidth;
  int m_direction;
  int m_fixedHeight;

  wxDECLARE_ABSTRACT_CLASS(NuboHtmlContainerCell);
};

#endif  // NUBO_CONTAINER_CELL_H
