// Conversions between the engine's byte strings and outside notations:
// C-style and percent escapes, UTF-8 and "\u" escapes, the compact base-128
// number forms, and MQL-safe identifiers.
#include <iterator>

#include "string_func.h"
#include "string_list.h"

namespace {

const char kLowerHex[] = "0123456789abcdef";

inline bool isOctalLeadDigit(char c) { return c >= '0' && c <= '3'; }
inline bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The result -1 marks a character that is no hex digit; unescapeCString tests for it before it
// combines two digits.
int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A digit 8 or 9 counts as 0 in an octal escape.
int octalDigitValue(char c) { return (c >= '0' && c <= '7') ? c - '0' : 0; }

void appendHexByte(std::string& out, unsigned char b) {
  out += kLowerHex[b >> 4];
  out += kLowerHex[b & 0x0F];
}

// Payload bits of the lead bytes 0xC0..0xFF.
struct LeadByteTable {
  unsigned char bits[64];
  // Each lead byte loses its length marker and keeps the rest: 0xE2 gives 0xE2 - 0xE0 = 2. 0xFE
  // and 0xFF match no branch and stay 0.
  constexpr LeadByteTable() : bits() {
    for (int b = 0xC0; b <= 0xFF; ++b) {
      int v = 0;
      if (b <= 0xDF) v = b - 0xC0;
      else if (b <= 0xEF) v = b - 0xE0;
      else if (b <= 0xF7) v = b - 0xF0;
      else if (b <= 0xFB) v = b - 0xF8;
      else if (b <= 0xFD) v = b - 0xFC;
      bits[b - 0xC0] = static_cast<unsigned char>(v);
    }
  }
};
constexpr LeadByteTable kLeadBytes;

const std::uint32_t kReplacementChar = 0xFFFD;
// 35 bits are five groups of seven, which is why five digits are enough in uintToCompactString.
const std::uint64_t kCompactMask = (std::uint64_t(1) << 35) - 1;

const char* const kMQLReservedWords[] = {
    "create", "update", "unorderedgroup", "select", "drop", "get", "insert", "delete",
    "database", "use", "initialize", "vacuum", "analyze", "begin", "commit", "abort",
    "transaction", "type", "types", "object", "objects", "list", "of", "in", "indexes",
    "index", "integer", "string", "ascii", "id_d", "id_ds", "default", "computed", "add",
    "remove", "from", "by", "enum", "enumeration", "enumerations", "constants", "segment",
    "range", "single", "multiple", "focus", "all", "has", "where", "having", "feature",
    "features", "aggregate", "universe", "substrate", "monads", "monad", "unique", "using",
    "with", "without", "key", "noretrieve", "retrieve", "first", "last", "or", "and", "not",
    "exists", "if", "notexist", "notexists", "gap", "between", "as", "nil", "go", "returning",
    "calculation", "min_m", "max_m", "min", "max", "sum", "count", "flat", "full", "on",
    "sheaf", "at", "quit", "set", "sets", "union", "overlap", "part_of", "starts_in",
    "intersect", "difference", "replace", "encoding", "mark"};
// Adding or removing a word means changing this number as well, or the build stops here.
static_assert(std::size(kMQLReservedWords) == 103, "MQL has 103 reserved words");

}  // namespace

// ---------------------------------------------------------------------------
// C-style and percent escapes.

std::string escapeCStringLiteral(const std::string& text) {
  std::string result;
  // In the worst case each byte grows to four characters, as in "\x0a".
  result.reserve(text.size() * 4);
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Control characters take the hex form too, so a newline becomes "\x0a" and not "\n". The form
    // has exactly two digits, which is also what unescapeCString takes, so a hex letter following
    // in the text is not drawn into the escape.
    if (b < 0x20 || b >= 0x80) {
      result += "\\x";
      appendHexByte(result, b);
    } else if (c == '"') {
      result += "\\\"";
    } else if (c == '\\') {
      result += "\\\\";
    } else {
      result += c;
    }
  }
  return result;
}

