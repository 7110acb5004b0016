// The identifier checksum and the string hash give fixed numbers that stored
// names and hash-table positions depend on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "db_test_util.h"
#include "ovex_hash.h"

namespace {

std::uint32_t crc(const std::string& s) {
  return computeCRC32(reinterpret_cast<const unsigned char*>(s.data()),
                      static_cast<std::int32_t>(s.size()));
}

// The published CRC-32 of a text, from python3's zlib.
std::uint32_t zlibCRC32(const std::string& text) {
  const std::string out = dbtest::run(
      "python3 -c 'import sys,zlib; print(zlib.crc32(sys.argv[1].encode()))' " +
      dbtest::quote(text));
  return static_cast<std::uint32_t>(std::stoul(out));
}

TEST(ComputeCRC32, KnownValuesOfTheVariant) {
  EXPECT_EQ(crc("abc"), 0xA6FFBCB0u);
  EXPECT_EQ(crc("a"), 0xE8B7BE43u);
  EXPECT_EQ(computeCRC32(reinterpret_cast<const unsigned char*>("abc"), 0), 0xFFFFFFFFu);
  EXPECT_EQ(computeCRC32(reinterpret_cast<const unsigned char*>("abc"), -5), 0xFFFFFFFFu);
}

TEST(ComputeCRC32, AgreesWithPublishedCRCOnOneByteOnly) {
  for (const char* text : {"a", "z", "Q", "7"}) {
    EXPECT_EQ(crc(text), zlibCRC32(text)) << text;
  }
  for (const char* text : {"abc", "ab", "word_objects"}) {
    EXPECT_NE(crc(text), zlibCRC32(text)) << text;
  }
}

TEST(HashString, EmptyTextAndSignedBytes) {
  EXPECT_EQ(hashString("", 101), 28);
  // djb2-xor by hand for "ab": ((5381*33)^97)*33 ^ 98.
  const std::uint32_t ab = (((5381u * 33u) ^ 97u) * 33u) ^ 98u;
  EXPECT_EQ(hashString("ab", 1000003), static_cast<int>(ab % 1000003u));
  // A byte above 0x7F counts as a negative char.
  const std::uint32_t as_unsigned = (5381u * 33u) ^ 0xE9u;
  const std::uint32_t as_signed = (5381u * 33u) ^ 0xFFFFFFE9u;
  EXPECT_EQ(hashString("\xE9", 1000003), static_cast<int>(as_signed % 1000003u));
  EXPECT_NE(hashString("\xE9", 1000003), static_cast<int>(as_unsigned % 1000003u));
}

}  // namespace
