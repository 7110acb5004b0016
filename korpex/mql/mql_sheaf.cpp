// Straws, lists of straws and sheaves: ownership, copying and combining.
#include "mql_sheaf.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "korpex_exception.h"
#include "mql_flat_sheaf.h"
#include "mql_object_block_base.h"
#include "sheaf_tree.h"

// ---- Straw ----

Straw::Straw() : m_last(0) {}

// Delegates, so that the destructor frees a copy that fails half-way.
Straw::Straw(const Straw& other) : Straw() {
  m_last = other.m_last;
  // The copy gets entries of its own, because each straw's destructor deletes the entries it
  // holds.
  SheafTree::copyEntries(other, *this);
}

// Copies first and swaps afterwards, so a copy that throws leaves this straw unchanged. The old
// entries end up in the local copy and are deleted with it.
Straw& Straw::operator=(const Straw& other) {
  if (this != &other) {
    Straw copy(other);
    m_entries.swap(copy.m_entries);
    m_last = copy.m_last;
  }
  return *this;
}

// The list holds plain pointers, so the straw must delete the entries itself.
Straw::~Straw() {
  for (LVlistNode<MatchedObject*>* n = m_entries.root(); n != nullptr; n = n->next()) {
    delete n->value();
  }
}

// Takes ownership of pMO from the moment of the call: until the list has accepted the pointer, the
// guard deletes the entry if push_back throws.
void Straw::append(MatchedObject* pMO) {
  std::unique_ptr<MatchedObject> entry(pMO);
  m_entries.push_back(pMO);
  entry.release();
  const monad_m last = pMO->getLast();
  // m_last is the highest last monad seen, not that of the newest entry: appending entries that
  // end at 7 and then at 5 leaves it at 7.
  if (last > m_last) m_last = last;
}

// Only the temporary straw is touched while copying, so a failure leaves this one unchanged. With
// a, b in other and c, d here, the splice makes the temporary a, b, c, d and empties this list;
// the swap then brings the whole sequence back.
void Straw::prependCopies(const Straw& other) {
  Straw copies;
  SheafTree::copyEntries(other, copies);
  copies.m_entries.splice(m_entries);
  m_entries.swap(copies.m_entries);
}

// Takes over pOther and moves its entries instead of copying them. After the swap it holds an
// empty list, so deleting it deletes no entry.
void Straw::prependStraw(Straw* pOther) {
  std::unique_ptr<Straw> other(pOther);
  other->m_entries.splice(m_entries);
  m_entries.swap(other->m_entries);
}

// The same move for a straw the caller keeps; other is empty afterwards.
void Straw::prependEntriesOf(Straw& other) {
  other.m_entries.splice(m_entries);
  m_entries.swap(other.m_entries);
}

int64_t Straw::getNoOfMatchedObjects(bool bFocusOnly) const {
  return countObjectsFromObjectType(std::string(), bFocusOnly);
}

// The walk over the tree and the counting are separate: SheafTree visits the entries and the
// counter object gathers the total. The other queries below work the same way with their own
// visitors.
int64_t Straw::countObjectsFromObjectType(const std::string& objectTypeName,
                                          bool bFocusOnly) const {
  EntryCounter counter(objectTypeName, bFocusOnly);
  SheafTree::walkStraw(*this, counter);
  return counter.count();
}

int64_t Straw::getNoOfStraws() const {
  StrawCounter counter;
  SheafTree::walkStraw(*this, counter);
  return counter.count();
}

void Straw::getSOM(SetOfMonads& result, bool bFocusOnly) const {
  SOMCollector collector(result, bFocusOnly);
  SheafTree::walkStraw(*this, collector);
}

void Straw::collectMarks(String2SOMMap& result, bool bSplit) const {
  MarkCollector collector(result, bSplit);
  SheafTree::walkStraw(*this, collector);
}

// Empties this straw. Its entries move to a temporary straw inside a temporary list, because
// flattenStraws works on a list; whatever remains there is freed with the list.
void Straw::flatten(FlatSheaf* pFlatSheaf) {
  std::unique_ptr<Straw> whole(new Straw());
  whole->m_entries.swap(m_entries);
  ListOfStraws list;
  list.append(whole.release());
  SheafTree::flattenStraws(list, pFlatSheaf);
}

// ---- ListOfStraws ----

ListOfStraws::ListOfStraws() {}

ListOfStraws::ListOfStraws(const ListOfStraws& other) : ListOfStraws() {
  SheafTree::copyStraws(other, *this);
}

