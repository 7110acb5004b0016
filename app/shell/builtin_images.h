// The images built into the program as XPM data: the two gradients the pages
// place through the in-memory file system and the program icon.
#ifndef APP_BUILTIN_IMAGES_H
#define APP_BUILTIN_IMAGES_H

#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/image.h>

// XPM lines (header, colours, pixel rows) as wxBitmap reads them.
typedef std::vector<std::string> XpmLines;

// 2048 x 50, two characters per pixel, 341 colours: pale yellow (#FFE070)
// at the top to orange at the bottom, each row varying slightly.
XpmLines GradientXpm();
// 1 x 50, one character per pixel, 51 colours: the same ramp.
XpmLines Gradient1pxXpm();
// 64 x 64, two characters per pixel, 1068 colours.
XpmLines ProgramIconXpm();
// The same picture made directly, without writing and reading its XPM.
wxImage ProgramIconImage();

// The image the lines describe.
wxBitmap BitmapFromXpm(const XpmLines& lines);
// The lines as an XPM file ("/* XPM */" and a C array of strings).
std::string XpmFileText(const XpmLines& lines, const std::string& name);

#endif  // APP_BUILTIN_IMAGES_H
