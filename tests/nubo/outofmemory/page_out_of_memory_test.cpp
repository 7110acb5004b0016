// A page that runs out of memory while it is built ends with the parse
// entry's text for unexpected failures, never the program: the partial page
// is destroyed without asking for memory, and the view shows the next page.
//
// This program's operator new holds the heap to a ceiling on request. Once
// an allocation has been refused, every further one is refused until the
// memory held has dropped back to half the budget, as when the address
// space has run out and only what the failed page gives back can be had
// again. It can also refuse one allocation alone: the k-th, of all or of
// one size, made while a page is set.
#include <dlfcn.h>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "nubo_container_cell.h"
#include "nubo_html_window.h"
#include "nubo_widget_cell.h"
#include "nubo_word_cell.h"

namespace {

std::atomic<long long> g_held{0};
// 0 while unlimited.
std::atomic<long long> g_ceiling{0};
std::atomic<long long> g_recovered{0};
std::atomic<bool> g_exhausted{false};
std::atomic<long> g_refused{0};

// One refusal: the refuseAt-th allocation (counting only those of size
// bytes, or all with size 0) while the plan is on.
std::atomic<bool> g_planOn{false};
std::atomic<std::size_t> g_planSize{0};
std::atomic<long> g_planCount{0};
std::atomic<long> g_planRefuseAt{0};
enum Outcome { kNotReached, kRefused, kInToolkit };
std::atomic<int> g_planOutcome{kNotReached};

bool endsWith(const char* text, const char* tail) {
  const std::size_t a = std::strlen(text), b = std::strlen(tail);
  return a >= b && std::strcmp(text + a - b, tail) == 0;
}

// An exception cannot pass the toolkit's C libraries (GTK, GLib, cairo and
// what they call): an allocation with one of them on the stack is one of
// the toolkit's own, which the engine cannot answer for. What is ours, the
// wxWidgets C++ libraries and the C++ runtime is not.
bool inToolkitCall() {
  void* frames[128];
  const int depth = backtrace(frames, 128);
  Dl_info self;
  if (dladdr(reinterpret_cast<void*>(&inToolkitCall), &self) == 0 || !self.dli_fname) return false;
  for (int i = 0; i < depth; ++i) {
    Dl_info info;
    if (dladdr(frames[i], &info) == 0 || !info.dli_fname) continue;
    const char* name = std::strrchr(info.dli_fname, '/');
    name = name ? name + 1 : info.dli_fname;
    if (std::strcmp(info.dli_fname, self.dli_fname) == 0 || std::strncmp(name, "libwx_", 6) == 0 ||
        std::strncmp(name, "libstdc++", 9) == 0 || std::strncmp(name, "libgcc_s", 8) == 0 ||
        std::strncmp(name, "libasan", 7) == 0 || std::strncmp(name, "libubsan", 8) == 0 ||
        std::strncmp(name, "libc.so", 7) == 0 || std::strncmp(name, "libm.so", 7) == 0 ||
        std::strncmp(name, "ld-linux", 8) == 0 || endsWith(name, ".vdso") || std::strncmp(name, "linux-vdso", 10) == 0)
      continue;
    return true;
  }
  return false;
}

void followPlan(std::size_t size) {
  if (!g_planOn.load()) return;
  if (g_planSize.load() != 0 && size != g_planSize.load()) return;
  if (++g_planCount != g_planRefuseAt.load()) return;
  // Off while the stack is read: the lookup may allocate.
  g_planOn = false;
  const bool toolkit = inToolkitCall();
  g_planOutcome = toolkit ? kInToolkit : kRefused;
  if (!toolkit) throw std::bad_alloc();
}

}  // namespace

// wxWidgets is not built to go on after an allocation it makes fails: a
// refusal inside its own constructors leaves what they had made so far. Its
// file handler's helpers have no names in the base library's symbols: the
// base library's own allocations are left out by its name.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:wxWindowDC::wxWindowDC\n"
         "leak:wxCairoRenderer::CreateContext\n"
         "leak:wxRadioBox::Create\n"
         "leak:wxSystemOptions::GetOption\n"
         "leak:wxMBConv::FromWChar\n"
         "leak:wxMBConv::cMB2WC\n"
         "leak:wxLocalFSHandler::OpenFile\n"
         "leak:wxFFileInputStream::wxFFileInputStream\n"
         "leak:libwx_baseu\n";
}