// Copy and swap as in Straw, so the old straws are disposed of with the local copy.
ListOfStraws& ListOfStraws::operator=(const ListOfStraws& other) {
  if (this != &other) {
    ListOfStraws copy(other);
    m_straws.swap(copy.m_straws);
  }
  return *this;
}

ListOfStraws::~ListOfStraws() { SheafTree::disposeStraws(*this); }

void ListOfStraws::append(Straw* pStraw) {
  std::unique_ptr<Straw> straw(pStraw);
  m_straws.push_back(pStraw);
  straw.release();
}

// Takes over pOther and deletes it once its straws have moved; null adds nothing.
void ListOfStraws::appendList(ListOfStraws* pOther) {
  std::unique_ptr<ListOfStraws> other(pOther);
  if (other) m_straws.splice(other->m_straws);
}

// Copying everything before the splice means that a failure adds no straws, and that a list can be
// appended to itself: A, B becomes A, B and their copies.
void ListOfStraws::appendCopies(const ListOfStraws* pOther) {
  if (pOther == nullptr) return;
  ListOfStraws copies(*pOther);
  m_straws.splice(copies.m_straws);
}

int64_t ListOfStraws::appendRetrieved(ListOfStraws* pOther) {
  return appendFiltered(pOther, false);
}

int64_t ListOfStraws::appendRetrievedOrKept(ListOfStraws* pOther) {
  return appendFiltered(pOther, true);
}

// The source is deleted afterwards, so the entries that stay are moved
// rather than copied; what is left behind goes with the source.
int64_t ListOfStraws::appendFiltered(ListOfStraws* pOther, bool bKeep) {
  std::unique_ptr<ListOfStraws> other(pOther);
  if (!other) return 0;
  int64_t appended = 0;
  for (LVlistNode<Straw*>* n = other->m_straws.root(); n != nullptr; n = n->next()) {
    LVlist<MatchedObject*>& entries = n->value()->m_entries;
    std::unique_ptr<Straw> kept(new Straw());
    LVlistIterator<MatchedObject*> it = entries.iterator();
    while (it.hasNext()) {
      MatchedObject* pMO = it.current();
      // With bKeep false only retrieved entries move; with it true, those kept for references move
      // too. An entry that fails the test stays in the source, and only this path steps the
      // iterator, as erase already yields the next position.
      if (!pMO->isRetrieved() && !(bKeep && pMO->isKeptForReferences())) {
        it.next();
        continue;
      }
      // Out of the source first: append frees the entry should it fail.
      it = entries.erase(it);
      kept->append(pMO);
    }
    // A straw without a passing entry is dropped and not counted: three source straws with 2, 0
    // and 1 passing entries add two straws and return 2.
    if (kept->isEmpty()) continue;
    append(kept.release());
    ++appended;
  }
  return appended;
}

// Moves the straws numbered start up to start + count - 1, counting from zero, and deletes the
// rest with pOther. With four straws, start 2 and count 3, numbers 0 and 1 are passed over, 2 and
// 3 move, and the result is 2.
int64_t ListOfStraws::appendRange(ListOfStraws* pOther, int64_t start, int64_t count) {
  std::unique_ptr<ListOfStraws> other(pOther);
  if (!other) return 0;
  int64_t appended = 0;
  int64_t number = 0;
  LVlistIterator<Straw*> it = other->m_straws.iterator();
  while (it.hasNext() && number < start + count) {
    if (number >= start) {
      // Out of the source first: append frees the straw should it fail.
      Straw* pStraw = it.current();
      it = other->m_straws.erase(it);
      append(pStraw);
      ++appended;
    } else {
      it.next();
    }
    ++number;
  }
  return appended;
}

void ListOfStraws::prependCopiesToAll(const Straw& prefix) {
  // An empty list gains the prefix as its only straw, so the prefix is not lost.
  if (m_straws.isEmpty()) {
    append(new Straw(prefix));
    return;
  }
  for (LVlistNode<Straw*>* n = m_straws.root(); n != nullptr; n = n->next()) {
    n->value()->prependCopies(prefix);
  }
}

void ListOfStraws::prependToAll(Straw* pPrefix) {
  std::unique_ptr<Straw> prefix(pPrefix);
  if (m_straws.isEmpty()) {
    append(prefix.release());
  } else if (m_straws.root() == m_straws.tail()) {
    m_straws.front()->prependStraw(prefix.release());
  } else {
    // Several straws each need their own copy of the prefix, as no entry may have two owners; the
    // original is freed on return.
    prependCopiesToAll(*prefix);
  }
}

// ---- Sheaf ----

