// Setting pages, layout and scroll bars, anchors, loading locations and
// the page history of the page view.
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcscreen.h>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "nubo_small_cells.h"
#include "nubo_widget_cell.h"
#include "screen_grab.h"
#include "view_support.h"

namespace {

// Thirty paragraphs, with an anchor named "hic" before the twentieth.
void tallPage(PageSketch& page) {
  for (int i = 1; i <= 30; ++i) {
    if (i == 20) page.current()->InsertCell(new NuboHtmlAnchorCell("hic"));
    page.open("p").text(wxString::Format("Versus %d", i)).close();
  }
}

wxPoint viewStart(const NuboHtmlWindow* view) {
  wxPoint start;
  view->GetViewStart(&start.x, &start.y);
  return start;
}

// One notch of the mouse wheel, as the X server reports it to the window
// under the pointer.
void wheelStep(bool down) {
  using OpenDisplay = void* (*)(const char*);
  using FakeButton = int (*)(void*, unsigned, int, unsigned long);
  using Flush = int (*)(void*);
  static void* display = nullptr;
  auto open = reinterpret_cast<OpenDisplay>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
  auto fake = reinterpret_cast<FakeButton>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
  auto flush = reinterpret_cast<Flush>(dlsym(RTLD_DEFAULT, "XFlush"));
  ASSERT_TRUE(open && fake && flush);
  if (!display) display = open(nullptr);
  ASSERT_NE(display, nullptr);
  fake(display, down ? 5 : 4, 1, 0);
  fake(display, down ? 5 : 4, 0, 0);
  flush(display);
}

wxSize scrollUnits(const NuboHtmlWindow* view) {
  wxSize units;
  view->GetScrollPixelsPerUnit(&units.x, &units.y);
  return units;
}

TEST(NuboView, APageSetBeforeCreationIsShownWhenTheWindowIsCreated) {
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO, wxSize(400, 300), false);
  f.view->sketch = [](PageSketch& page) { page.open("p").text("Salve").close(); };
  std::string error;
  EXPECT_FALSE(f.view->SetPage("first", error));
  EXPECT_EQ(error, "Window not yet created. Will call DoSetPage() when it has been created.");
  EXPECT_FALSE(f.view->SetPage("second", error));
  EXPECT_EQ(f.view->GetRootCell(), nullptr);
  EXPECT_TRUE(f.view->sources.empty());
  f.frame->Show();
  pump(150);
  EXPECT_EQ(f.view->sources, std::vector<wxString>{"second"});
  ASSERT_NE(f.view->GetRootCell(), nullptr);
  EXPECT_NE(findWord(f.view->GetRootCell(), "Salve"), nullptr);
}

TEST(NuboView, ATallPageScrollsInUnitsOf16Pixels) {
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
  f.view->sketch = tallPage;
  std::string error;
  ASSERT_TRUE(f.view->SetPage("tall", error));
  const NuboHtmlContainerCell* root = f.view->GetRootCell();
  ASSERT_GT(root->GetHeight(), f.view->GetClientSize().y);
  EXPECT_EQ(scrollUnits(f.view), wxSize(16, 16));
  // Rounded up: the last pixels can be scrolled to.
  EXPECT_EQ(f.view->GetVirtualSize().y, (root->GetHeight() + f.view->GetCharHeight() + 15) / 16 * 16);
  // Laid out again at the width the vertical bar leaves.
  EXPECT_LE(root->GetWidth(), f.view->GetClientSize().x);
  f.view->Scroll(0, 5);
  EXPECT_EQ(viewStart(f.view).y, 5);
}

// A page wider than the view: the range reaches its right edge, the
// horizontal bar shows, the wheel with shift scrolls sideways, and a new
// layout at another size keeps the view where it was.
TEST(NuboView, AWidePageScrollsSideways) {
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
  f.view->sketch = [](PageSketch& page) { page.open("div", {{"width", "901"}}).text("Lata").close(); };
  std::string error;
  ASSERT_TRUE(f.view->SetPage("wide", error));
  pump(100);
  const NuboHtmlContainerCell* root = f.view->GetRootCell();
  ASSERT_EQ(root->GetWidth(), 901);
  EXPECT_EQ(f.view->GetVirtualSize().x, 912);
  EXPECT_TRUE(f.view->IsScrollbarShown(wxHORIZONTAL));
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.SetEventObject(f.view);
  wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
  wheel.m_wheelDelta = 120;
  wheel.m_linesPerAction = 3;
  wheel.m_shiftDown = true;
  wheel.m_wheelRotation = -120;  // one notch down: to the right
  f.view->GetEventHandler()->ProcessEvent(wheel);
  EXPECT_EQ(viewStart(f.view), wxPoint(3, 0));
  wheel.m_wheelRotation = 240;  // two notches up: back to the left edge
  f.view->GetEventHandler()->ProcessEvent(wheel);
  EXPECT_EQ(viewStart(f.view).x, 0);
  f.view->Scroll(10, -1);
  f.frame->SetClientSize(f.frame->GetClientSize() + wxSize(20, 0));
  pump(100);
  EXPECT_EQ(viewStart(f.view).x, 10);
}

