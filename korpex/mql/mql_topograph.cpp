#include "mql_topograph.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <set>
#include <utility>
#include <vector>

#include "fast_monads.h"
#include "infos.h"
#include "inst.h"
#include "korpex_exception.h"
#include "mql_block_string.h"
#include "mql_execution_environment.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_object_block.h"
#include "mql_start_monad_iterators.h"
#include "mql_using_range.h"
#include "ovexdb.h"
#include "string_func.h"

namespace {

void checkStrategy(int strategy) {
  if (strategy != kAggregateOrdinary && strategy != kAggregateInnermostFirst) {
    KORPEX_THROW(KorpexException, "Unknown aggregate query strategy");
  }
}

}  // namespace

//////////////////////////////////////////////////////////////////////////////
// ObjectBlockString

ObjectBlockString::ObjectBlockString(ObjectBlockString* pNext, ObjectBlock* pObjectBlock)
    : m_pNext(pNext), m_pObjectBlock(pObjectBlock) {}

ObjectBlockString::~ObjectBlockString() {
  delete m_pObjectBlock;
  ObjectBlockString* p = m_pNext;
  while (p != nullptr) {
    ObjectBlockString* pBefore = p->m_pNext;
    p->m_pNext = nullptr;
    delete p;
    p = pBefore;
  }
}

int ObjectBlockString::count() const {
  int n = 0;
  for (const ObjectBlockString* p = this; p != nullptr; p = p->m_pNext) ++n;
  return n;
}

std::vector<ObjectBlockString*> ObjectBlockString::inWrittenOrder() {
  std::vector<ObjectBlockString*> links;
  for (ObjectBlockString* p = this; p != nullptr; p = p->m_pNext) links.push_back(p);
  return std::vector<ObjectBlockString*>(links.rbegin(), links.rend());
}

std::vector<const ObjectBlockString*> ObjectBlockString::inWrittenOrder() const {
  std::vector<const ObjectBlockString*> links;
  for (const ObjectBlockString* p = this; p != nullptr; p = p->m_pNext) links.push_back(p);
  return std::vector<const ObjectBlockString*>(links.rbegin(), links.rend());
}

void ObjectBlockString::weed(MQLExecEnv* pEE, bool& bResult, int enclosing_node) {
  // Neither first nor last: FIRST and LAST make no sense in a group.
  for (ObjectBlockString* p : inWrittenOrder()) {
    if (!bResult) return;
    p->m_pObjectBlock->weed(pEE, bResult, false, false, enclosing_node);
  }
}

bool ObjectBlockString::symbol(MQLExecEnv* pEE, bool& bResult) {
  for (ObjectBlockString* p : inWrittenOrder()) {
    if (!p->m_pObjectBlock->symbol(pEE, true, bResult)) return false;
    if (!bResult) return true;
  }
  return true;
}

void ObjectBlockString::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                               const std::set<std::string>& declared) {
  for (ObjectBlockString* p : inWrittenOrder()) {
    if (!bResult) return;
    std::set<std::string> own(declared);
    p->m_pObjectBlock->symbolObjectReferences(pEE, bResult, own);
  }
}

void ObjectBlockString::resolveObjectReferences(MQLExecEnv* pEE) {
  for (ObjectBlockString* p : inWrittenOrder()) {
    p->m_pObjectBlock->resolveObjectReferences(pEE);
  }
}

bool ObjectBlockString::type(MQLExecEnv* pEE, bool& bResult) {
  for (ObjectBlockString* p : inWrittenOrder()) {
    if (!p->m_pObjectBlock->type(pEE, bResult)) return false;
    if (!bResult) return true;
  }
  return true;
}

void ObjectBlockString::collectMonadSetNames(std::set<std::string>& names) const {
  for (const ObjectBlockString* p : inWrittenOrder()) {
    names.insert(lowerCased(p->m_pObjectBlock->getMSRC()->getMonadSetName()));
  }
}

