#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "base64.h"
#include "content_key.h"
#include "db_test_util.h"
#include "fhfontenv.h"
#include "fontenv_accessor.h"
#include "image_readers.h"
#include "korpex_environment.h"
#include "korpex_exception.h"
#include "text_thrown_by.h"
#include "vrm_accessors.h"
#include "vrmbitmap.h"
#include "vrmenv.h"
#include "vrmfs.h"

namespace {

const std::string kFonts = std::string(STAGE_DIR) + "/Resources/Fonts/";

// Word forms and lemmas as the content document holds them.
const char kDocument[] = R"doc({
  "latin" : { "imagelist" : {
    "images" : {
      "42" : { "form" : "amāvērunt", "lemma" : "10000", "tags" : ":VAPFI3P:" },
      "43" : { "form" : "rēgīnae", "lemma" : "10001", "tags" : ":NGSF:" },
      "44" : { "form" : "amō", "lemma" : "10000", "tags" : ":VAPRI1S:" },
      "45" : { "form" : "amās", "lemma" : "10000", "tags" : ":VAPRI2S:" },
      "46" : { "form" : "amat", "lemma" : "10000", "tags" : ":VAPRI3S:" },
      "47" : { "form" : "amāmus", "lemma" : "10000", "tags" : ":VAPRI1P:" },
      "48" : { "form" : "amātis", "lemma" : "10000", "tags" : ":VAPRI2P:" },
      "49" : { "form" : "amant", "lemma" : "10000", "tags" : ":VAPRI3P:" }
    },
    "lemma_metadata" : {
      "10000" : { "lemma" : "amō", "gloss" : "love" },
      "10002" : { "lemma" : "amō, amāre, amāvī, amātum", "gloss" : "love" },
      "123456" : { "lemma" : "rēgīna", "gloss" : "queen" }
    }
  } },
  "hebrew" : { "imagelist" : { "images" : {
      "7" : { "form" : "שָׁלוֹם", "lemma" : "10000", "tags" : ":N:" } } } },
  "aramaic" : { "imagelist" : { "images" : {
      "7" : { "form" : "מַלְכָּא", "lemma" : "10000", "tags" : ":N:" } } } }
})doc";

// The application's set-up of the file system, the renderer and the content.
class ImgfsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool registered = false;
    if (!registered) {
      wxFileSystem::AddHandler(new wxMemoryFSHandler);
      wxFileSystem::AddHandler(new VRMFSHandler);
      registered = true;
    }
  }

  void SetUp() override {
    m_renderer.reset(new FHFontEnv(96, 96, 1.0));
    m_renderer->addFontFile(kFonts + "SILEOT.ttf");
    m_renderer->addFontFile(kFonts + "GentiumPlus-R.ttf");
    m_renderer->setBackground(RGBAColour(255, 255, 255, 255));
    m_renderer->setForeground(RGBAColour(0, 0, 0, 255));
    SetFontEnv(m_renderer.get());
    m_content.reset(new VRMEnv(VRMEnv::Empty()));
    ASSERT_TRUE(m_content->addDocument("latin", kDocument));
    SetVRMEnv(m_content.get());
  }

  void TearDown() override {
    SetVRMEnv(nullptr);
    SetFontEnv(nullptr);
  }

  // The image at a location as the HTML engine would open it, or not ok.
  DecodedImage open(const std::string& location, std::string* openedAs = nullptr) {
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> file(fs.OpenFile(wxString::FromUTF8(location)));
    if (file == nullptr) return DecodedImage();
    if (openedAs != nullptr) *openedAs = file->GetLocation().utf8_string();
    wxImage image;
    if (!image.LoadFile(*file->GetStream(), wxBITMAP_TYPE_ANY)) return DecodedImage();
    return fromWxImage(image);
  }

  // What the renderer draws for `text` directly.
  DecodedImage drawn(const std::string& text, const std::string& family,
                     const std::string& code, double points) {
    m_renderer->setFont(family, code, points);
    std::unique_ptr<VRMBitmap> bitmap(m_renderer->makeImage(text, kPixelOrderRGBA, 6, false));
    return pixelsOf(*bitmap);
  }

  std::unique_ptr<FHFontEnv> m_renderer;
  std::unique_ptr<VRMEnv> m_content;
};

}  // namespace

