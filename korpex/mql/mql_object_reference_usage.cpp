/*
 * Connects a use of another block's feature, written reference.feature, with the block that
 * declares the reference, and later reads the feature's value. symbol() finds the block and checks
 * the feature, bind() decides whether that block is the comparison's own or an enclosing one, and
 * addToReferencedBlock() makes the block fetch the feature. They must run in this order, as each
 * uses fields set before it. getValue() then reads from the block's current object or, for a block
 * elsewhere in the query, from a matched object in the binding.
 */
#include "mql_object_reference_usage.h"

#include <memory>

#include "korpex_exception.h"
#include "mql_block.h"
#include "mql_block_string.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_feature_list_member.h"
#include "mql_ffeatures.h"
#include "mql_matched_object.h"
#include "mql_object.h"
#include "mql_object_block.h"
#include "ovexdb.h"
#include "string_func.h"

ObjectReferenceUsage::ObjectReferenceUsage(std::string* pReferenceName,
                                           std::string* pFeatureName, std::string* pParameter)
    : ObjectReferenceUsage(std::unique_ptr<std::string>(pReferenceName),
                           std::unique_ptr<std::string>(pFeatureName),
                           std::unique_ptr<std::string>(pParameter)) {}

// Node numbers and positions start at -1, meaning not set; getValue() answers null while the
// binding position is still negative.
ObjectReferenceUsage::ObjectReferenceUsage(std::unique_ptr<std::string> reference,
                                           std::unique_ptr<std::string> feature,
                                           std::unique_ptr<std::string> parameter)
    : m_feature_info("", "", FEATURE_TYPE_INTEGER, "0"),
      m_declaring_node(-1),
      m_pDeclaringBlock(nullptr),
      m_constraint_node(-1),
      m_walk_start(-1),
      m_record_position(-1),
      m_retrieval_position(-1),
      m_binding_position(-1),
      m_own_or_enclosing(false) {
  // Reference and feature name are required and used without a test; the parameter alone may be
  // null.
  m_reference_name = *reference;
  m_feature_name = *feature;
  if (parameter) m_parameter = *parameter;
  // The same lower-casing ObjectBlock applies when it registers a reference, so the two spellings
  // meet in the map.
  m_reference_key = lowerCased(m_reference_name);
}

ObjectReferenceUsage::~ObjectReferenceUsage() {}

namespace {

// The declaring object block of a registered reference, or null.
ObjectBlock* declaringBlock(MQLExecEnv* pEE, const std::string& key, int& node) {
  // The map is filled by ObjectBlock::symbol(), so a reference is found once its declaring block
  // has been checked. The node kind is tested before the cast, which goes through the base class
  // because the kind vouches for that type.
  const auto found = pEE->m_objectReferences.find(key);
  if (found == pEE->m_objectReferences.end()) return nullptr;
  node = found->second;
  QueryNode* pNode = pEE->getNodeFromNodeNumber(node);
  if (pNode->getNodeKind() != kQNObjectBlockBase) return nullptr;
  return static_cast<ObjectBlock*>(static_cast<ObjectBlockBase*>(pNode));
}

}  // namespace

bool ObjectReferenceUsage::symbol(MQLExecEnv* pEE, int ffeatures_node, bool& bResult) {
  m_constraint_node = ffeatures_node;
  m_walk_start = -1;
  // A number outside the node list, or one that names another kind of node, leaves the walk start
  // at -1, and bind() then finds no enclosing block.
  if (ffeatures_node >= 0 && static_cast<std::size_t>(ffeatures_node) < pEE->m_nodes.size()) {
    QueryNode* pNode = pEE->getNodeFromNodeNumber(ffeatures_node);
    if (pNode->getNodeKind() == kQNFFeatures) {
      m_walk_start = static_cast<FFeatures*>(pNode)->getEnclosingBlockString();
    }
  }
  int node = -1;
  ObjectBlock* pBlock = declaringBlock(pEE, m_reference_key, node);
  if (pBlock == nullptr) {
    pEE->m_pError->append(
        "The object reference has not been declared in the object reference usage '" +
        m_reference_name + "." + m_feature_name + "'.\n");
    bResult = false;
    return true;
  }
  // The real type is not known yet, so an integer filler serves to obtain the name under which the
  // database knows the feature. m_feature_info is built again below with the type found.
  const FeatureInfo provisional(m_feature_name, m_parameter, FEATURE_TYPE_INTEGER, "0");
  bool exists = false;
  int feature_type_id = 0;
  std::string default_value;
  bool is_computed = false;
  if (!pEE->m_pDB->featureExists(provisional.getRetrievedFeatureName(),
                                 pBlock->getObjectTypeId(), exists, feature_type_id,
                                 default_value, is_computed)) {
    return false;
  }
  if (!exists) {
    pEE->m_pError->append(
        "The feature does not exist on the object type of the object reference\nin the object "
        "reference usage '" +
        m_reference_name + "." + provisional.getHumanReadableFeatureName() + "'.\n");
    bResult = false;
    return true;
  }
  m_feature_info = FeatureInfo(m_feature_name, m_parameter, feature_type_id, default_value);
  bResult = true;
  return true;
}