bool ObjectBlockString::aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads,
                                       const SetOfMonads& in_set, int strategy,
                                       int largest_object_length, QueryTextMap& texts) {
  checkStrategy(strategy);
  for (ObjectBlockString* p : inWrittenOrder()) {
    if (strategy == kAggregateOrdinary) {
      if (!p->m_pObjectBlock->aggregateQuery(pEE, pMonads, in_set, strategy,
                                             largest_object_length, texts)) {
        return false;
      }
    } else {
      FastSetOfMonads found;
      if (!p->m_pObjectBlock->aggregateQuery(pEE, pMonads != nullptr ? &found : nullptr, in_set, strategy,
                                             largest_object_length, texts)) {
        return false;
      }
      if (pMonads != nullptr) pMonads->unionWith(std::move(found));
    }
  }
  return true;
}

void ObjectBlockString::makeAggregateQuery(QueryTextMap& texts, const std::string& prefix,
                                           OvexDB* pDB) {
  // The prefix grows by one group mark at every link passed on, so the block
  // written first gets as many marks as the group has blocks.
  std::string link_prefix = prefix;
  for (ObjectBlockString* p = this; p != nullptr; p = p->m_pNext) {
    p->m_pObjectBlock->makeAggregateQuery(texts, link_prefix, pDB);
    link_prefix += "unorderedgroup,";
  }
}

void ObjectBlockString::makeInnermostFirstQuery(QueryTextMap& texts, std::string& out,
                                                OvexDB* pDB) {
  out.clear();
  for (ObjectBlockString* p = this; p != nullptr; p = p->m_pNext) {
    std::string text;
    p->m_pObjectBlock->makeInnermostFirstQuery(texts, text, pDB);
    out += text;
    out += ";";
  }
}

void ObjectBlockString::canUseInnermostFirst(bool& bCanUse) {
  for (ObjectBlockString* p = this; p != nullptr && bCanUse; p = p->m_pNext) {
    p->m_pObjectBlock->canUseInnermostFirst(bCanUse);
  }
}

void ObjectBlockString::addObjectBlockBases(std::vector<ObjectBlockBase*>& bases) {
  for (ObjectBlockString* p : inWrittenOrder()) {
    p->m_pObjectBlock->addObjectBlockBases(bases);
  }
}

StartMonadIterator* ObjectBlockString::getSMI(MQLExecEnv* pEE, const SetOfMonads& U,
                                              const SetOfMonads& Su, monad_m Sm) {
  return m_pObjectBlock->getSMI(pEE, U, Su, Sm);
}

//////////////////////////////////////////////////////////////////////////////
// UnorderedGroup

UnorderedGroup::UnorderedGroup(ObjectBlockString* pChain) : m_pChain(pChain) {}

UnorderedGroup::~UnorderedGroup() { delete m_pChain; }

void UnorderedGroup::weed(MQLExecEnv* pEE, bool& bResult, int enclosing_node) {
  m_pChain->weed(pEE, bResult, enclosing_node);
}

bool UnorderedGroup::symbol(MQLExecEnv* pEE, bool& bResult) {
  return m_pChain->symbol(pEE, bResult);
}

void UnorderedGroup::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                            const std::set<std::string>& declared) {
  m_pChain->symbolObjectReferences(pEE, bResult, declared);
}

void UnorderedGroup::resolveObjectReferences(MQLExecEnv* pEE) {
  m_pChain->resolveObjectReferences(pEE);
}

bool UnorderedGroup::type(MQLExecEnv* pEE, bool& bResult) { return m_pChain->type(pEE, bResult); }

void UnorderedGroup::collectMonadSetNames(std::set<std::string>& names) const {
  m_pChain->collectMonadSetNames(names);
}

bool UnorderedGroup::aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads,
                                    const SetOfMonads& in_set, int strategy,
                                    int largest_object_length, QueryTextMap& texts) {
  return m_pChain->aggregateQuery(pEE, pMonads, in_set, strategy, largest_object_length, texts);
}

void UnorderedGroup::makeAggregateQuery(QueryTextMap& texts, const std::string& prefix,
                                        OvexDB* pDB) {
  m_pChain->makeAggregateQuery(texts, prefix + "unorderedgroup,", pDB);
}

void UnorderedGroup::makeInnermostFirstQuery(QueryTextMap& texts, std::string& out,
                                             OvexDB* pDB) {
  std::string chain_text;
  m_pChain->makeInnermostFirstQuery(texts, chain_text, pDB);
  out = "unorderedgroup," + chain_text;
}

