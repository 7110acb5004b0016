/*
 * Keeps a set of monads as ascending ranges in an ordered map keyed by each range's first monad,
 * with the lowest and highest monad cached beside it. Ranges neither overlap nor touch: 1-3 plus
 * 4-6 is held as 1-6, so a lookup needs to examine only the ranges next to the monad it asks
 * about. A change goes to the map first and to the cached bounds afterwards, and checkBounds()
 * compares the two. An empty set has the bounds MAX_MONAD and 0. Queries reject by the bounds
 * where they can before they search the map.
 */
#include "fast_monads.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "string_func.h"

namespace {

// Widens to 64 bits so that adding 1 to a monad at the top of its range, or subtracting two
// monads, can't overflow.
inline std::int64_t wide(monad_m m) { return static_cast<std::int64_t>(m); }

// The + 1 on both sides makes neighbours count as well: 1-3 and 4-6 pass, since 4 <= 3 + 1, while
// 1-3 and 5-6 don't.
inline bool overlapsOrTouches(const MonadSetElement& a, monad_m first, monad_m last) {
  return wide(a.first()) <= wide(last) + 1 && wide(first) <= wide(a.last()) + 1;
}

}  // namespace

// ---- iterator ----

const MonadSetElement& FastSOMConstIterator::current() const {
  if (!hasNext()) KORPEX_THROW(KorpexException, "hint has hit end of mother");
  return m_hint->second;
}

// The reference is taken before the iterator moves on, so the caller gets the range just passed
// over.
const MonadSetElement& FastSOMConstIterator::next() {
  if (!hasNext()) KORPEX_THROW(KorpexException, "m_hint has hit end of mother");
  const MonadSetElement& mse = m_hint->second;
  ++m_hint;
  return mse;
}

// ---- construction ----

FastSetOfMonads::FastSetOfMonads() : m_first(MAX_MONAD), m_last(0) {}

// Takes the bounds from the source as they are and relies on its ranges arriving in ascending
// order and already merged, since nothing is joined here.
FastSetOfMonads::FastSetOfMonads(const SetOfMonads& som) : m_first(som.first()), m_last(som.last()) {
  SOMConstIterator it = som.constIterator();
  while (it.hasNext()) {
    const MonadSetElement& mse = it.next();
    m_map.emplace_hint(m_map.end(), mse.first(), mse);
  }
}

// Reading only the two outer ranges is enough because the ranges are disjoint and sorted, so the
// last one also ends last.
void FastSetOfMonads::setBoundsFromRanges() {
  if (m_map.empty()) {
    m_first = MAX_MONAD;
    m_last = 0;
  } else {
    m_first = m_map.begin()->second.first();
    m_last = m_map.rbegin()->second.last();
  }
}

// Throws when the cached bounds have strayed from the map. It runs after a change, so the set has
// already been altered when it throws.
void FastSetOfMonads::checkBounds() const {
  const bool bOk = m_map.empty() ? (m_first == MAX_MONAD && m_last == 0)
                                 : (m_first == m_map.begin()->second.first() &&
                                    m_last == m_map.rbegin()->second.last());
  if (!bOk) KORPEX_THROW(KorpexException, "First and last not set correctly");
}

// Touches only the map: the caller must bring the bounds up to date. An existing range with the
// same key would be kept and the new one dropped, so callers first erase whatever starts there.
void FastSetOfMonads::insertRange(monad_m first, monad_m last) {
  m_map.emplace(first, MonadSetElement(first, last));
}

// ---- changing the set ----

void FastSetOfMonads::add(const MonadSetElement& mse) {
  // The cases run from cheap to costly: append, extend the greatest range, grow or prepend at the
  // front, and only then search the middle. They all compare with the old bounds, which is why
  // m_first and m_last change only at the end.
  const monad_m f = mse.first();
  const monad_m l = mse.last();
  const bool bWasEmpty = m_map.empty();
  if (bWasEmpty || wide(f) > wide(m_last) + 1) {
    m_map.emplace_hint(m_map.end(), f, mse);
  } else if (f >= m_map.rbegin()->first) {
    // Also reached when f is m_last + 1, so a range that touches the greatest one extends it. The
    // key stays right because only the end moves; max keeps the old end when the new range lies
    // inside.
    MonadSetElement& greatest = m_map.rbegin()->second;
    greatest.setLast(std::max(greatest.last(), l));
  } else if (wide(l) + 1 == wide(m_first)) {
    // A copy, because the erase destroys the original. The range has to be re-entered since its
    // first monad, and so its key, gets lower.
    const MonadSetElement smallest = m_map.begin()->second;
    m_map.erase(m_map.begin());
    insertRange(f, std::max(smallest.last(), l));
  } else if (wide(l) < wide(m_first) - 1) {
    m_map.emplace_hint(m_map.begin(), f, mse);
  } else {
    monad_m mergedFirst = f;
    monad_m mergedLast = l;
    // The range before f may reach into or touch the new one, so the walk starts one step back.
    // Adding 4-5 to {1-3, 6-9, 20-22} absorbs 1-3, giving 1-5, then 6-9, giving 1-9, and stops at
    // 20 because it is above 10.
    MSEMap::iterator it = m_map.lower_bound(f);
    if (it != m_map.begin()) --it;
    while (it != m_map.end()) {
      const MonadSetElement& r = it->second;
      if (overlapsOrTouches(r, mergedFirst, mergedLast)) {
        mergedFirst = std::min(mergedFirst, r.first());
        mergedLast = std::max(mergedLast, r.last());
        it = m_map.erase(it);
      } else if (wide(r.first()) > wide(mergedLast) + 1) {
        break;
      } else {
        ++it;
      }
    }
    insertRange(mergedFirst, mergedLast);
  }
  if (bWasEmpty) {
    m_first = f;
    m_last = l;
  } else {
    if (f < m_first) m_first = f;
    if (l > m_last) m_last = l;
  }
  checkBounds();
}

