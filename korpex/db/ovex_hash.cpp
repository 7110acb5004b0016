#include "ovex_hash.h"

#include <array>

namespace {

std::array<std::uint32_t, 256> makeCRCTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    }
    table[n] = c;
  }
  return table;
}

}  // namespace

std::uint32_t computeCRC32(const unsigned char* data, std::int32_t length) {
  static const std::array<std::uint32_t, 256> kTable = makeCRCTable();
  if (length < 1) return 0xFFFFFFFFu;
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::int32_t i = 0; i < length; ++i) {
    c = ((c >> 8) ^ 0xFFFFFFFFu) ^ kTable[(c ^ data[i]) & 0xFFu];
  }
  return c;
}

int hashString(const std::string& text, std::int64_t table_size) {
  std::uint32_t h = 5381;
  for (char ch : text) {
    // A byte above 0x7F sets the 24 upper bits before the XOR.
    std::uint32_t widened = static_cast<std::uint32_t>(static_cast<std::int32_t>(
        static_cast<signed char>(ch)));
    h = (h * 33u) ^ widened;
  }
  return static_cast<int>(static_cast<std::int64_t>(h) % table_size);
}
