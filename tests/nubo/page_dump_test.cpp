/*
 * Puts two blocks into a root by hand, paints them and compares the tree's geometry and single
 * pixels with expected values. PaintPage also lays the tree out, so it must run before
 * DumpCellTree reads the positions.
 */
#include <gtest/gtest.h>

#include "colour_printing.h"
#include "nubo_container_cell.h"
#include "page_dump.h"

namespace {

typedef NuboHtmlContainerCell Box;

TEST(NuboPageDump, DumpAndPaintOfBlocks) {
  Box root;
  root.SetIndent(10, Box::kLeft);
  Box* band = new Box(&root);
  band->SetBackgroundColour(*wxRED);
  band->SetFixedHeight(20);
  Box* framed = new Box(&root);
  // The indent leaves 190 of 200, and half of that is 95. The block thus covers x 10 to 104 and y
  // 20 to 49, where the border pixels are probed.
  framed->SetWidthFloat(50, Box::kUnitsPercent);
  framed->SetFixedHeight(30);
  framed->SetBackgroundColour(*wxGREEN);
  framed->SetBorder(*wxBLUE, 1);

  wxImage page = PaintPage(&root, 200);
  EXPECT_EQ(DumpCellTree(&root),
            "NuboHtmlContainerCell 0,0 200x50\n"
            "  NuboHtmlContainerCell 10,0 190x20\n"
            "  NuboHtmlContainerCell 10,20 95x30\n");
  ASSERT_EQ(page.GetWidth(), 200);
  ASSERT_EQ(page.GetHeight(), 50);
  auto pixel = [&](int x, int y) { return PixelAt(page, x, y); };
  EXPECT_EQ(pixel(5, 10), *wxWHITE);    // the indent
  EXPECT_EQ(pixel(50, 10), *wxRED);
  EXPECT_EQ(pixel(50, 35), *wxGREEN);
  EXPECT_PRED2(NearColour, pixel(10, 20), *wxBLUE);    // top-left corner of the border
  EXPECT_EQ(pixel(104, 35), *wxBLUE);   // right side
  EXPECT_EQ(pixel(50, 49), *wxBLUE);    // bottom side
  EXPECT_EQ(pixel(150, 35), *wxWHITE);  // beside the half-width block
}

}  // namespace