std::string unescapeCString(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    // A backslash that ends the text has nothing to escape and is copied as it stands.
    if (c != '\\' || i + 1 == n) {
      result += c;
      ++i;
      continue;
    }
    const char e = text[i + 1];
    switch (e) {
      case '"': case '\'': case '?': case '\\': result += e; break;
      case 'a': result += '\x07'; break;
      case 'b': result += '\x08'; break;
      case 'f': result += '\x0C'; break;
      case 'n': result += '\x0A'; break;
      case 'r': result += '\x0D'; break;
      case 't': result += '\x09'; break;
      case 'v': result += '\x0B'; break;
      case '0': case '1': case '2': case '3':
        // Three digits are needed: "\101" gives 1 * 64 + 0 * 8 + 1 = 65, the letter A. A first
        // digit of at most 3 keeps the value within 255, one byte.
        if (i + 3 < n && isDecimalDigit(text[i + 2]) && isDecimalDigit(text[i + 3])) {
          const int v = octalDigitValue(e) * 64 + octalDigitValue(text[i + 2]) * 8 +
                        octalDigitValue(text[i + 3]);
          result += static_cast<char>(v);
          i += 4;
          // This continues the while loop, not the switch, and so skips the two-character step at
          // the bottom that would be added to the four already taken.
          continue;
        }
        result += e;
        break;
      case 'x':
        // "\x4a" gives 4 * 16 + 10 = 74, the letter J. Without two hex digits the backslash is
        // dropped and the x stays.
        if (i + 3 < n && hexDigitValue(text[i + 2]) >= 0 && hexDigitValue(text[i + 3]) >= 0) {
          result += static_cast<char>(hexDigitValue(text[i + 2]) * 16 + hexDigitValue(text[i + 3]));
          i += 4;
          continue;
        }
        result += e;
        break;
      default:
        result += e;
        break;
    }
    i += 2;
  }
  return result;
}

std::string percentEscape(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    // The percent sign is escaped as well, or a literal "%20" could not be told from an escaped
    // blank. "a b%" becomes "a%20b%25".
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '%' ||
        b >= 0x80) {
      result += '%';
      appendHexByte(result, b);
    } else {
      result += c;
    }
  }
  return result;
}

// ---------------------------------------------------------------------------
// UTF-8 and "\u" escapes.

