// FontEnv: the interface through which the application turns a text into an
// image. It knows a resolution, the display's content scale factor, a text
// colour and a background colour; it can be given font files, selects a font
// by family (a PostScript name), language and size, and draws a text into a
// new VRMBitmap. This base class draws nothing; FHFontEnv (fhfontenv.h) is
// the implementation on FreeType and HarfBuzz.
#ifndef FONTENV_H
#define FONTENV_H

#include <cstdint>
#include <string>

#include "rgba_colour.h"

class VRMBitmap;

class FontEnv {
 public:
  FontEnv(std::int32_t horizontalDPI, std::int32_t verticalDPI, double scale);
  FontEnv(const FontEnv&) = delete;
  FontEnv& operator=(const FontEnv&) = delete;
  virtual ~FontEnv();

  // Registers the faces of a font file. The base registers nothing: false.
  virtual bool addFontFile(const std::string& path);
  virtual std::int32_t getHorizontalDPI() const;
  virtual std::int32_t getVerticalDPI() const;
  // vertical resolution * points / 72, truncated.
  virtual std::int32_t pointsToPixels(double points) const;
  // Selects the font for later images. The base selects nothing: false.
  virtual bool setFont(const std::string& family, const std::string& languageCode,
                       double points);
  virtual void setForeground(const RGBAColour& colour);
  virtual void setBackground(const RGBAColour& colour);
  // A new bitmap (owned by the caller) showing `text` (UTF-8) in the current
  // font and colours with `margin` pixels around it. The base writes
  // "QZ200: Error: FontEnv::makeImage() called." to standard error and
  // returns null.
  virtual VRMBitmap* makeImage(const std::string& text, std::int32_t pixelOrder,
                               std::int32_t margin, bool highResolution);

  double getScale() const { return m_scale; }
  const RGBAColour& getForeground() const { return m_foreground; }
  const RGBAColour& getBackground() const { return m_background; }
  // The current family (empty until a setFont succeeds), language and size.
  const std::string& getFamily() const { return m_family; }
  const std::string& getLanguage() const { return m_language; }
  double getPoints() const { return m_points; }

 protected:
  std::int32_t m_horizontalDPI;
  std::int32_t m_verticalDPI;
  double m_scale;
  RGBAColour m_foreground;
  RGBAColour m_background;
  std::string m_family;
  std::string m_language;
  double m_points;
};

#endif  // FONTENV_H
