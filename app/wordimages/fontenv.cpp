/*
 * Keeps the resolution, scale and colours that a renderer draws with, and gives the font and
 * drawing calls failing defaults for a subclass to override. Family and language start empty and
 * the size at 0.
 */
#include "fontenv.h"

#include <iostream>

FontEnv::FontEnv(std::int32_t horizontalDPI, std::int32_t verticalDPI, double scale)
    : m_horizontalDPI(horizontalDPI),
      m_verticalDPI(verticalDPI),
      m_scale(scale),
      m_points(0.0) {}

FontEnv::~FontEnv() {}

bool FontEnv::addFontFile(const std::string&) { return false; }

std::int32_t FontEnv::getHorizontalDPI() const { return m_horizontalDPI; }

std::int32_t FontEnv::getVerticalDPI() const { return m_verticalDPI; }

// At 96 DPI, 12 points give 16 pixels and 10 points give 13, from 13.33.
std::int32_t FontEnv::pointsToPixels(double points) const {
  return static_cast<std::int32_t>(m_verticalDPI * points / 72.0);
}

bool FontEnv::setFont(const std::string&, const std::string&, double) { return false; }

void FontEnv::setForeground(const RGBAColour& colour) { m_foreground = colour; }

void FontEnv::setBackground(const RGBAColour& colour) { m_background = colour; }

VRMBitmap* FontEnv::makeImage(const std::string&, std::int32_t, std::int32_t, bool) {
  std::cerr << "QZ200: Error: FontEnv::makeImage() called.\n";
  return nullptr;
}