namespace {

void* allocate(std::size_t size) {
  followPlan(size);
  if (g_ceiling.load() > 0) {
    const long long held = g_held.load();
    if (g_exhausted.load() && held > g_recovered.load()) {
      ++g_refused;
      throw std::bad_alloc();
    }
    g_exhausted = false;
    if (held + static_cast<long long>(size) > g_ceiling.load()) {
      g_exhausted = true;
      ++g_refused;
      throw std::bad_alloc();
    }
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  g_held += static_cast<long long>(malloc_usable_size(p));
  return p;
}

void release(void* p) {
  if (p == nullptr) return;
  g_held -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* testAllocate(std::size_t size) { return allocate(size); }
void testRelease(void* p) noexcept { release(p); }
#include "replaced_new.h"

namespace {

const char kUnknown[] = "An unknown exception occurred while parsing HTML.";

// The heap may grow by budget bytes beyond what it holds now.
struct MemoryCeiling {
  explicit MemoryCeiling(long long budget) {
    g_refused = 0;
    g_exhausted = false;
    g_recovered = g_held.load() + budget / 2;
    g_ceiling = g_held.load() + budget;
  }
  ~MemoryCeiling() {
    g_ceiling = 0;
    g_exhausted = false;
  }
};

void pump(long ms) {
  wxStopWatch watch;
  do {
    wxTheApp->Yield();
    wxMilliSleep(5);
  } while (watch.Time() < ms);
}

bool hasWord(NuboHtmlCell* cell, const wxString& text) {
  if (NuboHtmlWordCell* word = dynamic_cast<NuboHtmlWordCell*>(cell)) return word->GetText() == text;
  for (NuboHtmlCell* c = cell->GetFirstChild(); c; c = c->GetNext())
    if (hasWord(c, text)) return true;
  return false;
}

std::string document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><html><body>" + body + "</body></html>";
}

std::string repeat(const std::string& piece, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += piece;
  return all;
}

// Each page has form widgets first, so that they are destroyed while the
// rest of the page still holds the memory, then more than the budget holds.
TEST(NuboPageOutOfMemory, TheParseEndsAndTheViewGoesOn) {
  const std::string form = "<form><input type=\"text\" name=\"q\"/><input type=\"submit\" value=\"Go\"/></form>";
  const struct {
    const char* name;
    std::string body;
  } pages[] = {
      {"a long table", form + "<table>" + repeat("<tr><td>cell</td><td>more text</td></tr>", 20000) + "</table>"},
      {"a wide row over many rows",
       form + "<table><tr><td colspan=\"1000\">x</td></tr>" + repeat("<tr><td>y</td></tr>", 20000) + "</table>"},
      {"a deep page", form + repeat("<div>", 4000) + repeat("<p>deep</p>", 20000) + repeat("</div>", 4000)},
  };
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "out of memory", wxPoint(30, 30), wxSize(500, 400));
  NuboHtmlWindow* view = new NuboHtmlWindow(frame);
  frame->Show();
  pump(150);
  std::string error;
  ASSERT_TRUE(view->SetPage(wxString::FromUTF8(document("<p>start</p>")), error)) << error;
  const size_t children = view->GetChildren().size();
  for (const auto& page : pages) {
    const wxString markup = wxString::FromUTF8(document(page.body));
    bool ok;
    {
      MemoryCeiling ceiling(8 << 20);
      ok = view->SetPage(markup, error);
    }
    EXPECT_FALSE(ok) << page.name;
    EXPECT_EQ(error, kUnknown) << page.name;
    EXPECT_GT(g_refused.load(), 0) << page.name;
    EXPECT_EQ(view->GetRootCell(), nullptr) << page.name;
    // The failed page's widgets left the view with it.
    EXPECT_EQ(view->GetChildren().size(), children) << page.name;

    ASSERT_TRUE(view->SetPage(wxString::FromUTF8(document(form + "<p>next</p>")), error)) << page.name << error;
    ASSERT_NE(view->GetRootCell(), nullptr);
    EXPECT_TRUE(hasWord(view->GetRootCell(), "next")) << page.name;
    EXPECT_EQ(view->GetChildren().size(), children + 2) << page.name;
    pump(50);
    ASSERT_TRUE(view->SetPage(wxString::FromUTF8(document("<p>start</p>")), error)) << error;
  }
  frame->Destroy();
  pump(30);
}

// Refuses one allocation while it lives: the refuseAt-th of size bytes (of
// any size with 0); with refuseAt 0 it only counts them.
struct OneRefusal {
  OneRefusal(std::size_t size, long refuseAt) {
    g_planSize = size;
    g_planRefuseAt = refuseAt;
    g_planCount = 0;
    g_planOutcome = kNotReached;
    g_planOn = true;
  }
  ~OneRefusal() { g_planOn = false; }
  Outcome outcome() const { return static_cast<Outcome>(g_planOutcome.load()); }
  long counted() const { return g_planCount.load(); }
};

const wxString kStart = wxString::FromUTF8(document("<p>start</p>"));
const wxString kNext = wxString::FromUTF8(document("<form><input type=\"text\" name=\"n\"/></form><p>next</p>"));

const struct ControlPage {
  const char* kind;
  std::string body;
} kControlPages[] = {
    {"text field", "<form><input type=\"text\" name=\"q\" value=\"v\"/></form><p>page</p>"},
    {"submit button", "<form><input type=\"submit\" value=\"Go\"/></form><p>page</p>"},
    {"drop-down", "<form><select name=\"s\"><option value=\"a\" label=\"A\"/><option value=\"b\" label=\"B\"/>"
                  "</select></form><p>page</p>"},
    {"radio box", "<form><radiobox name=\"r\"><option value=\"a\" label=\"A\"/><option value=\"b\" label=\"B\"/>"
                  "</radiobox></form><p>page</p>"},
};

// A view on the screen that has taken its first page.
class ViewOnScreen {
 public:
  ViewOnScreen() {
    m_frame = new wxFrame(nullptr, wxID_ANY, "out of memory", wxPoint(30, 30), wxSize(500, 400));
    m_view = new NuboHtmlWindow(m_frame);
    m_view->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
      ++m_paints;
      event.Skip();
    });
    m_frame->Show();
    // The view takes pages once the toolkit has made its window.
    std::string error;
    wxStopWatch watch;
    while (!(m_ready = m_view->SetPage(kStart, error)) && watch.Time() < 20000) wxTheApp->Yield();
  }
  // Asks the view for a paint and waits for it: a view that has painted
  // paints again at once when a page is set.
  bool painted() {
    const long before = m_paints;
    m_view->Refresh();
    wxStopWatch watch;
    while (m_paints == before && watch.Time() < 20000) {
      wxTheApp->Yield();
      wxMilliSleep(5);
    }
    return m_paints > before;
  }
  ~ViewOnScreen() {
    m_frame->Destroy();
    wxTheApp->ProcessIdle();
  }
  bool ready() const { return m_ready; }
  NuboHtmlWindow* view() const { return m_view; }
  // The page's controls: the view's child windows, since the controls of
  // pages gone leave them at once.
  size_t controls() const { return m_view->GetChildren().size(); }

