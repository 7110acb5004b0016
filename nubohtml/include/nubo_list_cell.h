// Lists as two columns: narrow marks (bullets or numbers) beside the items'
// contents, each mark aligned with the first line of its item.
#ifndef NUBO_LIST_CELL_H
#define NUBO_LIST_CELL_H

#include <wx/brush.h>
#include <wx/colour.h>

#include <vector>

#include "nubo_container_cell.h"

class NuboHtmlListCell : public NuboHtmlContainerCell {
 public:
  explicit NuboHtmlListCell(NuboHtmlContainerCell* parent);

  // Records a row; both cells must already be children of the list.
  void AddRow(NuboHtmlContainerCell* mark, NuboHtmlContainerCell* content);
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int GetMarkColumnWidth() const { return m_markWidth; }

  // Lays out again on every call: a list keeps no layout cache. Its column
  // widths are measured at the first layout after a row was added: they
  // depend on the content alone, and measuring them at every layout would
  // lay nested lists out twice per level, exponentially often.
  void Layout(int width) override;

 private:
  struct Row {
    NuboHtmlContainerCell* mark;     // not owned: a child of the list
    NuboHtmlContainerCell* content;  // not owned: a child of the list
  };
  void ComputeWidths();

  std::vector<Row> m_rows;
  int m_markWidth;
  bool m_measured;
  int m_measuredWidth;
  int m_measuredMaxWidth;
};

// A round bullet a third of the character height across.
class NuboHtmlListmarkCell : public NuboHtmlCell {
 public:
  NuboHtmlListmarkCell(const wxDC& dc, const wxColour& colour);
  void Draw(wxDC& dc, int x, int y, int viewTop, int viewBottom, NuboHtmlRenderingInfo& info) override;

 private:
  wxBrush m_brush;
};

// The container of an item's content; it never keeps a top margin.
class NuboHtmlListcontentCell : public NuboHtmlContainerCell {
 public:
  explicit NuboHtmlListcontentCell(NuboHtmlContainerCell* parent) : NuboHtmlContainerCell(parent) {}
  void Layout(int width) override;
};

// The first text baseline inside a cell, relative to its top.
int NuboFirstBaseline(const NuboHtmlCell* cell);

#endif  // NUBO_LIST_CELL_H
