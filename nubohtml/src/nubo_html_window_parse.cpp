/*
 * Turns markup into a cell tree and its forms with a NuboHtmlParsingStructure that lives for one
 * call.
 */
#include <wx/dc.h>
#include <wx/filesys.h>

#include "nubo_container_cell.h"
#include "nubo_forms.h"
#include "nubo_html_window.h"

#include "nubo_parsing_structure.h"

bool NuboHtmlWindow::ParsePage(const wxString& source, wxDC& dc, NuboHtmlContainerCell*& root, NuboHtmlForms*& forms,
                               std::string& errorText) {
  NuboHtmlParsingStructure structure(this);
  structure.SetDC(&dc, GetContentScaleFactor());
  structure.SetFileSystem(GetFileSystem());
  structure.SetBackgroundColour(GetViewBackgroundColour());
  const bool ok = structure.Parse(source, m_fontScale, errorText);
  root = static_cast<NuboHtmlContainerCell*>(structure.GetRootCell());
  // Otherwise the structure's destructor would delete the tree just handed out through root.
  structure.SetRootCell(nullptr);
  forms = structure.TakeForms();
  return ok;
}
