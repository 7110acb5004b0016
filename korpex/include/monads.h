// Sets of monads: where something lies in the text of a database.
//
// SetOfMonads keeps a set as an ascending chain of ranges (MonadSetElement)
// in an LVlist, tuned for being built in ascending order and walked from the
// start. Invariants after every public operation:
//   - ranges ascend, are disjoint and never adjacent (s.first > r.last + 1 for
//     consecutive r, s);
//   - the cached first/last monad are the first range's first and the last
//     range's last;
//   - the empty set has no range, cached first MAX_MONAD and cached last 0.
//
// Text forms: toString " { 1-3, 5 } ", stream output " { 1-3  , 5  } ",
// printConsole "{ 1-3, 5 }", plus XML and JSON through OvexOutput. The compact
// stored forms (toCompactString and friends) are described with their code.
//
// FastSetOfMonads (fast_monads.h) is the tree-based twin for random access.
#ifndef MONADS_H
#define MONADS_H

#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <vector>

#include "korpex_exception.h"
#include "llist.h"

typedef int monad_m;

// The largest monad; the cached first monad of every empty set.
const monad_m MAX_MONAD = 2100000000;

class OvexOutput;
class FastSetOfMonads;
class SetOfMonads;

// One range of monads, first not above last.
class MonadSetElement {
 public:
  // Throws BadMonadsException "first > last: <first> > <last>" when last < first.
  MonadSetElement(monad_m first, monad_m last);
  explicit MonadSetElement(monad_m monad) : m_first(monad), m_last(monad) {}

  monad_m first() const { return m_first; }
  monad_m last() const { return m_last; }
  // Used by the sets while they merge and cut ranges; the caller keeps
  // first <= last.
  void setFirst(monad_m first) { m_first = first; }
  void setLast(monad_m last) { m_last = last; }

  bool overlap(const MonadSetElement& other) const {
    return m_first <= other.m_last && other.m_first <= m_last;
  }
  bool operator==(const MonadSetElement& other) const {
    return m_first == other.m_first && m_last == other.m_last;
  }
  bool operator!=(const MonadSetElement& other) const { return !(*this == other); }

 private:
  monad_m m_first;
  monad_m m_last;
};

// "1-3 " or "5 ".
std::ostream& operator<<(std::ostream& os, const MonadSetElement& mse);

// Read-only walk over the ranges of a set. A null set walks nothing.
class SOMConstIterator {
 public:
  SOMConstIterator() : m_pMotherLVlist(nullptr), m_pCurrent(nullptr) {}
  explicit SOMConstIterator(const SetOfMonads* pSet);

  bool hasNext() const { return m_pMotherLVlist != nullptr && m_pCurrent != nullptr; }
  // The range under the iterator; call only while hasNext().
  const MonadSetElement& current() const;
  // The range under the iterator, then moves on.
  const MonadSetElement& next();

 private:
  friend class SetOfMonads;
  const SetOfMonads* m_pMotherLVlist;
  const LVlistNode<MonadSetElement>* m_pCurrent;
};

// Mutable walk over the ranges of a set, for the set's own operations.
class SOMIterator {
 public:
  SOMIterator() : m_pMotherList(nullptr) {}

  bool hasNext() const { return m_pMotherList != nullptr && m_position.hasNext(); }
  MonadSetElement& current();
  MonadSetElement& next();

 private:
  friend class SetOfMonads;
  explicit SOMIterator(SetOfMonads* pSet);

  SetOfMonads* m_pMotherList;
  LVlistIterator<MonadSetElement> m_position;
};

// Walk over the single monads of a set, ascending.
class SOMConstMonadIterator {
 public:
  explicit SOMConstMonadIterator(const SetOfMonads& som);

  bool hasNext() const { return m_ci.hasNext(); }
  monad_m current() const;
  // The current monad, then steps to the next monad of the set (MAX_MONAD once
  // it has run out).
  monad_m next();

 private:
  SOMConstIterator m_ci;
  monad_m m_current;
};

