#include "fhfontenv.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include "glyph_layout.h"
#include "vrmbitmap.h"

namespace {

struct LanguageSetting {
  const char* code;
  const char* tag;
  hb_script_t script;
  bool rightToLeft;
};

const LanguageSetting kLanguages[] = {
    {"heb", "he", HB_SCRIPT_HEBREW, true},
    {"ara", "ar", HB_SCRIPT_ARABIC, true},
    {"grc", "grc", HB_SCRIPT_GREEK, false},
};

// What a font file registered when it was last opened, with the file's
// identity and change time then. Start-up makes a renderer twice (before
// and after the window knows its resolution) over the same two files; the
// second one registers the same faces without opening them again.
struct ScannedFile {
  struct stat status;
  std::vector<FaceRecord> faces;
};

std::map<std::string, ScannedFile>& scannedFiles() {
  static std::map<std::string, ScannedFile> files;
  return files;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

bool selectUnicodeCharmap(FT_Face face) {
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    const FT_CharMap map = face->charmaps[i];
    if ((map->platform_id == 3 && map->encoding_id == 1) ||
        (map->platform_id == 0 && map->encoding_id == 3))
      return FT_Set_Charmap(face, map) == 0;
  }
  return false;
}

FHFontEnv::FHFontEnv(std::int32_t horizontalDPI, std::int32_t verticalDPI, double scale)
    : FontEnv(horizontalDPI, verticalDPI, scale),
      m_library(nullptr),
      m_script(HB_SCRIPT_LATIN),
      m_rightToLeft(0) {
  // A library that failed to start leaves m_library null; every face then
  // fails to open.
  if (FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
}

FHFontEnv::~FHFontEnv() {
  if (m_library != nullptr) FT_Done_FreeType(m_library);
}

bool FHFontEnv::addFontFile(const std::string& path) {
  if (m_library == nullptr) return false;
  struct stat status;
  const bool known = ::stat(path.c_str(), &status) == 0;
  if (known) {
    const auto it = scannedFiles().find(path);
    if (it != scannedFiles().end() && sameFile(it->second.status, status)) {
      for (const FaceRecord& record : it->second.faces) registerFace(record);
      return true;
    }
  }
  FT_Face probe = nullptr;
  if (FT_New_Face(m_library, path.c_str(), -1, &probe) != 0) return false;
  const FT_Long faceCount = probe->num_faces;
  FT_Done_Face(probe);
  std::vector<FaceRecord> faces;
  for (FT_Long index = 0; index < faceCount; ++index) {
    FT_Face face = nullptr;
    if (FT_New_Face(m_library, path.c_str(), index, &face) != 0) continue;
    if (selectUnicodeCharmap(face)) {
      const char* name = FT_Get_Postscript_Name(face);
      if (name != nullptr) faces.emplace_back(path, name, index);
    }
    FT_Done_Face(face);
  }
  for (const FaceRecord& record : faces) registerFace(record);
  if (known) scannedFiles()[path] = ScannedFile{status, std::move(faces)};
  return true;
}

std::int32_t FHFontEnv::pointsToPixels(double points) const {
  return FontEnv::pointsToPixels(points);
}

bool FHFontEnv::setFont(const std::string& family, const std::string& languageCode,
                        double points) {
  m_language = languageCode;
  m_script = HB_SCRIPT_LATIN;
  m_rightToLeft = 0;
  for (const LanguageSetting& s : kLanguages) {
    if (languageCode == s.code) {
      m_language = s.tag;
      m_script = s.script;
      m_rightToLeft = s.rightToLeft ? 1 : 0;
    }
  }
  if (m_faces.find(family) == m_faces.end()) return false;
  m_family = family;
  m_points = points;
  return true;
}

FT_Face FHFontEnv::openFace() {
  const FaceRecord record = lookupFace(m_family);
  if (m_library == nullptr || record.m_faceIndex < 0) return nullptr;
  // A size whose em could not fit the largest image is refused before
  // FreeType is asked to scale to it.
  const double charHeight = m_points * 64.0 * m_scale;
  const double emPixels =
      m_points * m_scale * std::max(m_horizontalDPI, m_verticalDPI) / 72.0;
  if (!(charHeight >= 1.0) || !(emPixels <= kMaxImageSide)) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(m_library, record.m_path.c_str(), static_cast<FT_Long>(record.m_faceIndex),
                  &face) != 0)
    return nullptr;
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(charHeight),
                       static_cast<FT_UInt>(m_horizontalDPI),
                       static_cast<FT_UInt>(m_verticalDPI)) != 0 ||
      !selectUnicodeCharmap(face)) {
    FT_Done_Face(face);
    return nullptr;
  }
  return face;
}

hb_script_t FHFontEnv::getScript() const { return m_script; }

void FHFontEnv::registerFace(const FaceRecord& record) {
  m_faces.emplace(record.m_name, record);  // the first registration of a name wins
}

FaceRecord FHFontEnv::lookupFace(const std::string& family) const {
  const auto it = m_faces.find(family);
  return it == m_faces.end() ? FaceRecord() : it->second;
}

VRMBitmap* FHFontEnv::makeImage(const std::string& text, std::int32_t pixelOrder,
                                std::int32_t margin, bool highResolution) {
  // The face is sized from the points and the display's scale; the
  // high-resolution size is carried along but does not change the image.
  double size = m_points / m_scale;
  if (highResolution) size = m_scale < 2.0 ? 2.0 * m_points / m_scale : m_points;
  GlyphLayout layout(text, lookupFace(m_family), size, m_rightToLeft != 0);
  layout.shapeAndMeasure(*this);
  return layout.drawGlyphs(*this, m_foreground, m_background, pixelOrder, margin);
}

FontEnv* newFHFontEnv(std::int32_t horizontalDPI, std::int32_t verticalDPI, double scale) {
  return new FHFontEnv(horizontalDPI, verticalDPI, scale);
}
