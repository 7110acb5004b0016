/*
 * Pins down the text conversions of string_func.h with literal expectations: escaping and
 * unescaping, UTF-8 encoding and decoding, the compact form of numbers and integer lists, and safe
 * identifiers. Small tables cover edge cases, while seeded random loops send values out and back
 * through a pair of functions. UTF-8 is also compared with Python, through temporary files and a
 * child process, so that test needs python3 on the path. Several expectations fix lenient results
 * for malformed input, which callers can observe, so changing one changes behaviour and not just a
 * test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "string_func.h"
#include "string_list.h"

namespace {

// Takes ints because a byte such as 0xE2 in a braced list of char would be a narrowing error where
// char is signed. Appending one by one also keeps zero bytes.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// Copies the list through its iterator so that gtest can compare and print it as a vector.
std::vector<long> toVector(const IntegerList& list) {
  std::vector<long> v;
  IntegerListConstIterator it = list.const_iterator();
  while (it.hasNext()) v.push_back(it.next());
  return v;
}

TEST(Escapes, CStringLiteral) {
  // Quote and backslash get a backslash in front, but a newline becomes the hex form \x0a, not \n.
  EXPECT_EQ(escapeCStringLiteral("\"\\\n"), "\\\"\\\\\\x0a");
  EXPECT_EQ(unescapeCString("\\\"\\\\\\x0a"), "\"\\\n");
  // 0xe9 is escaped while 0x7f passes through, so the upper limit for plain output is 0x7f
  // inclusive.
  EXPECT_EQ(escapeCStringLiteral("caf\xe9\x7f"), "caf\\xe9\x7f");
  // The explicit length 3 keeps the zero byte inside the string; without it the text would end
  // after "a".
  EXPECT_EQ(escapeCStringLiteral(std::string("a\0b", 3)), "a\\x00b");
  EXPECT_EQ(escapeCStringLiteral("it's ok?"), "it's ok?");
}

// An octal escape needs three digits and a hex escape two; otherwise the backslash is dropped and
// the rest stays, as "\7" gives "7" and "\x4g" gives "x4g". "\400" would be 256, too big for a
// byte, and is treated the same way. In "\118" the 8 adds nothing: 64 + 8 = 72, which is 'H'. A
// backslash at the very end is kept.
TEST(Escapes, UnescapeTable) {
  struct Case { std::string in; std::string out; };
  const std::vector<Case> cases = {
      {"\\101", "A"},        {"x\\101", "xA"},   {"\\x41", "A"},      {"\\x41z", "Az"},
      {"\\118", "H"},        {"\\x4g", "x4g"},   {"\\x4", "x4"},      {"abc\\", "abc\\"},
      {"\\q", "q"},          {"\\7", "7"},       {"\\0", "0"},        {"\\01", "01"},
      {"\\400", "400"},      {"\\\"", "\""},     {"\\'", "'"},        {"\\?", "?"},
      {"\\\\", "\\"},        {"\\a\\b\\f\\n\\r\\t\\v", "\x07\x08\x0c\x0a\x0d\x09\x0b"},
      {"\\377", "\xff"},     {"\\000", std::string(1, '\0')},  {"\\xFf", "\xff"},
      {"\\", "\\"},          {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(unescapeCString(c.in), c.out) << c.in;
}

TEST(Escapes, CStringRoundTripOnRandomBytes) {
  // A fixed seed makes a failing string come up again on the next run.
  std::mt19937 rng(20261214);
  std::uniform_int_distribution<int> len(0, 40);
  std::uniform_int_distribution<int> byte(0, 255);
  // Bias towards the bytes that matter: backslash, quote, digits, 'x'.
  const char special[] = "\\\"x0123789afAF?'";
  // sizeof counts the closing NUL and the distribution includes its upper bound, so the last valid
  // index is sizeof minus 2.
  std::uniform_int_distribution<int> pickSpecial(0, sizeof special - 2);
  for (int n = 0; n < 5000; ++n) {
    std::string s;
    const int l = len(rng);
    for (int i = 0; i < l; ++i) {
      // 96 of 256 draws, three in eight, pick a special byte. The other branch draws afresh, so
      // its bytes still span 0 to 255 and not just 96 and up.
      s += (byte(rng) < 96) ? special[pickSpecial(rng)] : static_cast<char>(byte(rng));
    }
    const std::string escaped = escapeCStringLiteral(s);
    for (char c : escaped) {
      // Where char is signed, bytes from 0x80 up would compare as negative, hence the cast before
      // the range test.
      const unsigned char b = static_cast<unsigned char>(c);
      ASSERT_TRUE(b >= 0x20 && b < 0x80) << "unescaped byte in output";
    }
    ASSERT_EQ(unescapeCString(escaped), s);
  }
}

// Whitespace, the percent sign and the byte 0xe9 become % and two lowercase hex digits. Characters
// with a meaning in URLs, such as + & = / ?, stay as they are, so the result is not an encoded
// query value.
TEST(Escapes, PercentEscape) {
  EXPECT_EQ(percentEscape("a c%"), "a%20c%25");
  EXPECT_EQ(percentEscape("\t"), "%09");
  EXPECT_EQ(percentEscape("\n\v\f\r\xe9"), "%0a%0b%0c%0d%e9");
  EXPECT_EQ(percentEscape("a+b&c=d/?"), "a+b&c=d/?");
  EXPECT_EQ(percentEscape(""), "");
}

TEST(Utf8, Encode) {
  // The stale text shows that each call replaces the output string instead of appending to it.
  std::string out = "stale";
  // 0x20AC splits into the bit groups 0x2, 0x02 and 0x2C; with the markers 0xE0, 0x80 and 0x80
  // added they give E2 82 AC.
  codePointToUTF8(0x20AC, out);
  EXPECT_EQ(out, bytes({0xE2, 0x82, 0xAC}));
  codePointToUTF8(0x1F600, out);
  EXPECT_EQ(out, bytes({0xF0, 0x9F, 0x98, 0x80}));
  codePointToUTF8(0x41, out);
  EXPECT_EQ(out, "A");
  // A negative code point is not refused: -1 yields the single byte 0xFF.
  codePointToUTF8(-1, out);
  EXPECT_EQ(out, bytes({0xFF}));
  // 0x7FF is the largest value that fits two bytes, 5 + 6 bits, all set.
  codePointToUTF8(0x7FF, out);
  EXPECT_EQ(out, bytes({0xDF, 0xBF}));
  codePointToUTF8(0xD800, out);  // surrogates are encoded unchecked
  EXPECT_EQ(out, bytes({0xED, 0xA0, 0x80}));
}

// The decoder takes the whole run of continuation bytes after the first byte, whatever length that
// byte announces. For C3 A9 80, the first two bytes give 0xE9, and the third shifts that by six
// bits to 0x3A40. Malformed input yields 0xFFFD but still advances, so a loop over bad text makes
// progress.
TEST(Utf8, DecodeEdgeCases) {
  struct Case { std::string text; std::uint32_t value; std::uint64_t advance; };
  const std::vector<Case> cases = {
      {bytes({0xC3, 0xA9}), 0xE9, 2},
      {bytes({0xC1, 0x81}), 0xFFFD, 2},         // over-long ASCII
      {bytes({0xED, 0xA0, 0x80}), 0xFFFD, 3},   // surrogate
      {bytes({0xEF, 0xBF, 0xBF}), 0xFFFD, 3},   // U+FFFF
      {bytes({0xEF, 0xBF, 0xBE}), 0xFFFD, 3},   // U+FFFE
      {bytes({0x80}), 0xFFFD, 1},               // lone continuation byte
      {bytes({0x80, 0x80, 0x41}), 0xFFFD, 2},   // continuation run, stops at 'A'
      {bytes({0xC3, 0xA9, 0x80}), 0x3A40, 3},   // every continuation byte taken
      {bytes({0xC3}), 0xFFFD, 1},               // truncated: below 0x80
      {bytes({0xC3, 0x41}), 0xFFFD, 1},
      {bytes({0xE0, 0x82, 0xAC}), 0xAC, 3},     // other over-long forms kept
      {bytes({0xF4, 0x90, 0x80, 0x80}), 0x110000, 4},
      {bytes({0xFE, 0x81}), 0xFFFD, 2},
      {bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), 0x200000, 5},
      {"A", 0x41, 1},
  };
  for (const Case& c : cases) {
    // The position is both input and output; starting at 0 makes its final value equal to the
    // number of bytes consumed.
    std::uint64_t pos = 0;
    EXPECT_EQ(decodeUTF8Char(c.text, c.text.size(), pos), c.value) << escapeCStringLiteral(c.text);
    EXPECT_EQ(pos, c.advance) << escapeCStringLiteral(c.text);
  }
  // At the end: 0, position unchanged. Reading never goes past `length`.
  const std::string s = bytes({0xC3, 0xA9});
  std::uint64_t pos = 2;
  // A decoded NUL character also returns 0, so callers must look at the position to tell it from
  // the end of the text.
  EXPECT_EQ(decodeUTF8Char(s, s.size(), pos), 0u);
  EXPECT_EQ(pos, 2u);
  pos = 7;
  EXPECT_EQ(decodeUTF8Char(s, 100, pos), 0u);
  EXPECT_EQ(pos, 7u);
  pos = 0;
  // With length 1 the lead byte is cut off from its continuation byte and counts as truncated.
  EXPECT_EQ(decodeUTF8Char(s, 1, pos), 0xFFFDu);
  EXPECT_EQ(pos, 1u);
  pos = 0;
  EXPECT_EQ(decodeUTF8Char(s, 100, pos), 0xE9u);  // a length beyond the text is clamped
  EXPECT_EQ(pos, 2u);
}

// appendUnicodeEscape appends, pads to at least four lowercase hex digits and writes at most six.
// 0x1234567 therefore loses its top digit and comes out as 234567.
TEST(Utf8, UnicodeEscapes) {
  std::string out = "x";
  appendUnicodeEscape(out, 0x41);
  appendUnicodeEscape(out, 0x10000);
  appendUnicodeEscape(out, 0x10FFFF);
  appendUnicodeEscape(out, 0x1234567);
  EXPECT_EQ(out, "x\\u0041\\u10000\\u10ffff\\u234567");

  // The two bytes C3 A9 are decoded first and give one escape for U+00E9, not one per byte.
  EXPECT_EQ(escapeNonASCIIAsUnicode("caf\xc3\xa9!"), "caf\\u00e9!");
  EXPECT_EQ(escapeNonASCIIAsUnicode("\xe2\x82\xac"), "\\u20ac");
  EXPECT_EQ(escapeNonASCIIAsUnicode("\xf0\x9f\x98\x80"), "\\u1f600");
  // A stray continuation byte decodes to the replacement character, and that is what gets escaped;
  // the original byte cannot be recovered.
  EXPECT_EQ(escapeNonASCIIAsUnicode("a\x80z"), "a\\ufffdz");
  EXPECT_EQ(escapeNonASCIIAsUnicode(std::string("\0\x7f", 2)), std::string("\0\x7f", 2));
}

// Python's codec is the reference for valid code points: encode random code
// points both ways and compare bytes, then decode Python's bytes.
TEST(Utf8, AgreesWithPythonCodec) {
  // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/korpex_utf8_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string base(dir);
  const std::string inPath = base + "/codepoints.txt";
  const std::string outPath = base + "/encoded.txt";
  const std::string scriptPath = base + "/encode.py";

  std::mt19937 rng(42);
  std::uniform_int_distribution<std::uint32_t> anyCp(0, 0x10FFFF);
  // The first and last values of each encoded length, the neighbours of the surrogate range and
  // the two noncharacters come first, so they are tested whatever the random draws give.
  std::vector<std::uint32_t> cps = {0, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD,
                                    0xFFFE, 0xFFFF, 0x10000, 0x10FFFF};
  while (cps.size() < 4000) {
    std::uint32_t cp = anyCp(rng);
    // Spread over the 1- to 4-byte ranges rather than mostly 4-byte ones.
    switch (cps.size() % 4) {
      case 0: cp &= 0x7F; break;
      case 1: cp &= 0x7FF; break;
      case 2: cp &= 0xFFFF; break;
      default: break;
    }
    // The size has not changed, so the next draw uses the same mask again and the four ranges stay
    // evenly filled.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // not encodable in valid UTF-8
    cps.push_back(cp);
  }
  {
    // Both streams live in this inner block so that their destructors flush and close the files
    // before Python opens them.
    std::ofstream in(inPath);
    for (std::uint32_t cp : cps) in << cp << '\n';
    std::ofstream script(scriptPath);
    script << "import sys\n"
              "with open(sys.argv[1]) as f, open(sys.argv[2], 'w') as o:\n"
              "    for line in f:\n"
              "        o.write(chr(int(line)).encode('utf-8').hex() + '\\n')\n";
  }
  const std::string cmd = "python3 '" + scriptPath + "' '" + inPath + "' '" + outPath + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  std::ifstream encoded(outPath);
  std::string hex;
  std::size_t i = 0;
  // Stops at whichever runs out first, the code points or the output lines; the check of i after
  // the loop catches output that is too short.
  for (; i < cps.size() && std::getline(encoded, hex); ++i) {
    std::string pyBytes;
    // Two hex digits make one byte: "c3a9" becomes C3 A9.
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
      pyBytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    }
    std::string ours;
    codePointToUTF8(static_cast<long>(cps[i]), ours);
    ASSERT_EQ(ours, pyBytes) << "code point " << cps[i];

    std::uint64_t pos = 0;
    // U+FFFE and U+FFFF are encoded normally but decode to the replacement character, so these two
    // do not survive a round trip.
    const std::uint32_t expected = (cps[i] == 0xFFFE || cps[i] == 0xFFFF) ? 0xFFFD : cps[i];
    ASSERT_EQ(decodeUTF8Char(pyBytes, pyBytes.size(), pos), expected) << "code point " << cps[i];
    ASSERT_EQ(pos, pyBytes.size());
  }
  EXPECT_EQ(i, cps.size());

  std::remove(inPath.c_str());
  std::remove(outPath.c_str());
  std::remove(scriptPath.c_str());
  // rmdir removes only an empty directory, so the three files have to go first.
  rmdir(dir);
}

// Numbers are written in base 128, most significant digit first, each digit d as the byte 0x30 +
// d. 200 is 1 * 128 + 72, giving '1' and 0x78, which is 'x'. The largest digit, 127, is 0xAF.
TEST(Compact, Numbers) {
  struct Case { std::uint64_t value; std::string text; };
  const std::vector<Case> cases = {
      {0, "0"},     {9, "9"},        {128, "10"},       {200, "1x"},
      {16384, "100"}, {127, bytes({0xAF})}, {80, bytes({0x80})},
      {4294967295u, bytes({0x3F, 0xAF, 0xAF, 0xAF, 0xAF})},
      {(std::uint64_t(1) << 35) - 1, bytes({0xAF, 0xAF, 0xAF, 0xAF, 0xAF})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uintToCompactString(c.value), c.text) << c.value;
    // A nonzero start value shows that the result is overwritten, not added to.
    std::uint64_t back = 12345;
    compactStringToUint(c.text, back);
    EXPECT_EQ(back, c.value);
  }
  // Five digits of 7 bits hold 35 bits, so bit 35 and above are dropped: 2^40 + 5 is written like
  // 5.
  EXPECT_EQ(uintToCompactString(std::uint64_t(1) << 35), "0");  // high bits ignored
  EXPECT_EQ(uintToCompactString((std::uint64_t(1) << 40) + 5), "5");
  std::uint64_t v = 99;
  compactStringToUint("", v);
  EXPECT_EQ(v, 0u);
}

TEST(Compact, RandomRoundTrips) {
  std::mt19937_64 rng(7);
  for (int n = 0; n < 5000; ++n) {
    // The shift runs from 29 to 63, leaving between 35 bits and 1 bit and staying below the width
    // of the type.
    const std::uint64_t value = rng() >> (29 + n % 35);  // below 2^35, all lengths
    const std::string text = uintToCompactString(value);
    ASSERT_GE(text.size(), 1u);
    ASSERT_LE(text.size(), 5u);
    // A space separates the numbers of a list, so it must not occur inside one.
    ASSERT_EQ(text.find(' '), std::string::npos);
    std::uint64_t back = 0;
    compactStringToUint(text, back);
    ASSERT_EQ(back, value);
  }
  for (int n = 0; n < 1000; ++n) {
    IntegerList list;
    std::vector<long> values;
    const int count = n % 12;
    for (int k = 0; k < count; ++k) {
      const long value = static_cast<long>(rng() >> (29 + (n + k) % 35));
      values.push_back(value);
      list.append(value);
    }
    std::string text;
    integerListToCompactString(list, text);
    IntegerList back;
    back.append(-1);  // reading appends
    compactStringToIntegerList(text, back);
    // Matches the -1 already in the target list, so the comparison also proves that old elements
    // stay in front.
    values.insert(values.begin(), -1);
    ASSERT_EQ(toVector(back), values) << escapeCStringLiteral(text);
  }
}

// A list is a space, then its numbers separated by spaces, then a closing space; an empty list is
// two spaces. The writer replaces its output, while the reader appends.
TEST(Compact, IntegerLists) {
  IntegerList empty;
  std::string text = "stale";
  integerListToCompactString(empty, text);
  EXPECT_EQ(text, "  ");
  IntegerList l;
  l.append(1);
  l.append(128);
  integerListToCompactString(l, text);
  EXPECT_EQ(text, " 1 10 ");

  IntegerList back;
  compactStringToIntegerList(" 1 10 ", back);
  EXPECT_EQ(toVector(back), (std::vector<long>{1, 128}));
  IntegerList none;
  compactStringToIntegerList("", none);
  compactStringToIntegerList("  ", none);
  EXPECT_TRUE(none.isEmpty());
  // Malformed texts: defined, and reading stays inside the text.
  IntegerList odd;
  compactStringToIntegerList(" ", odd);
  EXPECT_TRUE(odd.isEmpty());
  compactStringToIntegerList("12", odd);
  EXPECT_TRUE(odd.isEmpty());
  // The last character is taken for the closing space whatever it is: " 5" has nothing left and "
  // 57" yields 5. The list is still empty before that last call, so the 5 can come only from it.
  compactStringToIntegerList(" 5", odd);
  EXPECT_EQ(toVector(odd), (std::vector<long>{}));
  compactStringToIntegerList(" 57", odd);
  EXPECT_EQ(toVector(odd), (std::vector<long>{5}));
}

// Reserved words match in any case and get an underscore in front, as does a leading digit. Other
// unsuitable characters are replaced byte by byte, so the two-byte é becomes two underscores.
TEST(SafeIdentifier, Cases) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"select", "_select"},     {"Select", "_Select"},   {"9lives", "_9lives"},
      {"x-y w", "x_y_w"},        {"selected", "selected"}, {"", ""},
      {"caf\xc3\xa9", "caf__"},  {"MARK", "_MARK"},       {"part-of", "_part_of"},
      {"starts_in", "_starts_in"}, {"id_d", "_id_d"},     {"1select", "_1select"},
      {"__x", "__x"},
  };
  for (const Case& c : cases) {
    const std::string got = makeSafeIdentifier(c.in);
    EXPECT_EQ(got, c.out) << c.in;
    // Empty input stays empty, and the identifier check is left out for it.
    if (*c.in) {
      EXPECT_TRUE(isIdentifier(got)) << got;
    }
  }
}

}  // namespace
