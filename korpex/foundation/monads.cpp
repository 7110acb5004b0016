/*
 * Keeps a set of monads as a chain of ranges in ascending order, where neighbours neither overlap
 * nor touch, and offers set algebra, gap queries, iteration and text output on it. The bounds
 * m_first and m_last repeat the ends of the chain, so each change to the chain must update them
 * too; an empty set holds MAX_MONAD and 0 there. Most building goes through addMSE, which restores
 * the merged form whatever order ranges arrive in. The tests and the two-chain walks rely on that
 * form to stop early and to compare range by range.
 */
#include "monads.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "ovex_output.h"
#include "query_memory.h"
#include "string_func.h"

namespace {

// Monad arithmetic near the ends of the 32-bit range is done in 64 bits, so
// that "r.last + 1" and gap widths cannot overflow.
inline std::int64_t wide(monad_m m) { return static_cast<std::int64_t>(m); }

// Two ranges share a monad or touch.
inline bool overlapsOrTouches(const MonadSetElement& a, monad_m first, monad_m last) {
  // The + 1 makes neighbours count: 1-3 and 4-6 pass, since 4 <= 3 + 1, while 1-3 and 5-6 fail,
  // since 5 > 4.
  return wide(a.first()) <= wide(last) + 1 && wide(first) <= wide(a.last()) + 1;
}

}  // namespace

// ---- MonadSetElement ----

MonadSetElement::MonadSetElement(monad_m first, monad_m last) : m_first(first), m_last(last) {
  // Equal ends are allowed and mean a single monad. Code that takes a range apart relies on first
  // <= last.
  if (last < first) {
    KORPEX_THROW(BadMonadsException,
                 "first > last: " + intToString(first) + " > " + intToString(last));
  }
}

// The trailing blank is part of the form, so 3-5 gives "3-5 " and a single monad 7 gives "7 ".
std::ostream& operator<<(std::ostream& os, const MonadSetElement& mse) {
  os << mse.first();
  if (mse.first() != mse.last()) os << '-' << mse.last();
  os << ' ';
  return os;
}

// ---- iterators ----

SOMConstIterator::SOMConstIterator(const SetOfMonads* pSet)
    : m_pMotherLVlist(pSet), m_pCurrent(pSet ? pSet->m_list.root() : nullptr) {}

// Peeks without moving. The two checks tell an iterator tied to no set from one that has run off
// the end.
const MonadSetElement& SOMConstIterator::current() const {
  if (m_pMotherLVlist == nullptr) KORPEX_THROW(KorpexException, "m_pMotherLVlist is 0");
  if (m_pCurrent == nullptr) KORPEX_THROW(KorpexException, "hasNext() is false");
  return m_pCurrent->value();
}

const MonadSetElement& SOMConstIterator::next() {
  if (!hasNext()) KORPEX_THROW(KorpexException, "hasNext() is false");
  // The reference points into the chain node, so it stays usable after the step forward but not
  // after that range is erased.
  const MonadSetElement& mse = m_pCurrent->value();
  m_pCurrent = m_pCurrent->next();
  return mse;
}

// Unlike the const iterator, this one takes the address of a member of pSet at once, so pSet must
// not be null.
SOMIterator::SOMIterator(SetOfMonads* pSet) : m_pMotherList(pSet), m_position(&pSet->m_list) {}

MonadSetElement& SOMIterator::current() {
  if (m_pMotherList == nullptr) KORPEX_THROW(KorpexException, "m_pMotherList is 0");
  if (!m_position.hasNext()) KORPEX_THROW(KorpexException, "hasNext() is false");
  return m_position.current();
}

// The range comes back writable, but nothing here refreshes the bounds of the set or merges
// ranges. A caller that changes an end must keep the ranges in order, apart and in line with
// m_first and m_last.
MonadSetElement& SOMIterator::next() {
  if (!hasNext()) KORPEX_THROW(KorpexException, "hasNext() is false");
  return m_position.next();
}

