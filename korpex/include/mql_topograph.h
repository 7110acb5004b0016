// The frame of a topographic query: Blocks (a block string or an unordered
// group of object blocks, with an optional RANGE clause), which is both the
// whole query and the inner pattern of an object or gap block; the
// unordered group and its chain of object blocks; and the Topograph, the
// root, which drives every phase over the tree and holds the table of
// aggregate query texts.
//
// Phase conventions as in mql_block_string.h. Each node owns what it holds.
#ifndef MQL_TOPOGRAPH_H
#define MQL_TOPOGRAPH_H

#include <set>
#include <string>
#include <vector>

#include "monads.h"
#include "mql_query_texts.h"

class BlockString;
class FastSetOfMonads;
class MQLExecEnv;
class ObjectBlock;
class ObjectBlockBase;
class OvexDB;
class StartMonadIterator;
class UsingRange;

// One link of the chain of an unordered group. The parser chains the group
// newest first: the head holds the object block written last, and next
// leads back to the first. Every phase handles next before its own block,
// so the blocks are visited in the order written.
class ObjectBlockString {
 public:
  // Takes both over; pNext is null for the first block written.
  ObjectBlockString(ObjectBlockString* pNext, ObjectBlock* pObjectBlock);
  ObjectBlockString(const ObjectBlockString&) = delete;
  ObjectBlockString& operator=(const ObjectBlockString&) = delete;
  // Frees the links before it in a loop.
  ~ObjectBlockString();

  ObjectBlockString* getNext() const { return m_pNext; }
  ObjectBlock* getObjectBlock() const { return m_pObjectBlock; }
  int count() const;

  void weed(MQLExecEnv* pEE, bool& bResult, int enclosing_node);
  bool symbol(MQLExecEnv* pEE, bool& bResult);
  // Each member works on its own copy of the names: declarations do not
  // pass from one member of a group to another.
  void symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                              const std::set<std::string>& declared);
  void resolveObjectReferences(MQLExecEnv* pEE);
  bool type(MQLExecEnv* pEE, bool& bResult);
  void collectMonadSetNames(std::set<std::string>& names) const;
  bool aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads, const SetOfMonads& in_set,
                      int strategy, int largest_object_length, QueryTextMap& texts);
  void makeAggregateQuery(QueryTextMap& texts, const std::string& prefix, OvexDB* pDB);
  void makeInnermostFirstQuery(QueryTextMap& texts, std::string& out, OvexDB* pDB);
  void canUseInnermostFirst(bool& bCanUse);
  void addObjectBlockBases(std::vector<ObjectBlockBase*>& bases);
  // The start monads of this link's own object block.
  StartMonadIterator* getSMI(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                             monad_m Sm);

 private:
  // The links from the first written to this one.
  std::vector<ObjectBlockString*> inWrittenOrder();
  std::vector<const ObjectBlockString*> inWrittenOrder() const;

  ObjectBlockString* m_pNext;
  ObjectBlock* m_pObjectBlock;
};

// [UNORDEREDGROUP object blocks]: object blocks that must all match, each
// anywhere.
class UnorderedGroup {
 public:
  explicit UnorderedGroup(ObjectBlockString* pChain);
  UnorderedGroup(const UnorderedGroup&) = delete;
  UnorderedGroup& operator=(const UnorderedGroup&) = delete;
  ~UnorderedGroup();

  ObjectBlockString* getObjectBlockString() const { return m_pChain; }

  void weed(MQLExecEnv* pEE, bool& bResult, int enclosing_node);
  bool symbol(MQLExecEnv* pEE, bool& bResult);
  void symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                              const std::set<std::string>& declared);
  void resolveObjectReferences(MQLExecEnv* pEE);
  bool type(MQLExecEnv* pEE, bool& bResult);
  void collectMonadSetNames(std::set<std::string>& names) const;
  bool aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads, const SetOfMonads& in_set,
                      int strategy, int largest_object_length, QueryTextMap& texts);
  void makeAggregateQuery(QueryTextMap& texts, const std::string& prefix, OvexDB* pDB);
  void makeInnermostFirstQuery(QueryTextMap& texts, std::string& out, OvexDB* pDB);
  void canUseInnermostFirst(bool& bCanUse);
  void addObjectBlockBases(std::vector<ObjectBlockBase*>& bases);

 private:
  ObjectBlockString* m_pChain;
};

// A block string or an unordered group, with its RANGE clause (null for no
// clause and for RANGE ALL).
class Blocks {
 public:
  Blocks(BlockString* pBlockString, UsingRange* pUsingRange);
  Blocks(UnorderedGroup* pUnorderedGroup, UsingRange* pUsingRange);
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;
  virtual ~Blocks();

  // Exactly one of the two is set.
  BlockString* getBlockString() const { return m_pBlockString; }
  UnorderedGroup* getUnorderedGroup() const { return m_pUnorderedGroup; }
  UsingRange* getUsingRange() const { return m_pUsingRange; }

  // A block string is weeded as first and last element of its context, then
  // its RANGE clause; a group's RANGE clause is not weeded.
  void weed(MQLExecEnv* pEE, bool& bResult, int enclosing_node);
  // The symbol pass alone; the two reference passes follow separately.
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

 private:
  BlockString* m_pBlockString;
  UsingRange* m_pUsingRange;
  UnorderedGroup* m_pUnorderedGroup;
};

// The root of a query tree.
class Topograph {
 public:
  explicit Topograph(Blocks* pBlocks);
  Topograph(const Topograph&) = delete;
  Topograph& operator=(const Topograph&) = delete;
  virtual ~Topograph();

  Blocks* getBlocks() const { return m_pBlocks; }
  const QueryTextMap& getQueryTexts() const { return m_query_texts; }

  void weed(MQLExecEnv* pEE, bool& bResult);
  // The symbol pass, then the object-reference pass and the resolution of
  // object reference usages.
  bool symbol(MQLExecEnv* pEE, bool& bResult);
  bool type(MQLExecEnv* pEE, int context_range_type, bool& bResult);
  // The lower-cased monad set names of the relation clauses of the
  // outermost object blocks.
  void collectMonadSetNames(std::set<std::string>& names) const;
  // Clears the flag when the Innermost First strategy cannot be used.
  void canUseInnermostFirst(bool& bCanUse);
  // Fills the table of query texts for the strategy; another strategy
  // throws KorpexException.
  void makeAggregateQuery(OvexDB* pDB, int strategy);
  // Fills every object block's store; false on a database error. The
  // monads the blocks find are gathered into *pMonads, or not at all when it
  // is null (nobody reads them); outside in reads *pMonads and needs it.
  bool aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads, const SetOfMonads& in_set,
                      int strategy);
  // Appends a new description copy of every object and gap block, in the
  // order written, a block before its inner blocks.
  void addObjectBlockBases(std::vector<ObjectBlockBase*>& bases);

 private:
  Blocks* m_pBlocks;
  QueryTextMap m_query_texts;
};

#endif  // MQL_TOPOGRAPH_H
