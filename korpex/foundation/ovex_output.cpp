#include "ovex_output.h"

#include <cstdio>
#include <string>

#include "korpex_exception.h"
#include "string_func.h"

namespace {

// XML encoding names by character set; ASCII (0) is declared as UTF-8.
const char* const kXMLEncodingNames[16] = {
    "UTF-8",       "ISO-8859-1",  "ISO-8859-8",  "UTF-8",      "ISO-8859-2",  "ISO-8859-3",
    "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7", "ISO-8859-9",  "ISO-8859-10",
    "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16"};

// Charsets without a name are declared as UTF-8, so they are escaped as UTF-8 too.
bool isUTF8Charset(int charset) { return charset == 0 || charset == 3 || charset < 0 || charset > 15; }

// Bytes from 0x80 up that a single-byte character set leaves unassigned. A
// parser cannot decode them, so they are written like the forbidden controls.
bool isUnassignedByte(int charset, unsigned char c) {
  switch (charset) {
    case 2:  // ISO-8859-8
      return c == 0xA1 || (c >= 0xBF && c <= 0xDE) || c == 0xFB || c == 0xFC || c == 0xFF;
    case 5:  // ISO-8859-3
      return c == 0xA5 || c == 0xAE || c == 0xBE || c == 0xC3 || c == 0xD0 || c == 0xE3 || c == 0xF0;
    case 8:  // ISO-8859-6
      return c >= 0xA1 && !(c == 0xA4 || c == 0xAC || c == 0xAD || c == 0xBB || c == 0xBF ||
                            (c >= 0xC1 && c <= 0xDA) || (c >= 0xE0 && c <= 0xF2));
    case 9:  // ISO-8859-7
      return c == 0xAE || c == 0xD2 || c == 0xFF;
    default:
      return false;
  }
}

bool isXMLSpecial(unsigned char c) { return c == '"' || c == '&' || c == '<' || c == '>'; }

// Control bytes that XML 1.0 does not admit as characters at all.
bool isForbiddenControl(unsigned char c) { return c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D; }

bool isContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Length of the well-formed UTF-8 sequence that starts at text[i] (i indexes
// a byte of 0x80 or above), or 0 when there is none: overlong forms,
// surrogates and code points above U+10FFFF are refused, and for an XML
// character also the non-characters U+FFFE and U+FFFF.
size_t utf8CharLength(const std::string& text, size_t i, bool bXML) {
  const size_t n = text.size();
  auto at = [&](size_t k) -> unsigned char { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = at(i);
  if (c >= 0xC2 && c <= 0xDF) {
    return (i + 1 < n && isContinuation(at(i + 1))) ? 2 : 0;
  }
  if (c >= 0xE0 && c <= 0xEF) {
    if (i + 2 >= n) return 0;
    const unsigned char c1 = at(i + 1), c2 = at(i + 2);
    if (!isContinuation(c1) || !isContinuation(c2)) return 0;
    if (c == 0xE0 && c1 < 0xA0) return 0;                 // overlong
    if (c == 0xED && c1 > 0x9F) return 0;                 // surrogate
    if (bXML && c == 0xEF && c1 == 0xBF && c2 >= 0xBE) return 0;  // U+FFFE, U+FFFF
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (i + 3 >= n) return 0;
    const unsigned char c1 = at(i + 1);
    if (!isContinuation(c1) || !isContinuation(at(i + 2)) || !isContinuation(at(i + 3))) return 0;
    if (c == 0xF0 && c1 < 0x90) return 0;  // overlong
    if (c == 0xF4 && c1 > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

void appendByteReference(std::string& out, unsigned char c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "&#xE0%02X;", static_cast<unsigned>(c));
  out += buf;
}

// Index of the first byte that cannot be written as it stands, or npos.
size_t firstXMLEscape(const std::string& text, int charset) {
  const bool bUTF8 = isUTF8Charset(charset);
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (isXMLSpecial(c) || isForbiddenControl(c)) return i;
    if (c >= 0x80 && bUTF8) {
      const size_t len = utf8CharLength(text, i, true);
      if (len == 0) return i;
      i += len;
    } else {
      if (c >= 0x80 && isUnassignedByte(charset, c)) return i;
      ++i;
    }
  }
  return std::string::npos;
}

bool needsJSONEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '/' || c == '\\'; }

// Index of the first byte that cannot be written into a JSON string as it
// stands, or npos. A JSON text is UTF-8 whatever the database's charset.
size_t firstJSONEscape(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (needsJSONEscape(c)) return i;
      ++i;
    } else {
      const size_t len = utf8CharLength(text, i, false);
      if (len == 0) return i;
      i += len;
    }
  }
  return std::string::npos;
}

}  // namespace

