/*
 * Reads XML-like markup from a stream one byte at a time and reports elements, text and comments
 * to a handler. parse() takes characters from getChar(), which refills its buffer through
 * fillBuffer(), and passes them to step(), a state machine that collects names, values and text in
 * members until a construct is complete. A stack of states lets a nested construct, such as a
 * reference inside a quoted value, return to where it began. Errors leave as exceptions that carry
 * the current line and column. The functions after the state machine are small helpers for
 * strings, numbers and encoding names.
 */
#include "nubo_qd_parser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The whitespace of the state machine: tab, LF, VT, FF, CR and space.
bool isSpace(int c) { return (c >= 9 && c <= 13) || c == 32; }

// Indexed by state number in stateName(), so the order must follow the state enumeration, with
// CDATA last.
const char* const kStateNames[] = {
    "TEXT",       "ENTITY",    "OPEN_TAG",       "CLOSE_TAG", "START_TAG",
    "ATTRIBUTE_LVALUE", "ATTRIBUTE_EQUAL", "ATTRIBUTE_RVALUE", "QUOTE",
    "IN_TAG",     "SINGLE_TAG", "COMMENT",       "DONE",      "DOCTYPE",
    "IN_XMLDECLARATION", "BEFORE_XMLDECLARATION", "OPEN_XMLDECLARATION", "CDATA"};

}  // namespace

NuboQDParser::NuboQDParser()
    : m_encoding(kUTF8),
      m_line(1),
      m_column(0),
      m_depth(0),
      m_input(nullptr),
      m_handler(nullptr),
      m_crPending(false),
      m_quoteChar('"'),
      m_entityLine(0),
      m_entityColumn(0),
      m_state(kBeforeXMLDeclaration),
      m_finished(false),
      m_readPos(0),
      m_atEnd(false) {}

NuboQDParser::~NuboQDParser() {}

// Swapping with an empty string gives the buffer's memory back, where clear() could keep the
// capacity. The line and column stay as they are, because parse() still needs them for an error
// message after this call.
void NuboQDParser::releaseAll() {
  m_attributes.clear();
  std::string().swap(m_buffer);
  m_readPos = 0;
}

// Appends to the buffer and discards nothing already read, so m_readPos stays valid as an index
// and the document stays in memory until releaseAll().
void NuboQDParser::fillBuffer() {
  if (m_atEnd) return;
  // Up to one block per fill, gathered in small pieces so that a short
  // document costs no block-sized allocation.
  char piece[16384];
  size_t got = 0;
  // A null stream or one that has failed skips the loop and counts as the end of the input.
  // gcount() gives the true length of a short last piece.
  while (got < kBlockSize && m_input != nullptr && m_input->good()) {
    m_input->read(piece, static_cast<std::streamsize>(std::min(sizeof piece, kBlockSize - got)));
    size_t n = static_cast<size_t>(m_input->gcount());
    m_buffer.append(piece, n);
    got += n;
  }
  // A fill short of a full block means the input is used up. If the length is an exact multiple of
  // the block size, the last full fill does not come here; the next one reads 0 bytes and adds the
  // NUL.
  if (got < kBlockSize) {
    m_buffer.push_back('\0');
    m_atEnd = true;
  }
}

// Delivers the next byte with line ends unified and keeps the position for error messages. CR, LF
// and CR LF all come out as one LF: "a\r\nb" yields a, LF, b and counts one line. Columns count
// bytes, so a two-byte UTF-8 character advances the column by two.
int NuboQDParser::getChar() {
  for (;;) {
    if (m_readPos >= m_buffer.size()) fillBuffer();
    // Past the closing NUL nothing more is delivered or counted.
    if (m_readPos >= m_buffer.size()) return 0;
    // Unsigned, so that bytes from 128 up stay positive and differ from the 0 that marks the end.
    unsigned char c = static_cast<unsigned char>(m_buffer[m_readPos++]);
    if (c == '\r') {
      // The LF is returned for the CR at once; the flag makes the next call swallow an LF that
      // follows directly.
      m_crPending = true;
      ++m_line;
      m_column = 0;
      return '\n';
    }
    if (c == '\n') {
      if (m_crPending) {  // the LF of a CR LF pair: the CR counted the line
        m_crPending = false;
        continue;
      }
      ++m_line;
      m_column = 0;
      return '\n';
    }
    // Any other byte ends the possible CR LF pair, so a later LF counts as a line of its own.
    m_crPending = false;
    ++m_column;
    return c;
  }
}

void NuboQDParser::throwError(const std::string& message) const { throwErrorAt(message, m_line, m_column); }

