/*
 * Keeps the name and attributes of one start tag and reads the values as text, colours, whole
 * numbers, percentages or lengths. The constructor turns names and values into capitals and stores
 * them in two arrays that share an index, and the readers look a parameter up through FindParam.
 * Callers that need the original case, for file locations or font faces, have to use the attribute
 * map instead. The numeric readers return false for an absent or unreadable parameter and then
 * leave the caller's number alone or unspecified.
 */
#include "nubo_html_tag.h"

#include <wx/debug.h>

#include "nubo_geometry.h"
#include "nubo_text.h"

wxIMPLEMENT_CLASS(NuboHtmlTag, wxObject);

namespace {

struct NamedColour {
  const char* name;
  unsigned char red, green, blue;
};

const NamedColour kNamedColours[] = {
    {"black", 0, 0, 0},       {"silver", 192, 192, 192}, {"gray", 128, 128, 128}, {"white", 255, 255, 255},
    {"maroon", 128, 0, 0},    {"red", 255, 0, 0},        {"purple", 128, 0, 128}, {"fuchsia", 255, 0, 255},
    {"green", 0, 128, 0},     {"lime", 0, 255, 0},       {"olive", 128, 128, 0},  {"yellow", 255, 255, 0},
    {"navy", 0, 0, 128},      {"blue", 0, 0, 255},       {"teal", 0, 128, 128},   {"aqua", 0, 255, 255}};

// Only the text is turned into capitals, so the suffix must be given in capitals.
bool endsWithNoCase(const wxString& text, const char* suffix) {
  wxString s(suffix);
  return text.length() >= s.length() && text.Right(s.length()).Upper() == s;
}

// The whole text has to be a number: "12" is read, "12abc" and "1.5" are refused.
bool readLong(const wxString& text, long* value) { return text.ToLong(value, 10); }

// A decimal number; when the locale's separator is a comma, the text's
// points are tried as commas once more.
bool readDouble(const wxString& text, double* value) {
  if (text.ToDouble(value)) return true;
  wxString comma(text);
  comma.Replace(".", ",");
  return comma.ToDouble(value);
}

}  // namespace

NuboHtmlTag::NuboHtmlTag(const wxString& name, const NuboAttributeMap& attributes) : m_name(name.Upper()) {
  for (const auto& a : attributes) {
    m_paramNames.Add(NuboFromUTF8(a.first).Upper());
    m_paramValues.Add(NuboFromUTF8(a.second).Upper());
  }
}

// Ignores case and gives the first match, or -1 when there is none.
int NuboHtmlTag::FindParam(const wxString& name) const {
  for (size_t i = 0; i < m_paramNames.size(); ++i)
    if (m_paramNames[i].IsSameAs(name, false)) return static_cast<int>(i);
  return -1;
}

bool NuboHtmlTag::HasParam(const wxString& name) const { return FindParam(name) >= 0; }

// An absent parameter gives an empty string, just as an empty value does; HasParam tells them
// apart.
wxString NuboHtmlTag::GetParam(const wxString& name, bool withQuotes) const {
  int i = FindParam(name);
  if (i < 0) return wxString();
  return withQuotes ? "\"" + m_paramValues[i] + "\"" : m_paramValues[i];
}

bool NuboHtmlTag::GetStringAsColour(const wxString& text, wxColour* colour) {
  wxCHECK_MSG(colour, false, "invalid colour argument");
  if (text.length() >= 2 && !text.StartsWith("#")) {
    // The table comes before the names wxWidgets knows, so these sixteen have the values given
    // here. "green" is 0, 128, 0 whatever the toolkit's own colour list says.
    for (const NamedColour& c : kNamedColours) {
      if (text.IsSameAs(c.name, false)) {
        colour->Set(c.red, c.green, c.blue, wxALPHA_OPAQUE);
        return true;
      }
    }
  }
  return colour->Set(text);
}

bool NuboHtmlTag::GetParamAsColour(const wxString& name, wxColour* colour) const {
  wxCHECK_MSG(colour, false, "invalid colour argument");
  // An absent parameter arrives as empty text, which is not a colour, so the result is false.
  return GetStringAsColour(GetParam(name), colour);
}

bool NuboHtmlTag::GetParamAsInt(const wxString& name, int* value) const {
  if (!HasParam(name)) return false;
  wxString text = GetParam(name);
  // "12px" and "12" both give 12.
  if (endsWithNoCase(text, "PX")) text.RemoveLast(2);
  long number;
  if (!readLong(text, &number)) return false;
  *value = NuboClampLength(static_cast<int64_t>(number));
  return true;
}

// Writes isPercent before the number is read, so the flag may have changed even when the result is
// false; value is written only on success.
bool NuboHtmlTag::GetParamAsIntOrPercent(const wxString& name, int* value, bool* isPercent) const {
  if (!HasParam(name)) return false;
  wxString text = GetParam(name);
  if (text.EndsWith("%")) {
    *isPercent = true;
    text.RemoveLast();
  } else {
    *isPercent = false;
    if (endsWithNoCase(text, "PX")) text.RemoveLast(2);
  }
  long number;
  if (!readLong(text, &number)) return false;
  *value = NuboClampLength(static_cast<int64_t>(number));
  return true;
}

// Accepts inches, pixels and bare numbers, with fractions: at 96 pixels per inch "1.5in" gives
// 144, and "20px" and "20" give 20.
bool NuboHtmlTag::GetParamAsLength(const wxString& name, int* value, double pixelsPerInch) const {
  if (!HasParam(name)) return false;
  wxString text = GetParam(name);
  double number;
  if (endsWithNoCase(text, "IN")) {
    if (!readDouble(text.Left(text.length() - 2), &number)) return false;
    *value = NuboClampLength(number * pixelsPerInch);
    return true;
  }
  if (endsWithNoCase(text, "PX")) {
    if (!readDouble(text.Left(text.length() - 2), &number)) return false;
    *value = NuboClampLength(number);
    return true;
  }
  // A bare number must end in a digit, so that another unit, as in "2em", is refused and not read
  // as pixels.
  if (!text.empty() && text.Last() >= '0' && text.Last() <= '9') {
    if (!readDouble(text, &number)) return false;
    *value = NuboClampLength(number);
    return true;
  }
  return false;
}

// Only values with the unit "in" are accepted; a bare number or pixels give false.
bool NuboHtmlTag::GetParamAsInches(const wxString& name, double* value) const {
  if (!HasParam(name)) return false;
  wxString text = GetParam(name);
  if (!endsWithNoCase(text, "IN")) return false;
  return readDouble(text.Left(text.length() - 2), value);
}

wxString NuboHtmlTag::GetAllParams() const {
  wxString all;
  for (size_t i = 0; i < m_paramNames.size(); ++i) {
    const wxString& v = m_paramValues[i];
    // A value that contains a double quote is put in single quotes, so that the quote does not end
    // it early.
    all += m_paramNames[i] + "=" + (v.Find('"') != wxNOT_FOUND ? "'" + v + "'" : "\"" + v + "\"");
  }
  return all;
}
