/*
 * Writes a parsed tag back out as HTML source, converting the UTF-8 name and attributes to
 * wxString and escaping each value so that it can stand between double quotes; a cell without a
 * tag gives an empty string.
 */
#include "nubo_tag_cell.h"

#include "nubo_exception.h"
#include "nubo_text.h"

wxString NuboMiniDOMTag::ToString() const {
  if (m_kind == kEndTag) return "</" + NuboFromUTF8(m_name) + ">";
  wxString out = "<" + NuboFromUTF8(m_name);
  for (const auto& attribute : m_attributes)
    out += " " + NuboFromUTF8(attribute.first) + "=\"" + NuboFromUTF8(EscapeAttributeValue(attribute.second)) +
           "\"";
  if (m_kind == kStartTag) return out + ">";
  if (m_kind == kEmptyElementTag) return out + "/>";
  throw NuboException("NuboMiniDOMTag: m_kind wasn't kStartTag.");
}

std::string NuboMiniDOMTag::EscapeAttributeValue(const std::string& value) {
  std::string out;
  // Only a starting size: one quote mark alone grows from one byte to six.
  out.reserve(value.size() + 4);
  for (char c : value) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

wxString NuboHtmlTagCell::ConvertToHtml() const { return m_tag ? m_tag->ToString() : wxString(); }
