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
#include <wx/mstream.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "nubo_container_cell.h"
#include "nubo_decoded_images.h"
#include "nubo_table_cell.h"
#include "nubo_widget_cell.h"
#include "nubo_word_cell.h"
#include "page_builder.h"
#include "toolkit_assertions.h"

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

// Faults of text, images and sizes: every page below once hung the render,
// exhausted memory, tripped a toolkit assertion or dropped text. Each must
// be built and used without a toolkit assertion, with the text around the
// fault in its cells.
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

// The page with the window its widgets live in, which outlives it.
struct Built {
  std::unique_ptr<MarkupPages> pages;
  BuiltPage page;
  std::string dump;
  wxString assertions;
};

// details: the dump tells what each cell holds (pictures, backgrounds).
Built buildUseAndDump(const std::string& body, uint64_t imagePixels = NuboImageBudget::kPagePixels,
                      bool details = false) {
  Built built;
  built.pages.reset(new MarkupPages());
  wxFileSystem images;
  images.ChangePathTo(wxString(TEST_SOURCE_DIR) + "/images/", true);
  built.pages->settings().fileSystem = &images;
  built.pages->settings().imagePixels = imagePixels;
  ToolkitAssertions::take();
  built.page = built.pages->build(kHead + body + "</body></html>");
  if (built.page.ok) {
    useEveryWay(built.page.root.get());
    built.dump = DumpCellTree(built.page.root.get(), details);
  }
  built.assertions = ToolkitAssertions::take();
  return built;
}

// The cells of a kind in a tree, in order.
template <class Kind, class Use>
void collectCells(NuboHtmlCell* cell, const Use& use) {
  for (NuboHtmlCell* c = cell->GetFirstChild(); c; c = c->GetNext()) {
    if (auto* kind = dynamic_cast<Kind*>(c)) use(kind);
    collectCells<Kind>(c, use);
  }
}

NuboHtmlWordCell* wordEndingWith(NuboHtmlContainerCell* root, const wxString& end) {
  std::vector<NuboHtmlWordCell*> words;
  collectCells<NuboHtmlWordCell>(root, [&](NuboHtmlWordCell* word) { words.push_back(word); });
  for (NuboHtmlWordCell* word : words)
    if (word->GetText().length() > 1 && word->GetText().EndsWith(end)) return word;
  return nullptr;
}

// The sizes of the image cells in a dump, joined by blanks.
std::string imageSizes(const std::string& dump) {
  std::string sizes;
  const std::string kind = "NuboHtmlImageCell ";
  for (size_t at = dump.find(kind); at != std::string::npos; at = dump.find(kind, at + 1)) {
    const size_t size = dump.find(' ', at + kind.size()) + 1;
    sizes += (sizes.empty() ? "" : " ") + dump.substr(size, dump.find_first_of(" \n", size) - size);
  }
  return sizes;
}

// A little-endian TIFF of one directory whose entries are the given
// (tag, value) pairs, each one short.
std::string tiff(const std::vector<std::pair<unsigned, unsigned>>& entries) {
  std::string bytes("II*\0\x08\0\0\0", 8);
  auto le16 = [&](unsigned value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
  };
  le16(static_cast<unsigned>(entries.size()));
  for (const auto& entry : entries)
    for (unsigned field : {entry.first, 3u, 1u, 0u, entry.second, 0u}) le16(field);
  return bytes + std::string(4, '\0');
}

int textWidth(const wxString& text) {
  MarkupPages pages;
  pages.dc().SetFont(wxFont(wxFontInfo(14).FaceName("Arial")));
  return pages.dc().GetTextExtent(text).x;
}

}  // namespace

