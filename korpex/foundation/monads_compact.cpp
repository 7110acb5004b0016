// The stored forms of a set of monads: short texts of printable characters
// with no blank and no quote, kept in the database's text columns.
//
// Numbers are 32-bit integers in base 64, most significant digit first, no
// leading zeros (0 is no characters at all); digit d is the character 48 + d
// ("0".."9", ":", ..., "o"). The first of at most six digits is the number
// shifted right arithmetically by 30, taken modulo 64 (so a negative number has
// six digits, the first 62 or 63). Reading multiplies by 64 and adds (c - 48),
// wrapping in 32 bits. "y" separates elements, "z" an element's start from its
// length; every other character is read as a digit.
//
// Compact form: ranges ascending, separated by "y"; each range is first - base,
// then, for more than one monad, "z" and last - first; the base starts at 0 and
// then is the previous range's last. {1-3, 5} is "1z2y2"; the empty set is "".
// The set {0} alone would also come out as "" and read back as the empty set,
// so it is written "0" instead, which reads back as {0}; every other set keeps
// the form above.
//
// Relative form (base monad stored apart, normally the first monad): the first
// range's start is implied, only its length is written (without "z"); further
// ranges as in the compact form, each preceded by "y". The empty set is "zz",
// a single monad "".
//
// All arithmetic is unsigned 32-bit, so that differences between monads far
// apart (or of opposite sign) wrap on writing and unwrap exactly on reading.
#include <cstdint>
#include <string>

#include "monads.h"

namespace {

typedef std::uint32_t u32;

inline u32 asBits(monad_m m) { return static_cast<u32>(m); }
inline monad_m asMonad(u32 bits) { return static_cast<monad_m>(bits); }

void appendBase64(std::string& out, u32 number) {
  // Top digit: the arithmetic shift by 30 (sign-extended bits 30-31), modulo 64.
  int top = static_cast<int>((number >> 30) & 3u);
  if (number & 0x80000000u) top -= 4;
  top = ((top % 64) + 64) % 64;
  const int digits[6] = {top,
                         static_cast<int>((number >> 24) & 63u),
                         static_cast<int>((number >> 18) & 63u),
                         static_cast<int>((number >> 12) & 63u),
                         static_cast<int>((number >> 6) & 63u),
                         static_cast<int>(number & 63u)};
  bool bStarted = false;
  for (int d : digits) {
    if (d == 0 && !bStarted) continue;
    bStarted = true;
    out += static_cast<char>('0' + d);
  }
}

inline u32 digitValue(char c) {
  return static_cast<u32>(static_cast<int>(static_cast<unsigned char>(c)) - 48);
}

// Reads digits from text[i] up to a separator or the end.
u32 readNumber(const std::string& text, size_t& i) {
  u32 n = 0;
  while (i < text.size() && text[i] != 'y' && text[i] != 'z') n = n * 64u + digitValue(text[i++]);
  return n;
}

}  // namespace

std::string SetOfMonads::toCompactString() const {
  std::string out;
  if (isEmpty()) return out;
  if (m_first == 0 && m_last == 0) return "0";  // {0}: must not read back as empty
  u32 base = 0;
  for (const LVlistNode<MonadSetElement>* n = m_list.root(); n != nullptr; n = n->next()) {
    const MonadSetElement& r = n->value();
    if (n != m_list.root()) out += 'y';
    appendBase64(out, asBits(r.first()) - base);
    if (r.first() != r.last()) {
      out += 'z';
      appendBase64(out, asBits(r.last()) - asBits(r.first()));
    }
    base = asBits(r.last());
  }
  return out;
}

void SetOfMonads::fromCompactString(const std::string& text) {
  if (text.empty()) return;
  u32 n = 0, start = 0, base = 0;
  char lastSeparator = 'y';
  auto finishElement = [&]() {
    if (lastSeparator == 'z') {
      addMSE(MonadSetElement(asMonad(start), asMonad(n + base)));
    } else {
      addMSE(MonadSetElement(asMonad(n + base)));
    }
    base = n + base;
  };
  for (const char c : text) {
    if (c == 'z') {
      start = n + base;
      base = start;
      n = 0;
      lastSeparator = 'z';
    } else if (c == 'y') {
      finishElement();
      n = 0;
      lastSeparator = 'y';
    } else {
      n = n * 64u + digitValue(c);
    }
  }
  finishElement();
}

std::string SetOfMonads::toCompactStringRelative() const {
  if (isEmpty()) return "zz";
  std::string out;
  const LVlistNode<MonadSetElement>* n = m_list.root();
  appendBase64(out, asBits(n->value().last()) - asBits(n->value().first()));
  u32 base = asBits(n->value().last());
  for (n = n->next(); n != nullptr; n = n->next()) {
    const MonadSetElement& r = n->value();
    out += 'y';
    appendBase64(out, asBits(r.first()) - base);
    if (r.first() != r.last()) {
      out += 'z';
      appendBase64(out, asBits(r.last()) - asBits(r.first()));
    }
    base = asBits(r.last());
  }
  return out;
}

void SetOfMonads::fromCompactStringRelative(const std::string& text, monad_m baseMonad) {
  if (text == "zz") return;
  if (text.empty()) {
    add(baseMonad);
    return;
  }
  size_t i = 0;
  const u32 firstLength = readNumber(text, i);
  u32 base = asBits(baseMonad) + firstLength;
  addMSE(MonadSetElement(baseMonad, asMonad(base)));
  if (i < text.size()) ++i;  // the separator that ended the length
  while (i < text.size()) {
    const u32 start = readNumber(text, i) + base;
    if (i < text.size() && text[i] == 'z') {
      ++i;
      const u32 length = readNumber(text, i);
      addMSE(MonadSetElement(asMonad(start), asMonad(start + length)));
      base = start + length;
    } else {
      addMSE(MonadSetElement(asMonad(start)));
      base = start;
    }
    if (i < text.size() && text[i] == 'y') ++i;
  }
}
