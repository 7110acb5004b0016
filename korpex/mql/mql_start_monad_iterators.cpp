/*
 * Yields candidate start monads in ascending order from four kinds of source: a monad set or its
 * gaps, the objects in a store, the gaps between ranges, and a merge of other iterators. The gap
 * and union iterators look one value ahead, so their constructor or add() must fetch a first value
 * before next() can hand one out. Call next() only after hasNext() has said true.
 */
#include "mql_start_monad_iterators.h"

#include <algorithm>
#include <utility>

#include "inst.h"
#include "inst_object.h"

SetOfMonads StartMonadIterator::getMonadSetHull() const {
  SetOfMonads hull;
  if (!m_start_monads.isEmpty()) hull.add(m_start_monads.first(), m_start_monads.last());
  return hull;
}

namespace {

SetOfMonads startSet(const SetOfMonads& monads, bool gaps) {
  return gaps ? monads.getGaps() : monads;
}

}  // namespace

MonadSetStartMonadIterator::MonadSetStartMonadIterator(const SetOfMonads& monads, monad_m lowest,
                                                       bool gaps)
    : StartMonadIterator(startSet(monads, gaps)), m_it(m_start_monads) {
  while (m_it.hasNext() && m_it.current() < lowest) m_it.next();
}

InstStartMonadIterator::InstStartMonadIterator(SetOfMonadsWithInst* pStore, SetOfMonads B,
                                               SetOfMonads A, monad_m lowest)
    : StartMonadIterator(std::move(A)), m_pStore(pStore) {
  // The range is read from B first, because the next line moves B into the store.
  m_pStore->setRange(B.first(), B.last());
  static_cast<SetOfMonads&>(*m_pStore) = std::move(B);
  m_pStore->firstObjectInRange(m_position);
  while (m_position.hasNext() && m_position.current()->getFirst() < lowest) {
    m_pStore->skipPastRangeEnd(m_position);
  }
}

// The iterator owns its store unless the inst is frozen; a frozen one is left alive.
InstStartMonadIterator::~InstStartMonadIterator() {
  if (!m_pStore->getInst()->isFrozen()) delete m_pStore;
}

monad_m InstStartMonadIterator::next() {
  const monad_m first = m_position.current()->getFirst();
  m_pStore->skipPastRangeEnd(m_position);
  return first;
}

GapStartMonadIterator::GapStartMonadIterator(const SetOfMonads& monads, monad_m lowest,
                                             monad_m before)
    : StartMonadIterator(SetOfMonads()),
      m_pMonads(&monads),
      m_it(&monads),
      m_lowest(lowest),
      m_before(before) {
  advance();
}

// Finds the next gap between two ranges that starts at m_lowest or later and whose following range
// starts no later than m_before. With ranges 1-3, 7-9, 12-14, lowest 5 and before 12, the gap at 4
// is passed over and 10 is given.
void GapStartMonadIterator::advance() {
  m_bHas = false;
  while (m_it.hasNext()) {
    const MonadSetElement& range = m_it.next();
    const bool bGap = m_bPrevious && m_previousLast + 1 >= m_lowest;
    const monad_m gapFirst = m_previousLast + 1;
    m_previousLast = range.last();
    m_bPrevious = true;
    // Later ranges begin later still.
    if (range.first() > m_before) {
      m_it = SOMConstIterator();
      return;
    }
    if (bGap) {
      m_current = gapFirst;
      m_bHas = true;
      return;
    }
  }
}

monad_m GapStartMonadIterator::next() {
  const monad_m current = m_current;
  advance();
  return current;
}

// Walks a fresh iterator, so the position of this one stays put.
SetOfMonads GapStartMonadIterator::getMonadSet() const {
  SetOfMonads starts;
  GapStartMonadIterator all(*m_pMonads, m_lowest, m_before);
  while (all.hasNext()) starts.add(all.next());
  return starts;
}

void UnionStartMonadIterator::advance(Part& part) {
  part.bHas = false;
  while (part.pIterator->hasNext()) {
    const monad_m m = part.pIterator->next();
    if (m > part.past) {
      part.current = m;
      part.bHas = true;
      return;
    }
  }
}

void UnionStartMonadIterator::add(std::unique_ptr<StartMonadIterator> pPart, monad_m past) {
  m_parts.push_back(Part{std::move(pPart), past, false, 0, false});
  advance(m_parts.back());
}

bool UnionStartMonadIterator::hasNext() const {
  return std::any_of(m_parts.begin(), m_parts.end(), [](const Part& part) { return part.bHas; });
}

monad_m UnionStartMonadIterator::next() {
  monad_m least = MAX_MONAD;
  for (const Part& part : m_parts) {
    if (part.bHas) least = std::min(least, part.current);
  }
  // Every part standing at the least monad moves on, so parts at 4, 4 and 7 give 4 once, then 7 at
  // the latest.
  for (Part& part : m_parts) {
    part.bGave = part.bHas && part.current == least;
    if (part.bGave) advance(part);
  }
  return least;
}