// References beyond Unicode, bytes that are not UTF-8 and NULs (a raw byte,
// a reference to 0, one without digits) become U+FFFD; the words around
// them stay whole, in text and in attribute values.
TEST(NuboHostileMarkup, TextOutsideUnicodeBecomesReplacementCharacters) {
  const std::string one = "\"A" + kReplacement + "B\"";
  const struct {
    std::string body;
    std::vector<std::string> words;
  } cases[] = {
      {"<p>A&#x110000;B</p>", {one}},
      {"<p>A&#4294967361;B</p>", {one}},
      {"<p>A&#-1;B</p>", {one}},
      {"<p>A&#x7FFFFFFF;B</p>", {one}},
      {"<p>A&#xD800;B</p>", {one}},
      {"<p>A\xF4\x9E\x99\x8B" "B</p>", {"\"A" + kReplacement + kReplacement + kReplacement + kReplacement + "B\""}},
      {"<p>caf\xE9 cr\xE8me</p>", {"\"caf" + kReplacement + "\"", "\"cr" + kReplacement + "me\""}},
      {"<p a=\"\xFF\">A\xED\xA0\x80" "B</p>", {"\"A" + kReplacement + kReplacement + kReplacement + "B\""}},
      {"<p>one&#0;two three</p>", {"\"one" + kReplacement + "two\"", "\"three\""}},
      {std::string("<p>one") + '\0' + "two three</p>", {"\"one" + kReplacement + "two\"", "\"three\""}},
      {"<p>one&#x0;two A&#;B A&#abc;B</p>", {"\"one" + kReplacement + "two\"", one, one}},
      {"<form><input type=\"submit\" value=\"x&#0;y\"/></form><p>A&#-0;B</p>", {"button \"x" + kReplacement + "y\"", one}},
  };
  for (const auto& c : cases) {
    const Built built = buildUseAndDump(c.body);
    ASSERT_TRUE(built.page.ok) << c.body << ": " << built.page.error;
    const std::string dump = DumpCellTree(built.page.root.get(), true);  // with the widgets' texts
    for (const std::string& word : c.words) EXPECT_NE(dump.find(word), std::string::npos) << c.body << dump;
    EXPECT_EQ(built.assertions, "") << c.body;
  }
}

// Tabs in pre stand at tab stops, each a tab's width after the last: a
// hundred thousand of them are laid out without measuring the line whole.
TEST(NuboHostileMarkup, TabsInPreAreLinear) {
  const int tabs = 100000;
  const Built built = buildUseAndDump("<pre>" + repeat("\t", tabs) + "B</pre><p>after</p>");
  ASSERT_TRUE(built.page.ok) << built.page.error;
  NuboHtmlWordCell* line = wordEndingWith(built.page.root.get(), "\tB");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetText().length(), static_cast<size_t>(tabs) + 1);
  EXPECT_GE(line->GetWidth(), tabs);
  EXPECT_NE(built.dump.find("\"after\""), std::string::npos);
  EXPECT_EQ(built.assertions, "");
}

// A word wider than the toolkit can measure in one piece keeps its width:
// it is measured in pieces.
TEST(NuboHostileMarkup, VeryLongWordKeepsItsWidth) {
  const int letters = 234000;
  const Built built = buildUseAndDump("<p>A " + repeat("m", letters) + "z B</p>");
  ASSERT_TRUE(built.page.ok) << built.page.error;
  NuboHtmlWordCell* word = wordEndingWith(built.page.root.get(), "mz");
  ASSERT_NE(word, nullptr);
  const double perLetter = textWidth(wxString('m', 1000)) / 1000.0;
  EXPECT_NEAR(word->GetWidth(), perLetter * letters, letters / 500.0);
  EXPECT_NE(built.dump.find("\"A\""), std::string::npos);
  EXPECT_NE(built.dump.find("\"B\""), std::string::npos);
  EXPECT_EQ(built.assertions, "");
}

// A picture that declares 20,000 x 20,000 pixels is not decoded: it shows as
// a missing picture at the size the markup gives, or the small default.
TEST(NuboHostileMarkup, ImageBombIsNotDecoded) {
  const Built plain = buildUseAndDump("<p>A <img src=\"bomb-20000x20000.png\"/> B</p>");
  ASSERT_TRUE(plain.page.ok) << plain.page.error;
  EXPECT_EQ(imageSizes(plain.dump), "29x31") << plain.dump;
  const Built sized = buildUseAndDump("<p>A <img src=\"bomb-20000x20000.png\" width=\"50\"/> B</p>");
  EXPECT_EQ(imageSizes(sized.dump), "50x33") << sized.dump;
  for (const Built* built : {&plain, &sized}) {
    EXPECT_NE(built->dump.find("\"B\""), std::string::npos);
    EXPECT_EQ(built->assertions, "");
  }
}

