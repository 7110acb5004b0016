/*
 * Computes pictures as indices into colour lists, then spells them as XPM text. Header names
 * colour i by the code of i and the pixel rows use the same coding, so both need one code width.
 * The icon's XPM and its direct image start from the same computed indices, which keeps them
 * alike. Nothing is kept between calls: each call computes its picture again.
 */
#include "builtin_images.h"

#include <cmath>
#include <cstdio>

namespace {

// Printable characters that may stand in an XPM pixel code.
const char kCodeChars[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    ".+@#$%&*=-;>,')!~{]^/(_:<[}|";

// Writes index in base 90, lowest digit first: 95 at width 2 gives "fb" (5, then 1). An index of
// 90 to the power of width or more would lose its high digits and repeat another colour's code.
void AppendCode(std::string& text, int index, int width) {
  const int base = sizeof kCodeChars - 1;
  for (int i = 0; i < width; ++i) {
    text += kCodeChars[index % base];
    index /= base;
  }
}

std::string Code(int index, int width) {
  std::string code;
  AppendCode(code, index, width);
  return code;
}

struct Rgb {
  double r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The buffer holds exactly "#", six digits and the terminator, so each channel must round to
// 0..255.
std::string Hex(const Rgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<int>(std::lround(c.r)),
                static_cast<int>(std::lround(c.g)), static_cast<int>(std::lround(c.b)));
  return text;
}

const Rgb kGradientTop = {0xFF, 0xE0, 0x70};
const Rgb kGradientBottom = {0xF8, 0xA1, 0x35};

// The header and colour lines of an XPM whose colour i is colours[i].
XpmLines Header(int width, int height, const std::vector<Rgb>& colours, int codeWidth) {
  XpmLines lines;
  lines.push_back(std::to_string(width) + " " + std::to_string(height) + " " +
                  std::to_string(colours.size()) + " " + std::to_string(codeWidth));
  for (size_t i = 0; i < colours.size(); ++i)
    lines.push_back(Code(static_cast<int>(i), codeWidth) + " c " + Hex(colours[i]));
  return lines;
}

// Needs a count of at least 2, as the steps divide by count - 1; both end colours are included.
std::vector<Rgb> Ramp(int count) {
  std::vector<Rgb> colours;
  for (int i = 0; i < count; ++i)
    colours.push_back(Mix(kGradientTop, kGradientBottom, i / double(count - 1)));
  return colours;
}

}  // namespace

XpmLines GradientXpm() {
  const int width = 2048;
  const int height = 50;
  const int colourCount = 341;
  XpmLines lines = Header(width, height, Ramp(colourCount), 2);
  // A fixed seed makes the grain the same on every run; the unsigned arithmetic may wrap.
  unsigned seed = 12345;
  for (int y = 0; y < height; ++y) {
    const int base = y * (colourCount - 1) / (height - 1);
    std::string row;
    row.reserve(2 * width);
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      // Shifts the row's colour by -3 to 3. The last row's base is 340, so it could reach 343
      // without the clamp below.
      int index = base + static_cast<int>((seed >> 16) % 7) - 3;
      if (index < 0) index = 0;
      if (index >= colourCount) index = colourCount - 1;
      AppendCode(row, index, 2);
    }
    lines.push_back(row);
  }
  return lines;
}

XpmLines Gradient1pxXpm() {
  const int height = 50;
  XpmLines lines = Header(1, height, Ramp(51), 1);
  // Rows 0 to 48 take the colour of their own number and row 49 takes colour 50, so the ramp ends
  // on its last colour.
  for (int y = 0; y < height; ++y) lines.push_back(Code(y * 50 / (height - 1), 1));
  return lines;
}

namespace {

// The program icon: a deep-blue disc shaded from the centre, with a gold
// "V" across it; its 1068 colours and each pixel's colour index.
struct ProgramIcon {
  static const int kSize = 64;
  std::vector<Rgb> colours;
  std::vector<int> indices;  // row by row
};

// Blues take indices 0 to 533 and golds 534 to 1067. A corner pixel lies about 44.5 from the
// centre, which gives blue 527, so the disc's shading never runs into the golds.
ProgramIcon MakeProgramIcon() {
  const int size = ProgramIcon::kSize;
  const int blues = 534;
  const int golds = 1068 - blues;
  ProgramIcon icon;
  for (int i = 0; i < blues; ++i)
    icon.colours.push_back(Mix({0x3A, 0x5C, 0xB0}, {0x10, 0x1C, 0x40}, i / double(blues - 1)));
  for (int i = 0; i < golds; ++i)
    icon.colours.push_back(Mix({0xFF, 0xE0, 0x70}, {0xC8, 0x80, 0x20}, i / double(golds - 1)));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x - 31.5;
      const double dy = y - 31.5;
      const double distance = std::sqrt(dx * dx + dy * dy) / 45.0;
      // The two strokes of the V meet at the bottom centre.
      const double strokeX = 31.5 + (dx < 0 ? -1 : 1) * (52 - y) * 0.45;
      const bool inV = y >= 10 && y <= 52 && std::fabs(x - strokeX) < 5;
      // Gold darkens downwards: row 10 gives 534, row 52 gives 1067.
      int index = inV ? blues + (y - 10) * (golds - 1) / 42
                      : static_cast<int>(distance * (blues - 1));
      if (index >= 1068) index = 1067;
      icon.indices.push_back(index);
    }
  }
  return icon;
}

unsigned char Channel(double value) { return static_cast<unsigned char>(std::lround(value)); }

}  // namespace

XpmLines ProgramIconXpm() {
  const ProgramIcon icon = MakeProgramIcon();
  const int size = ProgramIcon::kSize;
  XpmLines lines = Header(size, size, icon.colours, 2);
  for (int y = 0; y < size; ++y) {
    std::string row;
    for (int x = 0; x < size; ++x) AppendCode(row, icon.indices[y * size + x], 2);
    lines.push_back(row);
  }
  return lines;
}

wxImage ProgramIconImage() {
  const ProgramIcon icon = MakeProgramIcon();
  const int size = ProgramIcon::kSize;
  // The pixels are left uncleared because the loop writes all of them, in the row order of the
  // indices.
  wxImage image(size, size, false);
  unsigned char* rgb = image.GetData();
  for (int index : icon.indices) {
    const Rgb& c = icon.colours[static_cast<size_t>(index)];
    *rgb++ = Channel(c.r);
    *rgb++ = Channel(c.g);
    *rgb++ = Channel(c.b);
  }
  return image;
}

wxBitmap BitmapFromXpm(const XpmLines& lines) {
  // These pointers borrow the strings of lines, which must stay unchanged until the bitmap is
  // built.
  std::vector<const char*> data;
  for (const std::string& line : lines) data.push_back(line.c_str());
  return wxBitmap(data.data());
}

std::string XpmFileText(const XpmLines& lines, const std::string& name) {
  size_t size = 64 + name.size();
  // Four more per line: two quotes, a comma and a newline.
  for (const std::string& line : lines) size += line.size() + 4;
  std::string text;
  text.reserve(size);
  text += "/* XPM */\nstatic const char *" + name + "[] = {\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    text += '"';
    // Copied without escaping, which works because the code characters include neither a quote nor
    // a backslash.
    text += lines[i];
    text += i + 1 < lines.size() ? "\",\n" : "\"\n";
  }
  text += "};\n";
  return text;
}
