// Small pages as a page author writes them, laid out and checked where a
// reader sees their pieces: the page, the blocks, the words, an image and a
// rule, each by its place on the page and its size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nubo_image_cell.h"
#include "nubo_small_cells.h"
#include "nubo_widget_cell.h"
#include "nubo_word_cell.h"
#include "page_builder.h"

namespace {

// "page" is the root, "img" an image, "hr" a rule, "input" a form control,
// "^word" the block holding the word, and any other name the word itself;
// "#2" after the name asks for its second match in the page's order.
void findCells(const NuboHtmlCell* cell, const std::string& name, std::vector<const NuboHtmlCell*>& found) {
  for (const NuboHtmlCell* c = cell->GetFirstChild(); c; c = c->GetNext()) {
    auto* word = dynamic_cast<const NuboHtmlWordCell*>(c);
    if (name == "img" && dynamic_cast<const NuboHtmlImageCell*>(c))
      found.push_back(c);
    else if (name == "hr" && dynamic_cast<const NuboHtmlLineCell*>(c))
      found.push_back(c);
    else if (name == "input" && dynamic_cast<const NuboHtmlWidgetCell*>(c))
      found.push_back(c);
    else if (word && NuboFromUTF8(name[0] == '^' ? name.substr(1) : name) == word->GetText())
      found.push_back(name[0] == '^' ? word->GetParent() : c);
    findCells(c, name, found);
  }
}

const NuboHtmlCell* findCell(const NuboHtmlCell* root, const std::string& wanted) {
  if (wanted == "page") return root;
  const size_t mark = wanted.find('#');
  const size_t index = mark == std::string::npos ? 0 : std::stoul(wanted.substr(mark + 1)) - 1;
  std::vector<const NuboHtmlCell*> found;
  findCells(root, wanted.substr(0, mark), found);
  return index < found.size() ? found[index] : nullptr;
}

struct Seen {
  std::string cell;
  int x, y, width, height;  // x and y on the page
};

std::string describe(const NuboHtmlCell* cell) {
  const wxPoint at = cell->GetAbsPos();
  return std::to_string(at.x) + "," + std::to_string(at.y) + " " + std::to_string(cell->GetWidth()) + "x" +
         std::to_string(cell->GetHeight());
}

TEST(NuboPlainPages, CellsStandWhereTheReaderSeesThem) {
  const std::string kImage = "<img src=\"../../images/sky-100x50.png\"/>";
  const std::string kCentred = "<p valign=\"center\">alpha " + kImage + " beta</p>";
  const std::string kLong = "Arma virumque cano, Troiae qui primus ab oris Italiam fato profugus";
  const struct {
    const char* what;
    std::string markup;
    int width;
    std::vector<Seen> seen;
  } cases[] = {
      {"a nowrap block between two plain ones starts a line of its own",
       MarkupPages::document("<p>one</p><p white_space=\"nowrap\">two</p><p>three</p>"),
       300,
       {{"page", 0, 0, 300, 105}, {"one", 0, 0, 30, 21}, {"two", 0, 42, 28, 21}, {"three", 0, 84, 41, 21}}},
      // Laid out once on its own and three times in a table cell, where
      // the paragraph keeps its top margin of 21 that the page trims at its
      // own top; the line below that margin is the same.
      {"a centred line on its own and in a table cell",
       MarkupPages::document(kCentred + "<table><tr><td>" + kCentred + "</td></tr></table>"),
       400,
       {{"^alpha", 0, 0, 400, 50},
        {"img", 49, 0, 100, 50},
        {"alpha", 0, 15, 44, 21},
        {"^alpha#2", 5, 55, 184, 71},
        {"img#2", 54, 76, 100, 50},
        {"alpha#2", 5, 91, 44, 21}}},
      {"a blank after a forced break and a newline stays hidden",
       MarkupPages::document("<p>first line<br/>\nsecond line<br/>\nthird line</p>"),
       300,
       {{"first", 0, 0, 29, 21}, {"second", 0, 21, 58, 21}, {"third", 0, 42, 35, 21}}},
      // A blank the author kept (preformatted, or a no-break space in
      // any of its spellings) stays after a forced break.
      {"a preformatted blank at a line's start",
       MarkupPages::document("<pre>if (x)\n <b>y</b> = 1;\n  <b>z</b> = 2;</pre>"),
       300,
       {{"y", 5, 21, 10, 21}, {"z", 10, 42, 9, 21}}},
      {"a no-break space after a forced break",
       MarkupPages::document("<p>Name:<br/>&#160;<b>Marcus</b> Tullius</p><p>Name:<br/>&#xA0;<b>Marcus</b> Tullius</p>"
                             "<p>Name:<br/>\xC2\xA0<b>Marcus</b> Tullius</p>"),
       300,
       {{"Marcus", 5, 21, 64, 21}, {"Marcus#2", 5, 84, 64, 21}, {"Marcus#3", 5, 147, 64, 21}}},
      {"a preformatted line of one blank before a block",
       MarkupPages::document("<pre>a\n <div>block</div>b</pre>"),
       300,
       {{"page", 0, 0, 300, 84}, {"block", 0, 42, 42, 21}}},
      {"kept blanks in pre-wrap, in a table cell, before an image in a list item, in a centred block",
       MarkupPages::document("<p white_space=\"pre-wrap\">a\n <b>b</b></p>"
                             "<table><tr><td><pre>c\n <b>d</b></pre></td></tr></table>"
                             "<ul><li>e<br/>&#160;" +
                             kImage + "</li></ul><p align=\"center\">f<br/>&#160;<b>g</b></p>"),
       300,
       {{"b", 5, 21, 11, 21}, {"d", 10, 89, 11, 21}, {"img", 38, 140, 100, 50}, {"g", 147, 236, 11, 21}}},
      // A line the layout wraps never begins with a blank, kept or not:
      // the blank is hidden and takes no room, not even in a centred line.
      {"a line wrapped at a no-break space, a pre-wrap and a preformatted blank, and in a centred block",
       MarkupPages::document("<p><b>Gaius</b>&#160;<b>Iulius</b></p>"
                             "<p white_space=\"pre-wrap\"><b>Gaius</b> <b>Iulius</b></p>"
                             "<pre><b>Gaius</b> <b>Iulius</b></pre>"
                             "<p align=\"center\"><b>Gaius</b>&#160;<b>Iulius</b></p>"),
       53,
       {{"Iulius", 0, 21, 47, 21}, {"Iulius#2", 0, 84, 47, 21}, {"Iulius#3", 0, 147, 47, 21}, {"Iulius#4", 3, 210, 47, 21}}},
      {"a line wrapped before an image of no width and a no-break space",
       MarkupPages::document("<p><b>Gaius</b><img src=\"../../images/sky-100x50.png\" width=\"0\"/>&#160;<b>Iulius</b></p>"),
       50,
       {{"Iulius", 0, 21, 47, 21}}},
      // Wraps and forced breaks in one paragraph: each wrap hides its kept
      // blank, each forced break keeps the one after it, also when a wrap
      // has hidden a blank just before the forced break.
      {"a soft wrap beside a forced break",
       MarkupPages::document("<p>Name:<br/>&#160;<b>Gaius</b>&#160;<b>Iulius</b><br/>&#160;<b>Cato</b></p>"
                             "<pre>if\n <b>Gaius</b> <b>Iulius</b>\n <b>Cato</b></pre>"
                             "<p white_space=\"pre-wrap\">if\n <b>Gaius</b> <b>Iulius</b>\n <b>Cato</b></p>"
                             "<p><b>Name:</b>&#160;<br/>&#160;<b>Sulla</b></p>"),
       58,
       {{"Iulius", 0, 42, 47, 21},
        {"Cato", 5, 63, 40, 21},
        {"Iulius#2", 0, 147, 47, 21},
        {"Cato#2", 5, 168, 40, 21},
        {"Iulius#3", 0, 252, 47, 21},
        {"Cato#3", 5, 273, 40, 21},
        {"Sulla", 5, 336, 43, 21}}},
      // The end of a block ends a line as a forced break does: the blank
      // the author kept after it stays.
      {"a kept blank after a block, a rule and a table",
       MarkupPages::document("<pre><div>head</div> <b>x</b> = 1;\n <b>y</b> = 2;</pre>"
                             "<p>one<hr/>&#160;<b>two</b></p>"
                             "<div>three<table><tr><td>cell</td></tr></table>&#160;<b>four</b></div>"),
       200,
       {{"x", 5, 21, 10, 21}, {"y", 5, 42, 10, 21}, {"two", 5, 107, 32, 21}, {"four", 5, 180, 35, 21}}},
      // A no-break space holds the value after it: a label and a value that
      // wrap stand one above the other, each centred, and the blank in the
      // larger font between them is hidden with the wrap, whether the label
      // or the value is the wider.
      {"a label and a value wrapped at a no-break space in a centred block",
       MarkupPages::document("<p align=\"center\"><font size=\"-2\">Remaining</font>&#160;<font size=\"-2\">4</font></p>"
                             "<p align=\"center\"><font size=\"-2\">Correct</font>&#160;<font size=\"-2\">33.3%</font></p>"),
       80,
       {{"Remaining", 5, 0, 69, 18}, {"4", 36, 18, 8, 18}, {"Correct", 16, 57, 48, 18}, {"33.3%", 19, 75, 41, 18}}},
      // A word holds only to a no-break space right before it: an image or
      // a control between them is a place to break.
      {"a no-break space before an image",
       MarkupPages::document("<p><b>Cave</b>&#160;" + kImage + " tabulam hanc lege</p>"),
       160,
       {{"img", 48, 0, 100, 50}, {"tabulam", 0, 54, 65, 21}}},
      {"a no-break space before a control",
       MarkupPages::document("<form><p><b>Nomen</b>&#160;<input type=\"text\" name=\"n\" size=\"8\"/> tuum scribe</p></form>"),
       180,
       {{"Nomen", 0, 16, 62, 21}, {"input", 67, 0, 78, 33}, {"tuum", 0, 37, 41, 21}}},
      // The end of any block begins a line as a forced break does, also
      // where the block's end leaves colour and tag cells behind it.
      {"a kept blank after a paragraph, a heading and a centred block",
       MarkupPages::document("<div><p>one</p>&#160;<b>two</b></div>"
                             "<div><h2>Head</h2>&#160;<b>three</b></div>"
                             "<pre><center>head</center> <b>x</b> = 1;\n <b>y</b> = 2;</pre>"),
       200,
       {{"two", 5, 21, 32, 21}, {"three", 5, 99, 44, 21}, {"x", 5, 183, 10, 21}, {"y", 5, 204, 10, 21}}},
      // A word after a block begins a line, even where it touches the word
      // before the block and the block holds no word of its own.
      {"a word touching a rule and an empty block",
       MarkupPages::document("<p>one<hr/>two three</p><div>one<div></div>two three</div>"),
       200,
       {{"page", 0, 0, 200, 86},
        {"two", 0, 23, 28, 21},
        {"three", 33, 23, 41, 21},
        {"two#2", 0, 65, 28, 21},
        {"three#2", 33, 65, 41, 21}}},
      // pre-line collapses a run of blanks to one and trims a line at its
      // line feeds; a blank between two tags is no line's end.
      {"pre-line text with blanks between tags",
       MarkupPages::document("<p white_space=\"pre-line\"><b>Gaius</b> <b>Iulius</b> Caesar</p>"
                             "<p white_space=\"pre-line\" width=\"100\"><b>Gaius</b> <b>Iulius</b> Caesar</p>"
                             "<p white_space=\"pre-line\"><b>Marcus</b>  \n  <b>Tullius</b> <i> Cicero</i></p>"),
       300,
       {{"Iulius", 56, 0, 47, 21},
        {"Caesar", 108, 0, 58, 21},
        {"Iulius#2", 0, 63, 47, 21},
        {"Caesar#2", 0, 84, 58, 21},
        {"Tullius", 0, 147, 57, 21},
        {"Cicero", 62, 147, 52, 21}}},
      // pre-line trims the blanks at every line's end, where a blank meets
      // a tag too: before a line feed, a forced break, a block, where the
      // block ends and where the page ends with the block left open by a
      // stray end tag; one blank stays between two words.
      {"pre-line blanks at a line's end after a tag, before a forced break and a block's end",
       MarkupPages::document("<p white_space=\"pre-line\" align=\"right\">Caesar\nPompeius <b>Crassus</b> </p>"
                             "<p white_space=\"pre-line\" align=\"right\">first <br/>second</p>"
                             "<p white_space=\"pre-line\" align=\"right\">ante <b>\npost</b></p>"
                             "<p white_space=\"pre-line\" align=\"center\">medium <b>x</b> <br/>longer line</p>"
                             "<table><tr><td white_space=\"pre-line\">cell </td><td>next</td></tr></table>"
                             "<table><tr><td white_space=\"pre-line\">a<br/> b</td><td>next</td></tr></table>"
                             "<p white_space=\"pre-line\" align=\"right\">prima <b>pars</b> <hr/>altera</p>"
                             "<p white_space=\"pre-line\" align=\"right\">finis <b>paginae</b> </b>"),
       300,
       {{"Pompeius", 143, 21, 81, 21},
        {"Crassus", 229, 21, 71, 21},
        {"first", 271, 63, 29, 21},
        {"ante", 265, 126, 35, 21},
        {"x", 180, 189, 10, 21},
        {"next", 150, 236, 34, 21},
        {"next#2", 147, 288, 34, 21},
        {"pars", 262, 335, 38, 21},
        {"paginae", 232, 400, 68, 21}}},
      // A hidden blank takes no room: not in a justified line's gap, nor
      // in a right-aligned line.
      {"a justified paragraph with forced breaks",
       MarkupPages::document("<p align=\"justify\">Primus versus<br/>" + kLong + "<br/>\n" + kLong + "</p>"),
       300,
       {{"Primus", 0, 0, 57, 21},
        {"Arma", 0, 21, 44, 21},
        {"primus", 0, 42, 55, 21},
        {"Arma#2", 0, 63, 44, 21},
        {"primus#2", 0, 84, 55, 21}}},
      {"a right-aligned line after a forced break and a newline",
       MarkupPages::document("<p align=\"right\">Arma virumque<br/>\ncano Troiae</p>"),
       300,
       {{"virumque", 225, 0, 75, 21}, {"Troiae", 249, 21, 51, 21}}},
      {"a right-to-left block counts its right padding once",
       MarkupPages::document("<p direction=\"rtl\" padding_right=\"80\">" + kLong + "</p>"),
       300,
       {{"page", 0, 0, 300, 63}, {"^Arma", 0, 0, 300, 63}, {"Arma", 176, 0, 44, 21}}},
      {"a numeric reference in a page declared iso-8859-1",
       "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><html><body><p>caf&#233; au lait</p></body></html>",
       300,
       {{"caf\xC3\xA9", 0, 0, 34, 21}, {"lait", 64, 0, 23, 21}}},
      // No line is broken before its first piece: a word wider than the
      // box stands on the line a forced break began, and a preformatted
      // line wider than the box gains no empty line before it.
      {"a word wider than the box after a forced break",
       MarkupPages::document("<p>Lege<br/>Troiaequiprimusaboris</p>"
                             "<pre>[Update]\nDateOfLastCheck=2026-12-14\n</pre>"),
       150,
       {{"Troiaequiprimusaboris", 0, 21, 179, 21},
        {"DateOfLastCheck=2026-12-14", 0, 84, 246, 21},
        {"page", 0, 0, 246, 115}}},
      // Margins that leave a block exactly -1 px of room: the block is laid
      // out as any other, one word a line.
      {"a block left -1 px of room by its margins",
       MarkupPages::document("<div margin_left=\"20px\" margin_right=\"20px\"><p>Vormindel Information</p>"
                             "<p>second</p></div>"),
       39,
       {{"Vormindel", 20, 0, 81, 21},
        {"Information", 20, 21, 91, 21},
        {"second", 20, 63, 58, 21},
        {"page", 0, 0, 131, 84}}},
      // A block after text in a cell that does not wrap begins its own line
      // and ends it, before text or an inline table, as the column is
      // measured: the next column stands beside it.
      {"a table after text in a nowrap cell",
       MarkupPages::document("<form><table border=\"1\"><tr><td white_space=\"nowrap\">Gaius Iulius<table border=\"1\">"
                             "<tr><td>Caesar dictator</td></tr></table></td><td>Pompeius Magnus</td></tr></table>"
                             "<table border=\"1\"><tr><td white_space=\"nowrap\">Gaius Iulius<table border=\"1\">"
                             "<tr><td><radiobox name=\"r\"><option value=\"c\" label=\"Caesar\"/></radiobox></td></tr>"
                             "</table>Caesar</td><td>Crassus</td></tr></table>"
                             "<table border=\"1\"><tr><td white_space=\"nowrap\">Gaius<table border=\"1\">"
                             "<tr><td>Caesar</td></tr></table><table inline=\"true\" border=\"1\"><tr><td>Sulla</td>"
                             "</tr></table></td><td>Cato</td></tr></table></form>"),
       400,
       {{"^Gaius", 5, 5, 132, 52},
        {"Caesar", 10, 31, 58, 21},
        {"Pompeius", 145, 36, 81, 21},
        {"^Gaius#2", 5, 67, 153, 99},
        {"input", 10, 93, 81, 47},
        {"Caesar#2", 5, 145, 58, 21},
        {"Crassus", 166, 145, 66, 21},
        {"Sulla", 10, 233, 40, 21},
        {"Cato", 81, 238, 38, 21}}},
      {"a rule with a negative size",
       MarkupPages::document("<p>above</p><hr size=\"-30\"/><p>below</p>"),
       300,
       {{"hr", 0, 21, 300, 2}, {"below", 0, 44, 47, 21}}},
  };
  for (const auto& c : cases) {
    MarkupPages pages;
    BuiltPage page = pages.build(c.markup);
    ASSERT_TRUE(page.ok) << c.what << ": " << page.error;
    page.root->Layout(c.width);
    for (const Seen& s : c.seen) {
      const NuboHtmlCell* cell = findCell(page.root.get(), s.cell);
      const std::string wanted = std::to_string(s.x) + "," + std::to_string(s.y) + " " + std::to_string(s.width) +
                                 "x" + std::to_string(s.height);
      EXPECT_EQ(cell ? describe(cell) : "missing", wanted)
          << c.what << ": " << s.cell << (cell ? "" : " in\n" + DumpCellTree(page.root.get()));
    }
  }
}

}  // namespace
