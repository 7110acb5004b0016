// NuboDecodedImages: the pictures of the files pages show, decoded once and
// kept between pages. A file is known again by its location, modification
// time and length, so a file replaced under the same name is decoded anew.
#ifndef NUBO_DECODED_IMAGES_H
#define NUBO_DECODED_IMAGES_H

#include <wx/bitmap.h>
#include <wx/filesys.h>

class NuboDecodedImages {
 public:
  // The picture of an opened file as a bitmap of screen depth, decoded with
  // the toolkit's format detection; a null bitmap when the file has no
  // stream or does not decode. The file's stream is read only when the
  // picture is not known.
  static wxBitmap Decode(wxFSFile* file);
  // Releases the kept pictures.
  static void Forget();
};

#endif  // NUBO_DECODED_IMAGES_H
