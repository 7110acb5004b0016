/*
 * Describes a font by style flags, size percentage, vertical offset and face, and turns such
 * descriptions into wxFont objects for drawing and measuring. GetKey writes a spec as text, and
 * the cache files its fonts and the measured extents of a space under that key. FromKey reads the
 * key back, which lets a change of scale rebuild the cached fonts without the original specs. A
 * second store, shared by the caches, sits behind each cache's own map.
 */
#include "nubo_font_spec.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "nubo_text.h"

NuboFontSpec::NuboFontSpec()
    : bold(false),
      italic(false),
      underline(false),
      verticalOffset(0),
      verticalPosition(0),
      sizePercent(100),
      colour(*wxBLACK),
      face("Arial"),
      faceUTF8("Arial") {}

NuboFontSpec::NuboFontSpec(bool bold_, bool italic_, bool underline_, int64_t verticalOffset_,
                           int verticalPosition_, int sizePercent_, const wxColour& colour_, const wxString& face_)
    : bold(bold_),
      italic(italic_),
      underline(underline_),
      verticalOffset(verticalOffset_),
      verticalPosition(verticalPosition_),
      sizePercent(sizePercent_),
      colour(colour_) {
  SetFace(face_);
}

// Both forms must change together: GetKey writes the UTF-8 one, while MadeFont gives the other to
// the toolkit.
void NuboFontSpec::SetFace(const wxString& f) {
  face = f;
  faceUTF8 = NuboToUTF8(f);
}

// A default spec gives "---N0|100#Arial". The colour is not part of the key, so specs that differ
// only in colour share a cached font.
std::string NuboFontSpec::GetKey() const {
  std::string key = "---.";
  if (bold) key[0] = 'B';
  if (italic) key[1] = 'I';
  if (underline) key[2] = 'U';
  if (verticalPosition == 0)
    key[3] = 'N';
  else if (verticalPosition == 1)
    key[3] = 'B';
  else if (verticalPosition == 2)
    key[3] = 'P';
  key += std::to_string(verticalOffset);
  key += "|";
  // Written as unsigned, a percentage of -1 becomes 4294967295, and the narrowing cast in FromKey
  // turns it back into -1.
  key += std::to_string(static_cast<uint32_t>(sizePercent));
  key += "#";
  key += faceUTF8;
  return key;
}

NuboFontSpec NuboFontSpec::FromKey(const std::string& key) {
  NuboFontSpec spec;
  if (key.size() < 4) return spec;
  spec.bold = key[0] == 'B';
  spec.italic = key[1] == 'I';
  spec.underline = key[2] == 'U';
  spec.verticalPosition = key[3] == 'P' ? 2 : key[3] == 'B' ? 1 : 0;
  size_t bar = key.find('|', 4);
  // The first '#' after the bar ends the size, so a face name that itself contains '#' or '|'
  // survives the round trip.
  size_t hash = key.find('#', bar == std::string::npos ? 4 : bar);
  spec.verticalOffset = std::strtoll(key.substr(4, bar - 4).c_str(), nullptr, 10);
  if (bar != std::string::npos)
    spec.sizePercent = static_cast<int>(std::strtoll(key.substr(bar + 1, hash - bar - 1).c_str(), nullptr, 10));
  spec.SetFace(hash == std::string::npos ? wxString() : NuboFromUTF8(key.substr(hash + 1)));
  spec.colour = *wxBLACK;
  return spec;
}

// Face and colour do not enter the hash: specs that differ only there collide and must be told
// apart by comparison.
uint64_t NuboFontSpec::Hash() const {
  uint64_t h = static_cast<uint64_t>(bold) + 1024ull * static_cast<uint32_t>(sizePercent);
  h = 2 * h + italic;
  h = 2 * h + underline;
  h = 4 * h + (verticalPosition == 2 ? 2 : verticalPosition == 1 ? 3 : 0);
  return 1024 * h + static_cast<uint64_t>((verticalOffset + 512) % 1024);
}