// The pictures of one page decode within a budget of pixels, a picture shown
// again counted once: past it an image is the missing picture at the size
// its markup gives and a background is not drawn.
TEST(NuboHostileMarkup, PicturesOfAPageShareABudget) {
  const std::string body =
      "<p>A <img src=\"red-40x20.png\"/><img src=\"red-40x20.png\"/><img src=\"sky-100x50.png\"/>"
      "<img src=\"sky-100x50.png\" width=\"50\"/> B</p>"
      "<p background_image=\"red-40x20.png\">C</p><p background_image=\"sky-100x50.png\">D</p>";
  const Built roomy = buildUseAndDump(body, NuboImageBudget::kPagePixels, true);
  ASSERT_TRUE(roomy.page.ok) << roomy.page.error;
  EXPECT_EQ(imageSizes(roomy.dump), "40x20 40x20 100x50 50x50") << roomy.dump;
  EXPECT_NE(roomy.dump.find("bg-image=40x20"), std::string::npos) << roomy.dump;
  EXPECT_NE(roomy.dump.find("bg-image=100x50"), std::string::npos) << roomy.dump;

  const Built tight = buildUseAndDump(body, 2 * 40 * 20, true);
  ASSERT_TRUE(tight.page.ok) << tight.page.error;
  EXPECT_EQ(imageSizes(tight.dump), "40x20 40x20 29x31 50x33") << tight.dump;
  EXPECT_NE(tight.dump.find("bg-image=40x20"), std::string::npos) << tight.dump;
  EXPECT_EQ(tight.dump.find("bg-image=100x50"), std::string::npos) << tight.dump;
  EXPECT_NE(tight.dump.find("\"D\""), std::string::npos);
  EXPECT_EQ(tight.assertions, "");
}

// The pictures kept between pages are bounded by their decoded size: a small
// picture is taken from the store, one larger than the store is decoded anew.
TEST(NuboHostileMarkup, LargePicturesAreNotKeptBetweenPages) {
  wxImage large(4097, 4096);
  wxMemoryOutputStream png;
  ASSERT_TRUE(large.SaveFile(png, wxBITMAP_TYPE_PNG));
  const std::string largeBytes(static_cast<const char*>(png.GetOutputStreamBuffer()->GetBufferStart()), png.GetSize());
  const std::string smallBytes = readFile(wxString(TEST_SOURCE_DIR) + "/images/red-40x20.png");
  auto decode = [](const std::string& bytes, const wxString& location) {
    wxFSFile file(new wxMemoryInputStream(bytes.data(), bytes.size()), location, "image/png", wxString(),
                  wxDateTime());
    return NuboDecodedImages::Decode(&file);
  };
  const wxBitmap small = decode(smallBytes, "memory:small.png");
  const wxBitmap big = decode(largeBytes, "memory:large.png");
  ASSERT_TRUE(small.IsOk());
  ASSERT_TRUE(big.IsOk());
  EXPECT_EQ(big.GetWidth(), 4097);
  EXPECT_TRUE(decode(smallBytes, "memory:small.png").IsSameAs(small));
  EXPECT_FALSE(decode(largeBytes, "memory:large.png").IsSameAs(big));
}

// Sizes no toolkit object can take: negative image sizes are absent, a wide
// box's tiled background is made only where it shows, and a control's size
// below 1 is its default.
TEST(NuboHostileMarkup, SizesOutsideTheToolkitsRange) {
  const Built image = buildUseAndDump("<p>A <img src=\"red-40x20.png\" width=\"-100\" height=\"-100\"/> B</p>");
  EXPECT_EQ(imageSizes(image.dump), "40x20") << image.dump;
  EXPECT_NE(image.dump.find("\"B\""), std::string::npos);

  const Built wide = buildUseAndDump(
      "<table width=\"40000\"><tr><td background_image=\"red-40x20.png\">A</td></tr></table>"
      "<p background_image=\"red-40x20.png\" background_repeat=\"repeat-x\" width=\"40000\">B</p>");
  ASSERT_TRUE(wide.page.ok) << wide.page.error;
  EXPECT_NE(wide.dump.find("\"B\""), std::string::npos);
  EXPECT_EQ(wide.assertions, "");

  // The same controls without the attributes: the sizes they take by default.
  auto controls = [](const std::string& size, const std::string& width) {
    return buildUseAndDump("<form><input type=\"text\"" + size + "/><input type=\"submit\" value=\"Go\"" + size +
                           "/><select" + width + "><option value=\"v\" label=\"option\"/></select>"
                           "<radiobox" + size + "><option value=\"r\" label=\"radio\"/></radiobox></form><p>B</p>");
  };
  const Built standard = controls("", "");
  for (const std::string number : {"-5", "0", "-2147483648"}) {
    const Built odd = controls(" size=\"" + number + "\"", " width=\"" + number + "\"");
    ASSERT_TRUE(odd.page.ok) << odd.page.error;
    EXPECT_EQ(odd.dump, standard.dump) << number;
    EXPECT_EQ(odd.assertions, "") << number;
  }
  EXPECT_NE(standard.dump.find("\"B\""), std::string::npos);

  // Sizes beyond any screen are cut to a width the toolkit can make.
  const Built huge = buildUseAndDump(
      "<form><input type=\"text\" size=\"2147483647\"/><input type=\"submit\" value=\"Go\" size=\"2147483647\"/>"
      "<select name=\"s\" width=\"2147483647\"><option value=\"v\" label=\"option\"/></select>"
      "<radiobox name=\"r\" size=\"2147483647\"><option value=\"r\" label=\"radio\"/></radiobox></form><p>B</p>");
  ASSERT_TRUE(huge.page.ok) << huge.page.error;
  std::vector<int> widths;
  collectCells<NuboHtmlWidgetCell>(huge.page.root.get(), [&](NuboHtmlWidgetCell* cell) {
    widths.push_back(cell->GetWidth());
  });
  ASSERT_EQ(widths.size(), 4u);
  for (int width : widths) {
    EXPECT_GE(width, 9000);
    EXPECT_LE(width, 10100);
  }
  EXPECT_EQ(huge.assertions, "");
}

