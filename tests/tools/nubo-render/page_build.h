// Builds a page's cell tree from markup the way the page view does: a
// parsing structure with a measuring device context, the window that is the
// parent of form widgets, and a file system for images.
#ifndef NUBO_RENDER_PAGE_BUILD_H
#define NUBO_RENDER_PAGE_BUILD_H

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/filesys.h>
#include <wx/string.h>
#include <wx/window.h>

#include <memory>
#include <string>

#include "nubo_container_cell.h"
#include "nubo_decoded_images.h"
#include "nubo_forms.h"

struct BuiltPage {
  bool ok = false;
  std::string error;
  std::unique_ptr<NuboHtmlContainerCell> root;
  std::unique_ptr<NuboHtmlForms> forms;
};

struct PageSettings {
  wxWindow* window = nullptr;       // parent of form widgets; none refuses forms
  wxFileSystem* fileSystem = nullptr;
  double pixelScale = 1.0;
  wxColour background;              // the view's background colour, unset by default
  int fontScale = 100;
  uint64_t imagePixels = NuboImageBudget::kPagePixels;  // what the page's pictures may take decoded
};

BuiltPage BuildPage(const wxString& markup, wxDC& dc, const PageSettings& settings);

#endif  // NUBO_RENDER_PAGE_BUILD_H
