#include "json_scanner.h"

#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json_grammar.h"
#include "string_func.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool isHighSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

std::string hex4(unsigned u) {
  static const char kHex[] = "0123456789abcdef";
  std::string s = "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) s += kHex[(u >> shift) & 0xF];
  return s;
}

}  // namespace

JSONScanner::JSONScanner(const std::string& text) : JSONScanner(std::string(text)) {}

JSONScanner::JSONScanner(std::string&& text)
    : m_text(std::move(text)),
      m_start(m_text.c_str()),
      m_pSlot(nullptr),
      m_tokenStart(m_start),
      m_limit(m_start + m_text.size()),
      m_cursor(m_start) {
  static const char* const kTexts[kSharedTokenCount] = {
      "{", "}", "[", "]", "true", "false", "null", ",", ":"};
  for (int i = 0; i < kSharedTokenCount; ++i) m_shared[i].tag = kTexts[i];
}

JSONScanner::JSONScanner(const std::string& text, InPlace)
    : m_start(text.c_str()),
      m_pSlot(nullptr),
      m_tokenStart(m_start),
      m_limit(m_start + text.size()),
      m_cursor(m_start) {
  static const char* const kTexts[kSharedTokenCount] = {
      "{", "}", "[", "]", "true", "false", "null", ",", ":"};
  for (int i = 0; i < kSharedTokenCount; ++i) m_shared[i].tag = kTexts[i];
}

JSONScanner::~JSONScanner() {
  for (Token* token : m_spare) delete token;
}

void JSONScanner::getTokenText(std::string& out) const {
  out.append(m_tokenStart, static_cast<std::size_t>(m_cursor - m_tokenStart));
}

void JSONScanner::makeTokenString() {
  if (m_pSlot == nullptr || *m_pSlot == nullptr || isSharedToken(*m_pSlot)) return;
  std::string* text = new std::string();
  getTokenText(*text);
  (*m_pSlot)->pString.reset(text);
}

int JSONScanner::shared(SharedToken which, int code, Token*& slot) {
  slot = &m_shared[which];
  return code;
}

// The cursor stands after the keyword's first letter; the remaining letters
// match in any letter case.
bool JSONScanner::matchKeyword(const char* rest) {
  const char* p = m_cursor;
  for (; *rest != '\0'; ++rest, ++p) {
    if (lower(*p) != *rest) return false;  // also stops at the final NUL
  }
  m_cursor = p;
  return true;
}

int JSONScanner::scan(Token*& slot) {
  m_pSlot = &slot;
  // A local cursor: the member would be stored again after every byte.
  const char* p = m_cursor;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  m_tokenStart = p;
  const char c = *p;
  if (c == '"') {  // the commonest token first
    m_cursor = p + 1;
    return scanString(slot);
  }
  m_cursor = p;
  switch (c) {
    case '{': ++m_cursor; return shared(kBraceOpen, JSON_TOKEN_KEY_BRACE_OPEN, slot);
    case '}': ++m_cursor; return shared(kBraceClose, JSON_TOKEN_KEY_BRACE_CLOSE, slot);
    case '[': ++m_cursor; return shared(kBracketOpen, JSON_TOKEN_KEY_BRACKET_OPEN, slot);
    case ']': ++m_cursor; return shared(kBracketClose, JSON_TOKEN_KEY_BRACKET_CLOSE, slot);
    case ',': ++m_cursor; return shared(kComma, JSON_TOKEN_KEY_COMMA, slot);
    case ':': ++m_cursor; return shared(kColon, JSON_TOKEN_KEY_COLON, slot);
    case 't':
    case 'T':
      ++m_cursor;
      return matchKeyword("rue") ? shared(kTrue, JSON_TOKEN_KEY_TRUE, slot) : 0;
    case 'f':
    case 'F':
      ++m_cursor;
      return matchKeyword("alse") ? shared(kFalse, JSON_TOKEN_KEY_FALSE, slot) : 0;
    case 'n':
    case 'N':
      ++m_cursor;
      return matchKeyword("ull") ? shared(kNull, JSON_TOKEN_KEY_NULL, slot) : 0;
    case '"':
      ++m_cursor;
      return scanString(slot);
    case '-':
      return isDigit(m_cursor[1]) ? scanInteger(slot) : 0;
    default:
      // Anything else, NUL included, ends the input.
      return isDigit(c) ? scanInteger(slot) : 0;
  }
}

// An optional minus and one to ten digits; an eleventh digit begins the
// next token.
int JSONScanner::scanInteger(Token*& slot) {
  const bool negative = *m_cursor == '-';
  if (negative) ++m_cursor;
  std::int64_t value = 0;
  for (int digits = 0; digits < 10 && isDigit(*m_cursor); ++digits, ++m_cursor) {
    value = value * 10 + (*m_cursor - '0');
  }
  Token* token = valueToken();
  token->integer = negative ? -value : value;
  token->tag = kTokenTagInteger;
  slot = token;
  return JSON_TOKEN_INTEGER;
}

bool JSONScanner::readHex4(const char* p, unsigned* value) const {
  unsigned v = 0;
  for (int i = 0; i < 4; ++i) {
    const int h = hexValue(p[i]);  // a NUL is no digit, so this never reads past the end
    if (h < 0) return false;
    v = v * 16 + static_cast<unsigned>(h);
  }
  *value = v;
  return true;
}

