// ObjectBlock: [object_type_name mark AS reference retrieval firstlast
// monad_set_relation_clause feature_constraints GET features inner_blocks],
// the node of a topographic query that reads objects from the database.
//
// Phases, driven over the tree from the statement's steps:
//   weed    node numbers, the first/last modifiers, NOTEXIST -> NORETRIEVE;
//   symbol  object type, retrieved features, the reference name, the feature
//           constraints and their pre-query restriction, the relation clause;
//   symbolObjectReferences / resolveObjectReferences  reference visibility
//           and what referenced blocks must carry;
//   type    feature types, output indices of the retrieved features;
//   exec    the aggregate pass fills the object store (shared with blocks of
//           equal key) and makes the description copy that results keep;
//           the matcher then reads the store through getSMI.
//
// The MQLObject holds the features the block reads (constraints' first,
// then the retrieved ones) and, while matching, the candidate's values.
#ifndef MQL_OBJECT_BLOCK_H
#define MQL_OBJECT_BLOCK_H

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "inst.h"
#include "monads.h"
#include "mql_aggregate_query_map.h"
#include "mql_notexist_memo.h"
#include "mql_object_block_base.h"

class Blocks;
class FastSetOfMonads;
class FeatureListMember;
class FeatureListRecord;
class FFeatures;
class MonadSetRelationClause;
class MQLExecEnv;
class MQLObject;
class OvexDB;
class OvexFFeatures;
class StartMonadIterator;

// First/last modifiers.
enum eFirstLast {
  kFirst = 0,
  kLast = 1,
  kFirstAndLast = 2,
  kNoFirstLast = 3
};

class ObjectBlock : public ObjectBlockBase {
 public:
  // The parser's form; every pointer is taken over (the names and the mark
  // may be null for none, the constraints, the GET list and the inner
  // blocks too; the clause must be given).
  ObjectBlock(std::string* pObjectTypeName, std::string* pMark, std::string* pObjectReferenceName,
              int retrieval, int firstlast, MonadSetRelationClause* pClause,
              FFeatures* pFeatureConstraints, FeatureListRecord* pGetList, Blocks* pInnerBlocks,
              bool bNotExist);
  // The same with a FeatureListMember chain for the GET list.
  ObjectBlock(std::string* pObjectTypeName, std::string* pMark, std::string* pObjectReferenceName,
              int retrieval, int firstlast, MonadSetRelationClause* pClause,
              FFeatures* pFeatureConstraints, FeatureListMember* pGetList, Blocks* pInnerBlocks,
              bool bNotExist);
  ObjectBlock(const ObjectBlock&) = delete;
  ObjectBlock& operator=(const ObjectBlock&) = delete;
  ~ObjectBlock() override;

  void weed(MQLExecEnv* pEE, bool& bResult, bool is_first, bool is_last, int enclosing_node);
  // bCalculatePreQuery: whether the pre-query string and constraint are
  // made (GET AGGREGATE FEATURES and the query's object blocks ask for it).
  bool symbol(MQLExecEnv* pEE, bool bCalculatePreQuery, bool& bResult);
  bool symbolObjectReferences(MQLExecEnv* pEE, bool& bResult, std::set<std::string>& declared);
  bool resolveObjectReferences(MQLExecEnv* pEE);
  bool type(MQLExecEnv* pEE, bool& bResult);

  // The pre-query string becomes the constraints' SQL condition (or empty).
  // False on a database error while building it.
  bool computePreQueryString(OvexDB* pDB);
  // The constraints' restriction tree (theirs), or null.
  OvexFFeatures* getPreQueryConstraint(OvexDB* pDB);
  // Leaves the block without a pre-query (one the backend could not take):
  // the in-memory check of the constraints then decides alone.
  void dropPreQuery();

