// The name table of a feature environment and the environment's lookups,
// with the texts of the internal-inconsistency throws.
#include <gtest/gtest.h>

#include <string>

#include "feature_env.h"
#include "mql_types.h"
#include "ovex_hash.h"
#include "text_thrown_by.h"

namespace {

// Bytes enter the hash as signed chars: the two bytes of é, 0xC3 and 0xA9, count as negative
// numbers, which gives bucket 128. An empty name is hashed like the others and lands in bucket
// 241, not 0.
TEST(StringHashTable, BucketsOfTheTableOf257) {
  EXPECT_EQ(hashString("abc", 257), 207);
  EXPECT_EQ(hashString("", 257), 241);
  EXPECT_EQ(hashString("\xC3\xA9", 257), 128);  // é; as unsigned bytes it would be 134
}

// 2000 keys over 257 buckets put at least eight into one of them, so a lookup has to tell
// colliding keys apart. The second addEntry for f7 returns false, and the loop after it shows that
// f7 still gives 7, not 99.
TEST(StringHashTable, TheFirstValueOfAKeyStaysAndEveryKeyIsFound) {
  KorpexStringHashTable table;
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(table.addEntry("f" + std::to_string(i), i));
  EXPECT_FALSE(table.addEntry("f7", 99));
  for (int i = 0; i < 2000; ++i) {
    std::int32_t value = -1;
    ASSERT_TRUE(table.getEntry("f" + std::to_string(i), value));
    EXPECT_EQ(value, i);
  }
  // A failed lookup leaves the caller's variable alone, so 42 survives both misses. The second key
  // is three bytes long and ends in a NUL; it misses because the key is not cut at the NUL.
  std::int32_t untouched = 42;
  EXPECT_FALSE(table.getEntry("F7", untouched));  // keys compare byte for byte
  EXPECT_FALSE(table.getEntry(std::string("f7\0", 3), untouched));
  EXPECT_EQ(untouched, 42);
}

class Features : public ::testing::Test {
 protected:
  void SetUp() override {
    // The size has to come first, since addEntry throws for a number that is not below it.
    env.setSize(3);
    env.addEntry(0, FeatureInfo("surface", "", 1, ""), new MQLType(kString, false, false));
    env.addEntry(1, FeatureInfo("first_monad", "", 0, ""), new MQLType(kInteger, false));
    // Shares its name with number 0 but has another type and default, so only a lookup by number
    // reaches this record.
    env.addEntry(2, FeatureInfo("surface", "", 0, "7"), new MQLType(kInteger, false));
  }
  FeatureEnv env;
};

TEST_F(Features, NamesFindTheirNumbersTypesAndRecords) {
  EXPECT_EQ(env.size(), 3);
  EXPECT_EQ(env.findFeatureIndex("surface"), 0);  // entered twice: the first number stays
  EXPECT_EQ(env.findFeatureIndex("first_monad(monads)"), 1);
  EXPECT_EQ(env.findMQLType(2)->getType(), kInteger);
  EXPECT_EQ(env.getFeatureInfoConstRef(2).getDefaultValue(), "7");
  std::int32_t value = -1;
  EXPECT_FALSE(env.names().getEntry("first_monad", value));
}

TEST_F(Features, OutOfRangeNumbersAndUnknownNamesThrow) {
  // The first number in the text is the index asked for, the last one the size, so -1 ends in (3)
  // as well.
  EXPECT_EQ(textThrownBy([&] { env.findMQLType(3); }),
            "Error in FeatureEnv::findMQLType(3): Index out of range (3).");
  EXPECT_EQ(textThrownBy([&] { env.findMQLType(-1); }),
            "Error in FeatureEnv::findMQLType(-1): Index out of range (3).");
  EXPECT_EQ(textThrownBy([&] { env.getFeatureInfoConstRef(3); }),
            "Error in FeatureEnv::getFeatureInfoConstRef(3): Index out of range (3).");
  EXPECT_EQ(textThrownBy([&] { env.findFeatureIndex("lemma"); }),
            "Error in FeatureEnv::findFeatureIndex(\"lemma\"): feature name not found.");
  EXPECT_EQ(textThrownBy([&] { env.addEntry(3, FeatureInfo("x", "", 0, ""), nullptr); }),
            "Error in FeatureEnv::addEntry(3): Index out of range (3).");
}

TEST_F(Features, ANewSizeForgetsEverything) {
  env.setSize(1);
  EXPECT_EQ(env.size(), 1);
  // Number 0 is in range but nothing was entered for it, so the result is a null type and not a
  // throw.
  EXPECT_EQ(env.findMQLType(0), nullptr);
  EXPECT_EQ(textThrownBy([&] { env.findFeatureIndex("surface"); }),
            "Error in FeatureEnv::findFeatureIndex(\"surface\"): feature name not found.");
  env.setSize(0);
  EXPECT_EQ(env.size(), 0);
}

}  // namespace
