// SheafTree: walks, copies, disposal and flattening without recursion.
#include "sheaf_tree.h"

#include <algorithm>
#include <list>
#include <memory>

#include "korpex_exception.h"
#include "mql_flat_sheaf.h"
#include "string2som_map.h"
#include "string_func.h"

// One level of a walk: the straws of a list, or the entries of a straw.
struct SheafTree::Frame {
  // A list frame: the sheaf whose straws are walked (null when the walk
  // began at a bare list) and the entry that holds that sheaf (null at the
  // top).
  static Frame forList(const ListOfStraws* pList, const Sheaf* pSheaf, const MatchedObject* pOwner) {
    Frame f;
    f.isStraw = false;
    f.pSheaf = pSheaf;
    f.pOwner = pOwner;
    f.straws = LVlistConstIterator<Straw*>(pList != nullptr ? &pList->m_straws : nullptr);
    return f;
  }
  static Frame forStraw(const Straw& straw) {
    Frame f;
    f.isStraw = true;
    f.pStraw = &straw;
    f.entries = LVlistConstIterator<MatchedObject*>(&straw.m_entries);
    return f;
  }

  bool isStraw = false;
  const Sheaf* pSheaf = nullptr;
  const MatchedObject* pOwner = nullptr;
  LVlistConstIterator<Straw*> straws;
  const Straw* pStraw = nullptr;
  LVlistConstIterator<MatchedObject*> entries;
};

void SheafTree::walkSheaf(const Sheaf& sheaf, SheafVisitor& visitor) {
  std::vector<Frame> stack;
  visitor.sheafStart(sheaf);
  stack.push_back(Frame::forList(sheaf.m_plist, &sheaf, nullptr));
  run(stack, visitor);
}

void SheafTree::walkList(const ListOfStraws* pList, SheafVisitor& visitor) {
  std::vector<Frame> stack;
  stack.push_back(Frame::forList(pList, nullptr, nullptr));
  run(stack, visitor);
}

void SheafTree::walkStraw(const Straw& straw, SheafVisitor& visitor) {
  std::vector<Frame> stack;
  visitor.strawStart(straw);
  stack.push_back(Frame::forStraw(straw));
  run(stack, visitor);
}

void SheafTree::walkEntry(const MatchedObject& mo, SheafVisitor& visitor) {
  std::vector<Frame> stack;
  enterEntry(mo, stack, visitor);
  run(stack, visitor);
}

// Starts an entry: either its inner sheaf goes on the stack (the entry ends
// when that sheaf's frame is done) or the entry ends at once.
void SheafTree::enterEntry(const MatchedObject& mo, std::vector<Frame>& stack,
                           SheafVisitor& visitor) {
  if (!visitor.entryStart(mo)) return;
  const Sheaf* pInner = visitor.innerSheaf(mo);
  if (pInner == nullptr) {
    visitor.entryEnd(mo);
    return;
  }
  visitor.sheafStart(*pInner);
  stack.push_back(Frame::forList(pInner->m_plist, pInner, &mo));
}

void SheafTree::run(std::vector<Frame>& stack, SheafVisitor& visitor) {
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.isStraw) {
      if (top.entries.hasNext()) {
        const MatchedObject* pMO = top.entries.next();
        enterEntry(*pMO, stack, visitor);  // may grow the stack: `top` is stale now
      } else {
        const Straw* pStraw = top.pStraw;
        stack.pop_back();
        visitor.strawEnd(*pStraw);
      }
    } else if (top.straws.hasNext()) {
      const Straw* pStraw = top.straws.next();
      visitor.strawStart(*pStraw);
      stack.push_back(Frame::forStraw(*pStraw));
    } else {
      const Sheaf* pSheaf = top.pSheaf;
      const MatchedObject* pOwner = top.pOwner;
      stack.pop_back();
      if (pSheaf != nullptr) visitor.sheafEnd(*pSheaf);
      if (pOwner != nullptr) visitor.entryEnd(*pOwner);
    }
  }
}

void SheafTree::copyStraws(const ListOfStraws& from, ListOfStraws& to) {
  std::vector<CopyTask> tasks;
  copyStraws(from, to, tasks);
  runCopyTasks(tasks);
}

void SheafTree::copyEntries(const Straw& from, Straw& to) {
  std::vector<CopyTask> tasks;
  copyEntries(from, to, tasks);
  runCopyTasks(tasks);
}

void SheafTree::copyInnerSheaf(const MatchedObject& from, MatchedObject& to) {
  if (from.m_pSheaf == nullptr) return;
  std::vector<CopyTask> tasks;
  tasks.push_back(CopyTask{from.m_pSheaf, &to});
  runCopyTasks(tasks);
}

// Appends copies of the entries without their inner sheaves and notes each
// inner sheaf as a task.
void SheafTree::copyEntries(const Straw& from, Straw& to, std::vector<CopyTask>& tasks) {
  for (const LVlistNode<MatchedObject*>* n = from.m_entries.root(); n != nullptr; n = n->next()) {
    const MatchedObject* pSource = n->value();
    std::unique_ptr<MatchedObject> copy(new MatchedObject(*pSource, MatchedObject::NoInnerSheaf()));
    to.m_entries.push_back(copy.get());
    MatchedObject* pCopy = copy.release();
    if (pSource->m_pSheaf != nullptr) tasks.push_back(CopyTask{pSource->m_pSheaf, pCopy});
  }
}

