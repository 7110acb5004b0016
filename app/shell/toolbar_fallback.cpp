/*
 * Supplies toolbar pictures, preferring the one the frame loads by name and drawing a replacement
 * when that bitmap is not valid. Tool id 0 selects the plain background strip; other ids pick a
 * shape function, which DrawTool runs on a transparent canvas. The shapes rely on the pen and
 * brush DrawTool sets beforehand and change them only for details in another colour.
 */
#include "toolbar_fallback.h"

#include <cstring>
#include <memory>

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

#include "vrm_frame.h"

namespace {

const int kToolSize = 36;

// Draws on a transparent image through a graphics context.
wxBitmap DrawTool(void (*draw)(wxGraphicsContext&)) {
  wxImage image(kToolSize, kToolSize);
  image.InitAlpha();
  // InitAlpha makes an image without a mask fully opaque, so the alpha bytes, one per pixel, are
  // cleared to start from transparency.
  std::memset(image.GetAlpha(), 0, kToolSize * kToolSize);
  {
    // The inner scope matters: a context made on a wxImage puts its drawing into the image when
    // flushed or destroyed, so it must be gone before the bitmap is built.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    gc->SetPen(wxPen(wxColour(200, 200, 200), 1));
    gc->SetBrush(wxBrush(wxColour(244, 244, 244)));
    draw(*gc);
  }
  return wxBitmap(image);
}

// Needs at least one point, since points[0] is read unconditionally. Closing the subpath draws the
// last edge, so callers don't repeat the first corner.
void Polygon(wxGraphicsContext& gc, const wxPoint2DDouble* points, size_t count) {
  wxGraphicsPath path = gc.CreatePath();
  path.MoveToPoint(points[0]);
  for (size_t i = 1; i < count; ++i) path.AddLineToPoint(points[i]);
  path.CloseSubpath();
  gc.DrawPath(path);
}

void LeftArrow(wxGraphicsContext& gc) {
  const wxPoint2DDouble points[] = {{6, 18}, {18, 6}, {18, 13}, {30, 13}, {30, 23}, {18, 23}, {18, 30}};
  Polygon(gc, points, 7);
}

void RightArrow(wxGraphicsContext& gc) {
  const wxPoint2DDouble points[] = {{30, 18}, {18, 6}, {18, 13}, {6, 13}, {6, 23}, {18, 23}, {18, 30}};
  Polygon(gc, points, 7);
}

void House(wxGraphicsContext& gc) {
  const wxPoint2DDouble points[] = {{18, 5}, {32, 18}, {28, 18}, {28, 31}, {8, 31}, {8, 18}, {4, 18}};
  Polygon(gc, points, 7);
  gc.SetBrush(wxBrush(wxColour(74, 74, 74)));
  gc.SetPen(*wxTRANSPARENT_PEN);
  // The door ends at 22 + 9 = 31, level with the foot of the walls.
  gc.DrawRectangle(15, 22, 6, 9);
}

void Letter(wxGraphicsContext& gc, const wxString& letter) {
  gc.DrawRoundedRectangle(3, 3, 29, 29, 6);
  gc.SetFont(wxFont(wxFontInfo(16).Bold()), wxColour(74, 74, 74));
  double width = 0, height = 0;
  gc.GetTextExtent(letter, &width, &height);
  gc.DrawText(letter, (kToolSize - width) / 2, (kToolSize - height) / 2);
}

void LatinMark(wxGraphicsContext& gc) { Letter(gc, "L"); }
void WebMark(wxGraphicsContext& gc) { Letter(gc, "V"); }

}  // namespace

wxBitmap FallbackToolbarBackground() {
  wxImage image(8, 44);
  image.SetRGB(wxRect(0, 0, 8, 44), 74, 74, 74);
  return wxBitmap(image);
}

wxBitmap FallbackToolImage(int toolId) {
  switch (toolId) {
    case ID_BACK:
      return DrawTool(LeftArrow);
    case ID_FORWARD:
      return DrawTool(RightArrow);
    case ID_HOME:
      return DrawTool(House);
    case ID_LATIN_QUIZ:
      return DrawTool(LatinMark);
    default:
      return DrawTool(WebMark);
  }
}

wxBitmap ToolbarBitmapOrFallback(VRMFrame& frame, const std::string& name, int toolId) {
  const wxBitmap stored = frame.LoadToolbarBitmap(name);
  if (stored.IsOk()) return stored;
  return toolId == 0 ? FallbackToolbarBackground() : FallbackToolImage(toolId);
}