// m_ci stands on the range being read and m_current on the monad within it, so both must move
// together.
SOMConstMonadIterator::SOMConstMonadIterator(const SetOfMonads& som)
    : m_ci(&som), m_current(som.isEmpty() ? MAX_MONAD : som.first()) {}

monad_m SOMConstMonadIterator::current() const {
  if (!hasNext()) KORPEX_THROW(KorpexException, "hasNext() is false");
  return m_current;
}

monad_m SOMConstMonadIterator::next() {
  if (!hasNext()) KORPEX_THROW(KorpexException, "hasNext() is false");
  const monad_m result = m_current;
  // m_ci advances only when its range is used up: {1-2, 5} yields 1 and 2 from the first range,
  // then 5. The test also keeps ++m_current from passing the range's end.
  if (m_current < m_ci.current().last()) {
    ++m_current;
  } else {
    m_ci.next();
    // MAX_MONAD is only a filler once the ranges run out; callers must ask hasNext(), not compare
    // values.
    m_current = m_ci.hasNext() ? m_ci.current().first() : MAX_MONAD;
  }
  return result;
}

// ---- construction ----

SetOfMonads::SetOfMonads() : m_first(MAX_MONAD), m_last(0) {}

SetOfMonads::SetOfMonads(const SetOfMonads& other)
    : m_list(other.m_list), m_first(other.m_first), m_last(other.m_last) {}

SetOfMonads::SetOfMonads(SetOfMonads&& other) noexcept
    : m_list(std::move(other.m_list)), m_first(other.m_first), m_last(other.m_last) {
  // Without this reset the source would keep the bounds of ranges it has handed over.
  other.m_first = MAX_MONAD;
  other.m_last = 0;
}

SetOfMonads& SetOfMonads::operator=(const SetOfMonads& other) {
  if (this != &other) {
    m_list = other.m_list;
    m_first = other.m_first;
    m_last = other.m_last;
  }
  return *this;
}

SetOfMonads& SetOfMonads::operator=(SetOfMonads&& other) noexcept {
  // Moving a set onto itself must be skipped, or the resets below would wipe the bounds of the set
  // being kept.
  if (this != &other) {
    m_list = std::move(other.m_list);
    m_first = other.m_first;
    m_last = other.m_last;
    other.m_first = MAX_MONAD;
    other.m_last = 0;
  }
  return *this;
}

// Delegating to the default constructor first gives addMSE an empty set with valid bounds to start
// from.
SetOfMonads::SetOfMonads(const FastSetOfMonads& fast) : SetOfMonads() {
  for (const auto& entry : fast.getMap()) addMSE(entry.second);
}

// pairs must hold 2 * n numbers: with n = 2, the values 1, 3, 5, 9 give {1-3, 5-9}. Pairs may come
// in any order or overlap, but one with first > last throws.
SetOfMonads::SetOfMonads(int n, const monad_m* pairs) : SetOfMonads() {
  for (int i = 0; i < n; ++i) addMSE(MonadSetElement(pairs[2 * i], pairs[2 * i + 1]));
}

SetOfMonads::~SetOfMonads() {}

// Walks the whole chain on each call, so the cost grows with the number of ranges.
int SetOfMonads::getNoOfRanges() const {
  int count = 0;
  for (const LVlistNode<MonadSetElement>* n = m_list.root(); n != nullptr; n = n->next()) ++count;
  return count;
}

// Counts the chain nodes only, not the SetOfMonads object itself.
std::size_t SetOfMonads::allocatedBytes() const {
  return static_cast<std::size_t>(getNoOfRanges()) *
         query_memory::allocatedSize(sizeof(LVlistNode<MonadSetElement>));
}

// Reads both bounds off the ends of the chain, which is right only while the ranges are in
// ascending order.
void SetOfMonads::setBoundsFromRanges() {
  if (m_list.isEmpty()) {
    m_first = MAX_MONAD;
    m_last = 0;
  } else {
    m_first = m_list.front().first();
    m_last = m_list.back().last();
  }
}