TEST(NuboView, APageThatFitsDoesNotScrollDown) {
  for (long style : {NUBO_HW_SCROLLBAR_AUTO, NUBO_HW_SCROLLBAR_NEVER}) {
    SCOPED_TRACE(style);
    ViewInFrame<SketchView> f(style);
    f.view->sketch = style == NUBO_HW_SCROLLBAR_NEVER ? tallPage : [](PageSketch& page) {
      page.open("p").text("Brevis").close();
    };
    std::string error;
    ASSERT_TRUE(f.view->SetPage("page", error));
    EXPECT_EQ(scrollUnits(f.view), style == NUBO_HW_SCROLLBAR_NEVER ? wxSize(1, 1) : wxSize(16, 1));
    f.view->Scroll(0, 5);
    EXPECT_EQ(viewStart(f.view).y, 0);
  }
}

TEST(NuboView, ScrollingToAnAnchor) {
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
  f.view->sketch = tallPage;
  std::string error;
  ASSERT_TRUE(f.view->SetPage("tall", error));
  const wxString name = "hic";
  const NuboHtmlCell* anchor = f.view->GetRootCell()->Find(NuboHtmlAnchorCell::kFindAnchor, &name);
  ASSERT_NE(anchor, nullptr);
  ASSERT_GT(anchor->GetAbsPos().y, 100);
  EXPECT_TRUE(f.view->ScrollToAnchor("hic"));
  EXPECT_EQ(viewStart(f.view).y, anchor->GetAbsPos().y / 16 - 1);
  EXPECT_EQ(f.view->GetOpenedAnchor(), "hic");
  EXPECT_FALSE(f.view->ScrollToAnchor("nusquam"));
  EXPECT_EQ(viewStart(f.view), wxPoint(0, 0));

  // The same through locations, which the history records.
  EXPECT_TRUE(f.view->LoadPage("#hic", error));
  EXPECT_GT(viewStart(f.view).y, 0);
  EXPECT_FALSE(f.view->LoadPage("#nusquam", error));
  EXPECT_EQ(viewStart(f.view), wxPoint(0, 0));
  EXPECT_EQ(error, "");
  ASSERT_EQ(f.view->GetHistory().size(), 1u);
  EXPECT_EQ(f.view->GetHistory()[0]->anchor, "hic");
}

class PageFiles {
 public:
  wxString add(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    m_paths.push_back(path);
    return wxFileSystem::FileNameToURL(wxFileName(path));
  }
  ~PageFiles() {
    for (const std::string& p : m_paths) std::remove(p.c_str());
  }

 private:
  std::vector<std::string> m_paths;
};

std::vector<wxString> historyPages(const NuboHtmlWindow* view) {
  std::vector<wxString> pages;
  for (const auto& item : view->GetHistory()) pages.push_back(wxFileNameFromPath(item->page));
  return pages;
}

