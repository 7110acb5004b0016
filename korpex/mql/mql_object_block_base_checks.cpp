// The check steps of an object block's description: object type, largest
// object length and the retrieved features.
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_feature_list_member.h"
#include "mql_object_block_base.h"
#include "ovexdb.h"

// Registering comes first because the node number is needed later, for instance when
// ObjectBlock::symbol() records which node declares a reference.
void ObjectBlockBase::weed(MQLExecEnv* pEE, bool& bResult) {
  pEE->addNode(this);
  for (FeatureListMember* member : m_feature_retrieval_vec) member->weed(pEE, bResult);
  bResult = true;
}

bool ObjectBlockBase::symbol(MQLExecEnv* pEE, bool& bResult) {
  const std::string& name = m_object_type_name;
  bool exists = false;
  // Besides answering whether the type exists, the call fills in the object type id, range type
  // and monad uniqueness that the later steps depend on.
  if (!pEE->m_pDB->objectTypeExists(name, exists, m_object_type_id, m_range_type,
                                    m_monad_uniqueness)) {
    pEE->m_pError->append("DB error checking existence of object type name '" + name + "'.\n");
    return false;
  }
  if (!exists) {
    pEE->m_pError->append("Object type name '" + name + "' does not exist.\n");
    bResult = false;
    return true;
  }
  // Comes after the existence check because it needs the range type found there.
  if (!pEE->m_pDB->getLargestObjectLength(name, m_range_type, m_largest_object_length)) {
    pEE->m_pError->append("Could not get largest object length for object type name '" + name +
                          "' .\n");
    return false;
  }
  for (FeatureListMember* member : m_feature_retrieval_vec) {
    // Reset before each member, so a false here afterwards can come from this member alone.
    bResult = true;
    if (!member->symbol(pEE, m_object_type_id, bResult)) {
      pEE->m_pError->append("DB error occurred while symbol checking\nobject block [" + name +
                            "]\n");
      return false;
    }
    if (!bResult) {
      pEE->m_pError->append("Compiler error occurred while symbol checking\nobject block [" +
                            name + "]\n");
      return true;
    }
  }
  bResult = true;
  return true;
}

// Stops at the first member that fails; an empty list passes.
bool ObjectBlockBase::type(MQLExecEnv* pEE, bool& bResult) {
  for (FeatureListMember* member : m_feature_retrieval_vec) {
    bResult = true;
    if (!member->type(pEE, bResult)) return false;
    if (!bResult) return true;
  }
  bResult = true;
  return true;
}

// Takes ownership of pMember. The member joins after the list's own checks may have run, so the
// caller has to run symbol() and type() on it first, as
// ObjectReferenceUsage::addToReferencedBlock() does.
void ObjectBlockBase::appendFeatureRetrievalFeature(FeatureListMember* pMember) {
  m_feature_retrieval_vec.push_back(pMember);
  m_no_of_feature_retrieval_features = static_cast<int>(m_feature_retrieval_vec.size());
}