// ---- changing the set ----

void SetOfMonads::addMSE(const MonadSetElement& mse) {
  // Cheap cases at either end of the chain are tried first; the full walk is left for ranges that
  // land elsewhere.
  const monad_m f = mse.first();
  const monad_m l = mse.last();
  if (m_list.isEmpty()) {
    m_list.push_back(mse);
    // Assigned outright, not compared with the old bounds: the empty value 0 in m_last would
    // otherwise stick for a range wholly below 0.
    m_first = f;
    m_last = l;
    return;
  }
  if (wide(f) > wide(m_last) + 1) {
    // Beyond the end: the common case of building in ascending order.
    m_list.push_back(mse);
  } else if (f >= m_list.back().first()) {
    // Here f lies between the start of the last range and one past its end, so no earlier range
    // can be involved. The max keeps a range that lies inside from shrinking it: 3-5 added to
    // {1-9} changes nothing.
    MonadSetElement& back = m_list.back();
    back.setLast(std::max(back.last(), l));
  } else if (wide(l) + 1 == wide(m_first)) {
    // The new range ends just below the first one, so widening the front is enough: 3-4 added to
    // {5-7} gives {3-7}.
    m_list.front().setFirst(f);
  } else {
    // Every range that the growing merged range meets is erased, then one range replaces them all.
    // Adding 3-4 to {1-2, 5-6, 10-12} takes in 1-2 to make 1-4, then 5-6 to make 1-6, and stops at
    // 10-12.
    monad_m mergedFirst = f;
    monad_m mergedLast = l;
    LVlistIterator<MonadSetElement> it = m_list.iterator();
    while (it.hasNext()) {
      const MonadSetElement& node = it.current();
      if (overlapsOrTouches(node, mergedFirst, mergedLast)) {
        // Both ends must be read before the erase, since node refers into the chain node that goes
        // away.
        mergedFirst = std::min(mergedFirst, node.first());
        mergedLast = std::max(mergedLast, node.last());
        it = m_list.erase(it);
      } else if (wide(node.first()) > wide(mergedLast) + 1) {
        break;
      } else {
        it.next();
      }
    }
    // The iterator stands on the first range beyond the merged one, or at the end if the walk took
    // in or passed all of them; there the insertion has to append.
    m_list.insertBefore(it.currentNode(), MonadSetElement(mergedFirst, mergedLast));
  }
  if (f < m_first) m_first = f;
  if (l > m_last) m_last = l;
}

void SetOfMonads::add(monad_m first, monad_m last) { addMSE(MonadSetElement(first, last)); }

void SetOfMonads::add(monad_m monad) { addMSE(MonadSetElement(monad)); }

