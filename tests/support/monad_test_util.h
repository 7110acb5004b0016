// Test helpers for sets of monads: building a set from its text form and
// checking the structural invariants of both set kinds.
#ifndef TESTS_SUPPORT_MONAD_TEST_UTIL_H
#define TESTS_SUPPORT_MONAD_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "monads.h"

inline SetOfMonads somFromText(const std::string& text) {
  SetOfMonads som;
  som.fromString(text);
  return som;
}

// Ranges ascending, each first <= last, disjoint and never adjacent, and the
// cached bounds matching the ranges (MAX_MONAD and 0 for the empty set).
template <class Iterator>
::testing::AssertionResult rangesAreSound(Iterator it, monad_m cachedFirst, monad_m cachedLast) {
  bool bAny = false;
  std::int64_t prevLast = 0;
  monad_m first = MAX_MONAD, last = 0;
  while (it.hasNext()) {
    const MonadSetElement& r = it.next();
    if (r.first() > r.last()) return ::testing::AssertionFailure() << "range with first > last";
    if (bAny && static_cast<std::int64_t>(r.first()) <= prevLast + 1) {
      return ::testing::AssertionFailure() << "ranges overlap, touch or descend at " << r.first();
    }
    if (!bAny) first = r.first();
    last = r.last();
    prevLast = r.last();
    bAny = true;
  }
  if (cachedFirst != first || cachedLast != last) {
    return ::testing::AssertionFailure() << "cached bounds " << cachedFirst << ".." << cachedLast
                                         << " but ranges give " << first << ".." << last;
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult invariantsHold(const SetOfMonads& som) {
  return rangesAreSound(som.constIterator(), som.first(), som.last());
}

inline ::testing::AssertionResult invariantsHold(const FastSetOfMonads& fast) {
  return rangesAreSound(FastSOMConstIterator(fast), fast.first(), fast.last());
}

#endif  // TESTS_SUPPORT_MONAD_TEST_UTIL_H
