/*
 * Computes a table-driven checksum over bytes and a string hash, and builds on that hash a map
 * from strings to integers. The map has a fixed array of buckets, each heading a linked chain of
 * entries it owns. Adding and looking up hash the key to one bucket, then compare keys along its
 * chain.
 */
#include "ovex_hash.h"

#include <array>

#include "korpex_exception.h"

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
    // The register is inverted in each round, not once after the loop, so results generally differ
    // from the common CRC-32.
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
  // Widening to 64 bits keeps h non-negative, so a positive table_size gives 0 to table_size - 1;
  // zero must not be passed. With 257, "a" gives (5381 * 33) ^ 97 = 177604, so bucket 17.
  return static_cast<int>(static_cast<std::int64_t>(h) % table_size);
}

// ---- KorpexStringHashTable ---------------------------------------------------

namespace {
constexpr std::int32_t kStringHashTableBuckets = 257;
}  // namespace

KorpexStringHashTable::KorpexStringHashTable()
    : m_bucket_count(kStringHashTableBuckets), m_table(new Entry*[kStringHashTableBuckets]()) {}

KorpexStringHashTable::~KorpexStringHashTable() {
  clear();
  delete[] m_table;
}

void KorpexStringHashTable::clear() {
  if (m_table == nullptr) return;
  for (std::int32_t i = 0; i < m_bucket_count; ++i) {
    Entry* e = m_table[i];
    while (e != nullptr) {
      Entry* next = e->next;
      delete e;
      e = next;
    }
    // Without this reset, later calls would walk freed entries.
    m_table[i] = nullptr;
  }
}

bool KorpexStringHashTable::addEntry(const std::string& key, std::int32_t value) {
  if (m_table == nullptr) {
    KORPEX_THROW(KorpexException, "KorpexStringHashTable::addEntry(): m_table is 0.");
  }
  // Held by reference so that the insertion below updates the bucket itself. A duplicate key keeps
  // its first value.
  Entry*& head = m_table[hashString(key, m_bucket_count)];
  for (const Entry* e = head; e != nullptr; e = e->next) {
    if (e->key == key) return false;
  }
  head = new Entry{key, value, head};
  return true;
}

// On a miss, value is left untouched.
bool KorpexStringHashTable::getEntry(const std::string& key, std::int32_t& value) const {
  if (m_table == nullptr) {
    KORPEX_THROW(KorpexException, "KorpexStringHashTable::getEntry(): m_table is 0.");
  }
  for (const Entry* e = m_table[hashString(key, m_bucket_count)]; e != nullptr; e = e->next) {
    if (e->key == key) {
      value = e->value;
      return true;
    }
  }
  return false;
}
