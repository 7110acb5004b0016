// Checksums and hashes whose exact numbers are stored or relied upon.
#ifndef OVEX_HASH_H
#define OVEX_HASH_H

#include <cstdint>
#include <string>

// The checksum mixed into shortened table, column and index names. It uses
// the reflected CRC-32 table (polynomial 0xEDB88320) but complements the
// register after every byte and not once at the end, so it is not the
// published CRC-32 ("abc" gives 0xA6FFBCB0, not 0x352441C2); one-byte inputs
// agree. Stored names depend on this exact variant: never "fix" it.
// A length below 1 gives 0xFFFFFFFF.
std::uint32_t computeCRC32(const unsigned char* data, std::int32_t length);

// The string hash of the engine's string hash table: djb2 with XOR, bytes
// taken as signed chars, reduced modulo the table size.
int hashString(const std::string& text, std::int64_t table_size);

// A fixed table of strings to integers: 257 buckets of chains, never grown.
// The first value given for a key stays.
class KorpexStringHashTable {
 public:
  KorpexStringHashTable();
  KorpexStringHashTable(const KorpexStringHashTable&) = delete;
  KorpexStringHashTable& operator=(const KorpexStringHashTable&) = delete;
  ~KorpexStringHashTable();

  // False, changing nothing, when the key is there already.
  bool addEntry(const std::string& key, std::int32_t value);
  // False, leaving the value untouched, when the key is absent.
  bool getEntry(const std::string& key, std::int32_t& value) const;
  // Frees every entry; the buckets stay.
  void clear();

 private:
  struct Entry {
    std::string key;
    std::int32_t value;
    Entry* next;
  };

  std::int32_t m_bucket_count;
  Entry** m_table;
};

#endif  // OVEX_HASH_H
