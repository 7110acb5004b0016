// The string of blocks of a topographic query: alternatives joined by OR
// (BlockString), sequences (BlockString2), elements with an optional STAR
// (BlockString1), and single blocks or bracketed strings (BlockString0);
// and the limits of a power block ("..", Power).
//
// The parser builds them; the statement's weed, symbol and type steps check
// and complete them; the aggregate pass and the query-text builders walk
// them before matching. Every phase visits the children in the order
// written and hands single blocks to Block.
//
// Conventions of the check phases: a compiler error appends its message to
// the environment's compiler-error text and clears bResult; a database
// error makes the phase answer false. The first failing node ends a phase.
//
// Each node owns its children and deletes them with itself.
#ifndef MQL_BLOCK_STRING_H
#define MQL_BLOCK_STRING_H

#include <set>
#include <string>
#include <vector>

#include "monads.h"
#include "mql_query_node.h"
#include "mql_query_texts.h"

class Block;
class BlockString;
class FastSetOfMonads;
class MQLExecEnv;
class MQLMonadSetElement;
class ObjectBlockBase;
class OvexDB;
class StartMonadIterator;
class Straw;

// ".." with its limits: how many monads may lie between the elements around
// it. MAX_MONAD as the upper limit means no limit.
class Power {
 public:
  // ".." with or without a restrictor: 0 to the limit.
  explicit Power(int limit);
  // ".. BETWEEN low AND high".
  Power(int low, int high);
  Power(const Power&) = delete;
  Power& operator=(const Power&) = delete;
  virtual ~Power();

  int getLow() const { return m_low; }
  int getHigh() const { return m_high; }

 private:
  int m_low;
  int m_high;
};

// One block, or a whole block string in square brackets.
class BlockString0 {
 public:
  explicit BlockString0(Block* pBlock);
  explicit BlockString0(BlockString* pBlockString);
  BlockString0(const BlockString0&) = delete;
  BlockString0& operator=(const BlockString0&) = delete;
  virtual ~BlockString0();

  // Exactly one is set.
  Block* getBlock() const { return m_pBlock; }
  BlockString* getBlockString() const { return m_pBlockString; }

  // Single blocks only (false for a bracketed string).
  bool isGapBlock() const;    // a gap or optional gap block
  bool isPowerBlock() const;
  bool isObjectBlock() const;  // an object block that is not NOTEXIST
  bool startsWithPowerBlock() const;
  bool hasObjectBlock() const;
  // Whether it may match without consuming a monad (an optional gap, a
  // NOTEXIST block, a bracket with such an alternative): such a match stands
  // where what follows it begins (BlockString2::getSMI).
  bool mayMatchNoMonad() const;

  void weed(MQLExecEnv* pEE, bool& bResult, bool is_first, bool is_last, bool prev_is_gap,
            bool prev_is_power, int enclosing_node);
  bool symbol(MQLExecEnv* pEE, bool& bResult);
  void symbolObjectReferences(MQLExecEnv* pEE, bool& bResult, std::set<std::string>& declared);
  void resolveObjectReferences(MQLExecEnv* pEE);
  bool type(MQLExecEnv* pEE, int context_range_type, bool& bResult);
  void collectMonadSetNames(std::set<std::string>& names) const;
  bool aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads, const SetOfMonads& in_set,
                      int strategy, int largest_object_length, QueryTextMap& texts);
  void makeAggregateQuery(QueryTextMap& texts, const std::string& prefix, OvexDB* pDB);
  void makeInnermostFirstQuery(QueryTextMap& texts, std::string& out, OvexDB* pDB);
  void canUseInnermostFirst(bool& bCanUse);
  void addObjectBlockBases(std::vector<ObjectBlockBase*>& bases);
  // Where a match of it that consumes a monad may begin, from Sm on: an
  // object block where its objects begin, a gap block or optional gap where
  // a gap of Su begins, a bracket where its alternatives begin
  // (BlockString::getSMI); a NOTEXIST block nowhere. Su must outlive the
  // iterator.
  StartMonadIterator* getSMI(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                             monad_m Sm);

 private:
  Block* m_pBlock;
  BlockString* m_pBlockString;
};

// One element of a sequence, possibly repeated with a STAR.
class BlockString1 {
 public:
  explicit BlockString1(BlockString0* pBlockString0);
  // With a STAR: the chain of ranges written after it (or 0-MAX_MONAD), taken
  // over.
  BlockString1(BlockString0* pBlockString0, MQLMonadSetElement* pStarChain);
  BlockString1(const BlockString1&) = delete;
  BlockString1& operator=(const BlockString1&) = delete;
  virtual ~BlockString1();

