// NuboQDParser: the engine's strict, XML-style markup tokenizer.
//
// It reads one document from a byte stream and drives a NuboQDDocHandler with
// start tags (name and attribute map), end tags, character data and comments.
// It builds no tree and knows no HTML: it checks the lexical form only and
// throws a NuboQDException at the first construct it refuses, with
// " near line L, column C!\n" appended. Names, values and text reach the
// handler as the bytes of the input, and a numeric character reference as
// the UTF-8 bytes of its character, whatever encoding the page declares.
//
// The parser needs no toolkit: it runs on std::string and std::istream alone.
#ifndef NUBO_QD_PARSER_H
#define NUBO_QD_PARSER_H

#include <deque>
#include <istream>
#include <list>
#include <map>
#include <string>

#include "nubo_exception.h"

typedef std::map<std::string, std::string> NuboAttributeMap;

class NuboQDDocHandler {
 public:
  virtual ~NuboQDDocHandler() {}
  // At the '>' of a start tag or of a self-closing tag.
  virtual void startElement(const std::string& name, const NuboAttributeMap& attributes) = 0;
  // At the '>' of an end tag, and right after startElement for a
  // self-closing tag.
  virtual void endElement(const std::string& name) = 0;
  virtual void startDocument() = 0;
  virtual void endDocument() = 0;
  // A run of character data (never empty), or a CDATA section's content
  // (empty for an empty section).
  virtual void characters(const std::string& text) = 0;
  // A comment's text after "!--", up to and including the closing "-->".
  virtual void comment(const std::string& text) = 0;
};

class NuboQDParser {
 public:
  enum State {
    kText = 0,
    kEntity = 1,
    kOpenTag = 2,
    kCloseTag = 3,
    kStartTag = 4,
    kAttributeLValue = 5,
    kAttributeEqual = 6,
    kAttributeRValue = 7,
    kQuote = 8,
    kInTag = 9,
    kSingleTag = 10,
    kComment = 11,
    kDone = 12,
    kDoctype = 13,
    kInXMLDeclaration = 14,
    kBeforeXMLDeclaration = 15,
    kOpenXMLDeclaration = 16,
    kCData = 17
  };

  // Encoding codes of the XML declaration; only kUTF8 changes anything.
  enum Encoding { kASCII = 0, kISO8859_1 = 1, kISO8859_8 = 2, kUTF8 = 3 };

  NuboQDParser();
  NuboQDParser(const NuboQDParser&) = delete;
  NuboQDParser& operator=(const NuboQDParser&) = delete;
  ~NuboQDParser();

  // Runs the whole document: returns after endDocument or throws
  // NuboQDException. Exceptions of the handler pass through unchanged, but
  // for a NuboQDRefusal, which gets the current position appended. One
  // parser serves one document.
  void parse(NuboQDDocHandler* handler, std::istream* input);

  // The attribute's value; throws (without position) when it is absent.
  static std::string getAttribute(const NuboAttributeMap& attributes, const std::string& name);
  // "TEXT", "ENTITY", ...; throws "Unknown state: N" for any other number.
  static std::string stateName(int state);

  // Byte-string utilities shared with the page builder.
  static void splitString(const std::string& text, const std::string& delimiters,
                          std::list<std::string>& out);
  static void encodeUTF8(long code, std::string& out);
  static bool endsWith(const std::string& text, const std::string& suffix);
  static bool isHexString(const std::string& text);
  static bool isDecimalString(const std::string& text);
  static long hexToLong(const std::string& text);
  static long stringToLong(const std::string& text);
  static std::string longToString(long value);
  static int compareNoCase(const std::string& left, const std::string& right);
  static bool isXMLWhitespace(int c);
  static bool isNewline(int c);
  static bool encodingFromName(const std::string& name, int& code);

  // The value of a decimal reference's text after '#': kNotScalar for a
  // negative value or one beyond U+10FFFF, 0 when no digit follows the
  // optional blanks and sign.
  static constexpr long kNotScalar = -1;
  static long readDecimalReference(const std::string& text);

 private:
  static const size_t kBlockSize = 1048576;

  int getChar();
  void fillBuffer();
  void step(char c);
  void pushState(int state) { m_stateStack.push_back(state); }
  void popState();
  void startEntity();
  void handleEntity();
  void tagEnded();
  void expectInDeclaration(char wanted, const char* message);
  [[noreturn]] void throwError(const std::string& message) const;
  [[noreturn]] static void throwErrorAt(const std::string& message, int line, int column);
  void releaseAll();

  int m_encoding;
  int m_line;
  int m_column;
  int m_depth;
  NuboAttributeMap m_attributes;
  std::istream* m_input;
  NuboQDDocHandler* m_handler;
  std::string m_tagName;
  std::string m_attrName;
  std::string m_attrValue;
  bool m_crPending;
  char m_quoteChar;
  std::string m_entityName;
  // Where the '&' of the reference being read stands.
  int m_entityLine;
  int m_entityColumn;
  std::string m_text;
  std::deque<int> m_stateStack;
  int m_state;
  bool m_finished;
  // The input read so far, followed by a NUL once the input is exhausted.
  // Nothing is discarded, so a document of any length is read whole.
  std::string m_buffer;
  size_t m_readPos;
  bool m_atEnd;  // the NUL behind the data is in place
};

#endif  // NUBO_QD_PARSER_H