// One walk over both chains: a range added one by one would walk this set
// from its start each time it does not lie at the end.
void SetOfMonads::unionWith(const SetOfMonads& other) {
  // A union with itself changes nothing, and the walk below would otherwise edit the chain it is
  // reading.
  if (&other == this) return;
  // The first range not yet passed, and the one before it.
  LVlistNode<MonadSetElement>* pCurrent = m_list.root();
  // Both pointers only move forward, which works because the ranges of other ascend as well.
  LVlistNode<MonadSetElement>* pBefore = nullptr;
  for (const LVlistNode<MonadSetElement>* n = other.m_list.root(); n != nullptr; n = n->next()) {
    const MonadSetElement& r = n->value();
    // From the last range on, as when the set is built in ascending order.
    if (m_list.isEmpty() || r.first() >= m_list.back().first()) {
      // Once this branch is taken, all later ranges of other take it too, as they start higher
      // still. So pCurrent, which is null if this set began empty, is not used after that.
      addMSE(r);
      continue;
    }
    // r begins before the last range, so that range stops this walk.
    while (wide(pCurrent->value().last()) + 1 < wide(r.first())) {
      pBefore = pCurrent;
      pCurrent = pCurrent->next();
    }
    // x is the first range that r could touch; everything before it ends at least one monad short
    // of r.
    MonadSetElement& x = pCurrent->value();
    if (wide(x.first()) > wide(r.last()) + 1) {
      // Between two ranges, touching neither.
      if (pBefore == nullptr) {
        m_list.insertBefore(pCurrent, r);
        // The inserted range now precedes pCurrent, so pBefore has to name it for the next
        // insertion to land after it.
        pBefore = m_list.root();
      } else {
        m_list.insertAfter(pBefore, r);
        pBefore = pBefore->next();
      }
    } else {
      // r widens x, which then takes in the ranges after it that it reaches.
      x.setFirst(std::min(x.first(), r.first()));
      // If r ends inside x, the ranges after x cannot be reached. Otherwise x swallows them one at
      // a time: 2-8 merged into {1-3, 5-6, 9-10, 20} turns 1-3 into 1-8, then takes in 5-6 and
      // 9-10 to make 1-10.
      if (r.last() > x.last()) {
        x.setLast(r.last());
        while (pCurrent->next() != nullptr &&
               wide(pCurrent->next()->value().first()) <= wide(x.last()) + 1) {
          x.setLast(std::max(x.last(), pCurrent->next()->value().last()));
          m_list.eraseAfter(pCurrent);
        }
      }
    }
    // Only this path needs the update, since addMSE maintains the bounds itself.
    if (r.first() < m_first) m_first = r.first();
    if (r.last() > m_last) m_last = r.last();
  }
}

void SetOfMonads::removeMSE(const MonadSetElement& mse) { removeMSE(mse.first(), mse.last()); }

// Expects first <= last. Each range is skipped, erased, split or trimmed, and the walk ends at the
// first range that starts beyond last.
void SetOfMonads::removeMSE(monad_m first, monad_m last) {
  if (m_list.isEmpty()) return;
  LVlistIterator<MonadSetElement> it = m_list.iterator();
  while (it.hasNext()) {
    MonadSetElement& r = it.current();
    if (r.last() < first) {
      it.next();
      continue;
    }
    if (r.first() > last) break;
    if (r.first() >= first && r.last() <= last) {
      it = m_list.erase(it);
    } else if (r.first() < first && r.last() > last) {
      // The old end must be saved before the range is cut. Removing 13-15 from 10-20 leaves 10-12
      // and inserts 16-20; no later range can be affected, so the walk stops.
      const monad_m oldLast = r.last();
      r.setLast(first - 1);
      m_list.insertAfter(it.currentNode(), MonadSetElement(last + 1, oldLast));
      break;
    } else if (r.first() < first) {
      r.setLast(first - 1);
      it.next();
    } else {
      // Only the head is covered, so the tail from last + 1 stays. As r.last() > last here, that
      // sum cannot overflow.
      r.setFirst(last + 1);
      it.next();
    }
  }
  // Any removal may have taken away either end of the set, so the bounds are read afresh.
  setBoundsFromRanges();
}

void SetOfMonads::difference(const SetOfMonads& other) {
  // Subtracting a set from itself would erase nodes that the loop below is still walking.
  if (&other == this) {
    clear();
    return;
  }
  for (const LVlistNode<MonadSetElement>* n = other.m_list.root(); n != nullptr; n = n->next()) {
    removeMSE(n->value().first(), n->value().last());
  }
}

void SetOfMonads::clear() {
  m_list.clear();
  m_first = MAX_MONAD;
  m_last = 0;
}

void SetOfMonads::offset(monad_m n) {
  // Keeps the MAX_MONAD and 0 of an empty set from being shifted. For other sets a negative n
  // moves the ranges down, and the sums are not checked for overflow.
  if (m_list.isEmpty()) return;
  for (LVlistNode<MonadSetElement>* node = m_list.root(); node != nullptr; node = node->next()) {
    node->value().setFirst(node->value().first() + n);
    node->value().setLast(node->value().last() + n);
  }
  m_first += n;
  m_last += n;
}

