/*
 * Lays out an HTML table. AddRow() and AddCell() place cells in a grid of slots, where a spanning
 * cell also marks the slots it covers. Layout() then trims the row spans, measures the columns
 * once, shares the width among pixel, percentage and automatic columns, and finds the row heights
 * in two passes over the cells. Cells that arrive past the column limit are kept in a separate
 * list and laid over the last column.
 */
#include "nubo_table_cell.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "nubo_geometry.h"
#include "nubo_html_tag.h"

namespace {

// Widths and heights are summed in 64 bits and kept in the geometry range.
int clampToInt(int64_t v) { return NuboClampLength(v); }

}  // namespace

// The table joins its parent only once it is whole: reading its attributes
// allocates, and a table that fails half made must not stay in the parent's
// children when it is freed.
NuboHtmlTableCell::NuboHtmlTableCell(NuboHtmlContainerCell* parent, const NuboHtmlTag& tag, double pixelScale)
    : NuboHtmlContainerCell(nullptr),
      m_hasBorders(false),
      m_borderWidth(0),
      m_spacing(2),
      m_padding(3),
      m_currentColumn(-1),
      m_currentRow(-1),
      m_pixelScale(pixelScale) {
  int border;
  if (tag.GetParamAsInt("BORDER", &border)) {
    m_borderWidth = border;
    m_hasBorders = border != 0;
  }
  if (tag.HasParam("BGCOLOR") && tag.GetParamAsColour("BGCOLOR", &m_tableBackground) && m_tableBackground.IsOk())
    SetBackgroundColour(m_tableBackground);
  m_tableVAlign = tag.GetParam("VALIGN");
  // A negative gap or padding would fold the cells over each other and
  // over what follows: it counts as absent.
  int value;
  if (tag.GetParamAsInt("CELLSPACING", &value) && value >= 0) m_spacing = value;
  if (tag.GetParamAsInt("CELLPADDING", &value) && value >= 0) m_padding = value;
  // The scale applies to the defaults too, with the fraction cut off: at 1.5 a padding of 3
  // becomes 4.
  m_spacing = static_cast<int>(m_spacing * m_pixelScale);
  m_padding = static_cast<int>(m_padding * m_pixelScale);
  if (m_hasBorders) SetBorder(wxColour(197, 194, 197, 255), m_borderWidth, 2);
  if (parent) parent->InsertCell(this);
}

// Rows may hold fewer slots than the table has columns. Reading past a row's end gives a shared
// default slot; the row itself must exist.
const NuboHtmlTableCell::Slot& NuboHtmlTableCell::SlotAt(int row, int column) const {
  static const Slot pastTheEnd;
  const std::vector<Slot>& slots = m_grid[row];
  return static_cast<size_t>(column) < slots.size() ? slots[column] : pastTheEnd;
}

size_t NuboHtmlTableCell::GetSlotsHeld() const {
  size_t held = 0;
  for (const std::vector<Slot>& row : m_grid) held += row.size();
  return held;
}

// A new row holds no slot, and new columns add none to the rows: one wide
// row must not widen every other row with it.
void NuboHtmlTableCell::GrowRows(int count) { m_grid.resize(count); }

void NuboHtmlTableCell::GrowColumns(int count) { m_columns.resize(count); }

// Widens a row on demand and does not shorten it. Needed before writing to m_grid[r] by index.
void NuboHtmlTableCell::ReachColumn(int r, int count) {
  if (m_grid[r].size() < static_cast<size_t>(count)) m_grid[r].resize(count);
}

// Adds nothing to the grid: a column of -1 tells the next AddCell() to begin a row, so a row
// without cells takes no space.
void NuboHtmlTableCell::AddRow(const NuboHtmlTag& tag) {
  m_currentColumn = -1;
  m_rowBackground = m_tableBackground;
  if (tag.HasParam("BGCOLOR")) tag.GetParamAsColour("BGCOLOR", &m_rowBackground);
  m_rowVAlign = tag.HasParam("VALIGN") ? tag.GetParam("VALIGN") : m_tableVAlign;
}

