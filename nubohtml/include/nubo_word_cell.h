// NuboHtmlWordCell: one word, or one blank, of a page's text, measured once
// in the font in force when it is made. NuboHtmlNegativeSpaceCell: a word
// cell without text and with a negative width, pulling what follows to the
// left.
#ifndef NUBO_WORD_CELL_H
#define NUBO_WORD_CELL_H

#include <wx/dc.h>
#include <wx/string.h>

#include <vector>

#include "nubo_html_cell.h"

class NuboHtmlWordCell : public NuboHtmlCell {
 public:
  // Measures the text with the device context's current font.
  NuboHtmlWordCell(const wxString& text, const wxDC& dc);
  // A blank " " of the given size, not measured. A collapsible one is white
  // space that normal or nowrap text collapses; a preformatted space or a
  // no-break space is not, and stays where it was put after a forced break.
  NuboHtmlWordCell(int width, int height, int descent, bool collapsible = true);

  // Two pieces of text that touch without a blank between them (a word
  // split by a font or colour change) never break apart, nor does a word
  // from the no-break space before it. A forced break or a block between
  // them parts them: the word begins a line.
  void GlueToPrevious(const NuboHtmlWordCell* previous);
  const wxString& GetText() const { return m_text; }

  // The character range (start, end) of the selection between the two
  // page points inside this word; unset points are (-1, -1).
  wxPoint SplitAtSelection(const wxDC& dc, const wxPoint& from, const wxPoint& to) const;

  void Draw(wxDC& dc, int x, int y, int viewTop, int viewBottom, NuboHtmlRenderingInfo& info) override;
  wxCursor GetCursor(const NuboHtmlWindowInterface* window) const override;
  bool IsLinebreakAllowed() const override { return m_breakAllowed; }
  int GetWhiteSpace() const override;
  wxString ConvertToHtml() const override { return m_text; }
  wxString ToText(NuboHtmlSelection* selection) const override;
  bool IsBlank() const override { return m_text == " "; }
  bool IsCollapsibleBlank() const override { return m_collapsible && IsBlank(); }

 protected:
  wxString m_text;
  bool m_breakAllowed;
  bool m_collapsible = true;

 private:
  // A text longer than kPieceLength characters is measured and drawn in
  // pieces the toolkit can handle: each tab alone (it moves to the next tab
  // stop, counted here, which keeps tabs linear), and runs of at most
  // kPieceLength other characters. A piece's x is its offset in the cell.
  // Shorter texts have no pieces and go to the toolkit whole.
  static const size_t kPieceLength = 1024;
  struct Piece {
    size_t start;
    int x;
  };
  std::vector<Piece> m_pieces;

  void MeasureInPieces(const wxDC& dc);
  size_t PieceEnd(size_t index) const;
  // Draws the characters [from, to) where the whole text's layout puts them.
  void DrawRange(wxDC& dc, size_t from, size_t to, int tx, int ty) const;

  wxDECLARE_ABSTRACT_CLASS(NuboHtmlWordCell);
};

class NuboHtmlNegativeSpaceCell : public NuboHtmlWordCell {
 public:
  NuboHtmlNegativeSpaceCell(int pixels, const wxDC& dc);
  void Draw(wxDC&, int, int, int, int, NuboHtmlRenderingInfo&) override {}

  wxDECLARE_ABSTRACT_CLASS(NuboHtmlNegativeSpaceCell);
};

// Colour switches of the drawing walk, shared by words and colour cells.
void NuboSwitchToSelectedColours(wxDC& dc, const NuboHtmlRenderingInfo& info);
void NuboSwitchToNormalColours(wxDC& dc, const NuboHtmlRenderingInfo& info);

#endif  // NUBO_WORD_CELL_H
