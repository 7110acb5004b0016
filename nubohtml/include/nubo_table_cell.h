// NuboHtmlTableCell: one table. Its children are the containers of its td
// and th elements, which it registers in a grid of rows and columns as the
// page builder meets them; it measures the columns once, shares the width
// among fixed, percentage and automatic columns, and places the cells row by
// row. Drawing, hit testing and links are the container's.
#ifndef NUBO_TABLE_CELL_H
#define NUBO_TABLE_CELL_H

#include <wx/colour.h>
#include <wx/string.h>

#include <cstddef>
#include <vector>

#include "nubo_container_cell.h"

class NuboHtmlTag;

class NuboHtmlTableCell : public NuboHtmlContainerCell {
 public:
  // Spans beyond this are clamped, and a table has at most kMaxColumns
  // columns: a page cannot make the grid explode.
  static constexpr int kMaxSpan = 1000;
  static constexpr int kMaxColumns = 1000;

  // Appended to the parent's children once the table is whole.
  NuboHtmlTableCell(NuboHtmlContainerCell* parent, const NuboHtmlTag& tag, double pixelScale = 1.0);

  void AddRow(const NuboHtmlTag& tag);
  // The container must already be a child of the table. A cell that finds
  // no free slot in its row lies over the last column.
  void AddCell(NuboHtmlContainerCell* cell, const NuboHtmlTag& tag);
  // The rows are all known (the table's end tag, or its first layout): row
  // spans are cut to them, and the rows grown only to hold spans go.
  void CutRowSpans();

  void Layout(int width) override;
  void TrimVerticalSpacing(bool, bool) override {}

  int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
  int GetRowCount() const { return static_cast<int>(m_grid.size()); }
  int GetCellSpacing() const { return m_spacing; }
  int GetCellPadding() const { return m_padding; }
  bool HasBorders() const { return m_hasBorders; }
  int GetColumnWidth(int column) const { return m_columns[column].pixelWidth; }
  int GetColumnLeft(int column) const { return m_columns[column].left; }
  int GetColumnMinWidth(int column) const { return m_columns[column].minWidth; }
  int GetColumnMaxWidth(int column) const { return m_columns[column].maxWidth; }
  // 0 covered, 1 used, 2 free. A row holds only the slots up to the last
  // one its own cells or the spans reaching it need: past that, all free.
  int GetSlotState(int row, int column) const { return SlotAt(row, column).state; }
  int GetSlotVerticalAlignment(int row, int column) const { return SlotAt(row, column).verticalAlign; }
  // The slots the grid holds, all rows together.
  size_t GetSlotsHeld() const;

 private:
  struct Column {
    int widthSetting = 0;
    int unit = kUnitsPercent;
    int minWidth = -1;
    int maxWidth = -1;
    int left = 0;
    int pixelWidth = 0;
  };
  enum { kCovered = 0, kUsed = 1, kFree = 2 };
  struct Slot {
    NuboHtmlContainerCell* cell = nullptr;  // not owned
    int colSpan = 1;
    int rowSpan = 1;
    int minHeight = 0;
    int verticalAlign = kAlignTop;
    int state = kFree;
    bool noWrap = false;
  };

  // A cell laid over the last column of a row, where another cell starts.
  struct Overlaid {
    int row;
    Slot slot;
  };

  const Slot& SlotAt(int row, int column) const;
  void GrowRows(int count);
  void GrowColumns(int count);
  // Row r holds at least the slots of columns 0 to count - 1.
  void ReachColumn(int r, int count);
  void MeasureColumns();

  bool m_hasBorders;
  int m_borderWidth;
  std::vector<Column> m_columns;
  std::vector<std::vector<Slot>> m_grid;
  std::vector<Overlaid> m_overlaid;  // in row order
  int m_spacing;
  int m_padding;
  int m_currentColumn;
  int m_currentRow;
  wxColour m_tableBackground;
  wxColour m_rowBackground;
  wxString m_tableVAlign;
  wxString m_rowVAlign;
  double m_pixelScale;
};

#endif  // NUBO_TABLE_CELL_H