  BlockString0* getBlockString0() const { return m_pBlockString0; }
  bool hasStar() const { return m_pStarChain != nullptr; }
  // The STAR's set, built by the symbol step; null before and without STAR.
  const SetOfMonads* getStarSet() const { return m_pStarSet; }
  const MQLMonadSetElement* getStarChain() const { return m_pStarChain; }

  bool startsWithPowerBlock() const;
  bool hasObjectBlock() const;
  bool mayMatchNoMonad() const;

  void weed(MQLExecEnv* pEE, bool& bResult, bool is_first, bool is_last, bool prev_is_gap,
            bool prev_is_power, int enclosing_node);
  bool symbol(MQLExecEnv* pEE, bool& bResult);
  void symbolObjectReferences(MQLExecEnv* pEE, bool& bResult, std::set<std::string>& declared);
  void resolveObjectReferences(MQLExecEnv* pEE);
  bool type(MQLExecEnv* pEE, int context_range_type, bool& bResult);
  void collectMonadSetNames(std::set<std::string>& names) const;
  bool aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads, const SetOfMonads& in_set,
                      int strategy, int largest_object_length, QueryTextMap& texts);
  void makeAggregateQuery(QueryTextMap& texts, const std::string& prefix, OvexDB* pDB);
  void makeInnermostFirstQuery(QueryTextMap& texts, std::string& out, OvexDB* pDB);
  void canUseInnermostFirst(bool& bCanUse);
  void addObjectBlockBases(std::vector<ObjectBlockBase*>& bases);
  // Where a match that consumes a monad may begin: the element's (a
  // repetition of none stands where what follows it begins, see
  // BlockString2::getSMI).
  StartMonadIterator* getSMI(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                             monad_m Sm);

 private:
  BlockString0* m_pBlockString0;
  SetOfMonads* m_pStarSet;
  MQLMonadSetElement* m_pStarChain;
  // Set while getSMI finds the starts of a repeated element.
  bool m_bFindingStarts = false;
};

// A sequence: its first element and the rest. A query-tree node, numbered by
// the weed step, so that object blocks can tell the sequences around them
// which references they declare, and object reference usages can find the
// objects matched so far.
class BlockString2 : public QueryNode {
 public:
  // The last element of a sequence.
  explicit BlockString2(BlockString1* pFirst);
  // An element followed by the rest; adjacent when "!" stood between them.
  BlockString2(BlockString1* pFirst, BlockString2* pRest, bool bAdjacent);
  BlockString2(const BlockString2&) = delete;
  BlockString2& operator=(const BlockString2&) = delete;
  // Frees the rest in a loop: a long sequence costs no stack.
  virtual ~BlockString2();

  BlockString1* getFirst() const { return m_pFirst; }
  BlockString2* getRest() const { return m_pRest; }
  bool isAdjacent() const { return m_bAdjacent; }
  int getEnclosingNodeNumber() const { return m_enclosing_node; }
  std::set<std::string>& getDeclaredReferences() { return m_declared_references; }
  // The straw matched so far by the first element while the matcher matches
  // the rest; not owned.
  Straw* getPrefixStraw() const { return m_pPrefixStraw; }
  void setPrefixStraw(Straw* pStraw) { m_pPrefixStraw = pStraw; }

  // Whether the rest begins with a single power block. Throws
  // KorpexException without a rest.
  bool nextIsPowerBlock() const;
  // The power block that begins the rest. Throws KorpexException without a
  // rest, when the rest begins with a bracketed string, or when its block is
  // no power block.
  const Power* getPowerBlock() const;
  bool startsWithPowerBlock() const;
  bool hasObjectBlock() const;
  // Every element may match without consuming a monad.
  bool mayMatchNoMonad() const;

