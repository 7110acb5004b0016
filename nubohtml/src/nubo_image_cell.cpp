/*
 * Shows a picture as one cell of the page, or a placeholder where there is none to show. The
 * constructor first settles the size in unscaled units, where -1 stands for a side the markup left
 * open, and then multiplies it by lengthScale to get the cell's size for the layout. The bitmap
 * keeps its own pixels; Draw stretches it to the cell.
 */
#include "nubo_image_cell.h"

#include <wx/artprov.h>
#include <wx/dc.h>

#include "nubo_container_cell.h"
#include "nubo_decoded_images.h"
#include "nubo_parsing_structure.h"

NuboHtmlImageCell::NuboHtmlImageCell(NuboHtmlParsingStructure* structure, wxFSFile* file, int width, int height,
                                     int alignment, double imageScale, double lengthScale, const wxString& mapName)
    : m_bitmapWidth(width), m_bitmapHeight(height), m_showFrame(false), m_mapName(mapName) {
  m_canLiveOnPagebreak = false;
  // A picture with a side of 0 is not decoded at all.
  if (width != 0 && height != 0) {
    NuboDecodedImages::Verdict verdict = NuboDecodedImages::kUndecodable;
    if (file) {
      const wxBitmap bitmap =
          NuboDecodedImages::Decode(file, &verdict, structure ? &structure->GetImageBudget() : nullptr);
      if (bitmap.IsOk()) SetImage(bitmap, imageScale);
    }
    // A picture too large to decode, or beyond what is left of the page's
    // budget, shows as a missing one at the size the markup gives, and the
    // page goes on.
    if (!file || verdict == NuboDecodedImages::kTooLarge) {
      // With no size given, the bare icon is shown. Otherwise a frame marks the space, and an open
      // side gets a default: a width of 200 with an open height gives 200 by 33.
      if (width == -1 && height == -1) {
        m_bitmapWidth = 29;
        m_bitmapHeight = 31;
      } else {
        m_showFrame = true;
        if (m_bitmapWidth == -1) m_bitmapWidth = 31;
        if (m_bitmapHeight == -1) m_bitmapHeight = 33;
      }
      m_bitmap.reset(new wxBitmap(wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER)));
    }
  }
  m_width = static_cast<int>(m_bitmapWidth * lengthScale);
  m_height = static_cast<int>(m_bitmapHeight * lengthScale);
  // The descent is the part below the baseline: at a height of 40 it is 20 for centred, 40 for
  // text-top and 0 for the rest, which stand on the baseline.
  m_descent = alignment == kAlignCenter ? m_height / 2 : alignment == kAlignTextTop ? m_height : 0;
}

void NuboHtmlImageCell::SetImage(const wxBitmap& bitmap, double imageScale) {
  // Made at the scale factor 1, the bitmap has the picture's pixel size.
  if (m_bitmapWidth == -1) m_bitmapWidth = static_cast<int>(bitmap.GetWidth() / imageScale);
  // A size from the markup wins; only an open side comes from the picture, so 300 pixels at an
  // imageScale of 2 give 150.
  if (m_bitmapHeight == -1) m_bitmapHeight = static_cast<int>(bitmap.GetHeight() / imageScale);
  m_bitmap.reset(new wxBitmap(bitmap));
}

NuboHtmlLinkInfo* NuboHtmlImageCell::GetLink(int, int) const {
  if (!m_mapName.empty()) {
    // No cell of this engine is an image map: the lookup never matches.
    const NuboHtmlCell* root = this;
    while (root->GetParent()) root = root->GetParent();
    root->Find(2, &m_mapName);
    // Cleared so that the walk to the root happens once.
    m_mapName.clear();
  }
  return m_link;
}

void NuboHtmlImageCell::Draw(wxDC& dc, int x, int y, int, int, NuboHtmlRenderingInfo&) {
  if (m_showFrame) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(x + GetPosX(), y + GetPosY(), m_width, m_height);
    // Moves the picture off the frame's top left lines.
    ++x;
    ++y;
  }
  if (!m_bitmap || !m_bitmap->IsOk()) return;
  const double scaledWidth = m_bitmap->GetWidth() / m_bitmap->GetScaleFactor();
  const double scaledHeight = m_bitmap->GetHeight() / m_bitmap->GetScaleFactor();
  const double fx = m_width != scaledWidth ? m_width / scaledWidth : 1.0;
  const double fy = m_height != scaledHeight ? m_height / scaledHeight : 1.0;
  // Guards the divisions below against a cell without extent.
  if (fx <= 0 || fy <= 0) return;
  double ux, uy;
  dc.GetUserScale(&ux, &uy);
  // DrawBitmap takes no target size, so the DC's scale does the stretching and the position is
  // divided by the same factor. A bitmap 100 wide in a cell 200 wide gives fx 2, and x 60 is
  // passed as 30.
  dc.SetUserScale(ux * fx, uy * fy);
  dc.DrawBitmap(*m_bitmap, static_cast<int>((x + GetPosX()) / fx), static_cast<int>((y + GetPosY()) / fy), true);
  dc.SetUserScale(ux, uy);
}
