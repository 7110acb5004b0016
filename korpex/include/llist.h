// LVlist: the engine's singly linked list template.
//
// Built for appending at the end and walking from the start: it keeps the
// first and the last node and nothing else (no element count). The list owns
// its nodes; copying a list copies every node.
//
// Positions are iterators over the list. LVlistIterator is a mutable position
// (what erase() takes and returns); LVlistConstIterator a read-only walk.
// Both offer hasNext(), next() (the element under the position, then move on)
// and current() (the element, without moving).
#ifndef LLIST_H
#define LLIST_H

#include <type_traits>
#include <utility>

#include "free_list.h"
#include "korpex_exception.h"

template <class T>
class LVlist;
template <class T>
class LVlistIterator;
template <class T>
class LVlistConstIterator;

// Whether the nodes of lists of T count toward the memory of the query
// being matched (query_memory.h). The matcher's lists say so where their
// element types are declared, before any list of them is used.
template <class T>
struct CountsAsQueryMemory : std::false_type {};

template <class T>
class LVlistNode : public Pooled<LVlistNode<T>, CountsAsQueryMemory<T>::value> {
 public:
  explicit LVlistNode(const T& value) : m_pNext(nullptr), m_value(value) {}

  LVlistNode* next() const { return m_pNext; }
  T& value() { return m_value; }
  const T& value() const { return m_value; }

 private:
  friend class LVlist<T>;
  LVlistNode* m_pNext;
  T m_value;
};

template <class T>
class LVlist {
 public:
  LVlist() : m_pRoot(nullptr), m_pTail(nullptr) {}
  LVlist(const LVlist& other) : LVlist() { appendCopies(other); }
  LVlist(LVlist&& other) noexcept : m_pRoot(other.m_pRoot), m_pTail(other.m_pTail) {
    other.m_pRoot = other.m_pTail = nullptr;
  }
  LVlist& operator=(const LVlist& other) {
    if (this != &other) {
      LVlist copy(other);
      swap(copy);
    }
    return *this;
  }
  LVlist& operator=(LVlist&& other) noexcept {
    if (this != &other) {
      clear();
      swap(other);
    }
    return *this;
  }
  ~LVlist() { clear(); }

  void swap(LVlist& other) noexcept {
    std::swap(m_pRoot, other.m_pRoot);
    std::swap(m_pTail, other.m_pTail);
  }

  bool isEmpty() const { return m_pRoot == nullptr; }

  // The first and the last element; both throw on an empty list.
  T& first() { return front(); }
  const T& first() const { return front(); }
  T& last() { return back(); }
  const T& last() const { return back(); }

  T& front() {
    if (m_pRoot == nullptr) KORPEX_THROW(KorpexException, "m_pRoot is 0");
    return m_pRoot->m_value;
  }
  const T& front() const { return const_cast<LVlist*>(this)->front(); }
  T& back() {
    if (m_pTail == nullptr) KORPEX_THROW(KorpexException, "m_pTail is 0");
    return m_pTail->m_value;
  }
  const T& back() const { return const_cast<LVlist*>(this)->back(); }

  LVlistNode<T>* root() { return m_pRoot; }
  const LVlistNode<T>* root() const { return m_pRoot; }
  LVlistNode<T>* tail() { return m_pTail; }
  const LVlistNode<T>* tail() const { return m_pTail; }

  void push_back(const T& value) {
    LVlistNode<T>* node = new LVlistNode<T>(value);
    if (m_pTail == nullptr) {
      m_pRoot = node;
    } else {
      m_pTail->m_pNext = node;
    }
    m_pTail = node;
  }

  // Links a copy of the value in before `pos`. The predecessor is found by
  // walking from the start. A null `pos` (past the end) appends.
  void insertBefore(LVlistNode<T>* pos, const T& value) {
    if (pos == nullptr) {
      push_back(value);
      return;
    }
    LVlistNode<T>* node = new LVlistNode<T>(value);
    node->m_pNext = pos;
    if (pos == m_pRoot) {
      m_pRoot = node;
      return;
    }
    LVlistNode<T>* prev = m_pRoot;
    while (prev != nullptr && prev->m_pNext != pos) prev = prev->m_pNext;
    if (prev == nullptr) {
      delete node;
      KORPEX_THROW(KorpexException, "node to insert before is not in the list");
    }
    prev->m_pNext = node;
  }

  // Links a copy of the value in right after `pos` (which must be a node of
  // this list); constant time.
  void insertAfter(LVlistNode<T>* pos, const T& value) {
    LVlistNode<T>* node = new LVlistNode<T>(value);
    node->m_pNext = pos->m_pNext;
    pos->m_pNext = node;
    if (m_pTail == pos) m_pTail = node;
  }

  // Unlinks and frees the node right after `pos` (a node of this list that
  // has one); constant time.
  void eraseAfter(LVlistNode<T>* pos) {
    LVlistNode<T>* node = pos->m_pNext;
    pos->m_pNext = node->m_pNext;
    if (m_pTail == node) m_pTail = pos;
    delete node;
  }