bool JSONScanner::scanEscape(std::string& out) {
  const char c = *m_cursor;
  switch (c) {
    case '\n':  // line continuation
      ++m_cursor;
      return true;
    case '\r':
      ++m_cursor;
      if (*m_cursor == '\n') ++m_cursor;
      return true;
    case '"':
    case '\'':
    case '?':
    case '\\':
    case '/':  // JSON's own escape of the slash, as our writer may emit it
      out += c;
      ++m_cursor;
      return true;
    case 'b': out += '\b'; ++m_cursor; return true;
    case 'f': out += '\f'; ++m_cursor; return true;
    case 'n': out += '\n'; ++m_cursor; return true;
    case 'r': out += '\r'; ++m_cursor; return true;
    case 't': out += '\t'; ++m_cursor; return true;
    case 'x': {
      const int high = hexValue(m_cursor[1]);
      const int low = high < 0 ? -1 : hexValue(m_cursor[2]);
      if (low < 0) break;
      out += static_cast<char>(high * 16 + low);
      m_cursor += 3;
      return true;
    }
    case 'u': {
      unsigned unit = 0;
      if (!readHex4(m_cursor + 1, &unit)) break;
      long codePoint = unit;
      const char* next = m_cursor + 5;
      if (isLowSurrogate(unit)) {
        m_failure = "invalid string escape: lone UTF-16 surrogate " + hex4(unit);
        return false;
      }
      if (isHighSurrogate(unit)) {
        unsigned second = 0;
        if (next[0] != '\\' || next[1] != 'u' || !readHex4(next + 2, &second) ||
            !isLowSurrogate(second)) {
          m_failure = "invalid string escape: lone UTF-16 surrogate " + hex4(unit);
          return false;
        }
        codePoint = 0x10000 + ((static_cast<long>(unit) - 0xD800) << 10) + (second - 0xDC00);
        next += 6;
      }
      codePointToUTF8(codePoint, m_utf8);
      out += m_utf8;
      m_cursor = next;
      return true;
    }
    case '\xE2':
      // U+2028 and U+2029 continue the line as a line feed does.
      if (m_cursor[1] == '\x80' && (m_cursor[2] == '\xA8' || m_cursor[2] == '\xA9')) {
        m_cursor += 3;
        return true;
      }
      break;
    default:
      break;
  }
  // Not an escape: the backslash stands for itself and the byte after it is
  // read as usual.
  out += '\\';
  return true;
}

// The first quote, backslash or NUL from p on; the NUL after the text
// stops it at the end. Sixteen bytes at a time where the machine allows,
// never reading beyond the limit.
const char* JSONScanner::endOfRun(const char* p) const {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i nul = _mm_setzero_si128();
  while (m_limit - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                       _mm_cmpeq_epi8(bytes, nul));
    const int mask = _mm_movemask_epi8(stops);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (*p != '"' && *p != '\\' && *p != '\0') ++p;
  return p;
}

void JSONScanner::makeTokenText(Token& token) const {
  if (token.character != kViewMark) return;
  const char* bytes = nullptr;
  std::size_t size = 0;
  stringView(token, bytes, size);
  if (!token.pString) token.pString.reset(new std::string());
  token.pString->assign(bytes, size);
  token.character = 0;
  token.integer = 0;
}

int JSONScanner::scanString(Token*& slot) {
  Token* token = valueToken();
  if (!token->pString) token->pString.reset(new std::string());
  slot = token;
  const char* run = m_cursor;
  m_cursor = endOfRun(m_cursor);
  const std::size_t runSize = static_cast<std::size_t>(m_cursor - run);
  if (*m_cursor == '"' && m_views && runSize < (std::size_t{1} << kViewSizeBits)) {
    token->character = kViewMark;
    token->integer = static_cast<std::int64_t>((static_cast<std::uint64_t>(run - m_start) << kViewSizeBits) | runSize);
    ++m_cursor;
    token->tag = kTokenTagString;
    return JSON_TOKEN_STRING;
  }
  if (*m_cursor == '"') {
    // Most strings hold no escape and become one assignment.
    token->pString->assign(run, static_cast<std::size_t>(m_cursor - run));
    ++m_cursor;
    token->tag = kTokenTagString;
    return JSON_TOKEN_STRING;
  }
  // The others are resolved into a buffer kept from string to string, so
  // that the token's string is allocated once at its final size.
  std::string& value = m_unescaped;
  value.assign(run, static_cast<std::size_t>(m_cursor - run));
  for (;;) {
    switch (*m_cursor) {
      case '"':
        ++m_cursor;
        token->pString->assign(value);
        token->tag = kTokenTagString;
        return JSON_TOKEN_STRING;
      case '\0':
        if (m_cursor == m_limit) {  // unterminated: the token stays unfinished
          token->pString->assign(value);
          return 0;
        }
        value += '\0';  // a NUL inside the text is content like any byte
        ++m_cursor;
        break;
      default:  // backslash
        ++m_cursor;
        if (!scanEscape(value)) {
          token->pString->assign(value);
          return 0;
        }
        break;
    }
    run = m_cursor;
    m_cursor = endOfRun(m_cursor);
    value.append(run, static_cast<std::size_t>(m_cursor - run));
  }
}
