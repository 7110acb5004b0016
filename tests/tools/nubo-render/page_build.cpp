/*
 * Runs one parse over the markup and passes the cell tree and the forms to the caller.
 */
#include "page_build.h"

#include "nubo_parsing_structure.h"

BuiltPage BuildPage(const wxString& markup, wxDC& dc, const PageSettings& settings) {
  BuiltPage page;
  NuboHtmlParsingStructure structure(settings.window);
  structure.SetFileSystem(settings.fileSystem);
  structure.SetDC(&dc, settings.pixelScale);
  structure.SetBackgroundColour(settings.background);
  structure.GetImageBudget() = NuboImageBudget(settings.imagePixels);
  page.ok = structure.Parse(markup, settings.fontScale, page.error);
  page.root.reset(static_cast<NuboHtmlContainerCell*>(structure.GetRootCell()));
  // page.root owns the tree from here, so the structure must drop its pointer before it is
  // destroyed.
  structure.SetRootCell(nullptr);
  page.forms.reset(structure.TakeForms());
  return page;
}
