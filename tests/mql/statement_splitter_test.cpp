// The statement splitter: where MQL text is cut into statements, what is
// kept of each, and that the result does not depend on how the input
// arrives (all at once, or one byte per read of the stream).
#include <gtest/gtest.h>

#include <istream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "arena.h"
#include "mql_gq_scanner.h"

namespace {

// A stream buffer that hands out its text one byte per underflow.
class OneByteBuffer : public std::streambuf {
 public:
  explicit OneByteBuffer(const std::string& text) : m_text(text), m_next(0) {}

 protected:
  // Called whenever the one-byte get area is used up, the first time included, since a new
  // streambuf starts with none.
  int_type underflow() override {
    if (m_next >= m_text.size()) return traits_type::eof();
    m_byte = m_text[m_next++];
    // The get area is m_byte itself, so the byte has to live in a member that outlasts this call.
    setg(&m_byte, &m_byte, &m_byte + 1);
    // Without to_int_type a byte 0xff could turn into -1 where char is signed, and that is eof.
    return traits_type::to_int_type(m_byte);
  }

 private:
  std::string m_text;
  std::size_t m_next;
  char m_byte = 0;
};

// Every text scan() yields until the input is used up, the last included.
std::vector<std::string> splitStream(std::istream& in) {
  MQLGQScanner splitter(in);
  std::vector<std::string> texts;
  // The body runs before atEnd() is asked, so an empty stream still gives one empty text. The cap
  // of 1000 texts ends the loop if the splitter never reports the end.
  do {
    // The caller owns what scan() returns.
    std::unique_ptr<Bigstring> text(splitter.scan());
    texts.push_back(text->toString());
  } while (!splitter.atEnd() && texts.size() < 1000);
  return texts;
}

// Splits the text both ways and expects the same answer from each.
std::vector<std::string> split(const std::string& text) {
  std::istringstream whole(text);
  const std::vector<std::string> texts = splitStream(whole);
  // An istream does not own its buffer, so the buffer is declared first and outlives the stream.
  OneByteBuffer buffer(text);
  std::istream trickle(&buffer);
  // A mismatch is recorded but does not stop the test; the caller still compares the whole-text
  // answer with its own expectation.
  EXPECT_EQ(splitStream(trickle), texts) << "one byte at a time differs";
  return texts;
}

using Texts = std::vector<std::string>;

struct SplitCase {
  const char* name;
  // A std::string rather than a C string, so that a row can give an explicit length and carry a
  // NUL byte within its text.
  std::string input;
  Texts expected;
};

TEST(StatementSplitterTest, CutsKeepsAndDropsAsTheLexicalRulesSay) {
  // GO is dropped while the blanks around it stay, and what follows the last GO is a text of its
  // own. So "a GO GO b" gives "a ", " " and " b", and an input ending in GO ends with an empty
  // text.
  const SplitCase cases[] = {
      {"two statements", "CREATE DATABASE a GO USE b go", {"CREATE DATABASE a ", " USE b ", ""}},
      {"text after the last GO", "a GO b", {"a ", " b"}},
      {"empty stream", "", {""}},
      {"only blanks", " \n\t", {" \n\t"}},
      {"GO between two GOs", "a GO GO b", {"a ", " ", " b"}},
      {"GO in strings", "x \"a GO b\" 'c GO d' GO", {"x \"a GO b\" 'c GO d' ", ""}},
      {"GO in longer words", "goto go_on GO2 GoGO _go x GO", {"goto go_on GO2 GoGO _go x ", ""}},
      {"digits end no word", "1GO 2", {"1", " 2"}},
      {"QUIT ends the statement", "QUIT x", {"QUIT", " x"}},
      {"QUIT then GO", "quit GO", {"quit", " ", ""}},
      {"QUITS is a word", "QUITS GO", {"QUITS ", ""}},
      {"block comment", "a /* GO\nGO */ b GO", {"a \n b ", ""}},
      {"line comment keeps its newline", "a // GO x\nb GO", {"a \nb ", ""}},
      {"line comment at the end", "a // GO", {"a "}},
      {"comments do not nest", "a /* /* */ b */ GO", {"a  b */ ", ""}},
      {"a slash alone", "a / b GO", {"a / b ", ""}},
      {"the opening star does not close", "/*/ GO */x", {"x"}},
      {"quotes inside comments", "/* \" */ a GO", {" a ", ""}},
      {"comment markers inside strings", "\"/* GO\" '//' GO", {"\"/* GO\" '//' ", ""}},
      {"escaped quote", "\"a\\\"GO\" GO", {"\"a\\\"GO\" ", ""}},
      {"escaped backslash, then the quote", "\"a\\\\\" GO b", {"\"a\\\\\" ", " b"}},
      {"octal and hex escapes kept as written", "\"\\101\\x4a\\x4\" GO", {"\"\\101\\x4a\\x4\" ", ""}},
      {"backslash before another byte", "\"a\\q\" GO", {"\"a\\q\" ", ""}},
      {"no escapes in single quotes", "'a\\' GO", {"'a\\' ", ""}},
      {"newlines inside strings", "\"a\nGO\" 'b\nGO' GO", {"\"a\nGO\" 'b\nGO' ", ""}},
      {"unterminated string runs to the end", "\"abc GO", {"\"abc GO"}},
      {"unterminated comment runs to the end", "a /* GO", {"a "}},
      {"NUL and high bytes are kept", std::string("a\0\xe9 GO", 6), {std::string("a\0\xe9 ", 4), ""}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(split(c.input), c.expected) << c.name;
  }
}

TEST(StatementSplitterTest, EveryScanAfterTheEndIsEmpty) {
  std::istringstream in("a GO");
  MQLGQScanner splitter(in);
  EXPECT_FALSE(splitter.atEnd());
  std::unique_ptr<Bigstring> first(splitter.scan());
  EXPECT_EQ(first->toString(), "a ");
  // Taking the last GO is not yet the end: only the next scan, which finds nothing more, turns
  // atEnd() true.
  EXPECT_FALSE(splitter.atEnd());
  std::unique_ptr<Bigstring> second(splitter.scan());
  EXPECT_EQ(second->toString(), "");
  EXPECT_TRUE(splitter.atEnd());
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<Bigstring> more(splitter.scan());
    EXPECT_EQ(more->toString(), "");
    EXPECT_TRUE(splitter.atEnd());
  }
}

// Every element placed across the 16,384-byte refill boundaries (and the
// switch of buffers after 32,768 bytes) is still read whole.
TEST(StatementSplitterTest, ElementsAcrossRefillBoundaries) {
  const char* const elements[] = {"GO", "QUIT", "goto", "\"s GO \\\" x\"", "'q GO'",
                                  "/* GO\n */", "// GO\n", "12"};
  const std::size_t boundaries[] = {16384, 32768};
  for (std::size_t boundary : boundaries) {
    // Cuts inside GO, QUIT and the byte after them, and inside the longer elements.
    for (std::size_t before : {1u, 2u, 3u, 4u, 5u, 7u, 9u, 12u}) {
      // The element starts this many bytes before the boundary. With before = 1 and boundary
      // 16384, the G of GO is at offset 16383 and the O at 16384, the first byte past it.
      const std::string pad(boundary - before, ' ');
      for (const char* element : elements) {
        // The x touches the element, so the byte that decides whether GO or QUIT is a whole word
        // may itself lie across the boundary.
        const std::string text = pad + element + "x GO y";
        Texts expected;
        const std::string e = element;
        if (e == "GO") {
          expected = {pad + "GOx ", " y"};  // GOx is one word
        } else if (e == "QUIT") {
          expected = {pad + "QUITx ", " y"};
        } else if (e == "/* GO\n */") {
          // Of a block comment only the newlines inside it are kept.
          expected = {pad + "\nx ", " y"};
        } else if (e == "// GO\n") {
          expected = {pad + "\nx ", " y"};
        } else {
          expected = {pad + e + "x ", " y"};
        }
        EXPECT_EQ(split(text), expected) << "boundary " << boundary << ", " << before
                                         << " bytes before it: " << element;
        // Here a blank follows the element, so GO and QUIT are whole words and do cut.
        const std::string alone = pad + element + " GO y";
        if (e == "GO") {
          EXPECT_EQ(split(alone), (Texts{pad, " ", " y"})) << boundary << " " << before;
        } else if (e == "QUIT") {
          // Unlike GO, QUIT stays in the text it ends; the blank between it and GO becomes a text
          // of its own.
          EXPECT_EQ(split(alone), (Texts{pad + "QUIT", " ", " y"})) << boundary << " " << before;
        }
      }
    }
  }
}

TEST(StatementSplitterTest, HoldsAWordLongerThanBothBuffers) {
  // The word starts at the first byte, the second, the last byte before the 16,384 boundary, and
  // well inside the next stretch.
  for (std::size_t offset : {0u, 1u, 16383u, 20000u}) {
    const std::string word(100000, 'x');
    const std::string pad(offset, ' ');
    EXPECT_EQ(split(pad + word + " GO y"), (Texts{pad + word + " ", " y"})) << offset;
    // GO joined to the word is part of it, so nothing is cut and the end of input closes the only
    // text.
    EXPECT_EQ(split(pad + word + "GO"), (Texts{pad + word + "GO"})) << offset;
  }
}

TEST(StatementSplitterTest, KeepsATenMegabyteStringWhole) {
  std::string body;
  body.reserve(10u << 20);
  while (body.size() < (10u << 20)) body += "GO \\\" /* // 'x' \n";
  // Each repeated piece holds a GO, an escaped quote, comment openers and a newline, so losing
  // track of the string at any point would change the cut.
  const std::string text = "SELECT \"" + body + "\" GO next";
  std::istringstream in(text);
  const Texts texts = splitStream(in);
  // Fatal on a mismatch, because the lines below index both texts.
  ASSERT_EQ(texts.size(), 2u);
  // Compared inside EXPECT_TRUE, so a failure does not print two ten-megabyte strings.
  EXPECT_TRUE(texts[0] == "SELECT \"" + body + "\" ");
  EXPECT_EQ(texts[1], " next");
}

}  // namespace
