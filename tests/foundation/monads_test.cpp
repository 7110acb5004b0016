/*
 * Checks SetOfMonads case by case: building, adding, uniting, cutting, measuring, comparing,
 * iterating and its text, XML and JSON forms. somFromText turns a brace text into the input and
 * toString gives the result back, so expected sets carry the padding of toString, as in " { 1-3, 5
 * } ". Where a set is changed, invariantsHold often backs up the text comparison. Ranges come out
 * in ascending order, and touching ranges are joined into one.
 */
#include <gtest/gtest.h>

#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "monad_test_util.h"
#include "monads.h"
#include "ovex_output.h"
#include "thrown_text.h"

namespace {

std::string text(const SetOfMonads& som) { return som.toString(); }

TEST(MonadSetElement, LastBelowFirstThrows) {
  EXPECT_THROW_TEXT(MonadSetElement(5, 3), BadMonadsException, "first > last: 5 > 3");
  SetOfMonads som;
  EXPECT_THROW_TEXT(som.add(3, 1), BadMonadsException, "first > last: 3 > 1");
  EXPECT_TRUE(som.isEmpty());
  EXPECT_THROW_TEXT(som.overlap(3, 1), BadMonadsException, "first > last: 3 > 1");
  // Read as pairs of first and last, so the count 2 stands for four numbers; the second pair, 9
  // and 4, is the bad one.
  const monad_m pairs[] = {1, 2, 9, 4};
  EXPECT_THROW_TEXT(SetOfMonads(2, pairs), BadMonadsException, "first > last: 9 > 4");
}

TEST(SetOfMonads, EmptySetBoundsAndTexts) {
  SetOfMonads empty;
  // The empty set has first() above last(), which no set holding a monad can show.
  EXPECT_EQ(empty.first(), MAX_MONAD);
  EXPECT_EQ(empty.last(), 0);
  EXPECT_EQ(empty.toString(), " {  } ");
  EXPECT_EQ(empty.getCardinality(), 0);
  EXPECT_EQ(SetOfMonads(0, nullptr), empty);
  std::ostringstream os;
  OvexOutput out(3, &os, kOutputConsole, 3);
  empty.printConsole(&out);
  EXPECT_EQ(os.str(), "{ }");
}

struct AddCase {
  const char* before;
  monad_m first, last;
  const char* after;
};

// Ranges merge when they share a monad or when one starts right after the other ends. Adding 3-7
// to {1-2, 4-5, 7-8, 20} joins 1-2, as 3 is 2 + 1, swallows 4-5 and ends inside 7-8, so 1-8
// remains beside 20.
TEST(SetOfMonads, AddMergesOverlappingAndTouchingRanges) {
  const AddCase cases[] = {
      {"{1-3}", 4, 4, " { 1-4 } "},
      {"{1-3, 7-9}", 4, 6, " { 1-9 } "},
      {"{1-3, 7-9}", 5, 5, " { 1-3, 5, 7-9 } "},
      {"{5-7}", 1, 3, " { 1-3, 5-7 } "},
      {"{5-7}", 1, 4, " { 1-7 } "},
      {"{1-2, 4-5, 7-8, 20}", 3, 7, " { 1-8, 20 } "},      // general walk, several merges
      {"{1-2, 10-12, 20}", 5, 6, " { 1-2, 5-6, 10-12, 20 } "},  // inserted in the middle
      {"{1-2, 10-12, 20}", 0, 30, " { 0-30 } "},
      {"{10-12}", 11, 30, " { 10-30 } "},
      {"{}", -5, -2, " { -5--2 } "},
  };
  for (const AddCase& c : cases) {
    SetOfMonads som = somFromText(c.before);
    som.add(c.first, c.last);
    EXPECT_EQ(text(som), c.after) << c.before << " + " << c.first << ".." << c.last;
    EXPECT_TRUE(invariantsHold(som));
  }
}

struct UnionCase {
  const char* into;
  const char* other;
  const char* after;
};

// Touching works at both ends: with {1-9, 14-15, 23}, 9 meets 10 and 22 meets 23, giving 1-12 and
// 20-23, while 14-15 stands alone.
TEST(SetOfMonads, UnionMergesRangesOfBothSets) {
  const UnionCase cases[] = {
      {"{}", "{1-3, 7}", " { 1-3, 7 } "},
      {"{1-3, 7}", "{}", " { 1-3, 7 } "},
      {"{10-12, 20-22}", "{1-2, 5, 30}", " { 1-2, 5, 10-12, 20-22, 30 } "},  // around and after
      {"{10-12, 20-22}", "{1-9, 14-15, 23}", " { 1-12, 14-15, 20-23 } "},  // touching
      {"{1-2, 4-5, 7-8, 10-11, 20}", "{3-6, 9}", " { 1-11, 20 } "},  // one range takes several
      {"{1-2, 10-12, 20-22}", "{0, 4-6, 11-15, 18}", " { 0-2, 4-6, 10-15, 18, 20-22 } "},
      {"{5-30}", "{1-2, 6-7, 9, 29-31}", " { 1-2, 5-31 } "},  // inside one range, then past it
      {"{1, 3, 5, 7}", "{2, 4, 6}", " { 1-7 } "},            // each fills a gap
  };
  for (const UnionCase& c : cases) {
    SetOfMonads som = somFromText(c.into);
    som.unionWith(somFromText(c.other));
    EXPECT_EQ(text(som), c.after) << c.into << " with " << c.other;
    EXPECT_TRUE(invariantsHold(som)) << c.into << " with " << c.other;
    // The set goes on growing at its end.
    som.add(40);
    // No united set goes beyond 31, so 40 has to become a new range at the end.
    EXPECT_EQ(som.last(), 40);
    EXPECT_TRUE(invariantsHold(som));
  }
  SetOfMonads self = somFromText("{1-3, 7}");
  // The set being read is also the one being changed, so no range may be lost or taken from the
  // operand on the way.
  self.unionWith(self);
  EXPECT_EQ(text(self), " { 1-3, 7 } ");
}

TEST(SetOfMonads, RemoveCutsAndSplitsRanges) {
  SetOfMonads som = somFromText("{1-3, 5}");
  som.removeMSE(2, 2);
  EXPECT_EQ(text(som), " { 1, 3, 5 } ");
  // The range may reach past the set on both sides; once nothing is left, the bounds go back to
  // those of an empty set.
  som.removeMSE(MonadSetElement(0, 10));
  EXPECT_TRUE(som.isEmpty());
  EXPECT_EQ(som.first(), MAX_MONAD);
  EXPECT_EQ(som.last(), 0);

  SetOfMonads other = somFromText("{1-10, 20-30}");
  // Cuts the tail of one range and the head of the other: 5-10 and 20-25 go, and 11-19 were not
  // there.
  other.removeMSE(5, 25);
  EXPECT_EQ(text(other), " { 1-4, 26-30 } ");
  other.removeMSE(30, 40);
  EXPECT_EQ(other.last(), 29);
  EXPECT_TRUE(invariantsHold(other));
}

TEST(SetOfMonads, MeasuresAndDerivedSets) {
  const SetOfMonads som = somFromText("{1-3, 5}");
  EXPECT_EQ(som.getCardinality(), 4);
  EXPECT_EQ(text(somFromText("{1-3, 5, 9-10}").getGaps()), " { 4, 6-8 } ");
  EXPECT_TRUE(somFromText("{1-3}").getGaps().isEmpty());
  // The gap from 3 to 5 measures 2. fillGaps fills up to and including its limit, while
  // hasLargeGap below asks for more than its limit.
  EXPECT_EQ(text(som.fillGaps(2)), " { 1-5 } ");
  EXPECT_EQ(text(som.fillGaps(1)), " { 1-3, 5 } ");

  monad_m gapLast = -1;
  // gapLast receives the last monad of the gap, which here is also its only one. Members and
  // monads below the first range are in no gap.
  EXPECT_TRUE(som.gapExists(4, gapLast));
  EXPECT_EQ(gapLast, 4);
  EXPECT_FALSE(som.gapExists(5, gapLast));
  EXPECT_FALSE(som.gapExists(0, gapLast));
  EXPECT_FALSE(som.gapExists(2, gapLast));

  EXPECT_TRUE(somFromText("{1-3, 10}").hasLargeGap(6));
  EXPECT_FALSE(somFromText("{1-3, 10}").hasLargeGap(7));
  EXPECT_FALSE(somFromText("{1-30}").hasLargeGap(0));
}

TEST(SetOfMonads, SubsetTests) {
  const SetOfMonads som = somFromText("{1-3, 5}");
  const SetOfMonads empty;
  EXPECT_TRUE(somFromText("{2}").isPartOf(som));
  EXPECT_FALSE(somFromText("{3-5}").isPartOf(som));
  EXPECT_TRUE(somFromText("{1, 5}").isPartOf(som));
  EXPECT_TRUE(empty.isPartOf(som));
  EXPECT_TRUE(empty.isPartOf(empty));
  EXPECT_FALSE(som.isPartOf(empty));
  // The empty set is part of a set lying wholly below monad 0 as well.
  SetOfMonads negative;
  // last() of the empty set is 0, above -3, so comparing bounds alone would say no; emptiness has
  // to be settled first.
  negative.add(-5, -3);
  EXPECT_TRUE(empty.isPartOf(negative));
  EXPECT_TRUE(empty.isPartOf(FastSetOfMonads(negative)));

  const FastSetOfMonads fast(som);
  EXPECT_TRUE(somFromText("{2}").isPartOf(fast));
  EXPECT_FALSE(somFromText("{3-5}").isPartOf(fast));
  EXPECT_TRUE(somFromText("{2-3}").isPartOf(FastSetOfMonads(somFromText("{1-9}"))));

  // Only the first monad counts: 5 is in the set, and 6-9 need not be.
  EXPECT_TRUE(somFromText("{5-9}").startsIn(som));
  EXPECT_FALSE(somFromText("{4-9}").startsIn(som));
}

TEST(SetOfMonads, IntersectionAndOverlap) {
  const SetOfMonads a = somFromText("{1-5, 8-10}");
  const SetOfMonads b = somFromText("{3-9}");
  EXPECT_EQ(text(SetOfMonads::intersect(a, b)), " { 3-5, 8-9 } ");
  EXPECT_TRUE(SetOfMonads::intersect(a, SetOfMonads()).isEmpty());
  EXPECT_TRUE(a.overlap(b));
  EXPECT_FALSE(a.overlap(somFromText("{6-7, 11}")));
  EXPECT_FALSE(a.overlap(SetOfMonads()));
  EXPECT_TRUE(a.overlap(6, 8));
  EXPECT_FALSE(a.overlap(6, 7));
}

TEST(SetOfMonads, FillInsertRange) {
  const SetOfMonads som = somFromText("{1-3, 5}");
  // Two monads go in at 2: 5 moves to 7, and 1-3 is cut into 1 and 4-5, with the inserted 2-3
  // closing the hole to 1-5.
  EXPECT_EQ(text(som.fillInsertRange(2, 3)), " { 1-5, 7 } ");
  EXPECT_EQ(text(som.fillInsertRange(7, 8)), " { 1-3, 5 } ");
  EXPECT_EQ(text(somFromText("{5-6}").fillInsertRange(2, 5)), " { 9-10 } ");
  EXPECT_EQ(text(somFromText("{4-6}").fillInsertRange(2, 5)), " { 2-10 } ");
  EXPECT_THROW_TEXT(som.fillInsertRange(3, 2), BadMonadsException,
                    "SetOfMonads::fillInsertRange: last < first");
}

TEST(SetOfMonads, OffsetCopiesAndEquality) {
  SetOfMonads som = somFromText("{1-3, 5}");
  SetOfMonads copy(som);
  som.offset(10);
  EXPECT_EQ(text(som), " { 11-13, 15 } ");
  EXPECT_EQ(som.first(), 11);
  EXPECT_EQ(som.last(), 15);
  EXPECT_EQ(text(copy), " { 1-3, 5 } ");  // deep copy
  EXPECT_NE(som, copy);
  copy = som;
  EXPECT_EQ(som, copy);

  SetOfMonads empty;
  // The bounds of an empty set must not be shifted, or first() and last() would stop marking it as
  // empty.
  empty.offset(7);
  EXPECT_EQ(empty.first(), MAX_MONAD);
  EXPECT_EQ(empty.last(), 0);
  EXPECT_NE(empty, somFromText("{0}"));
  EXPECT_EQ(empty, SetOfMonads());

  // Pairs may come in any order; the set sorts them.
  const monad_m pairs[] = {5, 5, 1, 3};
  EXPECT_EQ(text(SetOfMonads(2, pairs)), " { 1-3, 5 } ");
}

TEST(SetOfMonads, MonadListsAppend) {
  const SetOfMonads som = somFromText("{1-2, 4}");
  std::vector<monad_m> vec{9};
  som.getMonadVector(vec);
  EXPECT_EQ(vec, (std::vector<monad_m>{9, 1, 2, 4}));
  std::list<monad_m> lst{9};
  som.getMonadList(lst);
  EXPECT_EQ(lst, (std::list<monad_m>{9, 1, 2, 4}));
}

TEST(SetOfMonads, MemberTestsWithAndWithoutHint) {
  const SetOfMonads som = somFromText("{2-4, 7, 10-12}");
  // The calls move this iterator along with the rising probes, so a search can go on where the
  // last one stopped; the answers must still equal isMemberOf inside ranges, in gaps and beyond
  // both ends.
  SOMConstIterator hint = som.constIterator();
  for (monad_m m = 0; m <= 14; ++m) {
    EXPECT_EQ(som.isMemberOfWithHint(m, hint), som.isMemberOf(m)) << m;
  }
  EXPECT_FALSE(hint.hasNext());  // above the last monad the hint runs to the end
  // A hint standing beyond the probe restarts.
  EXPECT_TRUE(som.isMemberOfWithHint(3, hint));
  EXPECT_FALSE(som.isMemberOf(5));
  EXPECT_TRUE(som.isMemberOf(12));
}

TEST(SetOfMonadsIterators, WalkAndMessages) {
  const SetOfMonads som = somFromText("{1-2, 4}");
  SOMConstMonadIterator mit(som);
  std::vector<monad_m> seen;
  while (mit.hasNext()) seen.push_back(mit.next());
  EXPECT_EQ(seen, (std::vector<monad_m>{1, 2, 4}));
  EXPECT_THROW_TEXT(mit.next(), KorpexException, "hasNext() is false");
  EXPECT_THROW_TEXT(mit.current(), KorpexException, "hasNext() is false");

  SOMConstMonadIterator copy(som);
  copy.next();
  SOMConstMonadIterator copied = copy;  // copies carry the position
  EXPECT_EQ(copied.current(), 2);

  const SetOfMonads empty;
  SOMConstMonadIterator emptyIt(empty);
  EXPECT_FALSE(emptyIt.hasNext());

  SOMConstIterator noSet(nullptr);
  EXPECT_FALSE(noSet.hasNext());
  // Without a set, current() names the missing pointer, while next() fails on hasNext() just as at
  // the end of a walk.
  EXPECT_THROW_TEXT(noSet.current(), KorpexException, "m_pMotherLVlist is 0");
  EXPECT_THROW_TEXT(noSet.next(), KorpexException, "hasNext() is false");

  SOMIterator noMutableSet;
  EXPECT_THROW_TEXT(noMutableSet.current(), KorpexException, "m_pMotherList is 0");
  EXPECT_THROW_TEXT(noMutableSet.next(), KorpexException, "hasNext() is false");

  SOMConstIterator ranges = som.constIterator();
  EXPECT_EQ(ranges.current(), MonadSetElement(1, 2));
  ranges.next();
  // next() returns the range it leaves, so the second call gives 4 and the third has nothing left.
  EXPECT_EQ(ranges.next(), MonadSetElement(4, 4));
  EXPECT_THROW_TEXT(ranges.next(), KorpexException, "hasNext() is false");
}

TEST(SetOfMonadsText, ToStringStreamAndConsoleForms) {
  const SetOfMonads som = somFromText("{1-3, 5}");
  EXPECT_EQ(som.toString(), " { 1-3, 5 } ");
  std::ostringstream stream;
  stream << som;
  // An element streams with a blank behind it, and the set puts one more before the comma and the
  // closing brace, hence the double blanks that toString does not put there.
  EXPECT_EQ(stream.str(), " { 1-3  , 5  } ");
  std::ostringstream element;
  element << MonadSetElement(1, 3) << MonadSetElement(5);
  EXPECT_EQ(element.str(), "1-3 5 ");
  std::ostringstream os;
  OvexOutput out(3, &os, kOutputConsole, 3);
  som.printConsole(&out);
  EXPECT_EQ(os.str(), "{ 1-3, 5 }");
}

TEST(SetOfMonadsText, FromStringReadsTheBraceForm) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {" { 1-3, 5 } ", " { 1-3, 5 } "},
      {"{1-3,5}", " { 1-3, 5 } "},
      {"1-3", " {  } "},          // no "{" before the digits, nothing ends the element
      {"{ 1-3, 5", " { 1-3 } "},  // the unterminated element is dropped
      {"{ 7, 1-2 }", " { 1-2, 7 } "},
      {"{ x1y-z3 }", " { 1-3 } "},  // other characters are ignored
      {"{}", " {  } "},
  };
  for (const auto& c : cases) {
    SetOfMonads som = somFromText("{99}");  // fromString clears first
    som.fromString(c.in);
    EXPECT_EQ(som.toString(), c.out) << c.in;
  }
  SetOfMonads som;
  EXPECT_THROW_TEXT(som.fromString("{ 1, 5-3 }"), BadMonadsException, "first > last: 5 > 3");
  EXPECT_EQ(som.toString(), " { 1 } ");  // what came before the bad element stays
  // A digit run too long for 32 bits wraps instead of overflowing.
  som.fromString("{ 99999999999999999999 }");
  // The 1 from above is cleared first, so one range shows that the wrapped number was stored
  // alone.
  EXPECT_EQ(som.getNoOfRanges(), 1);
}