// ---- new sets ----

SetOfMonads SetOfMonads::intersect(const SetOfMonads& a, const SetOfMonads& b) {
  // Walks both chains side by side, adds the shared part of the two current ranges, then drops the
  // one that ends first, as the other may still meet its successor.
  SetOfMonads result;
  if (a.isEmpty() || b.isEmpty()) return result;
  const LVlistNode<MonadSetElement>* xn = a.m_list.root();
  const LVlistNode<MonadSetElement>* yn = b.m_list.root();
  while (xn != nullptr && yn != nullptr) {
    const MonadSetElement& x = xn->value();
    const MonadSetElement& y = yn->value();
    if (x.last() < y.first()) {
      xn = xn->next();
    } else if (y.last() < x.first()) {
      yn = yn->next();
    } else if (x.first() >= y.first() && x.last() <= y.last()) {
      result.addMSE(x);
      xn = xn->next();
    } else if (y.first() > x.first() && y.last() < x.last()) {
      result.addMSE(y);
      yn = yn->next();
    } else if (x.first() < y.first()) {
      // x starts first and ends no later than y, so they share y's start to x's end: 1-5 and 3-8
      // give 3-5.
      result.addMSE(MonadSetElement(y.first(), x.last()));
      xn = xn->next();
    } else {
      result.addMSE(MonadSetElement(x.first(), y.last()));
      yn = yn->next();
    }
  }
  return result;
}

SetOfMonads SetOfMonads::getGaps() const {
  SetOfMonads result;
  const LVlistNode<MonadSetElement>* r = m_list.root();
  while (r != nullptr && r->next() != nullptr) {
    const LVlistNode<MonadSetElement>* s = r->next();
    // Neighbours never touch, so a gap holds at least one monad and the pair is in order: {1-3,
    // 7-9} gives 4-6.
    result.addMSE(MonadSetElement(r->value().last() + 1, s->value().first() - 1));
    r = s;
  }
  return result;
}

SetOfMonads SetOfMonads::fillGaps(monad_m n) const {
  SetOfMonads result;
  const LVlistNode<MonadSetElement>* r = m_list.root();
  if (r == nullptr) return result;
  result.addMSE(r->value());
  for (const LVlistNode<MonadSetElement>* s = r->next(); s != nullptr; r = s, s = s->next()) {
    // The distance compared is one more than the number of missing monads. {1-3, 7-9} has distance
    // 7 - 3 = 4, so its three-monad gap closes for n = 4 but not for n = 3.
    if (wide(s->value().first()) - wide(r->value().last()) <= wide(n)) {
      // Starting at the end of the previous range makes the new piece overlap it, so addMSE joins
      // the two.
      result.addMSE(MonadSetElement(r->value().last(), s->value().last()));
    } else {
      result.addMSE(s->value());
    }
  }
  return result;
}

SetOfMonads SetOfMonads::fillInsertRange(monad_m first, monad_m last) const {
  if (last < first) KORPEX_THROW(BadMonadsException, "SetOfMonads::fillInsertRange: last < first");
  // A set wholly below the insertion point has nothing to shift, and is returned without the
  // inserted range.
  if (m_last < first) return *this;
  const monad_m length = last - first + 1;
  if (m_first >= last) {
    SetOfMonads result(*this);
    result.offset(length);
    return result;
  }
  SetOfMonads result;
  for (const LVlistNode<MonadSetElement>* n = m_list.root(); n != nullptr; n = n->next()) {
    const MonadSetElement& r = n->value();
    if (r.last() < first) {
      result.addMSE(r);
    } else if (r.first() > last) {
      result.addMSE(MonadSetElement(r.first() + length, r.last() + length));
    } else if (r.first() < first) {
      // Starts before the insertion point: it stretches over the inserted range.
      result.addMSE(MonadSetElement(r.first(), r.last() + length));
    } else {
      result.addMSE(MonadSetElement(first, r.last() + length));
    }
  }
  // The inserted range is added even if no range spans it: {1-2, 8-9} with 4-6 becomes {1-2, 4-6,
  // 11-12}.
  result.addMSE(MonadSetElement(first, last));
  return result;
}

