// ObjectBlockBase: what a query result keeps of an object block of the
// query: the object type, the mark, the retrieval kind, the retrieved
// features and the NOTEXIST flag.
//
// The query tree's object blocks derive from it; the copies that a result
// sheaf owns are plain ObjectBlockBase objects, and every matched object of
// the result points at one of them (a gap's entries at a description whose
// object type name is "pow_m").
//
// Each retrieved feature is held as a chain of one FeatureListMember; a
// matched object's value i belongs to retrieved feature i.
#ifndef MQL_OBJECT_BLOCK_BASE_H
#define MQL_OBJECT_BLOCK_BASE_H

#include <string>
#include <vector>

#include "infos.h"
#include "mql_query_node.h"

class FeatureListMember;
class MQLExecEnv;

// Retrieval kinds of object and gap blocks.
enum eRetrievalKind {
  kRetrievalNoRetrieve = 0,
  kRetrievalRetrieve = 1,
  kRetrievalFocus = 2
};

class ObjectBlockBase : public QueryNode {
 public:
  // Takes over the chain of retrieved features (may be null) and splits it
  // into one single-member chain per feature, in the order written.
  ObjectBlockBase(const std::string& object_type_name, const std::string& mark,
                  int retrieval, FeatureListMember* pFeatureRetrievalList, bool bNotExist);
  // Copies what a result needs; neither the enclosing node number nor the
  // largest object length is copied.
  ObjectBlockBase(const ObjectBlockBase& other);
  ObjectBlockBase& operator=(const ObjectBlockBase&) = delete;
  virtual ~ObjectBlockBase();

  // Registers the node in the environment's node table.
  void weed(MQLExecEnv* pEE, bool& bResult);
  // Learns the object type, its largest object length and the retrieved
  // features from the catalogue. False on a database error.
  bool symbol(MQLExecEnv* pEE, bool& bResult);
  // The retrieved features' types. False on a database error.
  bool type(MQLExecEnv* pEE, bool& bResult);

  const std::string& getObjectTypeName() const { return m_object_type_name; }
  const std::string& getMark() const { return m_mark; }
  int getRetrieval() const { return m_retrieval; }
  void setRetrieval(int retrieval) { m_retrieval = retrieval; }
  bool isNotExist() const { return m_bNotExist; }
  // A NORETRIEVE block whose objects a later block's reference reads, or
  // one around such a block: its entries stay in the inner sheaves while the
  // query is matched, though they are not printed
  // (MatchedObject::isKeptForReferences).
  bool isKeptForReferences() const { return m_bKeptForReferences; }
  void setKeptForReferences() { m_bKeptForReferences = true; }

  int getNoOfFeatureRetrievalFeatures() const { return m_no_of_feature_retrieval_features; }
  // The retrieved feature at the index (not the caller's to delete). An index
  // not below the number of retrieved features throws KorpexException.
  FeatureListMember* getFeatureRetrievalFeature(unsigned int index) const;
  // Appends a retrieved feature (a chain of one, taken over), for a feature
  // that an object reference usage reads of this block.
  void appendFeatureRetrievalFeature(FeatureListMember* pMember);

  // What the symbol step learns from the catalogue.
  int getObjectTypeId() const { return m_object_type_id; }
  void setObjectTypeId(int id) { m_object_type_id = id; }
  eObjectRangeType getRangeType() const { return m_range_type; }
  void setRangeType(eObjectRangeType type) { m_range_type = type; }
  eMonadUniquenessType getMonadUniquenessType() const { return m_monad_uniqueness; }
  void setMonadUniquenessType(eMonadUniquenessType type) { m_monad_uniqueness = type; }
  int getLargestObjectLength() const { return m_largest_object_length; }
  void setLargestObjectLength(int length) { m_largest_object_length = length; }

  // The number of the node this block stands in (-1 at the top of a query).
  int getEnclosingNodeNumber() const { return m_enclosing_node_number; }
  void setEnclosingNodeNumber(int number) { m_enclosing_node_number = number; }

 protected:
  // Rebuilds the retrieved-feature vector from a chain it takes over.
  void setFeatureRetrievalList(FeatureListMember* pChain);

  std::string m_object_type_name;

 private:
  void deleteFeatureRetrievalList();

  int m_retrieval;
  int m_no_of_feature_retrieval_features;
  std::vector<FeatureListMember*> m_feature_retrieval_vec;
  int m_object_type_id;
  eObjectRangeType m_range_type;
  eMonadUniquenessType m_monad_uniqueness;
  bool m_bNotExist;
  bool m_bKeptForReferences;
  std::string m_mark;
  int m_enclosing_node_number;
  int m_largest_object_length;
};

#endif  // MQL_OBJECT_BLOCK_BASE_H