TEST(ImgfsNames, WordImageNames) {
  EXPECT_EQ(wordImageName("latin", 42, false, false), "latin_00042.bmp");
  EXPECT_EQ(wordImageName("latin", 42, true, false), "latin_small_00042.bmp");
  EXPECT_EQ(wordImageName("latin", 42, true, true), "latin_small_00042.bmp@2x");
  EXPECT_EQ(wordImageName("latin", 42, false, true), "latin_00042.bmp@2x");
  EXPECT_EQ(wordImageName("latin", 123456, true, false), "latin_small_123456.bmp");
  EXPECT_EQ(wordImageName("hebrew", 7, false, false), "hebrew_00007.bmp");
}

TEST_F(ImgfsTest, CanOpenOnlyItsOwnProtocol) {
  VRMFSHandler handler;
  EXPECT_TRUE(handler.CanOpen("imgfs:latin/42"));
  EXPECT_TRUE(handler.CanOpen("imgfs:trophy.png"));
  EXPECT_FALSE(handler.CanOpen("IMGFS:latin/42"));
  EXPECT_FALSE(handler.CanOpen("memory:latin_00042.bmp"));
  EXPECT_FALSE(handler.CanOpen("latin/42"));
  EXPECT_EQ(textThrownBy([&] { handler.FindFirst("imgfs:*"); }),
            "VRMFSHandler::FindFirst: Not implemented");
  EXPECT_EQ(textThrownBy([&] { handler.FindNext(); }),
            "VRMFSHandler::FindNext: Not implemented");
}

TEST_F(ImgfsTest, WordImageIsRenderedOnceAndThenServedFromMemory) {
  const DecodedImage expected = drawn("amāvērunt", "GentiumPlus", "lat", 47);
  std::string openedAs;
  const DecodedImage first = open("imgfs:latin/42", &openedAs);
  EXPECT_EQ(openedAs, "memory:latin_00042.bmp");
  EXPECT_TRUE(samePixels(first, expected));

  // Without content and renderer nothing could be drawn again: the second
  // request is answered from memory.
  SetVRMEnv(nullptr);
  SetFontEnv(nullptr);
  EXPECT_TRUE(samePixels(open("imgfs:latin/42"), expected));
  EXPECT_TRUE(samePixels(open("memory:latin_00042.bmp"), expected));
}

TEST_F(ImgfsTest, SmallWordImageWhateverTheThirdPart) {
  const DecodedImage expected = drawn("rēgīnae", "GentiumPlus", "lat", 20);
  std::string openedAs;
  EXPECT_TRUE(samePixels(open("imgfs:latin/43/small", &openedAs), expected));
  EXPECT_EQ(openedAs, "memory:latin_small_00043.bmp");
  SetFontEnv(nullptr);
  EXPECT_TRUE(samePixels(open("imgfs:latin/43/tiny", &openedAs), expected));
  EXPECT_EQ(openedAs, "memory:latin_small_00043.bmp");
  EXPECT_GT(drawn("rēgīnae", "GentiumPlus", "lat", 47).width, expected.width * 2);
}

