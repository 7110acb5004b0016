#include "nubo_graphics_dc.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/hashmap.h>

namespace {

struct TextExtent {
  wxCoord width, height, descent, externalLeading;
};

// What is known of one font at one resolution: the graphics fonts made of
// it in each colour, and the extents of the texts measured in it.
struct KeptFont {
  wxFont font;  // shares the data of the font it was made for
  wxRealPoint dpi;
  std::vector<std::pair<wxColour, wxGraphicsFont>> graphicsFonts;
  std::unordered_map<wxString, TextExtent, wxStringHash, wxStringEqual> extents;
};

// Pages use a handful of fonts and colours and a few hundred words; a full
// list starts afresh.
const std::size_t kMostFonts = 64;
const std::size_t kMostColours = 32;
const std::size_t kMostExtents = 8192;
// Shared with the contexts that use them, so that starting afresh leaves
// those their fonts.
std::vector<std::shared_ptr<KeptFont>>* g_fonts = nullptr;

std::shared_ptr<KeptFont> Kept(const wxFont& font, const wxRealPoint& dpi) {
  if (g_fonts == nullptr) g_fonts = new std::vector<std::shared_ptr<KeptFont>>();
  for (const std::shared_ptr<KeptFont>& kept : *g_fonts) {
    // The same font data, not merely an equal font: cheap to compare.
    if (kept->font.IsSameAs(font) && kept->dpi == dpi) return kept;
  }
  if (g_fonts->size() >= kMostFonts) g_fonts->clear();
  g_fonts->push_back(std::make_shared<KeptFont>());
  g_fonts->back()->font = font;
  g_fonts->back()->dpi = dpi;
  return g_fonts->back();
}

wxGraphicsFont GraphicsFont(wxGraphicsContext* context, KeptFont* kept, const wxColour& colour) {
  for (const auto& made : kept->graphicsFonts)
    if (made.first == colour) return made.second;
  if (kept->graphicsFonts.size() >= kMostColours) kept->graphicsFonts.clear();
  kept->graphicsFonts.emplace_back(colour, context->CreateFont(kept->font, colour));
  return kept->graphicsFonts.back().second;
}

class NuboGraphicsDCImpl : public wxGCDCImpl {
 public:
  NuboGraphicsDCImpl(wxDC* owner, const wxWindowDC& dc) : wxGCDCImpl(owner, dc) {
    // The graphics fonts are made at the resolution of the window's screen.
    if (wxGraphicsContext* context = GetGraphicsContext()) context->GetDPI(&m_dpi.x, &m_dpi.y);
  }

  void SetFont(const wxFont& font) override {
    m_font = font;
    m_kept.reset();
    ApplyFont();
  }

  void SetTextForeground(const wxColour& colour) override {
    // An invalid colour is never taken, as in the toolkit's own.
    if (!colour.IsOk() || colour == m_textForegroundColour) return;
    m_textForegroundColour = colour;
    ApplyFont();
  }

  // A text measured once in a font keeps its extent: the builder measures
  // every word, and drawing a text measures it again.
  void DoGetTextExtent(const wxString& text, wxCoord* width, wxCoord* height, wxCoord* descent,
                       wxCoord* externalLeading, const wxFont* theFont) const override {
    // Only in the font set, at the scale 1 at which pages are measured and
    // drawn: under another scale the text may be hinted differently.
    if ((theFont != nullptr && !theFont->IsSameAs(m_font)) || m_kept == nullptr || m_scaleX != 1.0 ||
        m_scaleY != 1.0) {
      wxGCDCImpl::DoGetTextExtent(text, width, height, descent, externalLeading, theFont);
      return;
    }
    auto found = m_kept->extents.find(text);
    if (found == m_kept->extents.end()) {
      TextExtent extent{0, 0, 0, 0};
      wxGCDCImpl::DoGetTextExtent(text, &extent.width, &extent.height, &extent.descent, &extent.externalLeading,
                                  nullptr);
      if (m_kept->extents.size() >= kMostExtents) m_kept->extents.clear();
      found = m_kept->extents.emplace(text, extent).first;
    }
    if (width) *width = found->second.width;
    if (height) *height = found->second.height;
    if (descent) *descent = found->second.descent;
    if (externalLeading) *externalLeading = found->second.externalLeading;
  }

 private:
  void ApplyFont() {
    wxGraphicsContext* context = GetGraphicsContext();
    if (context == nullptr) return;
    if (m_font.IsOk()) {
      if (m_kept == nullptr) m_kept = Kept(m_font, m_dpi);
      context->SetFont(GraphicsFont(context, m_kept.get(), m_textForegroundColour));
    } else {
      m_kept.reset();
      context->SetFont(wxNullGraphicsFont);
    }
  }

  // What is kept of the font set; null while the graphics context has the
  // font the toolkit gave it, which is then measured by the toolkit.
  std::shared_ptr<KeptFont> m_kept;
  wxRealPoint m_dpi;
};

}  // namespace

NuboGraphicsDC::NuboGraphicsDC(const wxWindowDC& dc) : wxDC(new NuboGraphicsDCImpl(this, dc)) {}

void NuboGraphicsDC::ForgetFonts() {
  delete g_fonts;
  g_fonts = nullptr;
}
