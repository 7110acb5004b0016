// ObjectBlockBase: the description of an object block that results keep.
#include "mql_object_block_base.h"

#include <memory>

#include "korpex_exception.h"
#include "mql_feature_list_member.h"
#include "string_func.h"

// The object type id, range type and monad uniqueness are placeholders until symbol() reads the
// real ones from the database. An enclosing node number of -1 means there is none. A null feature
// list is allowed and gives an empty one.
ObjectBlockBase::ObjectBlockBase(const std::string& object_type_name, const std::string& mark,
                                 int retrieval, FeatureListMember* pFeatureRetrievalList,
                                 bool bNotExist)
    : QueryNode(kQNObjectBlockBase),
      m_object_type_name(object_type_name),
      m_retrieval(retrieval),
      m_no_of_feature_retrieval_features(0),
      m_object_type_id(0),
      m_range_type(kWithMultipleRangeObjects),
      m_monad_uniqueness(kWithoutUniqueMonads),
      m_bNotExist(bNotExist),
      m_bKeptForReferences(false),
      m_mark(mark),
      m_enclosing_node_number(-1),
      m_largest_object_length(0) {
  setFeatureRetrievalList(pFeatureRetrievalList);
}

// Delegates, so that a copy failing half-way is freed by the destructor.
ObjectBlockBase::ObjectBlockBase(const ObjectBlockBase& other)
    : ObjectBlockBase(other.m_object_type_name, other.m_mark, other.m_retrieval, nullptr,
                      other.m_bNotExist) {
  // The enclosing node number and the largest object length are not taken over; the copy keeps the
  // initial -1 and 0.
  m_node_number = other.m_node_number;
  m_node_kind = other.m_node_kind;
  m_object_type_id = other.m_object_type_id;
  m_range_type = other.m_range_type;
  m_monad_uniqueness = other.m_monad_uniqueness;
  m_bKeptForReferences = other.m_bKeptForReferences;
  m_feature_retrieval_vec.reserve(other.m_feature_retrieval_vec.size());
  for (const FeatureListMember* member : other.m_feature_retrieval_vec) {
    // The smart pointer owns the copy until the vector holds it, so a failing push_back leaks
    // nothing.
    std::unique_ptr<FeatureListMember> copy(new FeatureListMember(*member));
    m_feature_retrieval_vec.push_back(copy.get());
    copy.release();
  }
  m_no_of_feature_retrieval_features = other.m_no_of_feature_retrieval_features;
}

ObjectBlockBase::~ObjectBlockBase() { deleteFeatureRetrievalList(); }

// The vector is emptied as well, since setFeatureRetrievalList() refills it and the destructor
// walks it again.
void ObjectBlockBase::deleteFeatureRetrievalList() {
  for (FeatureListMember* member : m_feature_retrieval_vec) delete member;
  m_feature_retrieval_vec.clear();
}

// Each member is detached from the chain and replaced by a fresh member named
// as FeatureInfo normalises it, so computed features carry their parameter
// ("monads" when none was written).
void ObjectBlockBase::setFeatureRetrievalList(FeatureListMember* pChain) {
  // Owns the chain from the start, so an exception further down still frees it.
  std::unique_ptr<FeatureListMember> rest(pChain);
  int count = 0;
  // Counted before the loop below takes the links apart.
  for (const FeatureListMember* p = pChain; p != nullptr; p = p->getNext()) ++count;
  m_no_of_feature_retrieval_features = count;
  deleteFeatureRetrievalList();
  m_feature_retrieval_vec.reserve(static_cast<size_t>(count));
  while (rest) {
    // The head is moved out first and then cut from its successor, so freeing it at the end of the
    // pass leaves the others alive. For a, b, c the first pass holds a and leaves b, c in rest;
    // the vector ends up in the order a, b, c.
    std::unique_ptr<FeatureListMember> member(std::move(rest));
    rest.reset(member->detachNext());
    // Type and default value are fillers here, as just the normalised name and parameter are read
    // from info.
    FeatureInfo info(member->getFeatureName(), member->getParameter(), FEATURE_TYPE_INTEGER,
                     "0");
    std::unique_ptr<FeatureListMember> fresh(
        new FeatureListMember(info.getName(), info.getParameter(), nullptr));
    m_feature_retrieval_vec.push_back(fresh.get());
    fresh.release();
  }
}

// Valid indices run from 0 to size minus one: with three features, 3 throws and the message names
// the range 0-2.
FeatureListMember* ObjectBlockBase::getFeatureRetrievalFeature(unsigned int index) const {
  if (index >= m_feature_retrieval_vec.size()) {
    KORPEX_THROW(KorpexException,
                 "ObjectBlockBase::getFeatureRetrievalFeature(): index " + uintToString(index) +
                     " out of range, should be within 0-" +
                     intToString(static_cast<int>(m_feature_retrieval_vec.size()) - 1));
  }
  return m_feature_retrieval_vec[index];
}
