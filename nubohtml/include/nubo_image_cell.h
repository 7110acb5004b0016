// NuboHtmlImageCell: the picture of one img element, decoded from the file
// the page builder opened and drawn stretched to the cell's box. A file that
// could not be opened shows the toolkit's missing-image picture; one that
// opens but does not decode shows nothing.
#ifndef NUBO_IMAGE_CELL_H
#define NUBO_IMAGE_CELL_H

#include <wx/bitmap.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/string.h>

#include <memory>

#include "nubo_html_cell.h"

class NuboHtmlParsingStructure;

class NuboHtmlImageCell : public NuboHtmlCell {
 public:
  // Alignment codes.
  enum { kAlignTextTop = 4, kAlignCenter = 1, kAlignBottom = 8 };

  // width and height are the requested size, -1 when not given; imageScale
  // is the ratio of the file's pixels to the picture's natural size (2 for
  // an "@2x" file); the file is neither kept nor released.
  NuboHtmlImageCell(NuboHtmlParsingStructure* structure, wxFSFile* file, int width, int height, int alignment,
                    double imageScale, double lengthScale, const wxString& mapName);

  NuboHtmlLinkInfo* GetLink(int x = 0, int y = 0) const override;
  void Draw(wxDC& dc, int x, int y, int viewTop, int viewBottom, NuboHtmlRenderingInfo& info) override;

  const wxBitmap* GetBitmap() const { return m_bitmap.get(); }
  bool ShowsFrame() const { return m_showFrame; }

 private:
  // The decoded picture (a bitmap of scale factor 1, shared) becomes the
  // cell's; its natural size is its pixel size over imageScale.
  void SetImage(const wxBitmap& picture, double imageScale);

  std::unique_ptr<wxBitmap> m_bitmap;
  int m_bitmapWidth;
  int m_bitmapHeight;
  bool m_showFrame;
  mutable wxString m_mapName;
};

#endif  // NUBO_IMAGE_CELL_H
