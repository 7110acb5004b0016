// Inst: the objects of one object type read for one query, ordered by
// (first monad, id_d), with the values of the features the query asked for.
//
// The database readers (the filler) carve each row's skip-list node,
// InstObject and value array in one piece from the Inst's arena (InstRow),
// construct them there, add them with Inst::addNode and freeze the Inst
// after the last one; objects carved on their own are added with Inst::add. The matcher then walks it many times
// and looks objects up by the monad they start at. Destroying the Inst runs
// every object's destructor and frees the arena with everything in it.
//
// What the objects read into an Inst hold (their pieces, the strings, lists
// and sets their values own, their own sets) counts toward the memory of the
// query reading them (query_memory.h) until the Inst goes: the filler counts
// each row as it adds it, and a row past the query's bound is refused.
//
// SetOfMonadsWithInst is the holder the matcher keeps per object block: a
// set of monads (the substrate searched) that owns or shares an Inst.
#ifndef INST_H
#define INST_H

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "inst_skiplist.h"
#include "monads.h"
#include "query_memory.h"

class Arena;
class FastSetOfMonads;
class FeatureInfo;
class InstObject;

class Inst {
 public:
  explicit Inst(const std::vector<std::string>& featureNames);
  ~Inst();

  Inst(const Inst&) = delete;
  Inst& operator=(const Inst&) = delete;

  // Widens the Inst's monad bounds to first .. last and inserts the object.
  // The Inst only runs the object's destructor when it goes away; the
  // object's memory belongs to whoever carved it (normally getArena()).
  // Throws KorpexException when the Inst is frozen.
  void add(InstObject* object, int32_t first, int32_t last);
  // The same for an object whose node the filler carved with it in one
  // piece (room for `capacity` + 1 links, the node's object set): see
  // InstRow.
  void addNode(InstSkipListNode* node, int capacity, int32_t first, int32_t last) {
    if (m_frozen) refuseFrozen();
    if (first < m_minMonad) m_minMonad = first;
    if (last > m_maxMonad) m_maxMonad = last;
    m_skipList.insertNode(first, node, capacity);
  }
  // Counts bytes the Inst holds from now on toward the query's memory; past
  // the bound it throws QueryMemoryError and counts nothing.
  void count(std::size_t bytes) {
    query_memory::charge(bytes);
    m_countedBytes += bytes;
  }
  // Called by the filler after its last add.
  void freeze();
  // Freezing a frozen Inst leaves it as it is (its lookup finger too).
  void setFrozen(bool frozen);
  bool isFrozen() const { return m_frozen; }
  // Marks an Inst whose holder an object block keeps for reuse: whoever
  // else receives that holder must not delete it.
  void setCached(bool cached) { m_cached = cached; }
  bool isCached() const { return m_cached; }

  // The single range from the smallest first to the largest last monad
  // given to add, or empty.
  void getMonads(FastSetOfMonads& out) const;
  // first .. last of every object (a set-form object's whole span).
  void getAllObjectsMonads(FastSetOfMonads& out) const;
  // out stands on the first object starting at the monad, else at the end;
  // read the objects with InstIterator::next while they start there.
  void findObjectsStartingAt(int32_t monad, InstIterator& out) const {
    out = InstIterator(&m_skipList, lowerBound(monad));
    if (out.currentFirstMonad() != monad) out = end();
  }
  // The object with this first monad and id_d, or null.
  InstObject* findObject(int32_t first, int32_t id_d) const;
  // The first node, in list order, whose object does not start below the
  // monad; the end node when there is none.
  InstSkipListNode* lowerBound(int32_t monad) const {
    if (!m_frozen) return m_skipList.lowerBound(monad);
    // The matcher looks up ascending monads, mostly a few objects apart:
    // walk on from the finger on level 0, a few nodes at most.
    const int kWalk = 8;
    InstSkipListNode* const end = m_skipList.getEnd();
    InstSkipListNode* x = m_finger;
    if (x == m_skipList.getHeader() || x->m_object->getFirst() < monad) {
      InstSkipListNode* n = x->next(0);
      for (int steps = 0; n != end && n->m_object->getFirst() < monad && steps < kWalk; ++steps) {
        x = n;
        n = x->next(0);
      }
      if (n == end || n->m_object->getFirst() >= monad) {
        m_finger = x;
        return n;
      }
    }
    // A long walk, or a monad behind the finger: from the top.
    return m_skipList.lowerBound(monad, m_finger);
  }

  // The end position: the stored one once frozen.
  InstIterator end() const {
    if (m_frozen) return m_endIterator;
    return InstIterator(&m_skipList, m_skipList.getEnd());
  }
  InstIterator begin() const { return InstIterator(&m_skipList); }

  const std::vector<std::string>& getFeatureNames() const { return m_featureNames; }
  int32_t getMinMonad() const { return m_minMonad; }
  int32_t getMaxMonad() const { return m_maxMonad; }
  InstSkipList& getSkipList() { return m_skipList; }
  const InstSkipList& getSkipList() const { return m_skipList; }
  // Where the filler carves objects and value arrays.
  Arena* getArena() const { return m_skipList.getArena(); }

 private:
  // Throws the refusal of add on a frozen Inst.
  [[noreturn]] static void refuseFrozen();

  std::vector<std::string> m_featureNames;
  InstSkipList m_skipList;
  bool m_cached;
  int32_t m_minMonad;
  int32_t m_maxMonad;
  bool m_frozen;
  InstIterator m_endIterator;
  // Where the last lookup of a frozen Inst ended: the last node starting
  // below the monad looked up (the header at first). The matcher looks up
  // ascending monads, mostly a few objects apart, so a lookup first walks on
  // from there and descends the skip list from its top only when that walk
  // is long or the monad lies behind.
  mutable InstSkipListNode* m_finger = nullptr;
  // What count was given, given back when the Inst goes.
  std::size_t m_countedBytes = 0;
};

class SetOfMonadsWithInst : public SetOfMonads {
 public:
  explicit SetOfMonadsWithInst(const std::vector<std::string>& featureNames);
  explicit SetOfMonadsWithInst(const std::list<std::string>& featureNames);
  // The names are the features' human-readable names, in order.
  explicit SetOfMonadsWithInst(const std::list<FeatureInfo>& features);
  // Shares the other holder's Inst without owning it; the range is left
  // for the user to set.
  explicit SetOfMonadsWithInst(const SetOfMonadsWithInst& other);
  ~SetOfMonadsWithInst();

  SetOfMonadsWithInst& operator=(const SetOfMonadsWithInst&) = delete;

  // The first object, in list order, that starts at or after range first
  // and ends at or before range last; the end when there is none.
  void firstObjectInRange(InstIterator& out) const;
  // Moves to the next object with a larger first monad; to the end once
  // that monad lies after range last.
  void skipPastRangeEnd(InstIterator& it) const;

  int32_t getRangeFirst() const { return m_rangeFirst; }
  int32_t getRangeLast() const { return m_rangeLast; }
  void setRange(int32_t first, int32_t last) {
    m_rangeFirst = first;
    m_rangeLast = last;
  }
  Inst* getInst() const { return m_inst; }
  bool ownsInst() const { return m_ownsInst; }

 private:
  int32_t m_rangeFirst;
  int32_t m_rangeLast;
  Inst* m_inst;
  bool m_ownsInst;
};

#endif  // INST_H
