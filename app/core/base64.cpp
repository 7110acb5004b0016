/*
 * Turns bytes into line-broken base64 text and back. Encoding takes three bytes at a time and
 * sends the four resulting characters through a LineWriter, which alone keeps track of the column.
 * Decoding gathers four characters per group, passing over blanks, control bytes and bytes from
 * 128 on, and fills one malloc'ed buffer as it goes.
 */
#include "base64.h"

#include <cstdlib>
#include <new>

#include "korpex_exception.h"

namespace {

const char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const int kLineWidth = 72;

// Writes characters, breaking the line before the 73rd.
class LineWriter {
 public:
  explicit LineWriter(std::string& out) : m_out(out), m_column(0) {}
  void put(char c) {
    // The break waits until another character or the end follows, so a text of exactly 72
    // characters ends in two line feeds.
    breakIfFull();
    m_out += c;
    ++m_column;
  }
  void finish() {
    breakIfFull();
    m_out += '\n';
  }

 private:
  void breakIfFull() {
    if (m_column == kLineWidth) {
      m_out += '\n';
      m_column = 0;
    }
  }
  std::string& m_out;
  int m_column;
};

// The value of an alphabet character, 0 for "=", -1 for any other byte.
int valueOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return 0;
  return -1;
}

bool isSkipped(unsigned char c) { return c <= 32 || c >= 128; }

}  // namespace

std::string base64Encode(const unsigned char* bytes, std::int32_t length) {
  std::string out;
  // Four characters per three bytes, a line feed for every 72 of them, and 8 spare for a partial
  // last group and the final line feed.
  if (length > 0) out.reserve(static_cast<std::size_t>(length) / 3 * 4 * 73 / 72 + 8);
  LineWriter writer(out);
  for (std::int32_t i = 0; i < length; i += 3) {
    const std::int32_t left = length - i;
    const unsigned d1 = bytes[i];
    // Bytes past the end count as zero bits, and the places they would fill become "=": the single
    // byte 65 gives "QQ==".
    const unsigned d2 = left > 1 ? bytes[i + 1] : 0;
    const unsigned d3 = left > 2 ? bytes[i + 2] : 0;
    writer.put(kAlphabet[d1 >> 2]);
    writer.put(kAlphabet[((d1 & 3) << 4) | (d2 >> 4)]);
    writer.put(left > 1 ? kAlphabet[((d2 & 15) << 2) | (d3 >> 6)] : '=');
    writer.put(left > 2 ? kAlphabet[d3 & 63] : '=');
  }
  writer.finish();
  return out;
}

void base64Decode(const std::string& text, unsigned char*& bytes, std::int32_t& length) {
  // Three bytes per character is more than decoding can fill, and the extra one keeps the size
  // above zero for an empty text.
  bytes = static_cast<unsigned char*>(std::malloc(text.size() * 3 + 1));
  if (bytes == nullptr) throw std::bad_alloc();
  length = 0;
  std::size_t pos = 0;
  for (;;) {
    unsigned char group[4];
    int value[4];
    int have = 0;
    while (have < 4 && pos < text.size()) {
      const unsigned char c = static_cast<unsigned char>(text[pos++]);
      if (isSkipped(c)) continue;
      value[have] = valueOf(c);
      if (value[have] < 0) {
        KORPEX_THROW(KorpexException,
                     std::string("Illegal character '") + static_cast<char>(c) + "' in input file.\n");
      }
      group[have++] = c;
    }
    // The text may end only between groups; one to three characters left over are an error.
    if (have == 0) return;
    if (have < 4) KORPEX_THROW(KorpexException, "Input file incomplete.\n");
    bytes[length] = static_cast<unsigned char>((value[0] << 2) | (value[1] >> 4));
    if (group[2] == '=') {
      length += 1;
      return;
    }
    // The cast keeps the low eight bits, which drops the bits already stored in the byte before:
    // "QUJD" has the values 16, 20, 9, 3 and gives 65, 66, 67.
    bytes[length + 1] = static_cast<unsigned char>((value[1] << 4) | (value[2] >> 2));
    if (group[3] == '=') {
      length += 2;
      return;
    }
    bytes[length + 2] = static_cast<unsigned char>((value[2] << 6) | value[3]);
    length += 3;
  }
}