TEST_F(ImgfsTest, PathVariantsAndTheirInMemoryNames) {
  struct Case { const char* location; const char* memoryName; const char* text; double points; };
  const Case cases[] = {
      {"imgfs:latin//44", "memory:latin_00044.bmp", "amō", 47},
      {"imgfs:latin/45@2x", "memory:latin_00045.bmp@2x", "amās", 47},
      {"imgfs:latin/46/small@2x", "memory:latin_small_00046.bmp@2x", "amat", 20},
      {"imgfs:/latin/47/small/", "memory:latin_small_00047.bmp", "amāmus", 20},
      {"imgfs:latin/123456/small", "memory:latin_small_123456.bmp", "rēgīna", 20},
      {"imgfs:latin/10000/small", "memory:latin_small_10000.bmp", "amō", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    std::string openedAs;
    EXPECT_TRUE(samePixels(open(c.location, &openedAs), drawn(c.text, "GentiumPlus", "lat", c.points)));
    EXPECT_EQ(openedAs, c.memoryName);
  }
}

TEST_F(ImgfsTest, HebrewAndAramaicWordsUseEzraRightToLeft) {
  EXPECT_TRUE(samePixels(open("imgfs:hebrew/7"), drawn("שָׁלוֹם", "EzraSIL", "heb", 47)));
  EXPECT_TRUE(samePixels(open("imgfs:aramaic/7/small"), drawn("מַלְכָּא", "EzraSIL", "heb", 20)));
  EXPECT_FALSE(samePixels(open("imgfs:aramaic/7"), drawn("מַלְכָּא", "EzraSIL", "eng", 47)));
}

TEST_F(ImgfsTest, WrongNumberOfPartsThrows) {
  wxFileSystem fs;
  VRMFSHandler handler;
  EXPECT_EQ(textThrownBy([&] { delete handler.OpenFile(fs, "imgfs:latin/42/small/1/x"); }),
            "url did not have one, two, three, or four parts: latin/42/small/1/x");
  EXPECT_EQ(textThrownBy([&] { delete handler.OpenFile(fs, "imgfs:latin/10002/small/x"); }),
            "url names no part of the text: latin/10002/small/x");
  EXPECT_EQ(textThrownBy([&] { delete handler.OpenFile(fs, "imgfs:latin/10002/small/5"); }),
            "renderWordImagePart: the text of 10002 has no part 5");
}

namespace {

// The first and last columns of an image that hold ink (pixels other than
// its top left one, which lies in the margin); -1, -1 without ink.
std::pair<int, int> inkColumns(const DecodedImage& image) {
  std::pair<int, int> columns(-1, -1);
  for (int x = 0; x < image.width; ++x)
    for (int y = 0; y < image.height; ++y)
      if (!(image.at(x, y) == image.at(0, 0))) {
        if (columns.first < 0) columns.first = x;
        columns.second = x;
      }
  return columns;
}

}  // namespace

// A lemma's small word image in its comma-separated parts: the parts side
// by side are the whole image, each as high as the whole, and each shows
// its part of the text, comma included, and nothing of the next; each
// starts its ink about as far from its left edge as the first part does.
TEST_F(ImgfsTest, SmallWordImageInItsParts) {
  const DecodedImage whole = drawn("amō, amāre, amāvī, amātum", "GentiumPlus", "lat", 20);
  const char* const texts[] = {"amō,", "amāre,", "amāvī,", "amātum"};
  int column = 0, firstInk = 0;
  for (int part = 1; part <= 4; ++part) {
    SCOPED_TRACE(part);
    std::string openedAs;
    const DecodedImage image = open("imgfs:latin/10002/small/" + std::to_string(part), &openedAs);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(openedAs, "memory:latin_small_10002_" + std::to_string(part) + ".bmp");
    ASSERT_EQ(image.height, whole.height);
    ASSERT_LE(column + image.width, whole.width);
    bool same = true;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) same = same && image.at(x, y) == whole.at(column + x, y);
    EXPECT_TRUE(same);
    const std::pair<int, int> ink = inkColumns(image);
    const std::pair<int, int> alone = inkColumns(drawn(texts[part - 1], "GentiumPlus", "lat", 20));
    EXPECT_EQ(ink.second - ink.first, alone.second - alone.first);
    if (part == 1) firstInk = ink.first;
    EXPECT_NEAR(ink.first, firstInk, 2);
    column += image.width;
  }
  EXPECT_EQ(column, whole.width);
  // High resolution is named apart; a text without commas is one part.
  std::string openedAs;
  EXPECT_TRUE(open("imgfs:latin/10002/small/2@2x", &openedAs).ok);
  EXPECT_EQ(openedAs, "memory:latin_small_10002_2.bmp@2x");
  EXPECT_TRUE(samePixels(open("imgfs:latin/43/small/1"), drawn("rēgīnae", "GentiumPlus", "lat", 20)));
}