 private:
  wxFrame* m_frame;
  NuboHtmlWindow* m_view;
  bool m_ready;
  long m_paints = 0;
};

// Sets the page with one allocation refused. A refusal in our code fails
// the page as a parse fails, leaving no page and none of its controls; one
// in the toolkit's own calls is not refused. Either way the view then shows
// the next page with its one control.
void setPageWithOneRefusal(NuboHtmlWindow* view, const wxString& markup, size_t controls, std::size_t size, long k,
                           const std::string& what, Outcome& outcome) {
  std::string error;
  bool ok = false;
  {
    OneRefusal refusal(size, k);
    EXPECT_NO_THROW(ok = view->SetPage(markup, error)) << what;
    outcome = refusal.outcome();
  }
  if (outcome == kRefused) {
    EXPECT_FALSE(ok) << what;
    EXPECT_EQ(error, kUnknown) << what;
    EXPECT_EQ(view->GetRootCell(), nullptr) << what;
    EXPECT_EQ(view->GetChildren().size(), 0u) << what;
  } else {
    EXPECT_TRUE(ok) << what << ": " << error;
    EXPECT_EQ(view->GetChildren().size(), controls) << what;
  }
  // The widgets of pages gone are destroyed when the view is next idle.
  wxTheApp->ProcessIdle();
  EXPECT_TRUE(view->SetPage(kNext, error)) << what << ": " << error;
  ASSERT_NE(view->GetRootCell(), nullptr) << what;
  EXPECT_TRUE(hasWord(view->GetRootCell(), "next")) << what;
  ASSERT_EQ(view->GetChildren().size(), 1u) << what;
  EXPECT_TRUE(view->GetChildren().front()->IsShown()) << what;
  ASSERT_TRUE(view->SetPage(kStart, error)) << error;
  wxTheApp->ProcessIdle();
}

