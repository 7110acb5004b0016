// The items of UPDATE OBJECT TYPE: each adds a declared feature ([ADD]
// name : type ...;) or removes one (REMOVE name;).
//
// The parser chains the items with the one written last at the head; every
// chain operation handles them in the order written and stops at the first
// failure, so an item after a failing one is neither checked nor applied.
#ifndef MQL_FEATURE_UPDATE_H
#define MQL_FEATURE_UPDATE_H

#include <memory>
#include <string>

class FeatureDeclaration;
class MQLExecEnv;

class FeatureUpdate {
 public:
  enum eKind { kAdd, kRemove };

  // An ADD item; takes the declaration and the rest over.
  FeatureUpdate(FeatureDeclaration* pDeclaration, FeatureUpdate* pNext);
  // A REMOVE item; takes the name and the rest over.
  FeatureUpdate(std::string* pFeatureName, FeatureUpdate* pNext);
  FeatureUpdate(const FeatureUpdate&) = delete;
  FeatureUpdate& operator=(const FeatureUpdate&) = delete;
  virtual ~FeatureUpdate();

  // ADD: the declaration's weed; REMOVE: refuses names that are no
  // identifiers and the computed features.
  virtual void weed(MQLExecEnv* pEE, bool& bResult);
  // An added feature must not exist on the type yet, a removed one must.
  bool symbolFeaturesExist(MQLExecEnv* pEE, bool& bResult, int object_type_id);
  // The enumerations and enumeration defaults of added features.
  bool symbolEnumerations(MQLExecEnv* pEE, bool& bResult);
  bool typeAssignTypeIDs(MQLExecEnv* pEE);
  bool typeDefaultValues(MQLExecEnv* pEE, bool& bResult);
  // Adds or drops each feature; false at the first database failure.
  virtual bool exec(MQLExecEnv* pEE, const std::string& object_type_name, int object_type_id);

  eKind getKind() const { return m_kind; }
  FeatureUpdate* getNext() const { return m_pNext; }
  // The parser links an item to the ones written before it.
  void setNext(FeatureUpdate* pNext) { m_pNext = pNext; }
  // REMOVE items only.
  const std::string& getFeatureName() const;

 private:
  void weedOne(MQLExecEnv* pEE, bool& bResult);
  bool symbolFeatureExistsOne(MQLExecEnv* pEE, bool& bResult, int object_type_id);
  bool symbolEnumerationsOne(MQLExecEnv* pEE, bool& bResult);
  bool execOne(MQLExecEnv* pEE, const std::string& object_type_name, int object_type_id);

  FeatureUpdate* m_pNext;
  std::unique_ptr<FeatureDeclaration> m_pDeclaration;
  std::unique_ptr<std::string> m_pFeatureName;
  int m_feature_type_id;
  eKind m_kind;
};

#endif  // MQL_FEATURE_UPDATE_H
