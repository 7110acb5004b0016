// NuboDecodedImages: the pictures of the files pages show, decoded once and
// kept between pages. A file is read every time and its picture is taken
// from the store only when its bytes are the bytes that were decoded, so a
// file replaced under the same name is decoded anew.
//
// No file is decoded before its size is read from its header: a picture of
// more than kMostPixels (64 megapixels, 256 MB decoded) or with a side
// longer than a toolkit bitmap can be is refused, as is a file whose size
// cannot be read, so that no page can make the engine allocate without
// bound.
#ifndef NUBO_DECODED_IMAGES_H
#define NUBO_DECODED_IMAGES_H

#include <wx/bitmap.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/stream.h>

#include <cstdint>
#include <string>

class NuboDecodedImages {
 public:
  static const uint64_t kMostPixels = 64ull * 1024 * 1024;
  static const uint64_t kLongestSide = 32767;

  enum Verdict { kDecoded, kUndecodable, kTooLarge };

  // The picture of an opened file as a bitmap of screen depth and scale
  // factor 1, decoded with the toolkit's format detection; a null bitmap
  // when the file has no stream, does not decode or is too large (then
  // *verdict says which, when given).
  static wxBitmap Decode(wxFSFile* file, Verdict* verdict = nullptr);
  // The picture in a stream, under the same size check; a null image when
  // it does not decode or is too large.
  static wxImage Load(wxInputStream& stream, Verdict* verdict = nullptr);
  // The pixels the toolkit would hold to decode the bytes (every frame of
  // an animation) and the longest side, read from the file's header with
  // the format the toolkit would pick; false when no registered format
  // reads the bytes or the header does not give the size.
  static bool DeclaredSize(const std::string& bytes, uint64_t* pixels, uint64_t* longestSide);
  // Releases the kept pictures.
  static void Forget();
};

#endif  // NUBO_DECODED_IMAGES_H