void FastSetOfMonads::add(monad_m first, monad_m last) { add(MonadSetElement(first, last)); }

void FastSetOfMonads::add(monad_m monad) { add(MonadSetElement(monad)); }

void FastSetOfMonads::unionWith(const SetOfMonads& other) {
  SOMConstIterator it = other.constIterator();
  while (it.hasNext()) add(it.next());
}

void FastSetOfMonads::unionWith(const FastSetOfMonads& other) {
  if (&other == this || other.m_map.empty()) return;
  // Single insertions pay off only when the other set is much smaller. The division rounds down,
  // so with fewer than 16 ranges here the merge walk is always used.
  if (other.m_map.size() < m_map.size() / 8) {
    for (const auto& entry : other.m_map) add(entry.second);
    return;
  }
  // Both sets are large: one merge walk over both, appending each range at
  // the end of the new tree, instead of a search and re-insertion per range.
  MSEMap merged;
  MSEMap::const_iterator x = m_map.begin();
  MSEMap::const_iterator y = other.m_map.begin();
  bool bOpen = false;
  monad_m first = 0;
  monad_m last = 0;
  while (x != m_map.end() || y != other.m_map.end()) {
    // Takes whichever pending range starts first, and this set's on a tie, so starts never
    // decrease and only the open range can still grow.
    const bool bTakeX =
        y == other.m_map.end() || (x != m_map.end() && x->second.first() <= y->second.first());
    const MonadSetElement& r = bTakeX ? (x++)->second : (y++)->second;
    if (bOpen && wide(r.first()) <= wide(last) + 1) {
      last = std::max(last, r.last());
      continue;
    }
    if (bOpen) merged.emplace_hint(merged.end(), first, MonadSetElement(first, last));
    bOpen = true;
    first = r.first();
    last = r.last();
  }
  // The open range is written only when a later one fails to join it, so the last is still pending
  // here. There is always one, since an empty other set returned at the top.
  merged.emplace_hint(merged.end(), first, MonadSetElement(first, last));
  m_map.swap(merged);
  setBoundsFromRanges();
  checkBounds();
}

// Steals the other set's map only when this one is empty, and leaves the other empty but usable.
// Otherwise the other set is merged from and stays unchanged.
void FastSetOfMonads::unionWith(FastSetOfMonads&& other) {
  if (&other == this) return;
  if (m_map.empty()) {
    m_map.swap(other.m_map);
    m_first = other.m_first;
    m_last = other.m_last;
    other.clear();
    return;
  }
  unionWith(static_cast<const FastSetOfMonads&>(other));
}

void FastSetOfMonads::removeMSE(const MonadSetElement& mse) {
  if (m_map.empty()) return;
  const monad_m f = mse.first();
  const monad_m l = mse.last();
  // Finds the last range starting at or before f, the only earlier one that can reach into the
  // removed stretch.
  MSEMap::iterator it = m_map.upper_bound(f);
  if (it != m_map.begin()) --it;
  while (it != m_map.end()) {
    MonadSetElement& r = it->second;
    if (r.last() < f) {
      ++it;
      continue;
    }
    if (r.first() > l) break;
    if (r.first() >= f && r.last() <= l) {
      it = m_map.erase(it);
    } else if (r.first() < f && r.last() > l) {
      // The removed stretch lies strictly inside: taking 4-6 out of 1-10 leaves 1-3 and 7-10. The
      // old end must be saved before setLast() overwrites it.
      const monad_m oldLast = r.last();
      r.setLast(f - 1);
      insertRange(l + 1, oldLast);
      break;
    } else if (r.first() < f) {
      r.setLast(f - 1);
      ++it;
    } else {
      // Only the front is cut off, which changes the key, so the rest goes in as a new range.
      // Taking 4-6 out of 5-9 leaves 7-9.
      const monad_m oldLast = r.last();
      m_map.erase(it);
      insertRange(l + 1, oldLast);
      break;
    }
  }
  setBoundsFromRanges();
  checkBounds();
}

