// NuboFontSpec: the font in force while a page is built, as a value with a
// text key that names it completely (apart from its colour).
// NuboFontCache: one wxFont per key and the measured space of each, and the
// font applied to the measuring device context.
#ifndef NUBO_FONT_SPEC_H
#define NUBO_FONT_SPEC_H

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class NuboFontSpec {
 public:
  // Sizes nest (h1 in h1 is 225 percent); past ten times the base size they
  // grow no more, so that no nesting overflows a size or makes a giant font.
  static constexpr int kMaxSizePercent = 1000;
  static int ClampSizePercent(int64_t percent) {
    return percent > kMaxSizePercent ? kMaxSizePercent : percent < 0 ? 0 : static_cast<int>(percent);
  }

  NuboFontSpec();
  NuboFontSpec(bool bold, bool italic, bool underline, int64_t verticalOffset, int verticalPosition,
               int sizePercent, const wxColour& colour, const wxString& face);

  void SetFace(const wxString& face);
  // "B" "I" "U" or "-" each, then N/B/P for the position, the offset, "|",
  // the size percentage and "#" with the face: "---.N0|100#Arial" by default.
  std::string GetKey() const;
  static NuboFontSpec FromKey(const std::string& key);
  uint64_t Hash() const;

  bool bold;
  bool italic;
  bool underline;
  int64_t verticalOffset;
  int verticalPosition;  // 0 normal, 1 subscript, 2 superscript
  int sizePercent;
  wxColour colour;
  wxString face;
  std::string faceUTF8;
};

class NuboFontCache {
 public:
  // fontScale in percent (100 by default); fonts are measured on dc.
  NuboFontCache(wxDC* measuringDC, int fontScale);

  // The font of this font spec: 14 points at 100 percent and scale 100. With
  // useCache it is kept (and owned) under the key; otherwise the caller
  // owns it.
  wxFont* CreateFont(const NuboFontSpec& spec, bool useCache, const std::string& key);
  // Puts this font spec's font on the measuring device context unless it is
  // already there, and makes the space metrics those of that font.
  wxFont* ApplyFont(const NuboFontSpec& spec);
  // Remakes every cached font at the new scale.
  void SetFontScale(int scale);
  // Releases the fonts shared between pages (at the engine's clean-up).
  static void ForgetFonts();

  int GetSpaceWidth() const { return m_spaceWidth; }
  int GetSpaceHeight() const { return m_spaceHeight; }
  int GetSpaceDescent() const { return m_spaceDescent; }
  size_t GetFontCount() const { return m_fonts.size(); }

 private:
  struct SpaceMetrics {
    int width, height, descent;
  };

  wxDC* m_dc;
  int m_fontScale;
  std::map<std::string, std::unique_ptr<wxFont>> m_fonts;
  std::map<std::string, SpaceMetrics> m_spaceMetrics;
  std::string m_appliedKey;
  int m_spaceWidth;
  int m_spaceHeight;
  int m_spaceDescent;
};

#endif  // NUBO_FONT_SPEC_H