TEST(NuboView, LoadingPagesKeepsAHistory) {
  PageFiles files;
  const wxString a = files.add("nubo-a.html", "A"), b = files.add("nubo-b.html", "B"),
                 c = files.add("nubo-c.html", "C"), d = files.add("nubo-d.html", "D");
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
  std::string error;
  for (const wxString& page : {a, b, c}) ASSERT_TRUE(f.view->LoadPage(page, error)) << error;
  EXPECT_FALSE(f.view->HistoryForward());
  EXPECT_TRUE(f.view->HistoryBack());
  EXPECT_EQ(f.view->sources.back(), "B");
  ASSERT_TRUE(f.view->LoadPage(d, error));
  EXPECT_EQ(historyPages(f.view), (std::vector<wxString>{"nubo-a.html", "nubo-b.html", "nubo-d.html"}));
  EXPECT_EQ(f.view->GetHistoryPosition(), 2);
  EXPECT_EQ(f.view->GetOpenedPageTitle(), "nubo-d.html");

  const wxString missing = "file:///nowhere/nubo-missing.html";
  EXPECT_FALSE(f.view->LoadPage(missing, error));
  EXPECT_EQ(error, "Could not open file with URL:file:///nowhere/nubo-missing.html");
  EXPECT_EQ(historyPages(f.view).size(), 3u);
  EXPECT_EQ(f.view->GetOpenedPage(), d);

  // The page name and an anchor: only a scroll, no parse.
  const size_t parses = f.view->sources.size();
  EXPECT_FALSE(f.view->LoadPage(d + "#nusquam", error));
  EXPECT_EQ(f.view->sources.size(), parses);
  while (f.view->HistoryCanBack()) f.view->HistoryBack();
  EXPECT_FALSE(f.view->HistoryBack());
  EXPECT_EQ(f.view->sources.back(), "A");
}

TEST(NuboView, TheBackgroundColourGoesToTheWindowUnlessNull) {
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
  f.view->SetBackgroundColour(*wxRED);
  EXPECT_TRUE(f.view->SetViewBackgroundColour(wxNullColour));
  EXPECT_FALSE(f.view->GetViewBackgroundColour().IsOk());
  EXPECT_EQ(f.view->GetBackgroundColour(), *wxRED);
  f.view->SetViewBackgroundColour(*wxWHITE);
  EXPECT_EQ(f.view->GetViewBackgroundColour(), *wxWHITE);
  EXPECT_EQ(f.view->GetBackgroundColour(), *wxWHITE);
}

TEST(NuboView, TheViewAndItsEventsCanBeMadeByClassName) {
  for (const char* name : {"NuboHtmlWindow", "NuboHtmlLinkEvent", "NuboHtmlCellEvent"}) {
    wxObject* made = wxCreateDynamicObject(name);
    EXPECT_NE(made, nullptr) << name;
    delete made;
  }
  for (const char* name : {"NuboHtmlCell", "NuboHtmlWordCell", "NuboHtmlTag"})
    EXPECT_EQ(wxCreateDynamicObject(name), nullptr) << name;
}

}  // namespace

namespace {

// What the view shows on the screen, as an image of its client area.
wxImage screenshot(wxWindow* window) {
  const wxSize size = window->GetClientSize();
  wxBitmap bitmap(size);
  wxMemoryDC memory(bitmap);
  wxScreenDC screen;
  memory.Blit(0, 0, size.x, size.y, &screen, window->ClientToScreen(wxPoint(0, 0)).x,
              window->ClientToScreen(wxPoint(0, 0)).y);
  memory.SelectObject(wxNullBitmap);
  return bitmap.ConvertToImage();
}

int darkPixels(const wxImage& image, const wxRect& rect) {
  int dark = 0;
  for (int y = rect.y; y < rect.GetBottom(); ++y)
    for (int x = rect.x; x < rect.GetRight(); ++x)
      if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 200) ++dark;
  return dark;
}

// The button of the page set last, among the view's children.
wxWindow* lastPanel(NuboHtmlWindow* view) {
  wxWindow* panel = nullptr;
  for (wxWindow* child : view->GetChildren())
    if (dynamic_cast<NuboHtmlButtonPanel*>(child)) panel = child;
  return panel;
}

TEST(NuboView, AShortPageAfterAScrolledOneShowsItsButton) {
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
  f.view->sketch = [](PageSketch& page) {
    tallPage(page);
    page.widget("submit");
  };
  std::string error;
  ASSERT_TRUE(f.view->SetPage("tall", error));
  pump(100);
  lastPanel(f.view)->SetFocus();
  f.view->Scroll(0, 1000);
  pump(100);
  ASSERT_GT(viewStart(f.view).y, 0);
  f.view->sketch = [](PageSketch& page) {
    page.open("p").text("Brevis").close();
    page.widget("submit");
  };
  ASSERT_TRUE(f.view->SetPage("short", error));
  pump(200);
  wxWindow* button = lastPanel(f.view);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(f.view->GetClientRect().Contains(button->GetRect())) << button->GetRect().y;
  EXPECT_EQ(viewStart(f.view), wxPoint(0, 0));
}