void SheafTree::copyStraws(const ListOfStraws& from, ListOfStraws& to,
                           std::vector<CopyTask>& tasks) {
  for (const LVlistNode<Straw*>* n = from.m_straws.root(); n != nullptr; n = n->next()) {
    std::unique_ptr<Straw> copy(new Straw());
    to.m_straws.push_back(copy.get());
    Straw* pCopy = copy.release();
    pCopy->m_last = n->value()->m_last;
    copyEntries(*n->value(), *pCopy, tasks);
  }
}

void SheafTree::runCopyTasks(std::vector<CopyTask>& tasks) {
  while (!tasks.empty()) {
    CopyTask task = tasks.back();
    tasks.pop_back();
    if (task.from->m_pOBBVec != nullptr) {
      KORPEX_THROW(KorpexException, "other.m_pOBBVec was non-0");
    }
    task.to->m_pSheaf = new Sheaf(task.from->isFail());
    if (!task.from->isFail()) copyStraws(*task.from->m_plist, *task.to->m_pSheaf->m_plist, tasks);
  }
}

void SheafTree::disposeStraws(ListOfStraws& list) {
  // The walk reads a node's successor only after its entries are done, so
  // straws spliced onto the tail meanwhile are reached too.
  for (LVlistNode<Straw*>* n = list.m_straws.root(); n != nullptr; n = n->next()) {
    for (LVlistNode<MatchedObject*>* e = n->value()->m_entries.root(); e != nullptr; e = e->next()) {
      MatchedObject* pMO = e->value();
      Sheaf* pInner = pMO->m_pSheaf;
      if (pInner == nullptr) continue;
      pMO->m_pSheaf = nullptr;
      if (pInner->m_plist != nullptr) list.m_straws.splice(pInner->m_plist->m_straws);
      delete pInner;
    }
  }
  // No entry holds an inner sheaf any more: deleting a straw goes no deeper.
  for (LVlistNode<Straw*>* n = list.m_straws.root(); n != nullptr; n = n->next()) delete n->value();
  list.m_straws.clear();
}

void SheafTree::flattenStraws(ListOfStraws& list, FlatSheaf* pFlatSheaf) {
  LVlist<Straw*>& straws = list.m_straws;
  while (!straws.isEmpty()) {
    Straw* pStraw = straws.front();
    if (pStraw->m_entries.isEmpty()) {
      straws.erase(straws.iterator());
      delete pStraw;
      continue;
    }
    std::unique_ptr<MatchedObject> entry(pStraw->m_entries.front());
    pStraw->m_entries.erase(pStraw->m_entries.iterator());
    std::unique_ptr<Sheaf> inner(entry->m_pSheaf);
    entry->m_pSheaf = nullptr;
    if (pFlatSheaf->addMO(entry.get())) entry.release();
    if (!inner) continue;
    if (inner->isFail()) {
      pFlatSheaf->setFail(true);
    } else {
      // The inner sheaf's straws come next, before the rest of this straw.
      LVlist<Straw*>& innerStraws = inner->m_plist->m_straws;
      innerStraws.splice(straws);
      straws.swap(innerStraws);
    }
  }
}

void SheafTree::dropKeptForReferences(ListOfStraws& list) {
  std::vector<ListOfStraws*> lists;
  auto noteInnerLists = [&lists](const Straw& straw) {
    for (const LVlistNode<MatchedObject*>* e = straw.m_entries.root(); e != nullptr;
         e = e->next()) {
      const Sheaf* pInner = e->value()->m_pSheaf;
      if (pInner != nullptr && pInner->m_plist != nullptr) lists.push_back(pInner->m_plist);
    }
  };
  for (const LVlistNode<Straw*>* n = list.m_straws.root(); n != nullptr; n = n->next()) {
    noteInnerLists(*n->value());
  }
  while (!lists.empty()) {
    LVlist<Straw*>& straws = lists.back()->m_straws;
    lists.pop_back();
    LVlistIterator<Straw*> it = straws.iterator();
    while (it.hasNext()) {
      Straw* pStraw = it.current();
      bool bDropped = false;
      LVlistIterator<MatchedObject*> entry = pStraw->m_entries.iterator();
      while (entry.hasNext()) {
        MatchedObject* pMO = entry.current();
        if (!pMO->isKeptForReferences()) {
          entry.next();
          continue;
        }
        entry = pStraw->m_entries.erase(entry);
        delete pMO;
        bDropped = true;
      }
      if (bDropped && pStraw->m_entries.isEmpty()) {
        it = straws.erase(it);
        delete pStraw;
        continue;
      }
      if (bDropped) {
        // The last monad of the entries that stay, as the filter makes it.
        pStraw->m_last = 0;
        for (const LVlistNode<MatchedObject*>* e = pStraw->m_entries.root(); e != nullptr;
             e = e->next()) {
          pStraw->m_last = std::max(pStraw->m_last, e->value()->getLast());
        }
      }
      noteInnerLists(*pStraw);
      it.next();
    }
  }
}

bool SOMCollector::entryStart(const MatchedObject& mo) {
  if (!m_bFocusOnly || mo.isFocus()) m_result.unionWith(mo.getMonads());
  return true;
}

// With bSplit a mark string such as "`a`b" gives the keys "`a" and "`b";
// without, the whole string is the one key.
bool MarkCollector::entryStart(const MatchedObject& mo) {
  const std::string mark = mo.getMark();
  if (mark.empty()) return true;
  const SetOfMonads monads = mo.getMonads();
  if (!m_bSplit) {
    m_result.addSOM(mark, monads);
    return true;
  }
  std::list<std::string> pieces;
  splitString(mark.substr(1), "`", pieces);
  for (const std::string& piece : pieces) m_result.addSOM("`" + piece, monads);
  return true;
}
