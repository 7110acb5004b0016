// What the X server shows, read through GDK (looked up in the running
// program: its headers are not at hand), and the thumb of a view's vertical
// scroll bar as the screen shows it.
#ifndef TESTS_SUPPORT_SCREEN_GRAB_H
#define TESTS_SUPPORT_SCREEN_GRAB_H

#include <dlfcn.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/window.h>

// A rectangle of the screen as the X server holds it now; an empty image
// where GDK is not at hand.
inline wxImage screenPixels(const wxRect& rect) {
  using RootWindow = void* (*)();
  using FromWindow = void* (*)(void*, int, int, int, int);
  using Pixels = unsigned char* (*)(void*);
  using Stride = int (*)(void*);
  using Unref = void (*)(void*);
  auto root = reinterpret_cast<RootWindow>(dlsym(RTLD_DEFAULT, "gdk_get_default_root_window"));
  auto fromWindow = reinterpret_cast<FromWindow>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_from_window"));
  auto pixels = reinterpret_cast<Pixels>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_pixels"));
  auto stride = reinterpret_cast<Stride>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_rowstride"));
  auto channels = reinterpret_cast<Stride>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_n_channels"));
  auto unref = reinterpret_cast<Unref>(dlsym(RTLD_DEFAULT, "g_object_unref"));
  if (!root || !fromWindow || !pixels || !stride || !channels || !unref) return wxImage();
  void* pixbuf = fromWindow(root(), rect.x, rect.y, rect.width, rect.height);
  if (pixbuf == nullptr) return wxImage();
  wxImage image(rect.GetSize());
  const unsigned char* data = pixels(pixbuf);
  for (int y = 0; y < rect.height; ++y)
    for (int x = 0; x < rect.width; ++x) {
      const unsigned char* p = data + y * stride(pixbuf) + x * channels(pixbuf);
      image.SetRGB(x, y, p[0], p[1], p[2]);
    }
  unref(pixbuf);
  return image;
}

// The thumb of a vertical scroll bar: its first row and its rows, counted
// in the bar; no rows where no thumb shows.
struct Thumb {
  int top, length;
  bool operator==(const Thumb& other) const { return top == other.top && length == other.length; }
  bool operator!=(const Thumb& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& out, const Thumb& thumb) {
  return out << thumb.length << " rows from " << thumb.top;
}

// The thumb of the window's vertical scroll bar as the screen shows it: in
// the middle column of the bar, the longest run of rows darker than the
// trough (the lightest row).
inline Thumb drawnThumb(wxWindow* window) {
  const wxSize client = window->GetClientSize();
  const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
  const int x = (origin.x + client.x + window->GetScreenRect().GetRight()) / 2;
  const wxImage column = screenPixels(wxRect(x, origin.y, 1, client.y));
  if (!column.IsOk()) return {-1, 0};
  std::vector<int> light(client.y);
  for (int y = 0; y < client.y; ++y) light[y] = column.GetRed(0, y) + column.GetGreen(0, y) + column.GetBlue(0, y);
  const int trough = light.empty() ? 0 : *std::max_element(light.begin(), light.end());
  Thumb longest{-1, 0};
  for (int y = 0; y < client.y;) {
    if (light[y] >= trough - 60) {
      ++y;
      continue;
    }
    const int top = y;
    while (y < client.y && light[y] < trough - 60) ++y;
    if (y - top > longest.length) longest = {top, y - top};
  }
  return longest;
}

#endif  // TESTS_SUPPORT_SCREEN_GRAB_H
