// The page view under the mouse: links, hover, selection and copying,
// driven through the virtual display with the UI action simulator.
#include <wx/clipbrd.h>
#include <wx/cursor.h>
#include <wx/dataobj.h>
#include <wx/filename.h>
#include <wx/filesys.h>

#include <cstdio>
#include <fstream>
#include <wx/statusbr.h>

#include "view_support.h"

namespace {

// Drives real mouse and key events at a page view and checks what comes out: link events, cursor,
// status text, selection and clipboard. Most tests share a two-paragraph page whose second
// paragraph is one link and whose first is plain text. A test sets the view's sketch before
// SetPage, finds a word's cell, turns its middle into a screen position and lets the simulator act
// there. Simulated input arrives through the event loop, so the tests pump or poll before they
// read a result.
void linkPage(PageSketch& page) {
  page.open("p").text("Arma virumque cano, Troiae qui primus ab oris").close();
  page.open("p").text("Italiam fato profugus");
  linkBlock(page.current(), "quiz://latin/start");
  page.close();
}

// Records the links clicked in a view, in order. The handler never skips the event, so it counts
// as handled and the view does not follow the link. It captures this, so the object has to stay
// where it was built while events arrive.
struct Clicks {
  explicit Clicks(NuboHtmlWindow* view) {
    view->Bind(wxEventTypeTag<NuboHtmlLinkEvent>(NUBO_EVT_HTML_LINK_CLICKED), [this](NuboHtmlLinkEvent& e) {
      // The mouse event may be null, so it is tested before RightUp. A right click on "a.html" is
      // recorded as "a.html (right)", a left click as plain "a.html".
      const wxMouseEvent* mouse = e.GetLinkInfo().GetEvent();
      links.push_back(e.GetLinkInfo().GetHref() + (mouse && mouse->RightUp() ? " (right)" : ""));
    });
  }
  std::vector<wxString> links;
};

TEST(NuboView, ClickingALinkSendsItsAddress) {
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO | NUBO_HW_NO_SELECTION);
  f.view->sketch = linkPage;
  std::string error;
  ASSERT_TRUE(f.view->SetPage("links", error)) << error;
  Clicks clicks(f.view);
  wxUIActionSimulator sim;
  const wxPoint link = f.screen(middleOf(findWord(f.view->GetRootCell(), "fato")));
  sim.MouseMove(link);
  pump();
  sim.MouseClick();
  pump();
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  pump();
  // A click on plain text sends nothing.
  sim.MouseMove(f.screen(middleOf(findWord(f.view->GetRootCell(), "Troiae"))));
  pump();
  sim.MouseClick();
  pump();
  // Comparing the whole list checks order and number too: the left click, then the right one, and
  // no third entry from the click on "Troiae".
  EXPECT_EQ(clicks.links, (std::vector<wxString>{"quiz://latin/start", "quiz://latin/start (right)"}));
  // A handler took them, so the view loaded nothing itself.
  EXPECT_EQ(f.view->sources.back(), "links");
}

// A blank hidden at a line's start is drawn nowhere: where it would stand,
// in an empty corner of a centred link, nothing takes a click or shows the
// link cursor.
TEST(NuboView, WhatIsNotShownTakesNoClick) {
  ViewInFrame<MarkupView> f(NUBO_HW_SCROLLBAR_AUTO | NUBO_HW_NO_SELECTION);
  std::string error;
  ASSERT_TRUE(f.view->SetPage(wxString::FromUTF8("<?xml version='1.0' encoding='utf-8'?><html><body>"
                                                 "<p align=\"center\"><a href=\"next.html\">Go on<br/>\n"
                                                 "to the next page</a></p><p><a href=\"other.html\">alibi</a></p>"
                                                 "</body></html>"),
                              error))
      << error;
  Clicks clicks(f.view);
  NuboHtmlCell* root = f.view->GetRootCell();
  const NuboHtmlCell* go = findWord(root, "Go");
  // The paragraph is centred, so a point 2 pixels right and 5 down from the corner of the
  // container holding "Go" lies left of the words but inside the link's block.
  const wxPoint corner = go->GetParent()->GetAbsPos() + wxPoint(2, 5);
  // Polls instead of pumping for a fixed time, since the cursor changes only once the view has
  // handled the motion.
  auto cursorIs = [&](NuboHtmlWindowInterface::CursorKind kind) {
    return until([&] { return f.view->GetCursor().IsSameAs(f.view->GetViewCursor(kind)); });
  };
  wxUIActionSimulator sim;
  sim.MouseMove(f.screen(middleOf(go)));
  // Seeing the link cursor first makes the next check meaningful: the default cursor must then
  // come from the move to the corner, not be left over from the start.
  ASSERT_TRUE(cursorIs(NuboHtmlWindowInterface::kCursorLink));
  sim.MouseMove(f.screen(corner));
  EXPECT_TRUE(cursorIs(NuboHtmlWindowInterface::kCursorDefault));
  sim.MouseClick();
  // A click on another link afterwards tells when the first one is done.
  sim.MouseMove(f.screen(middleOf(findWord(root, "alibi"))));
  sim.MouseClick();
  ASSERT_TRUE(until([&] { return !clicks.links.empty() && clicks.links.back() == "other.html"; }));
  // Events are handled in order, so a click taken at the corner would have put "next.html" ahead
  // of this entry.
  EXPECT_EQ(clicks.links, std::vector<wxString>{"other.html"});
}

