// Straws and sheaves: the result of a topographic query.
//
// A Sheaf holds a ListOfStraws, or no list at all: a failed sheaf, which
// tells that nothing could match (distinct from an ordinary sheaf without
// straws). A Straw is an ordered list of matched objects, one per block of
// the query that produced an entry; each entry may hold an inner sheaf for
// the blocks nested in its block. Every container owns what it holds.
//
// The sheaf that is a statement's result also owns the descriptions of the
// query's object blocks that the entries of the whole tree point at; inner
// sheaves never own any.
//
// Readers walk a result with SheafConstIterator and StrawConstIterator:
//
//   SheafConstIterator sci(pSheaf);
//   if (sci.hasNext()) {
//     StrawConstIterator smi(sci.next());
//     if (smi.hasNext()) text = smi.next()->getFeatureAsString(0);
//   }
//
// Trees of any depth are copied, counted, written and destroyed without
// recursion.
#ifndef MQL_SHEAF_H
#define MQL_SHEAF_H

#include <cstdint>
#include <string>
#include <vector>

#include "free_list.h"
#include "korpex_exception.h"
#include "llist.h"
#include "monads.h"
#include "mql_matched_object.h"

class FlatSheaf;
class ObjectBlockBase;
class OvexOutput;
class String2SOMMap;

class Straw;

// The matcher's lists, straws, sheaves and entries count toward the memory
// of the query being matched (query_memory.h).
template <>
struct CountsAsQueryMemory<Straw*> : std::true_type {};
template <>
struct CountsAsQueryMemory<MatchedObject*> : std::true_type {};

class Straw : public Pooled<Straw, true> {
 public:
  Straw();
  // Deep copies of every entry, in order.
  Straw(const Straw& other);
  Straw& operator=(const Straw& other);
  ~Straw();

  // Takes the entry over; the straw's last monad grows to the entry's.
  void append(MatchedObject* pMO);
  // Copies of other's entries go in front of this straw's entries.
  void prependCopies(const Straw& other);
  // Other's entries move in front of this straw's entries; other (taken
  // over) is deleted.
  void prependStraw(Straw* pOther);
  // Other's entries move in front of this straw's entries; other keeps its
  // last monad and no entry.
  void prependEntriesOf(Straw& other);

  // The largest last monad of the entries appended; 0 for a new straw.
  monad_m getLast() const { return m_last; }
  bool isEmpty() const { return m_entries.isEmpty(); }
  // Whether the last entry is a NIL entry: the part matched last consumed
  // no monad.
  bool endsWithNIL() const { return !m_entries.isEmpty() && m_entries.last()->isNIL(); }

  int64_t getNoOfMatchedObjects(bool bFocusOnly) const;
  int64_t countObjectsFromObjectType(const std::string& objectTypeName, bool bFocusOnly) const;
  // 1 for this straw plus every straw nested in its entries.
  int64_t getNoOfStraws() const;
  void getSOM(SetOfMonads& result, bool bFocusOnly) const;
  void collectMarks(String2SOMMap& result, bool bSplit) const;

  // Hands every entry to the flat sheaf (deleting those it does not take)
  // and leaves the straw empty.
  void flatten(FlatSheaf* pFlatSheaf);

  void printConsole(OvexOutput* pOut) const;
  void printXML(OvexOutput* pOut) const;
  void printJSON(OvexOutput* pOut) const;

 private:
  friend class ListOfStraws;
  friend class SheafTree;
  friend class StrawConstIterator;

  monad_m m_last;
  LVlist<MatchedObject*> m_entries;
};

class ListOfStraws : public Pooled<ListOfStraws, true> {
 public:
  ListOfStraws();
  ListOfStraws(const ListOfStraws& other);
  ListOfStraws& operator=(const ListOfStraws& other);
  ~ListOfStraws();

  bool isEmpty() const { return m_straws.isEmpty(); }

  // Takes the straw over.
  void append(Straw* pStraw);
  // Moves other's straws to the end of this list; other (taken over) is
  // deleted. Constant time.
  void appendList(ListOfStraws* pOther);
  // Appends deep copies of other's straws; null appends nothing.
  void appendCopies(const ListOfStraws* pOther);
  // The retrieval filter: of each straw of other, a new straw of copies of
  // its retrieved entries is appended unless it would be empty. Other (taken
  // over, may be null) is deleted. Returns the number of straws appended.
  int64_t appendRetrieved(ListOfStraws* pOther);
  // The filter of the straws matched inside an object or a gap block: the
  // entries kept for references (MatchedObject::isKeptForReferences) stay
  // as well, until SheafTree::dropKeptForReferences. Returns the number of
  // straws appended.
  int64_t appendRetrievedOrKept(ListOfStraws* pOther);
  // The RANGE selection: copies of other's straws numbered start to
  // start + count - 1 (from 0). Other (taken over, may be null) is deleted.
  // Returns the number of straws appended.
  int64_t appendRange(ListOfStraws* pOther, int64_t start, int64_t count);
  // Copies of the prefix's entries go in front of every straw; an empty
  // list receives a copy of the prefix.
  void prependCopiesToAll(const Straw& prefix);
  // The same, taking the prefix over (moved, not copied, when the list holds
  // at most one straw).
  void prependToAll(Straw* pPrefix);
  // Deletes the straws `drop` answers true for; the others keep their order.
  template <class Drop>
  void dropIf(Drop drop) {
    LVlistIterator<Straw*> it = m_straws.iterator();
    while (it.hasNext()) {
      Straw* pStraw = it.current();
      if (!drop(static_cast<const Straw&>(*pStraw))) {
        it.next();
        continue;
      }
      it = m_straws.erase(it);
      delete pStraw;
    }
  }

