/*
 * Draws containers into memory bitmaps to check how the selection state moves along the children
 * and how a background image repeats. The last test draws nothing and checks which indents are
 * removed at the outer edges of a page.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "cell_test_util.h"
#include "colour_printing.h"
#include "nubo_container_cell.h"

namespace {

typedef NuboHtmlContainerCell Box;

// Records the selection state each time it is drawn.
struct StateProbe : TestBox {
  StateProbe(const char* name, int y) : TestBox(name, 10, 10, 0, y) {}
  void Draw(wxDC&, int, int, int, int, NuboHtmlRenderingInfo& info) override { states.push_back(info.selectionState); }
  // -1 is a mark of the probe's own for a cell drawn as invisible, kept apart from the selection
  // states.
  void DrawInvisible(wxDC&, int, int, NuboHtmlRenderingInfo&) override { states.push_back(-1); }
  std::vector<int> states;
};

TEST(NuboContainerDraw, SelectionStateFollowsTheWalk) {
  TestContainer root(nullptr, 100, 100);
  StateProbe* first = new StateProbe("first", 0);
  StateProbe* inside = new StateProbe("inside", 40);
  StateProbe* last = new StateProbe("last", 50);
  StateProbe* after = new StateProbe("after", 60);
  for (NuboHtmlCell* c : std::vector<NuboHtmlCell*>{first, inside, last, after}) root.InsertCell(c);
  NuboHtmlSelection selection;
  selection.Set(first, last);
  NuboHtmlRenderingInfo info;
  info.selection = &selection;
  wxBitmap bitmap(10, 10);
  wxMemoryDC dc(bitmap);
  // The band runs from 30 to 100 and first ends at 10. Its invisible drawing still has to switch
  // the selection on, or inside would see 0. The state is 2 when last is drawn and 0 again for
  // after.
  root.Draw(dc, 0, 0, 30, 100, info);  // the first selected cell lies above the view
  EXPECT_EQ(first->states, std::vector<int>{-1});
  EXPECT_EQ(inside->states, std::vector<int>{1});
  EXPECT_EQ(last->states, std::vector<int>{2});
  EXPECT_EQ(after->states, std::vector<int>{0});
}

TEST(NuboContainerDraw, BackgroundImageTiles) {
  Box box;
  // The box has no children to give it a height, so it needs a fixed one for the image to fill.
  box.SetFixedHeight(20);
  wxImage tile(4, 4);
  tile.SetRGB(wxRect(0, 0, 4, 4), 0, 0, 255);
  // Paints over the left half of the blue tile, leaving columns 0 and 1 red and 2 and 3 blue.
  tile.SetRGB(wxRect(0, 0, 2, 4), 255, 0, 0);
  box.SetBackgroundImage(wxBitmap(tile), 3);
  box.Layout(12);
  wxBitmap bitmap(12, 20, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  NuboHtmlRenderingInfo info;
  box.Draw(dc, 0, 0, 0, 20, info);
  // The bitmap has to be released by the DC before its pixels are read.
  dc.SelectObject(wxNullBitmap);
  wxImage painted = bitmap.ConvertToImage();
  EXPECT_EQ(PixelAt(painted, 0, 0), *wxRED);
  EXPECT_EQ(PixelAt(painted, 3, 0), *wxBLUE);
  // The tile repeats every 4 pixels: column 8 is column 0 of the third copy, and column 11 is its
  // column 3.
  EXPECT_EQ(PixelAt(painted, 8, 17), *wxRED);
  EXPECT_EQ(PixelAt(painted, 11, 19), *wxBLUE);
}

TEST(NuboContainerDraw, TrimVerticalSpacing) {
  Box root;
  root.SetIndent(10, Box::kTop | Box::kBottom);
  Box* empty = new Box(&root);  // only zero-size leaves: trimmed, walk goes on
  empty->SetIndent(5, Box::kTop | Box::kBottom);
  empty->InsertCell(new TestBox("zero", 0, 0));
  Box* text = new Box(&root);
  text->SetIndent(7, Box::kTop | Box::kBottom);
  text->InsertCell(new TestBox("t", 10, 10));
  Box* middle = new Box(&root);
  middle->SetIndent(9, Box::kTop | Box::kBottom);
  middle->InsertCell(new TestBox("m", 10, 10));
  // Each walk clears the indents it meets from its end and stops at the first box with visible
  // content, so that box's far side and what lies beyond keep theirs.
  root.TrimVerticalSpacing(true, true);
  EXPECT_EQ(root.GetIndent(Box::kTop), 0);
  EXPECT_EQ(root.GetIndent(Box::kBottom), 0);
  EXPECT_EQ(empty->GetIndent(Box::kTop), 0);
  EXPECT_EQ(empty->GetIndent(Box::kBottom), 0);
  EXPECT_EQ(text->GetIndent(Box::kTop), 0);     // the walk from the top stops here
  EXPECT_EQ(text->GetIndent(Box::kBottom), 7);
  EXPECT_EQ(middle->GetIndent(Box::kTop), 9);   // the walk from the bottom stops here
  EXPECT_EQ(middle->GetIndent(Box::kBottom), 0);
}

}  // namespace
