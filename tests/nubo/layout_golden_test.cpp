// Layout golden tests: hand-built pages laid out at two widths, compared as
// tree dumps with the files under golden/. NUBO_UPDATE_GOLDEN=1 rewrites the
// files instead (review the difference before committing it).
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "page_dump.h"
#include "page_sketch.h"

namespace {

// The file name that expectGolden adds follows directly on this path, so it has to end in a slash.
const std::string kGoldenDir = std::string(TEST_SOURCE_DIR) + "/golden/";
const wxString kImages = wxString(TEST_SOURCE_DIR) + "/images/";

const wxString kProse =
    "Arma virumque cano, Troiae qui primus ab oris Italiam, fato profugus, Laviniaque venit litora, multum ille "
    "et terris iactatus et alto vi superum saevae memorem Iunonis ob iram.";

// Reads the bytes unchanged in binary mode. A file that can't be opened gives an empty string, so
// a golden file not yet written shows up as a mismatch against the whole dump.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Builds the page, lays it out and dumps it once at 300 and once at 600, so "lists" is compared
// with lists-300.txt and lists-600.txt. The view is needed by pages with form widgets only; the
// others leave it null.
void expectGolden(const std::string& name, const std::function<void(PageSketch&)>& build,
                  wxScrolledWindow* view = nullptr) {
  for (int width : {300, 600}) {
    // A new page for each width, so that the dump at 600 carries nothing over from the layout at
    // 300. It is gone at the end of each turn, before the caller destroys the view.
    PageSketch page(view);
    build(page);
    page.root()->Layout(width);
    const std::string dump = DumpCellTree(page.root());
    const std::string path = kGoldenDir + name + "-" + std::to_string(width) + ".txt";
    // The variable's presence is what counts, not its value. In this mode nothing is compared, so
    // the tests pass whatever the layout is.
    if (std::getenv("NUBO_UPDATE_GOLDEN")) {
      std::ofstream(path, std::ios::binary) << dump;
      continue;
    }
    EXPECT_EQ(dump, readFile(path)) << path;
  }
}

TEST(NuboLayoutGolden, JustifiedParagraph) {
  expectGolden("justified", [](PageSketch& p) { p.open("p", {{"align", "justify"}}).text(kProse).close(); });
}

TEST(NuboLayoutGolden, RightToLeftParagraph) {
  expectGolden("right-to-left", [](PageSketch& p) {
    p.open("div", {{"direction", "rtl"}, {"padding_right", "10"}}).text(kProse).close();
  });
}

TEST(NuboLayoutGolden, CentredAndRightAlignedLines) {
  expectGolden("aligned", [](PageSketch& p) {
    p.open("center").text("Prima declinatio").br().text("rosa, rosae").close();
    p.open("p", {{"align", "right"}}).text("Summa: tres ex quinque").close();
  });
}

TEST(NuboLayoutGolden, TextIndent) {
  expectGolden("text-indent", [](PageSketch& p) { p.open("p", {{"text_indent", "40"}}).text(kProse).close(); });
}

TEST(NuboLayoutGolden, NestedListsWithNumbersAndBullets) {
  expectGolden("lists", [](PageSketch& p) {
    p.open("ol");
    p.open("li").text("Nominativus").close();
    // This item stays open while the bullet list is built inside it; the two closes after
    // "partitivus" end the inner list and then the item.
    p.open("li").text("Genetivus, with its uses:");
    p.open("ul");
    p.open("li").text("possessivus").close();
    p.open("li").font(150).text("partitivus").font(100).close();
    p.close();
    p.close();
    p.open("li").text("Dativus").close();
    p.close();
  });
}

TEST(NuboLayoutGolden, TableWithSpansWidthsPaddingAndSpacing) {
  expectGolden("table", [](PageSketch& p) {
    p.open("table", {{"border", "1"}, {"cellpadding", "5"}, {"cellspacing", "4"}, {"width", "90%"}});
    p.open("tr");
    // The table has three columns: this cell takes the first two and "casus" the third, over both
    // rows. The second row therefore opens only two cells.
    p.open("td", {{"colspan", "2"}, {"align", "center"}}).text("Singularis et pluralis").close();
    p.open("td", {{"rowspan", "2"}, {"width", "60"}}).text("casus").close();
    p.close();
    p.open("tr");
    p.open("td", {{"width", "30%"}}).text("rosa").close();
    p.open("td").text("rosae, rosarum, rosis").close();
    p.close();
    p.close();
  });
}

TEST(NuboLayoutGolden, ImageWithEachVerticalAlignment) {
  expectGolden("image-align", [](PageSketch& p) {
    // The numbers are the alignments handed to the image. In the image cell's own test, 4 puts the
    // whole height below the baseline, 1 half of it and 8 nothing.
    for (const auto& align : {std::make_pair("top", 4), std::make_pair("center", 1), std::make_pair("bottom", 8)}) {
      p.open("p").text(wxString("Imago ") + align.first + " ");
      p.img(kImages + "red-40x20.png", -1, -1, align.second);
      p.text(" post imaginem").close();
    }
  });
}

TEST(NuboLayoutGolden, FormWithEachWidgetKind) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "form");
  // The widgets need a real window as their parent. The frame owns the view and is not shown.
  wxScrolledWindow* view = new wxScrolledWindow(frame);
  NuboResetFormWidgetIds();
  expectGolden(
      "form",
      [](PageSketch& p) {
        wxArrayString cases;
        for (const char* c : {"nominativus", "genetivus", "dativus"}) cases.Add(c);
        p.open("p").text("Casus: ").widget("radio", cases).close();
        // The array copies both strings while the temporary vector still lives, which is until the
        // end of this statement.
        p.open("p").text("Numerus: ").widget("select", wxArrayString(2, std::vector<wxString>{"singularis", "pluralis"}.data())).close();
        p.open("p").text("Forma: ").widget("text").text(" ").widget("submit").close();
      },
      view);
  // Comes after expectGolden, when both pages are gone, so their cells never outlive the view.
  // Destroying the frame destroys the view too.
  frame->Destroy();
}

}  // namespace