// The size a file declares is read from its header, in the format the
// toolkit would decode it with; a GIF's frames add up.
TEST(NuboHostileMarkup, ImageHeadersDeclareTheirSize) {
  const std::string jpegHead = std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC2\x00\x11\x08", 13);
  const std::string bmp = std::string("BM", 2) + std::string(12, '\0') + std::string("\x28\0\0\0\x40\x9C\0\0\xFD\xFF\xFF\xFF", 12) +
                          std::string(28, '\0');
  const std::string gifHead = std::string("GIF89a\x0A\0\x0A\0\0\0\0", 13) + std::string("\x2C\0\0\0\0\x2C\x01\xC8\0\0\x02\0", 12);
  const std::string gifFrame = std::string("\x2C\0\0\0\0\x64\0\x64\0\0\x02\0", 12);
  const std::string gif = gifHead + gifFrame + ";";
  const std::string xpmHead = "/* XPM */\nstatic const char *x[] = {\n";
  const struct {
    std::string name;
    std::string bytes;
    bool read;
    uint64_t pixels, side;
  } cases[] = {
      {"png", readFile(wxString(TEST_SOURCE_DIR) + "/images/bomb-20000x20000.png"), true, 400000000, 20000},
      {"jpeg", jpegHead + std::string("\x4E\x20\x4E\x21\x03", 5) + std::string(20, '\0'), true, 20000ull * 20001, 20001},
      {"bmp", bmp, true, 120000, 40000},
      {"gif", gif, true, 300 * 200 + 100 * 100, 300},
      {"gif with a byte that is no block", gifHead + std::string(1, '\0') + gifFrame + ";", false, 0, 0},
      {"xpm", xpmHead + "\"40 30 1 1\",\n\". c None\",\n", true, 1200, 40},
      {"xpm with values in a comment", xpmHead + "/* \"1 1 1 1\" */\n\"40 30 1 1\",\n", true, 1200, 40},
      {"xpm with values in a line comment", xpmHead + "// \"1 1 1 1\"\n\"40 30 1 1\",\n", false, 0, 0},
      {"xpm with a comment left open", xpmHead + "/* \"40 30 1 1\",\n", false, 0, 0},
      {"tiff", tiff({{256, 40}, {257, 30}}), true, 1200, 40},
      {"tiff with its width twice", tiff({{256, 16000}, {256, 1}, {257, 16000}}), false, 0, 0},
      {"text", "no picture", false, 0, 0},
      {"jpeg without frame", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), false, 0, 0},
  };
  for (const auto& c : cases) {
    uint64_t pixels = 0, side = 0;
    EXPECT_EQ(NuboDecodedImages::DeclaredSize(c.bytes, &pixels, &side), c.read) << c.name;
    EXPECT_EQ(pixels, c.pixels) << c.name;
    EXPECT_EQ(side, c.side) << c.name;
  }
}

