#include "nubo_graphics_dc.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/hashmap.h>

#ifdef __WXGTK__
#include <wx/fontutil.h>

#include "nubo_toolkit_calls.h"
#endif

namespace {

struct TextExtent {
  wxCoord width, height, descent, externalLeading;
};

#ifdef __WXGTK__
// The cairo graphics context draws every text through a pango layout that it
// makes, shapes and throws away for each text drawn. The same calls on a
// layout kept per font and text give the same picture without shaping the
// word again. Pango's and cairo's headers are not at hand, so their calls
// are looked up in the running program; without them text is drawn by the
// toolkit.
struct PangoCalls {
  using CreateLayout = PangoLayout* (*)(void* cairo);
  using UpdateLayout = void (*)(void* cairo, PangoLayout* layout);
  using ShowLayout = void (*)(void* cairo, PangoLayout* layout);
  using SetFontDescription = void (*)(PangoLayout* layout, const PangoFontDescription* description);
  using SetText = void (*)(PangoLayout* layout, const char* text, int length);
  using Unref = void (*)(void* object);
  using MoveTo = void (*)(void* cairo, double x, double y);
  using SetSourceRgba = void (*)(void* cairo, double red, double green, double blue, double alpha);

  CreateLayout createLayout = nullptr;
  UpdateLayout updateLayout = nullptr;
  ShowLayout showLayout = nullptr;
  SetFontDescription setFontDescription = nullptr;
  SetText setText = nullptr;
  Unref unref = nullptr;
  MoveTo moveTo = nullptr;
  SetSourceRgba setSourceRgba = nullptr;

  bool Found() const {
    return createLayout && updateLayout && showLayout && setFontDescription && setText && unref && moveTo &&
           setSourceRgba;
  }
};

const PangoCalls* Pango() {
  static const PangoCalls* calls = []() -> const PangoCalls* {
    static PangoCalls found;
    LookUp(found.createLayout, "pango_cairo_create_layout");
    LookUp(found.updateLayout, "pango_cairo_update_layout");
    LookUp(found.showLayout, "pango_cairo_show_layout");
    LookUp(found.setFontDescription, "pango_layout_set_font_description");
    LookUp(found.setText, "pango_layout_set_text");
    LookUp(found.unref, "g_object_unref");
    LookUp(found.moveTo, "cairo_move_to");
    LookUp(found.setSourceRgba, "cairo_set_source_rgba");
    return found.Found() ? &found : nullptr;
  }();
  return calls;
}

// The layouts kept for the texts drawn in one font.
class KeptLayouts {
 public:
  KeptLayouts() = default;
  KeptLayouts(const KeptLayouts&) = delete;
  KeptLayouts& operator=(const KeptLayouts&) = delete;
  ~KeptLayouts() { Clear(); }

  // The layout of the text in the font, made on the cairo context as the
  // toolkit makes it, or the kept one brought up to the context's
  // transformation and font options (pango lays it out anew when those
  // differ from the ones it was laid out for).
  PangoLayout* For(const PangoCalls& pango, void* cairo, const wxFont& font, const wxString& text) {
    auto found = m_layouts.find(text);
    if (found != m_layouts.end()) {
      pango.updateLayout(cairo, found->second);
      return found->second;
    }
    const wxScopedCharBuffer utf8 = text.utf8_str();
    if (utf8.data() == nullptr) return nullptr;
    if (m_layouts.size() >= kMostLayouts) Clear();
    PangoLayout* layout = pango.createLayout(cairo);
    pango.setFontDescription(layout, font.GetNativeFontInfo()->description);
    pango.setText(layout, utf8.data(), static_cast<int>(utf8.length()));
    font.GTKSetPangoAttrs(layout);
    m_layouts.emplace(text, layout);
    return layout;
  }

 private:
  void Clear() {
    if (const PangoCalls* pango = Pango())
      for (auto& kept : m_layouts) pango->unref(kept.second);
    m_layouts.clear();
  }

  // A page draws a few hundred words; a full list starts afresh.
  static const std::size_t kMostLayouts = 2048;
  std::unordered_map<wxString, PangoLayout*, wxStringHash, wxStringEqual> m_layouts;
};
#endif

// What is known of one font at one resolution: the graphics fonts made of
// it in each colour, and the extents of the texts measured in it.
struct KeptFont {
  wxFont font;  // shares the data of the font it was made for
  wxRealPoint dpi;
  std::vector<std::pair<wxColour, wxGraphicsFont>> graphicsFonts;
  std::unordered_map<wxString, TextExtent, wxStringHash, wxStringEqual> extents;
#ifdef __WXGTK__
  KeptLayouts layouts;
#endif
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
    if (wxGraphicsContext* context = GetGraphicsContext()) {
      context->GetDPI(&m_dpi.x, &m_dpi.y);
#ifdef __WXGTK__
      m_cairo = context->GetRenderer() != nullptr && context->GetRenderer()->GetName() == "cairo";
#endif
    }
  }

#ifdef __WXGTK__
  // Text on a transparent background in the font set is drawn with the
  // toolkit's own calls on a kept layout; anything else by the toolkit.
  void DoDrawText(const wxString& text, wxCoord x, wxCoord y) override {
    const PangoCalls* pango = Pango();
    wxGraphicsContext* context = GetGraphicsContext();
    if (pango == nullptr || !m_cairo || context == nullptr || m_kept == nullptr || text.empty() ||
        text.find('\n') != wxString::npos || m_backgroundMode != wxBRUSHSTYLE_TRANSPARENT ||
        !m_logicalFunctionSupported) {
      wxGCDCImpl::DoDrawText(text, x, y);
      return;
    }
    void* cairo = context->GetNativeContext();
    PangoLayout* layout = cairo ? m_kept->layouts.For(*pango, cairo, m_font, text) : nullptr;
    if (layout == nullptr) {
      wxGCDCImpl::DoDrawText(text, x, y);
      return;
    }
    // The colour the graphics font was made in (ApplyFont).
    const wxColour& colour = m_textForegroundColour;
    pango->setSourceRgba(cairo, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                         colour.Alpha() / 255.0);
    pango->moveTo(cairo, x, y);
    pango->showLayout(cairo, layout);
    wxCoord width, height;
    DoGetTextExtent(text, &width, &height, nullptr, nullptr, nullptr);
    CalcBoundingBox(x, y, x + width, y + height);
  }
#endif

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
  // The graphics context draws with cairo (its native context is a cairo
  // context).
  bool m_cairo = false;
};

}  // namespace

NuboGraphicsDC::NuboGraphicsDC(const wxWindowDC& dc) : wxDC(new NuboGraphicsDCImpl(this, dc)) {}

void NuboGraphicsDC::ForgetFonts() {
  delete g_fonts;
  g_fonts = nullptr;
}