TEST(NuboView, HoveringALinkChangesCursorAndStatusText) {
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
  f.frame->CreateStatusBar();
  // The format "%s" makes the status text the bare link address, so it can be compared directly
  // below.
  f.view->SetRelatedFrame(f.frame, "%s");
  f.view->SetRelatedStatusBar(0);
  f.view->sketch = linkPage;
  std::string error;
  ASSERT_TRUE(f.view->SetPage("links", error)) << error;
  int hovers = 0;
  f.view->Bind(wxEventTypeTag<NuboHtmlCellEvent>(NUBO_EVT_HTML_CELL_HOVER), [&](NuboHtmlCellEvent&) { ++hovers; });
  wxUIActionSimulator sim;
  const NuboHtmlCell* fato = findWord(f.view->GetRootCell(), "fato");
  sim.MouseMove(f.screen(middleOf(fato)));
  pump();
  EXPECT_TRUE(f.view->GetCursor().IsSameAs(f.view->GetViewCursor(NuboHtmlWindowInterface::kCursorLink)));
  EXPECT_EQ(f.frame->GetStatusBar()->GetStatusText(0), "quiz://latin/start");
  EXPECT_EQ(hovers, 0);  // moving onto a cell is no hover
  // One pixel sideways is a real motion that stays inside the same word, which is what counts as a
  // hover.
  sim.MouseMove(f.screen(middleOf(fato) + wxPoint(1, 0)));
  pump();
  EXPECT_EQ(hovers, 1);

  sim.MouseMove(f.screen(middleOf(findWord(f.view->GetRootCell(), "Troiae"))));
  pump();
  // This view allows selection, so plain text shows the text cursor; leaving the link also has to
  // empty the status text.
  EXPECT_TRUE(f.view->GetCursor().IsSameAs(f.view->GetViewCursor(NuboHtmlWindowInterface::kCursorText)));
  EXPECT_EQ(f.frame->GetStatusBar()->GetStatusText(0), "");
}

TEST(NuboView, DoubleClickSelectsAWordAndCopyPutsItOnTheClipboard) {
  // Runs the same gestures with and without selection, so the second pass shows that the style
  // alone turns off both selecting and copying.
  for (long style : {NUBO_HW_SCROLLBAR_AUTO, NUBO_HW_SCROLLBAR_AUTO | NUBO_HW_NO_SELECTION}) {
    SCOPED_TRACE(style);
    ViewInFrame<SketchView> f(style);
    f.view->sketch = linkPage;
    std::string error;
    ASSERT_TRUE(f.view->SetPage("words", error)) << error;
    wxTheClipboard->Open();
    // A known text goes in first, so an unchanged clipboard can be told from one filled by the
    // copy. The clipboard takes ownership of the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject("before"));
    wxTheClipboard->Close();
    wxUIActionSimulator sim;
    sim.MouseMove(f.screen(middleOf(findWord(f.view->GetRootCell(), "virumque"))));
    pump();
    sim.MouseDblClick();
    pump(300);  // past the triple-click time
    sim.Char('c', wxMOD_CONTROL);
    pump();
    if (style & NUBO_HW_NO_SELECTION) {
      EXPECT_EQ(f.view->GetSelection(), nullptr);
      EXPECT_FALSE(f.view->CopySelection());
      EXPECT_EQ(clipboardText(), "before");
    } else {
      EXPECT_EQ(f.view->SelectionToText(), "virumque");
      EXPECT_EQ(clipboardText(), "virumque");
    }
  }
}

}  // namespace