// The widget cell is had before its control: when it cannot be, no control
// of the page is left on the view.
TEST(NuboPageOutOfMemory, NoCellNoControl) {
  ViewOnScreen screen;
  ASSERT_TRUE(screen.ready());
  for (const ControlPage& page : kControlPages) {
    const wxString markup = wxString::FromUTF8(document(page.body));
    long refused = 0;
    for (long k = 1;; ++k) {
      Outcome outcome;
      setPageWithOneRefusal(screen.view(), markup, 1, sizeof(NuboHtmlWidgetCell), k,
                            std::string(page.kind) + ", allocation " + std::to_string(k), outcome);
      if (HasFatalFailure() || outcome == kNotReached) break;
      if (outcome == kRefused) ++refused;
    }
    EXPECT_GT(refused, 0) << page.kind;
  }
}

// Every allocation of a page refused in turn, before, in and after the
// parse: a page with one control of each kind, and one whose cells are built
// in several steps (a table with all its own attributes, an image and words
// in a link).
TEST(NuboPageOutOfMemory, EveryAllocationOfAPage) {
  ViewOnScreen screen;
  ASSERT_TRUE(screen.ready());
  std::string controls = "<form>";
  for (const ControlPage& page : kControlPages) controls += page.body.substr(6, page.body.find("</form>") - 6);
  const struct {
    const char* name;
    std::string body;
    size_t controls;
  } pages[] = {
      {"controls", controls + "</form><p>page</p>", 4},
      {"table, image and link",
       "<table border=\"1\" bgcolor=\"#ffeecc\" valign=\"top\" cellspacing=\"4\" cellpadding=\"5\"><tr><td>cell</td>"
       "</tr></table><p><a href=\"there.html\">linked <img src=\"red-40x20.png\" descent=\"2\" id=\"pic\"/> "
       "word</a></p>",
       0},
  };
  screen.view()->GetFileSystem()->ChangePathTo(wxString(TEST_SOURCE_DIR) + "/images/", true);
  for (const auto& page : pages) {
    const wxString markup = wxString::FromUTF8(document(page.body));
    std::string error;
    // Once first, for the caches of fonts, text extents and images.
    ASSERT_TRUE(screen.view()->SetPage(markup, error)) << error;
    ASSERT_TRUE(screen.view()->SetPage(kStart, error)) << error;
    wxTheApp->ProcessIdle();
    long total = 0;
    {
      OneRefusal counting(0, 0);
      ASSERT_TRUE(screen.view()->SetPage(markup, error)) << error;
      total = counting.counted();
    }
    ASSERT_EQ(screen.controls(), page.controls) << page.name;
    ASSERT_TRUE(screen.view()->SetPage(kStart, error)) << error;
    wxTheApp->ProcessIdle();
    long refused = 0, inToolkit = 0;
    for (long n = 1; n <= total + 1; ++n) {
      Outcome outcome;
      setPageWithOneRefusal(screen.view(), markup, page.controls, 0, n,
                            std::string(page.name) + ", allocation " + std::to_string(n), outcome);
      if (HasFatalFailure()) return;
      if (outcome == kRefused) ++refused;
      if (outcome == kInToolkit) ++inToolkit;
    }
    std::printf("setting the page (%s): %ld allocations, %ld refused, %ld in the toolkit's own calls\n", page.name,
                total, refused, inToolkit);
    EXPECT_GT(refused, total / 2) << page.name;
  }
}

