// Block: one element of a block string. It holds exactly one node, by kind:
//   0 optional gap block, 1 gap block, 2 object block, 3 NOTEXIST object
//   block, 4 power block (".."),
// and dispatches every phase to it. A kind outside 0-4 throws
// KorpexException.
//
// It derives from ByMonads without a monad set (a block has no BY MONADS
// clause).
#ifndef MQL_BLOCK_H
#define MQL_BLOCK_H

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "monads.h"
#include "mql_aggregate_query_map.h"
#include "mql_monad_sets.h"

class FastSetOfMonads;
class GapBlock;
class MQLExecEnv;
class ObjectBlock;
class ObjectBlockBase;
class OptGapBlock;
class OvexDB;
class Power;
class StartMonadIterator;

enum eBlockKind {
  kOptGapBlock = 0,
  kGapBlock = 1,
  kObjectBlock = 2,
  kNotExistObjectBlock = 3,
  kPowerBlock = 4
};

class Block : public ByMonads {
 public:
  // Each takes the node over.
  explicit Block(OptGapBlock* pOptGapBlock);
  explicit Block(GapBlock* pGapBlock);
  explicit Block(Power* pPower);
  // Kind 2, or 3 when the object block's NOTEXIST flag is set.
  explicit Block(ObjectBlock* pObjectBlock);
  ~Block() override;

  using ByMonads::weed;
  // is_first / is_last: the block's place in its blocks; enclosing_node: the
  // block string it stands in (-1 at the top level).
  void weed(MQLExecEnv* pEE, bool& bResult, bool is_first, bool is_last, int enclosing_node);
  bool symbol(MQLExecEnv* pEE, bool& bResult);
  bool symbolObjectReferences(MQLExecEnv* pEE, bool& bResult, std::set<std::string>& declared);
  bool resolveObjectReferences(MQLExecEnv* pEE);
  // context_range_type: the range type of the enclosing object type (0 at
  // the top); only the inner blocks of object blocks read their own.
  bool type(MQLExecEnv* pEE, int context_range_type, bool& bResult);
  // Adds the lower-cased monad set name of an object block's clause.
  void collectMonadSetNames(std::set<std::string>& names) const;

  // The aggregate pass (dispatch by kind; see the object block).
  void canUseInnermostFirst(bool& bResult) const;
  void makeAggregateQuery(AggregateQueryMap& mmap, const std::string& prefix, OvexDB* pDB);
  void makeInnermostFirstQuery(AggregateQueryMap& mmap, std::string& out, OvexDB* pDB);
  bool aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pAccumulated, const SetOfMonads& context,
                      int strategy, int largest_object_length, AggregateQueryMap& mmap);
  void addObjectBlockBases(std::vector<ObjectBlockBase*>& list);

  // A new iterator over the monads at which this block can begin, from Sm
  // on, within universe U and substrate Su; the caller deletes it.
  StartMonadIterator* getSMI(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                             monad_m Sm);

  int getKind() const { return m_kind; }
  bool isObjectBlock() const;
  bool isGapBlock() const;
  GapBlock* getGapBlock() const { return m_pGapBlock.get(); }
  OptGapBlock* getOptGapBlock() const { return m_pOptGapBlock.get(); }
  ObjectBlock* getObjectBlock() const { return m_pObjectBlock.get(); }
  Power* getPower() const { return m_pPower.get(); }
  // The gap block of kind 0 or 1, else null.
  GapBlock* getAnyGapBlock() const;

 private:
  int m_kind;
  std::unique_ptr<GapBlock> m_pGapBlock;
  std::unique_ptr<OptGapBlock> m_pOptGapBlock;
  std::unique_ptr<ObjectBlock> m_pObjectBlock;
  std::unique_ptr<Power> m_pPower;
};

#endif  // MQL_BLOCK_H