namespace {

// No link handler is bound here, so the event goes unhandled and the view loads the address
// itself.
TEST(NuboView, AnUnhandledLeftClickLoadsTheLink) {
  const std::string path = ::testing::TempDir() + "nubo-next.html";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // view opens the file.
  std::ofstream(path) << "<html>next</html>";
  const wxString url = wxFileSystem::FileNameToURL(wxFileName(path));
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
  f.view->sketch = [&](PageSketch& page) {
    page.open("p").text("ad rosam");
    linkBlock(page.current(), url);
    page.close();
  };
  std::string error;
  ASSERT_TRUE(f.view->SetPage("first", error)) << error;
  wxUIActionSimulator sim;
  sim.MouseMove(f.screen(middleOf(findWord(f.view->GetRootCell(), "rosam"))));
  pump();
  sim.MouseClick(wxMOUSE_BTN_RIGHT);  // a right click never loads by itself
  pump();
  EXPECT_EQ(f.view->sources.back(), "first");
  sim.MouseClick();
  pump();
  // The last source is the file's text rather than its address, which shows that the file was
  // really read.
  EXPECT_EQ(f.view->sources.back(), "<html>next</html>");
  EXPECT_EQ(f.view->GetOpenedPage(), url);
  EXPECT_EQ(f.view->GetOpenedPageTitle(), "nubo-next.html");
  std::remove(path.c_str());
}

// The link handler replaces the page inside the click, deleting the cell
// that was clicked; the rest of the click must not touch it (the sanitizer
// build reports any use of the freed cells).
TEST(NuboView, ALinkHandlerMayReplaceThePageInsideTheClick) {
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO | NUBO_HW_NO_SELECTION);
  f.view->sketch = linkPage;
  std::string error;
  ASSERT_TRUE(f.view->SetPage("links", error)) << error;
  std::vector<wxString> links;
  f.view->Bind(wxEventTypeTag<NuboHtmlLinkEvent>(NUBO_EVT_HTML_LINK_CLICKED), [&](NuboHtmlLinkEvent& e) {
    links.push_back(e.GetLinkInfo().GetHref());
    // The new sketch has to be in place before SetPage, which builds the page from it. The address
    // was stored before that, while the clicked cell still existed.
    f.view->sketch = [](PageSketch& page) { page.open("p").text("Nova pagina").close(); };
    std::string ignored;
    f.view->SetPage("replaced", ignored);
  });
  wxUIActionSimulator sim;
  sim.MouseMove(f.screen(middleOf(findWord(f.view->GetRootCell(), "fato"))));
  pump();
  sim.MouseClick();
  pump();
  EXPECT_EQ(links, std::vector<wxString>{"quiz://latin/start"});
  EXPECT_EQ(f.view->sources.back(), "replaced");
  // The root is fetched again because the cells of the first page are gone.
  EXPECT_NE(findWord(f.view->GetRootCell(), "pagina"), nullptr);
}

// A press and release that moved at most 2 pixels each way is a click; 3
// pixels make a selection and no click.
TEST(NuboView, ADragOfThreePixelsSelectsInsteadOfClicking) {
  struct Case {
    wxPoint move;
    bool selects;
  };
  for (const Case& c : {Case{{2, 2}, false}, Case{{3, 0}, true}, Case{{0, -3}, true}}) {
    // Gives each case its own number in a failure message: 22 for (2, 2), 30 for (3, 0) and -3 for
    // (0, -3).
    SCOPED_TRACE(c.move.x * 10 + c.move.y);
    ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
    f.view->sketch = linkPage;
    std::string error;
    ASSERT_TRUE(f.view->SetPage("links", error)) << error;
    Clicks clicks(f.view);
    wxUIActionSimulator sim;
    const wxPoint start = f.screen(middleOf(findWord(f.view->GetRootCell(), "profugus")));
    sim.MouseMove(start);
    pump();
    sim.MouseDown();
    // Pumping between press, move and release lets the view handle each as a separate event.
    pump();
    sim.MouseMove(start + c.move);
    pump();
    sim.MouseUp();
    pump();
    // Selection and click exclude each other: (2, 2) leaves no selection and one click, while (3,
    // 0) and (0, -3) leave a selection and no click.
    EXPECT_EQ(f.view->GetSelection() != nullptr, c.selects);
    EXPECT_EQ(clicks.links.size(), c.selects ? 0u : 1u);
  }
}