void NuboQDParser::throwErrorAt(const std::string& message, int line, int column) {
  throw NuboQDException(message + " near line " + longToString(line) + ", column " + longToString(column) +
                        "!\n");
}

// Returns to the state saved by the matching pushState(). An empty stack means a push is missing
// and raises an error instead of reading back() of an empty container.
void NuboQDParser::popState() {
  if (m_stateStack.empty())
    throwError("NuboQDParser::popState: Attempted to pop off of an empty StateStack.");
  m_state = m_stateStack.back();
  m_stateStack.pop_back();
}

// Runs one whole document. The handler must not be null, since it is used unchecked. On success
// endDocument() is called once: by step() if a character follows the root element, or after the
// loop if the input ends there. An empty input ends with "missing end tag".
void NuboQDParser::parse(NuboQDDocHandler* handler, std::istream* input) {
  m_handler = handler;
  m_input = input;
  m_buffer.clear();
  m_readPos = 0;
  m_atEnd = false;
  m_depth = 0;
  m_encoding = kUTF8;
  m_tagName.clear();
  m_line = 1;
  m_column = 0;
  m_finished = false;
  try {
    m_handler->startDocument();
    m_crPending = false;
    int c = getChar();
    m_state = kBeforeXMLDeclaration;
    for (;;) {
      // True once c is the closing NUL, which is thus not passed to step(). The test must come
      // before step(), or the NUL would be taken as document content.
      if (m_atEnd && m_readPos >= m_buffer.size()) break;
      step(static_cast<char>(c));
      if (m_finished) break;
      c = getChar();
    }
    if (!m_finished) {
      // A reference ends only at ';': one that runs into the end of the
      // input is named where it began, not where the input ran out.
      if (m_state == kEntity) throwErrorAt("Unterminated entity reference", m_entityLine, m_entityColumn);
      if (m_state != kDone) throwError("missing end tag");
      m_handler->endDocument();
    }
  } catch (const NuboQDRefusal& refusal) {
    // A refusal is turned into an ordinary parse error with the current position added. The other
    // exceptions pass through unchanged after the same cleanup.
    releaseAll();
    throwError(refusal.what());
  } catch (...) {
    releaseAll();
    throw;
  }
  releaseAll();
}

// Takes a character straight from getChar(), past the state machine. At the end of the input it
// gets 0, which matches none of the wanted characters, so a truncated declaration is an error too.
void NuboQDParser::expectInDeclaration(char wanted, const char* message) {
  if (getChar() != static_cast<unsigned char>(wanted)) throwError(message);
}

// Completes a start tag at its '>'. The attributes and name are cleared after the handler has seen
// them, and popState() returns to the state saved when '<' was met.
void NuboQDParser::tagEnded() {
  ++m_depth;
  m_handler->startElement(m_tagName, m_attributes);
  m_attributes.clear();
  m_tagName.clear();
  popState();
}

