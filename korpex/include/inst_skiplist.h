// The ordered store behind an Inst: a skip list keyed by (first monad, id_d)
// whose nodes are carved from one arena, and the iterator that walks it.
//
// The matcher walks the objects in ascending order of first monad many
// times and jumps to the objects starting at a monad; a skip list gives
// both cheaply, and carving every node from one arena lets the whole store
// go at once. The level generator is a fixed linear congruential generator
// consumed bit by bit, so every store draws the same level sequence.
#ifndef INST_SKIPLIST_H
#define INST_SKIPLIST_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "inst_object.h"

class Arena;
class InstIterator;

// A node is its object pointer followed directly (in the same arena piece)
// by its forward links; a node of level k has k + 1 links.
struct InstSkipListNode {
  InstObject* m_object;

  InstSkipListNode** links() {
    return reinterpret_cast<InstSkipListNode**>(this + 1);
  }
  InstSkipListNode* next(int level) { return links()[level]; }
};

class InstSkipList {
 public:
  static const int kMaxLevel = 17;
  static const int kArenaChunkSize = 524288;

  InstSkipList();
  // Runs every object's destructor, then frees the arena with all nodes,
  // objects and value arrays carved from it.
  ~InstSkipList();

  InstSkipList(const InstSkipList&) = delete;
  InstSkipList& operator=(const InstSkipList&) = delete;

  // Places the object before the first object whose (first monad, id_d) is
  // not smaller; among equal keys the newest comes first. No duplicate check.
  void insert(int32_t first, InstObject* object);
  // The same for a node the caller carved from the arena with room for
  // `capacity` + 1 links (see reserveLevel) and whose object is set.
  void insertNode(int32_t first, InstSkipListNode* node, int capacity) {
    link(first, node, takeLevel(capacity));
  }
  // The next level from the generator: the number of 0 bits before the
  // first 1 bit, capped at kMaxLevel.
  int randomLevel() {
    // Counts the 0 bits below the lowest 1 bit of what is left of the
    // supply and consumes them and that 1 bit, as reading bit by bit would;
    // a supply that runs out on the way is replaced and counting goes on.
    int counter = 0;
    for (;;) {
      const uint32_t left = static_cast<uint32_t>(m_randomBits) & ((1u << m_bitsLeft) - 1u);
      if (left == 0) {
        counter += m_bitsLeft;
        stepGenerator();
        m_bitsLeft = 30;
        continue;
      }
      const int zeros = __builtin_ctz(left);
      counter += zeros;
      m_bitsLeft -= zeros + 1;
      if (m_bitsLeft == 0) {
        stepGenerator();
        m_bitsLeft = 30;
      } else {
        m_randomBits >>= zeros + 1;  // sign-preserving, as one bit at a time
      }
      return counter > kMaxLevel ? kMaxLevel : counter;
    }
  }
  // The level the next insert will draw, drawn now and kept for it, so that
  // a filler can carve a row's node together with its object and values.
  // The levels given to inserted nodes are the same sequence as without.
  int reserveLevel() {
    if (m_reservedLevel < 0) m_reservedLevel = randomLevel();
    return m_reservedLevel;
  }
  // The bytes of a node of the level.
  static size_t nodeSize(int level) {
    return sizeof(InstSkipListNode) + (level + 1) * sizeof(InstSkipListNode*);
  }

  // The first node whose object starts at or after the monad, else the end.
  InstSkipListNode* lowerBound(int32_t monad) const;
  // The same; before receives the node in front of it on level 0 (the
  // header when it is the first).
  InstSkipListNode* lowerBound(int32_t monad, InstSkipListNode*& before) const;
  // lo stands on the first object starting at the monad and hi just after
  // the last one; false (and both at the end) when none starts there.
  bool equalRange(int32_t monad, InstIterator& lo, InstIterator& hi) const;
  // Whether an object starting at the monad has this id_d.
  bool findObject(int32_t monad, int32_t id_d) const;
  // The object starting at the monad with this id_d (the newest such), or null.
  InstObject* getObject(int32_t monad, int32_t id_d) const;
  // Runs every object's destructor (their memory stays in the arena) and
  // empties the list.
  void clear();

  InstSkipListNode* getHeader() const { return m_header; }
  InstSkipListNode* getEnd() const { return m_end; }
  // The last node in list order; the header when the list is empty.
  InstSkipListNode* getLast() const { return m_tail[0]; }
  int getLevel() const { return m_level; }
  Arena* getArena() const { return m_arena.get(); }

