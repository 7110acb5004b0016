// NuboDecodedImages: the pictures of the files pages show, decoded once and
// kept between pages. A file is read every time and its picture is taken
// from the store only when its bytes are the bytes that were decoded, so a
// file replaced under the same name is decoded anew.
//
// No file is decoded before its size is read from its header: a picture of
// more than kMostPixels (64 megapixels, 256 MB decoded) or with a side
// longer than a toolkit bitmap can be is refused, as is a file whose size
// cannot be read, so that no page can make the engine allocate without
// bound. A page, moreover, decodes at most its budget of pixels, its images
// and backgrounds together (NuboImageBudget), and the pictures kept between
// pages are bounded by their decoded size as well as by their files' bytes.
#ifndef NUBO_DECODED_IMAGES_H
#define NUBO_DECODED_IMAGES_H

#include <wx/bitmap.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/stream.h>

#include <cstdint>
#include <set>
#include <string>

// The pixels one page may hold decoded. A picture the page shows again is
// counted once.
class NuboImageBudget {
 public:
  static const uint64_t kPagePixels = 128ull * 1024 * 1024;

  explicit NuboImageBudget(uint64_t pixels = kPagePixels) : m_limit(pixels) {}
  // A new page: nothing taken yet; the limit stays.
  void Restart();
  // Takes the pixels when they are left; false, taking nothing, otherwise.
  bool Take(uint64_t pixels);
  void Give(uint64_t pixels) { m_taken -= pixels; }
  // Takes a picture's pixels unless the page holds the picture already.
  bool TakePicture(const wxBitmap& picture);
  // The picture, its pixels taken, is held by the page.
  void Remember(const wxBitmap& picture) { m_pictures.insert(picture.GetRefData()); }

 private:
  uint64_t m_limit;
  uint64_t m_taken = 0;
  std::set<const void*> m_pictures;  // the shared data of the pictures taken
};

class NuboDecodedImages {
 public:
  static const uint64_t kMostPixels = 64ull * 1024 * 1024;
  static const uint64_t kLongestSide = 32767;

  enum Verdict { kDecoded, kUndecodable, kTooLarge };

  // The picture of an opened file as a bitmap of screen depth and scale
  // factor 1, decoded with the toolkit's format detection; a null bitmap
  // when the file has no stream, does not decode or is too large, for
  // itself or for what is left of the page's budget when one is given (then
  // *verdict says which, when given).
  static wxBitmap Decode(wxFSFile* file, Verdict* verdict = nullptr, NuboImageBudget* budget = nullptr);
  // The picture in a stream, under the same size checks; a null image when
  // it does not decode or is too large.
  static wxImage Load(wxInputStream& stream, Verdict* verdict = nullptr, NuboImageBudget* budget = nullptr);
  // The pixels the toolkit would hold to decode the bytes (every frame of
  // an animation) and the longest side, read from the file's header with
  // the format the toolkit would pick; false when no registered format
  // reads the bytes or the header does not give the size.
  static bool DeclaredSize(const std::string& bytes, uint64_t* pixels, uint64_t* longestSide);
  // Releases the kept pictures.
  static void Forget();
};

#endif  // NUBO_DECODED_IMAGES_H
