// The engine's doubly linked lists: ParserList<T> with IntegerList (signed
// 64-bit integers) and StringList (byte strings).
//
// A node owns its predecessor (m_pPrev), and a list owns its nodes through
// its last node, so the MQL parser can build a list as a bare chain held by
// its last node and free it by deleting that node. Destruction walks the
// chain in a loop: stack use does not grow with the length of the list.
#ifndef STRING_LIST_H
#define STRING_LIST_H

#include <sstream>
#include <string>
#include <utility>

#include "korpex_exception.h"
#include "whole_text.h"

template <typename T>
class ParserListNode {
 public:
  explicit ParserListNode(const T& value, ParserListNode* prev = nullptr)
      : m_value(value), m_pNext(nullptr), m_pPrev(prev) {}
  ParserListNode(const ParserListNode&) = delete;
  ParserListNode& operator=(const ParserListNode&) = delete;

  // Frees every node before this one, iteratively.
  virtual ~ParserListNode() {
    ParserListNode* p = m_pPrev;
    while (p != nullptr) {
      ParserListNode* before = p->m_pPrev;
      p->m_pPrev = nullptr;  // so its own destructor frees nothing more
      delete p;
      p = before;
    }
  }

  T m_value;
  ParserListNode* m_pNext;
  ParserListNode* m_pPrev;
};

template <typename T>
class ParserListConstIterator;

template <typename T>
class ParserList {
 public:
  ParserList() : m_pTail(nullptr), m_pHead(nullptr) {}

  // Reads the stored form of an integer list, " 1 2 3 ". Every integer read
  // is appended, the last one too when no blank follows it ("5" is the list
  // 5); reading stops at the first token that is no integer. Only
  // ParserList<long> offers this.
  ParserList(const std::string& text, const std::string& delimiter);

  ParserList(const ParserList& other) : ParserList() { appendAll(other); }
  ParserList& operator=(const ParserList& other) {
    if (this != &other) {
      ParserList copy(other);
      std::swap(m_pTail, copy.m_pTail);
      std::swap(m_pHead, copy.m_pHead);
    }
    return *this;
  }

  virtual ~ParserList() { delete m_pTail; }

  void append(const T& value) {
    ParserListNode<T>* node = new ParserListNode<T>(value);
    if (m_pHead == nullptr) {
      m_pHead = node;
      m_pTail = node;
    } else {
      m_pTail->m_pNext = node;
      node->m_pPrev = m_pTail;
      m_pTail = node;
    }
  }

  // Appends copies of the values of a parser chain, first node first. The
  // chain stays with the caller.
  void appendFromParserNodes(const ParserListNode<T>* last) {
    const ParserListNode<T>* first = last;
    while (first != nullptr && first->m_pPrev != nullptr) first = first->m_pPrev;
    for (const ParserListNode<T>* p = first; p != nullptr; p = p->m_pNext) {
      append(p->m_value);
      if (p == last) break;
    }
  }

  bool isEmpty() const { return m_pHead == nullptr; }

  // Every element preceded by the separator, and the separator once more
  // at the end: [1, 2, 3] with " " gives " 1 2 3 ". Empty list: "".
  std::string joinToString(const std::string& separator) const {
    if (m_pHead == nullptr) return std::string();
    std::ostringstream out;
    for (const ParserListNode<T>* p = m_pHead; p != nullptr; p = p->m_pNext) {
      out << separator << p->m_value;
    }
    out << separator;
    return wholeText(out);
  }

  ParserListConstIterator<T> const_iterator() const {
    return ParserListConstIterator<T>(this);
  }

 protected:
  void appendAll(const ParserList& other) {
    for (const ParserListNode<T>* p = other.m_pHead; p != nullptr; p = p->m_pNext) {
      append(p->m_value);
    }
  }

 private:
  friend class ParserListConstIterator<T>;

  ParserListNode<T>* m_pTail;
  ParserListNode<T>* m_pHead;
};

template <>
inline ParserList<long>::ParserList(const std::string& text, const std::string& delimiter)
    : ParserList() {
  if (delimiter != " ") {
    KORPEX_THROW(KorpexException, "delimiter is not ' '");
  }
  std::istringstream in(text);
  long value;
  while (in >> value) append(value);
}

template <typename T>
class ParserListConstIterator {
 public:
  explicit ParserListConstIterator(const ParserList<T>* list)
      : m_current(list->m_pHead), m_pList(list) {}
  virtual ~ParserListConstIterator() {}

  bool hasNext() const { return m_current != nullptr; }

  // The value under the iterator; then moves on.
  T next() {
    if (m_current == nullptr) {
      KORPEX_THROW(KorpexException, "m_current is 0");
    }
    const ParserListNode<T>* node = m_current;
    m_current = m_current->m_pNext;
    return node->m_value;
  }

 private:
  const ParserListNode<T>* m_current;
  const ParserList<T>* m_pList;
};

class IntegerList : public ParserList<long> {
 public:
  using ParserList<long>::ParserList;
};

class StringList : public ParserList<std::string> {
 public:
  using ParserList<std::string>::ParserList;
};

typedef ParserListConstIterator<long> IntegerListConstIterator;
typedef ParserListConstIterator<std::string> StringListConstIterator;

// A new list with every value of the source in order; the caller owns it.
inline IntegerList* copyIntegerList(const IntegerList* source) {
  return new IntegerList(*source);
}
inline StringList* copyStringList(const StringList* source) {
  return new StringList(*source);
}

#endif  // STRING_LIST_H
