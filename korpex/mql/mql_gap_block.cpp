/*
 * Represents a gap in a query, with optional inner blocks to be matched within it. The compile
 * steps and the aggregate queries are mostly passed on to those inner blocks, and a gap without
 * them simply succeeds. For output, addObjectBlockBases creates a description that lets the gap be
 * treated like an object block of type pow_m.
 */
#include "mql_gap_block.h"

#include "korpex_exception.h"
#include "mql_object_block_base.h"
#include "mql_topograph.h"

// Takes over the mark string: its text is copied and the string freed on return. A null pMark
// leaves the mark empty.
GapBlock::GapBlock(int retrieval, std::string* pMark, Blocks* pInnerBlocks)
    : m_retrieval(retrieval), m_pInnerBlocks(pInnerBlocks), m_pObjectBlockBase(nullptr) {
  std::unique_ptr<std::string> mark(pMark);
  if (mark) m_mark = *mark;
}

GapBlock::~GapBlock() {}

void GapBlock::weed(MQLExecEnv* pEE, bool& bResult, int enclosing_node) {
  if (m_pInnerBlocks) m_pInnerBlocks->weed(pEE, bResult, enclosing_node);
}

bool GapBlock::symbol(MQLExecEnv* pEE, bool& bResult) {
  if (m_pInnerBlocks) {
    if (!m_pInnerBlocks->symbol(pEE, bResult)) return false;
    // bResult stays false for the caller, while the true return value says that the step itself
    // ran.
    if (!bResult) return true;
  }
  bResult = true;
  return true;
}

bool GapBlock::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                      std::set<std::string>& declared) {
  if (m_pInnerBlocks) {
    m_pInnerBlocks->symbolObjectReferences(pEE, bResult, declared);
    if (!bResult) return true;
  }
  bResult = true;
  return true;
}

bool GapBlock::resolveObjectReferences(MQLExecEnv* pEE) {
  if (m_pInnerBlocks) m_pInnerBlocks->resolveObjectReferences(pEE);
  return true;
}

bool GapBlock::type(MQLExecEnv* pEE, bool& bResult) {
  if (m_pInnerBlocks) {
    // Inside a gap there is one range: no implicit optional gaps.
    if (!m_pInnerBlocks->type(pEE, 1, bResult)) return false;
    if (!bResult) return true;
  }
  bResult = true;
  return true;
}

// Can only clear the flag, so a refusal from another block is kept. Inner blocks rule the strategy
// out because aggregateQuery throws for it.
void GapBlock::canUseInnermostFirst(bool& bResult) const {
  if (m_pInnerBlocks) bResult = false;
}

void GapBlock::makeAggregateQuery(AggregateQueryMap& mmap, const std::string& prefix,
                                  OvexDB* pDB) {
  if (m_pInnerBlocks) m_pInnerBlocks->makeAggregateQuery(mmap, prefix + "gap," + ";", pDB);
}

// Replaces whatever out held; without inner blocks the result is just "gap,".
void GapBlock::makeInnermostFirstQuery(AggregateQueryMap& mmap, std::string& out, OvexDB* pDB) {
  std::string inner;
  if (m_pInnerBlocks) m_pInnerBlocks->makeInnermostFirstQuery(mmap, inner, pDB);
  out = "gap," + inner;
}

bool GapBlock::aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pAccumulated,
                              const SetOfMonads& context, int strategy, int largest_object_length,
                              AggregateQueryMap& mmap) {
  // Comes before the strategy is looked at, so a gap without inner blocks accepts strategy 1 as
  // well, in line with canUseInnermostFirst.
  if (!m_pInnerBlocks) return true;
  switch (strategy) {
    case 0:
      // Empty only inside an object block that found nothing: its inner
      // blocks are never matched.
      if (pAccumulated->isEmpty()) return true;
      return m_pInnerBlocks->aggregateQuery(pEE, pAccumulated, context, 0, largest_object_length,
                                            mmap);
    case 1:
      KORPEX_THROW(KorpexException,
                   "We should not get here, since we don't know how to d Innermost First "
                   "strategy with this Gap Block");
    default:
      KORPEX_THROW(KorpexException, "Unknown aggregate query strategy");
  }
}

// Adds the gap's own description first and those of its inner blocks after it, so the list runs
// from outer to inner.
void GapBlock::addObjectBlockBases(std::vector<ObjectBlockBase*>& list) {
  std::unique_ptr<ObjectBlockBase> description(
      new ObjectBlockBase("pow_m", m_mark, m_retrieval, nullptr, false));
  description->m_node_number = 0;
  description->m_node_kind = kQNObjectBlockBase;
  description->setMonadUniquenessType(kWithoutUniqueMonads);
  // The mark is copied at this moment, so references have to be resolved before the descriptions
  // are built.
  if (m_bKeptForReferences) description->setKeptForReferences();
  // Added to the list before release(): if push_back throws, the description is still freed.
  // Afterwards the list holds the owning pointer, and m_pObjectBlockBase merely refers to it.
  list.push_back(description.get());
  m_pObjectBlockBase = description.release();
  if (m_pInnerBlocks) m_pInnerBlocks->addObjectBlockBases(list);
}