NuboFontCache::NuboFontCache(wxDC* measuringDC, int fontScale)
    : m_dc(measuringDC), m_fontScale(fontScale), m_spaceWidth(0), m_spaceHeight(0), m_spaceDescent(0) {}

namespace {

// Fonts made for earlier pages, by what makes them (size, face, style). A
// page shares them, so that the graphics fonts made of them and the extents
// measured in them are found again (they are kept per font); a full store
// starts afresh.
const std::size_t kMostMadeFonts = 256;
std::unordered_map<std::string, wxFont>* g_madeFonts = nullptr;

// Underline does not affect the font made here, so it stays out of the key: bold Arial at 14
// points is "14-BArial". Returning a copy keeps the caller's font usable after the store is
// cleared.
wxFont MadeFont(int points, const NuboFontSpec& spec) {
  std::string what = std::to_string(points);
  what += spec.italic ? "I" : "-";
  what += spec.bold ? "B" : "-";
  what += spec.face.utf8_string();
  if (g_madeFonts == nullptr) g_madeFonts = new std::unordered_map<std::string, wxFont>();
  auto found = g_madeFonts->find(what);
  if (found != g_madeFonts->end()) return found->second;
  if (g_madeFonts->size() >= kMostMadeFonts) g_madeFonts->clear();
  const wxFont font(wxFontInfo(points)
                        .Family(wxFONTFAMILY_DEFAULT)
                        .FaceName(spec.face)
                        .Italic(spec.italic)
                        .Weight(spec.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL));
  g_madeFonts->emplace(what, font);
  return font;
}

}  // namespace

void NuboFontCache::ForgetFonts() {
  delete g_madeFonts;
  g_madeFonts = nullptr;
}

// With useCache the cache owns the returned font; without it the caller must delete it, and
// m_fonts is neither read nor changed.
wxFont* NuboFontCache::CreateFont(const NuboFontSpec& spec, bool useCache, const std::string& key) {
  if (useCache) {
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second.get();
  }
  // A scale of 100 at 150 percent gives 100 * 150 * 14 / 10000 = 21 points; fractions are dropped.
  const int64_t points = static_cast<int64_t>(m_fontScale) * spec.sizePercent * 14 / 10000;
  const int clamped = static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, points)));
  std::unique_ptr<wxFont> font(new wxFont(MadeFont(clamped, spec)));
  if (!useCache) return font.release();
  std::unique_ptr<wxFont>& kept = m_fonts[key];
  kept = std::move(font);
  return kept.get();
}

wxFont* NuboFontCache::ApplyFont(const NuboFontSpec& spec) {
  const std::string key = spec.GetKey();
  wxFont* font = CreateFont(spec, true, key);
  if (key == m_appliedKey) return font;
  if (m_dc) m_dc->SetFont(*font);
  auto it = m_spaceMetrics.find(key);
  if (it != m_spaceMetrics.end()) {
    m_spaceWidth = it->second.width;
    m_spaceHeight = it->second.height;
    m_spaceDescent = it->second.descent;
  } else {
    wxCoord w = 0, h = 0, d = 0;
    if (m_dc) m_dc->GetTextExtent(" ", &w, &h, &d);
    m_spaceWidth = w;
    m_spaceHeight = h;
    m_spaceDescent = d;
    m_spaceMetrics[key] = SpaceMetrics{w, h, d};
  }
  m_appliedKey = key;
  return font;
}

void NuboFontCache::SetFontScale(int scale) {
  m_fontScale = scale;
  // Passing false keeps the map unchanged while it is being walked. The reset deletes the old
  // font, so pointers that ApplyFont returned earlier must not be used after this call.
  for (auto& entry : m_fonts) entry.second.reset(CreateFont(NuboFontSpec::FromKey(entry.first), false, ""));
}