  void weed(MQLExecEnv* pEE, bool& bResult, bool is_first, bool is_last, bool prev_is_gap,
            bool prev_is_power, int enclosing_node);
  bool symbol(MQLExecEnv* pEE, bool& bResult);
  void symbolObjectReferences(MQLExecEnv* pEE, bool& bResult, std::set<std::string>& declared);
  void resolveObjectReferences(MQLExecEnv* pEE);
  // May insert implicit optional gaps between elements (see the source).
  bool type(MQLExecEnv* pEE, int context_range_type, bool& bResult);
  void collectMonadSetNames(std::set<std::string>& names) const;
  bool aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads, const SetOfMonads& in_set,
                      int strategy, int largest_object_length, QueryTextMap& texts);
  void makeAggregateQuery(QueryTextMap& texts, const std::string& prefix, OvexDB* pDB);
  void makeInnermostFirstQuery(QueryTextMap& texts, std::string& out, OvexDB* pDB);
  void canUseInnermostFirst(bool& bCanUse);
  void addObjectBlockBases(std::vector<ObjectBlockBase*>& bases);
  // Where the sequence may begin, from Sm on: where its first element
  // begins when it consumes a monad and, when that element may match no
  // monad, where what follows it begins: the rest (past a power block, each
  // distance before where what follows that begins), at the end what
  // follows the bracket around it (getFollow), and with nothing after it
  // the monads of `stands`, given by the caller (at the head of blocks the
  // first monad of their substrate; after a power block the monads each
  // distance may place it); and where a repeated bracket around it begins
  // again (getRepeats). Su must outlive the iterator.
  StartMonadIterator* getSMI(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                             monad_m Sm, monad_m max_range, const SetOfMonads& stands);

  // What follows the last element of this sequence where it stands in a
  // bracket: the rest of the sequence around the bracket (or, at its end,
  // what follows that one); null at the top of blocks. Set by setFollow.
  BlockString2* getFollow() const { return m_pFollow; }
  // The repeated elements (with a STAR) around the bracket this sequence
  // stands in whose next repetition may follow its last element.
  const std::vector<BlockString1*>& getRepeats() const { return m_repeats; }
  // Whether the first element is the optional gap the type step put
  // between two elements: a gap between their monads, so none after an
  // element that matched no monad.
  bool isImplicitGap() const { return m_bImplicitGap; }

 private:
  friend class BlockString;

  BlockString1* m_pFirst;
  BlockString2* m_pRest;
  bool m_bAdjacent;
  bool m_bImplicitGap = false;
  BlockString2* m_pFollow = nullptr;
  std::vector<BlockString1*> m_repeats;
  int m_enclosing_node;
  std::set<std::string> m_declared_references;
  Straw* m_pPrefixStraw;
};

// Alternatives joined by OR.
class BlockString {
 public:
  explicit BlockString(BlockString2* pAlternative);
  BlockString(BlockString2* pAlternative, BlockString* pOtherAlternatives);
  BlockString(const BlockString&) = delete;
  BlockString& operator=(const BlockString&) = delete;
  // Frees the other alternatives in a loop.
  virtual ~BlockString();

  BlockString2* getAlternative() const { return m_pAlternative; }
  BlockString* getOtherAlternatives() const { return m_pOtherAlternatives; }

  bool startsWithPowerBlock() const;
  bool hasObjectBlock() const;
  // Some alternative may match without consuming a monad.
  bool mayMatchNoMonad() const;

  void weed(MQLExecEnv* pEE, bool& bResult, bool is_first, bool is_last, bool prev_is_gap,
            bool prev_is_power, int enclosing_node);
  bool symbol(MQLExecEnv* pEE, bool& bResult);
  void symbolObjectReferences(MQLExecEnv* pEE, bool& bResult, std::set<std::string>& declared);
  void resolveObjectReferences(MQLExecEnv* pEE);
  bool type(MQLExecEnv* pEE, int context_range_type, bool& bResult);
  void collectMonadSetNames(std::set<std::string>& names) const;
  bool aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads, const SetOfMonads& in_set,
                      int strategy, int largest_object_length, QueryTextMap& texts);
  void makeAggregateQuery(QueryTextMap& texts, const std::string& prefix, OvexDB* pDB);
  void makeInnermostFirstQuery(QueryTextMap& texts, std::string& out, OvexDB* pDB);
  void canUseInnermostFirst(bool& bCanUse);
  void addObjectBlockBases(std::vector<ObjectBlockBase*>& bases);
  // Every monad where one of the alternatives may begin
  // (BlockString2::getSMI), inside a bracket: none stands with nothing
  // after the bracket (the sequence around it adds that).
  StartMonadIterator* getSMI(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                             monad_m Sm);
  // The same for the block string of blocks, whose matches that consume no
  // monad stand at `stands`.
  StartMonadIterator* getSMI(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                             monad_m Sm, monad_m max_range, const SetOfMonads& stands);
  // Records in every sequence of the alternatives, brackets within them
  // included, what follows it (BlockString2::getFollow, getRepeats):
  // pFollow and the repetitions of `repeats` after the alternatives
  // themselves. Called once the type step has put in the implicit gaps.
  void setFollow(BlockString2* pFollow, const std::vector<BlockString1*>& repeats = {});

 private:
  BlockString2* m_pAlternative;
  BlockString* m_pOtherAlternatives;
};

#endif  // MQL_BLOCK_STRING_H