TEST(NuboView, DraggingAcrossParagraphsCopiesALineFeedBetweenThem) {
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
  f.view->sketch = linkPage;
  std::string error;
  ASSERT_TRUE(f.view->SetPage("links", error)) << error;
  NuboHtmlCell* root = f.view->GetRootCell();
  // Named in page order, not drag order: the drag starts at "fato" and ends at "primus", yet the
  // selection must run from "primus" to "fato".
  const NuboHtmlCell* from = findWord(root, "primus");
  const NuboHtmlCell* to = findWord(root, "fato");
  wxUIActionSimulator sim;
  // Upwards: from the end of "fato" back to the start of "primus".
  sim.MouseMove(f.screen(to->GetAbsPos() + wxPoint(to->GetWidth() - 1, to->GetHeight() / 2)));
  pump();
  sim.MouseDown();
  pump();
  // One pixel inside the left edge, as the start was one inside the right edge, so both words are
  // covered almost fully and are copied whole.
  sim.MouseMove(f.screen(from->GetAbsPos() + wxPoint(1, from->GetHeight() / 2)));
  pump();
  sim.MouseUp();
  pump();
  ASSERT_NE(f.view->GetSelection(), nullptr);
  EXPECT_EQ(f.view->GetSelection()->GetFromCell(), from);
  EXPECT_EQ(f.view->GetSelection()->GetToCell(), to);
  EXPECT_EQ(f.view->SelectionToText(), "primus ab oris\nItaliam fato");
  // Sends the copy command straight to the view. ProcessEvent returns after the handler has run,
  // so the clipboard is read without pumping.
  wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
  f.view->GetEventHandler()->ProcessEvent(copy);
  EXPECT_EQ(clipboardText(), "primus ab oris\nItaliam fato");
}

TEST(NuboView, ATripleClickSelectsAndCopiesTheLine) {
  // The expected text is the whole first paragraph, so the window must be wide enough to keep it
  // on one line.
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO, wxSize(600, 300));
  f.view->sketch = linkPage;
  std::string error;
  ASSERT_TRUE(f.view->SetPage("links", error)) << error;
  wxUIActionSimulator sim;
  sim.MouseMove(f.screen(middleOf(findWord(f.view->GetRootCell(), "Troiae"))));
  pump();
  sim.MouseDblClick();
  // Follows the double click without a pump, so that it still falls within the triple-click time.
  // No copy key is sent: the triple click itself fills the clipboard.
  sim.MouseClick();
  pump();
  EXPECT_EQ(clipboardText(), "Arma virumque cano, Troiae qui primus ab oris");
}

}  // namespace

namespace {

TEST(NuboView, DraggingOutOfTheBottomScrollsThePage) {
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO, wxSize(400, 200));
  f.view->sketch = [](PageSketch& page) {
    for (int i = 1; i <= 40; ++i) page.open("p").text(wxString::Format("Versus %d", i)).close();
  };
  std::string error;
  ASSERT_TRUE(f.view->SetPage("tall", error));
  wxUIActionSimulator sim;
  sim.MouseMove(f.screen(middleOf(findWord(f.view->GetRootCell(), "1"))));
  pump();
  sim.MouseDown();
  pump();
  // The pointer stops 40 pixels below the client area with the button held. No further motion is
  // sent, so the scrolling has to go on by itself.
  sim.MouseMove(f.view->ClientToScreen(wxPoint(100, f.view->GetClientSize().y + 40)));
  pump(400);
  int x, y;
  f.view->GetViewStart(&x, &y);
  // At that rate 400 ms allow about eight lines; asking for more than two leaves room for a slow
  // machine.
  EXPECT_GT(y, 2);  // one line per 50 ms
  sim.MouseUp();
  pump();
  ASSERT_NE(f.view->GetSelection(), nullptr);
  // The drag began on the number, so the first line is "1" without its "Versus", while the next is
  // complete.
  EXPECT_TRUE(f.view->SelectionToText().StartsWith("1\nVersus 2\n"));
  // The comma expression first fills x and y and then yields y, the line at which the view stood
  // after the release.
  const int stopped = (f.view->GetViewStart(&x, &y), y);
  // Long enough for about four more lines, so scrolling that went on after the release would show.
  pump(200);
  f.view->GetViewStart(&x, &y);
  EXPECT_EQ(y, stopped);
}

}  // namespace