void FastSetOfMonads::difference(const FastSetOfMonads& other) {
  // Subtracting a set from itself would erase ranges from the map being walked, so this case is
  // handled apart.
  if (&other == this) {
    clear();
    return;
  }
  for (const auto& entry : other.m_map) removeMSE(entry.second);
}

void FastSetOfMonads::clear() {
  m_map.clear();
  m_first = MAX_MONAD;
  m_last = 0;
}

// Builds a new map because every key changes. Adding the same n keeps the order, so each range
// still belongs at the end.
void FastSetOfMonads::offset(monad_m n) {
  if (m_map.empty()) return;
  MSEMap shifted;
  for (const auto& entry : m_map) {
    const monad_m first = entry.second.first() + n;
    shifted.emplace_hint(shifted.end(), first, MonadSetElement(first, entry.second.last() + n));
  }
  m_map.swap(shifted);
  m_first += n;
  m_last += n;
}

// ---- new sets ----

FastSetOfMonads FastSetOfMonads::intersect(const FastSetOfMonads& a, const FastSetOfMonads& b) {
  FastSetOfMonads result;
  MSEMap::const_iterator xi = a.m_map.begin();
  MSEMap::const_iterator yi = b.m_map.begin();
  // Each step drops the range that ends first, since it can't meet anything further on in the
  // other set. For 1-5 and 3-8 the step adds 3-5 and moves past 1-5, while 3-8 stays for the next
  // range.
  while (xi != a.m_map.end() && yi != b.m_map.end()) {
    const MonadSetElement& x = xi->second;
    const MonadSetElement& y = yi->second;
    if (x.last() < y.first()) {
      ++xi;
    } else if (y.last() < x.first()) {
      ++yi;
    } else if (x.first() >= y.first() && x.last() <= y.last()) {
      result.add(x);
      ++xi;
    } else if (y.first() > x.first() && y.last() < x.last()) {
      result.add(y);
      ++yi;
    } else if (x.first() < y.first()) {
      result.add(MonadSetElement(y.first(), x.last()));
      ++xi;
    } else {
      result.add(MonadSetElement(x.first(), y.last()));
      ++yi;
    }
  }
  return result;
}

// Here n is compared with the distance between one range's end and the next one's start, not with
// the number of missing monads: 1-3 and 6-8 are 3 apart with two monads missing, so they join when
// n is at least 3.
FastSetOfMonads FastSetOfMonads::fillGaps(monad_m n) const {
  FastSetOfMonads result;
  MSEMap::const_iterator r = m_map.begin();
  if (r == m_map.end()) return result;
  result.add(r->second);
  for (MSEMap::const_iterator s = std::next(r); s != m_map.end(); r = s, ++s) {
    if (wide(s->second.first()) - wide(r->second.last()) <= wide(n)) {
      // Starting at the previous range's last monad makes add() extend the greatest range across
      // the gap.
      result.add(MonadSetElement(r->second.last(), s->second.last()));
    } else {
      result.add(s->second);
    }
  }
  return result;
}

void FastSetOfMonads::fillGaps(const FastSetOfMonads& source, monad_m n) { *this = source.fillGaps(n); }

FastSetOfMonads FastSetOfMonads::getMonadsFrom(monad_m m) const {
  FastSetOfMonads result;
  if (m_map.empty() || m_last < m) return result;
  if (m_first >= m) return *this;
  MSEMap::const_iterator it = m_map.upper_bound(m);
  MSEMap::const_iterator before = std::prev(it);  // exists: m_first < m
  // A range that starts before m is cut to begin at m. One starting exactly at m is also found
  // here, because upper_bound() has stepped over it.
  if (before->second.last() >= m) result.insertRange(m, before->second.last());
  for (; it != m_map.end(); ++it) result.m_map.emplace_hint(result.m_map.end(), it->first, it->second);
  result.setBoundsFromRanges();
  result.checkBounds();
  return result;
}

// ---- tests and measures ----

FastSetOfMonads::MSEMap::const_iterator FastSetOfMonads::findRangeHolding(monad_m monad) const {
  if (m_map.empty() || monad < m_first || monad > m_last) return m_map.end();
  MSEMap::const_iterator it = m_map.upper_bound(monad);
  if (it == m_map.begin()) return m_map.end();
  --it;
  return it->second.last() >= monad ? it : m_map.end();
}

