// Pages built from markup as the page view builds them: a window for form
// widgets, a measuring device context and a file system for images.
#ifndef TESTS_NUBO_PAGE_BUILDER_H
#define TESTS_NUBO_PAGE_BUILDER_H

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>

#include <string>

#include "nubo_text.h"
#include "page_build.h"
#include "page_dump.h"

class MarkupPages {
 public:
  // Locations are relative to pages/builder/, as they are for nubo-render
  // given a page of that folder.
  explicit MarkupPages(bool withWindow = true, double pixelScale = 1.0)
      : m_canvas(1, 1, 24), m_dc(m_canvas), m_frame(nullptr) {
    if (withWindow) {
      m_frame = new wxFrame(nullptr, wxID_ANY, "pages");
      m_settings.window = new wxScrolledWindow(m_frame);
    }
    m_fileSystem.ChangePathTo(wxString(TEST_SOURCE_DIR) + "/pages/builder/", true);
    m_settings.fileSystem = &m_fileSystem;
    m_settings.pixelScale = pixelScale;
  }
  ~MarkupPages() {
    if (m_frame) m_frame->Destroy();
  }

  PageSettings& settings() { return m_settings; }
  wxDC& dc() { return m_dc; }

  // The body's content wrapped into a whole document.
  static std::string document(const std::string& body, const std::string& bodyAttributes = "") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><html><body" + bodyAttributes + ">" + body + "</body></html>";
  }
  BuiltPage build(const std::string& markup) {
    return BuildPage(NuboFromUTF8(markup), m_dc, m_settings);
  }
  // The detailed dump of a page laid out at the width; the error text when
  // the page is refused.
  std::string dump(const std::string& markup, int width = 400) {
    BuiltPage page = build(markup);
    if (!page.ok) return "refused: " + page.error;
    page.root->Layout(width);
    return DumpCellTree(page.root.get(), true);
  }

 private:
  wxBitmap m_canvas;
  wxMemoryDC m_dc;
  wxFrame* m_frame;
  wxFileSystem m_fileSystem;
  PageSettings m_settings;
};

#endif  // TESTS_NUBO_PAGE_BUILDER_H
