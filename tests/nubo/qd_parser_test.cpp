/*
 * Feeds small documents to the parser and compares the stream of handler events with an expected
 * log. In that log "{" and "}" mark the document's start and end, T[...] is text, C[...] a
 * comment, tags stand as written with attributes as name=[value], and "!" introduces a refusal's
 * message. The table tests go through parseEvents, which gives the log as one string. Tests that
 * need a large input, a handler of their own or the exception itself build a parser and call parse
 * with a handler and a stream. The last tests call the parser's static helpers directly.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "nubo_qd_parser.h"
#include "recording_handler.h"

namespace {

// The declaration on a line of its own: positions in the cases below are
// then counted on line 2 from the root element's '<'.
const std::string D = "<?xml version=\"1.0\"?>\n";

std::string at(const std::string& message, int line, int column) {
  return message + " near line " + std::to_string(line) + ", column " + std::to_string(column) + "!\n";
}

// One row of a table: the bytes to parse and the whole log they must give, so a missing, extra or
// reordered event fails the row.
struct Case {
  std::string input;
  std::string events;
};

TEST(NuboQDParser, EventSequences) {
  // Rows that start with D expect T[\n] first, since the line feed after the declaration is
  // reported as text. Of two attributes with one name the first wins, and a tab, LF or CR in a
  // value becomes one space each. A decimal reference stops at its first non-digit, so &#68abc; is
  // D. A comment's text keeps its closing "-->", and an empty CDATA section still gives an empty
  // text event. NUL bytes are added with std::string(1, '\0') because a literal converted to
  // std::string would end there.
  const std::vector<Case> cases = {
      {"<?xml version=\"1.0\"?><p/>", "{<p></p>}"},
      {"\xEF\xBB\xBF  any text <?xml ?><p/>", "{<p></p>}"},
      {D + "<a><b x=\"1\">t</b><c/></a>", "{T[\n]<a><b x=[1]>T[t]</b><c></c></a>}"},
      {D + "<p a='x\"y' b=\"x'y\" a=\"second\"/>", "{T[\n]<p a=[x\"y] b=[x'y]></p>}"},
      {D + "<p a=\"1\tx\ny\rz\" b = 'v w'></p>", "{T[\n]<p a=[1 x y z] b=[v w]></p>}"},
      {D + "<p a=\"&lt;&amp;&gt;&quot;&apos;\"/>", "{T[\n]<p a=[<&>\"']></p>}"},
      {D + "<p>&lt;&amp;&gt;&quot;&apos;</p>", "{T[\n]<p>T[<&>\"']</p>}"},
      {D + "<p>&#65;&#x42;&#X43;&#68abc;&#233;&#8364;</p>", "{T[\n]<p>T[ABCD\xC3\xA9\xE2\x82\xAC]</p>}"},
      {D + "<p>&#128512;</p>", "{T[\n]<p>T[\xF0\x9F\x98\x80]</p>}"},
      {D + "<p>a" + std::string(1, '\0') + "b</p>", "{T[\n]<p>T[a" + std::string(1, '\0') + "b]</p>}"},
      // End tags are not matched with start tags: only the depth counts.
      {D + "<p>a</q>", "{T[\n]<p>T[a]</q>}"},
      {D + "<p></p >", "{T[\n]<p></p >}"},
      // Nothing after the root element is examined.
      {D + "<p/>junk<q>&bad;", "{T[\n]<p></p>}"},
      {D + "<p></p><q>", "{T[\n]<p></p>}"},
      {D + "<!-- hi --><p/>", "{T[\n]C[ hi -->]<p></p>}"},
      {D + "<!---->x<p/>", "{T[\n]C[-->]T[x]<p></p>}"},
      {D + "<p><![CDATA[a<b>&amp;]]x]]></p>", "{T[\n]<p>T[a<b>&amp;]]x]</p>}"},
      {D + "<p><![CDATA[]]></p>", "{T[\n]<p>T[]</p>}"},
      {D + "<!DOCTYPE html [ <!ENTITY x 'y'> ]>\n<p/>", "{T[\n]T[\n]<p></p>}"},
      {D + "<!DOCTYPE html [ <!-- c --> ]><p/>", "{T[\n]C[ c -->]<p></p>}"},
      {D + "<p>a\r\nb\rc\n</p>", "{T[\n]<p>T[a\nb\nc\n]</p>}"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseEvents(c.input), c.events) << c.input;
}

TEST(NuboQDParser, Refusals) {
  const std::string hexError = "Invalid hex-string in entity &#x;.";
  // The document's start is logged before anything is checked, so even empty input gives "{" and
  // then the refusal, with no "}". Most positions name the character that could not be accepted.
  // In "<p checked>x y</p>" the attribute name runs on through ">x" to the blank at column 13, and
  // the y at column 14 is neither blank nor "=". A bad reference is named at its semicolon: in
  // "<p>&#x;" that is column 7. A missing end tag is named one past the last character, and CR LF
  // counts as one line end.
  const std::vector<Case> cases = {
      {"", "{!" + at("missing end tag", 1, 1)},
      {"<a", "{!" + at("Document must start with <?; it does not.", 1, 2)},
      {"<?Xml version=\"1.0\"?>", "{!" + at("Document must start with '<?x'. It does not.", 1, 3)},
      {"<?xa", "{!" + at("Document must start with '<?xm'. It does not.", 1, 4)},
      {"<?xm", "{!" + at("Document must start with '<?xml'. It does not.", 1, 5)},
      {"<?xmlns", "{!" + at("Document must start with '<?xml' + <whitespace>. It does not.", 1, 6)},
      {"<?xml ?x", "{!" + at("XML declaration must end with '?>'", 1, 8)},
      {D + "<p checked>x y</p>",
       "{T[\n]!" +
           at("Error while processing attribute: After lvalue, there should only be whitespace or '='.", 2,
              14)},
      {D + "<p a=1>",
       "{T[\n]!" +
           at("Error while processing attribute: After =, there should only be whitespace or '\\'' or "
              "'\\\"'.",
              2, 6)},
      {D + "<p/x", "{T[\n]!" + at("While processing single tag: Expected > for tag: <p/>", 2, 4)},
      {D + "<?pi?>", "{T[\n]!" + at("Error: Unknown state: OPEN_XMLDECLARATION", 2, 3)},
      {D + "<p>&#x;</p>", "{T[\n]<p>!" + at(hexError, 2, 7)},
      {D + "<p>&#xg1;</p>", "{T[\n]<p>!" + at("Invalid hex-string in entity &#xg1;.", 2, 9)},
      {D + "<p>&AMP;</p>", "{T[\n]<p>!" + at("Unknown entity: &AMP;", 2, 8)},
      {D + "<p>&;</p>", "{T[\n]<p>!" + at("Unknown entity: &;", 2, 5)},
      {D + "<p a=\"&nbsp;\"/>", "{T[\n]!" + at("Unknown entity: &nbsp;", 2, 12)},
      {D + "<p>a\r\nb\rc", "{T[\n]<p>!" + at("missing end tag", 4, 2)},
      // A reference that runs into the end of the input is named at its '&'.
      {D + "<p>&amp", "{T[\n]<p>!" + at("Unterminated entity reference", 2, 4)},
      {D + "<p>a\nb\nc &amp; d & e\nf\ng</p>", "{T[\n]<p>!" + at("Unterminated entity reference", 4, 11)},
      {D + "<p a=\"x &b\"/>", "{T[\n]!" + at("Unterminated entity reference", 2, 9)},
      {D + "<!DOCTYPE html><p/>", "{T[\n]!" + at("missing end tag", 2, 20)},
      {D + "<p>", "{T[\n]<p>!" + at("missing end tag", 2, 4)},
      {D, "{!" + at("missing end tag", 2, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(parseEvents(c.input), c.events) << c.input;
}

// A reference is read on its written value; one that is no Unicode scalar
// value (negative, a surrogate, beyond U+10FFFF, too long to read) becomes
// U+FFFD, in text and in attribute values, and the text around it stays.
TEST(NuboQDParser, ReferencesOutsideUnicodeBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  // Several numbers are chosen to catch truncation: 4294967361 is 2^32 + 65 and would turn into
  // "A" if cut to 32 bits, as would the long hexadecimal value ending in 0041. 57343 is 0xDFFF,
  // the last surrogate. Leading zeros are harmless and do not mean octal, so &#0065; is "A". In
  // the U+10FFFF row the literal is split before "A" because A would otherwise be read as another
  // digit of the \xBF escape.
  const std::vector<Case> cases = {
      {D + "<p>A&#x110000;B</p>", "{T[\n]<p>T[A" + r + "B]</p>}"},
      {D + "<p>A&#4294967361;B</p>", "{T[\n]<p>T[A" + r + "B]</p>}"},
      {D + "<p>A&#-1;B&#x7FFFFFFF;C&#xD800;D&#57343;E</p>", "{T[\n]<p>T[A" + r + "B" + r + "C" + r + "D" + r + "E]</p>}"},
      {D + "<p>&#99999999999999999999999;&#xFFFFFFFFFFFFFFFF0041;</p>", "{T[\n]<p>T[" + r + r + "]</p>}"},
      {D + "<p>&#x10FFFF;&#x000000000041;&#-0;&#0065;</p>", "{T[\n]<p>T[\xF4\x8F\xBF\xBF" "A" + std::string(1, '\0') + "A]</p>}"},
      {D + "<p a=\"x&#xDFFF;y\"/>", "{T[\n]<p a=[x" + r + "y]></p>}"},
      // A decimal reference without digits stands for 0.
      {D + "<p a=\"&#-x;\">&#;</p>", "{T[\n]<p a=[" + std::string(1, '\0') + "]>T[" + std::string(1, '\0') + "]</p>}"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseEvents(c.input), c.events) << c.input;
}

// The markup reaches the parser as UTF-8 whatever it declares: a reference
// is the character it names under any declaration, in text and in values.
TEST(NuboQDParser, ReferencesAreCharactersWhateverTheDeclaredEncoding) {
  const std::string body = "<p a=\"&#233;\">&#233;&#255;&#8364;&#-1;</p>";
  // 233 is 0xE9, which takes two bytes in UTF-8, C3 A9; a lone E9 byte here would mean the
  // declared encoding had been applied. There is no T[\n] because no line feed follows these
  // declarations.
  const std::string utf8 = "{<p a=[\xC3\xA9]>T[\xC3\xA9\xC3\xBF\xE2\x82\xAC\xEF\xBF\xBD]</p>}";
  for (const std::string declaration :
       {"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "<?xml encoding='IsO_8859-1'?>", "<?xml encoding='ASCII'?>",
        "<?xml encoding='iso-8859_8'?>", "<?xml encoding='utf-8'?>", "<?xml encoding='klingon'?>",
        "<?xml version='1.0'?>"})
    EXPECT_EQ(parseEvents(declaration + body), utf8) << declaration;
}

// Names match without regard to case, and "-" and "_" are interchangeable. The codes do not follow
// the part numbers: iso-8859-8 has code 2 ahead of iso-8859-2 with 4, and parts 11 and 12 have
// none, so part 13 gets 12.
TEST(NuboQDParser, EncodingNames) {
  struct Name {
    const char* name;
    bool known;
    int code;
  };
  const std::vector<Name> names = {
      {"ascii", true, 0},        {"ISO_8859-1", true, 1},  {"iso_8859_1", true, 1},
      {"iso-8859_1", true, 1},   {"iso-8859-1", true, 1},  {"iso-8859-8", true, 2},
      {"UTF8", true, 3},         {"utf-8", true, 3},       {"iso-8859-2", true, 4},
      {"iso-8859-7", true, 9},   {"iso-8859-9", true, 10}, {"iso-8859-10", true, 11},
      {"iso-8859-13", true, 12}, {"iso-8859-16", true, 15}, {"iso-8859-11", false, -1},
      {"iso-8859-12", false, -1}, {"latin1", false, -1},   {"", false, -1},
  };
  for (const Name& n : names) {
    // Preset to -1 so that an unknown name can be seen to leave no valid code behind.
    int code = -1;
    EXPECT_EQ(NuboQDParser::encodingFromName(n.name, code), n.known) << n.name;
    EXPECT_EQ(code, n.code) << n.name;
  }
}

// Every event reaches the handler across the parser's 1 MiB refills, a CR LF
// pair split by a refill included.
TEST(NuboQDParser, InputCrossingRefills) {
  const size_t block = 1048576;
  std::string doc = D + "<p>";
  // Pads to one byte short of the block. D has 22 bytes and "<p>" 3, so 1048550 letters are added
  // and the CR that follows lands at offset 1048575.
  doc.append(block - 1 - doc.size(), 'a');
  doc += "\r\n";  // CR is the last byte of the first block, LF the first of the next
  doc.append(block, 'b');
  doc += "&amp;</p>";
  RecordingHandler handler;
  std::istringstream in(doc);
  NuboQDParser parser;
  parser.parse(&handler, &in);
  // The text must arrive as a single event although it spans refills, with CR LF turned into one
  // LF and the reference joined to the letters before it.
  std::string text = "T[" + std::string(block - 1 - D.size() - 3, 'a') + "\n" + std::string(block, 'b') + "&]";
  EXPECT_EQ(handler.log, "{T[\n]<p>" + text + "</p>}");

  std::string broken = doc.substr(0, doc.size() - 4);  // no end tag
  EXPECT_EQ(parseEvents(broken).substr(parseEvents(broken).find('!')), "!" + at("missing end tag", 3, block + 6));
}

TEST(NuboQDParser, ExactlyOneBlockIsReadWhole) {
  const size_t block = 1048576;
  std::string doc = D + "<p>";
  // Leaves room for the 4 bytes of "</p>", so the input ends exactly where a block does and the
  // next read finds nothing. The 7 taken off in the expected text are "<p>" and "</p>" together.
  doc.append(block - doc.size() - 4, 'x');
  doc += "</p>";
  ASSERT_EQ(doc.size(), block);
  EXPECT_EQ(parseEvents(doc), "{T[\n]<p>T[" + std::string(block - D.size() - 7, 'x') + "]</p>}");
}

// A hundred thousand open elements neither overflow the stack nor confuse the
// depth count.
TEST(NuboQDParser, DeepNesting) {
  const int depth = 100000;
  std::string doc = D;
  for (int i = 0; i < depth; ++i) doc += "<d>";
  for (int i = 0; i < depth; ++i) doc += "</d>";
  // Counts events instead of logging them, which is enough to show that each start has its end and
  // that the document ends once, not at some inner depth.
  struct Counter : NuboQDDocHandler {
    void startElement(const std::string&, const NuboAttributeMap&) override { ++starts; }
    void endElement(const std::string&) override { ++ends; }
    void startDocument() override {}
    void endDocument() override { ++done; }
    void characters(const std::string&) override {}
    void comment(const std::string&) override {}
    int starts = 0, ends = 0, done = 0;
  } counter;
  std::istringstream in(doc);
  NuboQDParser parser;
  parser.parse(&counter, &in);
  EXPECT_EQ(counter.starts, depth);
  EXPECT_EQ(counter.ends, depth);
  EXPECT_EQ(counter.done, 1);
}

TEST(NuboQDParser, HandlerExceptionsPassThroughAndEndTheEvents) {
  struct Refusing : RecordingHandler {
    void startElement(const std::string& name, const NuboAttributeMap& a) override {
      // Logged before the throw, so the refused element is the last thing in the log.
      RecordingHandler::startElement(name, a);
      if (name == "bad") throw NuboQDException("refused " + name);
    }
  } handler;
  std::istringstream in(D + "<p><bad/><q/></p>");
  NuboQDParser parser;
  try {
    parser.parse(&handler, &in);
    FAIL() << "no exception";
  } catch (const NuboQDException& e) {
    EXPECT_EQ(e.what(), "refused bad");
  }
  // Neither the end of "bad", nor "q", nor the closing "}" may follow: once a handler throws, the
  // parser sends it nothing more, not even the document's end.
  EXPECT_EQ(handler.log, "{T[\n]<p><bad>");
}

// A handler's refusal is named at the parser's position.
TEST(NuboQDParser, HandlerRefusalsGetThePosition) {
  struct Refusing : RecordingHandler {
    void startElement(const std::string& name, const NuboAttributeMap& a) override {
      RecordingHandler::startElement(name, a);
      // Unlike a plain NuboQDException, whose message comes out unchanged in the test above, this
      // type has the position added by the parser. It can still be caught as a NuboQDException.
      if (name == "bad") throw NuboQDRefusal("Too bad");
    }
  } handler;
  std::istringstream in(D + "<p>\n  <bad/><q/></p>");
  NuboQDParser parser;
  try {
    parser.parse(&handler, &in);
    FAIL() << "no exception";
  } catch (const NuboQDException& e) {
    // Column 8 is the ">" of "<bad/>" after two blanks: a single tag is reported once its last
    // character is read.
    EXPECT_EQ(e.what(), at("Too bad", 3, 8));
  }
}

TEST(NuboQDParser, AttributeLookupAndStateNames) {
  NuboAttributeMap attributes = {{"href", "x.html"}};
  EXPECT_EQ(NuboQDParser::getAttribute(attributes, "href"), "x.html");
  try {
    // Attribute names are case-sensitive, and a missing one throws instead of giving an empty
    // string.
    NuboQDParser::getAttribute(attributes, "HREF");
    FAIL() << "no exception";
  } catch (const NuboQDException& e) {
    EXPECT_EQ(e.what(), "Could not find attribute with name 'HREF'");
  }
  // The index is the state's number, so the order matters. These names also appear in refusals, as
  // in "Unknown state: OPEN_XMLDECLARATION" above.
  const char* names[] = {"TEXT",      "ENTITY",     "OPEN_TAG",         "CLOSE_TAG",
                         "START_TAG", "ATTRIBUTE_LVALUE", "ATTRIBUTE_EQUAL", "ATTRIBUTE_RVALUE",
                         "QUOTE",     "IN_TAG",     "SINGLE_TAG",       "COMMENT",
                         "DONE",      "DOCTYPE",    "IN_XMLDECLARATION", "BEFORE_XMLDECLARATION",
                         "OPEN_XMLDECLARATION", "CDATA"};
  for (int i = 0; i < 18; ++i) EXPECT_EQ(NuboQDParser::stateName(i), names[i]);
  // The two values just outside the valid range 0 to 17.
  for (int bad : {-1, 18}) {
    try {
      NuboQDParser::stateName(bad);
      FAIL() << bad;
    } catch (const NuboQDException& e) {
      EXPECT_EQ(e.what(), "Unknown state: " + std::to_string(bad));
    }
  }
}

TEST(NuboQDParser, ByteStringUtilities) {
  auto split = [](const std::string& text, const std::string& delimiters) {
    // Starts with an entry to show that splitString appends to the list and does not clear it.
    std::list<std::string> out{"kept"};
    NuboQDParser::splitString(text, delimiters, out);
    std::string joined;
    for (const std::string& s : out) joined += "[" + s + "]";
    return joined;
  };
  // Each character of the second argument is a delimiter by itself, and runs of them give no empty
  // pieces. A text with nothing but delimiters comes back whole, and an empty text gives one empty
  // piece.
  EXPECT_EQ(split("a, b,,c ", ", "), "[kept][a][b][c]");
  EXPECT_EQ(split(",,", ","), "[kept][,,]");
  EXPECT_EQ(split("", ","), "[kept][]");

  struct Code {
    long code;
    std::string bytes;
  };
  // Pairs on both sides of each change in length: 127 and 128, 2047 and 2048, 65535 and 65536. The
  // encoder does no range check for Unicode: it writes four bytes up to 0x1FFFFF, and -1 gives the
  // single byte FF.
  for (const Code& c : std::vector<Code>{{65, "A"},
                                         {127, "\x7F"},
                                         {128, "\xC2\x80"},
                                         {2047, "\xDF\xBF"},
                                         {2048, "\xE0\xA0\x80"},
                                         {65535, "\xEF\xBF\xBF"},
                                         {65536, "\xF0\x90\x80\x80"},
                                         {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
                                         {-1, "\xFF"}}) {
    // Holds old content to show that the result replaces it.
    std::string out = "old";
    NuboQDParser::encodeUTF8(c.code, out);
    EXPECT_EQ(out, c.bytes) << c.code;
  }
  EXPECT_TRUE(NuboQDParser::endsWith("page.html", ".html"));
  EXPECT_FALSE(NuboQDParser::endsWith("ml", "html"));
  EXPECT_TRUE(NuboQDParser::isHexString("09afAF"));
  EXPECT_FALSE(NuboQDParser::isHexString(""));
  EXPECT_FALSE(NuboQDParser::isHexString("0x1"));
  EXPECT_TRUE(NuboQDParser::isDecimalString("0123"));
  // A sign is refused here although stringToLong accepts one.
  EXPECT_FALSE(NuboQDParser::isDecimalString("-1"));
  EXPECT_FALSE(NuboQDParser::isDecimalString(""));
  EXPECT_EQ(NuboQDParser::hexToLong("ff"), 255);
  // A character that is no hex digit counts as 0 but still takes a place: 1 * 16 + 0 = 16.
  // Stopping at it would give 1.
  EXPECT_EQ(NuboQDParser::hexToLong("1g"), 16);
  // Decimal reading differs: it skips leading blanks, takes a sign and stops at the first
  // non-digit, giving 0 if there was no digit.
  EXPECT_EQ(NuboQDParser::stringToLong("  -42px"), -42);
  EXPECT_EQ(NuboQDParser::stringToLong("px"), 0);
  EXPECT_EQ(NuboQDParser::longToString(-7), "-7");
  EXPECT_EQ(NuboQDParser::compareNoCase("ABC", "abc"), 0);
  EXPECT_EQ(NuboQDParser::compareNoCase("ab", "abc"), -1);
  EXPECT_EQ(NuboQDParser::compareNoCase("b", "A"), 1);
  // Bytes compare as unsigned. As signed chars E9 would be negative and sort before 7F.
  EXPECT_EQ(NuboQDParser::compareNoCase("a\xE9", "a\x7F"), 1);
  EXPECT_TRUE(NuboQDParser::isXMLWhitespace('\r'));
  // XML whitespace is only space, tab, CR and LF, so the C library's isspace, which also accepts a
  // vertical tab, is no substitute.
  EXPECT_FALSE(NuboQDParser::isXMLWhitespace('\v'));
  EXPECT_TRUE(NuboQDParser::isNewline('\n'));
  EXPECT_FALSE(NuboQDParser::isNewline('\r'));
}

}  // namespace
