// RGBAColour: a four-byte colour (red, green, blue, alpha; alpha 255 is
// opaque) for the text renderer's colours and the pixel buffer's operations.
#ifndef RGBA_COLOUR_H
#define RGBA_COLOUR_H

#include <cstdint>
#include <string>

class RGBAColour {
 public:
  RGBAColour() : m_red(0), m_green(0), m_blue(0), m_alpha(0) {}
  RGBAColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
      : m_red(red), m_green(green), m_blue(blue), m_alpha(alpha) {}
  RGBAColour(const RGBAColour&) = default;
  RGBAColour& operator=(const RGBAColour&) = default;

  bool operator==(const RGBAColour& other) const {
    return m_red == other.m_red && m_green == other.m_green && m_blue == other.m_blue &&
           m_alpha == other.m_alpha;
  }
  bool operator!=(const RGBAColour& other) const { return !(*this == other); }

  // "RGBA(rr, gg, bb, aa)" in lower-case hexadecimal, twenty characters.
  std::string toString() const;

  std::uint8_t m_red;
  std::uint8_t m_green;
  std::uint8_t m_blue;
  std::uint8_t m_alpha;
};

// `source` drawn over `destination` (non-premultiplied source-over). An
// opaque source replaces the colour; over an opaque destination each channel
// is (source * a + destination * (255 - a)) / 255 and the result is opaque.
RGBAColour blendOver(const RGBAColour& destination, const RGBAColour& source);

#endif  // RGBA_COLOUR_H
