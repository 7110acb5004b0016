#include "vrmfs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include <wx/bitmap.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

#include "base64.h"
#include "fontenv.h"
#include "fontenv_accessor.h"
#include "korpex_exception.h"
#include "quiz_content.h"
#include "string_func.h"
#include "vrmbitmap.h"
#include "vrmenv.h"

namespace {

const double kSmallPoints = 20;
const double kLargePoints = 47;
const std::int32_t kWordImageMargin = 6;

// The in-memory names this handler has placed, for the whole run.
std::set<std::string>& placedNames() {
  static std::set<std::string> names;
  return names;
}

struct WordFont {
  const char* language;
  const char* code;
  const char* family;
};

const WordFont kWordFonts[] = {
    {"greek", "grc", "GentiumPlus"},  {"hebrew", "heb", "EzraSIL"},
    {"spanish", "esp", "GentiumPlus"}, {"latin", "lat", "GentiumPlus"},
    {"aramaic", "heb", "EzraSIL"},     {"italian", "ita", "GentiumPlus"},
};
const WordFont kOtherLanguage = {"", "eng", "GentiumPlus"};

const WordFont& wordFontOf(const std::string& language) {
  for (const WordFont& font : kWordFonts)
    if (language == font.language) return font;
  return kOtherLanguage;
}

wxBitmapType storedImageType(const std::string& name) {
  if (name.size() > 3) {
    const std::string ending = name.substr(name.size() - 3);
    if (ending == "jpg") return wxBITMAP_TYPE_JPEG;
    if (ending == "bmp") return wxBITMAP_TYPE_BMP;
  }
  return wxBITMAP_TYPE_PNG;
}

// Whether two unmasked images hold the same pixels, alpha included.
bool samePixels(const wxImage& a, const wxImage& b) {
  if (a.GetSize() != b.GetSize() || a.HasMask() || b.HasMask() || a.HasAlpha() != b.HasAlpha())
    return false;
  const size_t pixels = static_cast<size_t>(a.GetWidth()) * static_cast<size_t>(a.GetHeight());
  if (std::memcmp(a.GetData(), b.GetData(), 3 * pixels) != 0) return false;
  return !a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels) == 0;
}

// Decodes base64 image text and places it in the in-memory file system under
// `name`. False (nothing placed) when the bytes are no image of `type`.
bool placeImage(const std::string& name, const std::string& base64Text, wxBitmapType type) {
  unsigned char* bytes = nullptr;
  std::int32_t length = 0;
  try {
    base64Decode(base64Text, bytes, length);
  } catch (...) {
    std::free(bytes);
    throw;
  }
  std::unique_ptr<unsigned char, decltype(&std::free)> owned(bytes, &std::free);
  wxImage image;
  {
    wxMemoryInputStream in(bytes, static_cast<size_t>(length));
    if (length <= 0 || !image.LoadFile(in, type)) return false;
  }
  // The picture goes through a bitmap as before. A PNG that comes back
  // from it unchanged is stored as it came, instead of being packed anew
  // into the same pixels; otherwise with the quickest deflate level.
  wxImage stored = wxBitmap(image).ConvertToImage();
  if (type == wxBITMAP_TYPE_PNG && samePixels(image, stored)) {
    wxMemoryFSHandler::AddFileWithMimeType(wxString::FromUTF8(name), bytes,
                                           static_cast<size_t>(length),
                                           wxImage::FindHandler(type)->GetMimeType());
    placedNames().insert(name);
    return true;
  }
  if (type == wxBITMAP_TYPE_PNG) stored.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, 1);
  wxMemoryFSHandler::AddFile(wxString::FromUTF8(name), stored, type);
  placedNames().insert(name);
  return true;
}

}  // namespace

VRMFSHandler::VRMFSHandler() {}

VRMFSHandler::~VRMFSHandler() {}

bool VRMFSHandler::CanOpen(const wxString& location) {
  return GetProtocol(location) == "imgfs";
}

wxFSFile* VRMFSHandler::OpenFile(wxFileSystem& fs, const wxString& location) {
  const std::string path = GetRightLocation(location).utf8_string();
  std::vector<std::string> parts;
  splitStringToVector(path, "/", parts);
  if (parts.empty() || parts.size() > 3)
    KORPEX_THROW(KorpexException, "url did not have one, two, or three parts: " + path);

  std::string memoryName;
  if (parts.size() == 1) {
    memoryName = parts[0];
    if (placedNames().count(memoryName) == 0) {
      const std::string data = getStoredImageData(memoryName);
      // Not recorded: a later request asks the database again.
      if (data.empty()) return nullptr;
      if (!placeStoredImage(memoryName, data)) return nullptr;
    }
  } else {
    const std::string& language = parts[0];
    const std::int32_t formId = static_cast<std::int32_t>(stringToLong(parts[1]));
    const bool small = parts.size() == 3;
    const bool highResolution = path.find("@2x") != std::string::npos;
    memoryName = wordImageName(language, formId, small, highResolution);
    if (placedNames().count(memoryName) == 0) {
      const std::string data = renderWordImage(language, formId, small, highResolution);
      if (!placeImage(memoryName, data, wxBITMAP_TYPE_BMP)) return nullptr;
    }
  }
  return fs.OpenFile("memory:" + wxString::FromUTF8(memoryName));
}

bool placeStoredImage(const std::string& name, const std::string& base64Text) {
  return placeImage(name, base64Text, storedImageType(name));
}

wxString VRMFSHandler::FindFirst(const wxString&, int) {
  KORPEX_THROW(KorpexException, "VRMFSHandler::FindFirst: Not implemented");
}

wxString VRMFSHandler::FindNext() {
  KORPEX_THROW(KorpexException, "VRMFSHandler::FindNext: Not implemented");
}

std::string wordImageName(const std::string& language, std::int32_t formId, bool small,
                          bool highResolution) {
  char number[16];
  std::snprintf(number, sizeof number, "%05d", static_cast<int>(formId));
  return language + (small ? "_small_" : "_") + number + ".bmp" + (highResolution ? "@2x" : "");
}

std::string renderWordImage(const std::string& language, std::int32_t formId, bool small,
                            bool highResolution) {
  const std::string text = getFormText(language, int32ToString(formId));
  FontEnv* env = GetFontEnv();
  if (env == nullptr) KORPEX_THROW(KorpexException, "renderWordImage: no text renderer");
  const WordFont& font = wordFontOf(language);
  env->setFont(font.family, font.code, small ? kSmallPoints : kLargePoints);
  std::unique_ptr<VRMBitmap> bitmap(
      env->makeImage(text, kPixelOrderRGBA, kWordImageMargin, highResolution));
  if (bitmap == nullptr) return std::string();
  unsigned char* bytes = nullptr;
  std::size_t size = 0;
  if (!bitmap->makeBMP(bytes, size)) return std::string();
  std::unique_ptr<unsigned char, decltype(&std::free)> owned(bytes, &std::free);
  return base64Encode(bytes, static_cast<std::int32_t>(size));
}
