/*
 * Lays out containers filled with words of known width and checks the resulting positions, sizes
 * and line breaks by plain arithmetic. Words are 10 high, so a y of 10 means the second line.
 * Since Layout keeps its result for an unchanged width, the tests change the width or a setting
 * when they want new positions. The last test draws the result to check cells above the visible
 * band.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "cell_test_util.h"
#include "colour_printing.h"
#include "nubo_container_cell.h"
#include "nubo_small_cells.h"
#include "page_dump.h"

namespace {

typedef NuboHtmlContainerCell Box;

// The box takes ownership of the new word. The returned pointer is for looking at its position
// after a layout.
TestBox* word(Box& box, const char* name, int width, bool blank = false) {
  TestWord* w = new TestWord(name, width, blank);
  box.InsertCell(w);
  return w;
}

TEST(NuboContainerLayout, WidthsAndIndents) {
  struct Case {
    int value, units, offered, width;
  };
  // A negative width is what to leave free of the room offered: 300 - 20 = 280 in pixels, and 300
  // less 20 percent, 60, gives 240.
  for (const Case& c : {Case{-20, 1, 300, 280}, Case{-20, 2, 300, 240}, Case{50, 2, 300, 150}, Case{120, 1, 300, 120}}) {
    Box box;
    box.SetWidthFloat(c.value, c.units);
    box.Layout(c.offered);
    EXPECT_EQ(box.GetWidth(), c.width) << c.value << " " << c.units;
  }
  Box box;
  box.SetIndent(10, Box::kLeft, Box::kUnitsPercent);
  TestBox* w = word(box, "a", 30);
  box.Layout(400);
  // 10 percent of the 400 offered, worked out at layout time.
  EXPECT_EQ(w->GetPosX(), 40);
  // Offered no room, a box still lays its content out, one piece a line,
  // and is as wide as its widest piece and its indents; -1 is no mark.
  for (int offered : {0, -1, -25}) {
    Box zero;
    zero.SetIndent(5, Box::kLeft);
    TestBox* a = word(zero, "a", 30);
    word(zero, " ", 5, true);
    TestBox* b = word(zero, "b", 20);
    zero.Layout(offered);
    EXPECT_EQ(zero.GetWidth(), 35) << offered;
    EXPECT_EQ(a->GetPosX(), 5);
    EXPECT_EQ(b->GetPosX(), 5);
    EXPECT_GT(b->GetPosY(), a->GetPosY());
  }
}

TEST(NuboContainerLayout, CacheAndInvalidation) {
  Box box;
  TestBox* w = word(box, "a", 30);
  box.Layout(200);
  // Moves the word by hand as a marker: a layout that really ran would put it back at 0.
  w->SetPos(99, 99);
  box.Layout(200);  // cached: nothing moves
  EXPECT_EQ(w->GetPosX(), 99);
  box.SetAlignHor(Box::kAlignRight);
  box.Layout(200);
  // Changing the alignment drops the cached layout, so the same width is worked out again: 200 -
  // 30 = 170.
  EXPECT_EQ(w->GetPosX(), 170);
}

TEST(NuboContainerLayout, LineBreaking) {
  Box box;
  word(box, "a", 60);
  word(box, " ", 5, true);
  word(box, "b", 60);
  TestBox* blank = word(box, " ", 5, true);
  TestBox* c = word(box, "c", 60);
  // 60 + 5 + 60 + 5 is exactly 130, so a line may fill the box to its edge. At 126 the second
  // blank no longer fits and moves down.
  box.Layout(130);
  EXPECT_EQ(std::string(DumpCellTree(&box)),
            "NuboHtmlContainerCell 0,0 130x20\n"
            "  TestWord 0,0 60x10 \"a\"\n"
            "  TestWord 60,0 5x10 \" \"\n"
            "  TestWord 65,0 60x10 \"b\"\n"
            "  TestWord 125,0 5x10 \" \"\n"
            "  TestWord 0,10 60x10 \"c\"\n");
  EXPECT_TRUE(blank->IsShown());
  box.Layout(126);  // the blank now starts the second line: hidden
  EXPECT_FALSE(blank->IsShown());
  EXPECT_EQ(c->GetPosX(), 0);
  // The widest the content could be on one line: three words of 60 and two blanks of 5.
  EXPECT_EQ(box.GetMaxWidth(), 190);  // the hidden blank still counts

  Box nowrap;
  nowrap.SetWhiteSpace(NuboHtmlCell::kWhiteSpaceNowrap);
  word(nowrap, "a", 60);
  nowrap.InsertCell(new NuboHtmlLineBreakCell(10));
  TestBox* after = word(nowrap, "b", 60);
  // Nowrap holds against both the width of 50 and the line break cell, so b follows a directly at
  // 60.
  nowrap.Layout(50);
  EXPECT_EQ(after->GetPosY(), 0);
  EXPECT_EQ(after->GetPosX(), 60);

  Box forced;
  word(forced, "a", 10);
  forced.InsertCell(new NuboHtmlLineBreakCell(10));
  TestBox* next = word(forced, "b", 10);
  forced.Layout(500);
  EXPECT_EQ(next->GetPosY(), 10);

  // A piece wider than the box stands on the line the forced break began:
  // no line is broken before its first piece.
  Box wide;
  word(wide, "a", 10);
  wide.InsertCell(new NuboHtmlLineBreakCell(10));
  // A cell of no size between the break and the long word must not count as a first piece, or b
  // would be pushed to a third line and the height would be 30.
  wide.InsertCell(new TestBox("colour", 0, 0));
  TestBox* longWord = word(wide, "b", 80);
  wide.Layout(50);
  EXPECT_EQ(longWord->GetPosY(), 10);
  EXPECT_EQ(wide.GetHeight(), 20);
}

TEST(NuboContainerLayout, JustificationAndTextIndent) {
  Box box;
  box.SetAlignHor(Box::kAlignJustify);
  TestBox* a = word(box, "a", 30);
  word(box, " ", 5, true);
  TestBox* b = word(box, "b", 30);
  word(box, " ", 5, true);
  word(box, "c", 30);
  TestBox* last = word(box, " ", 5, true);
  TestBox* d = word(box, "d", 80);
  // The first line holds three words and three blanks, 105 in all, which leaves 5 to share out
  // over the blanks.
  box.Layout(110);
  EXPECT_EQ(a->GetPosX(), 0);
  EXPECT_EQ(last->GetPosX() + 5, 110);  // the last break opportunity takes the whole gap
  EXPECT_GT(b->GetPosX(), 35);
  EXPECT_EQ(d->GetPosX(), 0);  // the last line stays left

  Box single;
  single.SetAlignHor(Box::kAlignJustify);
  TestBox* only = word(single, "a", 30);
  single.InsertCell(new NuboHtmlLineBreakCell(10));
  word(single, "b", 30);
  single.Layout(200);
  // A line of one word has no blank to stretch, so it stays at the left although a forced break
  // ends it.
  EXPECT_EQ(only->GetPosX(), 0);

  Box indented;
  indented.SetTextIndent(20);
  TestBox* first = word(indented, "a", 50);
  word(indented, " ", 5, true);
  TestBox* second = word(indented, "b", 50);
  indented.Layout(100);
  EXPECT_EQ(first->GetPosX(), 20);
  EXPECT_EQ(second->GetPosX(), 0);  // 20 + 55 + 50 > 100
  EXPECT_EQ(second->GetPosY(), 10);
}

TEST(NuboContainerLayout, MinimumHeightAndVerticalCentring) {
  Box box;
  box.SetMinHeight(100, Box::kAlignMiddle);
  // -1 means no fixed height, so the minimum of 100 applies. The content is 60 high, and half of
  // the remaining 40 goes above it.
  box.SetFixedHeight(-1);
  TestBox* tall = new TestBox("t", 10, 60);
  box.InsertCell(tall);
  box.Layout(200);
  EXPECT_EQ(box.GetHeight(), 100);
  EXPECT_EQ(tall->GetPosY(), 20);

  Box fixed;
  fixed.SetFixedHeight(5);
  word(fixed, "a", 10);
  fixed.Layout(100);
  // A fixed height wins over the content, even when the word is taller.
  EXPECT_EQ(fixed.GetHeight(), 5);
}

// A colour switch above the visible band still colours the text below it.
TEST(NuboContainerLayout, DrawingOutsideTheViewBand) {
  Box root;
  TestBox* spacer = new TestBox("spacer", 10, 100);
  root.InsertCell(spacer);
  root.InsertCell(new NuboHtmlLineBreakCell(2));
  root.InsertCell(new NuboHtmlColourCell(*wxRED, NuboHtmlColourCell::kForeground));
  root.InsertCell(new NuboHtmlLineBreakCell(2));
  struct Probe : TestBox {
    Probe() : TestBox("probe", 10, 10) {}
    void Draw(wxDC& dc, int, int, int, int, NuboHtmlRenderingInfo&) override { seen = dc.GetTextForeground(); }
    wxColour seen;
  }* probe = new Probe;
  root.InsertCell(probe);
  root.Layout(100);
  ASSERT_GT(probe->GetPosY(), 100);
  wxBitmap bitmap(100, 200);
  wxMemoryDC dc(bitmap);
  NuboHtmlRenderingInfo info;
  // Starts from black, so the red the probe sees can only come from the colour cell.
  dc.SetTextForeground(*wxBLACK);
  // The band begins at the probe itself, which puts the colour cell above it. The walk must still
  // visit that cell, and the colour has to reach both the DC and the rendering info.
  root.Draw(dc, 0, 0, probe->GetPosY(), probe->GetPosY() + 20, info);
  EXPECT_EQ(probe->seen, *wxRED);
  EXPECT_EQ(info.textColour, *wxRED);
}

}  // namespace