// ---- tests and measures ----

bool SetOfMonads::isMemberOf(monad_m monad) const {
  for (const LVlistNode<MonadSetElement>* n = m_list.root(); n != nullptr; n = n->next()) {
    // Ascending order lets the search stop at the first range that starts beyond the monad.
    if (n->value().first() > monad) return false;
    if (monad <= n->value().last()) return true;
  }
  return false;
}

bool SetOfMonads::isMemberOfWithHint(monad_m monad, SOMConstIterator& hint) const {
  // The hint remembers where the last search stopped, so a run of ascending queries walks the
  // chain about once. It holds a plain node pointer: it must belong to this set, and the set must
  // not change between calls.
  if (monad > m_last) {
    hint.m_pMotherLVlist = this;
    hint.m_pCurrent = nullptr;
    return false;
  }
  // The hint only moves forward, so a monad below its range, or a hint that has run out, means
  // starting again from the root.
  if (!hint.hasNext() || hint.m_pCurrent->value().first() > monad) {
    hint = SOMConstIterator(this);
  }
  while (hint.hasNext() && hint.m_pCurrent->value().last() < monad) hint.next();
  return hint.hasNext() && hint.m_pCurrent->value().first() <= monad;
}

bool SetOfMonads::overlap(const SetOfMonads& other) const {
  const LVlistNode<MonadSetElement>* xn = m_list.root();
  const LVlistNode<MonadSetElement>* yn = other.m_list.root();
  while (xn != nullptr && yn != nullptr) {
    // Whichever range ends before the other begins cannot meet anything later in the other chain,
    // so it is dropped.
    if (xn->value().last() < yn->value().first()) {
      xn = xn->next();
    } else if (yn->value().last() < xn->value().first()) {
      yn = yn->next();
    } else {
      return true;
    }
  }
  return false;
}

bool SetOfMonads::overlap(monad_m first, monad_m last) const {
  // Building the probe throws if first > last.
  const MonadSetElement probe(first, last);
  for (const LVlistNode<MonadSetElement>* n = m_list.root(); n != nullptr; n = n->next()) {
    if (n->value().overlap(probe)) return true;
    if (n->value().first() > last) return false;
  }
  return false;
}

bool SetOfMonads::isPartOf(const SetOfMonads& other) const {
  // The empty set is part of every set. Asked first, because the bounds test
  // below would reject it against a set lying wholly below monad 0.
  if (isEmpty()) return true;
  if (m_first < other.m_first || m_last > other.m_last) return false;
  const LVlistNode<MonadSetElement>* s = other.m_list.root();
  // With a single range in other, the bounds test has already settled the matter.
  if (s != nullptr && s->next() == nullptr) return true;
  const LVlistNode<MonadSetElement>* r = m_list.root();
  while (r != nullptr) {
    if (s == nullptr) return false;
    if (r->value().last() < s->value().first()) return false;
    if (s->value().last() < r->value().first()) {
      s = s->next();
      if (s == nullptr) return false;
      continue;
    }
    // Ranges in other have gaps between them, so r must fit inside one range entirely. s stays put
    // afterwards, as it may also hold the next r.
    if (r->value().first() < s->value().first() || r->value().last() > s->value().last()) return false;
    r = r->next();
  }
  return true;
}

bool SetOfMonads::isPartOf(const FastSetOfMonads& other) const {
  if (isEmpty()) return true;
  if (m_first < other.first() || m_last > other.last()) return false;
  if (other.getNoOfRanges() == 1) return true;
  for (const LVlistNode<MonadSetElement>* n = m_list.root(); n != nullptr; n = n->next()) {
    if (!other.containsMSE(n->value())) return false;
  }
  return true;
}

