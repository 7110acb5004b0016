/*
 * Fixes the exact behaviour of the string helpers: case folding, comparison, conversion of numbers
 * and booleans, padding, character classes, splitting, replacing, trimming and indentation.
 * Several tests run a local table through one function, or through two that must agree, such as
 * the list and vector forms of a split. The expectations treat edge cases as contracts: what empty
 * input gives, where a number stops, wraps or saturates, and whether an output argument is
 * replaced or appended to. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "string_func.h"

namespace {

// splitString() appends, so the list starts empty. The copy to a vector lets a whole result be
// compared with the expected pieces at once.
std::vector<std::string> splitAll(const std::string& text, const std::string& delims) {
  std::list<std::string> l;
  splitString(text, delims, l);
  return std::vector<std::string>(l.begin(), l.end());
}

// The separator counts as one whole text, where splitAll() treats each byte of its second argument
// as a delimiter.
std::vector<std::string> splitSep(const std::string& text, const std::string& sep) {
  std::list<std::string> l;
  splitStringBySeparator(text, sep, l);
  return std::vector<std::string>(l.begin(), l.end());
}

using V = std::vector<std::string>;

TEST(StringFunc, CaseFoldingTouchesAsciiLettersOnly) {
  // Starts non-empty because the result must replace the old text, not follow it.
  std::string out = "old";
  // '[' follows 'Z', '`' precedes 'a' and '{' follows 'z', so a range test that is off by one
  // would change them. 0xE9 would change under Latin-1 folding.
  toUpper("abz\xe9[`{AZ09", out);
  EXPECT_EQ(out, "ABZ\xe9[`{AZ09");
  toLower("ABZ\xc9@[Az", out);
  EXPECT_EQ(out, "abz\xc9@[az");
  std::string s = "MiXeD";
  toLowerInPlace(s);
  EXPECT_EQ(s, "mixed");
  // The output may be the input itself.
  toUpper(s, s);
  EXPECT_EQ(s, "MIXED");
}

TEST(StringFunc, Comparisons) {
  // The results are matched as exact values, so both functions must return -1, 0 or 1 and not just
  // any negative or positive number.
  struct Case { const char* a; const char* b; int noCase; int plain; };
  const Case cases[] = {
      {"ABC", "abc", 0, -1},
      {"ac", "acd", -1, -1},
      {"c", "A", 1, 1},
      {"", "", 0, 0},
      {"", "a", -1, -1},
      {"b", "", 1, 1},
      // 0xE9 is below every ASCII byte as a signed char, above as unsigned.
      {"ab\xe9", "aby", -1, 1},
      {"[", "a", -1, -1},  // '[' (0x5B) < 'a' after folding
      {"[", "A", -1, 1},   // ... but above 'A' as plain bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compareNoCase(c.a, c.b), c.noCase) << c.a << " vs " << c.b;
    EXPECT_EQ(compareStrings(c.a, c.b), c.plain) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign, and equal texts must stay at 0.
    EXPECT_EQ(compareNoCase(c.b, c.a), -c.noCase);
    EXPECT_EQ(compareStrings(c.b, c.a), -c.plain);
  }
  // Embedded NUL bytes take part in the comparison.
  EXPECT_EQ(compareStrings(std::string("a\0b", 3), std::string("a\0c", 3)), -1);
}

// There are two separate spellings, 1/0 and true/false. Each reader wants its own true form
// exactly; the other texts tried here count as false and raise no error.
TEST(StringFunc, Booleans) {
  EXPECT_EQ(boolToString(true), "1");
  EXPECT_EQ(boolToString(false), "0");
  EXPECT_TRUE(stringToBool("1"));
  EXPECT_FALSE(stringToBool("true"));
  EXPECT_FALSE(stringToBool("1 "));
  EXPECT_EQ(boolToAlphaString(true), "true");
  EXPECT_EQ(boolToAlphaString(false), "false");
  EXPECT_TRUE(alphaStringToBool("true"));
  EXPECT_FALSE(alphaStringToBool("1"));
  EXPECT_FALSE(alphaStringToBool("TRUE"));
}

TEST(StringFunc, IntegersToTextAgreeWithStreamFormatting) {
  // The values sit where the number of digits or the sign changes. LONG_MIN has no positive
  // counterpart, so a conversion that simply negates its argument would overflow on it.
  const long longs[] = {0, 1, -1, 9, -9, 10, -10, 99, -100, 1234567890123L, LONG_MAX, LONG_MIN};
  for (long v : longs) {
    std::ostringstream os;
    os << v;
    EXPECT_EQ(longToString(v), os.str());
    EXPECT_EQ(int64ToString(v), os.str());
  }
  // This text holds only where long has 64 bits.
  EXPECT_EQ(longToString(LONG_MIN), "-9223372036854775808");
  const int ints[] = {0, 7, -7, 10, -10, 2147483647, INT_MIN, -123456};
  for (int v : ints) {
    const std::string expected = std::to_string(v);
    EXPECT_EQ(intToString(v), expected);
    EXPECT_EQ(int32ToString(v), expected);
    EXPECT_EQ(integerToString(v), expected);
    EXPECT_EQ(monadToString(v), expected);
  }
  EXPECT_EQ(intToString(INT_MIN), "-2147483648");
  EXPECT_EQ(uintToString(4294967295u), "4294967295");
  EXPECT_EQ(uintToString(0), "0");
  // Zero is the nil ID_D and gets a word of its own, which stringToIdD() reads back as 0. Negative
  // ids print as ordinary numbers.
  EXPECT_EQ(idDToString(0), "nil");
  EXPECT_EQ(idDToString(-3), "-3");
  EXPECT_EQ(idDToString(42), "42");
}

TEST(StringFunc, DoubleToString) {
  EXPECT_EQ(doubleToString(2.5), "2.500000");
  EXPECT_EQ(doubleToString(-0.125), "-0.125000");
  const std::string big = doubleToString(1e300);
  // In full, 1e300 takes 301 digits, a point and six decimals, 308 characters. The result is held
  // to 59, so a very large value comes back cut.
  EXPECT_EQ(big.size(), 59u);
  EXPECT_EQ(big.substr(0, 2), "10");
}

TEST(StringFunc, PadSpecifications) {
  // None of the specs below gives these values, so an output that parsePadSpec() left unset would
  // show.
  char pad = 'z';
  int width = 99;
  parsePadSpec("", pad, width);
  EXPECT_EQ(pad, '@');
  EXPECT_EQ(width, -1);
  parsePadSpec("x", pad, width);
  EXPECT_EQ(pad, 'x');
  EXPECT_EQ(width, -1);
  // The first character is the pad whatever it is, so this blank is not skipped as white space;
  // the rest is the width.
  parsePadSpec(" 12", pad, width);
  EXPECT_EQ(pad, ' ');
  EXPECT_EQ(width, 12);

  struct Case { long v; const char* spec; const char* expected; };
  // The width is a minimum: "05" brings 42 to five characters, and 12345 under "03" is not cut.
  // The sign is part of the padded text, so -5 under "08" becomes six zeros followed by -5.
  const Case cases[] = {
      {-5, "08", "000000-5"}, {42, "05", "00042"}, {42, "x", "42"}, {42, "", "42"},
      {12345, "03", "12345"}, {7, "*0", "7"},      {7, "_2", "_7"},
  };
  for (const Case& c : cases) EXPECT_EQ(longToPaddedString(c.v, c.spec), c.expected) << c.spec;
  // The largest 64-bit unsigned value has 20 digits and so gets five zeros. Passed through a
  // signed long it would turn into -1.
  EXPECT_EQ(longToPaddedString(18446744073709551615UL, "025"), "0000018446744073709551615");
}

TEST(StringFunc, DecimalReading) {
  struct Case { const char* text; long expected; };
  // Blanks, tabs and line ends are skipped, then one sign is taken, then digits up to the first
  // other character. Whatever breaks this before the first digit gives 0, so a failure looks the
  // same as a real zero. Vertical tab and form feed are not skipped, unlike in strtol.
  const Case cases[] = {
      {"  -42xyz", -42}, {"\t+7", 7},   {"- 5", 0},  {"", 0},     {"-", 0},
      {"+", 0},          {"12abc", 12}, {"\v5", 0},  {"\f5", 0},  {"\r\n 9", 9},
      {"--1", 0},        {"+-1", 0},    {"007", 7},  {"9223372036854775807", LONG_MAX},
      {"-9223372036854775808", LONG_MIN},
      {"18446744073709551617", 1},  // wraps modulo 2^64
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stringToLong(c.text), c.expected) << "'" << c.text << "'";
    EXPECT_EQ(stringToLongLong(c.text), c.expected) << "'" << c.text << "'";
  }
  // The value is reduced to 32 bits: -1 becomes 2^32 - 1, and 2^32 becomes 0. In the signed form
  // 2^31 wraps to INT_MIN.
  EXPECT_EQ(stringToUInt("-1"), 4294967295u);
  EXPECT_EQ(stringToUInt("4294967296"), 0u);
  EXPECT_EQ(stringToInt("2147483648"), INT_MIN);
  EXPECT_EQ(stringToInt("-2147483648"), INT_MIN);
  EXPECT_EQ(stringToInt(" 17 "), 17);

  EXPECT_EQ(stringToInt64(" -12x"), -12);
  EXPECT_EQ(stringToInt64("99999999999999999999"), LLONG_MAX);  // strtoll saturates
  EXPECT_EQ(stringToIdD("nil"), 0);
  EXPECT_EQ(stringToIdD("12"), 12);
  EXPECT_EQ(stringToIdD("NIL"), 0);
}

TEST(StringFunc, Hexadecimal) {
  EXPECT_EQ(hexToLong("ff"), 255);
  EXPECT_EQ(hexToLong("FF"), 255);
  EXPECT_EQ(hexToLong("00ff"), 255);
  // A character that is no hex digit still takes up a place, worth 0 here: 1 * 16 + 0 = 16, not 1.
  // isHexString() is what rejects such text, as it does for the x in "0x1".
  EXPECT_EQ(hexToLong("1g"), 16);
  EXPECT_EQ(hexToLong(""), 0);
  // Sixteen f digits set all 64 bits, which a signed long reads as -1.
  EXPECT_EQ(hexToLong("ffffffffffffffff"), -1);
  EXPECT_EQ(hexToLong("10000000000000001"), 1);  // modulo 2^64
  EXPECT_EQ(uintToHexString(0), "00000000");
  EXPECT_EQ(uintToHexString(255), "000000ff");
  EXPECT_EQ(uintToHexString(0xDEADBEEF), "deadbeef");
  for (unsigned v : {0u, 1u, 0xABCDEFu, 0xFFFFFFFFu}) {
    // The cast avoids comparing signed with unsigned. Eight hex digits always fit in a 64-bit
    // long, so 0xFFFFFFFF comes back as 4294967295 and not as -1.
    EXPECT_EQ(static_cast<unsigned long>(hexToLong(uintToHexString(v))), v);
  }
  EXPECT_TRUE(isHexString("09afAF"));
  EXPECT_FALSE(isHexString(""));
  EXPECT_FALSE(isHexString("0x1"));
}

TEST(StringFunc, Tests) {
  EXPECT_FALSE(containsNonWhitespace(""));
  EXPECT_FALSE(containsNonWhitespace(" \t\n\r\v"));
  // A form feed counts as content, though the other blanks do not. trimWhitespace() draws the same
  // line.
  EXPECT_TRUE(containsNonWhitespace("\f"));
  EXPECT_TRUE(containsNonWhitespace(" x "));
  EXPECT_TRUE(containsDoubleQuote("a\"b"));
  EXPECT_FALSE(containsDoubleQuote("a'b"));
  EXPECT_TRUE(isIdentifier("_x9"));
  EXPECT_TRUE(isIdentifier("Abc"));
  EXPECT_FALSE(isIdentifier("9x"));
  EXPECT_FALSE(isIdentifier(""));
  EXPECT_FALSE(isIdentifier("a-b"));
  EXPECT_FALSE(isIdentifier("caf\xc3\xa9"));
  EXPECT_TRUE(isAllDigits("0123"));
  // isAllDigits(), isIdentifier() and isHexString() all refuse empty text, so a caller needs no
  // length check of its own.
  EXPECT_FALSE(isAllDigits(""));
  EXPECT_FALSE(isAllDigits("12a"));
  EXPECT_TRUE(endsWith("abc", ""));
  EXPECT_TRUE(endsWith("", ""));
  EXPECT_TRUE(endsWith("abc", "bc"));
  // A suffix longer than the text must give false without reading before its start.
  EXPECT_FALSE(endsWith("bc", "abc"));
  EXPECT_FALSE(endsWith("abc", "ab"));
}

TEST(StringFunc, CharacterEdits) {
  std::string s = "a_b_c";
  replaceChar(s, '_', '-');
  EXPECT_EQ(s, "a-b-c");
  replaceChar(s, '-', '-');
  EXPECT_EQ(s, "a-b-c");
  s = "a_b c";
  underscoresToBlanks(s);
  EXPECT_EQ(s, "a b c");
  blanksToUnderscores(s);
  EXPECT_EQ(s, "a_b_c");
  EXPECT_EQ(reverseString("abc"), "cba");
  EXPECT_EQ(reverseString(""), "");
  EXPECT_EQ(removeChar("banana", 'a'), "bnn");
  // The second argument is a set of bytes, not a word: each l and each o goes, wherever it stands.
  EXPECT_EQ(removeChars("hello, world", "lo"), "he, wrd");
  EXPECT_EQ(removeChars("abc", ""), "abc");

  // Every printable ASCII character but letters, digits and the blank goes.
  std::string printable;
  for (int c = 0x20; c < 0x7F; ++c) printable += static_cast<char>(c);
  // 0xE9 and the tab lie outside printable ASCII and must survive.
  const std::string kept = removePunctuation(printable + "\xe9\t");
  EXPECT_EQ(kept,
            " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\xe9\t");
  // There are 95 printable characters; 52 letters, 10 digits and the blank stay, which leaves 32
  // removed. The 2 counts the extra bytes added to the input.
  EXPECT_EQ(printable.size() + 2 - kept.size(), 32u);
}

TEST(StringFunc, SplitAtDelimiterBytes) {
  struct Case { const char* text; const char* delims; V pieces; };
  // Leading, trailing and repeated delimiters produce no empty pieces. A text without any piece
  // comes back whole as a single entry, so ",," yields itself and empty text yields one empty
  // string.
  const std::vector<Case> cases = {
      {"", ",", {""}},
      {",,", ",", {",,"}},
      {"a,c,,d,", ",", {"a", "c", "d"}},
      {" a  c ", " ", {"a", "c"}},
      {"acd", "", {"acd"}},
      {"a;b,c", ",;", {"a", "b", "c"}},
      {"abc", ",", {"abc"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitAll(c.text, c.delims), c.pieces) << "'" << c.text << "'";
    // Holds more entries than any row yields, so leftovers would show: the vector form replaces
    // its contents.
    std::vector<std::string> v = {"stale", "entries", "here", "and", "more", "yet"};
    splitStringToVector(c.text, c.delims, v);
    EXPECT_EQ(v, c.pieces);
  }
  // The list form appends.
  std::list<std::string> l = {"x"};
  splitString("a b", " ", l);
  EXPECT_EQ(V(l.begin(), l.end()), (V{"x", "a", "b"}));
}

TEST(StringFunc, SplitAtSeparatorText) {
  struct Case { const char* text; const char* sep; V pieces; };
  // An empty piece between two separators is kept here, while one at the start or the end is
  // dropped. Each row still yields at least one piece, even "::" alone.
  const std::vector<Case> cases = {
      {"a::c::d", "::", {"a", "c", "d"}},
      {"::a::c::", "::", {"a", "c"}},
      {"a::::c", "::", {"a", "", "c"}},
      {"::", "::", {""}},
      {"acd", "::", {"acd"}},
      {"a::c", "::", {"a", "c"}},
      {"a", "::", {"a"}},
      {"", "::", {""}},
      {"x", "xyz", {"x"}},
      // An empty separator ends and yields the whole text.
      {"abc", "", {"abc"}},
      {"", "", {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitSep(c.text, c.sep), c.pieces) << "'" << c.text << "' by '" << c.sep << "'";
    std::vector<std::string> v = {"stale"};
    splitStringBySeparatorToVector(c.text, c.sep, v);
    EXPECT_EQ(v, c.pieces);
  }
}

TEST(StringFunc, SubstringBefore) {
  EXPECT_EQ(substringBefore("key=value", "="), "key");
  EXPECT_EQ(substringBefore("=x", "="), "");
  // Without the separator the whole text comes back, so the result alone does not tell whether it
  // was found. An empty separator counts as found at the start and leaves nothing before it.
  EXPECT_EQ(substringBefore("acd", "="), "acd");
  EXPECT_EQ(substringBefore("acd", ""), "");
  EXPECT_EQ(substringBefore("a::b::c", "::"), "a");
}

TEST(StringFunc, ReplaceSubstring) {
  struct Case { const char* text; const char* search; const char* repl; const char* expected; };
  // Matches are taken from the left without overlap, so "aaa" with "aa" replaced by "c" gives
  // "ca". Inserted text is not searched again; otherwise replacing "a" by "aa" would never end. An
  // empty search text changes nothing.
  const Case cases[] = {
      {"abc", "", "x", "abc"},     {"acac", "ac", "", ""},     {"ac", "ac", "xyz", "xyz"},
      {"aaa", "aa", "c", "ca"},    {"aa", "a", "aa", "aaaa"},  {"a", "abc", "x", "a"},
      {"hello", "z", "y", "hello"}, {"a.b.c", ".", "::", "a::b::c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replaceSubstring(c.text, c.search, c.repl), c.expected) << c.text;
  }
}

TEST(StringFunc, Trimming) {
  EXPECT_EQ(trimWhitespace(" \tx \r\n"), "x");
  EXPECT_EQ(trimWhitespace("\fx "), "\fx");
  EXPECT_EQ(trimWhitespace("\v a b \v"), "a b");
  EXPECT_EQ(trimWhitespace(" \t\n"), "");
  EXPECT_EQ(trimWhitespace(""), "");
  // The second argument is a set of characters taken off both ends only, so the inner dash stays.
  EXPECT_EQ(trimChars("--a-c--", "-"), "a-c");
  EXPECT_EQ(trimChars("----", "-"), "");
  EXPECT_EQ(trimChars("abc", ""), "abc");
}

TEST(StringFunc, PrintIndent) {
  std::ostringstream os;
  printIndent(&os, 2);
  // One level is three blanks. The stream keeps its text, so the same six blanks below prove that
  // zero and negative levels write nothing.
  EXPECT_EQ(os.str(), "      ");
  printIndent(&os, 0);
  printIndent(&os, -3);
  EXPECT_EQ(os.str(), "      ");
  printIndent(nullptr, 5);  // must not crash
}

}  // namespace