void NuboHtmlTableCell::AddCell(NuboHtmlContainerCell* cell, const NuboHtmlTag& tag) {
  if (m_currentColumn == -1) {
    // The row may already exist through an earlier ROWSPAN, so the grid grows only when it is
    // missing. For the first cell m_currentRow is -1 and the grid grows to one row.
    if (m_currentRow + 1 >= GetRowCount()) GrowRows(m_currentRow + 2);
    ++m_currentRow;
  }
  const int r = m_currentRow;
  // Steps over slots taken by spans from rows above. The search ends because slots past the row's
  // end read as free.
  ++m_currentColumn;
  while (SlotAt(r, m_currentColumn).state != kFree) ++m_currentColumn;
  // At the limit further cells of the row share the last column instead of adding new ones.
  if (m_currentColumn >= kMaxColumns)
    m_currentColumn = kMaxColumns - 1;
  else if (m_currentColumn >= GetColumnCount())
    GrowColumns(m_currentColumn + 1);
  const int c = m_currentColumn;
  ReachColumn(r, c + 1);

  Slot slot;
  slot.cell = cell;
  slot.state = kUsed;

  int width;
  bool percent = false;
  if (tag.GetParamAsIntOrPercent("WIDTH", &width, &percent)) {
    // The width is a property of the column, so a later cell with WIDTH replaces an earlier
    // setting. A percentage refers to the table, which is why the cell itself is set to 100
    // percent of its column.
    if (percent) {
      m_columns[c].widthSetting = width;
      m_columns[c].unit = kUnitsPercent;
      cell->SetWidthFloat(100, kUnitsPercent);
    } else {
      int pixels = static_cast<int>(width * m_pixelScale);
      m_columns[c].widthSetting = pixels;
      m_columns[c].unit = kUnitsPixels;
      cell->SetWidthFloat(pixels, kUnitsPixels);
    }
    cell->InvalidateLayout();
  }

  int colSpan = 1, rowSpan = 1;
  if (!tag.GetParamAsInt("COLSPAN", &colSpan)) colSpan = 1;
  if (!tag.GetParamAsInt("ROWSPAN", &rowSpan)) rowSpan = 1;
  // Zero and negative spans count as 1, and a column span may not pass the column limit.
  colSpan = std::max(1, std::min({colSpan, int(kMaxSpan), kMaxColumns - c}));
  rowSpan = std::max(1, std::min(rowSpan, int(kMaxSpan)));
  if (colSpan > 1 || rowSpan > 1) {
    if (r + rowSpan > GetRowCount()) GrowRows(r + rowSpan);
    if (c + colSpan > GetColumnCount()) GrowColumns(c + colSpan);
    // Marks the whole area as covered, the cell's own slot included, which the assignment below
    // then sets to used. Slots that already hold a cell keep it.
    for (int i = r; i < r + rowSpan; ++i) {
      ReachColumn(i, c + colSpan);
      for (int j = c; j < c + colSpan; ++j)
        if (m_grid[i][j].state != kUsed) m_grid[i][j].state = kCovered;
    }
  }
  slot.colSpan = colSpan;
  slot.rowSpan = rowSpan;
  // A slot already in use can be met here just at the column limit; the cell then goes to
  // m_overlaid. Entries are added in row order, which the cursor in Layout() relies on.
  Slot& placed = m_grid[r][c].state == kUsed ? (m_overlaid.push_back({r, slot}), m_overlaid.back().slot)
                                             : (m_grid[r][c] = slot);

  // The cell's own colour goes before the row's, and the row's before the table's.
  wxColour background = m_rowBackground;
  if (tag.HasParam("BGCOLOR")) tag.GetParamAsColour("BGCOLOR", &background);
  if (background.IsOk()) cell->SetBackgroundColour(background);
  if (m_hasBorders) cell->SetBorder(wxColour(98, 97, 98, 255), m_borderWidth, 2);

  wxString valign = (tag.HasParam("VALIGN") ? tag.GetParam("VALIGN") : m_rowVAlign).Upper();
  // Anything other than TOP or CENTER, a missing VALIGN included, aligns to the bottom.
  placed.verticalAlign = valign == "TOP" ? kAlignTop : valign == "CENTER" ? kAlignMiddle : kAlignBottom;
  placed.noWrap = tag.HasParam("NOWRAP");
  cell->SetIndent(m_padding, kAllSides, kUnitsPixels);
  cell->InvalidateLayout();
}

