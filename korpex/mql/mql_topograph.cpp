#include "mql_topograph.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "fast_monads.h"
#include "korpex_exception.h"
#include "mql_block_string.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_object_block.h"
#include "mql_start_monad_iterators.h"
#include "mql_using_range.h"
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
  return m_pUnorderedGroup != nullptr ? m_pUnorderedGroup->type(pEE, bResult)
                                      : m_pBlockString->type(pEE, context_range_type, bResult);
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

// Inside out, the innermost blocks read before any block around them has
// found its objects, so they must read wherever an enclosing block's objects
// may lie, not only in the IN set: an enclosing block related to the
// universe may take objects anywhere from the first to the last monad of
// its context, one that overlaps or starts in its context may reach past
// it by up to its longest object, and one that does so on a named set of
// monads may reach anywhere. Blocks whose objects share a store must read
// the same monads, so one set serves the whole query (reaching further than
// one path needs costs reading, never an answer: each clause is still
// applied at match time). False when the IN set itself will do.
bool innermostReach(const SetOfMonads& in_set, const QueryTextMap& blocks, SetOfMonads& reach) {
  bool bHull = false;
  bool bAnywhere = false;
  std::int64_t widen = 0;
  for (const auto& entry : blocks) {
    const ObjectBlock* pBlock = entry.second;
    if (pBlock->getInnerBlocks() == nullptr) continue;
    const MonadSetRelationClause& clause = *pBlock->getMSRC();
    if (clause.getUniverseOrSubstrate() == kMSRUniverse) bHull = true;
    if (clause.getOperation() == kMSROPartOf) continue;
    if (clause.isOwnMonads()) {
      widen += std::max(pBlock->getLargestObjectLength(), 1);
    } else {
      bAnywhere = true;
    }
  }
  if (!bHull && !bAnywhere && widen == 0) return false;
  const auto low = [&](monad_m first) -> monad_m {
    if (bAnywhere) return std::min<monad_m>(first, 1);
    return first > widen ? static_cast<monad_m>(first - widen) : std::min<monad_m>(first, 1);
  };
  const auto high = [&](monad_m last) -> monad_m {
    if (bAnywhere) return MAX_MONAD;
    return static_cast<monad_m>(std::min<std::int64_t>(std::int64_t{last} + widen, MAX_MONAD));
  };
  reach = SetOfMonads();
  if (bHull || bAnywhere) {
    reach.add(low(in_set.first()), high(in_set.last()));
  } else {
    SOMConstIterator it(&in_set);
    while (it.hasNext()) {
      const MonadSetElement& range = it.next();
      reach.add(low(range.first()), high(range.last()));
    }
  }
  return true;
}

}  // namespace

bool Topograph::aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads,
                               const SetOfMonads& in_set, int strategy) {
  SetOfMonads reach;
  if (strategy == kAggregateInnermostFirst && !in_set.isEmpty() &&
      innermostReach(in_set, m_query_texts, reach)) {
    return m_pBlocks->aggregateQuery(pEE, pMonads, reach, strategy, 0, m_query_texts);
  }
  return m_pBlocks->aggregateQuery(pEE, pMonads, in_set, strategy, 0, m_query_texts);
}

void Topograph::addObjectBlockBases(std::vector<ObjectBlockBase*>& bases) {
  m_pBlocks->addObjectBlockBases(bases);
}
