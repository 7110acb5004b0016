/*
 * Exercises two containers. StringSetCache maps an object type id and a feature name to an entry
 * that pairs id_ds with strings, and the entry builds its map from string to id_d when a look-up
 * by text first needs it; String2SOMMap gathers sets of monads under text keys and is walked by
 * its own iterator. The cache tests mix additions with look-ups on purpose, because pairs added
 * before and after that first reverse look-up must both be found. Entry pointers are kept across
 * later additions and compared with fresh look-ups.
 */
#include "string_set_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monads.h"
#include "string2som_map.h"
#include "table.h"
#include "text_thrown_by.h"

namespace {

const int kWord = 65536;
const char kSurface[] = "vex_surface";

TEST(StringSetCache, LookupsOfAnUnknownKeyCreateNoEntry) {
  StringSetCache cache;
  // Marker values: a failed look-up must leave its output argument as it was.
  std::string str = "untouched";
  int id_d = -1;
  EXPECT_FALSE(cache.getString(kWord, kSurface, 1, str));
  EXPECT_FALSE(cache.getID_D(kWord, kSurface, "x", id_d));
  EXPECT_FALSE(cache.isComplete(kWord, kSurface));
  EXPECT_EQ(str, "untouched");
  EXPECT_EQ(id_d, -1);

  // getEntry() makes the entry when the key is new, whereas findEntry() returns null, so a caller
  // that only wants to look should use the latter.
  StringSetCacheEntry* pEntry = cache.getEntry(kWord, kSurface);
  ASSERT_NE(pEntry, nullptr);
  EXPECT_FALSE(pEntry->isComplete());
  EXPECT_FALSE(pEntry->isReverseBuilt());
  EXPECT_EQ(pEntry->getObjectTypeId(), kWord);
  EXPECT_EQ(pEntry->getFeatureName(), kSurface);
  EXPECT_EQ(cache.getEntry(kWord, kSurface), pEntry);
}

TEST(StringSetCache, ReverseLookupsBeforeAndAfterTheReverseMapIsBuilt) {
  StringSetCache cache;
  cache.add(kWord, kSurface, 3, "alpha");
  cache.add(kWord, kSurface, 7, "beta");
  StringSetCacheEntry* pEntry = cache.getEntry(kWord, kSurface);
  EXPECT_FALSE(pEntry->isReverseBuilt());

  int id_d = 0;
  // This first look-up by text builds the reverse map from the pairs added so far. From then on an
  // addition has to reach both directions, as "gamma" shows below.
  EXPECT_TRUE(cache.getID_D(kWord, kSurface, "beta", id_d));
  EXPECT_EQ(id_d, 7);
  EXPECT_TRUE(pEntry->isReverseBuilt());
  // The miss comes before "gamma" is added, so a miss must not be remembered as final.
  EXPECT_FALSE(cache.getID_D(kWord, kSurface, "gamma", id_d));

  cache.add(kWord, kSurface, 9, "gamma");
  EXPECT_TRUE(cache.getID_D(kWord, kSurface, "gamma", id_d));
  EXPECT_EQ(id_d, 9);

  // A replaced text: the id_d gives the new one, the old text still leads
  // back to the id_d.
  cache.add(kWord, kSurface, 3, "ALPHA");
  std::string str;
  EXPECT_TRUE(cache.getString(kWord, kSurface, 3, str));
  EXPECT_EQ(str, "ALPHA");
  EXPECT_TRUE(cache.getID_D(kWord, kSurface, "alpha", id_d));
  EXPECT_EQ(id_d, 3);
}

// Stored sets number their strings from 1; ids far beyond the set's size
// (and negative ones) must be found all the same, also once the set grows
// to reach them.
TEST(StringSetCache, IdDsNearAndFarAreFound) {
  StringSetCache cache;
  // Taken before thousands of additions and compared with findEntry() at the end: the entry must
  // stay at the same address while it grows.
  StringSetCacheEntry* pEntry = cache.getEntry(kWord, kSurface);
  cache.add(kWord, kSurface, 5000000, "far");
  cache.add(kWord, kSurface, -3, "negative");
  cache.add(kWord, kSurface, 0, "nil");
  // Far ahead of a set of four strings; 3000 strings later it is near.
  cache.add(kWord, kSurface, 3500, "early");
  // Brings the set's size close to 3500, which was stored while it was still far off. The next two
  // additions replace a text inside the run and add an id beyond it.
  for (int id = 1; id <= 3000; ++id) cache.add(kWord, kSurface, id, "s" + std::to_string(id));
  cache.add(kWord, kSurface, 2500, "replaced");
  cache.add(kWord, kSurface, 4000, "late");

  // The absent ids lie beside present ones: 3001 just after the run, -1 between -3 and 0, and
  // 4999999 just below 5000000. A gap must be reported as absent, not as an empty string.
  const struct {
    int id_d;
    const char* text;  // null: absent
  } cases[] = {{5000000, "far"}, {-3, "negative"}, {0, "nil"},      {1, "s1"},
               {2500, "replaced"}, {3000, "s3000"}, {3500, "early"}, {4000, "late"}, {3001, nullptr},
               {-1, nullptr},      {4999999, nullptr}};
  for (const auto& c : cases) {
    const std::string* found = pEntry->findString(c.id_d);
    std::string str = "untouched";
    if (c.text == nullptr) {
      EXPECT_EQ(found, nullptr) << c.id_d;
      EXPECT_FALSE(cache.getString(kWord, kSurface, c.id_d, str)) << c.id_d;
      EXPECT_EQ(str, "untouched");
    } else {
      // ASSERT rather than EXPECT, because the next check dereferences the pointer.
      ASSERT_NE(found, nullptr) << c.id_d;
      EXPECT_EQ(*found, c.text);
      EXPECT_TRUE(cache.getString(kWord, kSurface, c.id_d, str)) << c.id_d;
      EXPECT_EQ(str, c.text);
    }
  }
  EXPECT_EQ(cache.findEntry(kWord, kSurface), pEntry);
  EXPECT_EQ(cache.findEntry(kWord, "vex_other"), nullptr);
  EXPECT_EQ(cache.findEntry(kWord, "vex_other"), nullptr);  // and none was made
}

TEST(StringSetCache, CompleteFlagAndDistinctKeys) {
  StringSetCache cache;
  cache.add(kWord, kSurface, 1, "a");
  cache.setComplete(kWord, kSurface, true);
  EXPECT_TRUE(cache.isComplete(kWord, kSurface));
  // An addition clears the complete flag, so code that fills a set must call setComplete() after
  // its last add().
  cache.add(kWord, kSurface, 2, "b");
  EXPECT_FALSE(cache.isComplete(kWord, kSurface));

  // Type id and feature name form the key together, and case matters. The same id_d 1 therefore
  // holds three different texts.
  cache.add(2 * kWord, kSurface, 1, "other type");
  cache.add(kWord, "vex_Surface", 1, "other case");
  std::string str;
  EXPECT_TRUE(cache.getString(kWord, kSurface, 1, str));
  EXPECT_EQ(str, "a");
  EXPECT_TRUE(cache.getString(2 * kWord, kSurface, 1, str));
  EXPECT_EQ(str, "other type");
  EXPECT_TRUE(cache.getString(kWord, "vex_Surface", 1, str));
  EXPECT_EQ(str, "other case");

  cache.clear();
  EXPECT_FALSE(cache.getString(kWord, kSurface, 1, str));
}

TEST(StringSetCacheEntry, StringsInIdOrderAndIdsAsMonads) {
  StringSetCacheEntry entry(kWord, kSurface);
  // Added with the higher id first, so that the order of the rows proves sorting by id_d.
  entry.addPair(7, "beta");
  entry.addPair(3, "alpha");

  Table table;
  entry.getStrings(table);
  ASSERT_EQ(table.size(), 2u);
  TableIterator it = table.iterator();
  EXPECT_EQ(it.next(), TableRow({"alpha"}));
  EXPECT_EQ(it.next(), TableRow({"beta"}));

  SetOfMonads som;
  // getID_Ds() adds to the set it is given: the 5 put in beforehand remains between 3 and 7.
  som.add(5);
  entry.getID_Ds(som);
  EXPECT_EQ(som.toString(), " { 3, 5, 7 } ");
}

// Both ends are included, so range(5, 5) holds the single monad 5.
SetOfMonads range(int first, int last) {
  SetOfMonads som;
  som.add(first, last);
  return som;
}

TEST(String2SOMMap, UnitesSetsUnderAKey) {
  String2SOMMap map;
  EXPECT_TRUE(map.isEmpty());
  map.addSOM("a", range(1, 3));
  map.addSOM("a", range(5, 5));
  EXPECT_EQ(map.getSOM("a").toString(), " { 1-3, 5 } ");
  // Touching ranges merge: 1-3 and 4 become 1-4, while 1-3 and 5 above stay apart.
  map.addSOM("b", range(1, 3));
  map.addSOM("b", range(4, 4));
  EXPECT_EQ(map.getSOM("b").toString(), " { 1-4 } ");
  map.addMonad("c", 9);
  map.addMonadRange("c", 10, 12);
  EXPECT_EQ(map.getSOM("c").toString(), " { 9-12 } ");
  EXPECT_FALSE(map.isEmpty());
  EXPECT_TRUE(map.hasKey("c"));

  // Asking for an absent key gives an empty set and must not create the key, which the next check
  // confirms.
  const SetOfMonads absent = map.getSOM("zz");
  EXPECT_FALSE(map.hasKey("zz"));
  EXPECT_EQ(absent.toString(), " {  } ");
  // In an empty set first() is greater than last(), so a loop from one to the other does not run
  // at all.
  EXPECT_EQ(absent.first(), 2100000000);
  EXPECT_EQ(absent.last(), 0);

  EXPECT_THROW(map.addMonadRange("d", 5, 3), BadMonadsException);
}

TEST(String2SOMMap, IteratesKeysInByteOrder) {
  String2SOMMap map;
  for (const char* key : {"b", "a", "B", "ab"}) map.addMonad(key, 1);
  String2SOMMapConstIterator it = map.const_iterator();
  std::vector<std::string> keys;
  while (it.hasNext()) {
    // current() reads the key without moving, and next() returns that same key and then steps on,
    // so current() has to be called first.
    const std::string current = it.current();
    EXPECT_EQ(it.next(), current);
    keys.push_back(current);
  }
  // In byte order upper case precedes lower case, and "a" comes before its extension "ab".
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "b"}));
  EXPECT_EQ(textThrownBy([&] { it.next(); }),
            "String2SOMMapConstIterator::next(): hasNext() is false. Thus "
            "this function should not be called.");
  EXPECT_EQ(textThrownBy([&] { it.current(); }),
            "String2SOMMapConstIterator::current(): hasNext() is false. Thus "
            "this function should not be called.");

  // An iterator without a map behaves like one at its end: hasNext() is false and next() throws.
  String2SOMMapConstIterator none;
  EXPECT_FALSE(none.hasNext());
  EXPECT_FALSE(String2SOMMapConstIterator(nullptr).hasNext());
  EXPECT_EQ(textThrownBy([&] { none.next(); }),
            "String2SOMMapConstIterator::next(): hasNext() is false. Thus "
            "this function should not be called.");
}

}  // namespace
