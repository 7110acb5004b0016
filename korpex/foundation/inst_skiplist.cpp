#include "inst_skiplist.h"

#include <new>

#include "arena.h"
#include "inst_object.h"
#include "korpex_exception.h"

namespace {

const uint64_t kGeneratorSeed = 278081371u;
const int32_t kAboveEveryMonad = 2147483647;

}  // namespace

InstSkipList::InstSkipList()
    : m_level(0),
      m_end(nullptr),
      m_header(nullptr),
      m_bitsLeft(0),
      m_randomBits(0),
      m_generatorState(kGeneratorSeed),
      m_arena(new Arena(kArenaChunkSize)),
      m_sentinel(new InstObject(0, kAboveEveryMonad, kAboveEveryMonad, nullptr, 0)) {
  m_end = newNode(0, m_sentinel.get());
  m_end->links()[0] = nullptr;
  // The first supply holds only 10 bits; later ones hold 30.
  stepGenerator();
  m_bitsLeft = 10;
  m_header = newNode(kMaxLevel, nullptr);
  for (int k = 0; k <= kMaxLevel; ++k) {
    m_header->links()[k] = m_end;
    m_tail[k] = m_header;
  }
}

InstSkipList::~InstSkipList() { clear(); }

InstSkipListNode* InstSkipList::newNode(int level, InstObject* object) {
  // Object pointer and links are all pointers, so the piece's size stays a
  // multiple of 8 and every piece carved after it stays aligned. The links
  // are left for the caller, who sets every one of them.
  InstSkipListNode* node = new (m_arena->allocate(nodeSize(level))) InstSkipListNode;
  node->m_object = object;
  return node;
}

void InstSkipList::findPredecessors(int32_t first, int32_t id_d,
                                    InstSkipListNode** update) const {
  const bool sameKey = m_last != nullptr && m_last->m_object->getFirst() == first &&
                       m_last->m_object->getID_D() == id_d;
  if (sameKey) {
    // The new object goes just before the last one, the first of its key.
    for (int k = m_level; k >= 0; --k) update[k] = m_lastUpdate[k];
    return;
  }
  const bool afterLast = m_last != nullptr && keyBelow(m_last->m_object, first, id_d);
  if (afterLast) {
    // Rows in key order: on every level the new key belongs right after the
    // last node (on its levels) or its predecessor, with nothing between.
    bool adjacent = true;
    for (int k = 0; k <= m_level && adjacent; ++k) {
      InstSkipListNode* s = k <= m_lastLevel ? m_last : m_lastUpdate[k];
      InstSkipListNode* n = s->next(k);
      adjacent = n == m_end || !keyBelow(n->m_object, first, id_d);
      update[k] = s;
    }
    if (adjacent) return;
  }
  InstSkipListNode* x = m_header;
  for (int k = m_level; k >= 0; --k) {
    if (afterLast) {
      // Every node here lies below the new key; start from the one furthest
      // right: the last node (on its levels), its predecessor, or where the
      // level above ended.
      InstSkipListNode* s = k <= m_lastLevel ? m_last : m_lastUpdate[k];
      if (s != m_header &&
          (x == m_header ||
           keyBelow(x->m_object, s->m_object->getFirst(), s->m_object->getID_D()))) {
        x = s;
      }
    }
    // The end node is tested by identity too: the sentinel's key alone would
    // not stop a key at the very top of the monad range.
    for (InstSkipListNode* n = x->next(k); n != m_end && keyBelow(n->m_object, first, id_d);
         n = x->next(k)) {
      x = n;
    }
    update[k] = x;
  }
}

void InstSkipList::insert(int32_t first, InstObject* object) {
  // The level is drawn before the node is carved; the list's level is raised
  // at most by one, so the new top level's predecessor is the header.
  const int level = takeLevel(kMaxLevel);
  link(first, newNode(level, object), level);
}

void InstSkipList::linkSearching(int32_t first, InstSkipListNode* node, int level) {
  const int32_t id_d = node->m_object->getID_D();
  InstSkipListNode* update[kMaxLevel + 1];
  findPredecessors(first, id_d, update);
  if (level > m_level) {
    // A level raised by this insert is empty: its predecessor is the header.
    m_level = level;
    update[level] = m_header;
  }
  for (int k = level; k >= 0; --k) {
    node->links()[k] = update[k]->next(k);
    update[k]->links()[k] = node;
    if (node->links()[k] == m_end) m_tail[k] = node;
  }
  m_last = node;
  m_lastLevel = level;
  for (int k = m_level; k >= 0; --k) m_lastUpdate[k] = update[k];
}

InstSkipListNode* InstSkipList::lowerBound(int32_t monad) const {
  InstSkipListNode* before = nullptr;
  return lowerBound(monad, before);
}

InstSkipListNode* InstSkipList::lowerBound(int32_t monad, InstSkipListNode*& before) const {
  InstSkipListNode* x = m_header;
  for (int k = m_level; k >= 0; --k) {
    for (InstSkipListNode* n = x->next(k); n != m_end && n->m_object->getFirst() < monad;
         n = x->next(k)) {
      x = n;
    }
  }
  before = x;
  return x->next(0);
}

bool InstSkipList::equalRange(int32_t monad, InstIterator& lo, InstIterator& hi) const {
  InstSkipListNode* node = lowerBound(monad);
  lo = InstIterator(this, node);
  if (node == m_end || node->m_object->getFirst() != monad) {
    lo = InstIterator(this, m_end);
    hi = InstIterator(this, m_end);
    return false;
  }
  while (node != m_end && node->m_object->getFirst() == monad) node = node->next(0);
  hi = InstIterator(this, node);
  return true;
}

bool InstSkipList::findObject(int32_t monad, int32_t id_d) const {
  return getObject(monad, id_d) != nullptr;
}

InstObject* InstSkipList::getObject(int32_t monad, int32_t id_d) const {
  for (InstSkipListNode* n = lowerBound(monad); n != m_end && n->m_object->getFirst() == monad;
       n = n->next(0)) {
    if (n->m_object->getID_D() == id_d) return n->m_object;
  }
  return nullptr;
}

void InstSkipList::clear() {
  for (InstSkipListNode* n = m_header->next(0); n != m_end; n = n->next(0)) {
    n->m_object->~InstObject();
  }
  for (int k = 0; k <= kMaxLevel; ++k) {
    m_header->links()[k] = m_end;
    m_tail[k] = m_header;
  }
  m_level = 0;
  m_last = nullptr;
}

InstIterator::InstIterator(const InstSkipList* list)
    : m_pMotherSkipList(list), m_current(list->getHeader()->next(0)) {}

void InstIterator::noList(const char* text) { KORPEX_THROW(KorpexException, text); }

void InstIterator::atEnd(const char* text) { KORPEX_THROW(KorpexException, text); }

int32_t InstIterator::nextFirstMonad() {
  if (m_pMotherSkipList == nullptr) noList("mother skip list is 0");
  InstSkipListNode* end = m_pMotherSkipList->getEnd();
  if (m_current == end) atEnd("iter is at end");
  const int32_t from = m_current->m_object->getFirst();
  while (m_current != end && m_current->m_object->getFirst() <= from) {
    m_current = m_current->next(0);
  }
  return m_current == end ? 0 : m_current->m_object->getFirst();
}