// Spans that once grew the grid by the square of the rows: a table has at
// most a thousand columns, and its row spans end with its rows; every cell
// is laid out and the text after the table is reached.
TEST(NuboHostileMarkup, SpansKeepTheGridBounded) {
  std::string pushedRight, everywhere;
  for (int i = 0; i < 200; ++i)
    pushedRight += "<tr><td rowspan=\"" + std::to_string(200 - i) + "\" colspan=\"1000\">x</td></tr>";
  everywhere = repeat("<tr><td colspan=\"1000\" rowspan=\"1000\">x</td></tr>", 300);
  for (const std::string* rows : {&pushedRight, &everywhere}) {
    const Built built = buildUseAndDump("<table>" + *rows + "</table><p>after</p>");
    ASSERT_TRUE(built.page.ok) << built.page.error;
    std::vector<NuboHtmlTableCell*> tables;
    collectCells<NuboHtmlTableCell>(built.page.root.get(), [&](NuboHtmlTableCell* table) { tables.push_back(table); });
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->GetColumnCount(), NuboHtmlTableCell::kMaxColumns);
    EXPECT_EQ(tables[0]->GetRowCount(), rows == &pushedRight ? 200 : 300);
    EXPECT_LT(built.page.root->GetWidth(), 20000);
    int laidOver = 0;
    collectCells<NuboHtmlWordCell>(tables[0], [&](NuboHtmlWordCell* word) {
      if (word->GetText() == "x" && word->GetParent()->GetParent()->GetParent()->GetParent() == tables[0] &&
          word->GetParent()->GetParent()->GetParent()->GetPosX() == tables[0]->GetColumnLeft(999))
        ++laidOver;
    });
    EXPECT_EQ(laidOver, rows == &pushedRight ? 199 : 299);
    EXPECT_NE(built.dump.find("\"after\""), std::string::npos);
  }
}

// One row a thousand columns wide before many one-cell rows: every other row
// holds only its own slot, and the cells are placed as in a table of a
// thousand columns, the wide cell over all of them, each narrow one in the
// first column of its own row.
TEST(NuboHostileMarkup, OneWideRowLeavesTheOtherRowsNarrow) {
  const int rows = 2000;
  const Built built = buildUseAndDump("<table><tr><td colspan=\"1000\">x</td></tr>" +
                                      repeat("<tr><td>y</td></tr>", rows) + "</table><p>after</p>");
  ASSERT_TRUE(built.page.ok) << built.page.error;
  std::vector<NuboHtmlTableCell*> tables;
  collectCells<NuboHtmlTableCell>(built.page.root.get(), [&](NuboHtmlTableCell* table) { tables.push_back(table); });
  ASSERT_EQ(tables.size(), 1u);
  NuboHtmlTableCell* table = tables[0];
  EXPECT_EQ(table->GetColumnCount(), 1000);
  EXPECT_EQ(table->GetRowCount(), rows + 1);
  EXPECT_EQ(table->GetSlotsHeld(), 1000u + rows);
  EXPECT_EQ(table->GetSlotState(0, 999), 0);
  EXPECT_EQ(table->GetSlotState(1, 0), 1);
  EXPECT_EQ(table->GetSlotState(rows, 999), 2);

  std::vector<NuboHtmlContainerCell*> cells;
  for (NuboHtmlCell* c = table->GetFirstChild(); c; c = c->GetNext())
    cells.push_back(static_cast<NuboHtmlContainerCell*>(c));
  ASSERT_EQ(cells.size(), static_cast<size_t>(rows + 1));
  const int g = table->GetCellSpacing();
  const int last = table->GetColumnLeft(999) + table->GetColumnWidth(999);
  EXPECT_EQ(cells[0]->GetPosX(), g);
  EXPECT_EQ(cells[0]->GetPosY(), g);
  EXPECT_EQ(cells[0]->GetWidth(), last - g);
  int top = g + cells[0]->GetHeight() + g;
  for (int r = 1; r <= rows; ++r) {
    ASSERT_EQ(cells[r]->GetPosX(), g) << r;
    ASSERT_EQ(cells[r]->GetPosY(), top) << r;
    ASSERT_EQ(cells[r]->GetWidth(), table->GetColumnWidth(0)) << r;
    top += cells[r]->GetHeight() + g;
  }
  EXPECT_EQ(table->GetHeight(), top);
  EXPECT_NE(built.dump.find("\"after\""), std::string::npos);
}
