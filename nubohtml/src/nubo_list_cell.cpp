/*
 * Lays out a list in two columns, marks on the left and contents on the right, with the first
 * baselines of each row level. The natural widths are measured once and kept until AddRow changes
 * the rows. Layout then fits the list to the width offered and stacks the rows.
 */
#include "nubo_list_cell.h"

#include <algorithm>

#include "nubo_geometry.h"

int NuboFirstBaseline(const NuboHtmlCell* cell) {
  if (!cell) return 0;
  // The first child with a baseline above 0 decides, moved down by its own position: at y 5, with
  // height 20 and descent 4, it gives 21.
  for (const NuboHtmlCell* c = cell->GetFirstChild(); c; c = c->GetNext()) {
    int baseline = NuboFirstBaseline(c);
    if (baseline > 0) return NuboAddLengths(baseline, c->GetPosY());
  }
  return cell->GetHeight() - cell->GetDescent();
}

NuboHtmlListCell::NuboHtmlListCell(NuboHtmlContainerCell* parent)
    : NuboHtmlContainerCell(parent), m_markWidth(0), m_measured(false), m_measuredWidth(0), m_measuredMaxWidth(0) {}

void NuboHtmlListCell::AddRow(NuboHtmlContainerCell* mark, NuboHtmlContainerCell* content) {
  m_rows.push_back(Row{mark, content});
  m_measured = false;
}

void NuboHtmlListCell::ComputeWidths() {
  m_maxTotalWidth = 0;
  m_width = 0;
  if (m_rows.empty()) return;
  int widestMax = 0, widestMin = 0;
  for (const Row& row : m_rows) {
    // A width of 1 forces each cell to its narrowest, so GetWidth then gives the least width it
    // can do with.
    row.mark->Layout(1);
    row.content->Layout(1);
    m_markWidth = std::max(m_markWidth, row.mark->GetWidth());
    widestMax = std::max(widestMax, row.content->GetMaxWidth());
    widestMin = std::max(widestMin, row.content->GetWidth());
  }
  m_width = NuboClampLength(int64_t(widestMin) + m_markWidth + m_indentLeft);
  m_maxTotalWidth = NuboClampLength(int64_t(widestMax) + m_markWidth + m_indentLeft);
}

void NuboHtmlListCell::Layout(int w) {
  SetPos(0, 0);
  if (!m_measured) {
    ComputeWidths();
    m_measuredWidth = m_width;
    m_measuredMaxWidth = m_maxTotalWidth;
    m_measured = true;
  }
  // An earlier, wider layout left its result in m_width; without this the list could not get
  // narrower again.
  m_width = m_measuredWidth;
  m_maxTotalWidth = m_measuredMaxWidth;
  // With measured widths of 80 and 300, an offer of 50 gives 80, 200 gives 200 and 500 gives 300.
  m_width = std::max(m_width, std::min(w, GetMaxWidth()));
  const int L = m_indentLeft;
  const int M = m_markWidth;
  int64_t top = 0;
  for (const Row& row : m_rows) {
    row.mark->Layout(M);
    row.content->Layout(NuboClampLength(int64_t(m_width) - L - M));
    const int bm = NuboFirstBaseline(row.mark);
    const int bc = NuboFirstBaseline(row.content);
    // The cell with the higher baseline is moved down: with bm 12 and bc 20 the mark goes down by
    // 8 and the content stays.
    row.mark->SetPos(L, NuboClampLength(top + std::max<int64_t>(int64_t(bc) - bm, 0)));
    row.content->SetPos(NuboAddLengths(L, M), NuboClampLength(top + std::max<int64_t>(int64_t(bm) - bc, 0)));
    top = std::max(int64_t(row.mark->GetPosY()) + row.mark->GetHeight(),
                   int64_t(row.content->GetPosY()) + row.content->GetHeight());
  }
  m_height = NuboClampLength(top);
}

NuboHtmlListmarkCell::NuboHtmlListmarkCell(const wxDC& dc, const wxColour& colour)
    : m_brush(colour, wxBRUSHSTYLE_SOLID) {
  m_width = m_height = dc.GetCharHeight();
  m_descent = m_height / 3;
}

void NuboHtmlListmarkCell::Draw(wxDC& dc, int x, int y, int, int, NuboHtmlRenderingInfo&) {
  dc.SetBrush(m_brush);
  // The dot fills the middle third: at a character height of 18 it is 6 wide and 6 in from the
  // corner.
  dc.DrawEllipse(x + GetPosX() + m_width / 3, y + GetPosY() + m_height / 3, m_width / 3, m_width / 3);
}

void NuboHtmlListcontentCell::Layout(int width) {
  m_indentTop = 0;
  m_laidOut = false;
  NuboHtmlContainerCell::Layout(width);
}
