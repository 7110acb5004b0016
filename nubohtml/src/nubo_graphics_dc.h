// A graphics device context that keeps the graphics fonts it makes and the
// extents of the texts it measures. The toolkit's own makes a new graphics
// font, asking the display, every time the font or the text colour changes;
// a page changes both at every font and colour cell, on every paint and
// while it is measured; and it measures every word it draws. The fonts made
// are the toolkit's (CreateFont of the same font and colour at the same
// resolution), and the extents are the toolkit's measures of the same text
// in the same font, so text is drawn and measured exactly as before.
#ifndef NUBO_GRAPHICS_DC_H
#define NUBO_GRAPHICS_DC_H

#include <wx/dc.h>
#include <wx/dcclient.h>

class NuboGraphicsDC : public wxDC {
 public:
  explicit NuboGraphicsDC(const wxWindowDC& dc);

  // Releases the kept fonts (at the engine's clean-up).
  static void ForgetFonts();
};

#endif  // NUBO_GRAPHICS_DC_H