TEST(SetOfMonadsText, XMLAndJSONWriters) {
  const SetOfMonads som = somFromText("{1-3, 5}");
  std::ostringstream xml;
  {
    OvexOutput out(3, &xml, kOutputXML, 3);
    som.printXML(&out);
  }
  EXPECT_EQ(xml.str(),
            "\n<monad_set>\n   <mse first=\"1\" last=\"3\"/>\n   <mse first=\"5\" last=\"5\"/>\n</monad_set>");
  std::ostringstream compactXml;
  {
    // The compact kind writes the same elements without line breaks or indents; a single monad
    // still gets both first and last.
    OvexOutput out(3, &compactXml, kOutputCompactXML, 3);
    som.printXML(&out);
  }
  EXPECT_EQ(compactXml.str(), "<monad_set><mse first=\"1\" last=\"3\"/><mse first=\"5\" last=\"5\"/></monad_set>");
  std::ostringstream json;
  {
    OvexOutput out(3, &json, kOutputCompactJSON, 3);
    som.printJSON(&out);
    // The second array shares the output with the first, so a comma comes between them, and an
    // empty set prints as [].
    SetOfMonads().printJSON(&out);
  }
  EXPECT_EQ(json.str(), "[{\"first\":1,\"last\":3},{\"first\":5,\"last\":5}],[]");
}

}  // namespace
