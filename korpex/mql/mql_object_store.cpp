// The aggregate pass: before a query is matched, every object block fills
// its object store from the database, once per distinct aggregate query
// key (blocks with equal keys share one store); then each block makes the
// description copy that the result keeps.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "fast_monads.h"
#include "inst.h"
#include "inst_object.h"
#include "inst_skiplist.h"
#include "korpex_exception.h"
#include "mql_block.h"
#include "mql_ffeatures.h"
#include "mql_gap_block.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_object.h"
#include "mql_object_block.h"
#include "mql_R.h"
#include "mql_topograph.h"
#include "query_memory.h"

//////////////////////////////////////////////////////////////////////////////
// Block: dispatch by kind

void Block::canUseInnermostFirst(bool& bResult) const {
  switch (m_kind) {
    case kOptGapBlock:
      m_pOptGapBlock->canUseInnermostFirst(bResult);
      break;
    case kGapBlock:
      m_pGapBlock->canUseInnermostFirst(bResult);
      break;
    case kObjectBlock:
      m_pObjectBlock->canUseInnermostFirst(bResult);
      break;
    case kNotExistObjectBlock:
      // Whether nothing exists cannot be decided from the inside out.
      bResult = false;
      break;
    case kPowerBlock:
      break;
    default:
      KORPEX_THROW(KorpexException, "Unknown block type");
  }
}

void Block::makeAggregateQuery(AggregateQueryMap& mmap, const std::string& prefix, OvexDB* pDB) {
  switch (m_kind) {
    case kOptGapBlock:
      m_pOptGapBlock->makeAggregateQuery(mmap, prefix, pDB);
      break;
    case kGapBlock:
      m_pGapBlock->makeAggregateQuery(mmap, prefix, pDB);
      break;
    case kObjectBlock:
    case kNotExistObjectBlock:
      m_pObjectBlock->makeAggregateQuery(mmap, prefix, pDB);
      break;
    case kPowerBlock:
      break;
    default:
      KORPEX_THROW(KorpexException, "Unknown block type");
  }
}

void Block::makeInnermostFirstQuery(AggregateQueryMap& mmap, std::string& out, OvexDB* pDB) {
  switch (m_kind) {
    case kOptGapBlock:
      m_pOptGapBlock->makeInnermostFirstQuery(mmap, out, pDB);
      break;
    case kGapBlock:
      m_pGapBlock->makeInnermostFirstQuery(mmap, out, pDB);
      break;
    case kObjectBlock:
    case kNotExistObjectBlock:
      m_pObjectBlock->makeInnermostFirstQuery(mmap, out, pDB);
      break;
    case kPowerBlock:
      break;
    default:
      KORPEX_THROW(KorpexException, "Unknown block type");
  }
}

bool Block::aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pAccumulated,
                           const SetOfMonads& context, int strategy, int largest_object_length,
                           AggregateQueryMap& mmap) {
  switch (m_kind) {
    case kOptGapBlock:
      return m_pOptGapBlock->aggregateQuery(pEE, pAccumulated, context, strategy,
                                            largest_object_length, mmap);
    case kGapBlock:
      return m_pGapBlock->aggregateQuery(pEE, pAccumulated, context, strategy,
                                         largest_object_length, mmap);
    case kObjectBlock:
    case kNotExistObjectBlock:
      return m_pObjectBlock->aggregateQuery(pEE, pAccumulated, context, strategy,
                                            largest_object_length, mmap);
    case kPowerBlock:
      return true;
    default:
      KORPEX_THROW(KorpexException, "Unknown block type");
  }
}

void Block::addObjectBlockBases(std::vector<ObjectBlockBase*>& list) {
  switch (m_kind) {
    case kOptGapBlock:
      m_pOptGapBlock->addObjectBlockBases(list);
      break;
    case kGapBlock:
      m_pGapBlock->addObjectBlockBases(list);
      break;
    case kObjectBlock:
    case kNotExistObjectBlock:
      m_pObjectBlock->addObjectBlockBases(list);
      break;
    case kPowerBlock:
      break;
    default:
      KORPEX_THROW(KorpexException, "Unknown object block type");
  }
}