// Handles one character in the current state. A state that opens a nested construct pushes the
// state to come back to before it changes m_state, and the end of that construct pops it.
void NuboQDParser::step(char ch) {
  const int c = static_cast<unsigned char>(ch);
  switch (m_state) {
    case kBeforeXMLDeclaration:
      // Characters before the first '<' are skipped. The fixed opening is then read here in one
      // go, since no part of it has to be kept.
      if (c == '<') {
        expectInDeclaration('?', "Document must start with <?; it does not.");
        expectInDeclaration('x', "Document must start with '<?x'. It does not.");
        expectInDeclaration('m', "Document must start with '<?xm'. It does not.");
        expectInDeclaration('l', "Document must start with '<?xml'. It does not.");
        if (!isSpace(getChar()))
          throwError("Document must start with '<?xml' + <whitespace>. It does not.");
        m_state = kInXMLDeclaration;
      }
      break;

    case kInXMLDeclaration:
      if (c == '?') {
        if (getChar() != '>') throwError("XML declaration must end with '?>'");
        int code = kUTF8;
        // A missing or unknown encoding name falls back to UTF-8. The code is only recorded in
        // m_encoding; the bytes are not converted here.
        NuboAttributeMap::const_iterator it = m_attributes.find("encoding");
        if (it == m_attributes.end() || !encodingFromName(it->second, code)) code = kUTF8;
        m_encoding = code;
        m_state = kText;
      } else if (!isSpace(c)) {
        // The declaration's attributes go through the same states as those of a tag; the pushed
        // state is what brings the parser back here after the closing quote.
        pushState(kInXMLDeclaration);
        m_attrName.assign(1, ch);
        m_attrValue.clear();
        m_state = kAttributeLValue;
      }
      break;

    case kText:
      if (c == '<') {
        // Pending text is reported before the markup that ends it, which keeps the handler's calls
        // in document order and leaves m_text empty for a comment or CDATA section to use.
        if (!m_text.empty()) {
          m_handler->characters(m_text);
          m_text.clear();
        }
        pushState(kText);
        m_tagName.clear();
        m_state = kStartTag;
      } else if (c == '&') {
        pushState(kText);
        startEntity();
      } else {
        m_text += ch;
      }
      break;

    case kEntity:
      if (c == ';') {
        // The pop must come before handleEntity(), which looks at the restored state to choose
        // between attribute value and text.
        popState();
        handleEntity();
      } else {
        m_entityName += ch;
      }
      break;

    case kStartTag:
      // Pop and push together leave the stack as it was: the state under the tag stays saved for
      // the end of the tag.
      popState();
      pushState(m_state);
      if (c == '/') {
        m_state = kCloseTag;
      } else if (c == '?') {
        m_attributes.clear();
        m_state = kOpenXMLDeclaration;
      } else {
        m_tagName.assign(1, ch);
        m_attributes.clear();
        m_state = kOpenTag;
      }
      break;

    case kOpenTag:
      if (c == '/') {
        m_state = kSingleTag;
      } else if (c == '>') {
        tagEnded();
      } else if (isSpace(c)) {
        m_state = kInTag;
      } else {
        m_tagName += ch;
        // Comments, CDATA sections and DOCTYPE begin like a tag and are recognised once the name
        // read so far matches. For "<!--" the name grows from "!" to "!-" to "!--", and the third
        // character switches the state.
        if (m_tagName == "![CDATA[") {
          m_text.clear();
          pushState(kText);
          m_state = kCData;
        } else if (m_tagName == "!DOCTYPE") {
          pushState(kText);
          m_text.clear();
          // Emptied because the DOCTYPE state uses m_tagName to match short sequences.
          m_tagName.clear();
          m_state = kDoctype;
        } else if (m_tagName == "!--") {
          pushState(kText);
          m_state = kComment;
        }
      }
      break;

    case kInTag:
      if (c == '/') {
        m_state = kSingleTag;
      } else if (c == '>') {
        tagEnded();
      } else if (!isSpace(c)) {
        pushState(kInTag);
        m_attrName.assign(1, ch);
        m_attrValue.clear();
        m_state = kAttributeLValue;
      }
      break;

    case kAttributeLValue:
      if (c == '=')
        m_state = kAttributeRValue;
      else if (isSpace(c))
        m_state = kAttributeEqual;
      else
        m_attrName += ch;
      break;

    case kAttributeEqual:
      if (c == '=')
        m_state = kAttributeRValue;
      else if (!isSpace(c))
        throwError(
            "Error while processing attribute: After lvalue, there should only be "
            "whitespace or '='.");
      break;

    case kAttributeRValue:
      if (c == '"' || c == '\'') {
        // Remembering which quote opened the value lets the other kind stand inside it, as in
        // title="it's".
        m_quoteChar = ch;
        m_state = kQuote;
      } else if (!isSpace(c)) {
        throwError(
            "Error while processing attribute: After =, there should only be whitespace "
            "or '\\'' or '\\\"'.");
      }
      break;

    case kQuote:
      if (ch == m_quoteChar) {
        m_attributes.emplace(m_attrName, m_attrValue);  // the first occurrence wins
        popState();
      } else if (c == '&') {
        pushState(kQuote);
        startEntity();
      } else if (c == '\t' || c == '\n' || c == '\r') {
        m_attrValue += ' ';
      } else {
        m_attrValue += ch;
      }
      break;

    case kSingleTag:
      // Only '>' may follow the slash of an empty element.
      if (c != '>') throwError("While processing single tag: Expected > for tag: <" + m_tagName + "/>");
      m_handler->startElement(m_tagName, m_attributes);
      m_handler->endElement(m_tagName);
      // An empty element leaves m_depth alone, so 0 here means that it is the root and the
      // document is complete.
      if (m_depth == 0) {
        m_state = kDone;
      } else {
        popState();
        m_tagName.clear();
        m_attributes.clear();
      }
      break;

    case kCloseTag:
      if (c == '>') {
        m_handler->endElement(m_tagName);
        // The pop comes first so that kDone can replace the restored state when the root closes.
        // For <a><b/></a> the depth goes to 1 at <a>, stays 1 over <b/> and falls to 0 at </a>.
        popState();
        --m_depth;
        if (m_depth == 0) m_state = kDone;
        m_tagName.clear();
      } else {
        m_tagName += ch;
      }
      break;

    case kComment:
      m_text += ch;
      // The text is gathered with its terminator, so for <!--hi--> the handler receives "hi-->".
      if (c == '>' && endsWith(m_text, "-->")) {
        m_handler->comment(m_text);
        m_text.clear();
        popState();
      }
      break;

    case kCData:
      // The '>' is not yet in m_text, so the test is for "]]" and two characters are cut. With
      // "a]]" collected, '>' leaves "a". References inside the section are not decoded.
      if (c == '>' && endsWith(m_text, "]]")) {
        m_text.resize(m_text.size() - 2);
        m_handler->characters(m_text);
        popState();
        m_text.clear();
      } else {
        m_text += ch;
      }
      break;

    case kDoctype:
      // m_tagName holds what was read since the last '<' or ']'. That is enough to spot a comment
      // inside the DOCTYPE, which returns here when it ends, and the closing "]>".
      m_tagName += ch;
      if (c == '-' && m_tagName == "!--") {
        pushState(kDoctype);
        m_state = kComment;
      } else if (c == '<') {
        m_tagName.clear();
      } else if (c == '>' && m_tagName == "]>") {
        popState();
      } else if (c == ']') {
        m_tagName = "]";
      }
      break;

    case kDone:
      // Reached with the first character after the root element, even a line feed. It ends the
      // parse, and the rest of the input is not examined.
      m_attributes.clear();
      m_handler->endDocument();
      m_finished = true;
      break;

    default:
      throwError("Error: Unknown state: " + stateName(m_state));
  }
}