void UnorderedGroup::canUseInnermostFirst(bool& bCanUse) {
  m_pChain->canUseInnermostFirst(bCanUse);
}

void UnorderedGroup::addObjectBlockBases(std::vector<ObjectBlockBase*>& bases) {
  m_pChain->addObjectBlockBases(bases);
}

//////////////////////////////////////////////////////////////////////////////
// Blocks

Blocks::Blocks(BlockString* pBlockString, UsingRange* pUsingRange)
    : m_pBlockString(pBlockString), m_pUsingRange(pUsingRange), m_pUnorderedGroup(nullptr) {}

Blocks::Blocks(UnorderedGroup* pUnorderedGroup, UsingRange* pUsingRange)
    : m_pBlockString(nullptr), m_pUsingRange(pUsingRange), m_pUnorderedGroup(pUnorderedGroup) {}

Blocks::~Blocks() {
  delete m_pBlockString;
  delete m_pUsingRange;
  delete m_pUnorderedGroup;
}

void Blocks::weed(MQLExecEnv* pEE, bool& bResult, int enclosing_node) {
  if (m_pUnorderedGroup != nullptr) {
    m_pUnorderedGroup->weed(pEE, bResult, enclosing_node);
    return;
  }
  m_pBlockString->weed(pEE, bResult, true, true, false, false, enclosing_node);
  if (bResult && m_pUsingRange != nullptr) m_pUsingRange->weed(pEE, bResult);
}

bool Blocks::symbol(MQLExecEnv* pEE, bool& bResult) {
  return m_pUnorderedGroup != nullptr ? m_pUnorderedGroup->symbol(pEE, bResult)
                                      : m_pBlockString->symbol(pEE, bResult);
}

void Blocks::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                    std::set<std::string>& declared) {
  if (m_pUnorderedGroup != nullptr) {
    m_pUnorderedGroup->symbolObjectReferences(pEE, bResult, declared);
  } else {
    m_pBlockString->symbolObjectReferences(pEE, bResult, declared);
  }
}

void Blocks::resolveObjectReferences(MQLExecEnv* pEE) {
  if (m_pUnorderedGroup != nullptr) {
    m_pUnorderedGroup->resolveObjectReferences(pEE);
  } else {
    m_pBlockString->resolveObjectReferences(pEE);
  }
}

bool Blocks::type(MQLExecEnv* pEE, int context_range_type, bool& bResult) {
  // The members of a group are typed as standing at the top of a query.
  if (m_pUnorderedGroup != nullptr) return m_pUnorderedGroup->type(pEE, bResult);
  if (!m_pBlockString->type(pEE, context_range_type, bResult)) return false;
  // Once the implicit gaps are in: nothing follows the blocks' own string.
  m_pBlockString->setFollow(nullptr);
  return true;
}

void Blocks::collectMonadSetNames(std::set<std::string>& names) const {
  if (m_pUnorderedGroup != nullptr) {
    m_pUnorderedGroup->collectMonadSetNames(names);
  } else {
    m_pBlockString->collectMonadSetNames(names);
  }
}

bool Blocks::aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads, const SetOfMonads& in_set,
                            int strategy, int largest_object_length, QueryTextMap& texts) {
  return m_pUnorderedGroup != nullptr
             ? m_pUnorderedGroup->aggregateQuery(pEE, pMonads, in_set, strategy,
                                                 largest_object_length, texts)
             : m_pBlockString->aggregateQuery(pEE, pMonads, in_set, strategy,
                                              largest_object_length, texts);
}

void Blocks::makeAggregateQuery(QueryTextMap& texts, const std::string& prefix, OvexDB* pDB) {
  if (m_pUnorderedGroup != nullptr) {
    m_pUnorderedGroup->makeAggregateQuery(texts, prefix, pDB);
  } else {
    m_pBlockString->makeAggregateQuery(texts, prefix, pDB);
  }
}

void Blocks::makeInnermostFirstQuery(QueryTextMap& texts, std::string& out, OvexDB* pDB) {
  if (m_pUnorderedGroup != nullptr) {
    m_pUnorderedGroup->makeInnermostFirstQuery(texts, out, pDB);
  } else {
    m_pBlockString->makeInnermostFirstQuery(texts, out, pDB);
  }
}

