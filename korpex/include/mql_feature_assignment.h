// FeatureAssignment: one "feature := value;" of CREATE OBJECT and UPDATE
// OBJECTS, and through its next pointer the assignments written before it.
//
// The parser chains assignments newest first; every chain operation below
// handles them in the order written and, where it checks, stops at the first
// assignment that fails. The feature environment of the object type in
// question (FeatureEnv) gives each assignment its feature's index, type and
// catalogue record.
//
// Checks follow the statement steps' contract: a compiler error appends its
// message to the environment's compiler-error text and clears bResult; a
// database failure answers false.
#ifndef MQL_FEATURE_ASSIGNMENT_H
#define MQL_FEATURE_ASSIGNMENT_H

#include <list>
#include <memory>
#include <string>

#include "infos.h"

class Expression;
class FeatureEnv;
class MQLExecEnv;
class OvexValue;

class FeatureAssignment {
 public:
  // Takes the name (lower-cased here), the value and the rest over.
  FeatureAssignment(std::string* pFeatureName, Expression* pValue, FeatureAssignment* pNext);
  FeatureAssignment(const FeatureAssignment&) = delete;
  FeatureAssignment& operator=(const FeatureAssignment&) = delete;
  // Frees the rest of the chain too, in a loop.
  virtual ~FeatureAssignment();

  // Each assignment learns its feature's index; an unknown name keeps -1.
  void findFeatureIndices(const FeatureEnv& featureEnv);
  // Refuses assignments to the computed features, then weeds the values.
  void weed(MQLExecEnv* pEE, bool& bResult);
  // Refuses assignments whose computed flag is set.
  void symbolNotComputed(MQLExecEnv* pEE, bool& bResult);
  // Checks each value against its feature's type (enumeration constants are
  // resolved on the way).
  bool typeTypeCompatibility(MQLExecEnv* pEE, const FeatureEnv& featureEnv, bool& bResult);
  // Appends one record per assignment, the value as text (enumeration
  // constants as their values). False when a value's text cannot be made.
  bool execMakeFeatureInfos(MQLExecEnv* pEE, const FeatureEnv& featureEnv,
                            std::list<FeatureInfo>& infos) const;
  // Puts each assignment's value into the slot of its feature index; the
  // slots must hold values already (they are assigned to, not built).
  void execMakeValues(const FeatureEnv& featureEnv, OvexValue* values) const;
  // Whether this assignment or one before it has exactly this name.
  bool containsFeatureName(const std::string& name) const;

  const std::string& getFeatureName() const { return *m_pFeatureName; }
  int getFeatureIndex() const { return m_feature_index; }
  const Expression* getValue() const { return m_pValue.get(); }
  bool isComputed() const { return m_bComputed; }
  void setComputed(bool bComputed) { m_bComputed = bComputed; }
  FeatureAssignment* getNext() const { return m_pNext; }
  // The parser links an assignment to the ones written before it.
  void setNext(FeatureAssignment* pNext) { m_pNext = pNext; }

 private:
  void weedReadOnly(MQLExecEnv* pEE, bool& bResult) const;

  FeatureAssignment* m_pNext;
  std::unique_ptr<std::string> m_pFeatureName;
  int m_feature_index;
  std::unique_ptr<Expression> m_pValue;
  bool m_bComputed;
};

#endif  // MQL_FEATURE_ASSIGNMENT_H
