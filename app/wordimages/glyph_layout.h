// GlyphLayout: one text shaped in one face, made and released within one
// FHFontEnv::makeImage. It measures the ink of the shaped glyphs (box width,
// height, ascent above and descent below the baseline, in pixels) and draws
// them into a new bitmap.
#ifndef GLYPH_LAYOUT_H
#define GLYPH_LAYOUT_H

#include <cstdint>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "fhfontenv.h"
#include "rgba_colour.h"

class VRMBitmap;

class GlyphLayout {
 public:
  GlyphLayout(const std::string& text, const FaceRecord& record, double size,
              bool rightToLeft);
  GlyphLayout(const GlyphLayout&) = delete;
  GlyphLayout& operator=(const GlyphLayout&) = delete;
  // Releases the buffer, the HarfBuzz font and the face, in that order.
  ~GlyphLayout();

  // Opens the renderer's current face, shapes the text and measures it.
  // Without a face the layout keeps no glyphs and the box -1, -1, -1, -1.
  void shapeAndMeasure(FHFontEnv& env);

  // A new bitmap of the box plus `margin` on every side, filled with
  // `background`, the glyphs drawn in `foreground` with the baseline
  // margin + ascent rows below the top.
  VRMBitmap* drawGlyphs(const FontEnv& env, const RGBAColour& foreground,
                        const RGBAColour& background, std::int32_t pixelOrder,
                        std::int32_t margin) const;

  std::uint32_t getGlyphCount() const { return m_glyphCount; }
  std::int32_t getWidth() const { return m_width; }
  std::int32_t getHeight() const { return m_height; }
  std::int32_t getAscent() const { return m_ascent; }
  std::int32_t getDescent() const { return m_descent; }

 private:
  // Loads glyph i into the face's slot; false (after the message) on failure.
  bool loadGlyph(std::uint32_t i) const;

  std::string m_text;
  hb_buffer_t* m_buffer;
  FT_Face m_face;
  hb_font_t* m_font;
  FaceRecord m_record;
  double m_size;
  std::uint32_t m_glyphCount;
  hb_glyph_info_t* m_infos;
  hb_glyph_position_t* m_positions;
  bool m_rightToLeft;
  std::int32_t m_width;
  std::int32_t m_height;
  std::int32_t m_ascent;
  std::int32_t m_descent;
};

#endif  // GLYPH_LAYOUT_H
