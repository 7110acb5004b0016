/*
 * Keeps a zeroed block of 32-bit pixels and serialises it as a BMP. Construction ends in allocate,
 * which settles the stride and dimensions that later code relies on; a failed allocation leaves an
 * empty bitmap instead of throwing. Drawing goes through setPixel and getPixel, which share
 * pixelAt for clamping and translate the byte order, so blending and BMP output work on plain
 * colours. writeBMPFile saves the bytes that makeBMP builds.
 */
#include "vrmbitmap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

const std::size_t kHeaderSize = 122;  // file header 14 + version-4 info header 108
const std::uint32_t kInfoHeaderSize = 108;

std::int32_t nonNegative(std::int32_t v) { return v < 0 ? 0 : v; }

// The fraction is cut off: 96 dpi is 3779.53 and becomes 3779.
std::uint32_t pixelsPerMetre(std::int32_t dpi) {
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(dpi * 39.3701));
}

void putUint16LittleEndian(unsigned char* out, std::uint16_t value) {
  out[0] = static_cast<unsigned char>(value & 0xff);
  out[1] = static_cast<unsigned char>(value >> 8);
}

}  // namespace

// Shifting makes the result independent of the machine's own byte order: 0x01020304 is stored as
// 04 03 02 01.
void putUint32LittleEndian(unsigned char* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

void putUint32BigEndian(unsigned char* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * (3 - i)));
}

VRMBitmap::VRMBitmap(std::int32_t width, std::int32_t height, std::int32_t pixelOrder,
                     std::int32_t horizontalDPI, std::int32_t verticalDPI)
    : VRMBitmap(width, height, 4 * nonNegative(width), pixelOrder, horizontalDPI,
                verticalDPI) {}

VRMBitmap::VRMBitmap(std::int32_t width, std::int32_t height, std::int32_t stride,
                     std::int32_t pixelOrder, std::int32_t horizontalDPI,
                     std::int32_t verticalDPI)
    : m_width(nonNegative(width)),
      m_height(nonNegative(height)),
      m_stride(stride),
      m_horizontalDPI(horizontalDPI),
      m_verticalDPI(verticalDPI),
      m_pixelOrder(pixelOrder),
      m_pixels(nullptr) {
  // Runs after the initialisers because it reads, and may correct, the width, height and stride
  // they set.
  allocate();
}

VRMBitmap::~VRMBitmap() { std::free(m_pixels); }

void VRMBitmap::allocate() {
  // A row must hold its pixels; a wider stride is padding.
  const std::int64_t minStride = 4 * static_cast<std::int64_t>(m_width);
  if (m_stride < minStride) {
    if (minStride > std::numeric_limits<std::int32_t>::max()) {
      // A row too long for a 32-bit stride turns the bitmap into an empty one; width 536870912
      // would need 2147483648 bytes, one more than fits.
      m_width = m_height = m_stride = 0;
    } else {
      m_stride = static_cast<std::int32_t>(minStride);
    }
  }
  const std::size_t bytes = static_cast<std::size_t>(m_stride) * m_height;
  // At least one byte is requested, so a null result means that memory ran out and not that the
  // bitmap is empty.
  m_pixels = static_cast<unsigned char*>(std::calloc(bytes == 0 ? 1 : bytes, 1));
  if (m_pixels == nullptr) m_width = m_height = m_stride = 0;
}

bool VRMBitmap::knownOrder() const {
  return m_pixelOrder == kPixelOrderRGBA || m_pixelOrder == kPixelOrderBGRA;
}

unsigned char* VRMBitmap::pixelAt(std::int32_t column, std::int32_t row) const {
  // Must come before the clamping, which would turn every position on an empty bitmap into column
  // 0, row 0, where there is no pixel.
  if (m_width == 0 || m_height == 0) return nullptr;
  // With width 10, column 12 becomes 9 and column -3 becomes 0.
  column = std::max(std::min(column, m_width - 1), 0);
  row = std::max(std::min(row, m_height - 1), 0);
  return m_pixels + static_cast<std::size_t>(row) * m_stride + 4 * static_cast<std::size_t>(column);
}

void VRMBitmap::setPixel(std::int32_t column, std::int32_t row, const RGBAColour& colour) {
  unsigned char* p = pixelAt(column, row);
  if (p == nullptr || !knownOrder()) return;
  const bool bgra = m_pixelOrder == kPixelOrderBGRA;
  p[0] = bgra ? colour.m_blue : colour.m_red;
  p[1] = colour.m_green;
  p[2] = bgra ? colour.m_red : colour.m_blue;
  p[3] = colour.m_alpha;
}

