// FastSetOfMonads: a set of monads kept in an ordered tree (first monad ->
// range), for logarithmic membership, overlap and insertion in any order. It
// holds the same sets as SetOfMonads, with the same invariants, gives the same
// results for the operations of the same name, and converts to and from it.
#ifndef FAST_MONADS_H
#define FAST_MONADS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "monads.h"

class FastSetOfMonads {
 public:
  typedef std::map<monad_m, MonadSetElement> MSEMap;

  FastSetOfMonads();
  explicit FastSetOfMonads(const SetOfMonads& som);
  FastSetOfMonads(const FastSetOfMonads& other) = default;
  FastSetOfMonads& operator=(const FastSetOfMonads& other) = default;

  monad_m first() const { return m_first; }
  monad_m last() const { return m_last; }
  bool isEmpty() const { return m_map.empty(); }
  int getNoOfRanges() const { return static_cast<int>(m_map.size()); }
  const MSEMap& getMap() const { return m_map; }

  // Changing the set.
  void add(const MonadSetElement& mse);
  void add(monad_m first, monad_m last);  // last < first: BadMonadsException
  void add(monad_m monad);
  void unionWith(const SetOfMonads& other);
  void unionWith(const FastSetOfMonads& other);
  // The same union; an empty set takes the other's ranges over.
  void unionWith(FastSetOfMonads&& other);
  void removeMSE(const MonadSetElement& mse);
  void difference(const FastSetOfMonads& other);
  void clear();
  void offset(monad_m n);

  // New sets.
  static FastSetOfMonads intersect(const FastSetOfMonads& first, const FastSetOfMonads& second);
  FastSetOfMonads fillGaps(monad_m n) const;
  // Makes this set `source` with every gap of width up to n bridged.
  void fillGaps(const FastSetOfMonads& source, monad_m n);
  // The monads of this set that are not below m.
  FastSetOfMonads getMonadsFrom(monad_m m) const;

  // Tests and measures.
  bool isMemberOf(monad_m monad) const;
  bool overlap(monad_m first, monad_m last) const;  // last < first: BadMonadsException
  bool overlap(const SetOfMonads& other) const;
  // Whether the range lies wholly within one range of this set.
  bool containsMSE(const MonadSetElement& mse) const;
  bool gapExists(monad_m monad, monad_m& gapLast) const;
  bool hasLargeGap(monad_m n) const;
  // Whether fillGaps(n) would join two ranges, i.e. change the set.
  bool hasGapUpTo(monad_m n) const;
  std::int64_t getCardinality() const;
  void getMonadVector(std::vector<monad_m>& monads) const;
  bool operator==(const FastSetOfMonads& other) const;
  bool operator!=(const FastSetOfMonads& other) const { return !(*this == other); }
  std::string toString() const;

 private:
  // The range holding `monad`, or end().
  MSEMap::const_iterator findRangeHolding(monad_m monad) const;
  void insertRange(monad_m first, monad_m last);
  void setBoundsFromRanges();
  // Throws "First and last not set correctly" when the cached bounds disagree
  // with the ranges; correct use never triggers it.
  void checkBounds() const;

  MSEMap m_map;
  monad_m m_first;
  monad_m m_last;
};

// Read-only walk over the ranges of a FastSetOfMonads, ascending. Stays valid
// while its set is not changed.
class FastSOMConstIterator {
 public:
  explicit FastSOMConstIterator(const FastSetOfMonads& mother)
      : m_pMother(&mother), m_hint(mother.getMap().begin()) {}

  bool hasNext() const { return m_hint != m_pMother->getMap().end(); }
  const MonadSetElement& current() const;
  const MonadSetElement& next();

 private:
  const FastSetOfMonads* m_pMother;
  FastSetOfMonads::MSEMap::const_iterator m_hint;
};

#endif  // FAST_MONADS_H
