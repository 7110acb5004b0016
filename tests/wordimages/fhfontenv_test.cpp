/*
 * Checks how a font renderer registers font files, picks a face and language, and turns a UTF-8
 * text into a bitmap. The calls follow one path: addFontFile makes faces known by name, setFont
 * selects one together with size and language code, and makeImage draws with that state and the
 * current colours. The images are judged by their ink, the pixels that differ from a white
 * background, and not by stored reference pictures. The tests therefore compare widths, margins
 * and column sums that follow from the request. Failures of the renderer have a visible form too,
 * a small blank square, which the tests tell apart from the image of an empty text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db_test_util.h"
#include "fhfontenv.h"
#include "fontenv.h"
#include "image_readers.h"
#include "ink.h"
#include "vrmbitmap.h"

namespace {

// The fonts are read from the staged resources under STAGE_DIR, which the build has to define as a
// string literal.
const std::string kGentium = std::string(STAGE_DIR) + "/Resources/Fonts/GentiumPlus-R.ttf";
const std::string kEzra = std::string(STAGE_DIR) + "/Resources/Fonts/SILEOT.ttf";
// blank() and inkOf() compare with this colour exactly, alpha included, so a renderer whose images
// they judge has to have it as its background.
const RGBAColour kWhite(255, 255, 255, 255);
const RGBAColour kBlack(0, 0, 0, 255);
const int kMargin = 6;

// A renderer set up the way the application sets up its own.
std::unique_ptr<FHFontEnv> shippedRenderer(double scale = 1.0) {
  std::unique_ptr<FHFontEnv> env(new FHFontEnv(96, 96, scale));
  // The results are not checked here. A font file that is missing shows up later, as a setFont
  // that returns false or as a blank image.
  env->addFontFile(kEzra);
  env->addFontFile(kGentium);
  env->setBackground(kWhite);
  // Black text on white leaves only greys, which is what Ink::allGrey and Ink::solid rely on.
  env->setForeground(kBlack);
  return env;
}

// Selects the font anew at each call, so one renderer can serve several sizes and languages in a
// test. The result of setFont is ignored on purpose of the failure cases: an unusable face then
// shows in the image. The caller owns the returned bitmap.
std::unique_ptr<VRMBitmap> draw(FontEnv& env, const std::string& text,
                                const std::string& family = "GentiumPlus",
                                const std::string& code = "lat", double points = 47) {
  env.setFont(family, code, points);
  return std::unique_ptr<VRMBitmap>(env.makeImage(text, kPixelOrderRGBA, kMargin, false));
}

// Recognises a square without ink, and the side tells two cases apart. With a margin of 6 an empty
// text gives 2 * 6 = 12 pixels, while a drawing that could not be made gives 2 * 6 - 1 = 11. The
// corner pixel is read as well, so the background must really have been filled in.
bool blank(const VRMBitmap& bitmap, int side) {
  return bitmap.getWidth() == side && bitmap.getHeight() == side &&
         inkOf(bitmap, kWhite).empty() && bitmap.getPixel(0, 0) == kWhite;
}

// Darkness per column: independent of where a glyph sits vertically.
std::vector<int> columnDarkness(const VRMBitmap& bitmap, int from, int to) {
  // Both ends of the range count, so it yields to - from + 1 sums. White adds 0 and black 255: a
  // column with one black pixel and one grey of 200 sums to 255 + 55 = 310. Only red is read,
  // which is enough for grey images.
  std::vector<int> sums;
  for (int x = from; x <= to; ++x) {
    int sum = 0;
    for (int y = 0; y < bitmap.getHeight(); ++y) sum += 255 - bitmap.getPixel(x, y).m_red;
    sums.push_back(sum);
  }
  return sums;
}

}  // namespace

TEST(FHFontEnvTest, RegistersTheShippedFacesByPostScriptName) {
  FHFontEnv env(96, 96, 1.0);
  EXPECT_TRUE(env.addFontFile(kGentium));
  EXPECT_TRUE(env.addFontFile(kEzra));
  const FaceRecord gentium = env.lookupFace("GentiumPlus");
  EXPECT_EQ(gentium.m_path, kGentium);
  EXPECT_EQ(gentium.m_name, "GentiumPlus");
  // The index counts faces inside one file, so 0 is a real answer and an unknown name needs -1 to
  // be distinct from it.
  EXPECT_EQ(gentium.m_faceIndex, 0);
  EXPECT_EQ(env.lookupFace("EzraSIL").m_path, kEzra);
  // The lookup takes the exact PostScript name; the same words with a space between them find
  // nothing.
  const FaceRecord missing = env.lookupFace("Gentium Plus");
  EXPECT_EQ(missing.m_path, "");
  EXPECT_EQ(missing.m_name, "");
  EXPECT_EQ(missing.m_faceIndex, -1);

  // A second file with the same face keeps the first registration.
  dbtest::TempDir dir;
  const std::string copy = dir.file("copy.ttf");
  std::filesystem::copy_file(kGentium, copy);
  // The call still reports success, since the file opens as a font, even though its face name is
  // already taken.
  EXPECT_TRUE(env.addFontFile(copy));
  EXPECT_EQ(env.lookupFace("GentiumPlus").m_path, kGentium);
}

// Each renderer registers what the file holds now: the same faces again
// for an unchanged file, the new ones for a file written over in between.
TEST(FHFontEnvTest, AFileReadAgainGivesWhatItHoldsNow) {
  dbtest::TempDir dir;
  const std::string face = dir.file("face.ttf");
  std::filesystem::copy_file(kGentium, face);
  // The second round uses a new renderer on the same path, so the answer must not depend on
  // whether the file has been read before in this process.
  for (int round = 0; round < 2; ++round) {
    FHFontEnv env(96, 96, 1.0);
    EXPECT_TRUE(env.addFontFile(face));
    EXPECT_EQ(env.lookupFace("GentiumPlus").m_path, face) << round;
    EXPECT_EQ(env.lookupFace("EzraSIL").m_faceIndex, -1) << round;
  }
  // Without overwrite_existing, copy_file reports an error when the target exists. The path stays
  // the same and only the contents change, so faces remembered by path alone would be out of date
  // here.
  std::filesystem::copy_file(kEzra, face, std::filesystem::copy_options::overwrite_existing);
  FHFontEnv env(96, 96, 1.0);
  EXPECT_TRUE(env.addFontFile(face));
  EXPECT_EQ(env.lookupFace("EzraSIL").m_path, face);
  EXPECT_EQ(env.lookupFace("GentiumPlus").m_faceIndex, -1);
  // The path has given valid faces twice by now, yet a renderer created after this write must find
  // none in it.
  dbtest::writeFile(face, "not a font any more\n");
  FHFontEnv later(96, 96, 1.0);
  EXPECT_FALSE(later.addFontFile(face));
  EXPECT_EQ(later.lookupFace("EzraSIL").m_faceIndex, -1);
}

TEST(FHFontEnvTest, FilesThatDoNotOpenAsFontsRegisterNothing) {
  dbtest::TempDir dir;
  dbtest::writeFile(dir.file("notes.ttf"), "not a font at all\n");
  dbtest::writeFile(dir.file("empty.ttf"), "");
  FHFontEnv env(96, 96, 1.0);
  EXPECT_FALSE(env.addFontFile(dir.file("absent.ttf")));
  EXPECT_FALSE(env.addFontFile(dir.file("notes.ttf")));
  EXPECT_FALSE(env.addFontFile(dir.file("empty.ttf")));
  // A directory exists and has a path like a file, but has to be refused in the same way.
  EXPECT_FALSE(env.addFontFile(dir.path()));
  EXPECT_FALSE(env.setFont("GentiumPlus", "lat", 20));
  // blank() expects white, and this renderer was not set up by shippedRenderer().
  env.setBackground(kWhite);
  std::unique_ptr<VRMBitmap> bitmap(env.makeImage("amō", kPixelOrderRGBA, kMargin, false));
  // Even without a face the caller gets a bitmap and not null. The assertion ends the test before
  // the dereference below if that rule is broken.
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(blank(*bitmap, 2 * kMargin - 1));
}

TEST(FHFontEnvTest, LanguageCodeSetsTagScriptAndDirectionAtEveryCall) {
  struct Case { const char* code; const char* tag; hb_script_t script; bool rtl; };
  // Only "heb" and "ara" come out right to left, and both are shortened to two letters. The other
  // codes pass through unchanged as the tag, and codes without a script of their own, the empty
  // one included, fall back to Latin.
  const Case cases[] = {{"heb", "he", HB_SCRIPT_HEBREW, true},
                        {"ara", "ar", HB_SCRIPT_ARABIC, true},
                        {"grc", "grc", HB_SCRIPT_GREEK, false},
                        {"lat", "lat", HB_SCRIPT_LATIN, false},
                        {"esp", "esp", HB_SCRIPT_LATIN, false},
                        {"", "", HB_SCRIPT_LATIN, false}};
  std::unique_ptr<FHFontEnv> env = shippedRenderer();
  for (const Case& c : cases) {
    // The same face is used throughout, so the differences in script and direction can come only
    // from the code.
    EXPECT_TRUE(env->setFont("EzraSIL", c.code, 20)) << c.code;
    EXPECT_EQ(env->getLanguage(), c.tag);
    EXPECT_EQ(env->getScript(), c.script) << c.code;
    EXPECT_EQ(env->isRightToLeft(), c.rtl) << c.code;
  }
  // An unknown family keeps the family and size but not the language.
  ASSERT_TRUE(env->setFont("GentiumPlus", "lat", 47));
  // A failed call is not without effect: the face and its 47 points stay, but "heb" has already
  // replaced "lat". A caller that goes on drawing after the failure gets the old face with
  // right-to-left layout.
  EXPECT_FALSE(env->setFont("NoSuchFace", "heb", 20));
  EXPECT_EQ(env->getFamily(), "GentiumPlus");
  EXPECT_EQ(env->getPoints(), 47);
  EXPECT_EQ(env->getLanguage(), "he");
  EXPECT_TRUE(env->isRightToLeft());
}

TEST(FHFontEnvTest, PointsToPixels) {
  // Points are 1/72 inch: 20 * 90 / 72 = 25.
  EXPECT_EQ(FHFontEnv(90, 90, 1.0).pointsToPixels(20), 25);
  // The fraction is cut off and the scale is left out: 47 * 96 / 72 = 62.67 gives 62, where a
  // scale of 2 would have given 125.
  EXPECT_EQ(FHFontEnv(96, 96, 2.0).pointsToPixels(47), 62);
  // The vertical resolution counts: 12 * 300 / 72 = 50, while the horizontal 72 would give 12.
  EXPECT_EQ(FontEnv(72, 300, 1.0).pointsToPixels(12), 50);
}

TEST(FHFontEnvTest, BaseInterfaceDrawsNothing) {
  FontEnv env(96, 90, 1.5);
  EXPECT_EQ(env.getHorizontalDPI(), 96);
  EXPECT_EQ(env.getVerticalDPI(), 90);
  EXPECT_FALSE(env.addFontFile(kGentium));
  EXPECT_FALSE(env.setFont("GentiumPlus", "lat", 20));
  // Until a colour is set, the foreground is the default RGBAColour, with all four components
  // zero.
  EXPECT_EQ(env.getForeground(), RGBAColour());
  env.setForeground(kBlack);
  EXPECT_EQ(env.getForeground(), kBlack);
  // Capturing starts just before the call, so the comparison below sees the message of makeImage
  // alone. The base class returns null here, unlike FHFontEnv, which gives a blank square.
  testing::internal::CaptureStderr();
  EXPECT_EQ(env.makeImage("amō", kPixelOrderRGBA, kMargin, false), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "QZ200: Error: FontEnv::makeImage() called.\n");
}

TEST(FHFontEnvTest, EmptyTextAndBlanksLeaveNoInk) {
  std::unique_ptr<FHFontEnv> env = shippedRenderer();
  EXPECT_TRUE(blank(*draw(*env, ""), 2 * kMargin));
  std::unique_ptr<VRMBitmap> blanks = draw(*env, "   ");
  EXPECT_TRUE(inkOf(*blanks, kWhite).empty());
  // Blanks have no ink and so add no height: the two margins of 6 are all there is. Their advances
  // still widen the image, beyond 12 + 20 = 32 pixels.
  EXPECT_EQ(blanks->getHeight(), 2 * kMargin);
  EXPECT_GT(blanks->getWidth(), 2 * kMargin + 20);  // three blank advances at 47 points
}

TEST(FHFontEnvTest, WithoutAUsableFaceTheImageIsABlankSquare) {
  // Never a family set.
  std::unique_ptr<FHFontEnv> fresh = shippedRenderer();
  // Fonts are registered here, but setFont was never called, so this goes past draw(), which would
  // select one.
  std::unique_ptr<VRMBitmap> none(fresh->makeImage("amō", kPixelOrderRGBA, kMargin, false));
  EXPECT_TRUE(blank(*none, 2 * kMargin - 1));
  // A registered font file that has gone away by drawing time.
  dbtest::TempDir dir;
  const std::string copy = dir.file("gentium.ttf");
  std::filesystem::copy_file(kGentium, copy);
  FHFontEnv env(96, 96, 1.0);
  ASSERT_TRUE(env.addFontFile(copy));
  env.setBackground(kWhite);
  // The file is removed only after its registration has succeeded, so the blank square comes from
  // the missing file and not from an unknown face.
  std::filesystem::remove(copy);
  EXPECT_TRUE(blank(*draw(env, "amō"), 2 * kMargin - 1));
}

TEST(FHFontEnvTest, OversizedTextsGiveTheBlankSquare) {
  std::unique_ptr<FHFontEnv> env = shippedRenderer();
  // A text that is too large is given up whole and not cut short: 400 letters leave no ink, while
  // 40 at the same size are drawn, as the last check shows.
  EXPECT_TRUE(blank(*draw(*env, std::string(400, 'm')), 2 * kMargin - 1));
  EXPECT_TRUE(blank(*draw(*env, "amō", "GentiumPlus", "lat", 1e7), 2 * kMargin - 1));
  // A negative size ends in the same blank square as an excessive one.
  EXPECT_TRUE(blank(*draw(*env, "amō", "GentiumPlus", "lat", -20), 2 * kMargin - 1));
  // Here the length alone is extreme: 2 << 20 is 2097152 letters, at a size of one point.
  EXPECT_TRUE(blank(*draw(*env, std::string(2 << 20, 'i'), "GentiumPlus", "lat", 1),
                    2 * kMargin - 1));
  // A text that does fit is drawn in full.
  EXPECT_FALSE(inkOf(*draw(*env, std::string(40, 'm')), kWhite).empty());
}

TEST(FHFontEnvTest, LatinWordsWithMacrons) {
  std::unique_ptr<FHFontEnv> env = shippedRenderer();
  const char* words[] = {"amo", "amō", "rēgīna", "rēgīnae", "Cōnstantīnopolītānōrum"};
  std::vector<Ink> inks;
  for (const char* word : words) {
    SCOPED_TRACE(word);
    std::unique_ptr<VRMBitmap> bitmap = draw(*env, word);
    const Ink ink = inkOf(*bitmap, kWhite);
    // Without ink the edges are -1 and the checks below would mean nothing, so the test stops
    // here.
    ASSERT_FALSE(ink.empty());
    EXPECT_TRUE(ink.allGrey);
    // At 47 points the strokes are thick enough for some pixels to be covered completely and take
    // the pure text colour.
    EXPECT_GT(ink.solid, 0);
    EXPECT_GT(ink.partial, ink.pixels / 10);  // anti-aliased edges, not a two-tone stencil
    // The tallest ink touches the top margin. Ink that starts d pixels right
    // of the first origin moves right by d and the right margin shrinks by
    // d: the two side margins still add up to at least twice the margin.
    EXPECT_EQ(ink.top, kMargin);
    // Ink may start further right than the margin, but never inside it.
    EXPECT_GE(ink.left, kMargin);
    EXPECT_GE(ink.left + (bitmap->getWidth() - 1 - ink.right), 2 * kMargin);
    // The last inked row may reach one row into the lower margin: with a height of 60 it may be
    // row 54, which leaves rows 55 to 59, five and not six.
    EXPECT_LE(ink.bottom, bitmap->getHeight() - kMargin);
    inks.push_back(ink);
  }
  // The indices below follow the order of the words array, so a new word belongs at its end.
  const Ink& amo = inks[0];
  const Ink& amoMacron = inks[1];
  // A macron goes above its letter and takes no advance of its own, so the width may change by one
  // pixel at most.
  EXPECT_NEAR(amoMacron.width(), amo.width(), 1);
  EXPECT_GT(amoMacron.height(), amo.height() + 5);  // the macron stands above the x-height
  EXPECT_GT(inks[2].width(), amoMacron.width() * 3 / 2);
  EXPECT_GT(inks[3].width(), inks[2].width());
  EXPECT_GT(inks[4].width(), inks[3].width() * 2);
}

TEST(FHFontEnvTest, SizeAndScaleGrowTheImage) {
  std::unique_ptr<FHFontEnv> env = shippedRenderer();
  const Ink large = inkOf(*draw(*env, "rēgīna", "GentiumPlus", "lat", 47), kWhite);
  const Ink small = inkOf(*draw(*env, "rēgīna", "GentiumPlus", "lat", 20), kWhite);
  // The ratio expected is 2.35, and 0.25 either way leaves room for whole-pixel sizes and edges.
  EXPECT_NEAR(large.width() / static_cast<double>(small.width()), 47.0 / 20.0, 0.25);
  std::unique_ptr<FHFontEnv> doubled = shippedRenderer(2.0);
  const Ink retina = inkOf(*draw(*doubled, "rēgīna", "GentiumPlus", "lat", 20), kWhite);
  EXPECT_NEAR(retina.width() / static_cast<double>(small.width()), 2.0, 0.15);
  // The high-resolution flag leaves the image as the scale makes it.
  doubled->setFont("GentiumPlus", "lat", 20);
  // Only the last argument differs from the drawing before, so equal widths show that the flag
  // does not enlarge the image a second time.
  std::unique_ptr<VRMBitmap> flagged(doubled->makeImage("rēgīna", kPixelOrderRGBA, kMargin, true));
  EXPECT_EQ(inkOf(*flagged, kWhite).width(), retina.width());
}

TEST(FHFontEnvTest, HebrewRunsRightToLeft) {
  std::unique_ptr<FHFontEnv> env = shippedRenderer();
  const std::string alef = "\xd7\x90", bet = "\xd7\x91";
  std::unique_ptr<VRMBitmap> alone = draw(*env, alef, "EzraSIL", "heb");
  const Ink alefInk = inkOf(*alone, kWhite);
  ASSERT_FALSE(alefInk.empty());
  // The letter drawn alone serves as the pattern to look for at either end of the two-letter
  // images. Column sums are used because a neighbour of another height can shift it vertically.
  const std::vector<int> alefColumns = columnDarkness(*alone, alefInk.left, alefInk.right);
  const int w = alefInk.width();

  // Alef first in the text: rightmost in a Hebrew run, leftmost in a
  // left-to-right one.
  std::unique_ptr<VRMBitmap> rtl = draw(*env, alef + bet, "EzraSIL", "heb");
  const Ink rtlInk = inkOf(*rtl, kWhite);
  // The last w columns, both ends included. Comparing the vectors also compares their lengths.
  EXPECT_EQ(columnDarkness(*rtl, rtlInk.right - w + 1, rtlInk.right), alefColumns);
  // The text and face are the same as before, so it is the language code and not the Hebrew
  // letters that sets the direction.
  std::unique_ptr<VRMBitmap> ltr = draw(*env, alef + bet, "EzraSIL", "eng");
  const Ink ltrInk = inkOf(*ltr, kWhite);
  EXPECT_EQ(columnDarkness(*ltr, ltrInk.left, ltrInk.left + w - 1), alefColumns);
  // The left end must hold something else, otherwise the match at the right end would not prove an
  // order.
  EXPECT_NE(columnDarkness(*rtl, rtlInk.left, rtlInk.left + w - 1), alefColumns);

  // A pointed word: shalom.
  const std::string shalom = "\xd7\xa9\xd7\x81\xd6\xb8\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d";
  const Ink word = inkOf(*draw(*env, shalom, "EzraSIL", "heb"), kWhite);
  EXPECT_TRUE(word.allGrey);
  EXPECT_GT(word.partial, word.pixels / 10);
  EXPECT_GT(word.width(), rtlInk.width());
  EXPECT_EQ(word.top, kMargin);
}

TEST(FHFontEnvTest, PixelOrderAndResolutionReachTheBitmap) {
  FHFontEnv env(90, 90, 1.0);
  env.addFontFile(kGentium);
  env.setBackground(kWhite);
  // The three components differ, so a swap of red and blue would show. It also rules out inkOf(),
  // whose solid and allGrey assume black text.
  env.setForeground(RGBAColour(200, 30, 10, 255));
  env.setFont("GentiumPlus", "lat", 20);
  std::unique_ptr<VRMBitmap> rgba(env.makeImage("amō", kPixelOrderRGBA, kMargin, false));
  std::unique_ptr<VRMBitmap> bgra(env.makeImage("amō", kPixelOrderBGRA, kMargin, false));
  EXPECT_EQ(bgra->getPixelOrder(), kPixelOrderBGRA);
  // getPixel returns colours independent of the order in memory, so the two images must agree
  // although their buffers are laid out differently.
  EXPECT_TRUE(samePixels(pixelsOf(*rgba), pixelsOf(*bgra)));
  const DecodedImage pixels = pixelsOf(*rgba);
  bool coloured = false;
  for (const RGBAColour& c : pixels.pixels)
    coloured = coloured || (c.m_red == 200 && c.m_green == 30 && c.m_blue == 10);
  EXPECT_TRUE(coloured);
  const std::string bmp = bmpBytes(*rgba);
  // The horizontal resolution in the BMP header, low byte first, in pixels per metre: 90 / 0.0254
  // = 3543.3, cut to 3543. The casts keep bytes above 127 from turning negative.
  EXPECT_EQ(static_cast<unsigned char>(bmp[38]) | static_cast<unsigned char>(bmp[39]) << 8, 3543);
}
