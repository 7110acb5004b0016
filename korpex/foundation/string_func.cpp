// Case, comparison, numbers, splitting, replacing and trimming of byte
// strings. Escapes and encodings live in escapes.cpp, character-set and
// backend names in charsets.cpp.
#include "string_func.h"

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace {

// These helpers compare plain byte ranges instead of calling the C library, so the result does not
// depend on the locale. Bytes outside ASCII are never letters here and pass through both folds
// unchanged, which keeps UTF-8 sequences intact.
inline bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool isAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
inline bool isAsciiLetter(char c) { return isAsciiUpper(c) || isAsciiLower(c); }
inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline char foldLower(char c) { return isAsciiUpper(c) ? static_cast<char>(c + ('a' - 'A')) : c; }
inline char foldUpper(char c) { return isAsciiLower(c) ? static_cast<char>(c - ('a' - 'A')) : c; }

// Digits come from the signed remainder (-9..9) through this table, so a
// negative value is never negated and the type's minimum converts.
const char kDigitTable[] = "9876543210123456789";

// Writes digits from the right end of the buffer towards the front, so no reversal is needed. For
// -12 the remainder -2 picks index 7 of the table, '2', then -1 picks index 8, '1', and the sign
// goes in front.
template <typename T>
std::string signedToString(T value) {
  // 24 bytes hold the longest 64-bit value, 19 digits and a sign. No terminating null is written,
  // since the string is built from the two pointers.
  char buf[24];
  char* end = buf + sizeof buf;
  char* p = end;
  const bool negative = value < 0;
  for (;;) {
    *--p = kDigitTable[static_cast<int>(value % 10) + 9];
    // Tested after a digit is written and before the division, so 0 still yields "0" and no
    // leading zero appears.
    if (value >= -9 && value <= 9) break;
    value /= 10;
  }
  if (negative) *--p = '-';
  return std::string(p, end);
}

// The unsigned counterpart of signedToString. The loop body runs before its test so that 0 gives
// "0".
template <typename U>
std::string unsignedToString(U value) {
  char buf[24];
  char* end = buf + sizeof buf;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return std::string(p, end);
}

// The decimal reader shared by the stringTo* family. Unsigned arithmetic
// gives the documented wrap-around without signed overflow.
template <typename U>
U readDecimal(const std::string& text) {
  // A signed type would overflow in the multiplication below, which is undefined, whereas unsigned
  // overflow wraps.
  static_assert(std::is_unsigned<U>::value, "reader works in unsigned arithmetic");
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == ' ')) ++i;
  bool negative = false;
  // One sign at most is taken. In "--5" the second '-' is not a digit, so the result is 0.
  if (i < n && text[i] == '-') {
    negative = true;
    ++i;
  } else if (i < n && text[i] == '+') {
    ++i;
  }
  U value = 0;
  // Reading stops at the first byte that is not a digit and nothing reports it: "12ab" gives 12,
  // and text without digits gives 0.
  while (i < n && isAsciiDigit(text[i])) {
    value = static_cast<U>(value * 10u + static_cast<U>(text[i] - '0'));
    ++i;
  }
  // Negation happens in the unsigned type, so "-1" becomes the largest U. The signed callers cast
  // that back to -1, while stringToUInt returns it as it is.
  return negative ? static_cast<U>(U(0) - value) : value;
}

}  // namespace

// ---------------------------------------------------------------------------
// Letter case and comparison.

void toUpper(const std::string& in, std::string& out) {
  // Copying first and folding in place lets in and out be the same string.
  out = in;
  for (char& c : out) c = foldUpper(c);
}

void toLower(const std::string& in, std::string& out) {
  out = in;
  toLowerInPlace(out);
}

void toLowerInPlace(std::string& text) {
  for (char& c : text) c = foldLower(c);
}

std::string lowerCased(const std::string& in) {
  std::string out;
  toLower(in, out);
  return out;
}

