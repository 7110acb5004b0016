/*
 * Turns a text into a bitmap in two passes over the same shaped glyphs. shapeAndMeasure opens the
 * face, has HarfBuzz choose and place the glyphs, and renders each outline with a callback that
 * only records its extent; drawGlyphs renders them again with a callback that blends pixels.
 * Measuring must come first, since it fills in the face, the glyph arrays and the sizes that
 * drawing reads. A text left unmeasured comes out as plain background.
 */
#include "glyph_layout.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include FT_OUTLINE_H
#include <hb-ft.h>

#include "vrmbitmap.h"

namespace {

// The shaper takes lengths as int; a longer text could never fit an image.
const std::size_t kMaxTextBytes = 1 << 20;

// The ink of one glyph, in pixels relative to its origin, y upwards; the
// x end is exclusive. Untouched while greatestX is the smallest integer.
struct InkBox {
  // The least values start at the top of the range and the greatest at the bottom, so the first
  // span replaces them whatever its position.
  std::int32_t leastX = std::numeric_limits<std::int32_t>::max();
  std::int32_t greatestX = std::numeric_limits<std::int32_t>::min();
  std::int32_t leastY = std::numeric_limits<std::int32_t>::max();
  std::int32_t greatestY = std::numeric_limits<std::int32_t>::min();
  bool receivedSpan() const { return greatestX != std::numeric_limits<std::int32_t>::min(); }
};

// The box of a whole text, wide enough that no text overflows it.
struct TotalBox {
  std::int64_t leastX = std::numeric_limits<std::int64_t>::max();
  std::int64_t greatestX = std::numeric_limits<std::int64_t>::min();
  std::int64_t leastY = std::numeric_limits<std::int64_t>::max();
  std::int64_t greatestY = std::numeric_limits<std::int64_t>::min();
  void extend(std::int64_t x, std::int64_t y) {
    leastX = std::min(leastX, x);
    greatestX = std::max(greatestX, x);
    leastY = std::min(leastY, y);
    greatestY = std::max(greatestY, y);
  }
};

struct SpanTarget {
  VRMBitmap* bitmap;
  RGBAColour colour;
  std::int32_t originColumn;
  std::int32_t originRow;
};

void measureSpans(int y, int count, const FT_Span* spans, void* user) {
  InkBox* box = static_cast<InkBox*>(user);
  box->leastY = std::min(box->leastY, y);
  box->greatestY = std::max(box->greatestY, y);
  for (int i = 0; i < count; ++i) {
    // A span at x 2 with length 3 covers columns 2 to 4 and gives the exclusive end 5.
    box->greatestX = std::max(box->greatestX, spans[i].x + static_cast<int>(spans[i].len));
    box->leastX = std::min(box->leastX, static_cast<std::int32_t>(spans[i].x));
  }
}

// Coverage becomes the colour's alpha; the foreground's own alpha is unused.
void drawSpans(int y, int count, const FT_Span* spans, void* user) {
  SpanTarget* target = static_cast<SpanTarget*>(user);
  // FreeType counts y upwards and the bitmap counts rows downwards: with the origin on row 20, y 5
  // lands on row 15.
  const std::int32_t row = target->originRow - y;
  for (int i = 0; i < count; ++i) {
    target->colour.m_alpha = spans[i].coverage;
    for (int j = 0; j < spans[i].len; ++j)
      target->bitmap->blendPixel(target->originColumn + spans[i].x + j, row, target->colour);
  }
}

void renderOutline(FT_Library library, FT_Outline* outline, FT_SpanFunc spans, void* user) {
  FT_Raster_Params params = {};
  // In direct mode FreeType hands the spans to the callback and needs no target bitmap, which is
  // why one renderer serves both measuring and drawing.
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
  params.gray_spans = spans;
  params.user = user;
  const FT_Error err = FT_Outline_Render(library, outline, &params);
  if (err != 0) std::printf("FT_Outline_Render() failed err=%d\n", err);
}

void reportFormat(FT_Glyph_Format format) {
  // The format packs four characters, highest byte first; a bitmap glyph prints as "bits".
  const char tag[5] = {static_cast<char>((format >> 24) & 0xff),
                       static_cast<char>((format >> 16) & 0xff),
                       static_cast<char>((format >> 8) & 0xff),
                       static_cast<char>(format & 0xff), '\0'};
  std::printf("glyph->format = %4s\n", tag);
}

// Both limits apply: 8192 by 2048 just fits, while 8192 by 8192 passes the side limit but has too
// many pixels. A side of zero fits.
bool imageFits(std::int64_t width, std::int64_t height) {
  return width >= 0 && height >= 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

}  // namespace

GlyphLayout::GlyphLayout(const std::string& text, const FaceRecord& record, double size,
                         bool rightToLeft)
    : m_text(text),
      m_buffer(nullptr),
      m_face(nullptr),
      m_font(nullptr),
      m_record(record),
      m_size(size),
      m_glyphCount(0),
      m_infos(nullptr),
      m_positions(nullptr),
      m_rightToLeft(rightToLeft),
      m_width(-1),
      m_height(-1),
      m_ascent(-1),
      m_descent(-1) {}

GlyphLayout::~GlyphLayout() {
  // The glyph arrays belong to the buffer and go with it. The font uses the face without owning
  // it, so it is destroyed before the face is released.
  if (m_buffer != nullptr) hb_buffer_destroy(m_buffer);
  if (m_font != nullptr) hb_font_destroy(m_font);
  if (m_face != nullptr) FT_Done_Face(m_face);
}

bool GlyphLayout::loadGlyph(std::uint32_t i) const {
  // After shaping, codepoint holds a glyph index, not a character. Each load overwrites the face's
  // single glyph slot, so an outline must be used before the next load.
  const FT_Error err = FT_Load_Glyph(m_face, m_infos[i].codepoint, FT_LOAD_DEFAULT);
  if (err == 0) return true;
  std::printf("load %08x failed fterr=%d.\n", m_infos[i].codepoint, err);
  return false;
}

void GlyphLayout::shapeAndMeasure(FHFontEnv& env) {
  m_face = env.openFace();
  if (m_face == nullptr || m_text.size() > kMaxTextBytes) return;

  m_font = hb_ft_font_create(m_face, nullptr);
  m_buffer = hb_buffer_create();
  hb_buffer_set_direction(m_buffer, m_rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(m_buffer, env.getScript());
  hb_buffer_set_language(m_buffer, hb_language_from_string(env.getLanguage().c_str(), -1));
  const int length = static_cast<int>(m_text.size());
  hb_buffer_add_utf8(m_buffer, m_text.data(), length, 0, length);
  hb_shape(m_font, m_buffer, nullptr, 0);
  unsigned int count = 0;
  m_infos = hb_buffer_get_glyph_infos(m_buffer, &count);
  m_positions = hb_buffer_get_glyph_positions(m_buffer, nullptr);
  m_glyphCount = count;

  TotalBox total;
  std::int64_t penX = 0;
  std::int64_t penY = 0;
  for (std::uint32_t i = 0; i < m_glyphCount; ++i) {
    if (loadGlyph(i)) {
      FT_GlyphSlot slot = m_face->glyph;
      if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Positions are in 64ths of a pixel and are cut to whole pixels: an offset of 100 becomes
        // 1. The offset shifts this glyph only, not the pen.
        const std::int64_t originX = penX + m_positions[i].x_offset / 64;
        const std::int64_t originY = penY + m_positions[i].y_offset / 64;
        InkBox ink;
        renderOutline(slot->library, &slot->outline, measureSpans, &ink);
        if (!ink.receivedSpan()) {
          // A glyph without ink, such as a space, counts with its origin alone.
          total.extend(originX, originY);
        } else {
          total.extend(originX + ink.leastX, originY + ink.leastY);
          total.extend(originX + ink.greatestX, originY + ink.greatestY);
        }
      } else {
        reportFormat(slot->format);
      }
    }
    // The pen moves on even when a glyph failed to load, so the later ones keep their places.
    penX += m_positions[i].x_advance / 64;
    penY += m_positions[i].y_advance / 64;
  }
  // Including the final pen position gives a trailing space its width.
  total.extend(penX, penY);

  const std::int64_t width = total.greatestX - total.leastX;
  const std::int64_t height = total.greatestY - total.leastY;
  // A box no image could hold stays unmeasured, and nothing is drawn.
  if (!imageFits(width, height) || total.greatestY > kMaxImageSide ||
      total.greatestY < -kMaxImageSide)
    return;
  m_width = static_cast<std::int32_t>(width);
  m_height = static_cast<std::int32_t>(height);
  m_ascent = static_cast<std::int32_t>(total.greatestY);
  m_descent = m_height - m_ascent;
}

VRMBitmap* GlyphLayout::drawGlyphs(const FontEnv& env, const RGBAColour& foreground,
                                   const RGBAColour& background, std::int32_t pixelOrder,
                                   std::int32_t margin) const {
  // An unmeasured text has width and height -1, so a margin of 5 gives 9 by 9, the blank square,
  // without entering the branch below.
  std::int64_t width = static_cast<std::int64_t>(m_width) + 2 * static_cast<std::int64_t>(margin);
  std::int64_t height = static_cast<std::int64_t>(m_height) + 2 * static_cast<std::int64_t>(margin);
  bool drawInk = m_width >= 0;
  if (!imageFits(width, height)) {
    // The blank image of a text without a usable face.
    drawInk = false;
    width = height = 2 * static_cast<std::int64_t>(margin) - 1;
    // A margin of 0 would make the side -1, so the bitmap becomes empty instead.
    if (!imageFits(width, height)) width = height = 0;
  }
  VRMBitmap* bitmap =
      new VRMBitmap(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                    pixelOrder, env.getHorizontalDPI(), env.getVerticalDPI());
  bitmap->fill(background);
  if (!drawInk) return bitmap;

  SpanTarget target = {bitmap, foreground, 0, 0};
  std::int32_t penColumn = margin;
  // The baseline lies the ascent below the top margin; from here the pen takes the same truncated
  // steps as in measuring, or the ink would leave the measured box.
  std::int32_t baselineRow = margin + m_ascent;
  for (std::uint32_t i = 0; i < m_glyphCount; ++i) {
    if (loadGlyph(i)) {
      FT_GlyphSlot slot = m_face->glyph;
      if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        target.originColumn = penColumn + m_positions[i].x_offset / 64;
        target.originRow = baselineRow - m_positions[i].y_offset / 64;
        renderOutline(slot->library, &slot->outline, drawSpans, &target);
      } else {
        reportFormat(slot->format);
      }
    }
    penColumn += m_positions[i].x_advance / 64;
    baselineRow -= m_positions[i].y_advance / 64;
  }
  return bitmap;
}
