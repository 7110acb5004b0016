/*
 * Tests a cache of enumeration constants that finds one record by value, by name, or by
 * enumeration name and value. Every fixture test starts with red = 1 and green = 2, neither
 * flagged as default, and then checks that the lookups still agree after adding, updating or
 * dropping. Values are unique within one enumeration, not across them. Records are owned by the
 * by-value map, so the drop tests also watch that each is freed once.
 */
#include "enum_const_cache.h"

#include <gtest/gtest.h>

#include "text_thrown_by.h"

namespace {

// Twice this id serves as a second enumeration, unknown to the cache until a test adds a constant
// to it.
const int kColour = 65536;

class EnumConstCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The enumeration comes with its first constant.
    ASSERT_TRUE(cache.addEnumConst(kColour, "colour", EnumConstInfo("red", 1, false)));
    ASSERT_TRUE(cache.addEnumConst(kColour, "colour", EnumConstInfo("green", 2, false)));
  }

  // Turns a miss into the text "<null>", so a failed lookup shows as an unequal string and not as
  // a null dereference.
  std::string nameAt(int value) const {
    const EnumConstInfo* p = cache.findByValue(kColour, value);
    return p == nullptr ? "<null>" : p->getName();
  }

  EnumConstCache cache;
};

TEST_F(EnumConstCacheTest, LookupsByValueNameAndEnumerationName) {
  EXPECT_TRUE(cache.hasEnum(kColour));
  ASSERT_NE(cache.findByEnumNameAndValue("colour", 2), nullptr);
  EXPECT_EQ(cache.findByEnumNameAndValue("colour", 2)->getName(), "green");
  EXPECT_EQ(cache.findByEnumNameAndValue("Colour", 2), nullptr);
  EXPECT_EQ(cache.findByValue(kColour, 3), nullptr);
  EXPECT_EQ(cache.findByValue(2 * kColour, 1), nullptr);
  EXPECT_EQ(cache.findByName(kColour, "RED"), nullptr);  // case matters
  ASSERT_NE(cache.findByName(kColour, "red"), nullptr);
  // Both lookups lead to the same record, not to equal copies; the in-place update relies on this.
  EXPECT_EQ(cache.findByName(kColour, "red"), cache.findByValue(kColour, 1));
}

// Value 1 belongs to red, so blue is refused before its name is entered, and its default flag does
// not reach red.
TEST_F(EnumConstCacheTest, DuplicateValueAnswersFalseAndChangesNothing) {
  EXPECT_FALSE(cache.addEnumConst(kColour, "colour", EnumConstInfo("blue", 1, true)));
  EXPECT_EQ(nameAt(1), "red");
  EXPECT_EQ(cache.findByName(kColour, "blue"), nullptr);
  EXPECT_FALSE(cache.findByValue(kColour, 1)->getIsDefault());
}

// Value 5 is free but the name is taken, so the call fails halfway. Afterwards two records are
// called red, and the one with value 5 can be reached only by value.
TEST_F(EnumConstCacheTest, TakenNameThrowsAfterTheByValueEntryWasMade) {
  EXPECT_EQ(textThrownBy([&] {
              cache.addEnumConst(kColour, "colour", EnumConstInfo("red", 5, false));
            }),
            "It was there.");
  // The new record stays in the by-value map, which owns it; the name still
  // leads to the first record.
  ASSERT_NE(cache.findByValue(kColour, 5), nullptr);
  EXPECT_EQ(cache.findByValue(kColour, 5)->getName(), "red");
  EXPECT_EQ(cache.findByName(kColour, "red")->getValue(), 1);
  EXPECT_NE(cache.findByValue(kColour, 5), cache.findByName(kColour, "red"));
  cache.dropEnum(kColour);  // frees both records (checked by the leak checker)
  EXPECT_EQ(cache.findByValue(kColour, 5), nullptr);
}

TEST_F(EnumConstCacheTest, DefaultConstant) {
  EXPECT_EQ(cache.getDefault(kColour), nullptr);
  cache.setDefault(kColour, "green");
  ASSERT_NE(cache.getDefault(kColour), nullptr);
  EXPECT_EQ(cache.getDefault(kColour)->getName(), "green");
  EXPECT_FALSE(cache.findByName(kColour, "red")->getIsDefault());
  // A name the enumeration lacks still takes the flag away from green, which leaves no default at
  // all.
  cache.setDefault(kColour, "grey");
  EXPECT_EQ(cache.getDefault(kColour), nullptr);
  cache.setDefault(2 * kColour, "green");  // unknown enumeration: nothing
  EXPECT_EQ(cache.getDefault(2 * kColour), nullptr);

  // Several flagged (as the catalogue may hold them): the lowest value wins.
  cache.addEnumConst(kColour, "colour", EnumConstInfo("black", 0, true));
  cache.addEnumConst(kColour, "colour", EnumConstInfo("white", 9, true));
  EXPECT_EQ(cache.getDefault(kColour)->getName(), "black");
}

