// Reading BMP bytes back as pixels with outside readers: the toolkit's BMP
// handler and ImageMagick. Pixels come back as RGBAColour rows, top first.
#ifndef TESTS_WORDIMAGES_IMAGE_READERS_H
#define TESTS_WORDIMAGES_IMAGE_READERS_H

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/mstream.h>

#include "db_test_util.h"
#include "rgba_colour.h"
#include "vrmbitmap.h"

struct DecodedImage {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<RGBAColour> pixels;  // row by row, top row first
  RGBAColour at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The bitmap's own pixels in the same form.
inline DecodedImage pixelsOf(const VRMBitmap& bitmap) {
  DecodedImage d;
  d.ok = true;
  d.width = bitmap.getWidth();
  d.height = bitmap.getHeight();
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) d.pixels.push_back(bitmap.getPixel(x, y));
  return d;
}

inline DecodedImage fromWxImage(const wxImage& image) {
  DecodedImage d;
  if (!image.IsOk()) return d;
  d.ok = true;
  d.width = image.GetWidth();
  d.height = image.GetHeight();
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x)
      d.pixels.emplace_back(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
                            image.HasAlpha() ? image.GetAlpha(x, y) : 255);
  return d;
}

inline DecodedImage decodeWithToolkit(const std::string& bmp) {
  wxMemoryInputStream in(bmp.data(), bmp.size());
  wxImage image;
  if (!image.LoadFile(in, wxBITMAP_TYPE_BMP)) return DecodedImage();
  return fromWxImage(image);
}

// ImageMagick's convert on a BMP file: its size, then its RGBA bytes.
inline DecodedImage decodeWithImageMagick(const std::string& path) {
  DecodedImage d;
  int status = -1;
  const std::string q = dbtest::quote("bmp:" + path);
  const std::string size = dbtest::run("convert " + q + " -format '%w %h' info:", &status);
  if (status != 0 || std::sscanf(size.c_str(), "%d %d", &d.width, &d.height) != 2) return d;
  const std::string raw = dbtest::run("convert " + q + " -depth 8 rgba:-", &status);
  if (status != 0 || raw.size() != static_cast<size_t>(d.width) * d.height * 4) return d;
  for (size_t i = 0; i < raw.size(); i += 4)
    d.pixels.emplace_back(raw[i], raw[i + 1], raw[i + 2], raw[i + 3]);
  d.ok = true;
  return d;
}

inline std::string bmpBytes(VRMBitmap& bitmap) {
  unsigned char* bytes = nullptr;
  size_t size = 0;
  if (!bitmap.makeBMP(bytes, size)) return std::string();
  std::string s(reinterpret_cast<char*>(bytes), size);
  std::free(bytes);
  return s;
}

inline bool samePixels(const DecodedImage& a, const DecodedImage& b) {
  return a.ok && b.ok && a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

#endif  // TESTS_WORDIMAGES_IMAGE_READERS_H