void Blocks::canUseInnermostFirst(bool& bCanUse) {
  if (m_pUnorderedGroup != nullptr) {
    m_pUnorderedGroup->canUseInnermostFirst(bCanUse);
  } else {
    m_pBlockString->canUseInnermostFirst(bCanUse);
  }
}

void Blocks::addObjectBlockBases(std::vector<ObjectBlockBase*>& bases) {
  if (m_pUnorderedGroup != nullptr) {
    m_pUnorderedGroup->addObjectBlockBases(bases);
  } else {
    m_pBlockString->addObjectBlockBases(bases);
  }
}

//////////////////////////////////////////////////////////////////////////////
// Topograph

Topograph::Topograph(Blocks* pBlocks) : m_pBlocks(pBlocks) {}

Topograph::~Topograph() { delete m_pBlocks; }

void Topograph::weed(MQLExecEnv* pEE, bool& bResult) { m_pBlocks->weed(pEE, bResult, -1); }

bool Topograph::symbol(MQLExecEnv* pEE, bool& bResult) {
  if (!m_pBlocks->symbol(pEE, bResult)) return false;
  if (!bResult) return true;
  std::set<std::string> declared;
  m_pBlocks->symbolObjectReferences(pEE, bResult, declared);
  if (!bResult) return true;
  m_pBlocks->resolveObjectReferences(pEE);
  return true;
}

bool Topograph::type(MQLExecEnv* pEE, int context_range_type, bool& bResult) {
  return m_pBlocks->type(pEE, context_range_type, bResult);
}

void Topograph::collectMonadSetNames(std::set<std::string>& names) const {
  m_pBlocks->collectMonadSetNames(names);
}

void Topograph::canUseInnermostFirst(bool& bCanUse) { m_pBlocks->canUseInnermostFirst(bCanUse); }

void Topograph::makeAggregateQuery(OvexDB* pDB, int strategy) {
  checkStrategy(strategy);
  m_query_texts.clear();
  if (strategy == kAggregateOrdinary) {
    m_pBlocks->makeAggregateQuery(m_query_texts, "", pDB);
  } else {
    std::string whole_tree;  // only the texts registered on the way count
    m_pBlocks->makeInnermostFirstQuery(m_query_texts, whole_tree, pDB);
  }
}

namespace {

// How far, left and right, the objects of the enclosing blocks may reach past
// their context, summed down every path (over-counting a path costs reading,
// never an answer: each clause is still applied at match time).
struct Widening {
  bool bHull = false;
  std::int64_t left = 0;
  std::int64_t right = 0;

