// VRMFSHandler: the toolkit file-system handler for "imgfs:" locations, the
// images of the pages. The path after "imgfs:" is split at "/" into its
// non-empty parts:
//
//   name                 a stored image of the content database ("trophy.png")
//   language/id          the large word image of a form or lemma (latin/42)
//   language/id/any      the small word image (the pages write latin/42/small)
//   language/id/any/n    the n-th of the parts of the small word image that
//                        show the text's comma-separated parts (latin/42/small/2)
//
// "@2x" anywhere in a word-image path asks for a high-resolution image. Each
// image is made once and placed in the toolkit's in-memory file system under
// a fixed name (the stored image's own name; latin_00042.bmp,
// latin_small_00042.bmp, latin_small_00042_2.bmp, with "@2x" appended for
// high resolution); every request, the first and all later ones, opens that
// in-memory file.
#ifndef VRMFS_H
#define VRMFS_H

#include <cstdint>
#include <string>

#include <wx/filesys.h>

class VRMFSHandler : public wxFileSystemHandler {
 public:
  VRMFSHandler();
  ~VRMFSHandler() override;

  // True exactly for the protocol "imgfs" (letter case counts).
  bool CanOpen(const wxString& location) override;
  // The in-memory file, opened through `fs`; null when a stored image is not
  // in the database or its bytes are no image of the type its name gives.
  // Throws KorpexException "url did not have one, two, three, or four
  // parts: " + path for any other number of parts, and when a fourth part
  // names no part of the text; exceptions of the content lookups,
  // the base64 decoder and the renderer pass out unchanged, and then nothing
  // is placed.
  wxFSFile* OpenFile(wxFileSystem& fs, const wxString& location) override;
  // Not supported: each throws KorpexException.
  wxString FindFirst(const wxString& spec, int flags = 0) override;
  wxString FindNext() override;
};

// Places a stored image, given as base64 text, in the in-memory file system
// under its name, read as the type the name's last three characters give
// ("png", "jpg", "bmp"; PNG for any other ending and for names of three
// characters or fewer). False, and nothing placed, when the bytes are no
// image of that type. Throws KorpexException on malformed base64 text.
bool placeStoredImage(const std::string& name, const std::string& base64Text);

// The in-memory name of a word image: "%s_%05d.bmp%s" or
// "%s_small_%05d.bmp%s", the last part "@2x" or empty; a part of a text
// (from 1 up) adds "_" and its number before ".bmp".
std::string wordImageName(const std::string& language, std::int32_t formId, bool small,
                          bool highResolution, std::int32_t textPart = 0);

// The word image of a form (id below 10000) or lemma as base64 text of a BMP
// file, drawn by the application's renderer in the language's face at 20
// (small) or 47 points with a 6-pixel margin. Empty when the renderer makes
// no image. Throws TagsException when the content lacks the language or id,
// and KorpexException when there is no renderer.
std::string renderWordImage(const std::string& language, std::int32_t formId, bool small,
                            bool highResolution);
// One part (from 1 up) of the small word image, as base64 text of a BMP
// file: the columns of the whole image that show the text's part of that
// number (splitFormText) with the blank before it, so that the parts side
// by side are the whole image and every part has its height and baseline; a
// page can so break a long text between its parts. For left-to-right text.
// Throws as renderWordImage does, and KorpexException when the text has no
// part of that number.
std::string renderWordImagePart(const std::string& language, std::int32_t formId,
                                std::int32_t textPart, bool highResolution);

#endif  // VRMFS_H
