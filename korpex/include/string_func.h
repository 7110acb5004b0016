// Free functions over byte strings used throughout the engine.
//
// Texts are byte strings with no assumed encoding: only A-Z/a-z are letters,
// only 0-9 are digits, and bytes 0x80-0xFF are never letters, digits or white
// space. Every function is stateless and accepts every input, including the
// empty text. Only backendKindToString throws.
#ifndef STRING_FUNC_H
#define STRING_FUNC_H

#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <vector>

class IntegerList;

// ---------------------------------------------------------------------------
// Letter case and comparison (ASCII letters only).

void toUpper(const std::string& in, std::string& out);
void toLower(const std::string& in, std::string& out);
void toLowerInPlace(std::string& text);
// The same as toLower, as a value.
std::string lowerCased(const std::string& in);

// -1, 0 or 1. compareNoCase folds A-Z to a-z and compares bytes as signed
// chars (so 0x80-0xFF sort before ASCII); compareStrings compares unsigned.
// A text that is a prefix of the other is the smaller.
int compareNoCase(const std::string& first, const std::string& second);
int compareStrings(const std::string& first, const std::string& second);

// ---------------------------------------------------------------------------
// Booleans.

std::string boolToString(bool b);                  // "1" / "0"
bool stringToBool(const std::string& text);        // true only for "1"
std::string boolToAlphaString(bool b);             // "true" / "false"
bool alphaStringToBool(const std::string& text);   // true only for "true"

// ---------------------------------------------------------------------------
// Integers to decimal text. One algorithm; callers pick the member by the
// meaning of the number. The most negative value of each type converts.

std::string longToString(long value);
std::string int64ToString(std::int64_t value);
std::string intToString(int value);
std::string int32ToString(std::int32_t value);
std::string integerToString(int value);
std::string monadToString(int value);
std::string uintToString(unsigned int value);
std::string idDToString(int value);  // the id_d 0 (NIL) gives "nil"

// snprintf "%lf", cut to at most 59 characters.
std::string doubleToString(double value);

// A pad format is a pad character followed by a decimal width;
// padChar starts as '@' and width as -1.
void parsePadSpec(const std::string& spec, char& padChar, int& width);
// The decimal text with pad characters in front (before any minus sign)
// up to the format's width: (-5, "08") gives "000000-5".
std::string longToPaddedString(long value, const std::string& spec);
std::string longToPaddedString(unsigned long value, const std::string& spec);
inline std::string longToPaddedString(int value, const std::string& spec) {
  return longToPaddedString(static_cast<long>(value), spec);
}

// ---------------------------------------------------------------------------
// Decimal text to integers: leading tab/LF/CR/blank skipped, one optional
// sign, digits up to the first non-digit. No digits give 0. Overflow wraps
// modulo 2^64 (2^32 for the 32-bit members): stringToUInt("-1") is 4294967295.

long stringToLong(const std::string& text);
long long stringToLongLong(const std::string& text);
int stringToInt(const std::string& text);
unsigned int stringToUInt(const std::string& text);

// strtoll with base 10.
std::int64_t stringToInt64(const std::string& text);
// 0 for exactly "nil", otherwise as stringToInt64.
long stringToIdD(const std::string& text);

// ---------------------------------------------------------------------------
// Hexadecimal.

// Every byte is one digit; bytes outside 0-9a-fA-F count as 0 ("1g" is 16).
long hexToLong(const std::string& text);
// Exactly eight lower-case digits: 255 gives "000000ff".
std::string uintToHexString(unsigned int value);
bool isHexString(const std::string& text);

// ---------------------------------------------------------------------------
// Tests.

bool containsNonWhitespace(const std::string& text);
bool containsDoubleQuote(const std::string& text);
bool isIdentifier(const std::string& text);
bool isAllDigits(const std::string& text);
bool endsWith(const std::string& text, const std::string& suffix);

// ---------------------------------------------------------------------------
// Character edits.

void replaceChar(std::string& text, char from, char to);
void underscoresToBlanks(std::string& text);
void blanksToUnderscores(std::string& text);
std::string reverseString(const std::string& text);
std::string removeChar(const std::string& text, char c);
std::string removeChars(const std::string& text, const std::string& set);
// Removes the 32 printable ASCII characters that are neither letters, digits
// nor the blank.
std::string removePunctuation(const std::string& text);

// ---------------------------------------------------------------------------
// Splitting. The list forms append to `pieces`; the vector forms make
// `pieces` hold exactly the pieces.

// Maximal runs of bytes not in `delimiters`. A text that is empty or made of
// delimiters only is appended whole as the one piece.
void splitString(const std::string& text, const std::string& delimiters,
                 std::list<std::string>& pieces);
