// The toolbar's own images for a run without content: the content database
// holds the toolbar's background and tool images, and without them the bar
// would collapse to no height with nothing to click. These are drawn by the
// program: a plain dark strip and light outline shapes of the tools.
#ifndef APP_TOOLBAR_FALLBACK_H
#define APP_TOOLBAR_FALLBACK_H

#include <string>

#include <wx/bitmap.h>

// The bar's background: 8 x 44 pixels of the bar's fill colour.
wxBitmap FallbackToolbarBackground();
// A 36 x 36 image of the tool with that command identifier (back, forward,
// home, the Latin quiz, the web site).
wxBitmap FallbackToolImage(int toolId);

// The content's image of that name for the toolbar, or the fallback when the
// content has none (toolId 0: the background).
class VRMFrame;
wxBitmap ToolbarBitmapOrFallback(VRMFrame& frame, const std::string& name, int toolId);

#endif  // APP_TOOLBAR_FALLBACK_H