//////////////////////////////////////////////////////////////////////////////
// ObjectBlock: keys

namespace {

std::string keyWithClause(const std::string& prefix, const std::string& object_type_name,
                          const std::string& pre_query, const MonadSetRelationClause& clause,
                          MQLObject& object) {
  std::string key = prefix + object_type_name + "," + pre_query + "#MSRC#" +
                    clause.toShortString() + "#FEAT#";
  for (const std::string& name : object.getHumanReadableFeatureNames()) key += "," + name;
  return key;
}

// The block's clause with OVERLAP in place of its operation: inside out,
// objects are read wherever they touch what was found, and the clause
// itself is applied at match time.
MonadSetRelationClause overlapping(const MonadSetRelationClause& clause) {
  MonadSetRelationClause copy(clause);
  copy.setOperation(kMSROOverlap);
  return copy;
}

}  // namespace

std::string ObjectBlock::makeAggregateKey(const std::string& prefix) const {
  return keyWithClause(prefix, m_object_type_name, m_pre_query_string, *m_pClause, *m_pObject);
}

std::string ObjectBlock::makeInnermostFirstKey(const std::string& prefix) const {
  return keyWithClause(prefix, m_object_type_name, m_pre_query_string, overlapping(*m_pClause),
                       *m_pObject);
}

void ObjectBlock::makeAggregateQuery(AggregateQueryMap& mmap, const std::string& prefix,
                                     OvexDB* pDB) {
  // The restriction tree made in the symbol step is reused.
  computePreQueryString(pDB);
  m_aggregate_query_key = makeAggregateKey(prefix);
  mmap.insert(std::make_pair(m_aggregate_query_key, this));
  if (m_pInnerBlocks != nullptr) {
    m_pInnerBlocks->makeAggregateQuery(mmap, m_aggregate_query_key + ";", pDB);
  }
}

void ObjectBlock::makeInnermostFirstQuery(AggregateQueryMap& mmap, std::string& out,
                                          OvexDB* pDB) {
  std::string inner;
  if (m_pInnerBlocks != nullptr) m_pInnerBlocks->makeInnermostFirstQuery(mmap, inner, pDB);
  computePreQueryString(pDB);
  m_aggregate_query_key = makeInnermostFirstKey(inner + ";");
  mmap.insert(std::make_pair(m_aggregate_query_key, this));
  out = m_aggregate_query_key;
}

//////////////////////////////////////////////////////////////////////////////
// ObjectBlock: the strategy and the pass

namespace {

// The monads from first to last of every object in the store, with gaps of
// up to d monads filled: the store's objects come in order of first monad,
// so one walk joins them, without building the unfilled set first.
FastSetOfMonads objectSpansJoined(const Inst& inst, monad_m d) {
  const std::int64_t join = std::max<std::int64_t>(d, 1);
  FastSetOfMonads spans;
  InstIterator it = inst.begin();
  bool bOpen = false;
  monad_m first = 0;
  monad_m last = 0;
  while (it.hasNext()) {
    const InstObject* o = it.next();
    if (bOpen && std::int64_t{o->getFirst()} - last <= join) {
      last = std::max(last, o->getLast());
      continue;
    }
    if (bOpen) spans.add(first, last);
    bOpen = true;
    first = o->getFirst();
    last = o->getLast();
  }
  if (bOpen) spans.add(first, last);
  return spans;
}

}  // namespace

void ObjectBlock::canUseInnermostFirst(bool& bResult) const {
  if (!bResult) return;
  if (m_pFeatureConstraints != nullptr && m_pFeatureConstraints->hasObjectReferenceUsage()) {
    // Its objects depend on objects matched elsewhere.
    bResult = false;
  } else if (m_pInnerBlocks != nullptr) {
    m_pInnerBlocks->canUseInnermostFirst(bResult);
  } else {
    // An innermost block must narrow the search with constraints of its own.
    bResult = m_pFeatureConstraints != nullptr;
  }
}

