/*
 * Checks the small cells of a page one at a time, without a parser or a window: words, blanks,
 * line breaks, rules, anchors, page breaks, and colour and font switches, then the font keys and
 * the font cache. A memory canvas supplies the drawing context, and its font must be set before a
 * word is made, because words are measured on construction. Expected text widths are asked of the
 * same context, so they hold for whichever font the machine supplies. Drawing is checked either by
 * reading pixels back from the bitmap or by looking at the state left in the context and the
 * rendering info.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <memory>

#include "cell_test_util.h"
#include "colour_printing.h"
#include "nubo_font_spec.h"
#include "nubo_small_cells.h"
#include "nubo_word_cell.h"
#include "page_sketch.h"

namespace {

// The order of the members matters: the context draws on the bitmap and the font cache uses the
// context, so each is built after what it needs and destroyed before it. The white background lets
// a test tell painted pixels from untouched ones.
struct Canvas {
  Canvas() : bitmap(200, 60, 24), dc(bitmap), fonts(&dc, 100) {
    fonts.ApplyFont(NuboFontSpec());
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
  }
  wxBitmap bitmap;
  wxMemoryDC dc;
  NuboFontCache fonts;
};

TEST(NuboWordCell, MeasuresAndGlues) {
  Canvas c;
  NuboHtmlContainerCell box;
  NuboHtmlWordCell* ab = new NuboHtmlWordCell("ab", c.dc);
  NuboHtmlWordCell* cd = new NuboHtmlWordCell("cd", c.dc);
  NuboHtmlWordCell* blank = new NuboHtmlWordCell(5, 21, 4);
  NuboHtmlWordCell* ef = new NuboHtmlWordCell("ef", c.dc);
  // The cells go into the box before any gluing, since gluing depends on both cells having the
  // same container. The test hands them over and doesn't delete them.
  for (NuboHtmlCell* cell : std::vector<NuboHtmlCell*>{ab, cd, blank, ef}) box.InsertCell(cell);
  cd->GlueToPrevious(ab);
  blank->GlueToPrevious(cd);
  ef->GlueToPrevious(blank);
  EXPECT_EQ(ab->GetWidth(), c.dc.GetTextExtent("ab").x);
  EXPECT_GT(ab->GetHeight(), 0);
  EXPECT_FALSE(ab->GetCanLiveOnPagebreak());
  EXPECT_FALSE(cd->IsLinebreakAllowed());  // touches "ab"
  EXPECT_TRUE(blank->IsLinebreakAllowed());
  EXPECT_TRUE(ef->IsLinebreakAllowed());   // after a blank
  EXPECT_TRUE(blank->IsBlank());
  EXPECT_FALSE(ab->IsBlank());
  EXPECT_EQ(blank->GetWidth(), 5);
  EXPECT_EQ(blank->GetDescent(), 4);

  NuboHtmlContainerCell other;
  NuboHtmlWordCell* elsewhere = new NuboHtmlWordCell("gh", c.dc);
  other.InsertCell(elsewhere);
  elsewhere->GlueToPrevious(ef);  // another container: never glued
  EXPECT_TRUE(elsewhere->IsLinebreakAllowed());
  // Set on the container after the words went in, and still reported by the word.
  box.SetWhiteSpace(NuboHtmlCell::kWhiteSpacePre);
  EXPECT_EQ(ab->GetWhiteSpace(), NuboHtmlCell::kWhiteSpacePre);

  RecordingView view;
  ab->GetCursor(&view);
  ab->SetLink(NuboHtmlLinkInfo("x.html"));
  ab->GetCursor(&view);
  // The first call, on the plain word, recorded 2; the second, once the word had a link, recorded
  // 1.
  EXPECT_EQ(view.kinds, (std::vector<int>{2, 1}));

  // Takes space back: its width is the negative of the 5 given. It has no text, and no line may
  // break at it.
  NuboHtmlNegativeSpaceCell negative(5, c.dc);
  EXPECT_EQ(negative.GetWidth(), -5);
  EXPECT_FALSE(negative.IsLinebreakAllowed());
  EXPECT_EQ(negative.GetText(), "");
}

TEST(NuboWordCell, SelectionRanges) {
  Canvas c;
  NuboHtmlContainerCell box;
  box.SetPos(10, 20);
  NuboHtmlWordCell* word = new NuboHtmlWordCell("virumque", c.dc);
  box.InsertCell(word);
  word->SetPos(5, 0);
  // ext[i] is the width of the first i + 1 characters, so character n, counted from 0, runs from
  // ext[n - 1] to ext[n].
  wxArrayInt ext;
  c.dc.GetPartialTextExtents("virumque", ext);
  const int x0 = 15, y0 = 20;  // the word's absolute position
  const int mid2 = (ext[1] + ext[2]) / 2;  // the middle of the third character
  // Stands for an end that isn't given: the range then starts at 0 or runs to 8, the length of the
  // word.
  const wxPoint unset(-1, -1);
  struct Case {
    wxPoint from, to;
    int start, end;
  };
  // A range is a start and an end that is not included. A point counts as the nearest gap between
  // characters: one pixel into character 2 gives 2, one pixel before its right edge gives 3. A
  // point above the word gives 0 and one below it gives 8, whatever its x.
  const Case cases[] = {
      {wxPoint(x0 + ext[1] + 1, y0 + 5), unset, 2, 8},     // left half of character 2
      {wxPoint(x0 + ext[2] - 1, y0 + 5), unset, 3, 8},     // right half of it
      {wxPoint(x0 + mid2 - 2, y0 + 5), wxPoint(x0 + ext[4] + 1, y0 + 5), 2, 5},
      {wxPoint(x0 + 20, y0 - 30), wxPoint(x0 + 30, y0 + 200), 0, 8},  // from above, to below
      {unset, wxPoint(x0 + ext[2] + 1, y0 + 5), 0, 3},
      {wxPoint(x0 + ext[4] + 1, y0 + 5), wxPoint(x0 + ext[1] + 1, y0 + 5), 2, 5},  // reversed points
  };
  for (const Case& k : cases) {
    wxPoint range = word->SplitAtSelection(c.dc, k.from, k.to);
    EXPECT_EQ(range, wxPoint(k.start, k.end)) << k.from.x << "," << k.from.y << " " << k.to.x << "," << k.to.y;
  }

  NuboHtmlSelection selection;
  selection.Set(word, word);
  EXPECT_EQ(word->ToText(&selection), "virumque");  // no range cached yet
  selection.SetFromCharacterPos(wxPoint(2, 2));
  EXPECT_EQ(word->ToText(&selection), "");
  // Characters 1, 2 and 3 of "virumque"; 4 is not included. The equal pair before it selects
  // nothing, which differs from having no range at all, where the whole word is returned.
  selection.SetFromCharacterPos(wxPoint(1, 4));
  EXPECT_EQ(word->ToText(&selection), "iru");
  EXPECT_EQ(word->ToText(nullptr), "virumque");
}

TEST(NuboWordCell, DrawsSelectedPartInHighlightColours) {
  Canvas c;
  NuboHtmlContainerCell box;
  NuboHtmlWordCell* word = new NuboHtmlWordCell("MMMM", c.dc);
  box.InsertCell(word);
  wxArrayInt ext;
  c.dc.GetPartialTextExtents("MMMM", ext);
  struct Blue : NuboHtmlRenderingStyle {
    wxColour GetSelectedTextColour(const wxColour&) override { return *wxWHITE; }
    wxColour GetSelectedTextBgColour(const wxColour&) override { return *wxBLUE; }
  } style;
  NuboHtmlSelection selection;
  selection.Set(word, word);
  // The word is both the first and the last cell of the selection, so both ends get the same
  // range: the second and third M.
  selection.SetFromCharacterPos(wxPoint(1, 3));
  selection.SetToCharacterPos(wxPoint(1, 3));
  NuboHtmlRenderingInfo info;
  info.selection = &selection;
  info.style = &style;
  info.textColour = *wxBLACK;
  info.viewBackground = *wxWHITE;
  info.selectionState = NuboHtmlRenderingInfo::kBorder;
  c.dc.SetTextForeground(*wxBLACK);
  word->Draw(c.dc, 0, 0, 0, 60, info);
  // The bitmap has to be released from the context before its pixels are read.
  c.dc.SelectObject(wxNullBitmap);
  wxImage image = c.bitmap.ConvertToImage();
  // Two pixels above the baseline, where the letters' strokes are. The row y = 1 used below lies
  // near the top of the box, so that it shows the background and not a letter.
  const int y = word->GetHeight() - word->GetDescent() - 2;
  EXPECT_EQ(PixelAt(image, ext[0] + 1, 1), *wxBLUE);           // selected background, top of the box
  EXPECT_EQ(PixelAt(image, ext[2] + 1, 1), *wxWHITE);          // after the selection
  EXPECT_EQ(PixelAt(image, ext[0] / 2, 1), *wxWHITE);          // before it
  EXPECT_NE(PixelAt(image, ext[0] / 2 + 0, y), *wxBLUE);
}

TEST(NuboSmallCells, SizesAndBehaviour) {
  NuboHtmlLineBreakCell lineBreak(15);
  // Half of 15, rounded down.
  EXPECT_EQ(lineBreak.GetHeight(), 7);
  EXPECT_EQ(lineBreak.GetWidth(), 0);
  EXPECT_TRUE(lineBreak.IsLineBreak());

  // A rule wider than the space offered is cut to it, 600 to 400; one of 200 fits and keeps its
  // width.
  NuboHtmlLineCell rule(2, 600, true);
  rule.Layout(400);
  EXPECT_EQ(rule.GetWidth(), 400);
  NuboHtmlLineCell shortRule(2, 200, false);
  shortRule.Layout(400);
  EXPECT_EQ(shortRule.GetWidth(), 200);

  NuboHtmlAnchorCell anchor("top");
  wxString same = "top", other = "Top";
  // Condition 1 looks an anchor up by name and minds upper and lower case. For another condition
  // the cell doesn't answer, even with the right name.
  EXPECT_EQ(anchor.Find(1, &same), &anchor);
  EXPECT_EQ(anchor.Find(1, &other), nullptr);
  EXPECT_EQ(anchor.Find(2, &same), nullptr);

  NuboHtmlPagebreakCell pagebreak;
  EXPECT_EQ(pagebreak.GetWidth(), 1);
  EXPECT_EQ(pagebreak.GetHeight(), 10);
  int position = 50;
  // The break at 50 is moved up to the cell's own top, which is 0. The cell does this once, and
  // then only after another Layout.
  EXPECT_TRUE(pagebreak.AdjustPagebreak(&position, 100, 0));
  EXPECT_EQ(position, 0);
  position = 50;
  EXPECT_FALSE(pagebreak.AdjustPagebreak(&position, 100, 0));  // fired already
  pagebreak.Layout(300);
  EXPECT_TRUE(pagebreak.AdjustPagebreak(&position, 100, 0));
  // Armed again, so that the refusal below comes from the position alone: 99 is not less than 100
  // - 1.
  pagebreak.Layout(300);
  position = 99;
  EXPECT_FALSE(pagebreak.AdjustPagebreak(&position, 100, 0));  // not below limit - 1
}

TEST(NuboSmallCells, ColourAndFontSwitches) {
  Canvas c;
  struct Marked : NuboHtmlRenderingStyle {
    wxColour GetSelectedTextColour(const wxColour&) override { return *wxCYAN; }
    wxColour GetSelectedTextBgColour(const wxColour&) override { return *wxBLUE; }
  } style;
  NuboHtmlRenderingInfo info;
  info.style = &style;
  info.selectionState = NuboHtmlRenderingInfo::kInside;
  NuboHtmlColourCell red(*wxRED, NuboHtmlColourCell::kForeground);
  // Inside a selection the two colours part: the info remembers red for the text after the
  // selection, while the context draws in the style's cyan.
  red.Draw(c.dc, 0, 0, 0, 10, info);
  EXPECT_EQ(info.textColour, *wxRED);              // the unselected colour is kept
  EXPECT_EQ(c.dc.GetTextForeground(), *wxCYAN);    // the selected one is drawn

  info.selectionState = NuboHtmlRenderingInfo::kOutside;
  c.dc.SetTextBackground(*wxGREEN);
  // An invalid colour means no background: the info takes it over, but the context keeps the green
  // it had.
  NuboHtmlColourCell invalid(wxColour(), NuboHtmlColourCell::kBackground);
  invalid.DrawInvisible(c.dc, 0, 0, info);
  EXPECT_FALSE(info.textBackground.IsOk());
  EXPECT_EQ(c.dc.GetTextBackground(), *wxGREEN);   // untouched
  NuboHtmlColourCell yellow(*wxYELLOW, NuboHtmlColourCell::kBackground);
  yellow.DrawInvisible(c.dc, 0, 0, info);
  EXPECT_EQ(c.dc.GetTextBackground(), *wxYELLOW);
  // Text backgrounds are painted only in solid mode, so the cell has to switch the mode along with
  // the colour.
  EXPECT_EQ(c.dc.GetBackgroundMode(), wxBRUSHSTYLE_SOLID);

  wxFont big(wxFontInfo(30).FaceName("Arial"));
  NuboHtmlFontCell font(big, true);
  font.DrawInvisible(c.dc, 0, 0, info);
  EXPECT_TRUE(info.underline);
  EXPECT_EQ(c.dc.GetFont().GetPointSize(), 30);
}

TEST(NuboFontSpec, KeysAndFonts) {
  NuboFontSpec plain;
  // Character 4 takes the position letter in place of the ".".
  EXPECT_EQ(plain.GetKey(), "---N0|100#Arial");
  NuboFontSpec sup(true, false, false, 5, 2, 56, *wxRED, "Times");
  EXPECT_EQ(sup.GetKey(), "B--P5|56#Times");
  // Every flag, a negative offset and a face name with a space and a letter beyond ASCII, to show
  // that the key can be read back without loss.
  NuboFontSpec all(true, true, true, -3, 1, 80, *wxRED, wxString::FromUTF8("Gentium Plus \xC3\xA9"));
  NuboFontSpec back = NuboFontSpec::FromKey(all.GetKey());
  EXPECT_EQ(back.GetKey(), all.GetKey());
  EXPECT_EQ(back.face, all.face);
  EXPECT_EQ(back.verticalOffset, -3);
  EXPECT_EQ(back.verticalPosition, 1);
  EXPECT_EQ(back.sizePercent, 80);
  EXPECT_TRUE(back.bold && back.italic && back.underline);
  // The key doesn't hold the colour, so the red is lost and the default black comes back.
  EXPECT_EQ(back.colour, *wxBLACK);
  // The product is 1677721600, and the sum 1677722112.
  EXPECT_EQ(plain.Hash(), (((1024ull * 100) * 2 * 2 * 4) * 1024) + 512);

  Canvas c;
  NuboFontCache cache(&c.dc, 100);
  NuboFontSpec blue = plain;
  blue.colour = *wxBLUE;
  EXPECT_EQ(blue.GetKey(), plain.GetKey());
  wxFont* f1 = cache.ApplyFont(plain);
  EXPECT_EQ(cache.ApplyFont(blue), f1);  // colour is not part of the key
  EXPECT_EQ(cache.GetFontCount(), 1u);
  EXPECT_EQ(f1->GetPointSize(), 14);
  EXPECT_EQ(cache.GetSpaceWidth(), c.dc.GetTextExtent(" ").x);
  // Underlining is part of the key and gives an entry of its own, yet the font made for it is not
  // underlined.
  NuboFontSpec underlined = plain;
  underlined.underline = true;
  wxFont* f2 = cache.ApplyFont(underlined);
  EXPECT_NE(f2, f1);
  EXPECT_FALSE(f2->GetUnderlined());
  NuboFontSpec small = plain;
  small.sizePercent = 80;
  // 14 * 80 / 100 is 11.2, truncated to 11.
  EXPECT_EQ(cache.ApplyFont(small)->GetPointSize(), 11);
  // The plain font is in the cache at 14 points already; after the change of scale it must come
  // out as 14 * 150 / 100 = 21.
  cache.SetFontScale(150);
  EXPECT_EQ(cache.ApplyFont(plain)->GetPointSize(), 21);
  // CreateFont hands the font to the caller, who deletes it; those from ApplyFont stay with the
  // cache.
  std::unique_ptr<wxFont> own(cache.CreateFont(sup, false, ""));
  EXPECT_EQ(own->GetPointSize(), 11);  // 150 * 56 * 14 / 10000, truncated
  EXPECT_EQ(own->GetWeight(), wxFONTWEIGHT_BOLD);
}

}  // namespace
