/*
 * Fixes the compact text form of a monad set by worked examples, edge values and random round
 * trips. The text is a row of base-64 differences: the first number is the first monad, z gives a
 * range's last minus its first, and y the step from the end of one range to the start of the next.
 * The relative form leaves the first monad to the caller, who must pass the same one to read it
 * back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "monad_test_util.h"
#include "monads.h"
#include "thrown_text.h"

namespace {

SetOfMonads readCompact(const std::string& text) {
  SetOfMonads som;
  som.fromCompactString(text);
  return som;
}

SetOfMonads readRelative(const std::string& text, monad_m base) {
  SetOfMonads som;
  som.fromCompactStringRelative(text, base);
  return som;
}

// In 1z2y4z2y; the parts are 1, 3 - 1, 7 - 3, 9 - 7 and 20 - 9 = 11, whose digit is the semicolon.
// A first monad of 0 is left out when a mark follows, as in z3 and y5.
TEST(CompactMonads, WorkedExamples) {
  const struct {
    const char* set;
    const char* compact;
  } cases[] = {
      {"{}", ""},
      {"{1}", "1"},
      {"{1-3, 5}", "1z2y2"},
      {"{1, 3-4}", "1y2z1"},
      {"{0-3}", "z3"},
      {"{64-65}", "10z1"},
      {"{1-2}", "1z1"},
      {"{1-3, 7-9, 20}", "1z2y4z2y;"},
      {"{0, 5}", "y5"},
  };
  for (const auto& c : cases) {
    const SetOfMonads som = somFromText(c.set);
    EXPECT_EQ(som.toCompactString(), c.compact) << c.set;
    EXPECT_EQ(readCompact(c.compact), som) << c.compact;
  }
}

// A digit is the character 48 + value, so they run from 0 to o for 63 and never meet the marks y
// and z.
TEST(CompactMonads, Base64Numbers) {
  // Single-monad sets {d} write the difference d from base 0.
  const struct {
    monad_m monad;
    const char* digits;
  } cases[] = {
      {10, ":"}, {17, "A"}, {49, "a"}, {63, "o"}, {64, "10"},
      {4095, "oo"}, {4096, "100"}, {2100000000, "1m:gD0"},
  };
  for (const auto& c : cases) {
    SetOfMonads som;
    som.add(c.monad);
    EXPECT_EQ(som.toCompactString(), c.digits) << c.monad;
    EXPECT_EQ(readCompact(c.digits), som);
  }
  // A negative number has six digits, the first being (n >> 30) mod 64.
  SetOfMonads minusOne;
  minusOne.add(-1);
  EXPECT_EQ(minusOne.toCompactString(), "oooooo");
  // INT_MIN >> 30 is -2, which is 62 modulo 64: the digit n.
  SetOfMonads intMin;
  intMin.add(INT_MIN);
  EXPECT_EQ(intMin.toCompactString(), "n00000");
  EXPECT_EQ(readCompact("n00000"), intMin);
}

// Dropping the 0 here, as is done before a mark, would leave no text, which reads back as the
// empty set.
TEST(CompactMonads, MonadZeroAloneIsNotTheEmptySet) {
  SetOfMonads zero;
  zero.add(0);
  const std::string text = zero.toCompactString();
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text, "0");
  EXPECT_EQ(readCompact(text), zero);
  EXPECT_TRUE(readCompact("").isEmpty());  // the empty text stays the empty set
}

TEST(CompactMonads, ReadingAddsToTheSet) {
  SetOfMonads som;
  som.add(10);
  som.fromCompactString("1z2y2");
  EXPECT_EQ(som.toString(), " { 1-3, 5, 10 } ");
}

TEST(CompactMonads, MalformedElementThrowsAfterEarlierRanges) {
  SetOfMonads som;
  // "5" then a "z" element whose length wraps to -1: its end lies before its start.
  EXPECT_THROW_TEXT(som.fromCompactString("5y1zoooooo"), BadMonadsException, "first > last: 6 > 5");
  // The range 5 was added before the bad one was read, and the throw does not undo it.
  EXPECT_EQ(som.toString(), " { 5 } ");
}

// The first monad and a z right after it both go, so {1-3, 5} is 2y2. {1} then has no text left,
// which is why the empty set needs zz.
TEST(CompactMonads, RelativeForm) {
  const struct {
    const char* set;
    const char* relative;
  } cases[] = {
      {"{}", "zz"}, {"{1}", ""}, {"{1-3, 5}", "2y2"}, {"{1, 3-4}", "y2z1"}, {"{1-2}", "1"},
  };
  for (const auto& c : cases) {
    const SetOfMonads som = somFromText(c.set);
    EXPECT_EQ(som.toCompactStringRelative(), c.relative) << c.set;
    EXPECT_EQ(readRelative(c.relative, 1), som) << c.relative;
  }
  EXPECT_EQ(readRelative("", 42).toString(), " { 42 } ");
  EXPECT_TRUE(readRelative("zz", 42).isEmpty());
}

// Random sets: mostly small positive monads, but also monad 0 alone, negative
// monads and monads near both ends of the 32-bit range, so that differences
// wrap.
SetOfMonads randomSet(std::mt19937& rng) {
  SetOfMonads som;
  const int kind = std::uniform_int_distribution<int>(0, 5)(rng);
  if (kind == 0) {
    som.add(0);
    return som;
  }
  std::uniform_int_distribution<int> count(0, 8);
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    monad_m a, b;
    if (kind == 1) {  // the whole 32-bit range
      std::uniform_int_distribution<monad_m> any(INT_MIN, INT_MAX);
      a = any(rng);
      b = any(rng);
    } else if (kind == 2) {  // around zero
      std::uniform_int_distribution<monad_m> small(-300, 300);
      a = small(rng);
      b = small(rng);
    } else if (kind == 3) {  // large
      std::uniform_int_distribution<monad_m> large(MAX_MONAD - 100000, MAX_MONAD);
      a = large(rng);
      b = large(rng);
    } else {
      std::uniform_int_distribution<monad_m> usual(0, 5000);
      a = usual(rng);
      b = a + std::uniform_int_distribution<monad_m>(0, 3)(rng);
    }
    // Three branches draw both ends independently, and add throws when the last lies below the
    // first.
    if (b < a) std::swap(a, b);
    som.add(a, b);
  }
  return som;
}

TEST(CompactMonads, RandomSetsRoundTrip) {
  std::mt19937 rng(20261214);
  for (int i = 0; i < 5000; ++i) {
    const SetOfMonads som = randomSet(rng);
    const std::string compact = som.toCompactString();
    ASSERT_EQ(compact.find_first_not_of("0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnoyz"),
              std::string::npos)
        << compact;
    ASSERT_EQ(readCompact(compact), som) << som.toString() << " -> " << compact;
    ASSERT_EQ(compact.empty(), som.isEmpty()) << som.toString();
    if (!som.isEmpty()) {
      // The relative text lacks the first monad, so it has to come from the set, and an empty set
      // has none.
      const SetOfMonads back = readRelative(som.toCompactStringRelative(), som.first());
      ASSERT_EQ(back, som) << som.toString() << " -> " << som.toCompactStringRelative();
      ASSERT_TRUE(invariantsHold(back));
    }
  }
}

}  // namespace