  // Every range of `from` (or its first to last monad, when some block is
  // related to the universe) widened both ways.
  SetOfMonads around(const SetOfMonads& from, bool bMayHull) const {
    SetOfMonads out;
    const auto add = [&](monad_m first, monad_m last) {
      const monad_m low = first > left ? static_cast<monad_m>(first - left)
                                       : std::min<monad_m>(first, 1);
      out.add(low, static_cast<monad_m>(std::min<std::int64_t>(last + right, MAX_MONAD)));
    };
    if (from.isEmpty()) return out;
    if (bHull && bMayHull) {
      add(from.first(), from.last());
      return out;
    }
    SOMConstIterator it(&from);
    while (it.hasNext()) {
      const MonadSetElement& range = it.next();
      add(range.first(), range.last());
    }
    return out;
  }
};

// The first to last monad of every object in `inst`.
SetOfMonads objectStretches(const Inst& inst) {
  FastSetOfMonads found;
  inst.getAllObjectsMonads(found);
  return SetOfMonads(found);
}

// The first to last monad of the named set of every object of `block`
// whose set reaches into `search`: there its inner blocks find objects.
bool namedSetStretches(MQLExecEnv* pEE, const ObjectBlock& block, const SetOfMonads& search,
                       SetOfMonads& stretches) {
  SetOfMonadsWithInst store{std::vector<std::string>()};
  if (!pEE->m_pDB->getObjectsHavingMonadsIn(
          block.getObjectTypeName(), block.getObjectTypeId(), block.getRangeType(), search,
          pEE->m_all_m_1, "", nullptr, std::list<FeatureInfo>(),
          block.getMSRC()->getMonadSetName(), store, true)) {
    return false;
  }
  stretches = objectStretches(*store.getInst());
  return true;
}

// Inside out, the innermost blocks read before any block around them has
// found its objects, so they must read wherever an enclosing block's objects
// may lie, not only in the IN set: an enclosing block related to the
// universe may take objects anywhere from the first to the last monad of
// its context; one that overlaps its context may reach past it either way
// by up to its longest object, one that starts in it only to the right.
// One that does so on a named set of monads holds its inner objects in the
// sets of its objects, wherever those lie, so its objects are read first,
// as the pass would read them (the pass then keeps them); one such block
// inside another takes another round. Blocks whose objects share a store
// must read the same monads, so one set serves the whole query.
// bWidened false: the IN set itself will do. False when a read failed.
bool innermostReach(MQLExecEnv* pEE, const SetOfMonads& in_set, QueryTextMap& blocks,
                    SetOfMonads& reach, bool& bWidened) {
  Widening widening;
  std::vector<ObjectBlock*> named;  // every enclosing block on a named set
  std::vector<const ObjectBlock*> named_once;  // one for each object type and set
  std::set<std::pair<std::string, std::string>> named_seen;
  for (const auto& entry : blocks) {
    ObjectBlock* pBlock = entry.second;
    if (pBlock->getInnerBlocks() == nullptr) continue;
    const MonadSetRelationClause& clause = *pBlock->getMSRC();
    if (clause.getUniverseOrSubstrate() == kMSRUniverse) widening.bHull = true;
    if (clause.getOperation() == kMSROPartOf) continue;
    if (clause.isOwnMonads()) {
      const int length = std::max(pBlock->getLargestObjectLength(), 1);
      widening.right += length;
      // An object that starts in its context reaches only to the right.
      if (clause.getOperation() == kMSROOverlap) widening.left += length;
    } else {
      named.push_back(pBlock);
      if (named_seen.emplace(lowerCased(pBlock->getObjectTypeName()),
                             lowerCased(clause.getMonadSetName()))
              .second) {
        named_once.push_back(pBlock);
      }
    }
  }
  bWidened = widening.bHull || widening.right > 0 || !named.empty();
  if (!bWidened) return true;
  const SetOfMonads around_in = widening.around(in_set, true);
  reach = around_in;
  // Each round reaches one nesting level further; the last fills the
  // blocks' stores over all that the levels reach.
  for (std::size_t level = 0; level < named.size(); ++level) {
    const bool bLast = level + 1 == named.size();
    SetOfMonads search;
    search.add(reach.first(), reach.last());
    SetOfMonads next = around_in;
    if (bLast) {
      for (ObjectBlock* pBlock : named) {
        MonadSetRelationClause overlap(*pBlock->getMSRC());
        overlap.setOperation(kMSROOverlap);
        if (!pBlock->fillInst(pEE, search, &overlap, blocks)) return false;
        next.unionWith(
            widening.around(objectStretches(*pBlock->getObjectStore()->getInst()), false));
      }
    } else {
      for (const ObjectBlock* pBlock : named_once) {
        SetOfMonads stretches;
        if (!namedSetStretches(pEE, *pBlock, search, stretches)) return false;
        next.unionWith(widening.around(stretches, false));
      }
      // No further level reaches further: straight to the last round.
      if (next == reach) level = named.size() - 2;
    }
    reach = std::move(next);
  }
  return true;
}

}  // namespace

bool Topograph::aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads,
                               const SetOfMonads& in_set, int strategy) {
  if (strategy == kAggregateInnermostFirst && !in_set.isEmpty()) {
    SetOfMonads reach;
    bool bWidened = false;
    if (!innermostReach(pEE, in_set, m_query_texts, reach, bWidened)) return false;
    if (bWidened) return m_pBlocks->aggregateQuery(pEE, pMonads, reach, strategy, 0, m_query_texts);
  }
  return m_pBlocks->aggregateQuery(pEE, pMonads, in_set, strategy, 0, m_query_texts);
}

void Topograph::addObjectBlockBases(std::vector<ObjectBlockBase*>& bases) {
  m_pBlocks->addObjectBlockBases(bases);
}
