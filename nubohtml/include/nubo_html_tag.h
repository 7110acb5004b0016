// NuboHtmlTag: a case-insensitive view of one start tag's attributes.
//
// Names and values are upper-cased, so every reader sees values in capitals;
// attributes whose letter case matters (addresses, file names, faces, form
// fields) are read from the parser's attribute map instead. The typed
// readers never throw: they return false and leave their output untouched
// when the attribute is absent or its text does not fit.
#ifndef NUBO_HTML_TAG_H
#define NUBO_HTML_TAG_H

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/object.h>
#include <wx/string.h>

#include "nubo_qd_parser.h"

class NuboHtmlTag : public wxObject {
 public:
  NuboHtmlTag(const wxString& name, const NuboAttributeMap& attributes);

  const wxString& GetName() const { return m_name; }
  bool HasParam(const wxString& name) const;
  // The value in capitals, the empty string when absent; withQuotes puts it
  // between double quotes.
  wxString GetParam(const wxString& name, bool withQuotes = false) const;

  bool GetParamAsColour(const wxString& name, wxColour* colour) const;
  // The 16 colour names of HTML 4 first, then the toolkit's own parse.
  static bool GetStringAsColour(const wxString& text, wxColour* colour);
  // The number readers below bring what they read into the engine's
  // geometry range, -100,000,000 to 100,000,000.
  // An integer, optionally followed by "PX".
  bool GetParamAsInt(const wxString& name, int* value) const;
  // An integer followed by "%" (isPercent true) or optionally by "PX".
  bool GetParamAsIntOrPercent(const wxString& name, int* value, bool* isPercent) const;
  // A decimal number of inches ("IN") or pixels ("PX" or no unit),
  // truncated to whole pixels.
  bool GetParamAsLength(const wxString& name, int* value, double pixelsPerInch) const;
  bool GetParamAsInches(const wxString& name, double* value) const;
  // NAME="VALUE" pairs one after the other (single quotes around a value
  // holding a double quote).
  wxString GetAllParams() const;

 private:
  int FindParam(const wxString& name) const;

  wxString m_name;
  wxArrayString m_paramNames;
  wxArrayString m_paramValues;

  wxDECLARE_CLASS(NuboHtmlTag);
};

#endif  // NUBO_HTML_TAG_H
