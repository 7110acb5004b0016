// A page that runs out of memory while it is built ends with the parse
// entry's text for unexpected failures, never the program: the partial page
// is destroyed without asking for memory, and the view shows the next page.
//
// This program's operator new holds the heap to a ceiling on request. Once
// an allocation has been refused, every further one is refused until the
// memory held has dropped back to half the budget, as when the address
// space has run out and only what the failed page gives back can be had
// again.
#include <gtest/gtest.h>
#include <malloc.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "nubo_container_cell.h"
#include "nubo_html_window.h"
#include "nubo_word_cell.h"

namespace {

std::atomic<long long> g_held{0};
// 0 while unlimited.
std::atomic<long long> g_ceiling{0};
std::atomic<long long> g_recovered{0};
std::atomic<bool> g_exhausted{false};
std::atomic<long> g_refused{0};

void* allocate(std::size_t size) {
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

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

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