// Removes rows that exist merely because a ROWSPAN reached past the last row with cells. In a
// table of 2 rows, ROWSPAN=5 in the first becomes 2. Must run before the heights are worked out.
void NuboHtmlTableCell::CutRowSpans() {
  const int rows = m_currentRow + 1;
  if (GetRowCount() <= rows) return;
  m_grid.resize(rows);
  for (int r = 0; r < rows; ++r)
    for (Slot& slot : m_grid[r])
      if (slot.state == kUsed) slot.rowSpan = std::min(slot.rowSpan, rows - r);
  for (Overlaid& over : m_overlaid) over.slot.rowSpan = std::min(over.slot.rowSpan, rows - over.row);
}

// Finds the narrowest and widest useful width of each column and the table's full width. A first
// column whose minimum is no longer -1 shows that this has been done.
void NuboHtmlTableCell::MeasureColumns() {
  const int columns = GetColumnCount();
  if (columns == 0 || m_columns[0].minWidth != -1) return;
  int64_t total = 0;
  int64_t percentTotal = 0;
  auto measure = [&](int c, const Slot& slot) {
    // Leaves one pixel for the content, so the width the cell then reports is the least it can
    // take.
    slot.cell->Layout(2 * m_padding + 1);
    int maxWidth = slot.cell->GetMaxWidth();
    int minWidth = slot.noWrap ? maxWidth : slot.cell->GetWidth();
    const int64_t gaps = int64_t(slot.colSpan - 1) * m_spacing;
    // A spanning cell spreads its width evenly, without the gaps inside it: width 102 over 2
    // columns with spacing 2 asks 50 of each.
    maxWidth = clampToInt((maxWidth - gaps) / slot.colSpan);
    minWidth = clampToInt((minWidth - gaps) / slot.colSpan);
    for (int j = c; j < c + slot.colSpan && j < columns; ++j) {
      m_columns[j].minWidth = std::max(m_columns[j].minWidth, minWidth);
      m_columns[j].maxWidth = std::max(m_columns[j].maxWidth, maxWidth);
    }
  };
  // A cell raises only the columns from its own on, so the rows are walked
  // once, each over the slots it holds, before the columns are summed.
  for (const std::vector<Slot>& row : m_grid)
    for (size_t c = 0; c < row.size(); ++c)
      if (row[c].state == kUsed) measure(static_cast<int>(c), row[c]);
  for (const Overlaid& over : m_overlaid) measure(columns - 1, over.slot);
  for (int c = 0; c < columns; ++c) {
    const Column& col = m_columns[c];
    if (col.unit == kUnitsPixels)
      total += std::max(col.widthSetting, col.minWidth);
    else if (col.widthSetting != 0)
      percentTotal += col.widthSetting;
    else
      total += col.maxWidth;
  }
  // The pixel and automatic columns fill what the percentages leave: 200 pixels beside 60 percent
  // need 200 * 100 / 40 = 500. From 100 percent on nothing is left for them, so a very large width
  // stands in and the division by zero is avoided.
  total = percentTotal >= 100 ? 0xFFFFFF : total * 100 / (100 - percentTotal);
  m_maxTotalWidth = clampToInt(total + static_cast<int64_t>(columns + 1) * m_spacing);
}