// The failure's own text is had before memory runs out: a page whose
// controls keep what they hold until the view is idle fails with it.
TEST(NuboPageOutOfMemory, ManyControlsUnderACeiling) {
  ViewOnScreen screen;
  ASSERT_TRUE(screen.ready());
  const wxString markup = wxString::FromUTF8(
      document("<form>" + repeat("<input type=\"text\" name=\"t\"/>", 200) + "</form>" + repeat("<p>para</p>", 5000)));
  for (long long budget : {1 << 20, 3 << 19, 2 << 20, 3 << 20, 4 << 20}) {
    std::string error;
    bool ok = true;
    {
      MemoryCeiling ceiling(budget);
      EXPECT_NO_THROW(ok = screen.view()->SetPage(markup, error)) << budget;
    }
    EXPECT_FALSE(ok) << budget;
    EXPECT_EQ(error, kUnknown) << budget;
    EXPECT_EQ(screen.view()->GetRootCell(), nullptr) << budget;
    EXPECT_EQ(screen.controls(), 0u) << budget;
    wxTheApp->ProcessIdle();
    ASSERT_TRUE(screen.view()->SetPage(kNext, error)) << budget << error;
    EXPECT_EQ(screen.controls(), 1u) << budget;
    ASSERT_TRUE(screen.view()->SetPage(kStart, error)) << error;
    wxTheApp->ProcessIdle();
  }
}

// A page that fails for memory on a view on the screen asks for its paint
// when the view is next idle: a paint then, while memory is still short,
// would fail inside the toolkit's own calls and leave it broken for the
// pages after. The failed page shows no scroll bars of the page before.
TEST(NuboPageOutOfMemory, PagesOnTheScreenUnderACeiling) {
  ViewOnScreen screen;
  ASSERT_TRUE(screen.ready());
  NuboHtmlWindow* view = screen.view();
  std::string error;
  ASSERT_TRUE(view->SetPage(wxString::FromUTF8(document("")), error)) << error;
  ASSERT_TRUE(screen.painted());
  const int emptyAcross = view->GetScrollRange(wxHORIZONTAL), emptyDown = view->GetScrollRange(wxVERTICAL);
  const wxString tall = wxString::FromUTF8(document("<img src=\"none.png\" width=\"2000\" height=\"3000\"/>"));
  const struct {
    const char* name;
    std::string body;
  } pages[] = {
      {"controls", "<form>" + repeat("<input type=\"text\" name=\"t\"/><input type=\"submit\" value=\"Go\"/>", 12) +
                       "</form>" + repeat("<p>para</p>", 300)},
      {"tables", repeat("<table border=\"1\" cellpadding=\"2\"><tr><td>a</td><td>b</td></tr></table>", 150)},
  };
  for (const auto& page : pages) {
    const wxString markup = wxString::FromUTF8(document(page.body));
    int failed = 0;
    bool ok = false;
    for (long long budget = 4 << 10; !ok && budget < (64 << 20); budget += budget / 3) {
      const std::string what = std::string(page.name) + ", budget " + std::to_string(budget);
      ASSERT_TRUE(view->SetPage(tall, error)) << error;
      ASSERT_TRUE(screen.painted()) << what;
      ASSERT_GT(view->GetScrollRange(wxHORIZONTAL), emptyAcross) << what;
      ASSERT_GT(view->GetScrollRange(wxVERTICAL), emptyDown) << what;
      {
        MemoryCeiling ceiling(budget);
        EXPECT_NO_THROW(ok = view->SetPage(markup, error)) << what;
      }
      if (!ok) {
        ++failed;
        EXPECT_EQ(error, kUnknown) << what;
        EXPECT_EQ(view->GetRootCell(), nullptr) << what;
        EXPECT_EQ(view->GetScrollRange(wxHORIZONTAL), emptyAcross) << what;
        EXPECT_EQ(view->GetScrollRange(wxVERTICAL), emptyDown) << what;
      }
      ASSERT_TRUE(screen.painted()) << what;
      ASSERT_TRUE(view->SetPage(kNext, error)) << what << ": " << error;
      ASSERT_NE(view->GetRootCell(), nullptr) << what;
      EXPECT_TRUE(hasWord(view->GetRootCell(), "next")) << what;
      ASSERT_EQ(screen.controls(), 1u) << what;
      EXPECT_TRUE(view->GetChildren().front()->IsShown()) << what;
      ASSERT_TRUE(screen.painted()) << what;
      if (HasFailure()) return;
    }
    std::printf("%s: %d budgets failed before the page was had\n", page.name, failed);
    EXPECT_TRUE(ok) << page.name;
    EXPECT_GT(failed, 0) << page.name;
  }
}

class OutOfMemoryTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(OutOfMemoryTestApp);

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
    fprintf(stderr, "nubo out-of-memory tests: the toolkit did not start (no display?)\n");
    return 2;
  }
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxInitAllImageHandlers();
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
