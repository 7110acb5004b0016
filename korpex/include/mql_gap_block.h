// Gap blocks: [gap ...] matches a stretch of monads missing from the
// substrate between two of its ranges; [gap? ...] matches such a stretch
// when there is one at the current position and otherwise matches without
// consuming a monad. Both may carry a mark, a retrieval kind (NORETRIEVE by
// default) and inner blocks, which are matched inside the gap.
//
// A Block of kind 0 (optional gap) or 1 (gap) holds one and dispatches every
// phase to it; the two classes differ only in that kind. A gap has no node
// number and no database retrieval of its own; results show it as an object
// of type "pow_m" described by the ObjectBlockBase that addObjectBlockBases
// makes.
#ifndef MQL_GAP_BLOCK_H
#define MQL_GAP_BLOCK_H

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mql_aggregate_query_map.h"

class Blocks;
class FastSetOfMonads;
class MQLExecEnv;
class ObjectBlockBase;
class OvexDB;
class SetOfMonads;

class GapBlock {
 public:
  // Takes over the mark (null: none) and the inner blocks (may be null).
  GapBlock(int retrieval, std::string* pMark, Blocks* pInnerBlocks);
  GapBlock(const GapBlock&) = delete;
  GapBlock& operator=(const GapBlock&) = delete;
  virtual ~GapBlock();

  // The phases; each only passes through to the inner blocks.
  void weed(MQLExecEnv* pEE, bool& bResult, int enclosing_node);
  bool symbol(MQLExecEnv* pEE, bool& bResult);
  bool symbolObjectReferences(MQLExecEnv* pEE, bool& bResult, std::set<std::string>& declared);
  bool resolveObjectReferences(MQLExecEnv* pEE);
  bool type(MQLExecEnv* pEE, bool& bResult);

  // The aggregate pass.
  void canUseInnermostFirst(bool& bResult) const;
  void makeAggregateQuery(AggregateQueryMap& mmap, const std::string& prefix, OvexDB* pDB);
  void makeInnermostFirstQuery(AggregateQueryMap& mmap, std::string& out, OvexDB* pDB);
  bool aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pAccumulated, const SetOfMonads& context,
                      int strategy, int largest_object_length, AggregateQueryMap& mmap);
  // Appends the "pow_m" description (the list owns it) and remembers it.
  void addObjectBlockBases(std::vector<ObjectBlockBase*>& list);

  int getRetrieval() const { return m_retrieval; }
  // A NORETRIEVE gap around a block whose objects a later block's reference
  // reads: its entries stay in the inner sheaves while the query is matched
  // (ObjectBlockBase::isKeptForReferences, which its description copies).
  void setKeptForReferences() { m_bKeptForReferences = true; }
  const std::string& getMark() const { return m_mark; }
  Blocks* getInnerBlocks() const { return m_pInnerBlocks.get(); }
  // Null before addObjectBlockBases.
  const ObjectBlockBase* getObjectBlockBase() const { return m_pObjectBlockBase; }

 private:
  int m_retrieval;
  std::unique_ptr<Blocks> m_pInnerBlocks;
  ObjectBlockBase* m_pObjectBlockBase;  // not owned
  std::string m_mark;
  bool m_bKeptForReferences = false;
};

class OptGapBlock : public GapBlock {
 public:
  using GapBlock::GapBlock;
};

#endif  // MQL_GAP_BLOCK_H