void NuboHtmlTableCell::Layout(int w) {
  CutRowSpans();
  MeasureColumns();
  // Calls the basic cell's layout, not the container's, because the table places its children
  // itself below.
  NuboHtmlCell::Layout(w);
  const int n = GetColumnCount();
  const int g = m_spacing;

  int64_t W;
  if (m_widthUnits == kUnitsPercent) {
    m_widthValue = std::max(-100, std::min(100, m_widthValue));
    const int s = m_widthValue;
    // A negative width is taken off the width offered: -20 percent means 80 percent of w, and -30
    // pixels means w - 30.
    W = s >= 0 ? int64_t(s) * w / 100 : int64_t(100 + s) * w / 100;
  } else {
    W = m_widthValue >= 0 ? m_widthValue : int64_t(w) + m_widthValue;
  }
  // R is the width still to be shared, after the n + 1 gaps around the columns.
  int64_t R = W - int64_t(n + 1) * g;

  for (Column& col : m_columns) {
    if (col.unit != kUnitsPixels) continue;
    col.pixelWidth = std::max(col.widthSetting, col.minWidth);
    R -= col.pixelWidth;
  }
  int64_t M = 0;
  for (const Column& col : m_columns)
    if (col.widthSetting == 0) M += col.maxWidth;

  // Without a width the table takes its natural size, capped by the space offered. With w = 500,
  // spacing 2 and two automatic columns of at most 50 and 100, W is 0, R is -6 and M is 150; N
  // becomes 156 and R becomes 150, just what the columns want.
  if (m_widthValue == 0) {
    int64_t N = W - R + M;
    int64_t P = 0;
    for (const Column& col : m_columns)
      if (col.unit == kUnitsPercent) P += col.widthSetting;
    N = P >= 100 ? w : N * 100 / (100 - P);
    N = std::min<int64_t>(N, int64_t(w) - int64_t(n + 1) * g);
    R += N - W;
    W = N;
  }

  if (n > 0) {
    // Minimum widths of the automatic columns, and of the percentage
    // columns after each column: the "need" of the sharing rules, kept
    // linear in the number of columns.
    int64_t automaticMin = 0;
    for (const Column& col : m_columns)
      if (col.widthSetting == 0) automaticMin += col.minWidth;
    std::vector<int64_t> percentAfter(n, 0), automaticAfter(n, 0);
    for (int c = n - 2; c >= 0; --c) {
      const Column& next = m_columns[c + 1];
      percentAfter[c] =
          percentAfter[c + 1] + ((next.unit == kUnitsPercent && next.widthSetting != 0) ? next.minWidth : 0);
      automaticAfter[c] = automaticAfter[c + 1] + (next.widthSetting == 0 ? next.minWidth : 0);
    }

    int64_t T = R;
    for (int c = 0; c < n; ++c) {
      Column& col = m_columns[c];
      if (col.unit != kUnitsPercent || col.widthSetting == 0) continue;
      int64_t pw = int64_t(std::min(col.widthSetting, 100)) * R / 100;
      const int64_t need = percentAfter[c] + automaticMin;
      // Each percentage is taken of the same R, while T tracks what remains. The column leaves
      // room for the minimum widths of the later percentage columns and of the automatic ones, but
      // does not go below its own minimum.
      pw = std::max<int64_t>(std::min(pw, T - need), col.minWidth);
      col.pixelWidth = clampToInt(pw);
      T -= pw;
    }
    R = T;

    int K = 0;
    for (const Column& col : m_columns)
      if (col.widthSetting == 0) ++K;
    if (R < 0) R = 0;
    for (int c = 0; c < n; ++c) {
      Column& col = m_columns[c];
      if (col.widthSetting != 0) continue;
      const int64_t x = col.maxWidth;
      int64_t pw;
      float share = 0;
      if (M != 0) {
        // Automatic columns share R in proportion to their maximum widths. With maxima 100 and 300
        // and R = 200, the first gets 50; M falls to 300 and R to 150, and the second gets 150.
        share = static_cast<float>(x) / static_cast<float>(M) * static_cast<float>(R);
        pw = static_cast<int64_t>(static_cast<double>(share) + 0.5);
      } else {
        // K is at least 1 here, since the column at hand is itself automatic.
        pw = R / K;
      }
      pw = std::max<int64_t>(std::min(pw, R - automaticAfter[c]), col.minWidth);
      if (M != 0) {
        const int64_t M0 = M;
        M = M0 - x;
        // A column raised above its share by its minimum makes M larger, so the columns after it
        // claim smaller shares. Plain rounding up adds nothing.
        if (pw > share)
          M += static_cast<int64_t>(pw - (static_cast<float>(x * R) / static_cast<float>(M0) + 0.5));
      }
      col.pixelWidth = clampToInt(pw);
      R -= pw;
    }

    int64_t x = g;
    for (Column& col : m_columns) {
      col.left = clampToInt(x);
      x += col.pixelWidth + g;
    }
    // x now includes the gap after the last column; width still left over goes to that column.
    if (x < W) m_columns[n - 1].pixelWidth = clampToInt(m_columns[n - 1].pixelWidth + (W - x));

    const int rows = GetRowCount();
    // tops[r] is the top of row r and tops[rows] the bottom edge of the table; -1 means not yet
    // known.
    std::vector<int> tops(rows + 1, -1);
    tops[0] = g;
    auto fullWidth = [&](int c, const Slot& slot) {
      int64_t width = int64_t(slot.colSpan - 1) * g;
      for (int j = c; j < c + slot.colSpan && j < n; ++j) width += m_columns[j].pixelWidth;
      return clampToInt(width);
    };
    // The cells that start in row r, in column order, then those laid over
    // the last column; overlaid is the cursor into the latter.
    auto forEachCell = [&](int r, size_t& overlaid, auto&& use) {
      const std::vector<Slot>& slots = m_grid[r];
      for (size_t c = 0; c < slots.size(); ++c)
        if (slots[c].state == kUsed) use(static_cast<int>(c), slots[c]);
      for (; overlaid < m_overlaid.size() && m_overlaid[overlaid].row == r; ++overlaid)
        use(n - 1, m_overlaid[overlaid].slot);
    };
    size_t overlaid = 0;
    // First pass: each cell pushes down the row below it by its natural height. With top 2, height
    // 20 and spacing 2, the next row starts at 24. A row that no cell pushes starts where the
    // previous one did.
    for (int r = 0; r < rows; ++r) {
      if (r > 0 && tops[r] == -1) tops[r] = tops[r - 1];
      forEachCell(r, overlaid, [&](int c, const Slot& slot) {
        slot.cell->SetMinHeight(slot.minHeight, slot.verticalAlign);
        slot.cell->InvalidateLayout();
        slot.cell->Layout(fullWidth(c, slot));
        const int below = std::min(r + slot.rowSpan, rows);
        tops[below] = std::max(tops[below],
                               clampToInt(int64_t(tops[r]) + slot.cell->GetHeight() + int64_t(slot.rowSpan) * g));
      });
    }
    // Second pass, possible once all row tops are final: each cell is stretched to its rows, 24 -
    // 2 - 2 = 20 in the example above, and placed. The cursor starts again because the overlaid
    // cells are walked a second time.
    overlaid = 0;
    for (int r = 0; r < rows; ++r) {
      forEachCell(r, overlaid, [&](int c, const Slot& slot) {
        const int below = std::min(r + slot.rowSpan, rows);
        slot.cell->SetMinHeight(tops[below] - tops[r] - g, slot.verticalAlign);
        slot.cell->InvalidateLayout();
        slot.cell->Layout(fullWidth(c, slot));
        slot.cell->SetPos(m_columns[c].left, tops[r]);
      });
    }
    if (tops[rows] < 0) tops[rows] = tops[rows - 1];
    m_height = tops[rows];
    // Minimum widths can add up to more than W; the table then grows to hold its columns.
    const int64_t needed = int64_t(m_columns[n - 1].left) + m_columns[n - 1].pixelWidth + g;
    W = std::max(W, needed);
  } else {
    m_height = g;
  }
  m_width = clampToInt(W);
}
