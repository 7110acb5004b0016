#include "vrmfs.h"

#include <algorithm>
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
  if (parts.empty() || parts.size() > 4)
    KORPEX_THROW(KorpexException, "url did not have one, two, three, or four parts: " + path);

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
    const bool small = parts.size() >= 3;
    const std::int32_t textPart = parts.size() == 4 ? static_cast<std::int32_t>(stringToLong(parts[3])) : 0;
    if (parts.size() == 4 && textPart < 1)
      KORPEX_THROW(KorpexException, "url names no part of the text: " + path);
    const bool highResolution = path.find("@2x") != std::string::npos;
    memoryName = wordImageName(language, formId, small, highResolution, textPart);
    if (placedNames().count(memoryName) == 0) {
      const std::string data = textPart == 0 ? renderWordImage(language, formId, small, highResolution)
                                             : renderWordImagePart(language, formId, textPart, highResolution);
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
                          bool highResolution, std::int32_t textPart) {
  char number[16];
  std::snprintf(number, sizeof number, "%05d", static_cast<int>(formId));
  return language + (small ? "_small_" : "_") + number +
         (textPart > 0 ? "_" + std::to_string(textPart) : std::string()) + ".bmp" +
         (highResolution ? "@2x" : "");
}

namespace {

// The renderer set to the language's face at the size of a small or large
// word image; throws when there is none.
FontEnv& wordImageRenderer(const std::string& language, bool small) {
  FontEnv* env = GetFontEnv();
  if (env == nullptr) KORPEX_THROW(KorpexException, "renderWordImage: no text renderer");
  const WordFont& font = wordFontOf(language);
  env->setFont(font.family, font.code, small ? kSmallPoints : kLargePoints);
  return *env;
}

std::unique_ptr<VRMBitmap> draw(FontEnv& env, const std::string& text, bool highResolution) {
  return std::unique_ptr<VRMBitmap>(env.makeImage(text, kPixelOrderRGBA, kWordImageMargin, highResolution));
}

std::string bmpAsBase64(VRMBitmap* bitmap) {
  if (bitmap == nullptr) return std::string();
  unsigned char* bytes = nullptr;
  std::size_t size = 0;
  if (!bitmap->makeBMP(bytes, size)) return std::string();
  std::unique_ptr<unsigned char, decltype(&std::free)> owned(bytes, &std::free);
  return base64Encode(bytes, static_cast<std::int32_t>(size));
}

// The column of the word image of a text at which the pen stands after
// `before`, a start of that text, and before the blank that follows it. A
// text that starts with a blank has its box begin at the pen's first place,
// one that ends with a blank has it end at the pen's last: the image of
// " " + before + " " is as much wider than that of " " as the pen moved over
// `before` and one blank.
std::int32_t penColumnAfter(FontEnv& env, const std::string& before, bool highResolution) {
  const std::unique_ptr<VRMBitmap> blank = draw(env, " ", highResolution);
  const std::unique_ptr<VRMBitmap> moved = draw(env, " " + before + " ", highResolution);
  if (blank == nullptr || moved == nullptr) return 0;
  const std::int32_t blankAdvance = blank->getWidth() - 2 * kWordImageMargin;
  return kWordImageMargin + moved->getWidth() - blank->getWidth() - blankAdvance;
}

}  // namespace

std::string renderWordImage(const std::string& language, std::int32_t formId, bool small,
                            bool highResolution) {
  const std::string text = getFormText(language, int32ToString(formId));
  FontEnv& env = wordImageRenderer(language, small);
  return bmpAsBase64(draw(env, text, highResolution).get());
}

std::string renderWordImagePart(const std::string& language, std::int32_t formId, std::int32_t textPart,
                                bool highResolution) {
  const std::string text = getFormText(language, int32ToString(formId));
  const std::vector<std::string> parts = splitFormText(text);
  if (textPart < 1 || static_cast<std::size_t>(textPart) > parts.size())
    KORPEX_THROW(KorpexException, "renderWordImagePart: the text of " + int32ToString(formId) + " has no part " +
                                      int32ToString(textPart));
  FontEnv& env = wordImageRenderer(language, true);
  // The parts before this one, and those up to this one.
  std::string before, upTo;
  for (std::int32_t i = 0; i < textPart; ++i) {
    before = upTo;
    upTo += (i > 0 ? " " : "") + parts[i];
  }
  const std::unique_ptr<VRMBitmap> whole = draw(env, text, highResolution);
  const std::int32_t width = whole == nullptr ? 0 : whole->getWidth();
  if (width < 1) return bmpAsBase64(whole.get());
  // The part runs from the blank before it (the image's left edge for the
  // first part) to the end of its last glyph (the image's right edge for
  // the last part): the parts side by side are the whole, and a line that
  // begins with a part other than the first begins with a blank about as
  // wide as the image's margin.
  std::int32_t from = textPart == 1 ? 0 : penColumnAfter(env, before, highResolution);
  std::int32_t to = static_cast<std::size_t>(textPart) == parts.size() ? width
                                                                       : penColumnAfter(env, upTo, highResolution);
  from = std::min(std::max(from, 0), width - 1);
  to = std::min(std::max(to, from + 1), width);
  VRMBitmap piece(to - from, whole->getHeight(), kPixelOrderRGBA, env.getHorizontalDPI(), env.getVerticalDPI());
  for (std::int32_t y = 0; y < whole->getHeight(); ++y)
    for (std::int32_t x = from; x < to; ++x) piece.setPixel(x - from, y, whole->getPixel(x, y));
  return bmpAsBase64(&piece);
}
