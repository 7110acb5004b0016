// FHFontEnv: the text renderer on FreeType and HarfBuzz. Font files are
// opened with FreeType and their faces registered by PostScript name; a text
// is shaped with HarfBuzz (direction, script and language from the language
// code given to setFont) and every glyph outline is rasterised with
// FreeType's anti-aliasing span renderer straight into the bitmap.
//
// Every makeImage opens the font file afresh; nothing is cached between
// calls (the callers cache finished images by name).
#ifndef FHFONTENV_H
#define FHFONTENV_H

#include <cstdint>
#include <map>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "fontenv.h"

// One registered face: its file, PostScript name and index in the file
// (-1: no face).
struct FaceRecord {
  FaceRecord() : m_faceIndex(-1) {}
  FaceRecord(const std::string& path, const std::string& name, std::int64_t faceIndex)
      : m_path(path), m_name(name), m_faceIndex(faceIndex) {}

  std::string m_path;
  std::string m_name;
  std::int64_t m_faceIndex;
};

// The largest image makeImage draws, margins included: a text whose image
// would be larger gives the same blank image as a text without a usable face.
const std::int32_t kMaxImageSide = 8192;
const std::int64_t kMaxImagePixels = 16 * 1024 * 1024;

class FHFontEnv : public FontEnv {
 public:
  FHFontEnv(std::int32_t horizontalDPI, std::int32_t verticalDPI, double scale);
  ~FHFontEnv() override;

  // Registers every face of the file that has a Unicode charmap and a
  // PostScript name; a name registered before keeps its first record. False
  // only when the file does not open as a font. A file that some renderer
  // of this process has read before, unchanged since (the same file, size
  // and change times), registers the faces found then without being opened.
  bool addFontFile(const std::string& path) override;
  std::int32_t pointsToPixels(double points) const override;
  // Sets the shaper's language tag, script and direction from the language
  // code ("heb", "ara", "grc", anything else Latin script) at every call;
  // the family and size change only when the family is registered (true).
  bool setFont(const std::string& family, const std::string& languageCode,
               double points) override;
  // Always a bitmap: without a usable face (or for an image beyond the
  // limits above) a (2 * margin - 1) pixel square of background.
  VRMBitmap* makeImage(const std::string& text, std::int32_t pixelOrder,
                       std::int32_t margin, bool highResolution) override;

  // A new FreeType face of the current family at the current size with its
  // Unicode charmap selected, or null. The caller releases it (FT_Done_Face).
  virtual FT_Face openFace();
  virtual hb_script_t getScript() const;
  virtual void registerFace(const FaceRecord& record);
  // A copy of the family's record; path and name empty and index -1 when the
  // family is not registered.
  virtual FaceRecord lookupFace(const std::string& family) const;

  bool isRightToLeft() const { return m_rightToLeft != 0; }

 private:
  std::map<std::string, FaceRecord> m_faces;
  FT_Library m_library;
  hb_script_t m_script;
  std::int32_t m_rightToLeft;
};

// Selects the face's first charmap that is Windows Unicode (3, 1) or
// Unicode BMP (0, 3). False when it has none or the selection fails.
bool selectUnicodeCharmap(FT_Face face);

// A new renderer, owned by the caller.
FontEnv* newFHFontEnv(std::int32_t horizontalDPI, std::int32_t verticalDPI, double scale);

#endif  // FHFONTENV_H
