// OvexOutput: the engine's one writer of results.
//
// It offers the primitives of three output forms over one stream it does not
// own: XML (declaration, document type, tags, escaped text), JSON (structures,
// arrays, labels and scalars, with the commas placed automatically) and console
// text, for which callers write plain text to getOutputStream() themselves and
// end lines with newline(). Everything goes straight to the stream.
//
// Only kinds kOutputXML and kOutputJSON indent: the tag writers break lines and
// indent only in kOutputXML, the JSON writers only in kOutputJSON. A writer
// accepts any kind; writers that choose a form by kind reject unknown kinds
// themselves ("Unknown eOutputKind").
//
// XML text (printEscapedXML, attribute values) is written so that the document
// stays well-formed whatever bytes a user stored:
//   - '"', '&', '<', '>' become "&quot;", "&amp;", "&lt;", "&gt;";
//   - a byte that XML 1.0 does not admit as a character (the control bytes
//     0x00-0x08, 0x0B, 0x0C, 0x0E-0x1F) is written as the character reference
//     of the private-use character U+E000 + byte, e.g. byte 0x01 as "&#xE001;";
//   - in the UTF-8 character sets (0 and 3, and any code without a name of
//     its own, which is declared as UTF-8), each byte that is not part of a
//     well-formed UTF-8 sequence of an XML character is written the same way
//     (byte 0xFF as "&#xE0FF;");
//   - in the ISO-8859 character sets, the bytes from 0x80 up that the set
//     leaves unassigned (some in ISO-8859-3, -6, -7 and -8) are written the
//     same way; every other byte from 0x80 up is a character and passes.
// Tab, line feed and carriage return, and all other bytes, pass unchanged. A
// reader that knows the scheme gets the stored bytes back by mapping
// U+E000..U+E0FF to the bytes 0x00..0xFF.
#ifndef OVEX_OUTPUT_H
#define OVEX_OUTPUT_H

#include <ostream>
#include <string>
#include <utility>

#include "llist.h"

// A fixed underlying type, so that any int a caller passes is a value of it.
enum eOutputKind : int {
  kOutputXML = 0,
  kOutputConsole = 1,
  kOutputCompactXML = 2,
  kOutputJSON = 3,
  kOutputCompactJSON = 4
};

// Attribute (name, value) pairs, written in list order.
typedef LVlist<std::pair<std::string, std::string> > AttributePairList;

class OvexOutput {
 public:
  // `charset` is an eCharsets value (0-15), used only to name the encoding in
  // the XML declaration. The stream is not owned.
  OvexOutput(int charset, std::ostream* pOutput, eOutputKind kind, int indentWidth);
  OvexOutput(const OvexOutput&) = delete;
  OvexOutput& operator=(const OvexOutput&) = delete;
  ~OvexOutput();  // flushes the stream

  eOutputKind getKind() const { return m_kind; }
  int getCharset() const { return m_charset; }
  std::ostream* getOutputStream() const { return m_pOutput; }
  int getIndentLevel() const { return m_indentLevel; }
  int getIndentWidth() const { return m_indentWidth; }

  // Where the writer stands between two writes: a second writer that takes
  // it over writes what this one would, and handing it back leaves this one
  // as if it had written that itself.
  struct Position {
    int indentLevel;
    bool bValueWritten;
  };
  Position position() const { return Position{m_indentLevel, m_bValueWritten}; }
  void moveTo(const Position& position) {
    m_indentLevel = position.indentLevel;
    m_bValueWritten = position.bValueWritten;
  }

  void flush();
  // Back to the state of a new writer (no indentation, no JSON value
  // written): output that stopped half-way must not shift the next.
  void reset();
  void incIndent();
  // Throws "Current indent less than 0" when the level was already 0 or below
  // (the level is lowered all the same): a caller closed more than it opened.
  void decIndent();
  // A line feed; in the indenting kinds also the current indentation.
  void newline();

  // XML.
  void printXMLDecl();
  void startDTD(const std::string& name);
  void endDTD();
  void startTag(const std::string& name, bool bNewlineBefore);
  void startTagWithAttributes(const std::string& name, const AttributePairList& attributes,
                              bool bNewlineBefore);
  void emptyTag(const std::string& name, bool bNewlineBefore);
  void emptyTagWithAttributes(const std::string& name, const AttributePairList& attributes,
                              bool bNewlineBefore);
  void endTag(const std::string& name, bool bNewlineBefore);
  void printAttributes(const AttributePairList& attributes);
  void printEscapedXML(const std::string& text);

  // JSON. Structure members get their comma from jsonLabel; scalars written
  // straight into an array need a jsonSeparator() before each.
  void jsonSeparator();
  void jsonStartStruct();
  void jsonStartArray();
  void jsonLabel(const std::string& key);
  void jsonEndStruct();
  void jsonEndArray();
  void jsonOutString(const std::string& text);
  void jsonOutCString(const char* text);
  void jsonOutBool(bool value);
  void jsonOutNull();
  void jsonOutInt(int value);
  void jsonOutIdOrNull(int id_d);  // "null" for NIL (0)
  void jsonSpace();

 private:
  bool indents() const { return m_kind == kOutputXML || m_kind == kOutputJSON; }
  void writeJSONString(const std::string& text);

  int m_charset;
  eOutputKind m_kind;
  std::ostream* m_pOutput;
  int m_indentLevel;
  int m_indentWidth;
  bool m_bValueWritten;
};

#endif  // OVEX_OUTPUT_H