// The record moves from key 1 to key 7 without being replaced, so pointers obtained earlier stay
// valid and show the new value. True means that no other constant was in the way, not that
// something changed: unknown names and ids give true as well.
TEST_F(EnumConstCacheTest, UpdateChangesTheRecordInPlace) {
  const EnumConstInfo* pRed = cache.findByName(kColour, "red");
  EXPECT_TRUE(cache.updateEnumConst(kColour, "red", 7));
  EXPECT_EQ(nameAt(7), "red");
  EXPECT_EQ(nameAt(1), "<null>");
  EXPECT_EQ(pRed->getValue(), 7);
  EXPECT_EQ(cache.findByValue(kColour, 7), pRed);
  // Unknown constant or enumeration: nothing happens.
  EXPECT_TRUE(cache.updateEnumConst(kColour, "grey", 8));
  EXPECT_TRUE(cache.updateEnumConst(2 * kColour, "red", 8));
  EXPECT_EQ(nameAt(8), "<null>");
  EXPECT_TRUE(cache.updateEnumConst(kColour, "red", 7));  // same value
  EXPECT_EQ(nameAt(7), "red");
}

TEST_F(EnumConstCacheTest, UpdateToAValueAnotherConstantHoldsIsRefused) {
  const EnumConstInfo* pRed = cache.findByName(kColour, "red");
  const EnumConstInfo* pGreen = cache.findByName(kColour, "green");
  // Green holds 2, so the move is refused before either record or its key is touched.
  EXPECT_FALSE(cache.updateEnumConst(kColour, "red", 2));
  EXPECT_EQ(pRed->getValue(), 1);
  EXPECT_EQ(pGreen->getValue(), 2);
  EXPECT_EQ(cache.findByValue(kColour, 1), pRed);
  EXPECT_EQ(cache.findByValue(kColour, 2), pGreen);
  // Both records stay owned: dropping them frees each exactly once.
  cache.dropEnumConst(kColour, "red");
  cache.dropEnumConst(kColour, "green");
  EXPECT_EQ(cache.findByValue(kColour, 1), nullptr);
  EXPECT_EQ(cache.findByValue(kColour, 2), nullptr);
}

TEST_F(EnumConstCacheTest, DropsAndClear) {
  cache.dropEnumConst(kColour, "grey");
  cache.dropEnumConst(2 * kColour, "red");
  EXPECT_EQ(nameAt(1), "red");

  // A drop must remove the constant from both lookups, by name and by value, while its neighbour
  // stays.
  cache.dropEnumConst(kColour, "red");
  EXPECT_EQ(cache.findByName(kColour, "red"), nullptr);
  EXPECT_EQ(nameAt(1), "<null>");
  EXPECT_EQ(nameAt(2), "green");

  cache.addEnumConst(2 * kColour, "size", EnumConstInfo("small", 1, true));
  // Dropping an enumeration also ends lookups by its name, but leaves the constants of "size" in
  // place.
  cache.dropEnum(kColour);
  cache.dropEnum(kColour);  // already gone: nothing
  EXPECT_FALSE(cache.hasEnum(kColour));
  EXPECT_EQ(cache.findByName(kColour, "green"), nullptr);
  EXPECT_EQ(cache.findByEnumNameAndValue("colour", 2), nullptr);
  EXPECT_NE(cache.findByEnumNameAndValue("size", 1), nullptr);

  cache.clear();
  EXPECT_EQ(cache.findByEnumNameAndValue("size", 1), nullptr);
  EXPECT_EQ(cache.findByName(2 * kColour, "small"), nullptr);
  EXPECT_EQ(cache.getDefault(2 * kColour), nullptr);
  // Usable again after clearing.
  EXPECT_TRUE(cache.addEnumConst(kColour, "colour", EnumConstInfo("red", 1, false)));
}

// The name "e" stays with 65536 when 131072 claims it too. Both ids then get a constant of value
// 1, so the answer "a" rather than "b" shows which id the name leads to. For a known id the name
// passed to addEnumConst is not recorded, hence "ignored" finds nothing.
TEST(EnumConstCache, AddEnumKeepsTheFirstIdOfAName) {
  EnumConstCache cache;
  cache.addEnum(65536, "e");
  cache.addEnum(131072, "e");
  cache.addEnum(65536, "other");  // known id: nothing
  cache.addEnumConst(65536, "ignored", EnumConstInfo("a", 1, false));
  cache.addEnumConst(131072, "ignored", EnumConstInfo("b", 1, false));
  EXPECT_EQ(cache.findByEnumNameAndValue("e", 1)->getName(), "a");
  EXPECT_EQ(cache.findByEnumNameAndValue("other", 1), nullptr);
  EXPECT_EQ(cache.findByEnumNameAndValue("ignored", 1), nullptr);
}

}  // namespace