class SetOfMonads {
 public:
  SetOfMonads();
  SetOfMonads(const SetOfMonads& other);
  SetOfMonads(SetOfMonads&& other) noexcept;
  SetOfMonads& operator=(const SetOfMonads& other);
  SetOfMonads& operator=(SetOfMonads&& other) noexcept;
  explicit SetOfMonads(const FastSetOfMonads& fast);
  // From n (first, last) pairs stored one after the other in `pairs`
  // (2 * n monads); n <= 0 gives the empty set. A pair with last < first
  // throws BadMonadsException.
  SetOfMonads(int n, const monad_m* pairs);
  ~SetOfMonads();

  monad_m first() const { return m_first; }
  monad_m last() const { return m_last; }
  bool isEmpty() const { return m_list.isEmpty(); }
  int getNoOfRanges() const;
  // The bytes the general allocator holds for the ranges (the set object
  // itself not included).
  std::size_t allocatedBytes() const;

  SOMConstIterator constIterator() const { return SOMConstIterator(this); }

  // Changing the set.
  void addMSE(const MonadSetElement& mse);
  void add(monad_m first, monad_m last);
  void add(monad_m monad);
  void unionWith(const SetOfMonads& other);
  // The caller passes first <= last.
  void removeMSE(monad_m first, monad_m last);
  void removeMSE(const MonadSetElement& mse);
  void difference(const SetOfMonads& other);
  void clear();
  void offset(monad_m n);

  // New sets.
  static SetOfMonads intersect(const SetOfMonads& first, const SetOfMonads& second);
  SetOfMonads getGaps() const;
  // Bridges every gap where next.first - previous.last <= n.
  SetOfMonads fillGaps(monad_m n) const;
  // This set as it becomes when first..last is inserted into the text at
  // `first`. Throws BadMonadsException when last < first.
  SetOfMonads fillInsertRange(monad_m first, monad_m last) const;

  // Tests and measures.
  bool isMemberOf(monad_m monad) const;
  // For sweeps over ascending monads: `hint` is an iterator over this set the
  // caller keeps between calls.
  bool isMemberOfWithHint(monad_m monad, SOMConstIterator& hint) const;
  bool overlap(const SetOfMonads& other) const;
  bool overlap(monad_m first, monad_m last) const;
  bool isPartOf(const SetOfMonads& other) const;
  bool isPartOf(const FastSetOfMonads& other) const;
  bool startsIn(const SetOfMonads& other) const;
  // True when `monad` is the first monad of a gap between two ranges; gapLast
  // then receives the gap's last monad.
  bool gapExists(monad_m monad, monad_m& gapLast) const;
  bool hasLargeGap(monad_m n) const;
  std::int64_t getCardinality() const;
  bool operator==(const SetOfMonads& other) const;
  bool operator!=(const SetOfMonads& other) const { return !(*this == other); }
  void getMonadList(std::list<monad_m>& monads) const;
  void getMonadVector(std::vector<monad_m>& monads) const;

  // Text forms.
  std::string toString() const;
  // Clears the set and reads " { 1-3, 5 } "-style text: "{" opens, "," and "}"
  // end an element, "-" separates its two ends, other characters are ignored.
  // An element not ended by "," or "}" is dropped.
  void fromString(const std::string& text);
  static void fromString(const std::string& text, SetOfMonads& som) { som.fromString(text); }
  void printConsole(OvexOutput* pOut) const;
  void printXML(OvexOutput* pOut) const;
  void printJSON(OvexOutput* pOut) const;

  // Stored forms (monads_compact.cpp). The readers add to the set; they do not
  // clear it first.
  std::string toCompactString() const;
  void fromCompactString(const std::string& text);
  std::string toCompactStringRelative() const;
  void fromCompactStringRelative(const std::string& text, monad_m base);

 private:
  friend class SOMConstIterator;
  friend class SOMIterator;
  void setBoundsFromRanges();

  LVlist<MonadSetElement> m_list;
  monad_m m_first;
  monad_m m_last;
};

// " { 1-3  , 5  } ".
std::ostream& operator<<(std::ostream& os, const SetOfMonads& som);

#include "fast_monads.h"

#endif  // MONADS_H