// The caller must have pushed its state, because m_state is overwritten here. The position noted
// is that of the '&', which getChar() has just counted.
void NuboQDParser::startEntity() {
  m_entityName.clear();
  m_entityLine = m_line;
  m_entityColumn = m_column;
  m_state = kEntity;
}

// Appends the decoded reference straight to its target, so a '<' from &lt; is not read as markup.
// Needs the state that was current before the reference.
void NuboQDParser::handleEntity() {
  std::string& target = (m_state == kQuote) ? m_attrValue : m_text;
  const std::string& e = m_entityName;
  if (!e.empty() && e[0] == '#') {
    // Read on the value as written: no wrapping, no truncation to the low
    // bits. kNotScalar stands for anything that is no Unicode scalar value.
    long value = 0;
    if (e.size() > 1 && (e[1] == 'x' || e[1] == 'X')) {
      std::string digits = e.substr(2);
      if (!isHexString(digits)) throwError("Invalid hex-string in entity &" + e + ";.");
      // Leading zeros go before the length test, so x0000041 counts as two digits and gives 65.
      // For all zeros the search returns npos; min() turns it into the full length, and the empty
      // rest reads as 0. More than six digits left exceed 0x10FFFF in any case.
      digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
      value = digits.size() > 6 ? kNotScalar : hexToLong(digits);
    } else {
      value = readDecimalReference(e.substr(1));
    }
    // Surrogates and values above 0x10FFFF are not characters: &#xD800; is written as the bytes EF
    // BF BD of U+FFFD.
    const bool scalar = value >= 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    // The markup reaches the parser as UTF-8 whatever its declaration says,
    // so a reference is written as UTF-8 too; as browsers do, what no UTF-8
    // text can hold becomes U+FFFD.
    std::string bytes;
    encodeUTF8(scalar ? value : 0xFFFD, bytes);
    target += bytes;
    return;
  }
  // The five names predefined in XML, compared with case, so &LT; is an unknown entity.
  if (e == "lt")
    target += '<';
  else if (e == "gt")
    target += '>';
  else if (e == "amp")
    target += '&';
  else if (e == "quot")
    target += '"';
  else if (e == "apos")
    target += '\'';
  else
    throwError("Unknown entity: &" + e + ";");
}

// "65abc" gives 65, "-0" and a text without digits give 0, and "-5" gives kNotScalar.
long NuboQDParser::readDecimalReference(const std::string& text) {
  // strtol's form: leading blanks, a sign, digits up to the first other byte.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t first = i;
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Testing after each digit also prevents overflow: value is at most 0x10FFFF before the next
    // multiplication.
    if (value > 0x10FFFF) return kNotScalar;  // too long to be a character
  }
  if (i == first) return 0;
  return negative && value != 0 ? kNotScalar : value;
}

// A missing attribute is an exception, not an empty string, so callers can tell it from an
// attribute with an empty value.
std::string NuboQDParser::getAttribute(const NuboAttributeMap& attributes, const std::string& name) {
  NuboAttributeMap::const_iterator it = attributes.find(name);
  if (it == attributes.end())
    throw NuboQDException("Could not find attribute with name '" + name + "'");
  return it->second;
}

