/*
 * Checks a bitmap held in memory and the BMP bytes made from it. Pixels are set, filled or blended
 * through the class, and then read back both with getPixel and out of the file bytes, at fixed
 * offsets and through two outside decoders. The file has one layout whatever the order or stride
 * in memory: a header of 122 bytes, then four bytes for each pixel, bottom row first. Sizes,
 * strides, positions and pixel orders outside the normal range are covered too, since the class
 * gives them a defined result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "db_test_util.h"
#include "image_readers.h"
#include "rgba_colour.h"
#include "vrmbitmap.h"

namespace {

// Goes from the highest byte down, shifting each time: C3 0E 00 00 becomes 0x0EC3 = 3779. The cast
// stops a signed char such as 0xFF from spreading ones over the upper bits. The caller must make
// sure that four bytes exist at the offset.
std::uint32_t le32(const std::string& s, size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

std::uint32_t le16(const std::string& s, size_t at) {
  return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// Stops at the end of the data, so an output that is too short gives a shorter text and a failed
// comparison, not a read past the end.
std::string hexBytes(const std::string& s, size_t from, size_t count) {
  std::string out;
  // Room for two digits, the blank and the terminating zero.
  char buf[4];
  for (size_t i = from; i < from + count && i < s.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned char>(s[i]));
    out += buf;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// The generator is passed by reference, so each bitmap continues the sequence. The order in which
// the components draw their numbers is up to the compiler; tests should read the pixels back and
// not expect particular colours.
void fillRandomly(VRMBitmap& bitmap, std::mt19937& random, bool opaque) {
  std::uniform_int_distribution<int> byte(0, 255);
  for (int y = 0; y < bitmap.getHeight(); ++y)
    for (int x = 0; x < bitmap.getWidth(); ++x)
      bitmap.setPixel(x, y, RGBAColour(byte(random), byte(random), byte(random),
                                       opaque ? 255 : byte(random)));
}

// Takes the image by value, so the caller's own copy keeps its alpha.
DecodedImage withoutAlpha(DecodedImage image) {
  for (RGBAColour& c : image.pixels) c.m_alpha = 255;
  return image;
}

}  // namespace

TEST(VRMBitmapTest, HeaderFieldsForEachSizeAndResolution) {
  struct Case { int width, height, dpi; std::uint32_t perMetre; };
  // Resolutions are converted to pixels per metre and cut to whole numbers: 96 / 0.0254 = 3779.5
  // gives 3779 and 72 / 0.0254 = 2834.6 gives 2834.
  const Case cases[] = {{1, 1, 96, 3779}, {2, 1, 96, 3779}, {3, 2, 90, 3543},
                        {7, 5, 90, 3543}, {13, 4, 72, 2834}, {0, 0, 96, 3779}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    VRMBitmap bitmap(c.width, c.height, kPixelOrderRGBA, c.dpi, c.dpi);
    const std::string bmp = bmpBytes(bitmap);
    const std::uint32_t image = 4u * c.width * c.height;
    // For 13 by 4 pixels this is 208 + 122 = 330. Stopping on a wrong size keeps the reads below
    // within the data.
    ASSERT_EQ(bmp.size(), image + 122);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(le32(bmp, 2), image + 122);
    EXPECT_EQ(le32(bmp, 6), 0u);
    // Pixels start after the 14 bytes of file header and the 108 bytes of information header that
    // the next line checks.
    EXPECT_EQ(le32(bmp, 10), 122u);
    EXPECT_EQ(le32(bmp, 14), 108u);
    EXPECT_EQ(le32(bmp, 18), static_cast<std::uint32_t>(c.width));
    // A positive height means that the rows are stored from the bottom up.
    EXPECT_EQ(le32(bmp, 22), static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(le16(bmp, 26), 1u);
    EXPECT_EQ(le16(bmp, 28), 32u);
    // Compression 3 says that channel masks describe the pixels, here those at offset 54.
    EXPECT_EQ(le32(bmp, 30), 3u);
    EXPECT_EQ(le32(bmp, 34), image);
    EXPECT_EQ(le32(bmp, 38), c.perMetre);
    EXPECT_EQ(le32(bmp, 42), c.perMetre);
    EXPECT_EQ(hexBytes(bmp, 46, 8), "00 00 00 00 00 00 00 00");
    // The masks for red, green, blue and alpha as little-endian words. Red is 0x0000FF00, the
    // second byte of a pixel, and alpha is 0x000000FF, the first, which gives the order alpha,
    // red, green, blue.
    EXPECT_EQ(hexBytes(bmp, 54, 16),
              "00 FF 00 00 00 00 FF 00 00 00 00 FF FF 00 00 00");
    EXPECT_EQ(bmp.substr(70, 4), "sRGB");
    // The rest of the header, from 74 up to 122. The length is spelled out because a literal would
    // end at its first zero byte.
    EXPECT_EQ(bmp.substr(74, 48), std::string(48, '\0'));
  }
}

TEST(VRMBitmapTest, PixelBytesAreAlphaRedGreenBlueBottomRowFirst) {
  // The order in memory must not reach the file, so both orders expect the same bytes.
  for (int order : {kPixelOrderRGBA, kPixelOrderBGRA}) {
    VRMBitmap wide(2, 1, order, 96, 96);
    wide.setPixel(0, 0, RGBAColour(255, 0, 0, 255));
    wide.setPixel(1, 0, RGBAColour(0, 0, 255, 128));
    const std::string bmp = bmpBytes(wide);
    ASSERT_EQ(bmp.size(), 130u);
    EXPECT_EQ(hexBytes(bmp, 122, 8), "FF FF 00 00 80 00 00 FF") << "order " << order;
  }
  VRMBitmap tall(1, 2, kPixelOrderRGBA, 96, 96);
  tall.setPixel(0, 0, RGBAColour(1, 2, 3, 4));
  tall.setPixel(0, 1, RGBAColour(5, 6, 7, 8));
  // The pixel at y = 1 comes first, as the bottom row, each with its alpha in front: 08 05 06 07,
  // then 04 01 02 03.
  EXPECT_EQ(hexBytes(bmpBytes(tall), 122, 8), "08 05 06 07 04 01 02 03");
}

// Word images are opaque, and both readers give back exactly their pixels.
// With translucent pixels ImageMagick still does; the toolkit's BMP reader
// keeps the colours but drops the alpha channel of such files.
TEST(VRMBitmapTest, ToolkitAndImageMagickDecodeTheSamePixels) {
  dbtest::TempDir dir;
  std::mt19937 random(20261214);
  const std::pair<int, int> sizes[] = {{1, 1}, {2, 1}, {3, 2}, {5, 5}, {17, 3}, {2, 9}, {31, 7}};
  for (const auto& size : sizes) {
    for (int order : {kPixelOrderRGBA, kPixelOrderBGRA}) {
      for (bool opaque : {true, false}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second) +
                     " order " + std::to_string(order) + (opaque ? " opaque" : " translucent"));
        VRMBitmap bitmap(size.first, size.second, order, 96, 96);
        fillRandomly(bitmap, random, opaque);
        // The same file is used in each round, also when the next image is smaller: 17 by 3 needs
        // 204 pixel bytes and the following 2 by 9 only 72. Writing has to replace the old
        // contents, or the comparison below would find leftover bytes.
        const std::string path = dir.file("image.bmp");
        ASSERT_TRUE(bitmap.writeBMPFile(path));
        EXPECT_EQ(dbtest::readFile(path), bmpBytes(bitmap));
        const DecodedImage own = pixelsOf(bitmap);
        EXPECT_TRUE(samePixels(decodeWithImageMagick(path), own));
        const DecodedImage toolkit = decodeWithToolkit(bmpBytes(bitmap));
        // The toolkit result has 255 for a missing alpha channel, so the expected pixels are
        // brought to the same form.
        EXPECT_TRUE(samePixels(toolkit, opaque ? own : withoutAlpha(own)));
      }
    }
  }
}

// A padded stride stays in memory: the file's rows hold the pixels alone,
// the only row length BMP readers know.
TEST(VRMBitmapTest, ExplicitStrideStaysOutOfTheFile) {
  // Three pixels need 12 bytes, so a stride of 20 leaves 8 unused in each row. The file holds 2 *
  // 12 = 24 pixel bytes, where whole strides would make 40.
  VRMBitmap bitmap(3, 2, 20, kPixelOrderRGBA, 96, 96);
  EXPECT_EQ(bitmap.getStride(), 20);
  bitmap.fill(RGBAColour(10, 20, 30, 255));
  bitmap.setPixel(2, 0, RGBAColour(40, 50, 60, 255));
  const std::string bmp = bmpBytes(bitmap);
  ASSERT_EQ(bmp.size(), 122u + 24);
  EXPECT_EQ(le32(bmp, 2), 122u + 24);
  EXPECT_EQ(le32(bmp, 34), 24u);
  // Bottom row, then the top row with its last pixel changed.
  EXPECT_EQ(hexBytes(bmp, 122, 12), "FF 0A 14 1E FF 0A 14 1E FF 0A 14 1E");
  EXPECT_EQ(hexBytes(bmp, 134, 12), "FF 0A 14 1E FF 0A 14 1E FF 28 32 3C");
  EXPECT_TRUE(samePixels(decodeWithToolkit(bmp), pixelsOf(bitmap)));
  dbtest::TempDir dir;
  ASSERT_TRUE(bitmap.writeBMPFile(dir.file("padded.bmp")));
  EXPECT_TRUE(samePixels(decodeWithImageMagick(dir.file("padded.bmp")), pixelsOf(bitmap)));
}

TEST(VRMBitmapTest, StrideNarrowerThanTheRowIsWidened) {
  // Four pixels need 16 bytes. With a stride of 4 the pixel at (3, 2) would start at byte 2 * 4 +
  // 3 * 4 = 20, past the 12 bytes of three such rows.
  VRMBitmap bitmap(4, 3, 4, kPixelOrderRGBA, 96, 96);
  EXPECT_EQ(bitmap.getStride(), 16);
  bitmap.fill(RGBAColour(9, 9, 9, 255));
  bitmap.setPixel(3, 2, RGBAColour(1, 2, 3, 255));
  EXPECT_EQ(bitmap.getPixel(3, 2), RGBAColour(1, 2, 3, 255));
  // The neighbour one row up must be untouched, which shows that the rows do not overlap.
  EXPECT_EQ(bitmap.getPixel(3, 1), RGBAColour(9, 9, 9, 255));
  EXPECT_EQ(bmpBytes(bitmap).size(), 122u + 48);
}

TEST(VRMBitmapTest, EmptyAndNegativeSizesGiveTheHeaderAlone) {
  // One missing dimension is enough to make the bitmap empty, and a negative one counts as
  // missing.
  for (auto size : {std::make_pair(0, 0), std::make_pair(5, 0), std::make_pair(-3, 4)}) {
    VRMBitmap bitmap(size.first, size.second, kPixelOrderRGBA, 96, 96);
    bitmap.fill(RGBAColour(1, 2, 3, 4));
    // There is no nearest edge to fall back on here, so drawing does nothing and reading gives the
    // default colour.
    bitmap.blendPixel(0, 0, RGBAColour(1, 2, 3, 4));
    EXPECT_EQ(bitmap.getPixel(0, 0), RGBAColour());
    EXPECT_EQ(bmpBytes(bitmap).size(), 122u);
  }
}

TEST(VRMBitmapTest, UnknownPixelOrderDrawsNothingAndWritesZeroPixels) {
  // The value 7 is neither of the two known orders. The size remains valid, so the file still
  // carries 2 * 2 * 4 = 16 pixel bytes, all zero.
  VRMBitmap bitmap(2, 2, 7, 96, 96);
  bitmap.fill(RGBAColour(1, 2, 3, 4));
  EXPECT_EQ(bitmap.getPixel(1, 1), RGBAColour());
  EXPECT_EQ(bmpBytes(bitmap).substr(122), std::string(16, '\0'));
}

TEST(VRMBitmapTest, BlendingOntoOpaqueAndTranslucentPixels) {
  struct Case { RGBAColour destination, source, expected; };
  const RGBAColour white(255, 255, 255, 255);
  // Results are cut to whole numbers. Source alpha 51 is one fifth: red 200 * 4/5 = 160 and blue
  // 200 / 5 = 40. With alpha 128 on both sides the total is 128 + 128 * 127 / 255 = 191.75, so
  // 191; blue is 255 * 128 / 191.75 = 170 and red 255 * 63.75 / 191.75 = 84.
  const Case cases[] = {
      {white, RGBAColour(0, 0, 0, 128), RGBAColour(127, 127, 127, 255)},
      {white, RGBAColour(0, 0, 0, 0), white},
      {white, RGBAColour(10, 20, 30, 255), RGBAColour(10, 20, 30, 255)},
      {RGBAColour(1, 2, 3, 0), RGBAColour(10, 20, 30, 255), RGBAColour(10, 20, 30, 255)},
      {RGBAColour(200, 100, 0, 255), RGBAColour(0, 100, 200, 51),
       RGBAColour(160, 100, 40, 255)},
      // Straight-alpha source-over where neither is opaque.
      {RGBAColour(0, 0, 0, 0), RGBAColour(90, 60, 30, 100), RGBAColour(90, 60, 30, 100)},
      {RGBAColour(255, 0, 0, 128), RGBAColour(0, 0, 255, 128),
       RGBAColour(84, 0, 170, 191)},
      {RGBAColour(0, 0, 0, 0), RGBAColour(0, 0, 0, 0), RGBAColour(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blendOver(c.destination, c.source).toString(), c.expected.toString())
        << c.destination.toString() << " under " << c.source.toString();
    // Repeats the case through a buffer in BGRA order, so a channel mixed up between reading and
    // writing would show.
    VRMBitmap bitmap(1, 1, kPixelOrderBGRA, 96, 96);
    bitmap.setPixel(0, 0, c.destination);
    bitmap.blendPixel(0, 0, c.source);
    EXPECT_EQ(bitmap.getPixel(0, 0).toString(), c.expected.toString());
  }
}

TEST(VRMBitmapTest, PositionsOutsideTheBufferActOnTheNearestEdge) {
  VRMBitmap bitmap(4, 3, kPixelOrderRGBA, 96, 96);
  bitmap.fill(RGBAColour(255, 255, 255, 255));
  const RGBAColour black(0, 0, 0, 255);
  // Each coordinate is clamped by itself: (-3, 1) acts on (0, 1), (9, 2) on (3, 2), (2, -10) on
  // (2, 0) and (1, 99) on (1, 2). The four targets differ, so each call can be told from the
  // others.
  bitmap.blendPixel(-3, 1, black);
  bitmap.blendPixel(4 + 5, 2, black);
  bitmap.setPixel(2, -10, black);
  bitmap.setPixel(1, 99, black);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool inked = (x == 0 && y == 1) || (x == 3 && y == 2) || (x == 2 && y == 0) ||
                         (x == 1 && y == 2);
      EXPECT_EQ(bitmap.getPixel(x, y).m_red, inked ? 0 : 255) << x << "," << y;
    }
  }
  EXPECT_EQ(bitmap.getPixel(-1, -1), bitmap.getPixel(0, 0));
  EXPECT_EQ(bitmap.getPixel(40, 40), bitmap.getPixel(3, 2));
}

TEST(VRMBitmapTest, ColourTextForm) {
  // Components are written as two lowercase hexadecimal digits: 18 is 12, 52 is 34, 86 is 56 and
  // 255 is ff.
  EXPECT_EQ(RGBAColour(18, 52, 86, 255).toString(), "RGBA(12, 34, 56, ff)");
  EXPECT_EQ(RGBAColour().toString(), "RGBA(00, 00, 00, 00)");
}

TEST(VRMBitmapTest, FileThatCannotBeOpenedLeavesNothingBehind) {
  dbtest::TempDir dir;
  VRMBitmap bitmap(2, 2, kPixelOrderRGBA, 96, 96);
  const std::string path = dir.file("missing-folder/image.bmp");
  EXPECT_FALSE(bitmap.writeBMPFile(path));
  EXPECT_FALSE(std::filesystem::exists(path));
  // Writing does not create the folder either; that is left to the caller.
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing-folder")));
}

TEST(VRMBitmapTest, WordEndianHelpers) {
  unsigned char little[4], big[4];
  putUint32LittleEndian(little, 0x01020304);
  putUint32BigEndian(big, 0x01020304);
  // The arrays have no terminating zero, so the length 4 is given explicitly.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(little), 4), "\x04\x03\x02\x01");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(big), 4), "\x01\x02\x03\x04");
}