void ObjectReferenceUsage::bind(MQLExecEnv* pEE, int declaring_node) {
  m_declaring_node = declaring_node;
  m_pDeclaringBlock =
      static_cast<ObjectBlockBase*>(pEE->getNodeFromNodeNumber(declaring_node));
  // Walk outwards from the sequence whose first element is the comparison's
  // own block: a hit names the own block or one enclosing it.
  m_own_or_enclosing = false;
  // Suppose the walk starts at string 7, which begins with block w2 and lies inside string 3,
  // which begins with w1. A use of w1 misses at 7, hits at 3 and stops. A block that begins none
  // of these strings is not found, so its value has to come through a binding.
  for (int bs = m_walk_start; bs != -1 && !m_own_or_enclosing;) {
    BlockString2* pString = static_cast<BlockString2*>(pEE->getNodeFromNodeNumber(bs));
    const Block* pBlock = pString->getFirst()->getBlockString0()->getBlock();
    // Elements that are not object blocks carry no reference name; they are passed over and the
    // walk goes on outwards.
    if (pBlock != nullptr && (pBlock->getKind() == kObjectBlock ||
                              pBlock->getKind() == kNotExistObjectBlock)) {
      m_own_or_enclosing =
          compareNoCase(pBlock->getObjectBlock()->getObjectReferenceName(), m_reference_name) == 0;
    }
    bs = pString->getEnclosingNodeNumber();
  }
}

bool ObjectReferenceUsage::addToReferencedBlock(MQLExecEnv* pEE) {
  ObjectBlock* pBlock = static_cast<ObjectBlock*>(m_pDeclaringBlock);
  const std::string name = m_feature_info.getHumanReadableFeatureName();
  if (m_own_or_enclosing) {
    // The feature is added before its index is asked for, and getValue() uses that index on the
    // block's current object.
    pBlock->getObject()->addFeatureInfo(m_feature_info);
    m_record_position = pBlock->getObject()->getFeatureIndex(name);
  }
  const int count = pBlock->getNoOfFeatureRetrievalFeatures();
  for (int i = 0; i < count; ++i) {
    // A feature the block already retrieves is reused instead of being added twice; the comparison
    // ignores case.
    if (compareNoCase(pBlock->getFeatureRetrievalFeature(static_cast<unsigned>(i))
                          ->getHumanReadableFeatureName(),
                      name) == 0) {
      m_retrieval_position = i;
      return true;
    }
  }
  // The new member goes to the end, so its position is the old count: with two features at 0 and 1
  // it gets 2. Positions handed out earlier stay valid.
  m_retrieval_position = count;
  std::unique_ptr<FeatureListMember> member(
      new FeatureListMember(m_feature_name, m_parameter, nullptr));
  bool bResult = true;
  // The member is checked here because it was not in the list when the block checked its own
  // features. It stays owned by the smart pointer until both steps succeed.
  if (!member->symbol(pEE, pBlock->getObjectTypeId(), bResult)) return false;
  if (!member->type(pEE, bResult)) return false;
  pBlock->getObject()->addFeatureInfo(member->getFeatureInfo());
  pBlock->appendFeatureRetrievalFeature(member.release());
  return true;
}

// The caller must be ready for null. An own or enclosing block needs no binding, since its current
// object is read directly.
const OvexValue* ObjectReferenceUsage::getValue(const ObjectReferenceBinding* pBinding) const {
  if (m_own_or_enclosing) {
    return static_cast<ObjectBlock*>(m_pDeclaringBlock)->getObject()->getValue(m_record_position);
  }
  // No value is available when there is no binding, when the position is unset or beyond its end,
  // or when the slot holds no matched object.
  if (pBinding == nullptr || m_binding_position < 0 ||
      static_cast<std::size_t>(m_binding_position) >= pBinding->size() ||
      (*pBinding)[static_cast<std::size_t>(m_binding_position)] == nullptr) {
    return nullptr;
  }
  return (*pBinding)[static_cast<std::size_t>(m_binding_position)]->getOvexValue(
      m_retrieval_position);
}