TEST_F(ImgfsTest, FailedLookupsPlaceNothing) {
  wxFileSystem fs;
  VRMFSHandler handler;
  // No renderer: nothing placed, so a later request with one draws.
  SetFontEnv(nullptr);
  EXPECT_EQ(textThrownBy([&] { delete handler.OpenFile(fs, "imgfs:latin/48"); }),
            "renderWordImage: no text renderer");
  SetFontEnv(m_renderer.get());
  EXPECT_TRUE(samePixels(open("imgfs:latin/48"), drawn("amātis", "GentiumPlus", "lat", 47)));

  // A form the content does not hold.
  bool tagsException = false;
  try {
    delete handler.OpenFile(fs, "imgfs:latin/99");
  } catch (const TagsException&) {
    tagsException = true;
  }
  EXPECT_TRUE(tagsException);
  EXPECT_FALSE(open("memory:latin_00099.bmp").ok);
}

namespace {

std::string base64Of(const std::string& bytes) {
  return base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<std::int32_t>(bytes.size()));
}

// A 5 x 3 image of one colour, written by ImageMagick in `format`.
std::string imageMagickFile(const std::string& format) {
  return dbtest::run("convert -size 5x3 'xc:#3366cc' " + format + ":-");
}

bool allPixels(const DecodedImage& image, const RGBAColour& colour, int tolerance) {
  if (!image.ok || image.pixels.empty()) return false;
  for (const RGBAColour& c : image.pixels)
    if (std::abs(c.m_red - colour.m_red) > tolerance ||
        std::abs(c.m_green - colour.m_green) > tolerance ||
        std::abs(c.m_blue - colour.m_blue) > tolerance)
      return false;
  return true;
}

}  // namespace

// Stored images come from the content database through the content
// environment; below that fetch, their bytes are placed by the type their
// name gives and then served from memory.
TEST_F(ImgfsTest, StoredImagesAreReadAsTheTypeTheirNameGives) {
  const std::string png = imageMagickFile("png");
  const std::string jpeg = imageMagickFile("jpg");
  ASSERT_EQ(png.substr(1, 3), "PNG");
  ASSERT_EQ(jpeg.substr(0, 2), "\xff\xd8");
  VRMBitmap bitmap(5, 3, kPixelOrderRGBA, 96, 96);
  bitmap.fill(RGBAColour(0x33, 0x66, 0xcc, 255));
  const std::string bmp = bmpBytes(bitmap);

  struct Case { const char* name; const std::string& bytes; bool placed; int tolerance; };
  const Case cases[] = {
      {"trophy.png", png, true, 0},  {"photo.jpg", jpeg, true, 8},
      {"plain.bmp", bmp, true, 0},   {"anim.gif", png, true, 0},
      {"png", png, true, 0},         {"fake.jpg", png, false, 0},
      {"shout.JPG", jpeg, false, 0}, {"jpg", jpeg, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(placeStoredImage(c.name, base64Of(c.bytes)), c.placed);
    const DecodedImage image = open(std::string("memory:") + c.name);
    EXPECT_EQ(image.ok, c.placed);
    if (c.placed) {
      EXPECT_EQ(image.width, 5);
      EXPECT_EQ(image.height, 3);
      EXPECT_TRUE(allPixels(image, RGBAColour(0x33, 0x66, 0xcc, 255), c.tolerance));
    }
  }
  EXPECT_EQ(textThrownBy([] { placeStoredImage("bad.png", "iVBO*"); }),
            "Illegal character '*' in input file.\n");

  // A name the database does not hold opens nothing and is not placed.
  EXPECT_FALSE(open("imgfs:absent.png").ok);
  EXPECT_FALSE(open("memory:absent.png").ok);

  // A placed name is served from memory: without any content to ask.
  SetVRMEnv(nullptr);
  std::string openedAs;
  EXPECT_TRUE(allPixels(open("imgfs:trophy.png", &openedAs), RGBAColour(0x33, 0x66, 0xcc, 255), 0));
  EXPECT_EQ(openedAs, "memory:trophy.png");
}

// A PNG that comes back from the bitmap unchanged is served byte for byte
// as it was stored (not packed anew), translucent pixels included; the
// page decodes the same picture from it.
TEST_F(ImgfsTest, AStoredPNGIsServedAsItCame) {
  const struct {
    const char* name;
    std::string png;
  } cases[] = {
      {"opaque.png", imageMagickFile("png")},
      {"translucent.png",
       dbtest::run("convert -size 6x4 'gradient:rgba(255,0,0,0.2)-rgba(0,0,255,0.9)' png32:-")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.png.substr(1, 3), "PNG");
    ASSERT_TRUE(placeStoredImage(c.name, base64Of(c.png)));
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> file(fs.OpenFile(wxString("memory:") + c.name));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetMimeType(), "image/png");
    std::string served;
    char buffer[4096];
    wxInputStream* in = file->GetStream();
    while (in->Read(buffer, sizeof buffer).LastRead() > 0) served.append(buffer, in->LastRead());
    EXPECT_EQ(served, c.png);
    const DecodedImage page = open(std::string("memory:") + c.name);
    ASSERT_TRUE(page.ok);
    wxMemoryInputStream original(c.png.data(), c.png.size());
    wxImage decoded;
    ASSERT_TRUE(decoded.LoadFile(original, wxBITMAP_TYPE_PNG));
    EXPECT_TRUE(samePixels(page, fromWxImage(decoded)));
  }
}