// An empty set has m_first at MAX_MONAD, so it asks whether other holds that monad.
bool SetOfMonads::startsIn(const SetOfMonads& other) const { return other.isMemberOf(m_first); }

bool SetOfMonads::gapExists(monad_m monad, monad_m& gapLast) const {
  if (isEmpty() || monad < m_first || monad > m_last) return false;
  for (const LVlistNode<MonadSetElement>* r = m_list.root(); r != nullptr && r->next() != nullptr;
       r = r->next()) {
    // Only the first monad of a gap counts: in {1-3, 7-9}, monad 4 sets gapLast to 6, while 5
    // returns false. gapLast is left alone when the answer is false.
    if (wide(r->value().last()) + 1 == wide(monad)) {
      gapLast = r->next()->value().first() - 1;
      return true;
    }
    if (r->value().last() >= monad) return false;
  }
  return false;
}

bool SetOfMonads::hasLargeGap(monad_m n) const {
  const LVlistNode<MonadSetElement>* r = m_list.root();
  if (r == nullptr || r->next() == nullptr) return false;
  // No distance between neighbours can exceed the span of the whole set, so a short span rules out
  // a large gap without a walk.
  if (wide(m_last) - wide(m_first) < wide(n)) return false;
  for (; r->next() != nullptr; r = r->next()) {
    // Uses the same distance as fillGaps, so true means that fillGaps(n) would leave a gap open.
    if (wide(r->next()->value().first()) - wide(r->value().last()) > wide(n)) return true;
  }
  return false;
}

std::int64_t SetOfMonads::getCardinality() const {
  std::int64_t count = 0;
  for (const LVlistNode<MonadSetElement>* n = m_list.root(); n != nullptr; n = n->next()) {
    // Both ends belong to the range, hence the + 1: 3-5 counts as 3.
    count += wide(n->value().last()) - wide(n->value().first()) + 1;
  }
  return count;
}

bool SetOfMonads::operator==(const SetOfMonads& other) const {
  // Emptiness is settled before the bounds are compared. After that, equal sets must have
  // identical chains, because touching ranges are always merged.
  if (isEmpty() || other.isEmpty()) return isEmpty() && other.isEmpty();
  if (m_first != other.m_first || m_last != other.m_last) return false;
  const LVlistNode<MonadSetElement>* a = m_list.root();
  const LVlistNode<MonadSetElement>* b = other.m_list.root();
  for (; a != nullptr && b != nullptr; a = a->next(), b = b->next()) {
    if (a->value() != b->value()) return false;
  }
  return a == nullptr && b == nullptr;
}

void SetOfMonads::getMonadList(std::list<monad_m>& monads) const {
  for (const LVlistNode<MonadSetElement>* n = m_list.root(); n != nullptr; n = n->next()) {
    // The 64-bit counter can step past last even when last is the highest 32-bit value; a 32-bit
    // one could not, and the loop would not end. Monads are appended to what the list already
    // holds.
    for (std::int64_t m = n->value().first(); m <= n->value().last(); ++m) {
      monads.push_back(static_cast<monad_m>(m));
    }
  }
}

void SetOfMonads::getMonadVector(std::vector<monad_m>& monads) const {
  for (const LVlistNode<MonadSetElement>* n = m_list.root(); n != nullptr; n = n->next()) {
    for (std::int64_t m = n->value().first(); m <= n->value().last(); ++m) {
      monads.push_back(static_cast<monad_m>(m));
    }
  }
}

// ---- text forms ----

namespace {

std::string rangeText(const MonadSetElement& mse) {
  std::string text = intToString(mse.first());
  if (mse.first() != mse.last()) text += "-" + intToString(mse.last());
  return text;
}

}  // namespace

// Separates ranges with a comma and blank, as in " { 1-3, 5 } "; the stream operator spaces them
// differently.
std::string SetOfMonads::toString() const {
  std::string text = " { ";
  for (const LVlistNode<MonadSetElement>* n = m_list.root(); n != nullptr; n = n->next()) {
    if (n != m_list.root()) text += ", ";
    text += rangeText(n->value());
  }
  text += " } ";
  return text;
}

