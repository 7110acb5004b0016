#include <gtest/gtest.h>

#include <chrono>

#include "cell_test_util.h"
#include "colour_printing.h"
#include "nubo_html_tag.h"
#include "nubo_table_cell.h"

namespace {

typedef NuboHtmlContainerCell Box;

NuboHtmlTag tag(const char* name, const NuboAttributeMap& attributes = {}) { return NuboHtmlTag(name, attributes); }

// A table cell holding one unbreakable box of the given width.
Box* addCell(NuboHtmlTableCell& table, int contentWidth, const NuboAttributeMap& attributes = {}) {
  Box* cell = new Box(&table);
  if (contentWidth > 0) cell->InsertCell(new TestBox("x", contentWidth, 10));
  table.AddCell(cell, tag("td", attributes));
  return cell;
}

TEST(NuboTableCell, DefaultsAndTwoCells) {
  Box page;
  NuboHtmlTableCell* table = new NuboHtmlTableCell(&page, tag("table"));
  table->SetWidthFloat(0, Box::kUnitsPixels);
  EXPECT_EQ(table->GetCellSpacing(), 2);
  EXPECT_EQ(table->GetCellPadding(), 3);
  EXPECT_FALSE(table->HasBorders());
  table->AddRow(tag("tr"));
  Box* a = addCell(*table, 40);
  Box* b = addCell(*table, 60);
  table->Layout(500);
  EXPECT_EQ(table->GetSlotVerticalAlignment(0, 0), 8);
  EXPECT_EQ(table->GetWidth(), (40 + 6) + (60 + 6) + 3 * 2);
  EXPECT_EQ(a->GetPosX(), 2);
  EXPECT_EQ(b->GetPosX(), 2 + 46 + 2);
  EXPECT_EQ(table->GetHeight(), 2 + 16 + 2);
  table->Layout(80);  // narrower than the content: the minimum widths win
  EXPECT_EQ(table->GetWidth(), 46 + 66 + 6);
}

TEST(NuboTableCell, EmptyTableAndRowsWithoutCells) {
  Box page;
  NuboHtmlTableCell* table = new NuboHtmlTableCell(&page, tag("table"));
  table->SetWidthFloat(0, Box::kUnitsPixels);
  table->AddRow(tag("tr"));
  table->Layout(300);
  EXPECT_EQ(table->GetRowCount(), 0);
  EXPECT_EQ(table->GetColumnCount(), 0);
  EXPECT_EQ(table->GetWidth(), 2);
  EXPECT_EQ(table->GetHeight(), 2);

  NuboHtmlTableCell* noRow = new NuboHtmlTableCell(&page, tag("table"));
  addCell(*noRow, 10);  // a cell before any tr opens row 0
  EXPECT_EQ(noRow->GetRowCount(), 1);
  EXPECT_EQ(noRow->GetSlotState(0, 0), 1);
}

TEST(NuboTableCell, SpansAreReadClampedAndCovered) {
  Box page;
  NuboHtmlTableCell* table = new NuboHtmlTableCell(&page, tag("table"));
  table->AddRow(tag("tr"));
  addCell(*table, 10, {{"colspan", "0"}, {"rowspan", "-3"}});
  addCell(*table, 10, {{"rowspan", "2"}});
  addCell(*table, 10, {{"colspan", "2px"}});
  EXPECT_EQ(table->GetColumnCount(), 4);
  table->AddRow(tag("tr"));
  addCell(*table, 10);
  addCell(*table, 10);  // skips the slot covered by the rowspan above
  EXPECT_EQ(table->GetSlotState(1, 0), 1);
  EXPECT_EQ(table->GetSlotState(1, 1), 0);
  EXPECT_EQ(table->GetSlotState(1, 2), 1);
  EXPECT_EQ(table->GetSlotState(0, 3), 0);
  // Row 1 holds slots only up to its last cell; past them all is free.
  EXPECT_EQ(table->GetSlotState(1, 3), 2);
  EXPECT_EQ(table->GetSlotsHeld(), 4u + 3u);

  // Spans far beyond the grid are clamped, not allocated.
  table->AddRow(tag("tr"));
  addCell(*table, 10, {{"colspan", "2000000000"}, {"rowspan", "2000000000"}});
  EXPECT_EQ(table->GetColumnCount(), NuboHtmlTableCell::kMaxSpan);
  EXPECT_EQ(table->GetRowCount(), 2 + NuboHtmlTableCell::kMaxSpan);
  table->SetWidthFloat(-300, Box::kUnitsPercent);
  table->Layout(800);
  EXPECT_EQ(table->GetWidthValue(), -100);
  EXPECT_GE(table->GetWidth(), 0);
}

// A table has at most kMaxColumns columns: a COLSPAN is cut at the last
// column, and a cell that finds no free slot lies over the last column,
// where it is measured, laid out and placed like the cell it lies over.
TEST(NuboTableCell, ColumnsAreBounded) {
  const int last = NuboHtmlTableCell::kMaxColumns - 1;
  Box page;
  NuboHtmlTableCell* table = new NuboHtmlTableCell(&page, tag("table"));
  table->SetWidthFloat(0, Box::kUnitsPixels);
  table->AddRow(tag("tr"));
  addCell(*table, 10, {{"colspan", std::to_string(last)}});
  Box* under = addCell(*table, 20, {{"colspan", "5"}});
  Box* over = addCell(*table, 40);
  EXPECT_EQ(table->GetColumnCount(), last + 1);
  table->AddRow(tag("tr"));
  Box* below = addCell(*table, 10);
  table->Layout(800);
  EXPECT_EQ(table->GetColumnCount(), last + 1);
  EXPECT_EQ(table->GetColumnMinWidth(last), 40 + 2 * 3);
  EXPECT_EQ(under->GetPosX(), table->GetColumnLeft(last));
  EXPECT_EQ(over->GetPosX(), table->GetColumnLeft(last));
  EXPECT_EQ(over->GetPosY(), under->GetPosY());
  EXPECT_EQ(over->GetWidth(), under->GetWidth());
  EXPECT_EQ(below->GetPosY(), 2 + 16 + 2);
}

// A ROWSPAN is cut to the rows the table has once they are all known, at its
// first layout: the rows grown only to hold the span go, and with them the
// spacing they added.
TEST(NuboTableCell, RowSpansEndWithTheRows) {
  Box page;
  auto twoRows = [&](const std::string& span) {
    NuboHtmlTableCell* table = new NuboHtmlTableCell(&page, tag("table"));
    table->SetWidthFloat(0, Box::kUnitsPixels);
    table->AddRow(tag("tr"));
    addCell(*table, 10, {{"rowspan", span}});
    addCell(*table, 10);
    table->AddRow(tag("tr"));
    addCell(*table, 10);
    return table;
  };
  NuboHtmlTableCell* spanTwo = twoRows("2");
  NuboHtmlTableCell* spanMany = twoRows("900");
  EXPECT_EQ(spanMany->GetRowCount(), 900);
  spanTwo->Layout(400);
  spanMany->Layout(400);
  EXPECT_EQ(spanMany->GetRowCount(), 2);
  EXPECT_EQ(spanMany->GetHeight(), spanTwo->GetHeight());
  EXPECT_EQ(spanMany->GetHeight(), 2 + 2 * (16 + 2));
}

TEST(NuboTableCell, PercentageAndFixedColumns) {
  Box page;
  NuboHtmlTableCell* table = new NuboHtmlTableCell(&page, tag("table", {{"cellspacing", "0"}}));
  table->SetWidthFloat(400, Box::kUnitsPixels);
  table->AddRow(tag("tr"));
  Box* fixed = addCell(*table, 10, {{"width", "100"}});
  Box* percent = addCell(*table, 10, {{"width", "30%"}});
  addCell(*table, 10);
  table->Layout(800);
  EXPECT_EQ(table->GetColumnWidth(0), 100);
  EXPECT_EQ(table->GetColumnWidth(1), 90);  // 30 percent of the 300 left after the fixed column
  EXPECT_EQ(table->GetColumnWidth(2), 210);
  EXPECT_EQ(fixed->GetWidthUnits(), Box::kUnitsPixels);
  EXPECT_EQ(percent->GetWidthValue(), 100);
  EXPECT_EQ(percent->GetWidthUnits(), Box::kUnitsPercent);

  NuboHtmlTableCell* over = new NuboHtmlTableCell(&page, tag("table"));
  over->SetWidthFloat(0, Box::kUnitsPixels);
  over->AddRow(tag("tr"));
  addCell(*over, 10, {{"width", "60%"}});
  addCell(*over, 10, {{"width", "50%"}});
  over->Layout(500);
  EXPECT_EQ(over->GetMaxWidth(), 16777215 + 3 * 2);
  EXPECT_EQ(over->GetWidth(), 500 - 3 * 2);
}

TEST(NuboTableCell, BordersBackgroundsAndAlignment) {
  Box page;
  NuboHtmlTableCell* table = new NuboHtmlTableCell(
      &page, tag("table", {{"border", "1"}, {"bgcolor", "silver"}, {"valign", "center"}}));
  table->AddRow(tag("tr", {{"valign", "top"}, {"bgcolor", "navy"}}));
  Box* top = addCell(*table, 10);
  Box* own = addCell(*table, 10, {{"valign", "bottom"}, {"bgcolor", "red"}});
  table->AddRow(tag("tr"));
  Box* centred = addCell(*table, 10);
  EXPECT_TRUE(table->HasBorders());
  EXPECT_EQ(table->GetBorderColour(0, 0), wxColour(197, 194, 197));
  EXPECT_EQ(table->GetBorderStyle(0), 2);
  EXPECT_EQ(top->GetBorderColour(0, 0), wxColour(98, 97, 98));
  EXPECT_EQ(top->GetBorderWidth(3), 1);
  EXPECT_EQ(table->GetBackgroundColour(), wxColour(192, 192, 192));
  EXPECT_EQ(top->GetBackgroundColour(), wxColour(0, 0, 128));
  EXPECT_EQ(own->GetBackgroundColour(), *wxRED);
  EXPECT_EQ(centred->GetBackgroundColour(), wxColour(192, 192, 192));
  EXPECT_EQ(table->GetSlotVerticalAlignment(0, 0), 4);
  EXPECT_EQ(table->GetSlotVerticalAlignment(0, 1), 8);
  EXPECT_EQ(table->GetSlotVerticalAlignment(1, 0), 1);
  EXPECT_EQ(top->GetIndent(Box::kLeft), 3);
  EXPECT_EQ(top->GetIndent(Box::kBottom), 3);

  NuboHtmlTableCell* plain = new NuboHtmlTableCell(&page, tag("table", {{"border", "0"}}));
  EXPECT_FALSE(plain->HasBorders());
  NuboHtmlTableCell* odd = new NuboHtmlTableCell(&page, tag("table", {{"border", "thick"}, {"cellpadding", "x"}}));
  EXPECT_FALSE(odd->HasBorders());
  EXPECT_EQ(odd->GetCellPadding(), 3);
  // A negative gap or padding would fold the cells over each other: absent.
  NuboHtmlTableCell* negative =
      new NuboHtmlTableCell(&page, tag("table", {{"cellspacing", "-100"}, {"cellpadding", "-50"}}));
  EXPECT_EQ(negative->GetCellSpacing(), 2);
  EXPECT_EQ(negative->GetCellPadding(), 3);
}

TEST(NuboTableCell, ColumnsAreMeasuredOnce) {
  Box page;
  NuboHtmlTableCell* table = new NuboHtmlTableCell(&page, tag("table"));
  table->SetWidthFloat(100, Box::kUnitsPercent);
  table->AddRow(tag("tr"));
  Box* cell = addCell(*table, 50);
  table->Layout(300);
  const int measured = table->GetColumnMaxWidth(0);
  cell->InsertCell(new TestBox("y", 500, 10));
  table->Layout(600);
  EXPECT_EQ(table->GetColumnMaxWidth(0), measured);
}

// A thousand rows lay out in linear time: well under a second even in a
// sanitizer build.
TEST(NuboTableCell, ThousandRows) {
  Box page;
  NuboHtmlTableCell* table = new NuboHtmlTableCell(&page, tag("table"));
  table->SetWidthFloat(0, Box::kUnitsPixels);
  for (int r = 0; r < 1000; ++r) {
    table->AddRow(tag("tr"));
    for (int c = 0; c < 3; ++c) addCell(*table, 10 + c);
  }
  auto start = std::chrono::steady_clock::now();
  table->Layout(600);
  table->Layout(500);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(table->GetRowCount(), 1000);
  EXPECT_EQ(table->GetHeight(), 2 + 1000 * (16 + 2));
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 2000);
}

}  // namespace
