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

class Arena;
class InstIterator;
class InstObject;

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
  void insertNode(int32_t first, InstSkipListNode* node, int capacity);
  // The next level from the generator: the number of 0 bits before the
  // first 1 bit, capped at kMaxLevel.
  int randomLevel();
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
  int takeLevel(int capacity);
  // Links the node of that level in; its object is set.
  void link(int32_t first, InstSkipListNode* node, int level);
  void stepGenerator();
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

  bool hasNext() const;
  // The object under the iterator; moves on.
  InstObject* next();
  // The object under the iterator (the sentinel at the end).
  InstObject* current() const;
  // 2147483647 at the end.
  int32_t currentFirstMonad() const;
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
  const InstSkipList* m_pMotherSkipList;
  InstSkipListNode* m_current;
};

#endif  // INST_SKIPLIST_H
