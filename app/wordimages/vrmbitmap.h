// VRMBitmap: the 32-bit pixel buffer the text renderer draws word images
// into, and the writer that turns it into a BMP file with a version-4 info
// header (32 bits per pixel, bit fields, rows bottom-up), in memory or on
// disk. The toolkit's BMP reader and outside readers both accept the file.
#ifndef VRMBITMAP_H
#define VRMBITMAP_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "rgba_colour.h"

// How a pixel's four bytes lie in the buffer.
enum ePixelOrder {
  kPixelOrderRGBA = 0,
  kPixelOrderBGRA = 1
};

// Stores a 32-bit value as four bytes.
void putUint32LittleEndian(unsigned char* out, std::uint32_t value);
void putUint32BigEndian(unsigned char* out, std::uint32_t value);

class VRMBitmap {
 public:
  // Rows of 4 * width bytes. Both constructors allocate the buffer zeroed.
  // A negative width or height counts as 0; a stride below 4 * width is
  // raised to it, so that every pixel lies inside the buffer. A pixel order
  // other than the two above is kept: pixel operations then do nothing and
  // the BMP holds zero bytes for every pixel.
  VRMBitmap(std::int32_t width, std::int32_t height, std::int32_t pixelOrder,
            std::int32_t horizontalDPI, std::int32_t verticalDPI);
  VRMBitmap(std::int32_t width, std::int32_t height, std::int32_t stride,
            std::int32_t pixelOrder, std::int32_t horizontalDPI, std::int32_t verticalDPI);
  VRMBitmap(const VRMBitmap&) = delete;
  VRMBitmap& operator=(const VRMBitmap&) = delete;
  virtual ~VRMBitmap();

  // Writes the BMP file to `path` (raw bytes). False when the file cannot
  // be opened (nothing is left behind) or not every byte was written.
  virtual bool writeBMPFile(const std::string& path);
  // The BMP file in a new buffer (rows of 4 * width bytes, whatever the
  // stride) of `size` bytes, which the caller releases
  // with free(). False (and no buffer) only when the file would not fit the
  // format's 32-bit size fields or memory runs out.
  virtual bool makeBMP(unsigned char*& bytes, std::size_t& size);

  std::int32_t getWidth() const { return m_width; }
  std::int32_t getHeight() const { return m_height; }
  std::int32_t getStride() const { return m_stride; }
  std::int32_t getPixelOrder() const { return m_pixelOrder; }

  // Pixel positions are clamped into the buffer: a column beyond either edge
  // acts on the edge column, and likewise for rows. On an empty buffer the
  // operations do nothing (getPixel gives all zero).
  void fill(const RGBAColour& colour);
  void blendPixel(std::int32_t column, std::int32_t row, const RGBAColour& colour);
  void setPixel(std::int32_t column, std::int32_t row, const RGBAColour& colour);
  RGBAColour getPixel(std::int32_t column, std::int32_t row) const;

 private:
  void allocate();
  // The first byte of the clamped pixel, or null when the buffer is empty.
  unsigned char* pixelAt(std::int32_t column, std::int32_t row) const;
  bool knownOrder() const;

  std::int32_t m_width;
  std::int32_t m_height;
  std::int32_t m_stride;
  std::int32_t m_horizontalDPI;
  std::int32_t m_verticalDPI;
  std::int32_t m_pixelOrder;
  unsigned char* m_pixels;
};

#endif  // VRMBITMAP_H