TEST(NuboView, PaintsThePageScrolled) {
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
  f.view->sketch = [](PageSketch& page) {
    tallPage(page);
    page.open("p").font(300, true).text("Salve").close();
  };
  std::string error;
  ASSERT_TRUE(f.view->SetPage("tall", error));
  f.view->SetViewBackgroundColour(*wxWHITE);
  const NuboHtmlCell* word = findWord(f.view->GetRootCell(), "Salve");
  f.view->Scroll(0, word->GetAbsPos().y / 16 - 2);
  pump(200);
  const wxImage shown = screenshot(f.view);
  const wxRect onScreen(f.view->CalcScrolledPosition(word->GetAbsPos()), wxSize(word->GetWidth(), word->GetHeight()));
  EXPECT_GT(darkPixels(shown, onScreen), 50);
  EXPECT_EQ(darkPixels(shown, wxRect(onScreen.GetRight() + 10, onScreen.y, 40, onScreen.height)), 0);
}

}  // namespace

namespace {

// Words in several sizes, weights and colours, some of them twice.
void wordsInFonts(PageSketch& page) {
  page.open("p").font(100).text("Rosa rosae ").font(150, true).text("rosam ").colour(*wxRED).text("rosa ");
  page.font(80).text("rosa rosae ").colour(*wxBLUE).font(200).text("Salve").close();
}

// The view's client area as the X server holds it now.
wxImage windowPixels(wxWindow* window) {
  return screenPixels(wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()));
}

// The view's page drawn once more by the toolkit's own graphics context on
// the window, as the view paints it.
void drawWithTheToolkit(NuboHtmlWindow* view) {
  wxClientDC client(view);
  wxGCDC dc(client);
  view->PrepareDC(dc);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetMapMode(wxMM_TEXT);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  NuboDefaultHtmlRenderingStyle style;
  NuboHtmlRenderingInfo info;
  info.style = &style;
  info.viewBackground = view->GetViewBackgroundColour();
  view->GetRootCell()->Draw(dc, 0, 0, 0, view->GetClientSize().y - 1, info);
}

TEST(NuboView, TextIsPaintedAsTheToolkitDrawsIt) {
  // The screen is read: the frames of earlier tests go first (the toolkit
  // deletes them when idle).
  wxTheApp->ProcessIdle();
  pump(100);
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
  f.view->sketch = wordsInFonts;
  std::string error;
  ASSERT_TRUE(f.view->SetPage("words", error));
  f.view->SetViewBackgroundColour(*wxWHITE);
  // Painted twice: the second paint draws words the view has drawn before.
  for (int paint = 0; paint < 2; ++paint) {
    f.view->Refresh();
    f.view->Update();
    pump(100);
  }
  const wxImage painted = windowPixels(f.view);
  drawWithTheToolkit(f.view);
  pump(100);
  const wxImage drawn = windowPixels(f.view);
  ASSERT_TRUE(painted.IsOk() && drawn.IsOk());
  ASSERT_EQ(painted.GetSize(), drawn.GetSize());
  const wxRect all(wxPoint(0, 0), painted.GetSize());
  EXPECT_GT(darkPixels(drawn, all), 100);
  long differing = 0;
  const long bytes = 3L * painted.GetWidth() * painted.GetHeight();
  for (long i = 0; i < bytes; ++i)
    if (painted.GetData()[i] != drawn.GetData()[i]) ++differing;
  EXPECT_EQ(differing, 0);
  // The coloured words are drawn in their colours.
  int red = 0;
  for (int y = 0; y < painted.GetHeight(); ++y)
    for (int x = 0; x < painted.GetWidth(); ++x)
      if (painted.GetRed(x, y) > 200 && painted.GetGreen(x, y) < 60 && painted.GetBlue(x, y) < 60) ++red;
  EXPECT_GT(red, 10);
}

