// The page builder and its parse entry, on markup.
#include <gtest/gtest.h>

#include <memory>

#include "nubo_parsing_structure.h"
#include "nubo_tag_cell.h"
#include "page_builder.h"

namespace {

TEST(NuboParseEntry, ParagraphsOfPlainText) {
  // Without a form in the markup, page.forms stays null even though the page is built.
  MarkupPages pages;
  BuiltPage page = pages.build(MarkupPages::document("<p>Arma virumque</p><p>cano</p>"));
  ASSERT_TRUE(page.ok) << page.error;
  EXPECT_EQ(page.error, "");
  EXPECT_FALSE(page.forms);
  // Positions and sizes are only filled in by Layout, so it has to come before the dump.
  page.root->Layout(300);
  // "Arma" is 44 wide and the space 5, so "virumque" starts at 49 and ends at 124, where the
  // closing cells stand. The second paragraph starts at 21 and is 42 high because its word sits 21
  // further down, which gives the page its 63. These numbers depend on the font metrics of the
  // device context.
  EXPECT_EQ(DumpCellTree(page.root.get()),
            "NuboHtmlContainerCell 0,0 300x63\n"
            "  NuboHtmlContainerCell 0,0 300x63\n"
            "    NuboHtmlColourCell 0,63 0x0\n"
            "    NuboHtmlFontCell 0,63 0x0\n"
            "    NuboHtmlContainerCell 0,0 300x63\n"
            "      NuboHtmlContainerCell 0,0 300x21\n"
            "        NuboHtmlTagCell 0,17 0x0\n"
            "        NuboHtmlColourCell 0,17 0x0\n"
            "        NuboHtmlFontCell 0,17 0x0\n"
            "        NuboHtmlWordCell 0,0 44x21 \"Arma\"\n"
            "        NuboHtmlWordCell 44,0 5x21 \" \"\n"
            "        NuboHtmlWordCell 49,0 75x21 \"virumque\"\n"
            "        NuboHtmlFontCell 124,17 0x0\n"
            "        NuboHtmlColourCell 124,17 0x0\n"
            "        NuboHtmlColourCell 124,17 0x0\n"
            "      NuboHtmlColourCell 300,21 0x0\n"
            "      NuboHtmlTagCell 300,21 0x0\n"
            "      NuboHtmlContainerCell 0,21 300x42\n"
            "        NuboHtmlTagCell 0,38 0x0\n"
            "        NuboHtmlColourCell 0,38 0x0\n"
            "        NuboHtmlFontCell 0,38 0x0\n"
            "        NuboHtmlWordCell 0,21 39x21 \"cano\"\n"
            "        NuboHtmlFontCell 39,38 0x0\n"
            "        NuboHtmlColourCell 39,38 0x0\n"
            "        NuboHtmlColourCell 39,38 0x0\n"
            "      NuboHtmlColourCell 300,63 0x0\n"
            "      NuboHtmlTagCell 300,63 0x0\n");
}

TEST(NuboParseEntry, PageWithoutBodyKeepsOnlyTheInitialCells) {
  MarkupPages pages;
  // A background in the settings adds a colour cell of its own next to the text colour and the
  // font. 10, 20, 30 appears in the dump as #0A141E. The page is never laid out, so all cells stay
  // at 0,0.
  pages.settings().background = wxColour(10, 20, 30);
  BuiltPage page = pages.build("<?xml version=\"1.0\"?><html><head><title>Titulus</title></head></html>");
  ASSERT_TRUE(page.ok) << page.error;
  EXPECT_EQ(DumpCellTree(page.root.get(), true),
            "NuboHtmlContainerCell 0,0 0x0\n"
            "  NuboHtmlContainerCell 0,0 0x0\n"
            "    NuboHtmlColourCell 0,0 0x0 fg=#000000\n"
            "    NuboHtmlColourCell 0,0 0x0 bg=#0A141E\n"
            "    NuboHtmlFontCell 0,0 0x0 14pt Arial\n");
}

// Every refusal leaves no tree and no forms behind, and frees what was built
// (the sanitizer build checks the freeing).
TEST(NuboParseEntry, RefusedPagesGiveTheirErrorText) {
  struct Case {
    const char* markup;
    const char* error;
  } cases[] = {
      {"<p>x<span>y</span></p>", "Unknown start-tag: <span>"},
      {"<p>x</p></span>", "Unknown end-tag: </span>"},
      {"<p><a>x</a></p>", "Anchor start-tag <a ....> without either href or name! Please add either href or name"},
      {"<p>x</a></p>", "</a> encountered without start-tag <a>. Please inform the publisher of this software."},
      {"<p BACKGROUND_IMAGE=\"images/red-40x20.png\">x</p>", "Could not find attribute with name 'background_image'"},
      // A radio box whose name an earlier hidden value took has no widget.
      {"<input name=\"n\"/><radiobox name=\"n\"><option value=\"v\"/></radiobox>",
       "An unknown exception occurred while parsing HTML."},
      // Nor has a radio box without options (the toolkit makes none).
      {"<radiobox name=\"r\"></radiobox>", "An unknown exception occurred while parsing HTML."},
      {"<p>x</p><p>unclosed", "missing end tag near line 1, column 119!\n"},
      {"<p align=left>x</p>",
       "Error while processing attribute: After =, there should only be whitespace or '\\'' or '\\\"'. near line 1, "
       "column 95!\n"},
  };
  MarkupPages pages;
  for (const Case& c : cases) {
    // The form in front makes sure that a form and a button already exist when the refusal comes;
    // without it the check for null forms would prove little. It also counts in the reported
    // columns: 85 characters precede the case's markup, so in "<p align=left>" the l after the
    // equals sign is column 95. Changing this prefix or document() shifts those numbers.
    BuiltPage page = pages.build(MarkupPages::document(std::string("<form><input type=\"submit\"/></form>") + c.markup));
    EXPECT_FALSE(page.ok) << c.markup;
    EXPECT_EQ(page.error, c.error) << c.markup;
    EXPECT_FALSE(page.root) << c.markup;
    EXPECT_FALSE(page.forms) << c.markup;
  }
}

// A character of the markup that has no UTF-8 form (beyond U+10FFFF, a lone
// surrogate) becomes U+FFFD; the page around it is built.
TEST(NuboParseEntry, CharactersWithoutUTF8FormBecomeReplacementCharacters) {
  MarkupPages pages;
  // The markup is put together as a wxString and given to the parsing structure directly, since
  // these two characters could not be passed through build(), which takes UTF-8.
  wxString markup = "<?xml version=\"1.0\" encoding=\"utf-8\"?><html><body><p>x";
  markup += wxUniChar(0x110000);
  markup += wxUniChar(0xD800);
  markup += wxString::FromUTF8("y</p></body></html>");
  std::string error;
  NuboHtmlParsingStructure structure(nullptr);
  // The structure needs its device context before Parse, as the words are measured with it.
  structure.SetDC(&pages.dc(), 1.0);
  EXPECT_TRUE(structure.Parse(markup, 100, error)) << error;
  std::unique_ptr<NuboHtmlContainerCell> root(static_cast<NuboHtmlContainerCell*>(structure.GetRootCell()));
  // The tree now belongs to root, which is destroyed before structure. Without this call the
  // structure would be left pointing at freed cells.
  structure.SetRootCell(nullptr);
  ASSERT_TRUE(root);
  // Each of the two characters gives its own U+FFFD, and both stay inside one word between x and
  // y.
  EXPECT_NE(DumpCellTree(root.get()).find("\"x\xEF\xBF\xBD\xEF\xBF\xBDy\""), std::string::npos);
}

}  // namespace
