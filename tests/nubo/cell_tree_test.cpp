/*
 * Checks what cells answer about order, position, hits, links and breaks, on small trees whose
 * boxes are set by hand, so no layout runs here. Many tests build a fresh Tree, where an expected
 * coordinate is the sum of the offsets down from the root. Click tests hand the cells a
 * RecordingView and read back what it was told. The closing tests cover link records, selections,
 * event types and the widget id counter, which is shared state and is therefore reset before it is
 * read.
 */
#include <gtest/gtest.h>

#include <wx/settings.h>

#include <memory>

#include "cell_test_util.h"
#include "nubo_container_cell.h"
#include "toolkit_assertions.h"

namespace {

// root
//   a (leaf 10x10 at 0,0)
//   b (container 100x40 at 0,10)
//     c (leaf 30x20 at 0,0)
//     d (leaf 30x20 at 40,0)
//     e (leaf 30x20 at 0,20)
//   f (leaf 10x10 at 0,50)
struct Tree {
  // A container given a parent links itself in at construction, so b must be made between the
  // insertions of a and f to get the document order a, b, f.
  Tree() {
    root.reset(new TestContainer(nullptr, 100, 60));
    a = new TestBox("a", 10, 10, 0, 0);
    root->InsertCell(a);
    b = new TestContainer(root.get(), 100, 40, 0, 10);
    c = new TestBox("c", 30, 20, 0, 0);
    d = new TestBox("d", 30, 20, 40, 0);
    e = new TestBox("e", 30, 20, 0, 20);
    b->InsertCell(c);
    b->InsertCell(d);
    b->InsertCell(e);
    f = new TestBox("f", 10, 10, 0, 50);
    root->InsertCell(f);
  }
  // Owns the whole tree: the raw pointers beside it point into it and are dead once it is gone.
  std::unique_ptr<TestContainer> root;
  NuboHtmlCell *a, *c, *d, *e, *f;
  TestContainer* b;
};

TEST(NuboCellTree, DocumentOrder) {
  Tree t;
  struct Case {
    const NuboHtmlCell* first;
    const NuboHtmlCell* second;
    bool before;
  };
  // IsBefore is not a strict order: a cell counts as before itself, and a container and a cell
  // inside it are each before the other. A sort must not use it as its comparison.
  const Case cases[] = {
      {t.a, t.a, true},  {t.a, t.c, true},   {t.c, t.a, false},       {t.c, t.d, true},
      {t.d, t.c, false}, {t.e, t.f, true},   {t.f, t.e, false},       {t.b, t.c, true},
      {t.c, t.b, true},  {t.root.get(), t.f, true}, {t.f, t.root.get(), true}, {t.a, t.b, true},
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.first->IsBefore(k.second), k.before)
        << k.first->ToText(nullptr) << " before " << k.second->ToText(nullptr);
  // With no common ancestor there is no order, so both directions answer false.
  TestBox stranger("x", 1, 1);
  EXPECT_FALSE(t.a->IsBefore(&stranger));
  EXPECT_FALSE(stranger.IsBefore(t.a));
  EXPECT_EQ(t.e->GetDepth(), 2);
  EXPECT_EQ(t.e->GetRootCell(), t.root.get());
  // e sits at 0,20 in b and b at 0,10 in root, which adds up to 0,30. Given b as the root, the sum
  // stops before b's own offset.
  EXPECT_EQ(t.e->GetAbsPos(), wxPoint(0, 30));
  EXPECT_EQ(t.e->GetAbsPos(t.b), wxPoint(0, 20));
}

TEST(NuboCellTree, FirstAndLastLeafSkipEmptyContainers) {
  Tree t;
  EXPECT_EQ(t.root->GetFirstLeaf(), t.a);
  EXPECT_EQ(t.root->GetLastLeaf(), t.f);
  EXPECT_EQ(t.b->GetLastLeaf(), t.e);
  // The parent takes ownership, so the unnamed container does not leak. The search for the last
  // leaf has to step back over it to reach f.
  new TestContainer(t.root.get());  // an empty last child
  EXPECT_EQ(t.root->GetLastLeaf(), t.f);
  TestContainer lone;
  new TestContainer(&lone);
  EXPECT_EQ(lone.GetFirstLeaf(), nullptr);
  EXPECT_EQ(lone.GetLastLeaf(), nullptr);
  EXPECT_EQ(t.a->GetFirstLeaf(), t.a);
}

TEST(NuboCellTree, FindAsksChildrenInOrder) {
  Tree t;
  wxString name = "d";
  // The name travels as a void pointer that TestBox casts to wxString, so it must be the address
  // of a wxString and not of a literal.
  EXPECT_EQ(t.root->Find(0, &name), t.d);
  name = "none";
  EXPECT_EQ(t.root->Find(0, &name), nullptr);
}

TEST(NuboCellTree, CellAtPoint) {
  Tree t;
  struct Case {
    int x, y;
    unsigned flags;
    const NuboHtmlCell* found;
  };
  // b starts at y 10, so d covers x 40 to 69 and y 10 to 29. Flag 1 wants a leaf under the point,
  // 4 the nearest leaf after it, 2 the nearest before it, and 0 finds nothing. A point right of d,
  // such as 80,15, has d before it and e, on the next row, after it.
  const Case cases[] = {
      {5, 5, 1, t.a},     {45, 15, 1, t.d},    {69, 29, 1, t.d},     {70, 15, 1, nullptr},  // half-open box
      {35, 15, 1, nullptr}, {10, 5, 1, nullptr}, {5, 59, 1, t.f},      {5, 60, 1, nullptr},
      // between c and d: nearest after is d, nearest before is c
      {35, 15, 4, t.d},   {35, 15, 2, t.c},    {80, 15, 4, t.e},     {80, 15, 2, t.d},
      {50, 55, 2, t.f},   {50, 55, 4, nullptr}, {5, 5, 0, nullptr},
  };
  auto expectFound = [&](const Case& k) {
    EXPECT_EQ(t.root->FindCellAt(k.x, k.y, k.flags), k.found)
        << k.x << "," << k.y << " flags " << k.flags << (t.d->IsShown() ? "" : ", d hidden");
  };
  for (const Case& k : cases) expectFound(k);
  // A cell the layout hid is not there for a click nor for the nearest
  // searches of a selection.
  t.d->SetShown(false);
  // The searches pass over the hidden d to its neighbours: after 35,15 comes e, and before 80,15
  // comes c.
  for (const Case& k : {Case{45, 15, 1, nullptr}, Case{35, 15, 4, t.e}, Case{80, 15, 2, t.c}}) expectFound(k);
}

TEST(NuboCellTree, LeafHitTestIsHalfOpen) {
  TestBox box("b", 10, 5);
  EXPECT_EQ(box.FindCellAt(9, 4, 1), &box);
  EXPECT_EQ(box.FindCellAt(10, 0, 1), nullptr);
  EXPECT_EQ(box.FindCellAt(0, 5, 1), nullptr);
  EXPECT_EQ(box.FindCellAt(-1, 2, 4), &box);   // the cell lies after the point
  EXPECT_EQ(box.FindCellAt(5, -1, 4), &box);
  EXPECT_EQ(box.FindCellAt(12, 2, 4), nullptr);
  EXPECT_EQ(box.FindCellAt(12, 2, 2), &box);   // the cell lies before the point
  // The point is left of the box but below it. The row decides before the column, so the cell lies
  // before the point.
  EXPECT_EQ(box.FindCellAt(-1, 9, 2), &box);
  EXPECT_EQ(box.FindCellAt(-1, 2, 2), nullptr);
}

TEST(NuboCellTree, LinksAtPointAndClicks) {
  Tree t;
  t.d->SetLink(NuboHtmlLinkInfo("quiz://latin/start", ""));
  ASSERT_NE(t.root->GetLink(45, 15), nullptr);
  EXPECT_EQ(t.root->GetLink(45, 15)->GetHref(), "quiz://latin/start");
  EXPECT_EQ(t.root->GetLink(5, 15), nullptr);
  EXPECT_EQ(t.root->GetLink(35, 15), nullptr);

  RecordingView view;
  wxMouseEvent click(wxEVT_LEFT_UP);
  EXPECT_TRUE(t.root->ProcessMouseClick(&view, wxPoint(45, 15), click));
  ASSERT_EQ(view.calls.size(), 1u);
  EXPECT_EQ(view.calls[0], "link quiz://latin/start");
  // The view receives the link with the clicked cell and the event filled in. Both are pointers,
  // so click has to outlive these checks.
  EXPECT_EQ(view.lastLink.GetHtmlCell(), t.d);
  EXPECT_EQ(view.lastLink.GetEvent(), &click);
  EXPECT_FALSE(t.root->ProcessMouseClick(&view, wxPoint(5, 15), click));
  EXPECT_FALSE(t.root->ProcessMouseClick(&view, wxPoint(5, 5), click));
  EXPECT_EQ(view.calls.size(), 1u);

  // Called to drop messages recorded earlier, so that the next take shows just the one from the
  // click without a view.
  ToolkitAssertions::take();
  EXPECT_FALSE(t.d->ProcessMouseClick(nullptr, wxPoint(0, 0), click));
  EXPECT_EQ(ToolkitAssertions::take(), "window interface must be provided");

  // The cursor: a link gives the link kind, anything else the default one.
  view.kinds.clear();
  t.d->GetCursor(&view);
  t.c->GetCursor(&view);
  EXPECT_EQ(view.kinds, (std::vector<int>{1, 0}));
}

TEST(NuboCellTree, SetLinkKeepsOnlyLinksWithAnAddress) {
  TestBox box("b", 1, 1);
  box.SetLink(NuboHtmlLinkInfo("page.html", "frame"));
  ASSERT_NE(box.GetLink(), nullptr);
  EXPECT_EQ(box.GetLink()->GetTarget(), "frame");
  // An empty address removes the link set before, even with a target given, so a null GetLink is
  // the one sign of no link.
  box.SetLink(NuboHtmlLinkInfo("", "frame"));
  EXPECT_EQ(box.GetLink(), nullptr);
}

TEST(NuboCellTree, ScriptModeShiftsTheBaseline) {
  struct Case {
    int mode;
    long base;
    long shift;
  };
  // In modes 1 and 2 the shift builds on the base passed in, so nested scripts add up: base 0
  // gives 2, base 3 gives 5. Mode 0 ignores its base of 7. The shift also goes into the descent, 3
  // - 6 = -3 for mode 2, so SetDescent has to come before SetScriptMode or it would overwrite the
  // sum.
  for (const Case& k : {Case{1, 0, 2}, Case{2, 0, -6}, Case{1, 3, 5}, Case{0, 7, 0}}) {
    TestBox box("b", 5, 11);
    box.SetDescent(3);
    box.SetScriptMode(k.mode, k.base);
    EXPECT_EQ(box.GetScriptBaseline(), k.shift) << k.mode;
    EXPECT_EQ(box.GetDescent(), 3 + k.shift) << k.mode;
  }
}

TEST(NuboCellTree, LineBreakOpportunities) {
  TestBox empty("e", 0, 0);
  EXPECT_FALSE(empty.IsLinebreakAllowed());
  TestBox word("w", 5, 0);
  EXPECT_TRUE(word.IsLinebreakAllowed());
  TestContainer box(nullptr, 10, 10);
  EXPECT_TRUE(box.IsLinebreakAllowed());
  // A block's own mode rules the lines inside it: it still starts a line of
  // its own. Flowing inside a line like a word, a NOWRAP container does not.
  box.SetWhiteSpace(NuboHtmlCell::kWhiteSpaceNowrap);
  EXPECT_TRUE(box.IsLinebreakAllowed());
  box.SetInlineFlag(true);
  EXPECT_FALSE(box.IsLinebreakAllowed());
  TestContainer emptyBox;
  emptyBox.SetWhiteSpace(NuboHtmlCell::kWhiteSpacePre);
  EXPECT_FALSE(emptyBox.IsLinebreakAllowed());
}

TEST(NuboCellTree, PagebreakMovesAboveCellsThatMustStayWhole) {
  TestBox box("b", 10, 20, 0, 10);
  int position = 15;
  EXPECT_FALSE(box.AdjustPagebreak(&position, 0, 0));  // words may be cut by default
  box.SetCanLiveOnPagebreak(false);
  EXPECT_TRUE(box.AdjustPagebreak(&position, 0, 0));
  EXPECT_EQ(position, 10);
  // 30 is the bottom edge of a box spanning 10 to 30. A break there cuts nothing, so the position
  // stays and the answer is false.
  position = 30;
  EXPECT_FALSE(box.AdjustPagebreak(&position, 0, 0));
  EXPECT_EQ(position, 30);

  TestContainer root(nullptr, 100, 100, 0, 0);
  TestContainer* inner = new TestContainer(&root, 100, 50, 0, 40);
  TestBox* whole = new TestBox("w", 10, 20, 0, 10);
  whole->SetCanLiveOnPagebreak(false);
  inner->InsertCell(whole);
  position = 55;  // 15 inside inner, within the whole cell
  EXPECT_TRUE(root.AdjustPagebreak(&position, 0, 0));
  // The leaf moves the break to its own top, 10 within inner, and inner's offset of 40 is added
  // back on the way out.
  EXPECT_EQ(position, 50);
}

// A hundred thousand nested containers are destroyed without recursion.
TEST(NuboCellTree, DeepTreeDestruction) {
  NuboHtmlContainerCell* root = new NuboHtmlContainerCell();
  NuboHtmlContainerCell* inner = root;
  for (int i = 0; i < 100000; ++i) {
    inner = new NuboHtmlContainerCell(inner);
    // The leaf goes in before the next container, so the teardown meets siblings as well as depth.
    // One stack frame per level could exhaust the stack here.
    inner->InsertCell(new TestBox("x", 1, 1));
  }
  EXPECT_EQ(inner->GetDepth(), 100000);
  delete root;
}

TEST(NuboViewContracts, LinkRecordsAndSelection) {
  NuboHtmlLinkInfo link("a.html", "t");
  EXPECT_EQ(link.GetEvent(), nullptr);
  EXPECT_EQ(link.GetHtmlCell(), nullptr);
  TestBox cell("c", 5, 6, 10, 20);
  wxMouseEvent event;
  link.SetEvent(&event);
  link.SetHtmlCell(&cell);
  NuboHtmlLinkInfo copy(link);
  EXPECT_EQ(copy.GetHref(), "a.html");
  EXPECT_EQ(copy.GetTarget(), "t");
  // A copied link shares the event and cell pointers and owns neither, so it is useful just as
  // long as both exist.
  EXPECT_EQ(copy.GetEvent(), &event);
  EXPECT_EQ(copy.GetHtmlCell(), &cell);

  Tree t;
  NuboHtmlSelection selection;
  EXPECT_EQ(selection.GetFromPos(), wxPoint(-1, -1));
  EXPECT_EQ(selection.GetFromCharacterPos(), wxPoint(-1, -1));
  // A missing end cell leaves the end position at -1,-1, the mark for no position.
  selection.Set(t.d, nullptr);
  EXPECT_EQ(selection.GetFromPos(), wxPoint(40, 10));
  EXPECT_EQ(selection.GetToPos(), wxPoint(-1, -1));
  EXPECT_EQ(selection.GetToCell(), nullptr);
  selection.Set(t.c, t.e);
  // The start position is the first cell's top left corner, the end position the last cell's
  // bottom right: e at 0,30 plus 30x20 gives 30,50.
  EXPECT_EQ(selection.GetToPos(), wxPoint(30, 50));
}

TEST(NuboViewContracts, EventTypesAndWidgetIds) {
  const wxEventType types[] = {NUBO_EVT_HTML_CELL_CLICKED, NUBO_EVT_HTML_CELL_HOVER, NUBO_EVT_HTML_LINK_CLICKED,
                               NUBO_EVT_HTML_FORM_SUBMIT};
  // Consecutive values require the four types to be allocated in this order with no other type in
  // between.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(types[i], types[i - 1] + 1);
  NuboResetFormWidgetIds();
  EXPECT_EQ(NuboNextFormWidgetId(), 20000);
  EXPECT_EQ(NuboNextFormWidgetId(), 20001);
  NuboResetFormWidgetIds();
  EXPECT_EQ(NuboNextFormWidgetId(), 20000);

  NuboDefaultHtmlRenderingStyle style;
  // Passing red shows that the default style ignores the text's own colour and answers with the
  // system's highlight pair.
  EXPECT_EQ(style.GetSelectedTextColour(*wxRED), wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
  EXPECT_EQ(style.GetSelectedTextBgColour(*wxRED), wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
}

}  // namespace
