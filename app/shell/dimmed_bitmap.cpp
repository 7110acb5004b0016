/*
 * Works on an image copy, leaving the given bitmap as it was.
 */
#include "dimmed_bitmap.h"

#include <wx/image.h>

wxBitmap DimmedBitmap(const wxBitmap& bitmap) {
  if (!bitmap.IsOk()) return wxBitmap();
  wxImage image = bitmap.ConvertToImage();
  if (!image.HasAlpha()) image.InitAlpha();
  unsigned char* alpha = image.GetAlpha();
  const long pixels = static_cast<long>(image.GetWidth()) * image.GetHeight();
  // Multiplied as int, so nothing wraps: 255 becomes 76.
  for (long i = 0; i < pixels; ++i) alpha[i] = static_cast<unsigned char>(alpha[i] * 3 / 10);
  return wxBitmap(image, -1, bitmap.GetScaleFactor());
}
