// MQLObject: the features one object block of a query needs of its objects
// (those its constraints compare and those its GET list retrieves), and,
// while the matcher looks at one candidate object, that object's values.
//
// Features are registered while the query is checked; each keeps the index
// it got, and the database layer reads exactly these features, in this
// order, so that the per-object path copies values without comparing names.
#ifndef MQL_OBJECT_H
#define MQL_OBJECT_H

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "infos.h"

class InstObject;
class OvexValue;

class MQLObject {
 public:
  MQLObject();
  MQLObject(const MQLObject&) = delete;
  MQLObject& operator=(const MQLObject&) = delete;
  ~MQLObject();

  // Adds a copy unless a feature with the same human-readable name (ASCII
  // case ignored) is registered already.
  void addFeatureInfo(const FeatureInfo& feature);
  // The registered feature's index; throws KorpexException for a name never
  // registered.
  short getFeatureIndex(const std::string& name) const;
  const std::list<FeatureInfo>& getFeatureInfos() const { return m_feature_infos; }

  // Copies the object's values, which it holds in the order of
  // registration.
  void setValuesFromInstObject(const InstObject& object);
  // The current object's value at the index; null until set and for an
  // index that was never given out.
  const OvexValue* getValue(int index) const;

  // The human-readable names in the order of registration, made on the
  // first call; later calls give the same vector, also after further
  // registrations.
  const std::vector<std::string>& getHumanReadableFeatureNames();

 private:
  std::vector<std::unique_ptr<OvexValue>> m_values;
  std::list<FeatureInfo> m_feature_infos;
  std::unique_ptr<std::vector<std::string>> m_pFeatureNames;
};

#endif  // MQL_OBJECT_H
