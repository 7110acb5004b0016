// Lets GoogleTest print colours as #RRGGBB, and compares them with a small
// tolerance for the anti-aliasing of line ends.
#ifndef TESTS_NUBO_COLOUR_PRINTING_H
#define TESTS_NUBO_COLOUR_PRINTING_H

#include <wx/colour.h>
#include <wx/image.h>

#include <cstdlib>
#include <ostream>

inline void PrintTo(const wxColour& colour, std::ostream* os) {
  *os << (colour.IsOk() ? colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString() : std::string("(invalid)"));
}

inline wxColour PixelAt(const wxImage& image, int x, int y) {
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Every channel within 8 of the expected one.
inline bool NearColour(const wxColour& a, const wxColour& b) {
  return std::abs(a.Red() - b.Red()) <= 8 && std::abs(a.Green() - b.Green()) <= 8 &&
         std::abs(a.Blue() - b.Blue()) <= 8;
}

#endif  // TESTS_NUBO_COLOUR_PRINTING_H
