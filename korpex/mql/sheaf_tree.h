// SheafTree: the walks over a tree of sheaves, straws and matched objects.
//
// Inner sheaves nest without limit, so nothing here recurses: walks keep
// their position on a heap-allocated stack, copies keep a list of inner
// sheaves still to copy, and disposal and flattening splice the straws of
// each inner sheaf into the list being worked through. Every container's
// copy constructor and destructor, the counts, the writers and flattening
// go through these functions.
#ifndef KORPEX_MQL_SHEAF_TREE_H
#define KORPEX_MQL_SHEAF_TREE_H

#include <cstdint>
#include <string>
#include <vector>

#include "mql_sheaf.h"

class String2SOMMap;

// Receives the parts of a tree in document order: a sheaf, its straws, each
// straw's entries, and inside an entry the sheaf that innerSheaf names.
class SheafVisitor {
 public:
  virtual ~SheafVisitor() {}
  virtual void sheafStart(const Sheaf&) {}
  virtual void sheafEnd(const Sheaf&) {}
  virtual void strawStart(const Straw&) {}
  virtual void strawEnd(const Straw&) {}
  // False skips the entry: nothing inside it is visited, no entryEnd.
  virtual bool entryStart(const MatchedObject&) { return true; }
  // The sheaf to visit inside the entry, or null.
  virtual const Sheaf* innerSheaf(const MatchedObject& mo) { return mo.getSheaf(); }
  virtual void entryEnd(const MatchedObject&) {}
};

// Counts the entries of a tree: all of them, or the focus entries only, of
// every object type or of one (empty name: every type).
class EntryCounter : public SheafVisitor {
 public:
  EntryCounter(const std::string& objectTypeName, bool bFocusOnly)
      : m_count(0), m_name(objectTypeName), m_bFocusOnly(bFocusOnly) {}
  bool entryStart(const MatchedObject& mo) override {
    if ((!m_bFocusOnly || mo.isFocus()) && (m_name.empty() || m_name == mo.getObjectTypeName())) {
      ++m_count;
    }
    return true;
  }
  int64_t count() const { return m_count; }

 private:
  int64_t m_count;
  const std::string m_name;
  const bool m_bFocusOnly;
};

class StrawCounter : public SheafVisitor {
 public:
  StrawCounter() : m_count(0) {}
  void strawStart(const Straw&) override { ++m_count; }
  int64_t count() const { return m_count; }

 private:
  int64_t m_count;
};

// Unites the monads of the entries (or of the focus entries) of a tree.
class SOMCollector : public SheafVisitor {
 public:
  SOMCollector(SetOfMonads& result, bool bFocusOnly) : m_result(result), m_bFocusOnly(bFocusOnly) {}
  bool entryStart(const MatchedObject& mo) override;

 private:
  SetOfMonads& m_result;
  const bool m_bFocusOnly;
};

// Gathers the monads of marked entries under their marks.
class MarkCollector : public SheafVisitor {
 public:
  MarkCollector(String2SOMMap& result, bool bSplit) : m_result(result), m_bSplit(bSplit) {}
  bool entryStart(const MatchedObject& mo) override;

 private:
  String2SOMMap& m_result;
  const bool m_bSplit;
};

class SheafTree {
 public:
  // Walks in document order.
  static void walkSheaf(const Sheaf& sheaf, SheafVisitor& visitor);
  // The straws of a list (null: none), without sheaf events around them.
  static void walkList(const ListOfStraws* pList, SheafVisitor& visitor);
  static void walkStraw(const Straw& straw, SheafVisitor& visitor);
  static void walkEntry(const MatchedObject& mo, SheafVisitor& visitor);

  // Deep copies. The copies are linked into the target as soon as they
  // exist, so that whatever a failing copy has built belongs to the target
  // and is freed with it.
  static void copyStraws(const ListOfStraws& from, ListOfStraws& to);
  static void copyEntries(const Straw& from, Straw& to);
  static void copyInnerSheaf(const MatchedObject& from, MatchedObject& to);

  // Frees the list's straws and everything below them without recursion or
  // allocation: the straws of each inner sheaf met are spliced onto the end
  // of the list, and the emptied inner sheaf is deleted.
  static void disposeStraws(ListOfStraws& list);

  // Hands the entries of the list's straws to the flat sheaf in depth-first
  // order, deleting those it does not take and every straw and inner sheaf
  // on the way; the list is left empty. A failed inner sheaf marks the flat
  // sheaf failed.
  static void flattenStraws(ListOfStraws& list, FlatSheaf* pFlatSheaf);

  // Takes the entries kept for references (MatchedObject::isKeptForReferences)
  // out of the inner sheaves below the list's straws, and every straw left
  // without an entry, once the query's matching no longer reads them.
  static void dropKeptForReferences(ListOfStraws& list);

 private:
  struct CopyTask {
    const Sheaf* from;
    MatchedObject* to;
  };
  static void copyEntries(const Straw& from, Straw& to, std::vector<CopyTask>& tasks);
  static void copyStraws(const ListOfStraws& from, ListOfStraws& to,
                         std::vector<CopyTask>& tasks);
  static void runCopyTasks(std::vector<CopyTask>& tasks);

  struct Frame;
  static void run(std::vector<Frame>& stack, SheafVisitor& visitor);
  static void enterEntry(const MatchedObject& mo, std::vector<Frame>& stack,
                         SheafVisitor& visitor);
};

#endif  // KORPEX_MQL_SHEAF_TREE_H
