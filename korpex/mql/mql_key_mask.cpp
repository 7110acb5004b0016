#include "mql_key_mask.h"

#include <cctype>
#include <ostream>

namespace {

const char kMask[] = "********";

bool isWordByte(unsigned char c) { return std::isalnum(c) || c == '_'; }

// The end (one past the closing quote, or the end of the text) of the
// string literal that starts at `start`. Double-quoted strings know
// backslash escapes; single-quoted ones run to the next single quote.
std::size_t stringEnd(const std::string& text, std::size_t start) {
  const char quote = text[start];
  std::size_t i = start + 1;
  while (i < text.size() && text[i] != quote) {
    if (quote == '"' && text[i] == '\\') ++i;
    ++i;
  }
  return i < text.size() ? i + 1 : text.size();
}

// A word of the text, by place; empty when there is none.
struct Word {
  std::size_t start = 0;
  std::size_t length = 0;
};

bool isWord(const std::string& text, const Word& word, const char* lower) {
  std::size_t i = 0;
  for (; i < word.length && lower[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[word.start + i])) != lower[i]) return false;
  }
  return i == word.length && lower[i] == '\0';
}

void write(std::ostream& out, const char* piece, std::size_t length) {
  out.write(piece, static_cast<std::streamsize>(length));
}

}  // namespace

// Takes no memory, so that a failure report can show a statement of any
// size.
void writeMaskedKeys(std::ostream& out, const std::string& text) {
  // The two words before the current position, with nothing but blanks
  // after them.
  Word before_last;
  Word last;
  // Where the part of the text not yet written begins.
  std::size_t pending = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (isWordByte(c)) {
      std::size_t j = i;
      while (j < text.size() && isWordByte(static_cast<unsigned char>(text[j]))) ++j;
      before_last = last;
      last = Word{i, j - i};
      i = j;
    } else if (c == '\'' || c == '"') {
      const std::size_t end = stringEnd(text, i);
      if (isWord(text, before_last, "with") && isWord(text, last, "key")) {
        // The opening quote, the mask, and the closing quote when there is one.
        write(out, text.data() + pending, i + 1 - pending);
        write(out, kMask, sizeof kMask - 1);
        if (end - i >= 2 && text[end - 1] == text[i]) write(out, text.data() + i, 1);
        pending = end;
      }
      i = end;
      before_last = Word();
      last = Word();
    } else {
      ++i;
      before_last = Word();
      last = Word();
    }
  }
  write(out, text.data() + pending, text.size() - pending);
}
