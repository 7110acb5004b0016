// Markup made to break the engine: lengths far outside any screen, sizes and
// counters at the ends of the integer range, nesting thousands deep, a
// reference without its ';'. Every page must be built and then laid out,
// painted, hit-tested, selected and destroyed, or be refused with a message;
// under the sanitizers an overflow or an exhausted stack fails the test. The
// small pages are the page-builder fuzz target's seed corpus; the deep ones
// are made here.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>

#include <set>
#include <string>

#include "nubo_container_cell.h"
#include "page_builder.h"

namespace {

const wxString kCorpus = wxString(TEST_SOURCE_DIR) + "/../fuzz/nubo-builder-corpus/";

// What a user can do with a page: layouts at two widths, a painting of the
// window's band and of a band far below (where everything is drawn
// invisibly) with the whole page selected, hit tests with every flag.
void useEveryWay(NuboHtmlContainerCell* root) {
  root->Layout(37);
  root->Layout(400);
  NuboHtmlCell* first = root->GetFirstLeaf();
  NuboHtmlCell* last = root->GetLastLeaf();
  NuboHtmlSelection selection;
  selection.Set(first, last);
  wxBitmap canvas(400, 300, 24);
  wxMemoryDC dc(canvas);
  NuboDefaultHtmlRenderingStyle style;
  for (int top : {0, 50000000}) {
    NuboHtmlRenderingInfo info;
    info.selection = &selection;
    info.style = &style;
    root->Draw(dc, 0, 0, top, top + 299, info);
  }
  dc.SelectObject(wxNullBitmap);
  for (unsigned flags : {1u, 2u, 4u, 6u})
    for (const wxPoint& p : {wxPoint(5, 5), wxPoint(-100000000, 100000000), wxPoint(399, 30000)})
      root->FindCellAt(p.x, p.y, flags);
  root->GetLink(5, 5);
  if (first && last) first->IsBefore(last);
}

struct Outcome {
  bool ok;
  std::string error;
};

Outcome buildAndUse(const std::string& markup) {
  MarkupPages pages;
  wxFileSystem images;
  images.ChangePathTo(wxString(TEST_SOURCE_DIR) + "/images/", true);
  pages.settings().fileSystem = &images;
  BuiltPage page = pages.build(markup);
  if (page.ok) useEveryWay(page.root.get());
  return {page.ok, page.error};
}

std::string readFile(const wxString& path) {
  wxFile file(path);
  std::string bytes(static_cast<size_t>(file.Length()), '\0');
  file.Read(&bytes[0], bytes.size());
  return bytes;
}

const std::string kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?><html><body>";

std::string repeat(const std::string& piece, int times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string depthRefusal(size_t column) {
  return "Too deeply nested markup near line 1, column " + std::to_string(column) + "!\n";
}

}  // namespace

// The seed corpus: every page renders, but the one whose reference never
// ends, which is refused where its '&' stands.
TEST(NuboHostileMarkup, SeedCorpusRendersOrIsRefused) {
  const std::set<std::string> refused = {"unterminated-entity.html"};
  wxArrayString files;
  wxDir::GetAllFiles(kCorpus, &files, "*.html", wxDIR_FILES);
  ASSERT_GE(files.size(), 20u);
  for (const wxString& path : files) {
    const std::string name = wxFileName(path).GetFullName().utf8_str().data();
    const Outcome outcome = buildAndUse(readFile(path));
    if (refused.count(name)) {
      EXPECT_FALSE(outcome.ok) << name;
    } else {
      EXPECT_TRUE(outcome.ok) << name << ": " << outcome.error;
    }
  }
  EXPECT_EQ(buildAndUse(readFile(kCorpus + "unterminated-entity.html")).error,
            "Unterminated entity reference near line 5, column 7!\n");
}

// Lengths read from markup stay within 100,000,000 pixels, and sums of them
// too, so a page full of them lays out with every size in that range.
TEST(NuboHostileMarkup, GeometryStaysInRange) {
  MarkupPages pages;
  BuiltPage page = pages.build(MarkupPages::document(
      "<p height=\"2147483647\">a</p><p height=\"2147483647\">b</p><p margin=\"1e300\">c</p>"
      "<table cellpadding=\"2000000000\"><tr><td width=\"2000000000\">d</td></tr></table>"));
  ASSERT_TRUE(page.ok) << page.error;
  page.root->Layout(400);
  EXPECT_EQ(page.root->GetHeight(), 100000000);
  EXPECT_EQ(page.root->GetWidth(), 100000000);
}

// Up to 5,000 open elements a page is built and used; beyond, it is refused
// at the start tag that goes too deep (the 5,001st open element).
TEST(NuboHostileMarkup, DepthLimit) {
  const int divs = 4000;
  const Outcome deep = buildAndUse(kHead + repeat("<div>", divs) + "x" + repeat("</div>", divs) + "</body></html>");
  EXPECT_TRUE(deep.ok) << deep.error;

  // html and body are the first two open elements.
  const Outcome tooDeep = buildAndUse(kHead + repeat("<div>", 20000));
  EXPECT_EQ(tooDeep.error, depthRefusal(kHead.size() + 5 * 4999));
  const Outcome tables = buildAndUse(kHead + repeat("<table>", 10000));
  EXPECT_EQ(tables.error, depthRefusal(kHead.size() + 7 * 4999));
}

// End tags that close no container leave the containers of their start tags
// open: their depth is limited as well.
TEST(NuboHostileMarkup, ContainersLeftOpenAreLimitedToo) {
  const std::string refusal = "Too deeply nested markup near line 1, column ";
  const Outcome cells = buildAndUse(kHead + repeat("<table><td>", 2600));
  EXPECT_EQ(cells.error.substr(0, refusal.size()), refusal);
  const Outcome unclosed = buildAndUse(kHead + repeat("<div></b>", 20000));
  EXPECT_EQ(unclosed.error.substr(0, refusal.size()), refusal);
  // Lists nested as deep as the elements allow are built and used.
  const Outcome items =
      buildAndUse(kHead + repeat("<ol><li>", 2490) + "x" + repeat("</li></ol>", 2490) + "</body></html>");
  EXPECT_TRUE(items.ok) << items.error;
}