bool ObjectBlock::aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pAccumulated,
                                 const SetOfMonads& context, int strategy,
                                 int largest_object_length, AggregateQueryMap& mmap) {
  const int d = std::max(largest_object_length, getLargestObjectLength());
  if (strategy == kAggregateOrdinary) {
    if (!fillInst(pEE, SetOfMonads(*pAccumulated), nullptr, mmap)) return false;
    if (m_pInnerBlocks != nullptr) {
      FastSetOfMonads span;
      m_pStore->getInst()->getMonads(span);
      if (!m_pInnerBlocks->aggregateQuery(pEE, &span, context, strategy, d, mmap)) return false;
    }
    return true;
  }
  if (strategy != kAggregateInnermostFirst) {
    KORPEX_THROW(KorpexException, "Unknown aggregate query strategy");
  }

  MonadSetRelationClause overlap = overlapping(*m_pClause);
  FastSetOfMonads found;
  if (m_pInnerBlocks != nullptr) {
    if (!m_pInnerBlocks->aggregateQuery(pEE, &found, context, strategy, d, mmap)) return false;
    if (found.isEmpty()) {
      // Nothing inside can match, so neither can this block.
      if (pAccumulated != nullptr) pAccumulated->clear();
      SetOfMonadsWithInst* pEmpty = new SetOfMonadsWithInst(std::vector<std::string>());
      pEmpty->getInst()->setFrozen(true);
      setObjectStore(pEmpty);
      return true;
    }
    // The sets handed up from inner blocks were mostly joined with the same d
    // already, and rebuilding one that stays the same costs a tree per call.
    if (found.hasGapUpTo(d)) found = found.fillGaps(d);
    if (!fillInst(pEE, SetOfMonads(found), &overlap, mmap)) return false;
  } else {
    if (!fillInst(pEE, context.fillGaps(d), &overlap, mmap)) return false;
  }
  // At the top of the tree nobody reads what the blocks found.
  if (pAccumulated == nullptr) return true;
  pAccumulated->unionWith(std::move(found));
  pAccumulated->unionWith(objectSpansJoined(*m_pStore->getInst(), d));
  return true;
}

bool ObjectBlock::fillInst(MQLExecEnv* pEE, const SetOfMonads& monads,
                           MonadSetRelationClause* pOverride, AggregateQueryMap& mmap) {
  // A block that asks the same question as one already answered shares its
  // answer.
  const auto equal = mmap.equal_range(m_aggregate_query_key);
  for (auto it = equal.first; it != equal.second && m_pStore == nullptr; ++it) {
    const ObjectBlock* pOther = it->second;
    if (pOther != this && pOther->getObjectStore() != nullptr) {
      setObjectStore(new SetOfMonadsWithInst(*pOther->getObjectStore()),
                     pOther->getStorePreQuery());
    }
  }
  if (m_pStore == nullptr) {
    SetOfMonadsWithInst* pStore = nullptr;
    try {
      pStore = R_inst(pEE, monads, this, pOverride);
    } catch (const QueryMemoryError&) {
      // The query's memory bound ends the statement, saying so.
      throw;
    } catch (const OvexDBException&) {
      return false;
    }
    if (pStore != m_pStore.get()) setObjectStore(pStore, m_pre_query_string);
    m_pStore->getInst()->setFrozen(true);
    // The blocks of one key are filled in another order than they were
    // entered (a group's links, for one): moved to the front of its key,
    // this answer is the first entry every later block of the key looks at,
    // instead of one behind all the blocks still empty.
    for (auto it = equal.first; it != equal.second; ++it) {
      if (it->second != this) continue;
      if (it != equal.first) {
        const auto front = equal.first;
        mmap.insert(front, mmap.extract(it));
      }
      break;
    }
  }
  return true;
}

void ObjectBlock::addObjectBlockBases(std::vector<ObjectBlockBase*>& list) {
  std::unique_ptr<ObjectBlockBase> pCopy(new ObjectBlockBase(*this));
  list.push_back(pCopy.get());
  m_pDescriptionCopy = pCopy.release();
  if (m_pInnerBlocks != nullptr) m_pInnerBlocks->addObjectBlockBases(list);
}