  // bWithBrackets: " < " before and " > \n" after the straws.
  void printConsole(OvexOutput* pOut, bool bWithBrackets) const;
  void printXML(OvexOutput* pOut) const;
  void printJSON(OvexOutput* pOut) const;
  static void printConsoleOpen(OvexOutput* pOut);
  static void printConsoleClose(OvexOutput* pOut);

 private:
  friend class SheafTree;
  friend class SheafConstIterator;
  friend class SheafIterator;
  int64_t appendFiltered(ListOfStraws* pOther, bool bKeep);

  LVlist<Straw*> m_straws;
};

class Sheaf : public Pooled<Sheaf, true> {
 public:
  // bFail true: a failed sheaf; false: an ordinary sheaf without straws.
  explicit Sheaf(bool bFail);
  // A sheaf over the list (taken over); a null list makes it failed.
  explicit Sheaf(ListOfStraws* pList);
  // A deep copy, which owns no descriptions; its entries point at the same
  // descriptions. Copying a sheaf that owns descriptions throws
  // KorpexException "other.m_pOBBVec was non-0".
  Sheaf(const Sheaf& other);
  Sheaf& operator=(const Sheaf& other);
  ~Sheaf();

  bool isFail() const { return m_plist == nullptr; }
  // The straws; null for a failed sheaf.
  const ListOfStraws* getList() const { return m_plist; }
  ListOfStraws* getList() { return m_plist; }

  // Sums over the whole tree; 0 for a failed sheaf.
  int64_t getNoOfMatchedObjects(bool bFocusOnly) const;
  int64_t countObjectsFromObjectType(const std::string& objectTypeName, bool bFocusOnly) const;
  int64_t getNoOfStraws() const;
  void getSOM(SetOfMonads& result, bool bFocusOnly) const;
  SetOfMonads getSOM(bool bFocusOnly) const;
  void collectMarks(String2SOMMap& result, bool bSplit) const;

  // Moves other's straws to the end of this sheaf's list and deletes other
  // (taken over). Both must be ordinary sheaves and other must own no
  // descriptions; otherwise KorpexException, and other stays the caller's.
  void appendSheaf(Sheaf* pOther);

  // The object-block descriptions the entries point at. setOBBVec takes the
  // vector over (deleting one held before); takeOBBVec hands it out.
  const std::vector<ObjectBlockBase*>* getOBBVec() const { return m_pOBBVec; }
  void setOBBVec(std::vector<ObjectBlockBase*>* pOBBVec);
  std::vector<ObjectBlockBase*>* takeOBBVec();

  // Console: " // \n" failed, " //  <  > \n" without straws, else " // "
  // and the list in brackets. XML: nothing when failed, else a "sheaf"
  // element. JSON: nothing when failed or without straws, else the member
  // "sheaf" of the enclosing object.
  void printConsole(OvexOutput* pOut) const;
  void printXML(OvexOutput* pOut) const;
  void printJSON(OvexOutput* pOut) const;
  // The lines of the "sheaf" document type declaration.
  static void printDTD(OvexOutput* pOut);

  // Pieces for writing a sheaf batch by batch as its straws are found.
  static void printConsoleStart(OvexOutput* pOut);
  static void printXMLStart(OvexOutput* pOut);
  static void printXMLEnd(OvexOutput* pOut);
  static void printJSONStart(OvexOutput* pOut, bool bWithStraws);
  static void printJSONEnd(OvexOutput* pOut, bool bWithStraws);

 private:
  friend class SheafTree;
  friend class SheafConstIterator;

  ListOfStraws* m_plist;
  std::vector<ObjectBlockBase*>* m_pOBBVec;
};

// The one ordinary sheaf without straws that the writers print in place of
// a missing, failed or empty inner sheaf. It lives until the program ends.
const Sheaf& emptySheaf();

// The straws of a sheaf; over a failed sheaf it has nothing to walk, next()
// throws "hasNext() is false" and current() "m_pMotherList is 0, i.e., not
// set". Valid while the sheaf lives unchanged.
class SheafConstIterator {
 public:
  explicit SheafConstIterator(const Sheaf* pSheaf);
  bool hasNext() const { return m_it.hasNext(); }
  const Straw* next() { return m_it.next(); }
  const Straw* current() const { return m_it.current(); }

 private:
  LVlistConstIterator<Straw*> m_it;
};

// The straws of a list (null allowed), for those who change them.
class SheafIterator {
 public:
  explicit SheafIterator(ListOfStraws* pList);
  bool hasNext() const { return m_it.hasNext(); }
  Straw* next() { return m_it.next(); }
  Straw* current() { return m_it.current(); }

 private:
  LVlistIterator<Straw*> m_it;
};

// The entries of a straw.
class StrawConstIterator {
 public:
  explicit StrawConstIterator(const Straw* pStraw);
  bool hasNext() const { return m_it.hasNext(); }
  const MatchedObject* next() { return m_it.next(); }
  const MatchedObject* current() const { return m_it.current(); }

 private:
  LVlistConstIterator<MatchedObject*> m_it;
};

#endif  // MQL_SHEAF_H
