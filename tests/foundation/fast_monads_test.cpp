/*
 * Exercises FastSetOfMonads, a set of integers kept as ascending ranges, along with its iterator
 * and its conversions to and from SetOfMonads. Most checks compare the printed ranges, which shows
 * both the content and whether neighbouring ranges were merged. invariantsHold is called after
 * changes that could upset the internal order or the cached bounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fast_monads.h"
#include "monad_test_util.h"
#include "thrown_text.h"

namespace {

// Goes through SetOfMonads, so every set built here also relies on the converting constructor.
FastSetOfMonads fastFromText(const std::string& text) { return FastSetOfMonads(somFromText(text)); }

TEST(FastSetOfMonads, AddInAnyOrderMerges) {
  FastSetOfMonads fast;
  fast.add(5);
  fast.add(1, 3);
  // 4 touches both 1-3 and 5, so the three pieces become one range; ranges need not overlap to
  // merge.
  fast.add(4);
  EXPECT_EQ(fast.toString(), " { 1-5 } ");
  fast.add(MonadSetElement(7, 9));
  EXPECT_EQ(fast.toString(), " { 1-5, 7-9 } ");
  fast.add(6);
  EXPECT_EQ(fast.toString(), " { 1-9 } ");
  EXPECT_TRUE(invariantsHold(fast));
  // A reversed range is refused with an exception, not swapped.
  EXPECT_THROW_TEXT(fast.add(3, 1), BadMonadsException, "first > last: 3 > 1");

  FastSetOfMonads negative;
  negative.add(-7, -5);  // the first range of a set may lie below 0
  EXPECT_EQ(negative.first(), -7);
  EXPECT_EQ(negative.last(), -5);
  negative.add(-20, -10);  // below everything, not touching
  negative.add(-30, -21);  // touches the smallest range from below
  EXPECT_EQ(negative.toString(), " { -30--10, -7--5 } ");
  // -12 lies in the first range and -6 in the second, so the new range bridges the gap and leaves
  // a single one.
  negative.add(-12, -6);   // general walk
  EXPECT_EQ(negative.toString(), " { -30--5 } ");
}

TEST(FastSetOfMonads, RemoveCutsAndEmpties) {
  FastSetOfMonads fast = fastFromText("{1-3, 5}");
  // Removing from the middle splits 1-3 into two ranges.
  fast.removeMSE(MonadSetElement(2, 2));
  EXPECT_EQ(fast.toString(), " { 1, 3, 5 } ");
  fast.removeMSE(MonadSetElement(0, 10));
  EXPECT_TRUE(fast.isEmpty());
  // An empty set reports MAX_MONAD and 0, a first above its last, so callers must test isEmpty
  // before using the bounds.
  EXPECT_EQ(fast.first(), MAX_MONAD);
  EXPECT_EQ(fast.last(), 0);
  EXPECT_EQ(fast, FastSetOfMonads());

  FastSetOfMonads other = fastFromText("{1-10, 20-30}");
  // The cut starts in one range and ends in the other: both are trimmed, to 1-4 and 26-30.
  other.removeMSE(MonadSetElement(5, 25));
  EXPECT_EQ(other.toString(), " { 1-4, 26-30 } ");
  EXPECT_TRUE(invariantsHold(other));
}

TEST(FastSetOfMonads, DerivedSets) {
  const FastSetOfMonads fast = fastFromText("{1-5, 8-9}");
  // A range that straddles the start is cut, so 1-5 contributes 3-5.
  EXPECT_EQ(fast.getMonadsFrom(3).toString(), " { 3-5, 8-9 } ");
  EXPECT_EQ(fast.getMonadsFrom(6).toString(), " { 8-9 } ");
  EXPECT_TRUE(fast.getMonadsFrom(10).isEmpty());
  EXPECT_EQ(fast.getMonadsFrom(0), fast);
  EXPECT_TRUE(invariantsHold(fast.getMonadsFrom(3)));

  const FastSetOfMonads gaps = fastFromText("{1-3, 5, 9}");
  // The limit is the length of the gap: 4 alone is one monad and gets filled, while 6-8 is three
  // and stays.
  EXPECT_EQ(gaps.fillGaps(2).toString(), " { 1-5, 9 } ");
  FastSetOfMonads filled;
  filled.fillGaps(gaps, 2);
  EXPECT_EQ(filled.toString(), " { 1-5, 9 } ");

  EXPECT_EQ(FastSetOfMonads::intersect(fastFromText("{1-5, 8-10}"), fastFromText("{3-9}")).toString(),
            " { 3-5, 8-9 } ");

  FastSetOfMonads shifted = fastFromText("{1-3, 5}");
  shifted.offset(-1);
  EXPECT_EQ(shifted.toString(), " { 0-2, 4 } ");
  EXPECT_TRUE(invariantsHold(shifted));
  FastSetOfMonads empty;
  // The bounds of an empty set are markers and must not be shifted with the offset.
  empty.offset(3);
  EXPECT_EQ(empty.first(), MAX_MONAD);
  EXPECT_EQ(empty.last(), 0);
}

TEST(FastSetOfMonads, Probes) {
  const FastSetOfMonads fast = fastFromText("{1-3, 5}");
  monad_m gapLast = -1;
  // On success the second argument receives the last monad of the gap that contains the first.
  EXPECT_TRUE(fast.gapExists(4, gapLast));
  EXPECT_EQ(gapLast, 4);
  EXPECT_FALSE(fast.gapExists(5, gapLast));
  EXPECT_TRUE(fast.containsMSE(MonadSetElement(2, 3)));
  // The whole range has to be present; 3 and 5 are members, but 4 is not.
  EXPECT_FALSE(fast.containsMSE(MonadSetElement(3, 5)));
  EXPECT_FALSE(FastSetOfMonads().containsMSE(MonadSetElement(1, 1)));

  EXPECT_TRUE(fast.isMemberOf(5));
  EXPECT_FALSE(fast.isMemberOf(4));
  EXPECT_TRUE(fast.overlap(4, 5));
  EXPECT_TRUE(fast.overlap(0, 1));
  EXPECT_FALSE(fast.overlap(4, 4));
  EXPECT_FALSE(fast.overlap(6, 100));
  // A probe that starts in a gap and reaches into the next range.
  EXPECT_TRUE(fastFromText("{5-6}").overlap(2, 10));
  EXPECT_THROW_TEXT(fast.overlap(3, 1), BadMonadsException, "first > last: 3 > 1");
  EXPECT_TRUE(fast.overlap(somFromText("{4, 5}")));
  EXPECT_FALSE(fast.overlap(SetOfMonads()));

  // Counts monads, not ranges: three in 1-3 plus one.
  EXPECT_EQ(fast.getCardinality(), 4);
  std::vector<monad_m> monads;
  fast.getMonadVector(monads);
  EXPECT_EQ(monads, (std::vector<monad_m>{1, 2, 3, 5}));
}

TEST(FastSetOfMonads, ConvertsBothWays) {
  const SetOfMonads som = somFromText("{1-3, 5}");
  const FastSetOfMonads fast(som);
  EXPECT_EQ(fast.first(), 1);
  EXPECT_EQ(fast.last(), 5);
  EXPECT_EQ(SetOfMonads(fast), som);
  FastSetOfMonads self = fast;
  // Self-assignment must not empty the set before copying from it.
  self = self;
  EXPECT_EQ(self, fast);
}

TEST(FastSOMConstIterator, WalksAndReportsTheEnd) {
  const FastSetOfMonads fast = fastFromText("{1-3, 5}");
  FastSOMConstIterator it(fast);
  EXPECT_EQ(it.current(), MonadSetElement(1, 3));
  FastSOMConstIterator copy = it;
  // next returns the element and then moves on, whereas current stays put. The copy made before
  // this keeps its own position.
  EXPECT_EQ(it.next(), MonadSetElement(1, 3));
  EXPECT_EQ(it.next(), MonadSetElement(5));
  EXPECT_FALSE(it.hasNext());
  EXPECT_THROW_TEXT(it.current(), KorpexException, "hint has hit end of mother");
  EXPECT_THROW_TEXT(it.next(), KorpexException, "m_hint has hit end of mother");
  EXPECT_EQ(copy.current(), MonadSetElement(1, 3));
}

}  // namespace