std::string NuboQDParser::stateName(int state) {
  // Guards the name table; kCData is the last valid index.
  if (state < 0 || state > kCData) throw NuboQDException("Unknown state: " + longToString(state));
  return kStateNames[state];
}

// Appends the pieces to out and keeps what it already holds. A run of delimiters separates once:
// "a,,b" split at "," gives a and b.
void NuboQDParser::splitString(const std::string& text, const std::string& delimiters,
                               std::list<std::string>& out) {
  size_t before = out.size();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = text.find_first_not_of(delimiters, pos);
    if (start == std::string::npos) break;
    size_t end = text.find_first_of(delimiters, start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    pos = end;
  }
  // A text without pieces, empty or made of delimiters, is added whole, so each call adds at least
  // one entry.
  if (out.size() == before) out.push_back(text);
}

// Replaces the content of out. The caller must pass a valid scalar value, as no check is made
// here. 0x20AC takes the three-byte branch and becomes E2 82 AC.
void NuboQDParser::encodeUTF8(long code, std::string& out) {
  out.clear();
  unsigned long u = static_cast<unsigned long>(code);
  if (code < 128) {
    out += static_cast<char>(code);
  } else if (code < 2048) {
    out += static_cast<char>(0xC0 | ((u >> 6) & 0x1F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (code < 65536) {
    out += static_cast<char>(0xE0 | ((u >> 12) & 0x0F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((u >> 18) & 0x07));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

bool NuboQDParser::endsWith(const std::string& text, const std::string& suffix) {
  // The length test comes first, as the subtraction would wrap for a text shorter than the suffix.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool NuboQDParser::isHexString(const std::string& text) {
  // The empty string is refused, which makes &#x; an error.
  return !text.empty() && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

bool NuboQDParser::isDecimalString(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Expects text that passed isHexString(); another character would count as digit 0. "1F" gives 1 *
// 16 + 15 = 31.
long NuboQDParser::hexToLong(const std::string& text) {
  // Unsigned arithmetic: an over-long reference wraps instead of overflowing.
  unsigned long value = 0;
  for (char ch : text) {
    int digit = 0;
    if (ch >= '0' && ch <= '9')
      digit = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      digit = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      digit = ch - 'A' + 10;
    value = value * 16 + static_cast<unsigned long>(digit);
  }
  return static_cast<long>(value);
}

// Text without a leading number gives 0, and strtol limits values out of range to the ends of
// long.
long NuboQDParser::stringToLong(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

std::string NuboQDParser::longToString(long value) { return std::to_string(value); }

// Compares byte by byte in lower case; if one text is the beginning of the other, the shorter
// sorts first.
int NuboQDParser::compareNoCase(const std::string& left, const std::string& right) {
  size_t n = left.size() < right.size() ? left.size() : right.size();
  for (size_t i = 0; i < n; ++i) {
    int a = std::tolower(static_cast<unsigned char>(left[i]));
    int b = std::tolower(static_cast<unsigned char>(right[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (left.size() == right.size()) return 0;
  return left.size() < right.size() ? -1 : 1;
}

// Narrower than isSpace(): vertical tab and form feed are not included.
bool NuboQDParser::isXMLWhitespace(int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool NuboQDParser::isNewline(int c) { return c == '\n'; }

// Leaves code untouched when the name is unknown. "ISO-8859-15" matches part 15 and gives code 14.
bool NuboQDParser::encodingFromName(const std::string& name, int& code) {
  if (compareNoCase(name, "ascii") == 0) {
    code = kASCII;
    return true;
  }
  if (compareNoCase(name, "utf8") == 0 || compareNoCase(name, "utf-8") == 0) {
    code = kUTF8;
    return true;
  }
  // ISO 8859 parts in the order of their codes: 1 is code 1, 8 is code 2,
  // 2 to 7 are 4 to 9, then 9, 10 and 13 to 16.
  static const int kParts[][2] = {{1, 1},  {8, 2},   {2, 4},   {3, 5},   {4, 6},
                                  {5, 7},  {6, 8},   {7, 9},   {9, 10},  {10, 11},
                                  {13, 12}, {14, 13}, {15, 14}, {16, 15}};
  static const char* const kForms[] = {"iso_8859-", "iso_8859_", "iso-8859_", "iso-8859-"};
  for (const auto& part : kParts) {
    for (const char* form : kForms) {
      // The whole name must match, so "iso-8859-15" is not taken for part 1.
      if (compareNoCase(name, form + longToString(part[0])) == 0) {
        code = part[1];
        return true;
      }
    }
  }
  return false;
}