 private:
  InstSkipListNode* newNode(int level, InstObject* object);
  // The reserved level, or a new draw; clamped to the node's room and to
  // one above the list's level (link raises the list's level to it).
  int takeLevel(int capacity) {
    int level = m_reservedLevel >= 0 ? m_reservedLevel : randomLevel();
    m_reservedLevel = -1;
    if (level > capacity) level = capacity;
    return level > m_level + 1 ? m_level + 1 : level;
  }
  // Links the node of that level in; its object is set.
  void link(int32_t first, InstSkipListNode* node, int level) {
    if (m_tail[0] != m_header && !keyBelow(m_tail[0]->m_object, first, node->m_object->getID_D())) {
      linkSearching(first, node, level);
      return;
    }
    // Above every key so far: the predecessors are the tails. Levels above
    // the list's level are empty, so their tail is the header.
    if (level > m_level) m_level = level;
    for (int k = 0; k <= level; ++k) {
      node->links()[k] = m_end;
      m_tail[k]->links()[k] = node;
      m_tail[k] = node;
    }
    // The shortcut of the next search starts afresh.
    m_last = nullptr;
  }
  // Key order: first monad, then id_d.
  static bool keyBelow(const InstObject* o, int32_t first, int32_t id_d) {
    return o->getFirst() < first || (o->getFirst() == first && o->getID_D() < id_d);
  }
  // link for a key not above every key so far.
  void linkSearching(int32_t first, InstSkipListNode* node, int level);
  void stepGenerator() {
    m_generatorState = m_generatorState * 1103515245u + 12345u;
    m_randomBits = static_cast<int32_t>(static_cast<uint32_t>(m_generatorState));
  }
  // Fills update[0..m_level] with the last node of each level whose key is
  // below (first, id_d).
  void findPredecessors(int32_t first, int32_t id_d, InstSkipListNode** update) const;

  int32_t m_level;
  InstSkipListNode* m_end;
  InstSkipListNode* m_header;
  int32_t m_bitsLeft;
  int32_t m_randomBits;
  uint64_t m_generatorState;
  // A level drawn ahead by reserveLevel for the next insert, or -1.
  int m_reservedLevel = -1;
  std::unique_ptr<Arena> m_arena;
  // The end node's object, above every monad; allocated on its own.
  std::unique_ptr<InstObject> m_sentinel;
  // The node inserted last, its level and its predecessors on every level:
  // readers deliver their rows mostly in key order, and an insert at or
  // after the last one starts its search there instead of at the header.
  InstSkipListNode* m_last = nullptr;
  int m_lastLevel = 0;
  InstSkipListNode* m_lastUpdate[kMaxLevel + 1];
  // The last node of every level (the header while a level is empty): an
  // object whose key lies above every key so far is linked in behind them
  // without a search.
  InstSkipListNode* m_tail[kMaxLevel + 1];
};

class InstIterator {
 public:
  InstIterator() : m_pMotherSkipList(nullptr), m_current(nullptr) {}
  // At the first object of the list.
  explicit InstIterator(const InstSkipList* list);
  InstIterator(const InstSkipList* list, InstSkipListNode* node)
      : m_pMotherSkipList(list), m_current(node) {}

  bool hasNext() const {
    if (m_pMotherSkipList == nullptr) noList("m_pMotherSkipList is 0");
    return m_current != m_pMotherSkipList->getEnd();
  }
  // The object under the iterator; moves on.
  InstObject* next() {
    if (!hasNext()) atEnd("hasNext() is false");
    InstObject* result = m_current->m_object;
    m_current = m_current->next(0);
    return result;
  }
  // The object under the iterator (the sentinel at the end).
  InstObject* current() const {
    if (m_pMotherSkipList == nullptr) noList("mother skip list is 0");
    return m_current->m_object;
  }
  // 2147483647 at the end.
  int32_t currentFirstMonad() const { return current()->getFirst(); }
  // Moves past every object starting at or before the current first monad
  // and returns the first monad reached, or 0 at the end.
  int32_t nextFirstMonad();

  const InstSkipList* getMotherSkipList() const { return m_pMotherSkipList; }
  InstSkipListNode* getCurrentNode() const { return m_current; }
  bool operator==(const InstIterator& other) const {
    return m_pMotherSkipList == other.m_pMotherSkipList &&
           m_current == other.m_current;
  }
  bool operator!=(const InstIterator& other) const { return !(*this == other); }

 private:
  // The iterator's refusals, thrown out of line.
  [[noreturn]] static void noList(const char* text);
  [[noreturn]] static void atEnd(const char* text);

  const InstSkipList* m_pMotherSkipList;
  InstSkipListNode* m_current;
};

#endif  // INST_SKIPLIST_H