bool FastSetOfMonads::isMemberOf(monad_m monad) const { return findRangeHolding(monad) != m_map.end(); }

bool FastSetOfMonads::overlap(monad_m first, monad_m last) const {
  const MonadSetElement probe(first, last);
  if (m_map.empty() || last < m_first || first > m_last) return false;
  // The range starting at or after `first`, and the one before it, are the
  // only candidates that can reach the probe's first monad; the one after may
  // still start inside the probe.
  MSEMap::const_iterator it = m_map.lower_bound(first);
  if (it != m_map.end() && it->second.overlap(probe)) return true;
  if (it != m_map.begin() && std::prev(it)->second.overlap(probe)) return true;
  return false;
}

bool FastSetOfMonads::overlap(const SetOfMonads& other) const {
  if (m_map.empty() || other.isEmpty()) return false;
  SOMConstIterator it = other.constIterator();
  while (it.hasNext()) {
    const MonadSetElement& mse = it.next();
    if (overlap(mse.first(), mse.last())) return true;
  }
  return false;
}

bool FastSetOfMonads::containsMSE(const MonadSetElement& mse) const {
  if (m_map.empty()) return false;
  if (mse.first() < m_first || mse.last() > m_last) return false;
  // A single range has the cached bounds as its own ends, so the test above has already settled
  // it.
  if (m_map.size() == 1) return true;
  MSEMap::const_iterator it = findRangeHolding(mse.first());
  return it != m_map.end() && it->second.last() >= mse.last();
}

// True only when monad is the first one of a gap; gapLast then gets the gap's last monad and is
// otherwise untouched. With 1-3 and 7-9, 4 gives 6, but 5 returns false.
bool FastSetOfMonads::gapExists(monad_m monad, monad_m& gapLast) const {
  if (m_map.empty() || monad < m_first || monad > m_last) return false;
  MSEMap::const_iterator next = m_map.lower_bound(monad);
  if (next == m_map.begin() || next == m_map.end()) return false;
  const MonadSetElement& before = std::prev(next)->second;
  if (wide(before.last()) + 1 != wide(monad)) return false;
  gapLast = next->second.first() - 1;
  return true;
}

bool FastSetOfMonads::hasLargeGap(monad_m n) const {
  if (m_map.size() < 2) return false;
  // No distance between two ranges can exceed the whole span, so a span below n rules out a large
  // gap without a walk.
  if (wide(m_last) - wide(m_first) < wide(n)) return false;
  MSEMap::const_iterator r = m_map.begin();
  for (MSEMap::const_iterator s = std::next(r); s != m_map.end(); r = s, ++s) {
    if (wide(s->second.first()) - wide(r->second.last()) > wide(n)) return true;
  }
  return false;
}

bool FastSetOfMonads::hasGapUpTo(monad_m n) const {
  MSEMap::const_iterator r = m_map.begin();
  if (r == m_map.end()) return false;
  for (MSEMap::const_iterator s = std::next(r); s != m_map.end(); r = s, ++s) {
    if (wide(s->second.first()) - wide(r->second.last()) <= wide(n)) return true;
  }
  return false;
}

std::int64_t FastSetOfMonads::getCardinality() const {
  std::int64_t count = 0;
  for (const auto& entry : m_map) count += wide(entry.second.last()) - wide(entry.second.first()) + 1;
  return count;
}

void FastSetOfMonads::getMonadVector(std::vector<monad_m>& monads) const {
  for (const auto& entry : m_map) {
    // The counter is 64 bits wide so that it can step past a range ending at the greatest monad
    // and stop the loop.
    for (std::int64_t m = entry.second.first(); m <= entry.second.last(); ++m) {
      monads.push_back(static_cast<monad_m>(m));
    }
  }
}

bool FastSetOfMonads::operator==(const FastSetOfMonads& other) const {
  if (m_map.empty() || other.m_map.empty()) return m_map.empty() && other.m_map.empty();
  // The size test also protects std::equal below, which reads as many entries from the other map
  // as this one has.
  if (m_first != other.m_first || m_last != other.m_last || m_map.size() != other.m_map.size()) {
    return false;
  }
  return std::equal(m_map.begin(), m_map.end(), other.m_map.begin(),
                    [](const MSEMap::value_type& a, const MSEMap::value_type& b) {
                      return a.second == b.second;
                    });
}

std::string FastSetOfMonads::toString() const {
  std::string text = " { ";
  bool bFirst = true;
  for (const auto& entry : m_map) {
    if (!bFirst) text += ", ";
    bFirst = false;
    text += intToString(entry.second.first());
    if (entry.second.first() != entry.second.last()) text += "-" + intToString(entry.second.last());
  }
  text += " } ";
  return text;
}
