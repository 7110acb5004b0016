/*
 * Feeds short and very deeply nested texts to the JSON reader and compares the outcome exactly:
 * success flag, status, error text and the value written back compactly. Many tests are tables of
 * rows run through one helper, which uses a fresh reader for each text and keeps only plain
 * results, so no tree outlives the call. Others hold on to a reader, scanner or tree to check
 * reuse, ownership and lifetime. Several of these show a fault only under a leak checker, because
 * their visible results would be right even if memory were lost.
 */
#include "json_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "json_parser.h"

namespace {

// The defaults describe a parse that has not happened: ok is false and status is -1, not the 0 of
// success, so a value that was never filled in cannot pass for a good read.
struct Outcome {
  bool ok = false;
  int status = -1;
  std::string error;
  std::string compact;  // of the value, when one came back
};

Outcome read(const std::string& text) {
  JSONReader reader;
  Outcome outcome;
  std::unique_ptr<JSONValue> value(reader.parse(text, outcome.ok));
  outcome.status = reader.getStatus();
  outcome.error = reader.getErrorMessage();
  // The test is on the value, not on ok. A tree returned along with a failure would therefore show
  // up in compact, and the refusal tests expect compact to be empty.
  if (value) {
    std::ostringstream out;
    value->printCompact(out, false);
    outcome.compact = out.str();
  }
  return outcome;
}

// Wraps inner in depth copies of open and close: nested(2, "[", "1", "]") gives "[[1]]". An empty
// close leaves the levels open, which tests use to build unfinished texts.
std::string nested(int depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// Ends in two line feeds where a syntax error ends in one; the comparisons are exact, so the
// difference matters.
const char kOverflow[] = "Parsing stack overflow. Parsing failed.\n\n";

std::string syntaxError(const std::string& near) {
  return "Parsing failed\n\nsyntax error near " + near + "\n";
}

TEST(JSONReaderTest, AcceptedTexts) {
  const struct {
    // A std::string and not a char pointer, because one row holds a raw NUL byte. Its explicit
    // length of 6 covers two quotes, three letters and the NUL; without it the text would end at
    // the NUL.
    std::string text;
    std::string compact;
  } cases[] = {
      {"[1,2,]", "[1,2]"},
      {"{\"a\":1,}", "{\"a\":1}"},
      {" \t\r\n[ TRUE , False,nULL ] ", "[true,false,null]"},
      {"1.5", "1"},
      {"{\"a\":1} xyz", "{\"a\":1}"},
      {"trueabc", "true"},
      {"{\"k\":1,\"k\":2}", "{\"k\":2}"},
      {"{\"b\":[],\"a\":{}}", "{\"a\":{},\"b\":[]}"},
      {"-0012", "-12"},
      {"-1234567890", "-1234567890"},
      {"9999999999", "9999999999"},
      {"\"line\nfeed\"", "\"line\\nfeed\""},
      {"\"\\\\/\"", "\"\\\\/\""},
      {"\"\\/\"", "\"/\""},
      {"\"\\u00e9\"", "\"\xc3\xa9\""},
      {"\"\\u00E9\"", "\"\xc3\xa9\""},
      {"\"\\x41\"", "\"A\""},
      {"\"\\u12\"", "\"\\\\u12\""},
      {"\"\\x4\"", "\"\\\\x4\""},
      {"\"\\v\\0\"", "\"\\\\v\\\\0\""},
      {"\"\\'\\?\\\"\\b\\f\\n\\r\\t\"", "\"'?\\\"\\b\\f\\n\\r\\t\""},
      {"\"a\\\nb\\\r\nc\\\rd\\\xe2\x80\xa8" "e\\\xe2\x80\xa9" "f\"", "\"abcdef\""},
      {"\"\\ud83d\\ude00\"", "\"\xf0\x9f\x98\x80\""},
      {"\"\\u0000\"", "\"\\u0000\""},
      {std::string("\"a\0bc\"", 6), "\"a\\u0000bc\""},
      {"\"\xff\xfe\"", "\"\xff\xfe\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Outcome outcome = read(c.text);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.compact, c.compact);
  }
}

// An integer token takes at most ten digits, so "12345678901" splits into 1234567890 and a second
// integer 1, which is the one refused. In "[1.5]" the point ends the input while the list is still
// open, so the error names the end of the text and not the point.
TEST(JSONReaderTest, RefusedTextsNameTheFirstOffendingToken) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"[,]", syntaxError("the token ,")},
      {"12345678901", syntaxError("the integer 1")},
      {"[1.5]", syntaxError("<<EOF>>")},
      {"{\"a\":1}[", syntaxError("the token [")},
      {"[1 2]", syntaxError("the integer 2")},
      {"{\"a\" 1}", syntaxError("the integer 1")},
      {"{1:2}", syntaxError("the integer 1")},
      {"[\"x\" \"y\"]", syntaxError("the string 'y'")},
      {"{\"a\":}", syntaxError("the token }")},
      {"[true false]", syntaxError("the token false")},
      {"", syntaxError("<<EOF>>")},
      {"+1", syntaxError("<<EOF>>")},
      {"\f[]", syntaxError("<<EOF>>")},
      {"/", syntaxError("<<EOF>>")},
      {"-", syntaxError("<<EOF>>")},
      {"tru", syntaxError("<<EOF>>")},
      {"[\"abc", syntaxError("<<EOF>>")},
      {"\"abc\\", syntaxError("<<EOF>>")},
      {"{\"a\":[1,{\"b\":", syntaxError("<<EOF>>")},
      {"[1,,2]", syntaxError("the token ,")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Outcome outcome = read(c.text);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.status, JSONReader::kSyntaxError);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.compact, "");
  }
}