void splitStringToVector(const std::string& text, const std::string& delimiters,
                         std::vector<std::string>& pieces);
// Pieces between occurrences of `separator`; a leading or trailing separator
// gives no empty piece. An empty separator yields the whole text.
void splitStringBySeparator(const std::string& text, const std::string& separator,
                            std::list<std::string>& pieces);
void splitStringBySeparatorToVector(const std::string& text,
                                    const std::string& separator,
                                    std::vector<std::string>& pieces);
std::string substringBefore(const std::string& text, const std::string& separator);

// ---------------------------------------------------------------------------
// Replacing, trimming, indentation.

// Non-overlapping, left to right; replaced text is not scanned again.
std::string replaceSubstring(const std::string& text, const std::string& search,
                             const std::string& replacement);
std::string trimChars(const std::string& text, const std::string& set);
// Trims tab, LF, VT, CR and blank (not form feed).
std::string trimWhitespace(const std::string& text);
// Three blanks per level; nothing for a null stream or a level <= 0.
void printIndent(std::ostream* stream, int level);

// ---------------------------------------------------------------------------
// Character sets and backend names.

// The engine's character-set codes. Fixed underlying type: callers may hold
// any int in it (codes outside 0-15 are refused, not undefined).
enum eCharsets : int {
  kCSASCII = 0,
  kCSISO_8859_1 = 1,
  kCSISO_8859_8 = 2,
  kCSUTF8 = 3,
  kCSISO_8859_2 = 4,
  kCSISO_8859_3 = 5,
  kCSISO_8859_4 = 6,
  kCSISO_8859_5 = 7,
  kCSISO_8859_6 = 8,
  kCSISO_8859_7 = 9,
  kCSISO_8859_9 = 10,
  kCSISO_8859_10 = 11,
  kCSISO_8859_13 = 12,
  kCSISO_8859_14 = 13,
  kCSISO_8859_15 = 14,
  kCSISO_8859_16 = 15
};

// The backend codes of the database object.
enum eBackendKind : int {
  kBackendNone = 0,
  kPostgreSQL = 1,
  kMySQL = 2,
  kSQLite2 = 3,
  kSQLite3 = 4,
  kZRT = 5,
  kZRT2 = 6
};

// Names are matched whole, A-Z folded; on failure the out argument is untouched.
bool stringToCharset(const std::string& name, eCharsets& charset);
// False and an empty name for codes outside 0-15.
bool charsetToString(eCharsets charset, std::string& name);
// Throws KorpexException "Unknown backend." for codes without a name (3 too).
std::string backendKindToString(eBackendKind kind);
bool stringToBackendKind(const std::string& text, eBackendKind& kind);

// ---------------------------------------------------------------------------
// Escapes and encodings.

// Body of a C string literal: bytes < 0x20 and >= 0x80 as "\xhh", '"' and
// '\' escaped with a backslash, nothing else touched. No surrounding quotes.
std::string escapeCStringLiteral(const std::string& text);
// Resolves C-style escapes; unescapeCString(escapeCStringLiteral(s)) == s.
std::string unescapeCString(const std::string& text);
// White space, '%' and bytes >= 0x80 as "%hh" (lower-case digits).
std::string percentEscape(const std::string& text);

// `out` becomes the UTF-8 bytes of the code point (no validity check; a
// negative code point gives its low 8 bits as one byte).
void codePointToUTF8(long codePoint, std::string& out);
// Decodes the character at `pos` (reading no further than `length`, nor past
// the text's end) and moves `pos` past it. Invalid forms give U+FFFD; 0 when
// `pos` is already at the end.
std::uint32_t decodeUTF8Char(const std::string& text, std::uint64_t length,
                             std::uint64_t& pos);
// Appends "\u" and 4, 5 or 6 lower-case hex digits.
void appendUnicodeEscape(std::string& out, std::uint32_t codePoint);
// ASCII copied, every other character as its "\u" escape.
std::string escapeNonASCIIAsUnicode(const std::string& text);

// Compact base-128 form of numbers below 2^35: digit bytes 0x30-0xAF, most
// significant first; 0 is "0". Higher bits are ignored.
std::string uintToCompactString(std::uint64_t value);
void compactStringToUint(const std::string& text, std::uint64_t& value);
// " n1 n2 ... " with compact numbers; the empty list is two blanks.
void integerListToCompactString(const IntegerList& list, std::string& out);
// Appends the numbers of a compact list text to `list`.
void compactStringToIntegerList(const std::string& text, IntegerList& list);

// An identifier made from the text that is not one of MQL's reserved words:
// non-identifier bytes become '_', and a leading digit or a reserved word
// (any letter case) gets '_' in front.
std::string makeSafeIdentifier(const std::string& text);

#endif  // STRING_FUNC_H