RGBAColour VRMBitmap::getPixel(std::int32_t column, std::int32_t row) const {
  const unsigned char* p = pixelAt(column, row);
  if (p == nullptr || !knownOrder()) return RGBAColour();
  const bool bgra = m_pixelOrder == kPixelOrderBGRA;
  // Mirrors the channel swap in setPixel, so a colour reads back as it was stored in either order.
  return RGBAColour(bgra ? p[2] : p[0], p[1], bgra ? p[0] : p[2], p[3]);
}

void VRMBitmap::fill(const RGBAColour& colour) {
  for (std::int32_t row = 0; row < m_height; ++row)
    for (std::int32_t column = 0; column < m_width; ++column) setPixel(column, row, colour);
}

void VRMBitmap::blendPixel(std::int32_t column, std::int32_t row, const RGBAColour& colour) {
  // Both calls clamp alike, so the pixel read is the one written. Repeated calls outside an edge
  // therefore keep blending into the same edge pixel.
  setPixel(column, row, blendOver(getPixel(column, row), colour));
}

bool VRMBitmap::makeBMP(unsigned char*& bytes, std::size_t& size) {
  // Cleared before the first possible failure, so a caller can pass the pointer to free() whatever
  // the result.
  bytes = nullptr;
  size = 0;
  // BMP rows of 32-bit pixels are exactly 4 * width bytes: readers know no
  // other row length, so a padded stride stays in the buffer.
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(m_width);
  const std::size_t imageSize = rowBytes * m_height;
  if (imageSize > std::numeric_limits<std::uint32_t>::max() - kHeaderSize) return false;
  const std::size_t total = imageSize + kHeaderSize;
  // Zeroed memory supplies the header fields not set below and the pixels of an unknown order.
  unsigned char* out = static_cast<unsigned char*>(std::calloc(total, 1));
  if (out == nullptr) return false;

  out[0] = 'B';
  out[1] = 'M';
  putUint32LittleEndian(out + 2, static_cast<std::uint32_t>(total));
  putUint32LittleEndian(out + 10, static_cast<std::uint32_t>(kHeaderSize));
  putUint32LittleEndian(out + 14, kInfoHeaderSize);
  putUint32LittleEndian(out + 18, static_cast<std::uint32_t>(m_width));
  // A positive height tells readers that the bottom row comes first, which is why the loop below
  // starts at the last row.
  putUint32LittleEndian(out + 22, static_cast<std::uint32_t>(m_height));
  putUint16LittleEndian(out + 26, 1);   // planes
  putUint16LittleEndian(out + 28, 32);  // bits per pixel
  putUint32LittleEndian(out + 30, 3);   // bit fields
  putUint32LittleEndian(out + 34, static_cast<std::uint32_t>(imageSize));
  putUint32LittleEndian(out + 38, pixelsPerMetre(m_horizontalDPI));
  putUint32LittleEndian(out + 42, pixelsPerMetre(m_verticalDPI));
  // Each pixel is stored as the bytes alpha, red, green, blue.
  putUint32LittleEndian(out + 54, 0x0000FF00);  // red
  putUint32LittleEndian(out + 58, 0x00FF0000);  // green
  putUint32LittleEndian(out + 62, 0xFF000000);  // blue
  // The masks apply to the pixel read as a little-endian number, so the lowest byte, alpha, is the
  // first one stored.
  putUint32LittleEndian(out + 66, 0x000000FF);  // alpha
  std::memcpy(out + 70, "sRGB", 4);
  // End points and gammas stay zero.

  unsigned char* p = out + kHeaderSize;
  for (std::int32_t row = m_height - 1; row >= 0; --row) {
    if (knownOrder()) {
      for (std::int32_t column = 0; column < m_width; ++column) {
        const RGBAColour c = getPixel(column, row);
        p[4 * column] = c.m_alpha;
        p[4 * column + 1] = c.m_red;
        p[4 * column + 2] = c.m_green;
        p[4 * column + 3] = c.m_blue;
      }
    }
    p += rowBytes;
  }
  bytes = out;
  size = total;
  return p == out + total;
}

bool VRMBitmap::writeBMPFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  unsigned char* bytes = nullptr;
  std::size_t size = 0;
  const bool made = makeBMP(bytes, size);
  // When makeBMP fails, fwrite is skipped and the null pointer is harmless to free().
  const bool written = made && std::fwrite(bytes, 1, size, f) == size;
  std::free(bytes);
  // Closed on failure too, and the result counts, since buffered bytes may reach the disk only
  // here.
  const bool closed = std::fclose(f) == 0;
  if (made && written && closed) return true;
  // Opening with "wb" has already emptied any earlier file at this path, so a failed write leaves
  // neither the old image nor the new one.
  std::remove(path.c_str());  // a cut-off file would pass for an image
  return false;
}