// Compares byte by byte after lowering ASCII letters, and a common prefix puts the shorter string
// first. Bytes are compared as signed char, so those from 0x80 up sort before ASCII, the reverse
// of their order in compareStrings.
int compareNoCase(const std::string& first, const std::string& second) {
  const std::size_t n = first.size() < second.size() ? first.size() : second.size();
  for (std::size_t i = 0; i < n; ++i) {
    const signed char a = static_cast<signed char>(foldLower(first[i]));
    const signed char b = static_cast<signed char>(foldLower(second[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (first.size() == second.size()) return 0;
  return first.size() < second.size() ? -1 : 1;
}

// Exact comparison with bytes taken as unsigned, so 0x80 and above sort after ASCII. When one
// string is a prefix of the other, the shorter comes first: "ab" before "abc".
int compareStrings(const std::string& first, const std::string& second) {
  const std::size_t n = first.size() < second.size() ? first.size() : second.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char a = static_cast<unsigned char>(first[i]);
    const unsigned char b = static_cast<unsigned char>(second[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (first.size() == second.size()) return 0;
  return first.size() < second.size() ? -1 : 1;
}

// ---------------------------------------------------------------------------
// Booleans.

std::string boolToString(bool b) { return b ? "1" : "0"; }
// Only the exact text "1" is true; "true", "01" and " 1" all give false. The same strictness, case
// included, holds for "true" in alphaStringToBool.
bool stringToBool(const std::string& text) { return text == "1"; }
std::string boolToAlphaString(bool b) { return b ? "true" : "false"; }
bool alphaStringToBool(const std::string& text) { return text == "true"; }

// ---------------------------------------------------------------------------
// Integers to text.

std::string longToString(long value) { return signedToString(value); }
std::string int64ToString(std::int64_t value) { return signedToString(value); }
std::string intToString(int value) { return signedToString(value); }
std::string int32ToString(std::int32_t value) { return signedToString(value); }
std::string integerToString(int value) { return signedToString(value); }
std::string monadToString(int value) { return signedToString(value); }
std::string uintToString(unsigned int value) { return unsignedToString(value); }

// Zero stands for the missing id and is written as "nil"; stringToIdD turns "nil" back into 0.
std::string idDToString(int value) {
  if (value == 0) return "nil";
  return signedToString(value);
}

std::string doubleToString(double value) {
  // Wide enough for any double in %lf (about 320 characters for 1e308).
  char buf[400];
  std::snprintf(buf, sizeof buf, "%lf", value);
  std::string result(buf);
  if (result.size() > 59) result.resize(59);
  return result;
}

// The first byte of the spec is the pad character and the rest is the width: "06" means '0' and 6.
// An empty spec gives '@' and -1, and a spec of one byte leaves the width at -1, which padded()
// takes as no padding.
void parsePadSpec(const std::string& spec, char& padChar, int& width) {
  padChar = '@';
  width = -1;
  if (spec.empty()) return;
  padChar = spec[0];
  if (spec.size() > 1) width = stringToInt(spec.substr(1));
}

namespace {

std::string padded(const std::string& digits, const std::string& spec) {
  char padChar;
  int width;
  parsePadSpec(spec, padChar, width);
  // The sign of width is tested before the cast, because a negative width would turn into a huge
  // size. With "06", "42" becomes "000042"; text already as long as the width is returned whole,
  // never cut.
  if (width >= 0 && digits.size() < static_cast<std::size_t>(width)) {
    return std::string(static_cast<std::size_t>(width) - digits.size(), padChar) + digits;
  }
  return digits;
}

}  // namespace

std::string longToPaddedString(long value, const std::string& spec) {
  return padded(longToString(value), spec);
}

std::string longToPaddedString(unsigned long value, const std::string& spec) {
  return padded(unsignedToString(value), spec);
}

// ---------------------------------------------------------------------------
// Text to integers.

long stringToLong(const std::string& text) {
  return static_cast<long>(readDecimal<unsigned long>(text));
}

long long stringToLongLong(const std::string& text) {
  return static_cast<long long>(readDecimal<unsigned long long>(text));
}

// Values beyond the range wrap instead of being clamped: with a 32-bit int, "4294967295" gives -1.
int stringToInt(const std::string& text) {
  return static_cast<int>(readDecimal<unsigned int>(text));
}

unsigned int stringToUInt(const std::string& text) {
  return readDecimal<unsigned int>(text);
}

// Unlike the readers built on readDecimal, strtoll clamps a value out of range to the smallest or
// largest long long instead of wrapping.
std::int64_t stringToInt64(const std::string& text) {
  return std::strtoll(text.c_str(), nullptr, 10);
}

long stringToIdD(const std::string& text) {
  if (text == "nil") return 0;
  return stringToInt64(text);
}

// ---------------------------------------------------------------------------
// Hexadecimal.

long hexToLong(const std::string& text) {
  unsigned long value = 0;
  for (char c : text) {
    // A character that is not a hex digit counts as 0 but still shifts the value. That is why
    // "0x1F" reads as 31: the '0' and the 'x' add only leading zeros.
    unsigned long digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned long>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned long>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned long>(c - 'A' + 10);
    value = value * 16u + digit;
  }
  return static_cast<long>(value);
}

// Always gives eight lower-case digits, filled from the right, four bits at a time: 255 becomes
// "000000ff".
std::string uintToHexString(unsigned int value) {
  static const char kHex[] = "0123456789abcdef";
  std::string result(8, '0');
  for (int i = 7; i >= 0; --i) {
    result[static_cast<std::size_t>(i)] = kHex[value & 0xFu];
    value >>= 4;
  }
  return result;
}

// Accepts both letter cases but no prefix, so "0x1F" fails on the 'x'. Empty text is not a hex
// string.
bool isHexString(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!isAsciiDigit(c) && !(c >= 'a' && c <= 'f') && !(c >= 'A' && c <= 'F')) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Tests.

bool containsNonWhitespace(const std::string& text) {
  // Form feed is not in this set, so text holding only a form feed counts as non-blank.
  // trimWhitespace uses the same five characters.
  return text.find_first_not_of(" \t\n\r\v") != std::string::npos;
}

bool containsDoubleQuote(const std::string& text) {
  return text.find('"') != std::string::npos;
}

bool isIdentifier(const std::string& text) {
  if (text.empty()) return false;
  // The first byte has a stricter rule than the rest, as a digit may not come first: "_a1" passes
  // and "1a" does not.
  if (!isAsciiLetter(text[0]) && text[0] != '_') return false;
  for (char c : text) {
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_') return false;
  }
  return true;
}

bool isAllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!isAsciiDigit(c)) return false;
  }
  return true;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  // Without this test the subtraction below would wrap round for a suffix longer than the text. An
  // empty suffix matches any text.
  if (suffix.size() > text.size()) return false;
  return text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// ---------------------------------------------------------------------------
// Character edits.

void replaceChar(std::string& text, char from, char to) {
  if (from == to) return;
  for (char& c : text) {
    if (c == from) c = to;
  }
}

void underscoresToBlanks(std::string& text) { replaceChar(text, '_', ' '); }
void blanksToUnderscores(std::string& text) { replaceChar(text, ' ', '_'); }

// Reverses bytes, not characters, so a multi-byte UTF-8 sequence comes out with its bytes in the
// wrong order.
std::string reverseString(const std::string& text) {
  return std::string(text.rbegin(), text.rend());
}

std::string removeChar(const std::string& text, char c) {
  std::string result;
  result.reserve(text.size());
  for (char x : text) {
    if (x != c) result += x;
  }
  return result;
}

// Here set is a list of single bytes to drop, not a substring to look for.
std::string removeChars(const std::string& text, const std::string& set) {
  std::string result;
  result.reserve(text.size());
  for (char x : text) {
    if (set.find(x) == std::string::npos) result += x;
  }
  return result;
}

std::string removePunctuation(const std::string& text) {
  return removeChars(text, "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
}

// ---------------------------------------------------------------------------
// Splitting.

void splitString(const std::string& text, const std::string& delimiters,
                 std::list<std::string>& pieces) {
  std::size_t start = text.find_first_not_of(delimiters);
  // Text that is empty or made only of delimiters is returned as one piece, unchanged, so the
  // caller gets at least one piece from each call.
  if (start == std::string::npos) {
    pieces.push_back(text);
    return;
  }
  // Runs of delimiters count as one, and those at either end add nothing: ",a,,b," split at ","
  // gives "a" and "b". Pieces are appended, so whatever the list already holds stays.
  while (start != std::string::npos) {
    std::size_t end = text.find_first_of(delimiters, start);
    if (end == std::string::npos) {
      pieces.push_back(text.substr(start));
      return;
    }
    pieces.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(delimiters, end);
  }
}

void splitStringToVector(const std::string& text, const std::string& delimiters,
                         std::vector<std::string>& pieces) {
  // The pieces go through a temporary list and then replace the vector's contents, whereas
  // splitString appends to its list.
  std::list<std::string> l;
  splitString(text, delimiters, l);
  pieces.assign(l.begin(), l.end());
}

void splitStringBySeparator(const std::string& text, const std::string& separator,
                            std::list<std::string>& pieces) {
  // An empty separator would match everywhere without advancing; the text
  // is then one piece.
  if (separator.empty() || text.size() < separator.size() ||
      text.find(separator) == std::string::npos) {
    pieces.push_back(text);
    return;
  }
  std::size_t begin = 0;
  // One leading separator is skipped without an empty piece. Later neighbours do yield one:
  // ",a,,b," split at "," gives "a", "" and "b".
  if (text.compare(0, separator.size(), separator) == 0) begin = separator.size();
  for (;;) {
    const std::size_t at = text.find(separator, begin);
    if (at == std::string::npos) {
      pieces.push_back(text.substr(begin));
      return;
    }
    pieces.push_back(text.substr(begin, at - begin));
    begin = at + separator.size();
    // A separator at the very end closes the last piece and adds no empty one after it.
    if (begin == text.size()) return;
  }
}

void splitStringBySeparatorToVector(const std::string& text,
                                    const std::string& separator,
                                    std::vector<std::string>& pieces) {
  std::list<std::string> l;
  splitStringBySeparator(text, separator, l);
  pieces.assign(l.begin(), l.end());
}

// Cuts at the first occurrence. Text without the separator comes back whole, and an empty
// separator is found at 0, which gives an empty string.
std::string substringBefore(const std::string& text, const std::string& separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string::npos) return text;
  return text.substr(0, at);
}

// ---------------------------------------------------------------------------
// Replacing, trimming, indentation.

std::string replaceSubstring(const std::string& text, const std::string& search,
                             const std::string& replacement) {
  // An empty search string would be found at every position without moving on, so the loop below
  // would not end.
  if (search.empty() || search.size() > text.size()) return text;
  std::size_t at = text.find(search);
  if (at == std::string::npos) return text;
  std::string result;
  result.reserve(text.size());
  std::size_t from = 0;
  while (at != std::string::npos) {
    result.append(text, from, at - from);
    result += replacement;
    // The search resumes behind the match in the original text, so inserted text is never searched
    // again. Replacing "a" by "aa" in "aaa" ends with six letters, and matches do not overlap.
    from = at + search.size();
    at = text.find(search, from);
  }
  result.append(text, from, std::string::npos);
  return result;
}

std::string trimChars(const std::string& text, const std::string& set) {
  const std::size_t first = text.find_first_not_of(set);
  // Past this point at least one byte lies outside the set, so find_last_not_of succeeds and last
  // is not before first.
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(set);
  return text.substr(first, last - first + 1);
}

std::string trimWhitespace(const std::string& text) {
  if (text.empty()) return text;
  return trimChars(text, "\t\n\v\r ");
}

// Writes three blanks per level. A null stream or a level of zero or less writes nothing.
void printIndent(std::ostream* stream, int level) {
  if (stream == nullptr || level <= 0) return;
  for (int i = 0; i < level; ++i) *stream << "   ";
}