// Reads one character at a time and adds a range only on reaching ',' or '}', so a last number
// with neither after it is dropped. Other characters, blanks among them, are skipped without
// ending a number.
void SetOfMonads::fromString(const std::string& text) {
  enum State { kOutside, kFirstNumber, kSecondNumber, kClosed };
  clear();
  State state = kOutside;
  // Accumulated with 32-bit wrap-around, so that an absurdly long digit run
  // cannot overflow a signed integer.
  std::uint32_t first = 0, second = 0;
  bool bFirstSet = false, bSecondSet = false;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '{') {
      state = kFirstNumber;
    } else if (c >= '0' && c <= '9') {
      const std::uint32_t digit = c - '0';
      if (state == kFirstNumber) {
        // The flag marks the first digit, which replaces the value left by the previous element.
        first = bFirstSet ? first * 10u + digit : digit;
        bFirstSet = true;
      } else if (state == kSecondNumber) {
        second = bSecondSet ? second * 10u + digit : digit;
        bSecondSet = true;
      }
    } else if (c == '-') {
      state = kSecondNumber;
    } else if (c == ',' || c == '}') {
      if (state == kSecondNumber && bFirstSet && bSecondSet) {
        // A pair such as 9-3 throws from the constructor, and the ranges added before it stay in
        // the set.
        addMSE(MonadSetElement(static_cast<monad_m>(first), static_cast<monad_m>(second)));
      } else if (state == kFirstNumber && bFirstSet) {
        addMSE(MonadSetElement(static_cast<monad_m>(first)));
      }
      if (c == ',') {
        state = kFirstNumber;
        bFirstSet = bSecondSet = false;
      } else {
        state = kClosed;
      }
    }
  }
}

// Each range brings its own trailing blank, so {1-3, 5} comes out as " { 1-3  , 5  } ".
std::ostream& operator<<(std::ostream& os, const SetOfMonads& som) {
  os << " { ";
  SOMConstIterator it = som.constIterator();
  bool bFirst = true;
  while (it.hasNext()) {
    if (!bFirst) os << " , ";
    os << it.next();
    bFirst = false;
  }
  os << " } ";
  return os;
}

void SetOfMonads::printConsole(OvexOutput* pOut) const {
  // The output stream is dereferenced unchecked, so pOut must have one. An empty set prints "{ }".
  std::ostream& os = *pOut->getOutputStream();
  os << '{';
  for (const LVlistNode<MonadSetElement>* n = m_list.root(); n != nullptr; n = n->next()) {
    if (n != m_list.root()) os << ',';
    os << ' ' << rangeText(n->value());
  }
  os << " }";
}

// A single monad still gets both attributes, with equal values, so a reader needs no special case.
void SetOfMonads::printXML(OvexOutput* pOut) const {
  pOut->startTag("monad_set", true);
  for (const LVlistNode<MonadSetElement>* n = m_list.root(); n != nullptr; n = n->next()) {
    AttributePairList attributes;
    attributes.push_back(std::make_pair(std::string("first"), intToString(n->value().first())));
    attributes.push_back(std::make_pair(std::string("last"), intToString(n->value().last())));
    pOut->emptyTagWithAttributes("mse", attributes, true);
  }
  pOut->endTag("monad_set", true);
}

// Writes an array with one object per range, in ascending order; an empty set gives an empty
// array.
void SetOfMonads::printJSON(OvexOutput* pOut) const {
  pOut->jsonStartArray();
  for (const LVlistNode<MonadSetElement>* n = m_list.root(); n != nullptr; n = n->next()) {
    pOut->jsonStartStruct();
    pOut->jsonLabel("first");
    pOut->jsonOutInt(n->value().first());
    pOut->jsonLabel("last");
    pOut->jsonOutInt(n->value().last());
    pOut->jsonEndStruct();
  }
  pOut->jsonEndArray();
}
