/*
 * Checks the settings a container keeps for itself and the upkeep of its child chain. The
 * attribute tests build a tag from a map, hand it to a setter and read the result back, which pins
 * down how missing, unreadable and scaled values are treated. The later tests show that setters
 * drop the cached layout and that the first and last child pointers stay in step with the chain
 * while cells are added and deleted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cell_test_util.h"
#include "nubo_container_cell.h"
#include "colour_printing.h"
#include "nubo_html_tag.h"

namespace {

typedef NuboHtmlContainerCell Box;

NuboHtmlTag tag(const NuboAttributeMap& attributes) { return NuboHtmlTag("p", attributes); }

struct Indents {
  int top, right, bottom, left, textIndent;
  std::string style;
};

// Runs one tag through SetMarginsAndPaddings on a fresh box and gathers what it left there. The
// style text starts non-empty to show that the call appends to it and keeps what was there.
Indents marginsOf(const std::string& name, const NuboAttributeMap& attributes, int defaultTop) {
  Box box;
  wxString style = "color : red;";
  box.SetMarginsAndPaddings(name, NuboHtmlTag(name, attributes), style, defaultTop);
  return Indents{box.GetIndent(Box::kTop),    box.GetIndent(Box::kRight), box.GetIndent(Box::kBottom),
                 box.GetIndent(Box::kLeft),   box.GetTextIndent(),        style.ToStdString()};
}

TEST(NuboContainerBox, MarginsAndPaddings) {
  struct Case {
    std::string name;
    NuboAttributeMap attributes;
    Indents expected;
  };
  // An indent is margin plus padding. With a default top of 10, h1 gets 10 + 3 = 13 above, 12 + 3
  // = 15 below and 36 + 3 = 39 on the left, half an inch being 36 pixels. The general margin of 5
  // beats margin_top of 20. An unreadable margin counts as 0 and is still written to the style.
  // Defaults that no attribute asked for stay out of the style.
  const std::vector<Case> cases = {
      {"h2", {}, {10, 0, 12, 0, 0, ""}},
      {"p", {}, {10, 0, 0, 0, 0, ""}},
      {"div", {}, {0, 0, 0, 0, 0, ""}},
      {"td", {}, {0, 0, 0, 0, 0, ""}},
      {"div", {{"margin", "5"}, {"margin_top", "20"}}, {5, 5, 5, 5, 0, "margin : 5px;"}},
      {"h1",
       {{"margin_left", "0.5in"}, {"padding", "3px"}, {"text_indent", "20"}},
       {13, 3, 15, 39, 20, "margin-left : 36px;padding : 3px;text-indent : 20px;"}},
      {"div",
       {{"margin_top", "2"}, {"margin_bottom", "wide"}, {"padding_right", "4"}, {"padding_top", "1"}},
       {3, 4, 0, 0, 0, "margin-top : 2px;margin-bottom : 0px;padding-top : 1px;padding-right : 4px;"}},
  };
  for (const Case& c : cases) {
    Indents got = marginsOf(c.name, c.attributes, 10);
    EXPECT_EQ(got.top, c.expected.top) << c.name;
    EXPECT_EQ(got.right, c.expected.right) << c.name;
    EXPECT_EQ(got.bottom, c.expected.bottom) << c.name;
    EXPECT_EQ(got.left, c.expected.left) << c.name;
    EXPECT_EQ(got.textIndent, c.expected.textIndent) << c.name;
    EXPECT_EQ(got.style, "color : red;" + c.expected.style) << c.name;
  }
}

TEST(NuboContainerBox, HorizontalAndVerticalAlignment) {
  struct Case {
    NuboAttributeMap attributes;
    int before, after;
  };
  // The starting value tells a reset from no change: the unknown word "middle" leaves 2 alone,
  // while a missing attribute resets 2 to 0. An align that is present but empty hides text_align,
  // so that case ends at 0 as well.
  for (const Case& c : std::vector<Case>{{{{"align", "center"}}, 0, 1},
                                         {{{"align", "Center"}}, 0, 1},
                                         {{{"align", "right"}}, 0, 2},
                                         {{{"align", "justify"}}, 0, 16},
                                         {{{"align", "left"}}, 2, 0},
                                         {{{"align", "middle"}}, 2, 2},
                                         {{{"text_align", "right"}}, 0, 2},
                                         {{{"align", ""}, {"text_align", "right"}}, 2, 0},
                                         {{}, 2, 0}}) {
    Box box;
    box.SetAlignHor(c.before);
    box.SetAlignHor(tag(c.attributes));
    EXPECT_EQ(box.GetAlignHor(), c.after);
  }
  struct VCase {
    NuboAttributeMap attributes;
    int align;
  };
  for (const VCase& c : std::vector<VCase>{{{{"valign", "center"}}, 1},
                                           {{{"valign", "top"}}, 4},
                                           {{{"valign", "bottom"}}, 8},
                                           {{{"valign", "baseline"}}, 8},
                                           {{{"vertical_align", "top"}}, 4},
                                           {{}, 8}}) {
    Box box;
    // Starts from 4 so that the 8 expected without an attribute must have been set by the call.
    box.SetAlignVer(4);
    box.SetAlignVer(tag(c.attributes));
    EXPECT_EQ(box.GetAlignVer(), c.align);
  }
}

TEST(NuboContainerBox, WidthHeightAndDirection) {
  struct Case {
    std::string width;
    double scale;
    int value, units;
  };
  // Pixel widths are multiplied by the scale, 200 at 2.0 giving 400, but percentages are not. A
  // negative width keeps its sign. Text that cannot be read, including a unit such as pt, falls
  // back to 100 percent.
  for (const Case& c : std::vector<Case>{{"50%", 2.0, 50, 2},
                                         {"200", 2.0, 400, 1},
                                         {"200px", 1.5, 300, 1},
                                         {"1in", 1.0, 72, 1},
                                         {"-20", 1.0, -20, 1},
                                         {"wide", 1.0, 100, 2},
                                         {"10pt", 1.0, 100, 2}}) {
    Box box;
    box.SetWidthFloat(tag({{"width", c.width}}), c.scale);
    EXPECT_EQ(box.GetWidthValue(), c.value) << c.width;
    EXPECT_EQ(box.GetWidthUnits(), c.units) << c.width;
  }
  Box box;
  // -1 stands for no fixed height.
  EXPECT_EQ(box.GetFixedHeight(), -1);
  box.SetHeight(tag({{"height", "30"}}), 2.0);
  EXPECT_EQ(box.GetFixedHeight(), 60);
  box.SetHeight(tag({{"height", "tall"}}), 2.0);
  // An unreadable height keeps the earlier 60, unlike an unreadable width, which falls back to its
  // default.
  EXPECT_EQ(box.GetFixedHeight(), 60);
  box.SetDirection(tag({{"direction", "rtl"}}));
  EXPECT_EQ(box.GetDirection(), 1);
  box.SetDirection(tag({{"direction", "ltr"}}));
  EXPECT_EQ(box.GetDirection(), 0);
  box.SetDirection(tag({{"direction", "rtl"}}));
  box.SetDirection(tag({}));
  // A tag without a direction puts the box back to 0 instead of keeping rtl.
  EXPECT_EQ(box.GetDirection(), 0);
}

TEST(NuboContainerBox, Indents) {
  Box box;
  box.SetIndent(7, Box::kLeft | Box::kBottom);
  box.SetIndent(10, Box::kTop, Box::kUnitsPercent);
  EXPECT_EQ(box.GetIndent(Box::kLeft | Box::kRight), 7);
  EXPECT_EQ(box.GetIndent(Box::kBottom), 7);
  EXPECT_EQ(box.GetIndent(Box::kRight), 0);
  // A percentage is stored as a negative number, 10 percent as -10, so a caller has to look at the
  // units or the sign before adding an indent to pixels.
  EXPECT_EQ(box.GetIndent(Box::kTop), -10);
  EXPECT_EQ(box.GetIndentUnits(Box::kTop), Box::kUnitsPercent);
  EXPECT_EQ(box.GetIndentUnits(Box::kLeft), Box::kUnitsPixels);
  // -1 answers a mask that names no side.
  EXPECT_EQ(box.GetIndent(0), -1);
}

TEST(NuboContainerBox, BackgroundAndBorders) {
  Box box;
  EXPECT_FALSE(box.GetBackgroundColour().IsOk());
  box.SetBackgroundColour(wxColour(1, 2, 3));
  EXPECT_EQ(box.GetBackgroundColour(), wxColour(1, 2, 3));
  // An invalid colour means no background, so setting one takes the background away.
  box.SetBackgroundColour(wxColour());
  EXPECT_FALSE(box.GetBackgroundColour().IsOk());

  // Style 0 draws nothing, so a width of 2 alone does not make a border.
  box.SetBorderSide(Box::kBorderTop, 0, 2, *wxRED, wxColour());
  EXPECT_FALSE(box.HasBorder());
  box.SetBorderSide(Box::kBorderRight, 2, 3, wxColour(30, 150, 200), wxColour());
  EXPECT_TRUE(box.HasBorder());
  // Without a valid second colour, style 2 derives one by brightening the first by a third: 30
  // becomes 40, 150 becomes 200, and 200 would pass 255 and is capped there.
  EXPECT_EQ(box.GetBorderColour(Box::kBorderRight, 1), wxColour(40, 200, 255));
  EXPECT_EQ(box.GetBorderWidth(Box::kBorderRight), 3);
  box.SetBorderSide(Box::kBorderLeft, 2, 1, *wxRED, *wxBLUE);
  EXPECT_EQ(box.GetBorderColour(Box::kBorderLeft, 1), *wxBLUE);
  box.SetBorderSide(Box::kBorderBottom, 1, 1, *wxGREEN, *wxBLUE);
  // Style 1 uses a single colour, so the blue passed as the second is not returned.
  EXPECT_EQ(box.GetBorderColour(Box::kBorderBottom, 1), *wxGREEN);

  Box framed;
  framed.SetBorder(*wxBLACK, 2);
  EXPECT_TRUE(framed.HasBorder());
  for (int side = 0; side < 4; ++side) {
    EXPECT_EQ(framed.GetBorderStyle(side), 1);
    EXPECT_EQ(framed.GetBorderWidth(side), 2);
    EXPECT_EQ(framed.GetBorderColour(side, 1), *wxBLACK);
  }
  Box none;
  none.SetBorder(*wxBLACK, 1, 0);
  EXPECT_TRUE(none.HasBorder());
}

TEST(NuboContainerBox, ChildrenAndLayoutInvalidation) {
  Box root;
  EXPECT_EQ(root.GetWidthValue(), 100);
  EXPECT_EQ(root.GetWidthUnits(), 2);
  EXPECT_EQ(root.GetAlignVer(), 8);
  Box* first = new Box(&root);
  EXPECT_EQ(root.GetFirstChild(), first);
  EXPECT_EQ(first->GetParent(), &root);
  // A chain of siblings is appended whole.
  TestBox* a = new TestBox("a", 1, 1);
  TestBox* b = new TestBox("b", 1, 1);
  a->SetNext(b);
  root.InsertCell(a);
  EXPECT_EQ(first->GetNext(), a);
  EXPECT_EQ(b->GetParent(), &root);
  // The last child has to become b, the end of the chain, and not a, the cell that was passed in.
  EXPECT_EQ(root.GetLastLeaf(), b);

  root.Layout(300);
  EXPECT_TRUE(root.IsLaidOut());
  EXPECT_EQ(root.GetLastLayoutWidth(), 300);
  wxString style;
  // With no attributes the setters have nothing to read, yet they still have to drop the layout.
  const NuboHtmlTag plain("div", {});
  for (auto change : std::vector<std::function<void()>>{
           [&] { root.InsertCell(new TestBox("c", 1, 1)); }, [&] { root.SetIndent(1, Box::kLeft); },
           [&] { root.SetAlignHor(plain); },                  [&] { root.SetAlignVer(plain); },
           [&] { root.SetWidthFloat(plain, 1.0); },           [&] { root.SetHeight(plain, 1.0); },
           [&] { root.SetDirection(plain); },                 [&] { root.SetMarginsAndPaddings("div", plain, style, 0); },
           [&] { root.DeleteChildAfter(nullptr); }}) {
    // Laid out anew for each change. Otherwise the flag would still be false from the change
    // before, and a setter that forgot to clear it would pass. The deletion comes last because it
    // frees first.
    root.Layout(300);
    change();
    EXPECT_FALSE(root.IsLaidOut());
  }
}

// The chain's names in order, and the last child's name after a slash.
std::string Chain(const Box& box) {
  // The names come from following GetNext and the part after the slash from GetLastChild, so a
  // last pointer out of step with the chain shows up in the text.
  std::string names;
  for (const NuboHtmlCell* c = box.GetFirstChild(); c; c = c->GetNext()) names += c->ToText(nullptr).ToStdString();
  return names + "/" + (box.GetLastChild() ? box.GetLastChild()->ToText(nullptr).ToStdString() : "");
}

TEST(NuboContainerBox, ChildrenTakenOutOfTheChain) {
  Box root;
  TestBox* a = new TestBox("a", 1, 1);
  root.InsertCell(a);
  root.InsertCell(new TestBox("b", 1, 1));
  root.InsertCell(new TestBox("c", 1, 1));
  // The child to delete is named by the one before it, and null stands for the place before the
  // first child.
  root.DeleteChildAfter(a);  // a middle child
  EXPECT_EQ(Chain(root), "ac/c");
  root.DeleteChildAfter(a);  // the last: a cell appended later follows a
  EXPECT_EQ(Chain(root), "a/a");
  root.InsertCell(new TestBox("d", 1, 1));
  EXPECT_EQ(Chain(root), "ad/d");
  root.DeleteChildAfter(nullptr);  // the first
  EXPECT_EQ(Chain(root), "d/d");
  // Emptying the chain has to clear both ends, or the insertion of e would attach to a deleted
  // cell.
  root.DeleteChildAfter(nullptr);
  EXPECT_EQ(Chain(root), "/");
  root.InsertCell(new TestBox("e", 1, 1));
  EXPECT_EQ(Chain(root), "e/e");
}

}  // namespace
