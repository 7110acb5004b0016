/*
 * Checks what OvexOutput writes in its console, XML and JSON kinds, compact ones included. In most
 * tests a small function makes a run of calls on a fresh writer and the text collected in a string
 * stream is compared, often for the indented and the compact form of the same calls. The last part
 * puts such text into temporary files and has xmllint, jq and Python read it, to show that it
 * parses and gives back the stored bytes. Those tests need the three programs installed and a
 * writable /tmp.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "monads.h"
#include "ovex_output.h"
#include "thrown_text.h"

namespace {

// Writes with a fresh writer of the given kind and returns what it wrote.
template <class F>
std::string written(eOutputKind kind, F calls, int charset = 3) {
  // The string is taken while the writer still lives, so the text must reach the stream without
  // help from the destructor. The default charset 3 is declared as UTF-8.
  std::ostringstream os;
  OvexOutput out(charset, &os, kind, 3);
  calls(out);
  return os.str();
}

// ---- XML ----

void xmlWorkedExample(OvexOutput& out) {
  // The flag asks for a line break before the tag: c is opened with true and closed with false, so
  // its text and end tag stay on one line. The compact kind ignores it.
  out.startTag("a", true);
  out.startTag("c", true);
  out.printEscapedXML("x<y");
  out.endTag("c", false);
  out.endTag("a", true);
  EXPECT_EQ(out.getIndentLevel(), 0);
}

TEST(OvexOutputXML, WorkedExample) {
  EXPECT_EQ(written(kOutputXML, xmlWorkedExample), "\n<a>\n   <c>x&lt;y</c>\n</a>");
  EXPECT_EQ(written(kOutputCompactXML, xmlWorkedExample), "<a><c>x&lt;y</c></a>");
}

TEST(OvexOutputXML, Escapes) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a>c", "a&gt;c"}, {"x & y", "x &amp; y"}, {"<t>", "&lt;t&gt;"}, {"\"", "&quot;"},
      {"plain text", "plain text"}, {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written(kOutputCompactXML, [&](OvexOutput& o) { o.printEscapedXML(c.in); }), c.out);
  }
}

// A refused byte b becomes a reference to character 0xE000 + b, so 0x1F gives E01F. A bad UTF-8
// sequence is replaced byte by byte: ED A0 80 gives three references. The charset decides what is
// refused: FF passes under code 1 but not under 2 or 3.
TEST(OvexOutputXML, BytesXMLCannotHoldBecomePrivateUseReferences) {
  const struct {
    // A std::string of given length can hold a zero byte, where a C string would end. The first
    // literal is split before b because the hex escape would otherwise take b as a further digit.
    std::string in;
    int charset;
    const char* out;
  } cases[] = {
      {std::string("a\x01" "b", 3), 3, "a&#xE001;b"},
      {std::string("\0", 1), 3, "&#xE000;"},
      {"\x1f\x0b\x0c", 3, "&#xE01F;&#xE00B;&#xE00C;"},
      {"tab\tlf\ncr\r", 3, "tab\tlf\ncr\r"},     // admitted as they are
      {"\xc3\xa9", 3, "\xc3\xa9"},              // well-formed UTF-8 passes
      {"\xff", 3, "&#xE0FF;"},                  // no UTF-8 at all
      {"\xc3", 3, "&#xE0C3;"},                  // truncated sequence
      {"\xed\xa0\x80", 3, "&#xE0ED;&#xE0A0;&#xE080;"},  // a surrogate
      {"\xef\xbf\xbf", 0, "&#xE0EF;&#xE0BF;&#xE0BF;"},  // U+FFFF is no XML character
      {"\xf0\x9f\x98\x80", 3, "\xf0\x9f\x98\x80"},
      {"\xe9\xff", 1, "\xe9\xff"},              // ISO-8859-1 admits every high byte
      {"\x01\xe9", 1, "&#xE001;\xe9"},
      {"\xa1\xe0\xff", 2, "&#xE0A1;\xe0&#xE0FF;"},  // ISO-8859-8 leaves 0xA1, 0xFF unassigned
      {"\xa5\xa6", 5, "&#xE0A5;\xa6"},          // ISO-8859-3
      {"\xa1\xc1", 8, "&#xE0A1;\xc1"},          // ISO-8859-6
      {"\xd2\xd3", 9, "&#xE0D2;\xd3"},          // ISO-8859-7
      {"\xc3\xa9\xff", 16, "\xc3\xa9&#xE0FF;"},  // no name of its own: declared and kept as UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written(kOutputCompactXML, [&](OvexOutput& o) { o.printEscapedXML(c.in); }, c.charset),
              c.out);
  }
}

// Attributes come out in list order, with their values escaped like element text.
TEST(OvexOutputXML, TagsWithAttributesDeclarationAndDTD) {
  AttributePairList attributes;
  attributes.push_back(std::make_pair(std::string("n"), std::string("1")));
  attributes.push_back(std::make_pair(std::string("v"), std::string("x&y")));
  EXPECT_EQ(written(kOutputCompactXML, [&](OvexOutput& o) { o.startTagWithAttributes("t", attributes, false); }),
            "<t n=\"1\" v=\"x&amp;y\">");
  EXPECT_EQ(written(kOutputXML, [&](OvexOutput& o) {
              o.startTag("r", false);
              o.emptyTagWithAttributes("e", attributes, true);
              o.emptyTag("f", true);
              o.endTag("r", true);
            }),
            "<r>\n   <e n=\"1\" v=\"x&amp;y\"/>\n   <f/>\n</r>");

  // The charset code is not the number of the ISO part: 2 declares ISO-8859-8 and 15 declares
  // ISO-8859-16, while 0 and 3 both declare UTF-8.
  const std::string decl = "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>";
  EXPECT_EQ(written(kOutputXML, [](OvexOutput& o) { o.printXMLDecl(); }, 3), decl);
  EXPECT_EQ(written(kOutputXML, [](OvexOutput& o) { o.printXMLDecl(); }, 0), decl);
  EXPECT_EQ(written(kOutputXML, [](OvexOutput& o) { o.printXMLDecl(); }, 2),
            "<?xml version='1.0' encoding='ISO-8859-8' standalone='yes' ?>");
  EXPECT_EQ(written(kOutputXML, [](OvexOutput& o) { o.printXMLDecl(); }, 15),
            "<?xml version='1.0' encoding='ISO-8859-16' standalone='yes' ?>");
  EXPECT_EQ(written(kOutputXML, [](OvexOutput& o) {
              o.startDTD("doc");
              o.endDTD();
            }),
            "<!DOCTYPE doc [\n]>\n");
}

// The indented kind counts levels and so notices an end tag without a start tag; the compact kind
// does not. After catching the exception a caller is left with level -1.
TEST(OvexOutputXML, ClosingMoreThanOpenedThrowsOnlyWhereLevelsAreKept) {
  std::ostringstream os;
  OvexOutput xml(3, &os, kOutputXML, 3);
  EXPECT_THROW_TEXT(xml.endTag("a", false), KorpexException, "Current indent less than 0");
  EXPECT_EQ(xml.getIndentLevel(), -1);  // lowered all the same

  EXPECT_EQ(written(kOutputCompactXML, [](OvexOutput& o) { o.endTag("a", false); }), "</a>");
}

// Two levels of 3 blanks put 6 blanks after the line break in XML, while the console kind writes
// the bare break.
TEST(OvexOutput, NewlineAndIndentation) {
  EXPECT_EQ(written(kOutputConsole, [](OvexOutput& o) {
              o.incIndent();
              o.incIndent();
              o.newline();
            }),
            "\n");
  EXPECT_EQ(written(kOutputXML, [](OvexOutput& o) {
              o.incIndent();
              o.incIndent();
              o.newline();
            }),
            "\n      ");
  std::ostringstream os;
  OvexOutput console(3, &os, kOutputConsole, 3);
  console.decIndent();  // no levels in this kind: no throw
  EXPECT_EQ(console.getIndentLevel(), 0);
}

TEST(OvexOutput, DestructionFlushesAndStreamsStaySynchronised) {
  std::ostringstream os;
  { OvexOutput out(3, &os, kOutputConsole, 3); }
  // Building a writer must not switch off the stdio synchronisation of the
  // standard streams for the whole process.
  EXPECT_TRUE(std::ios_base::sync_with_stdio(true));
}

// ---- JSON ----

void jsonWorkedExample(OvexOutput& out) {
  // jsonLabel itself writes the comma before a second member, so none is requested between 1 and
  // c. Between plain array values the caller has to call jsonSeparator.
  out.jsonStartStruct();
  out.jsonLabel("a");
  out.jsonOutInt(1);
  out.jsonLabel("c");
  out.jsonStartArray();
  out.jsonOutString("x");
  out.jsonSeparator();
  out.jsonOutString("y");
  out.jsonEndArray();
  out.jsonEndStruct();
}

TEST(OvexOutputJSON, WorkedExample) {
  EXPECT_EQ(written(kOutputJSON, jsonWorkedExample),
            "{\n   \"a\": 1,\n   \"c\": [\n      \"x\",\n      \"y\"\n   ]\n}");
  EXPECT_EQ(written(kOutputCompactJSON, jsonWorkedExample), "{\"a\":1,\"c\":[\"x\",\"y\"]}");
}

// Tab and carriage return take the four-digit form, the line feed its short one, and the slash is
// escaped too. UTF-8 bytes pass as they are.
TEST(OvexOutputJSON, StringEscapesAndScalars) {
  EXPECT_EQ(written(kOutputCompactJSON, [](OvexOutput& o) { o.jsonOutString("\t\r/\"\n\\\x01\xc3\xa9"); }),
            "\"\\u0009\\u000d\\/\\\"\\n\\\\\\u0001\xc3\xa9\"");
  EXPECT_EQ(written(kOutputCompactJSON, [](OvexOutput& o) { o.jsonOutCString("plain"); }), "\"plain\"");
  // jsonOutIdOrNull turns 0 into null but leaves -1 a number, whereas jsonOutInt keeps 0.
  EXPECT_EQ(written(kOutputCompactJSON, [](OvexOutput& o) {
              o.jsonStartArray();
              o.jsonOutIdOrNull(0);
              o.jsonSeparator();
              o.jsonOutIdOrNull(-1);
              o.jsonSeparator();
              o.jsonOutInt(0);
              o.jsonSeparator();
              o.jsonOutBool(true);
              o.jsonSeparator();
              o.jsonOutBool(false);
              o.jsonSeparator();
              o.jsonOutNull();
              o.jsonEndArray();
            }),
            "[null,-1,0,true,false,null]");
  // The key of a label is escaped like any string.
  EXPECT_EQ(written(kOutputCompactJSON, [](OvexOutput& o) {
              o.jsonStartStruct();
              o.jsonLabel("k\"y\n");
              o.jsonOutInt(1);
              o.jsonEndStruct();
            }),
            "{\"k\\\"y\\n\":1}");
}

// An empty structure still gets the line break and indentation meant for a first member, hence the
// 3 blanks. jsonSpace writes its blank in the indented kind and nothing in the compact one.
TEST(OvexOutputJSON, EmptyStructureAndSpace) {
  auto emptyStruct = [](OvexOutput& o) {
    o.jsonStartStruct();
    o.jsonEndStruct();
    o.jsonSpace();
  };
  EXPECT_EQ(written(kOutputJSON, emptyStruct), "{\n   \n} ");
  EXPECT_EQ(written(kOutputCompactJSON, emptyStruct), "{}");
}

// ---- checks with outside tools ----

class TempFile {
 public:
  // The process id keeps simultaneous runs apart, the tag the files of one run.
  explicit TempFile(const std::string& tag) {
    m_path = "/tmp/ovex_output_test_" + std::to_string(::getpid()) + "_" + tag;
  }
  ~TempFile() { std::remove(m_path.c_str()); }
  const std::string& path() const { return m_path; }
  // The stream closes when the method returns, so a program started afterwards sees the whole
  // content. Binary mode keeps line ends untouched.
  void write(const std::string& content) const {
    std::ofstream f(m_path, std::ios::binary);
    f << content;
  }

 private:
  std::string m_path;
};

// Runs a command; returns its exit status and puts its standard output in `out`.
int run(const std::string& command, std::string& out) {
  out.clear();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string hexOf(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  // With a signed char, c >> 4 could be a negative index. 0xC3 splits into 12 and 3 and gives c3,
  // in the lower case that Python's hex() also uses.
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// A user's string with every byte XML 1.0 refuses, quotes, ampersands, markup
// characters, UTF-8 and stray high bytes. No carriage return: XML parsers
// normalise it to a line feed, which is no loss of well-formedness but would
// spoil the byte-for-byte comparison below.
std::string awkwardBytes() {
  std::string s;
  for (int c = 0; c < 0x20; ++c) {
    if (c != '\r') s += static_cast<char>(c);
  }
  // An unescaped ]]> is not allowed in element text. Of the last groups, FF FE is not UTF-8, ED A0
  // 80 is a surrogate and EF BF BE is U+FFFE.
  s += "\"quoted\" & 'single' <tag> &amp; ]]> \x7f \xc3\xa9 \xe2\x82\xac \xff\xfe \xed\xa0\x80 \xef\xbf\xbe";
  return s;
}

// The value goes into both an element and an attribute, and a monad set is added so that its
// markup is checked too.
std::string xmlDocument(eOutputKind kind, int charset, const std::string& value) {
  return written(
      kind,
      [&](OvexOutput& o) {
        o.printXMLDecl();
        o.startTag("doc", true);
        o.startTag("value", true);
        o.printEscapedXML(value);
        // In the indented kind, true would add a line break and blanks to the text of the element.
        o.endTag("value", false);
        AttributePairList attributes;
        attributes.push_back(std::make_pair(std::string("v"), value));
        o.emptyTagWithAttributes("attr", attributes, true);
        SetOfMonads som;
        som.add(1, 3);
        som.add(5);
        som.printXML(&o);
        o.endTag("doc", true);
        o.newline();
      },
      charset);
}

TEST(OvexOutputTools, XMLKindsAreWellFormedForAnyBytes) {
  const std::string value = awkwardBytes();
  int index = 0;
  for (eOutputKind kind : {kOutputXML, kOutputCompactXML}) {
    for (int charset : {3, 0, 1}) {
      TempFile file("doc" + std::to_string(index++) + ".xml");
      file.write(xmlDocument(kind, charset, value));
      std::string out;
      EXPECT_EQ(run("xmllint --noout " + file.path() + " 2>&1", out), 0)
          << "kind " << kind << ", charset " << charset << ": " << out;
    }
  }

  // The element text reads back to the stored bytes when U+E000..U+E0FF are
  // mapped back to the bytes 0x00..0xFF.
  TempFile file("faithful.xml");
  file.write(xmlDocument(kOutputCompactXML, 3, value));
  // The mapping back is unambiguous because the value has no characters of its own between U+E000
  // and U+E0FF.
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "t = E.parse(sys.argv[1]).getroot().find('value').text\n"
      "b = b''.join(bytes([ord(c) - 0xE000]) if 0xE000 <= ord(c) <= 0xE0FF else c.encode('utf-8') for c in t)\n"
      "sys.stdout.write(b.hex())\n";
  TempFile py("decode.py");
  py.write(script);
  std::string hex;
  ASSERT_EQ(run("python3 " + py.path() + " " + file.path(), hex), 0);
  // Hex carries zero bytes and broken UTF-8 through the pipe as plain text.
  EXPECT_EQ(hex, hexOf(value));
}

// Every character set the writer can declare, and a code without a name:
// a document holding every byte (but CR, which parsers normalise) passes
// xmllint, and its text maps back to the very bytes.
TEST(OvexOutputTools, EveryCharsetKeepsAnyByteWellFormedAndFaithful) {
  std::string value;
  // In rising order no lead byte is followed by a continuation byte, so under UTF-8 every byte
  // from 0x80 up must become a reference.
  for (int c = 1; c < 0x100; ++c) {
    if (c != '\r') value += static_cast<char>(c);
  }
  value += std::string(1, '\0');
  std::string files;
  // A TempFile removes its file on destruction, so copies made while the vector grows would take
  // files with them. The pointers also keep all files in place until Python has read them.
  std::vector<std::unique_ptr<TempFile>> temps;
  for (int charset = 0; charset <= 16; ++charset) {
    temps.emplace_back(new TempFile("charset" + std::to_string(charset) + ".xml"));
    temps.back()->write(xmlDocument(kOutputCompactXML, charset, value));
    std::string out;
    EXPECT_EQ(run("xmllint --noout " + temps.back()->path() + " 2>&1", out), 0)
        << "charset " << charset << ": " << out;
    files += " " + temps.back()->path();
  }
  // Python decodes each file by its own declaration; U+E000..U+E0FF map back
  // to bytes, every other character is encoded in the declared charset.
  const std::string script =
      "import sys, re, xml.etree.ElementTree as E\n"
      "for path in sys.argv[1:]:\n"
      "    enc = re.search(rb\"encoding='([^']*)'\", open(path, 'rb').read()).group(1).decode()\n"
      "    t = E.parse(path).getroot().find('value').text\n"
      "    b = b''.join(bytes([ord(c) - 0xE000]) if 0xE000 <= ord(c) <= 0xE0FF else c.encode(enc) for c in t)\n"
      "    print(b.hex())\n";
  TempFile py("decode_all.py");
  py.write(script);
  std::string hexes;
  ASSERT_EQ(run("python3 " + py.path() + files, hexes), 0);
  std::string expected;
  // The decoded bytes must not depend on the charset, so one hex line is expected 17 times.
  for (int charset = 0; charset <= 16; ++charset) expected += hexOf(value) + "\n";
  EXPECT_EQ(hexes, expected);
}

void jsonDocument(OvexOutput& o) {
  o.jsonStartStruct();
  o.jsonLabel("text");
  std::string s;
  // Starts at 1, which gives the 31 control characters 0x01 to 0x1F. The carriage return can stay
  // in, since JSON writes it as an escape.
  for (int c = 1; c < 0x20; ++c) s += static_cast<char>(c);
  s += "\"quoted\" back\\slash /slash & <tag> \xc3\xa9";
  o.jsonOutString(s);
  o.jsonLabel("odd \"key\"\t/");
  o.jsonOutIdOrNull(0);
  o.jsonLabel("monads");
  SetOfMonads som;
  som.add(1, 3);
  som.add(5);
  som.printJSON(&o);
  o.jsonLabel("empty");
  o.jsonStartStruct();
  o.jsonEndStruct();
  o.jsonLabel("list");
  o.jsonStartArray();
  o.jsonOutBool(true);
  o.jsonSeparator();
  o.jsonOutInt(-7);
  o.jsonStartArray();  // a nested array gets its comma from its own opening
  o.jsonEndArray();
  o.jsonEndArray();
  o.jsonEndStruct();
}

// jq compares parsed values, so blanks and line breaks do not count. It exits with 0 for false as
// well as for true, which is why the printed word is checked too.
TEST(OvexOutputTools, JSONKindsParseToIdenticalValues) {
  TempFile pretty("pretty.json"), compact("compact.json");
  pretty.write(written(kOutputJSON, jsonDocument));
  compact.write(written(kOutputCompactJSON, jsonDocument));
  std::string out;
  ASSERT_EQ(run("jq -n --slurpfile a " + pretty.path() + " --slurpfile b " + compact.path() +
                    " '$a == $b' 2>&1",
                out),
            0)
      << out;
  EXPECT_EQ(out, "true\n");
  // A single monad is written as a range with equal ends, so 5 has first 5 and last 5.
  ASSERT_EQ(run("jq -c '.monads' " + compact.path(), out), 0);
  EXPECT_EQ(out, "[{\"first\":1,\"last\":3},{\"first\":5,\"last\":5}]\n");
  // The shell leaves the single-quoted filter alone, so jq itself resolves the escaped quotes and
  // the tab in the key. The expected null is what jsonOutIdOrNull writes for 0.
  ASSERT_EQ(run("jq -r '.\"odd \\\"key\\\"\\t/\"' " + compact.path(), out), 0);
  EXPECT_EQ(out, "null\n");

  // The string reads back as the bytes that were written.
  std::string expected;
  for (int c = 1; c < 0x20; ++c) expected += static_cast<char>(c);
  expected += "\"quoted\" back\\slash /slash & <tag> \xc3\xa9";
  std::string hex;
  // Python turns the JSON string into characters, and encoding them as UTF-8 again gives bytes to
  // set against the original.
  ASSERT_EQ(run("python3 -c \"import json,sys; sys.stdout.write(json.load(open(sys.argv[1]))['text']"
                ".encode('utf-8').hex())\" " +
                    pretty.path(),
                hex),
            0);
  EXPECT_EQ(hex, hexOf(expected));
}

}  // namespace
