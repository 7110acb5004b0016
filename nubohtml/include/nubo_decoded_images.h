// NuboDecodedImages: the pictures of the files pages show, decoded once and
// kept between pages. A file is read every time and its picture is taken
// from the store only when its bytes are the bytes that were decoded, so a
// file replaced under the same name is decoded anew.
#ifndef NUBO_DECODED_IMAGES_H
#define NUBO_DECODED_IMAGES_H

#include <wx/bitmap.h>
#include <wx/filesys.h>

class NuboDecodedImages {
 public:
  // The picture of an opened file as a bitmap of screen depth and scale
  // factor 1, decoded with the toolkit's format detection; a null bitmap
  // when the file has no stream or does not decode.
  static wxBitmap Decode(wxFSFile* file);
  // Releases the kept pictures.
  static void Forget();
};

#endif  // NUBO_DECODED_IMAGES_H