OvexOutput::OvexOutput(int charset, std::ostream* pOutput, eOutputKind kind, int indentWidth)
    : m_charset(charset),
      m_kind(kind),
      m_pOutput(pOutput),
      m_indentLevel(0),
      m_indentWidth(indentWidth),
      m_bValueWritten(false) {
  // The standard streams keep their synchronisation with stdio: switching it
  // off behind the program's back would reorder diagnostics written with printf.
}

OvexOutput::~OvexOutput() {
  // A caller's stream set to throw that can no longer be written has had
  // its failure told already, by the statement or the run it stopped; a
  // destructor has no one left to tell, and must not end the program.
  try {
    flush();
  } catch (...) {
  }
}

void OvexOutput::flush() { m_pOutput->flush(); }

void OvexOutput::reset() {
  m_indentLevel = 0;
  m_bValueWritten = false;
}

void OvexOutput::incIndent() {
  if (indents()) ++m_indentLevel;
}

void OvexOutput::decIndent() {
  if (!indents()) return;
  const int before = m_indentLevel;
  --m_indentLevel;
  if (before <= 0) KORPEX_THROW(KorpexException, "Current indent less than 0");
}

void OvexOutput::newline() {
  *m_pOutput << '\n';
  if (indents() && m_indentLevel > 0) {
    *m_pOutput << std::string(static_cast<size_t>(m_indentLevel) * static_cast<size_t>(m_indentWidth), ' ');
  }
}

// ---- XML ----

void OvexOutput::printXMLDecl() {
  const char* name = (m_charset >= 0 && m_charset < 16) ? kXMLEncodingNames[m_charset] : "UTF-8";
  *m_pOutput << "<?xml " << "version='1.0' encoding='" << name << "' standalone='yes' ?>";
}

void OvexOutput::startDTD(const std::string& name) { *m_pOutput << "<!DOCTYPE " << name << " [\n"; }

void OvexOutput::endDTD() { *m_pOutput << "]>\n"; }

void OvexOutput::startTag(const std::string& name, bool bNewlineBefore) {
  if (m_kind == kOutputXML) {
    if (bNewlineBefore) newline();
    incIndent();
  }
  *m_pOutput << '<' << name << '>';
}

void OvexOutput::startTagWithAttributes(const std::string& name, const AttributePairList& attributes,
                                        bool bNewlineBefore) {
  if (m_kind == kOutputXML) {
    if (bNewlineBefore) newline();
    incIndent();
  }
  *m_pOutput << '<' << name;
  printAttributes(attributes);
  *m_pOutput << '>';
}

void OvexOutput::emptyTag(const std::string& name, bool bNewlineBefore) {
  if (m_kind == kOutputXML && bNewlineBefore) newline();
  *m_pOutput << '<' << name << "/>";
}

void OvexOutput::emptyTagWithAttributes(const std::string& name, const AttributePairList& attributes,
                                        bool bNewlineBefore) {
  if (m_kind == kOutputXML && bNewlineBefore) newline();
  *m_pOutput << '<' << name;
  printAttributes(attributes);
  *m_pOutput << "/>";
}

void OvexOutput::endTag(const std::string& name, bool bNewlineBefore) {
  if (m_kind == kOutputXML) {
    decIndent();
    if (bNewlineBefore) newline();
  }
  *m_pOutput << "</" << name << '>';
}

void OvexOutput::printAttributes(const AttributePairList& attributes) {
  LVlistConstIterator<std::pair<std::string, std::string> > it = attributes.constIterator();
  while (it.hasNext()) {
    const std::pair<std::string, std::string>& attr = it.next();
    *m_pOutput << ' ' << attr.first << "=\"";
    printEscapedXML(attr.second);
    *m_pOutput << '"';
  }
}