// A stored image comes from the content database the first time and from
// memory after that: once fetched, it opens even when the database no
// longer holds it.
TEST_F(ImgfsTest, AStoredImageIsFetchedFromTheDatabaseOnce) {
  dbtest::TempDir dir;
  const std::string path = dir.file("latin");
  const std::string png = imageMagickFile("png");
  {
    KorpexEnv maker(kOutputConsole, kCSUTF8, "", "", contentKey(), "", kSQLite3);
    bool compiler = false;
    ASSERT_TRUE(maker.executeString(
                    "CREATE DATABASE '" + path + "' WITH KEY '" + contentKey() +
                        "' GO USE DATABASE '" + path + "' WITH KEY '" + contentKey() +
                        "' GO CREATE OBJECT TYPE [db dbname : STRING; editionname : STRING;"
                        " json : STRING;] GO CREATE OBJECT TYPE [image imagename : STRING;"
                        " imagedata : STRING;] GO CREATE OBJECT FROM MONADS = { 1 } [db dbname :="
                        " \"latin\"; editionname := \"t\"; json := \"{\\\"latin\\\" : {\\\"strings\\\" : {}}}\";]"
                        " GO CREATE OBJECT FROM"
                        " MONADS = { 2 } [image imagename := \"stored-once.png\"; imagedata := \"" +
                        base64Of(png) + "\";] GO",
                    compiler, false, true) &&
                compiler);
  }
  VRMEnv content{VRMEnv::Empty()};
  content.addDatabase(path);
  ASSERT_NE(content.getKorpexEnv("latin"), nullptr);
  SetVRMEnv(&content);

  const DecodedImage first = open("imgfs:stored-once.png");
  ASSERT_TRUE(first.ok);
  EXPECT_TRUE(allPixels(first, RGBAColour(0x33, 0x66, 0xcc, 255), 0));

  // The content environment only reads its database: another engine
  // removes the image.
  {
    KorpexEnv writer(kOutputConsole, kCSUTF8, "", "", contentKey(), path, kSQLite3);
    bool compiler = false;
    ASSERT_TRUE(writer.executeString("DELETE OBJECTS BY MONADS = { 2 } [image] GO", compiler,
                                     false, true) &&
                compiler);
  }
  ASSERT_EQ(content.getImageData("stored-once.png"), "");
  std::string openedAs;
  const DecodedImage second = open("imgfs:stored-once.png", &openedAs);
  EXPECT_TRUE(second.ok);
  EXPECT_EQ(openedAs, "memory:stored-once.png");
  EXPECT_TRUE(allPixels(second, RGBAColour(0x33, 0x66, 0xcc, 255), 0));
  SetVRMEnv(nullptr);
}