TEST(JSONReaderTest, ALoneSurrogateFailsWithItsOwnText) {
  const struct {
    std::string text;
    std::string escape;
  } cases[] = {
      {"\"\\ud800\"", "\\ud800"},
      {"\"\\uDBFFx\"", "\\udbff"},
      {"\"\\ud800\\u0041\"", "\\ud800"},
      {"\"\\ud800\\ud800\"", "\\ud800"},
      {"\"\\ude00\"", "\\ude00"},
      {"[1] \"\\udfff\"", "\\udfff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Outcome outcome = read(c.text);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.status, JSONReader::kSyntaxError);
    EXPECT_EQ(outcome.error,
              "Parsing failed\n\ninvalid string escape: lone UTF-16 surrogate " + c.escape + "\n");
  }
}

TEST(JSONReaderTest, NestingBeyondTheStackOverflowsAndNeverCrashes) {
  EXPECT_TRUE(read(nested(50, "[", "", "]")).ok);
  // The stack has 100 entries: lists nest 96 deep, objects (three entries a
  // level) 32 deep.
  EXPECT_TRUE(read(nested(96, "[", "1", "]")).ok);
  // Each object level holds its brace, key and colon: 32 * 3 = 96 entries, the same as 96 open
  // lists. A 33rd level would need 99 and no longer fits along with the rest.
  EXPECT_TRUE(read(nested(32, "{\"k\":", "1", "}")).ok);
  // The depths of 100000 show that the limit is the parser's own and does not depend on the call
  // stack. The last text never closes its lists, yet it must report the overflow, which comes
  // before its end is reached.
  for (const std::string& text :
       {nested(97, "[", "1", "]"), nested(33, "{\"k\":", "1", "}"), nested(150, "[", "", "]"), nested(150, "[", "\"s\"", "]"),
        nested(100000, "[", "", "]"), nested(100000, "{\"k\":", "1", "}"),
        nested(100000, "[1,", "", "]"), nested(100000, "[", "", "")}) {
    const Outcome outcome = read(text);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.status, JSONReader::kStackOverflow);
    EXPECT_EQ(outcome.error, kOverflow);
  }
}