  // The aggregate pass.
  std::string makeAggregateKey(const std::string& prefix) const;
  std::string makeInnermostFirstKey(const std::string& prefix) const;
  void makeAggregateQuery(AggregateQueryMap& mmap, const std::string& prefix, OvexDB* pDB);
  void makeInnermostFirstQuery(AggregateQueryMap& mmap, std::string& out, OvexDB* pDB);
  bool aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pAccumulated, const SetOfMonads& context,
                      int strategy, int largest_object_length, AggregateQueryMap& mmap);
  void canUseInnermostFirst(bool& bResult) const;
  void addObjectBlockBases(std::vector<ObjectBlockBase*>& list);
  bool fillInst(MQLExecEnv* pEE, const SetOfMonads& monads, MonadSetRelationClause* pOverride,
                AggregateQueryMap& mmap);

  // The start monads of the block's candidate objects (U is not used).
  StartMonadIterator* getSMI(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                             monad_m Sm);

  const std::string& getObjectReferenceName() const { return m_object_reference_name; }
  const std::string& getObjectReferenceLowerName() const { return m_object_reference_lower; }
  int getFirstLast() const { return m_firstlast; }
  bool isFirst() const { return m_bIsFirst; }
  // After the weed step: a NOTEXIST block that begins an alternative of a
  // bracket standing after other elements is not the first of its blocks.
  void setFirst(bool is_first) { m_bIsFirst = is_first; }
  bool isLast() const { return m_bIsLast; }
  MonadSetRelationClause* getMSRC() const { return m_pClause.get(); }
  FFeatures* getFeatureConstraints() const { return m_pFeatureConstraints.get(); }
  Blocks* getInnerBlocks() const { return m_pInnerBlocks.get(); }
  MQLObject* getObject() const { return m_pObject.get(); }
  const std::string& getPreQueryString() const { return m_pre_query_string; }
  bool calculatesPreQuery() const { return m_bCalculatePreQuery; }
  const std::string& getAggregateQueryKey() const { return m_aggregate_query_key; }
  void setAggregateQueryKey(const std::string& key) { m_aggregate_query_key = key; }

  // The object store: null until the aggregate pass or getSMI fills it.
  SetOfMonadsWithInst* getObjectStore() const { return m_pStore.get(); }
  // Takes the store over (one that shares another block's Inst does not
  // delete that Inst), with the pre-query text its SELECT applied ("" for
  // none).
  void setObjectStore(SetOfMonadsWithInst* pStore, const std::string& applied_pre_query = "");
  // The pre-query text the store's SELECT applied.
  const std::string& getStorePreQuery() const { return m_store_pre_query; }
  // Whether every object in the store satisfies the block's feature
  // constraints already: its SELECT applied this block's pre-query text,
  // and the constraints are decided by it (FFeatures::isDecidedBySQL).
  bool storeDecidesConstraints() const { return m_bStoreDecidesConstraints; }

  // The copy the result keeps; null before addObjectBlockBases.
  ObjectBlockBase* getDescriptionCopy() const { return m_pDescriptionCopy; }
  void setDescriptionCopy(ObjectBlockBase* pCopy) { m_pDescriptionCopy = pCopy; }

  // The matcher's memory of a NOTEXIST block's last search.
  NotExistMemo& getNotExistMemo() { return m_notExistMemo; }

 private:
  // Everything a constructor is given, owned from the moment it is given.
  struct Parts;
  ObjectBlock(Parts&& parts, int retrieval, int firstlast, bool bNotExist);

  void weedFirstLast(MQLExecEnv* pEE, bool& bResult) const;

  ObjectBlockBase* m_pDescriptionCopy;  // not owned
  std::string m_object_reference_name;
  int m_firstlast;
  std::unique_ptr<FFeatures> m_pFeatureConstraints;
  std::unique_ptr<Blocks> m_pInnerBlocks;
  std::string m_pre_query_string;
  std::string m_aggregate_query_key;
  std::unique_ptr<MQLObject> m_pObject;
  bool m_bCalculatePreQuery;
  bool m_bIsFirst;
  bool m_bIsLast;
  std::string m_object_reference_lower;
  std::unique_ptr<MonadSetRelationClause> m_pClause;
  std::unique_ptr<SetOfMonadsWithInst> m_pStore;
  std::string m_store_pre_query;
  bool m_bStoreDecidesConstraints = false;
  NotExistMemo m_notExistMemo;
};

#endif  // MQL_OBJECT_BLOCK_H