Sheaf::Sheaf(bool bFail) : m_plist(bFail ? nullptr : new ListOfStraws()), m_pOBBVec(nullptr) {}

// Takes ownership of the list; null gives a failed sheaf.
Sheaf::Sheaf(ListOfStraws* pList) : m_plist(pList), m_pOBBVec(nullptr) {}

Sheaf::Sheaf(const Sheaf& other) : Sheaf(true) {
  // Object blocks belong to one sheaf, which deletes them, so a sheaf that holds them cannot be
  // copied.
  if (other.m_pOBBVec != nullptr) KORPEX_THROW(KorpexException, "other.m_pOBBVec was non-0");
  if (other.isFail()) return;
  // Put in the member before it is filled, so the destructor frees a partial copy.
  m_plist = new ListOfStraws();
  SheafTree::copyStraws(*other.m_plist, *m_plist);
}

Sheaf& Sheaf::operator=(const Sheaf& other) {
  if (this != &other) {
    Sheaf copy(other);
    std::swap(m_plist, copy.m_plist);
    std::swap(m_pOBBVec, copy.m_pOBBVec);
  }
  return *this;
}

Sheaf::~Sheaf() {
  delete m_plist;
  setOBBVec(nullptr);
}

// Frees the blocks held so far and takes ownership of the new vector and its contents, so the
// argument must not be the vector already held. Null just clears.
void Sheaf::setOBBVec(std::vector<ObjectBlockBase*>* pOBBVec) {
  if (m_pOBBVec != nullptr) {
    for (ObjectBlockBase* pBlock : *m_pOBBVec) delete pBlock;
    delete m_pOBBVec;
  }
  m_pOBBVec = pOBBVec;
}

// Hands ownership to the caller; clearing the member keeps the destructor from freeing the blocks.
std::vector<ObjectBlockBase*>* Sheaf::takeOBBVec() {
  std::vector<ObjectBlockBase*>* pOBBVec = m_pOBBVec;
  m_pOBBVec = nullptr;
  return pOBBVec;
}

int64_t Sheaf::getNoOfMatchedObjects(bool bFocusOnly) const {
  return countObjectsFromObjectType(std::string(), bFocusOnly);
}

int64_t Sheaf::countObjectsFromObjectType(const std::string& objectTypeName,
                                          bool bFocusOnly) const {
  EntryCounter counter(objectTypeName, bFocusOnly);
  SheafTree::walkSheaf(*this, counter);
  return counter.count();
}

int64_t Sheaf::getNoOfStraws() const {
  StrawCounter counter;
  SheafTree::walkSheaf(*this, counter);
  return counter.count();
}

void Sheaf::getSOM(SetOfMonads& result, bool bFocusOnly) const {
  SOMCollector collector(result, bFocusOnly);
  SheafTree::walkSheaf(*this, collector);
}

SetOfMonads Sheaf::getSOM(bool bFocusOnly) const {
  SetOfMonads result;
  getSOM(result, bFocusOnly);
  return result;
}

void Sheaf::collectMarks(String2SOMMap& result, bool bSplit) const {
  MarkCollector collector(result, bSplit);
  SheafTree::walkSheaf(*this, collector);
}

// Takes over pOther, but only once the check has passed: when it throws, pOther still belongs to
// the caller.
void Sheaf::appendSheaf(Sheaf* pOther) {
  if (isFail() || pOther->isFail() || pOther->m_pOBBVec != nullptr) {
    KORPEX_THROW(KorpexException,
                 "appendSheaf needs two ordinary sheaves, the second without object blocks");
  }
  m_plist->appendList(pOther->m_plist);
  // appendList has already deleted that list, so the pointer is cleared before the destructor of
  // pOther could delete it again.
  pOther->m_plist = nullptr;
  delete pOther;
}

// One shared ordinary sheaf without straws, built on first use. Callers get a reference to it and
// must not delete it.
const Sheaf& emptySheaf() {
  static const Sheaf sheaf(false);
  return sheaf;
}

// ---- Iterators ----

SheafConstIterator::SheafConstIterator(const Sheaf* pSheaf)
    : m_it(pSheaf->m_plist != nullptr ? &pSheaf->m_plist->m_straws : nullptr) {}

SheafIterator::SheafIterator(ListOfStraws* pList)
    : m_it(pList != nullptr ? &pList->m_straws : nullptr) {}

// Needs a straw, whereas the two iterators above accept a missing list.
StrawConstIterator::StrawConstIterator(const Straw* pStraw) : m_it(&pStraw->m_entries) {}
