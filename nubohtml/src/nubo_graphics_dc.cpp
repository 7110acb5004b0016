#include "nubo_graphics_dc.h"

#include <vector>

#include <wx/dcgraph.h>
#include <wx/graphics.h>

namespace {

struct KeptFont {
  wxFont font;  // shares the data of the font it was made for
  wxColour colour;
  wxGraphicsFont graphicsFont;
};

// Pages use a handful of fonts and colours; a full list starts afresh.
const std::size_t kMostFonts = 64;
std::vector<KeptFont>* g_fonts = nullptr;

wxGraphicsFont GraphicsFont(wxGraphicsContext* context, const wxFont& font, const wxColour& colour) {
  if (g_fonts == nullptr) g_fonts = new std::vector<KeptFont>();
  for (const KeptFont& kept : *g_fonts) {
    // The same font data, not merely an equal font: cheap to compare.
    if (kept.font.IsSameAs(font) && kept.colour == colour) return kept.graphicsFont;
  }
  if (g_fonts->size() >= kMostFonts) g_fonts->clear();
  g_fonts->push_back(KeptFont{font, colour, context->CreateFont(font, colour)});
  return g_fonts->back().graphicsFont;
}

class NuboGraphicsDCImpl : public wxGCDCImpl {
 public:
  NuboGraphicsDCImpl(wxDC* owner, const wxWindowDC& dc) : wxGCDCImpl(owner, dc) {}

  void SetFont(const wxFont& font) override {
    m_font = font;
    ApplyFont();
  }

  void SetTextForeground(const wxColour& colour) override {
    // An invalid colour is never taken, as in the toolkit's own.
    if (!colour.IsOk() || colour == m_textForegroundColour) return;
    m_textForegroundColour = colour;
    ApplyFont();
  }

 private:
  void ApplyFont() {
    wxGraphicsContext* context = GetGraphicsContext();
    if (context == nullptr) return;
    if (m_font.IsOk()) {
      context->SetFont(GraphicsFont(context, m_font, m_textForegroundColour));
    } else {
      context->SetFont(wxNullGraphicsFont);
    }
  }
};

}  // namespace

NuboGraphicsDC::NuboGraphicsDC(const wxWindowDC& dc) : wxDC(new NuboGraphicsDCImpl(this, dc)) {}

void NuboGraphicsDC::ForgetFonts() {
  delete g_fonts;
  g_fonts = nullptr;
}
