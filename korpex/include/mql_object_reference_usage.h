// ObjectReferenceUsage: reference.feature (or reference.feature(parameter))
// in a feature constraint: the value of that feature in the object matched
// for the block declared "AS reference".
//
// Life: the symbol step finds the feature on the declaring block's type;
// the binding (FeatureComparison::symbolObjectReferences) records the
// declaring block and whether it is the comparison's own block or one that
// encloses it; addToReferencedBlock makes the declaring block carry the
// feature and fixes where the value is read during matching:
//   - own or enclosing: in the declaring block's MQLObject (the candidate
//     being tried), at the record position;
//   - otherwise: in the matched object at the binding position of the
//     binding, at the retrieval position.
#ifndef MQL_OBJECT_REFERENCE_USAGE_H
#define MQL_OBJECT_REFERENCE_USAGE_H

#include <memory>
#include <string>

#include "infos.h"
#include "mql_binding.h"

class MQLExecEnv;
class ObjectBlock;
class ObjectBlockBase;
class OvexValue;

class ObjectReferenceUsage {
 public:
  // Takes the strings over; a null parameter becomes "".
  ObjectReferenceUsage(std::string* pReferenceName, std::string* pFeatureName,
                       std::string* pParameter);
  ObjectReferenceUsage(const ObjectReferenceUsage&) = delete;
  ObjectReferenceUsage& operator=(const ObjectReferenceUsage&) = delete;
  virtual ~ObjectReferenceUsage();

  // The reference must be declared and the feature exist on the declaring
  // block's object type. False on a database error.
  bool symbol(MQLExecEnv* pEE, int ffeatures_node, bool& bResult);
  // Records the declaring block and decides own-or-enclosing.
  void bind(MQLExecEnv* pEE, int declaring_node);
  // Makes the declaring block carry the feature and records the positions.
  // False on a database error.
  bool addToReferencedBlock(MQLExecEnv* pEE);

  // The value for the current candidates (see above); null when there is none.
  const OvexValue* getValue(const ObjectReferenceBinding* pBinding) const;

  const std::string& getReferenceName() const { return m_reference_name; }
  const std::string& getReferenceKey() const { return m_reference_key; }
  const std::string& getFeatureName() const { return m_feature_name; }
  const std::string& getParameter() const { return m_parameter; }
  const FeatureInfo& getFeatureInfo() const { return m_feature_info; }
  int getDeclaringNode() const { return m_declaring_node; }
  ObjectBlockBase* getDeclaringBlock() const { return m_pDeclaringBlock; }
  int getConstraintNode() const { return m_constraint_node; }
  int getWalkStart() const { return m_walk_start; }
  bool isOwnOrEnclosing() const { return m_own_or_enclosing; }
  int getRecordPosition() const { return m_record_position; }
  int getRetrievalPosition() const { return m_retrieval_position; }
  int getBindingPosition() const { return m_binding_position; }
  void setBindingPosition(int position) { m_binding_position = position; }

 private:
  // The names held from the start, so that memory refused while the usage
  // is made frees them.
  ObjectReferenceUsage(std::unique_ptr<std::string> reference,
                       std::unique_ptr<std::string> feature,
                       std::unique_ptr<std::string> parameter);

  std::string m_reference_name;
  std::string m_feature_name;
  std::string m_parameter;
  std::string m_reference_key;
  FeatureInfo m_feature_info;
  int m_declaring_node;
  ObjectBlockBase* m_pDeclaringBlock;
  int m_constraint_node;
  int m_walk_start;
  int m_record_position;
  int m_retrieval_position;
  int m_binding_position;
  bool m_own_or_enclosing;
};

#endif  // MQL_OBJECT_REFERENCE_USAGE_H