TEST(NuboView, TheWidgetsOfAPageGoneLeaveAtOnceAndAreDestroyedWhenIdle) {
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
  wxArrayString items;
  items.Add("a");
  items.Add("b");
  f.view->sketch = [&](PageSketch& page) {
    page.open("p").text("Quaestio").close();
    page.widget("radio", items).widget("submit");
  };
  std::string error;
  ASSERT_TRUE(f.view->SetPage("question", error));
  pump(100);
  std::vector<wxWindow*> panels;
  for (wxWindow* child : f.view->GetChildren())
    if (dynamic_cast<NuboHtmlButtonPanel*>(child) || dynamic_cast<NuboHtmlRadioBoxPanel*>(child))
      panels.push_back(child);
  ASSERT_EQ(panels.size(), 2u);
  int destroyed = 0;
  for (wxWindow* panel : panels)
    panel->Bind(wxEVT_DESTROY, [&destroyed, panel](wxWindowDestroyEvent& e) {
      if (e.GetEventObject() == panel) ++destroyed;
      e.Skip();
    });
  const size_t before = f.view->GetChildren().size();
  f.view->sketch = [](PageSketch& page) { page.open("p").text("Responsum").close(); };
  ASSERT_TRUE(f.view->SetPage("answer", error));
  // Off the page: not among the view's children, not shown.
  EXPECT_EQ(f.view->GetChildren().size(), before - 2);
  for (wxWindow* panel : panels) {
    EXPECT_EQ(f.view->GetChildren().IndexOf(panel), wxNOT_FOUND);
    EXPECT_FALSE(panel->IsShown());
  }
  EXPECT_EQ(destroyed, 0);
  wxTheApp->ProcessIdle();
  EXPECT_EQ(destroyed, 2);
}

// A page of the given number of paragraphs.
void paragraphs(PageSketch& page, int count) {
  for (int i = 1; i <= count; ++i) page.open("p").text(wxString::Format("Versus %d", i)).close();
}

// A page set at the top of a view of the same size shows its own scroll
// bar thumb at once: a shorter page's thumb is longer, and a taller page's
// thumb is the one it has when shown where no bar was before. The thumb
// then follows every step the page is scrolled by.
TEST(NuboView, APageSetAtTheTopDrawsItsOwnThumb) {
  // The screen is read: the frames of earlier tests go first.
  ASSERT_TRUE(until([] { return wxTopLevelWindows.IsEmpty(); }));
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
  std::string error;
  auto show = [&](int count) {
    f.view->sketch = [count](PageSketch& page) { paragraphs(page, count); };
    return f.view->SetPage(wxString::Format("%d paragraphs", count), error);
  };
  ASSERT_TRUE(show(60));
  ASSERT_TRUE(until([&] { return drawnThumb(f.view).length > 0; }));
  const Thumb afresh = drawnThumb(f.view);
  ASSERT_TRUE(show(1));
  ASSERT_TRUE(until([&] { return drawnThumb(f.view).length == 0; })) << drawnThumb(f.view);
  // Where the bar shows again, and where it stays.
  ASSERT_TRUE(show(30));
  EXPECT_TRUE(until([&] { return drawnThumb(f.view).length > afresh.length; }))
      << drawnThumb(f.view) << " drawn for the shorter page, " << afresh << " for the taller";
  ASSERT_TRUE(show(60));
  EXPECT_TRUE(until([&] { return drawnThumb(f.view) == afresh; }))
      << drawnThumb(f.view) << " drawn, " << afresh << " when shown afresh";

  // Each step of the wheel or of a key moves the thumb with the page as it
  // comes: two steps down, then two back up to the top.
  f.view->SetFocus();
  ASSERT_TRUE(until([&] { return wxWindow::FindFocus() == f.view; }));
  wxUIActionSimulator sim;
  sim.MouseMove(f.view->ClientToScreen(wxPoint(100, 100)));
  const struct {
    const char* kind;
    std::function<void(bool down)> take;
  } steps[] = {
      {"wheel", [](bool down) { wheelStep(down); }},
      {"key", [&sim](bool down) { sim.Char(down ? WXK_DOWN : WXK_UP); }},
  };
  for (const auto& step : steps)
    for (bool down : {true, true, false, false}) {
      const int start = viewStart(f.view).y;
      const Thumb before = drawnThumb(f.view);
      step.take(down);
      ASSERT_TRUE(until([&] { return viewStart(f.view).y != start; })) << step.kind;
      EXPECT_TRUE(until([&] { return down ? drawnThumb(f.view).top > before.top : drawnThumb(f.view).top < before.top; }))
          << "a " << step.kind << " step " << (down ? "down" : "up") << " from " << start << ": " << drawnThumb(f.view)
          << " drawn, " << before << " before";
    }
  EXPECT_EQ(viewStart(f.view).y, 0);
  EXPECT_TRUE(until([&] { return drawnThumb(f.view) == afresh; })) << drawnThumb(f.view) << " drawn at the top";
}

}  // namespace