TEST(JSONReaderTest, EachShapeOfNestingHasItsOwnLimit) {
  // The deepest nesting of each shape that is still read to its end (a
  // value or the syntax error at the innermost point); one level more
  // overflows. Every stack entry counts: a member's key and colon, the
  // elements and members before the open one, the closing comma.
  const struct {
    const char* open;
    const char* inner;
    const char* close;
    // Follows from the entries one level leaves on the stack. "[1," leaves three, so 32 levels
    // take 96. "[{\"k\":" leaves four, so 24 levels take 96. "{\"a\":1,\"k\":" leaves five (brace,
    // members, comma, key, colon), so 19 levels take 95 and a 20th would take 100.
    int deepest;
    std::string error;  // at the deepest level; empty when it is read
  } cases[] = {
      {"[", "1", "]", 96, ""},
      {"[", "1,", "]", 96, ""},
      {"[1,", "2", "]", 32, ""},
      {"{\"k\":", "[1,]", "}", 31, ""},
      {"{\"a\":1,\"k\":", "1", ",}", 19, ""},
      {"[{\"k\":", "1", "}]", 24, ""},
      {"[", ":", "]", 99, syntaxError("the token :")},
      {"[", ",", "]", 99, syntaxError("the token ,")},
      {"[", "{", "]", 98, syntaxError("the token ]")},
      {"[", "1]", "]", 96, syntaxError("the token ]")},
      {"{\"k\":", "}", "}", 33, syntaxError("the token }")},
      {"{\"k\":", "\"s\" x", "}", 32, syntaxError("<<EOF>>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.open) + c.inner + c.close);
    const Outcome deepest = read(nested(c.deepest, c.open, c.inner, c.close));
    EXPECT_EQ(deepest.ok, c.error.empty());
    EXPECT_EQ(deepest.error, c.error);
    // Checking one level more makes the limit exact: a larger stack or a grammar change that saves
    // an entry fails here, and a smaller stack fails above.
    const Outcome beyond = read(nested(c.deepest + 1, c.open, c.inner, c.close));
    EXPECT_EQ(beyond.status, JSONReader::kStackOverflow);
    EXPECT_EQ(beyond.error, kOverflow);
  }
}

TEST(JSONReaderTest, OverflowReleasesTheTokenItCouldNotPush) {
  // Each depth puts a different token at the overflow point; run under the
  // leak checker, none may be lost.
  for (int depth = 90; depth < 110; ++depth) {
    for (const char* inner : {"\"x\"", "7", "true", "{\"k\":\"v\"}", "[1,2,]"}) {
      const Outcome outcome = read(nested(depth, "[\"a\",", inner, "]"));
      EXPECT_TRUE(outcome.ok || outcome.status == JSONReader::kStackOverflow);
    }
  }
}

TEST(JSONReaderTest, AReaderServesSeveralTextsInTurn) {
  JSONReader reader;
  bool ok = true;
  // Starts with a failure on purpose: the next parse on the same reader must clear the old error
  // and status and not be affected by the abandoned list.
  EXPECT_EQ(reader.parse("[", ok), nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(reader.getErrorMessage(), syntaxError("<<EOF>>"));
  std::unique_ptr<JSONValue> value(reader.parse("{\"a\":[1,2]}", ok));
  ASSERT_TRUE(ok);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(reader.getErrorMessage(), "");
  EXPECT_EQ(reader.getStatus(), 0);
  EXPECT_EQ(value->getObjectValue("a")->getList().back()->getInteger(), 2);
  // The tree already went to the caller as the result of parse, so the reader has nothing left to
  // give. A second pointer here would mean two owners.
  EXPECT_EQ(reader.takeResult(), nullptr);

  value.reset(reader.parse("[1] xyz", ok));
  // The space after the value counts as read, but the x that ended the input does not.
  EXPECT_EQ(reader.getInputReadSoFar(), "[1] ");
  // Both calls end their text with a line feed. Prepending puts "first" ahead of "second" although
  // it was added later.
  reader.appendError("second");
  reader.prependError("first");
  EXPECT_EQ(reader.getErrorMessage(), "first\nsecond\n");
  reader.clearErrorMessage();
  EXPECT_EQ(reader.getErrorMessage(), "");
  // The text read so far lives with the scanner, so it is gone once the scanner is deleted.
  reader.deleteScanner();
  EXPECT_EQ(reader.getInputReadSoFar(), "");
}

// Keys sort as text and not as numbers, so "10" and "11" come before "2". Repeats are settled in
// each object on its own: the inner b goes from 1 to 3 although another member stands between, and
// q ends as 2.
TEST(JSONReaderTest, KeysInAnyOrderAndNestingSortAndRepeatLikeTheText) {
  const Outcome outcome =
      read("{\"2\":1,\"10\":2,\"1\":{\"b\":1,\"a\":{\"z\":0,\"y\":9},\"b\":3},\"11\":4,\"2\":5,\"10\":[{\"q\":1,\"q\":2}]}");
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.compact, "{\"1\":{\"a\":{\"y\":9,\"z\":0},\"b\":3},\"10\":[{\"q\":2}],\"11\":4,\"2\":5}");
}

// The long keys share their first eight bytes, so the order must come from what follows: the bare
// "abcdefgh" first, then the byte 0x01, then A, then z. A comparison that stopped after eight
// bytes would merge or misplace them.
TEST(JSONReaderTest, MembersSortByTheirKeysBytesAndTheLastOfARepeatedKeyStays) {
  const struct {
    const char* text;
    const char* compact;
  } cases[] = {
      {"{\"abcdefghz\":1,\"abcdefgh\":2,\"abcdefghA\":3,\"abcdefghz\":4,\"abcdefg\":5,\"abcdefgh\\u0001\":6}",
       "{\"abcdefg\":5,\"abcdefgh\":2,\"abcdefgh\\u0001\":6,\"abcdefghA\":3,\"abcdefghz\":4}"},
      // Short keys that differ only by trailing NUL bytes.
      {"{\"b\":1,\"a\\u0000\":2,\"a\":3,\"\":4,\"a\\u0000\":5,\"abcdefg\\u0000\":6,\"abcdefg\":7}",
       "{\"\":4,\"a\":3,\"a\\u0000\":5,\"abcdefg\":7,\"abcdefg\\u0000\":6,\"b\":1}"},
      // Ids written in their numeric order, with repeats in other runs.
      {"{\"1\":1,\"2\":2,\"10\":3,\"11\":4,\"3\":5,\"1\":6,\"100\":7,\"20\":8}",
       "{\"1\":6,\"10\":3,\"100\":7,\"11\":4,\"2\":2,\"20\":8,\"3\":5}"},
      {"{\"a\":1,\"b\":2,\"a\":3}", "{\"a\":3,\"b\":2}"},
      {"{\"b\":1,\"b\":2,\"b\":3}", "{\"b\":3}"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = read(c.text);
    ASSERT_TRUE(outcome.ok) << c.text;
    EXPECT_EQ(outcome.compact, c.compact);
  }
}

TEST(JSONReaderTest, ATextReadInPlaceGivesTheSameTreeAndIsNotKept) {
  const std::string text = "{\"b\":[1,\"x\",{\"d\":null,\"c\":false}],\"a\":true} tail";
  JSONReader reader;
  bool ok = false;
  std::unique_ptr<JSONValue> value(reader.parseInPlace(text, ok));
  ASSERT_TRUE(ok);
  ASSERT_NE(value, nullptr);
  std::ostringstream out;
  value->printCompact(out, false);
  // The expected text comes from read, which uses parse, so both entry points are held to the same
  // tree.
  EXPECT_EQ(out.str(), read(text).compact);
  // After parse this would return the text read; here it is empty because the reader keeps no copy
  // of a text read in place.
  EXPECT_EQ(reader.getInputReadSoFar(), "");

  EXPECT_EQ(reader.parseInPlace("[1,", ok), nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(reader.getErrorMessage(), syntaxError("<<EOF>>"));
}

// Trees outlive the reader that made them and take in values made
// elsewhere; copies outlive their sources. Under the leak checker nothing
// may be lost or freed twice.
TEST(JSONReaderTest, TreesOutliveTheirReaderAndMixWithOtherValues) {
  // Declared outside the block so that the trees are still there after the reader is destroyed at
  // its closing brace.
  std::unique_ptr<JSONValue> first;
  std::unique_ptr<JSONValue> second;
  std::unique_ptr<JSONValue> scalar;
  {
    JSONReader reader;
    bool ok = false;
    // The key k repeats in three objects.
    first.reset(reader.parse("{\"k\":{\"k\":0},\"list\":[\"a\",{\"k\":\"a string longer than fifteen bytes\"}]}", ok));
    ASSERT_TRUE(ok);
    second.reset(reader.parse("[1,[2,[3]]]", ok));
    ASSERT_TRUE(ok);
    scalar.reset(reader.parse("\"alone\"", ok));
    ASSERT_TRUE(ok);
  }
  JSONValue* list = first->getObjectValue("list");
  ASSERT_NE(list, nullptr);
  // The list takes over the new copy, which must not share storage with second, since second is
  // released before the result is printed.
  EXPECT_TRUE(list->appendToList(new JSONValue(*second)));
  EXPECT_TRUE(first->addKeyValue("added", new JSONValue(new std::string("x"))));
  // Added after k but written before it, since a later insertion takes its sorted place as well.
  EXPECT_TRUE(first->getObjectValue("k")->addKeyValue("j", new JSONValue(std::int64_t{1})));
  std::unique_ptr<JSONValue> copy(new JSONValue(*first));
  // Both sources go before the copy is printed, so anything the copy still shared with them would
  // be read after it was freed.
  second.reset();
  first.reset();
  std::ostringstream out;
  copy->printCompact(out, false);
  EXPECT_EQ(out.str(),
            "{\"added\":\"x\",\"k\":{\"j\":1,\"k\":0},\"list\":[\"a\",{\"k\":\"a string longer than fifteen bytes\"},[1,[2,[3]]]]}");
  EXPECT_EQ(scalar->getString(), "alone");
}

TEST(JSONReaderTest, DescribeTokenWordsEveryKind) {
  // A default token has a null tag, and that is how the end of the input is marked.
  Token eof;
  Token text;
  text.tag = kTokenTagString;
  text.pString.reset(new std::string("abc"));
  Token integer;
  integer.tag = kTokenTagInteger;
  integer.integer = -42;
  Token character;
  character.tag = kTokenTagChar;
  // Negative where char is signed. The description must show the byte as 0xe9, without the sign
  // spread into higher digits.
  character.character = '\xe9';
  Token hash;
  hash.tag = kTokenTagChar;
  hash.character = '#';
  const std::string brace = "{";  // another copy of a tag text is the same tag
  Token keyword;
  keyword.tag = brace.c_str();
  EXPECT_EQ(describeToken(eof), "<<EOF>>");
  EXPECT_EQ(describeToken(text), "the string 'abc'");
  EXPECT_EQ(describeToken(integer), "the integer -42");
  EXPECT_EQ(describeToken(character), "the character 0xe9");
  EXPECT_EQ(describeToken(hash), "the character 0x23");
  EXPECT_EQ(describeToken(keyword), "the token {");
  const std::string tagCopy = kTokenTagString;
  EXPECT_TRUE(tokenHasTag(text, tagCopy.c_str()));
  EXPECT_FALSE(tokenHasTag(eof, kTokenTagString));
  EXPECT_TRUE(tokenHasTag(eof, nullptr));
  std::unique_ptr<Token> fresh(newToken());
  EXPECT_EQ(fresh->tag, nullptr);
  EXPECT_EQ(fresh->integer, 0);
}

// Ownership depends on the token. Punctuation belongs to the scanner and must not be deleted by
// the caller, while a string or integer token is new and the caller's to free. Only the latter are
// put into a unique_ptr here. scan returns a positive number for a token and 0 at the end.
TEST(JSONReaderTest, ScannerHandsOutSharedPunctuationAndNewValueTokens) {
  JSONScanner scanner("[\"ab\", 12]");
  Token* token = nullptr;
  EXPECT_GT(scanner.scan(token), 0);
  EXPECT_TRUE(scanner.isSharedToken(token));
  EXPECT_STREQ(token->tag, "[");
  EXPECT_GT(scanner.scan(token), 0);
  std::unique_ptr<Token> text(token);
  EXPECT_FALSE(scanner.isSharedToken(token));
  EXPECT_EQ(*text->pString, "ab");
  std::string tokenText;
  scanner.getTokenText(tokenText);
  EXPECT_EQ(tokenText, "\"ab\"");
  // Replaces the string of the token scanned last with its raw text, quotes included. It acts on
  // the very token that text owns, so it has to come before the next scan and while that token is
  // alive.
  scanner.makeTokenString();
  EXPECT_EQ(*text->pString, "\"ab\"");
  EXPECT_GT(scanner.scan(token), 0);
  EXPECT_STREQ(token->tag, ",");
  EXPECT_GT(scanner.scan(token), 0);
  std::unique_ptr<Token> integer(token);
  EXPECT_EQ(integer->integer, 12);
  EXPECT_GT(scanner.scan(token), 0);
  EXPECT_STREQ(token->tag, "]");
  EXPECT_EQ(scanner.scan(token), 0);
}

TEST(JSONReaderTest, ParserTraceWritesItsSteps) {
#ifdef NDEBUG
  GTEST_SKIP() << "the trace exists in debug builds only";
#else
  std::FILE* trace = std::tmpfile();
  ASSERT_NE(trace, nullptr);
  char prompt[] = "json> ";
  setJSONParserTrace(trace, prompt);
  bool ok = false;
  // The temporary reader lives until the end of this statement, and delete frees the tree it
  // returned.
  delete JSONReader().parse("[1]", ok);
  // The trace is set by a free function and not on a reader, so it would outlast this test. It is
  // switched off before the file is closed and the prompt array goes away, or later parses would
  // write to a closed stream.
  setJSONParserTrace(nullptr, nullptr);
  // A stream opened for update needs a repositioning call between writing and reading, and the
  // first line is at the start.
  std::rewind(trace);
  char line[256] = {0};
  ASSERT_NE(std::fgets(line, sizeof line, trace), nullptr);
  std::fclose(trace);
  EXPECT_TRUE(ok);
  EXPECT_EQ(std::string(line).rfind("json> ", 0), 0u) << line;
#endif
}

TEST(JSONReaderTest, ReadFromStringAndFileFrameTheirFailures) {
  const std::string rule(70, '-');
  std::string errors;
  std::unique_ptr<JSONValue> value(readAndParseJSONFromString("[1]", errors));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(readAndParseJSONFromString("[1", errors), nullptr);
  // The syntax error brings its own line feed and the frame adds another, which leaves a blank
  // line before the closing rule of 70 dashes.
  EXPECT_EQ(errors, "FAILURE while parsing JSON contents.  Here is any error message:\n" + rule +
                        "\n" + syntaxError("<<EOF>>") + "\n" + rule + "\n");

  // mkstemp writes the chosen name over the six X characters, so this must be a writable array and
  // not a pointer to a literal.
  char path[] = "/tmp/json_reader_testXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    // The inner block closes the stream, and so flushes the text to disk, before the file is read
    // back.
    std::ofstream file(path);
    file << "{\"a\":\n  [1,\n2]}";  // the last line has no line feed
  }
  errors.clear();
  value.reset(readAndParseJSONFromFile(path, errors));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->getObjectValue("a")->getList().size(), 2u);
  // With the file removed, the same path now gives the failure to open.
  std::remove(path);
  EXPECT_EQ(readAndParseJSONFromFile(path, errors), nullptr);
  EXPECT_EQ(errors, std::string("FAILURE: Could not open file ") + path +
                        " for reading.\nAction aborted.\n");

  // A directory opens but cannot be read: the read stops before its end.
  errors.clear();
  const std::string dir = ::testing::TempDir();
  EXPECT_EQ(readAndParseJSONFromFile(dir, errors), nullptr);
  EXPECT_EQ(errors, "FAILURE: Could not read contents of file " + dir +
                        ".\nAction aborted.\n");
}

// Every prefix of a document, and the document with each byte replaced by
// each of a few troublesome bytes: whatever the outcome, the leak checker
// must find nothing and a failure must say why.
TEST(JSONReaderTest, ErrorCorpusLeavesNoLeaks) {
  const std::string document =
      "{\"la\":{\"strings\":{\"a\\u00e9\":\"x\\ty\",\"b\":[1,-2,true,null,]},"
      "\"list\":[[\"p\",{\"q\":[]}],{},\"\\ud83d\\ude00\",12345],\"n\":FALSE,}}";
  // The undamaged text has to be accepted first, or the failures below would say nothing about the
  // damage.
  ASSERT_TRUE(read(document).ok);
  int failures = 0;
  for (std::size_t length = 0; length < document.size(); ++length) {
    const Outcome outcome = read(document.substr(0, length));
    if (!outcome.ok) {
      ++failures;
      // Each failing prefix must be a syntax error: the overflow message starts with other words,
      // and this document is nowhere near deep enough for it.
      EXPECT_EQ(outcome.error.rfind("Parsing failed\n\n", 0), 0u) << outcome.error;
    }
  }
  EXPECT_GT(failures, 0);
  for (std::size_t at = 0; at < document.size(); ++at) {
    for (const char replacement : {'"', '\\', ',', ']', '}', '[', '{', ':', '1', 'x', '\0'}) {
      std::string text = document;
      // The replacement can equal the byte already there, which leaves the document intact and
      // readable, so the loop does not expect every change to fail.
      text[at] = replacement;
      const Outcome outcome = read(text);
      // Success flag, zero status and empty error must agree for any input; a failure without a
      // message or a success with one is caught here.
      EXPECT_EQ(outcome.ok, outcome.status == 0);
      EXPECT_EQ(outcome.ok, outcome.error.empty());
    }
  }
}

}  // namespace