void codePointToUTF8(long codePoint, std::string& out) {
  out.clear();
  // The comparison is signed, so a negative value also lands here and gives a single byte.
  if (codePoint < 0x80) {
    out += static_cast<char>(static_cast<unsigned long>(codePoint) & 0xFFu);
    return;
  }
  const unsigned long cp = static_cast<unsigned long>(codePoint);
  if (cp < 0x800) {
    out += static_cast<char>(0xC0 | ((cp >> 6) & 0x1F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    // U+20AC, for example, splits into 2, 2 and 0x2C and is written as the bytes E2 82 AC.
    out += static_cast<char>(0xE0 | ((cp >> 12) & 0x0F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((cp >> 18) & 0x07));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::uint32_t decodeUTF8Char(const std::string& text, std::uint64_t length,
                             std::uint64_t& pos) {
  // Never read past the text itself, whatever length the caller claims.
  const std::uint64_t end = length < text.size() ? length : text.size();
  // 0 is also what a NUL byte decodes to; the difference is that at the end pos does not move.
  // Otherwise pos moves by at least one byte, so a loop over the text comes to an end.
  if (pos >= end) return 0;
  const unsigned char lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;

  const bool invalid = lead < 0xC0;  // a continuation byte cannot start a character
  std::uint32_t value = invalid ? 0 : kLeadBytes.bits[lead - 0xC0];
  while (pos < end) {
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    // Any byte that is not of the form 10xxxxxx is left for the next call, so a character cut
    // short does not swallow its successor. For E2 82 AC the value runs 2, then 2 * 64 + 2 = 130,
    // then 130 * 64 + 44 = 0x20AC.
    if ((b & 0xC0) != 0x80) break;
    value = value * 64u + (b & 0x3Fu);
    ++pos;
  }
  // Tested only after the loop, so a run of stray continuation bytes is consumed whole and yields
  // one replacement character.
  if (invalid) return kReplacementChar;
  // A value below 0x80 after a non-ASCII lead is an overlong form such as C0 80, or a lead with
  // nothing behind it. Surrogates and the two noncharacters are refused likewise.
  if (value < 0x80 || (value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF) {
    return kReplacementChar;
  }
  return value;
}

void appendUnicodeEscape(std::string& out, std::uint32_t codePoint) {
  int digits = 4;
  if (codePoint >= 0x100000) digits = 6;
  else if (codePoint >= 0x10000) digits = 5;
  out += "\\u";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out += kLowerHex[(codePoint >> shift) & 0xFu];
  }
}

std::string escapeNonASCIIAsUnicode(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  std::uint64_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (static_cast<unsigned char>(c) < 0x80) {
      result += c;
      ++pos;
      continue;
    }
    appendUnicodeEscape(result, decodeUTF8Char(text, text.size(), pos));
  }
  return result;
}

// ---------------------------------------------------------------------------
// Compact numbers.

std::string uintToCompactString(std::uint64_t value) {
  value &= kCompactMask;
  // Zero needs its own answer, because the loop drops leading zero groups and would leave the
  // string empty.
  if (value == 0) return "0";
  char digits[5];
  int n = 0;
  for (int shift = 28; shift >= 0; shift -= 7) {
    const unsigned group = static_cast<unsigned>((value >> shift) & 0x7F);
    // Only leading zero groups are skipped; later ones hold a place. 130 is 1 * 128 + 2 and gives
    // "12", and 128 gives "10".
    if (n == 0 && group == 0) continue;
    // Digits run from 48 to 175, so they may lie outside ASCII but are never a blank, which leaves
    // the blank free to separate numbers in a list.
    digits[n++] = static_cast<char>(48 + group);
  }
  return std::string(digits, static_cast<std::size_t>(n));
}

namespace {

std::uint64_t readCompactDigits(const std::string& text, std::size_t from, std::size_t to) {
  std::uint64_t value = 0;
  for (std::size_t i = from; i < to; ++i) {
    // The cast to unsigned char matters for digits above 127, which would be negative where char
    // is signed. "12" reads as 1 * 128 + 2 = 130.
    value = value * 128u + (static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) - 48u);
  }
  return value;
}

}  // namespace

void compactStringToUint(const std::string& text, std::uint64_t& value) {
  value = readCompactDigits(text, 0, text.size());
}

void integerListToCompactString(const IntegerList& list, std::string& out) {
  // The list 1, 130 becomes " 1 12 " and an empty list becomes two blanks. Numbers must lie
  // between 0 and 2^35 - 1 to read back unchanged, since the higher bits are masked off.
  out = " ";
  bool first = true;
  IntegerListConstIterator it = list.const_iterator();
  while (it.hasNext()) {
    if (!first) out += ' ';
    first = false;
    out += uintToCompactString(static_cast<std::uint64_t>(it.next()));
  }
  out += ' ';
}

void compactStringToIntegerList(const std::string& text, IntegerList& list) {
  // Two characters are the opening and closing blank of an empty list; the shortest list with a
  // number has three. Numbers are appended, so whatever the list held before stays in it.
  if (text.size() == 0 || text.size() == 2) return;
  // Numbers lie between the opening blank and the closing blank.
  const std::size_t closing = text.size() - 1;
  std::size_t i = 1;
  while (i < closing) {
    std::size_t j = i;
    while (j < closing && text[j] != ' ') ++j;
    list.append(static_cast<long>(readCompactDigits(text, i, j)));
    i = j + 1;
  }
}

// ---------------------------------------------------------------------------
// Safe identifiers.

std::string makeSafeIdentifier(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    // The test is per byte, so a two-byte UTF-8 character turns into two underscores. Different
    // texts can end up equal: "a b" and "a-b" both give "a_b".
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_';
    if (!ok) c = '_';
  }
  // Empty text stays empty, and returning here keeps the first-character test below off an empty
  // string.
  if (result.empty()) return result;
  if (result[0] >= '0' && result[0] <= '9') return "_" + result;
  // The words are compared after the replacement, so "part-of" first becomes "part_of", is then
  // found reserved and comes back as "_part_of".
  for (const char* word : kMQLReservedWords) {
    if (compareNoCase(result, word) == 0) return "_" + result;
  }
  return result;
}
