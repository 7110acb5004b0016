/*
 * Formats a colour as text and composites one straight-alpha colour over another, in integer
 * arithmetic that rounds down.
 */
#include "rgba_colour.h"

#include <cstdio>

std::string RGBAColour::toString() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "RGBA(%02x, %02x, %02x, %02x)", m_red, m_green, m_blue,
                m_alpha);
  return buf;
}

RGBAColour blendOver(const RGBAColour& destination, const RGBAColour& source) {
  const unsigned a = source.m_alpha;
  if (a == 255) return RGBAColour(source.m_red, source.m_green, source.m_blue, 255);
  const unsigned rest = 255 - a;
  if (destination.m_alpha == 255) {
    // The weights a and rest add up to 255, so the result stays within a byte: 200 over 100 at a =
    // 51 gives (10200 + 20400) / 255 = 120.
    auto mix = [a, rest](unsigned s, unsigned d) {
      return static_cast<std::uint8_t>((s * a + d * rest) / 255);
    };
    return RGBAColour(mix(source.m_red, destination.m_red),
                      mix(source.m_green, destination.m_green),
                      mix(source.m_blue, destination.m_blue), 255);
  }
  // Translucent destination (the renderer never draws on one): the general
  // source-over of straight-alpha colours, in units of 255 * 255.
  const unsigned destWeight = destination.m_alpha * rest;  // <= 255 * 255
  // The result's alpha times 255: 128 over 128 gives 32640 + 16256 = 48896, stored as 191.
  const unsigned outAlpha = a * 255 + destWeight;
  // Zero only when both alphas are 0; returning here keeps mix from dividing by zero.
  if (outAlpha == 0) return RGBAColour();
  auto mix = [a, destWeight, outAlpha](unsigned s, unsigned d) {
    return static_cast<std::uint8_t>((s * a * 255 + d * destWeight) / outAlpha);
  };
  return RGBAColour(mix(source.m_red, destination.m_red),
                    mix(source.m_green, destination.m_green),
                    mix(source.m_blue, destination.m_blue),
                    static_cast<std::uint8_t>(outAlpha / 255));
}
