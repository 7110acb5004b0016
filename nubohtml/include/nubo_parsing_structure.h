// NuboHtmlParsingStructure: the context of one page parse. The page view
// fills it with what the page builder needs (window, measuring device
// context, pixel scale, file system, background colour), calls Parse with the
// markup, and takes the results out of it: the root cell of the new page and
// the page's forms. Parse is the engine's only way into the markup parser and
// the page builder, and the one place where their refusals become an error
// text instead of an exception.
#ifndef NUBO_PARSING_STRUCTURE_H
#define NUBO_PARSING_STRUCTURE_H

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/filesys.h>
#include <wx/object.h>
#include <wx/string.h>
#include <wx/window.h>

#include <string>

#include "nubo_decoded_images.h"

class NuboHtmlForms;

class NuboHtmlParsingStructure {
 public:
  // window: the view, parent of the form widgets the page makes; not owned.
  explicit NuboHtmlParsingStructure(wxWindow* window);
  NuboHtmlParsingStructure(const NuboHtmlParsingStructure&) = delete;
  NuboHtmlParsingStructure& operator=(const NuboHtmlParsingStructure&) = delete;
  // Deletes the root cell and the forms unless they were taken.
  virtual ~NuboHtmlParsingStructure();

  virtual wxFileSystem* GetFileSystem() { return m_fileSystem; }
  virtual void SetFileSystem(wxFileSystem* fileSystem) { m_fileSystem = fileSystem; }
  virtual wxDC* GetDC() { return m_dc; }
  // pixelScale: the window's content scale; at 2 and above images prefer
  // their "@2x" files.
  virtual void SetDC(wxDC* dc, double pixelScale) {
    m_dc = dc;
    m_pixelScale = pixelScale;
  }
  virtual void SetBackgroundColour(const wxColour& colour) { m_backgroundColour = colour; }
  virtual wxColour GetBackgroundColour() { return m_backgroundColour; }
  // The page's outermost container (a NuboHtmlContainerCell) once a parse
  // reached the end of the document; null before and after a failed parse.
  virtual wxObject* GetRootCell() { return m_rootCell; }
  // Stores the pointer; a previous root is not deleted.
  virtual void SetRootCell(wxObject* root) { m_rootCell = root; }
  // Parses the markup into a cell tree. fontScale is in percent (100 by
  // default). Never throws: false with the refusal's text in errorText, or
  // kUnknownFailure for anything else (memory that ran out among it).
  virtual bool Parse(const wxString& markup, int fontScale, std::string& errorText);
  static constexpr char kUnknownFailure[] = "An unknown exception occurred while parsing HTML.";

  // The forms of the page (null when it has none); the caller owns them.
  NuboHtmlForms* TakeForms();
  // The forms collection, made by the page builder at the first form.
  NuboHtmlForms* GetForms() const { return m_forms; }
  void SetForms(NuboHtmlForms* forms);
  double GetPixelScale() const { return m_pixelScale; }
  wxWindow* GetWindow() const { return m_window; }
  // The pixels the page's images and backgrounds may take; each Parse
  // starts it afresh.
  NuboImageBudget& GetImageBudget() { return m_imageBudget; }

 private:
  wxObject* m_rootCell;  // owned unless taken
  NuboHtmlForms* m_forms;  // owned unless taken
  wxFileSystem* m_fileSystem;
  wxDC* m_dc;
  wxColour m_backgroundColour;
  double m_pixelScale;
  wxWindow* m_window;
  NuboImageBudget m_imageBudget;
};

#endif  // NUBO_PARSING_STRUCTURE_H