  // Moves every node of `other` to the end of this list in constant time;
  // `other` is left empty.
  void splice(LVlist& other) {
    if (&other == this || other.m_pRoot == nullptr) return;
    if (m_pTail == nullptr) {
      m_pRoot = other.m_pRoot;
    } else {
      m_pTail->m_pNext = other.m_pRoot;
    }
    m_pTail = other.m_pTail;
    other.m_pRoot = other.m_pTail = nullptr;
  }

  void clear() {
    LVlistNode<T>* node = m_pRoot;
    while (node != nullptr) {
      LVlistNode<T>* next = node->m_pNext;
      delete node;
      node = next;
    }
    m_pRoot = m_pTail = nullptr;
  }

  // Unlinks and frees the node under `pos`; returns a position on the node
  // that followed it (past the end when it was the last).
  LVlistIterator<T> erase(LVlistIterator<T> pos);

  LVlistIterator<T> iterator() { return LVlistIterator<T>(this); }
  LVlistConstIterator<T> constIterator() const { return LVlistConstIterator<T>(this); }

 private:
  void appendCopies(const LVlist& other) {
    for (const LVlistNode<T>* n = other.m_pRoot; n != nullptr; n = n->m_pNext) push_back(n->m_value);
  }

  LVlistNode<T>* m_pRoot;
  LVlistNode<T>* m_pTail;
};

// A mutable position in a list. A null list gives a position with nothing to
// visit. It remembers the node before the current one, so that erasing while
// walking forward costs constant time. A position stays valid across inserts
// and across erasing through itself; erasing through another position
// invalidates it.
template <class T>
class LVlistIterator {
 public:
  LVlistIterator() : m_pMotherList(nullptr), m_pCurrent(nullptr), m_pPrevious(nullptr) {}
  explicit LVlistIterator(LVlist<T>* list)
      : m_pMotherList(list), m_pCurrent(list ? list->root() : nullptr), m_pPrevious(nullptr) {}

  bool hasNext() const { return m_pMotherList != nullptr && m_pCurrent != nullptr; }

  T& next() {
    if (!hasNext()) KORPEX_THROW(KorpexException, "hasNext() is false");
    T& value = m_pCurrent->value();
    m_pPrevious = m_pCurrent;
    m_pCurrent = m_pCurrent->next();
    return value;
  }

  T& current() {
    if (m_pMotherList == nullptr) KORPEX_THROW(KorpexException, "m_pMotherList is 0, i.e., not set");
    if (m_pCurrent == nullptr) KORPEX_THROW(KorpexException, "hasNext() is false");
    return m_pCurrent->value();
  }

  LVlistNode<T>* currentNode() const { return m_pCurrent; }
  LVlist<T>* motherList() const { return m_pMotherList; }

 private:
  friend class LVlist<T>;
  LVlistIterator(LVlist<T>* list, LVlistNode<T>* current, LVlistNode<T>* previous)
      : m_pMotherList(list), m_pCurrent(current), m_pPrevious(previous) {}

  LVlist<T>* m_pMotherList;
  LVlistNode<T>* m_pCurrent;
  LVlistNode<T>* m_pPrevious;  // a hint only; checked before use
};

// A read-only walk over a list; a null list walks nothing.
template <class T>
class LVlistConstIterator {
 public:
  LVlistConstIterator() : m_pMotherList(nullptr), m_pCurrent(nullptr) {}
  explicit LVlistConstIterator(const LVlist<T>* list)
      : m_pMotherList(list), m_pCurrent(list ? list->root() : nullptr) {}

  bool hasNext() const { return m_pMotherList != nullptr && m_pCurrent != nullptr; }

  const T& next() {
    if (!hasNext()) KORPEX_THROW(KorpexException, "hasNext() is false");
    const T& value = m_pCurrent->value();
    m_pCurrent = m_pCurrent->next();
    return value;
  }

  const T& current() const {
    if (m_pMotherList == nullptr) KORPEX_THROW(KorpexException, "m_pMotherList is 0, i.e., not set");
    if (m_pCurrent == nullptr) KORPEX_THROW(KorpexException, "hasNext() is false");
    return m_pCurrent->value();
  }

  const LVlistNode<T>* currentNode() const { return m_pCurrent; }

 private:
  const LVlist<T>* m_pMotherList;
  const LVlistNode<T>* m_pCurrent;
};

template <class T>
LVlistIterator<T> LVlist<T>::erase(LVlistIterator<T> pos) {
  if (m_pRoot == nullptr) KORPEX_THROW(KorpexException, "length == 0");
  LVlistNode<T>* node = pos.m_pCurrent;
  if (node == nullptr) KORPEX_THROW(KorpexException, "no node to remove");

  LVlistNode<T>* prev = nullptr;
  if (node != m_pRoot) {
    prev = pos.m_pPrevious;
    if (prev == nullptr || prev->m_pNext != node) {
      prev = m_pRoot;
      while (prev != nullptr && prev->m_pNext != node) prev = prev->m_pNext;
      if (prev == nullptr) KORPEX_THROW(KorpexException, "no node to remove");
    }
  }

  LVlistNode<T>* following = node->m_pNext;
  if (prev == nullptr) {
    m_pRoot = following;
  } else {
    prev->m_pNext = following;
  }
  if (m_pTail == node) m_pTail = prev;
  delete node;
  return LVlistIterator<T>(this, following, prev);
}

#endif  // LLIST_H
