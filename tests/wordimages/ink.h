// What a rendered word image shows: where its ink lies (pixels that differ
// from the background) and how much of it is anti-aliased edge.
#ifndef TESTS_WORDIMAGES_INK_H
#define TESTS_WORDIMAGES_INK_H

#include <algorithm>

#include "rgba_colour.h"
#include "vrmbitmap.h"

struct Ink {
  int pixels = 0;        // not background
  int solid = 0;         // exactly the text colour (black)
  int partial = 0;       // between background and text colour
  bool allGrey = true;   // black on white leaves only greys, all opaque
  int left = -1, right = -1, top = -1, bottom = -1;  // inclusive, -1 without ink
  bool empty() const { return pixels == 0; }
  int width() const { return empty() ? 0 : right - left + 1; }
  int height() const { return empty() ? 0 : bottom - top + 1; }
};

inline Ink inkOf(const VRMBitmap& bitmap, const RGBAColour& background) {
  Ink ink;
  for (int y = 0; y < bitmap.getHeight(); ++y) {
    for (int x = 0; x < bitmap.getWidth(); ++x) {
      const RGBAColour c = bitmap.getPixel(x, y);
      if (c.m_red != c.m_green || c.m_green != c.m_blue || c.m_alpha != 255) ink.allGrey = false;
      if (c == background) continue;
      ++ink.pixels;
      if (c.m_red == 0) ++ink.solid;
      else ++ink.partial;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      ink.right = std::max(ink.right, x);
      if (ink.top < 0) ink.top = y;
      ink.bottom = y;
    }
  }
  return ink;
}

#endif  // TESTS_WORDIMAGES_INK_H