void OvexOutput::printEscapedXML(const std::string& text) {
  const bool bUTF8 = isUTF8Charset(m_charset);
  const size_t start = firstXMLEscape(text, m_charset);
  if (start == std::string::npos) {
    *m_pOutput << text;
    return;
  }
  std::string out(text, 0, start);
  out.reserve(text.size() + 16);
  for (size_t i = start; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "&quot;"; ++i; continue;
      case '&': out += "&amp;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      default: break;
    }
    if (isForbiddenControl(c) || (!bUTF8 && isUnassignedByte(m_charset, c))) {
      appendByteReference(out, c);
      ++i;
    } else if (c >= 0x80 && bUTF8) {
      const size_t len = utf8CharLength(text, i, true);
      if (len == 0) {
        appendByteReference(out, c);
        ++i;
      } else {
        out.append(text, i, len);
        i += len;
      }
    } else {
      out += static_cast<char>(c);
      ++i;
    }
  }
  *m_pOutput << out;
}

// ---- JSON ----

void OvexOutput::jsonSeparator() {
  if (m_bValueWritten) {
    *m_pOutput << ',';
    if (m_kind == kOutputJSON) newline();
  }
}

void OvexOutput::jsonStartStruct() {
  jsonSeparator();
  *m_pOutput << '{';
  if (m_kind == kOutputJSON) {
    incIndent();
    newline();
  }
  m_bValueWritten = false;
}

void OvexOutput::jsonStartArray() {
  jsonSeparator();
  *m_pOutput << '[';
  if (m_kind == kOutputJSON) {
    incIndent();
    newline();
  }
  m_bValueWritten = false;
}

void OvexOutput::jsonLabel(const std::string& key) {
  jsonSeparator();
  // The key is escaped like any other JSON string, so an odd name cannot break
  // the document.
  writeJSONString(key);
  *m_pOutput << ':';
  if (m_kind == kOutputJSON) *m_pOutput << ' ';
  m_bValueWritten = false;
}

void OvexOutput::jsonEndStruct() {
  if (m_kind == kOutputJSON) {
    decIndent();
    newline();
  }
  *m_pOutput << '}';
  m_bValueWritten = true;
}

void OvexOutput::jsonEndArray() {
  if (m_kind == kOutputJSON) {
    decIndent();
    newline();
  }
  *m_pOutput << ']';
  m_bValueWritten = true;
}

void OvexOutput::writeJSONString(const std::string& text) {
  const size_t start = firstJSONEscape(text);
  if (start == std::string::npos) {
    *m_pOutput << '"' << text << '"';
    return;
  }
  std::string out("\"");
  out.append(text, 0, start);
  for (size_t i = start; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      // A byte that is no part of a UTF-8 character becomes the private-use
      // character U+E000 + byte, as in XML, so the text stays UTF-8 and the
      // byte can still be told.
      const size_t len = utf8CharLength(text, i, false);
      if (len == 0) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\ue0%02x", static_cast<unsigned>(c));
        out += buf;
      } else {
        out.append(text, i, len);
        i += len - 1;
      }
      continue;
    }
    switch (c) {
      case '\n': out += "\\n"; break;
      case '"': out += "\\\""; break;
      case '/': out += "\\/"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  *m_pOutput << out;
}

void OvexOutput::jsonOutString(const std::string& text) {
  writeJSONString(text);
  m_bValueWritten = true;
}

void OvexOutput::jsonOutCString(const char* text) { jsonOutString(std::string(text)); }

void OvexOutput::jsonOutBool(bool value) {
  *m_pOutput << (value ? "true" : "false");
  m_bValueWritten = true;
}

void OvexOutput::jsonOutNull() {
  *m_pOutput << "null";
  m_bValueWritten = true;
}

void OvexOutput::jsonOutInt(int value) {
  *m_pOutput << intToString(value);
  m_bValueWritten = true;
}

void OvexOutput::jsonOutIdOrNull(int id_d) {
  if (id_d == 0) {
    *m_pOutput << "null";
  } else {
    *m_pOutput << intToString(id_d);
  }
  m_bValueWritten = true;
}

void OvexOutput::jsonSpace() {
  if (m_kind == kOutputJSON) *m_pOutput << ' ';
}
