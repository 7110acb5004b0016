// FeatureComparison: one comparison in the feature constraints of an object
// block ("pos = noun", "lemma ~ 'a$'", "case IN (nom, acc)", "gender =
// w.gender", "first_monad(monads) < 100"), the leaf of the constraint tree.
//
// Through the check stages it learns its feature on the block's object type,
// resolves enumeration constants, compiles its regular expression and
// checks that operator, feature type and right-hand side fit together; the
// type step accepts only what compare() can compute. During matching it
// answers, for one object's value, whether the comparison holds. Before
// matching it can turn itself into an SQL restriction for the pre-query.
//
// Exactly one right-hand side is present: a Value, a list of enumeration
// constant names, or a list of integers.
#ifndef MQL_FEATURE_COMPARISON_H
#define MQL_FEATURE_COMPARISON_H

#include <list>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "infos.h"
#include "korpex_exception.h"
#include "mql_binding.h"
#include "ovex_value.h"

class EnumConstCache;
class InstObject;
class IntegerList;
class MQLExecEnv;
class MQLObject;
class OvexComparison;
class OvexDB;
class StringList;
class Value;

// A regular expression that PCRE could not run against a value (a match or
// recursion limit, for example). The comparison cannot be decided, so the
// statement fails with PCRE's reason; the query's exec step catches it as a
// database-side failure. The message carries no class prefix.
class PCREMatchError : public OvexDBException {
 public:
  using OvexDBException::OvexDBException;
};

class FeatureComparison {
 public:
  // Each takes over the names (a null parameter is ""), and the right-hand
  // side.
  FeatureComparison(std::string* pFeatureName, std::string* pParameter, eComparisonOp op,
                    Value* pValue);
  FeatureComparison(std::string* pFeatureName, std::string* pParameter, eComparisonOp op,
                    StringList* pEnumConstNames);
  FeatureComparison(std::string* pFeatureName, std::string* pParameter, eComparisonOp op,
                    IntegerList* pIntegers);
  FeatureComparison(const FeatureComparison&) = delete;
  FeatureComparison& operator=(const FeatureComparison&) = delete;
  virtual ~FeatureComparison();

  // Records the node number of the enclosing constraint tree; compiles the
  // pattern of ~ and !~.
  void weedFeatureConstraints(MQLExecEnv* pEE, bool& bResult, int ffeatures_node);
  // False on a database error.
  bool symbol(MQLExecEnv* pEE, const std::string& object_type_name, int object_type_id,
              bool& bResult);
  // Checks that a usage's reference is visible here and binds it.
  bool symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                              const std::set<std::string>& visible_names);
  // Registers the feature with the block's MQLObject and takes its index.
  void addFeatureInfo(MQLObject* pObject);
  bool setFeatureIndex(const std::vector<std::string>& feature_names, bool& bResult);
  void collectFeatureNames(std::set<std::string>& names) const;
  bool type(MQLExecEnv* pEE, bool& bResult);

  // Whether the object's value satisfies the comparison. Throws
  // PCREMatchError when a pattern cannot be run.
  bool compare(const OvexValue& feature_value, const ObjectReferenceBinding* pBinding);
  // compare() on the object's value at the feature index, without binding.
  bool evaluate(const InstObject& object);

  bool hasObjectReferenceUsage() const;
  // Whether every row that the comparison's SQL restriction lets through
  // satisfies compare() too: = between a stored integer feature and an
  // integer. Elsewhere the two can differ (a 64-bit value read as 32 bits
  // passes < in SQL and fails it here; NOT over a NULL; string collation;
  // enumeration lists; computed features), and only compare() decides.
  bool isDecidedBySQL() const;
  // The comparison as an SQL restriction (the caller's), or null when it
  // cannot be put into SQL.
  OvexComparison* toRestriction(OvexDB* pDB);
  void dump(std::ostream& out, int indent) const;

  const std::string& getFeatureName() const { return m_feature_name; }
  const std::string& getParameter() const { return m_parameter; }
  eComparisonOp getComparisonOp() const { return m_comparison_op; }
  Value* getValue() const { return m_pValue.get(); }
  const StringList* getEnumConstNames() const { return m_pEnumConstNames.get(); }
  const IntegerList* getIntegers() const { return m_pIntegers.get(); }
  const FeatureInfo& getFeatureInfo() const { return m_feature_info; }
  int getFeatureIndex() const { return m_feature_index; }
  int getConstraintNode() const { return m_constraint_node; }

 private:
  // What a constructor is given, held from the start, so that memory
  // refused while the comparison is made frees it.
  struct Given;
  FeatureComparison(Given given, eComparisonOp op);

  struct Pattern;

  bool symbolEnumConstList(MQLExecEnv* pEE, bool& bResult);
  // The type checks by right-hand side; each appends its message and
  // clears bResult on failure.
  void typeEnumConst(MQLExecEnv* pEE, bool& bResult);
  void typeInteger(MQLExecEnv* pEE, bool& bResult);
  void typeString(MQLExecEnv* pEE, bool& bResult);
  void typeEnumConstList(MQLExecEnv* pEE, bool& bResult);
  void typeIntegerList(MQLExecEnv* pEE, bool& bResult);
  void typeObjectReferenceUsage(MQLExecEnv* pEE, bool& bResult);
  void typeUsageIn(MQLExecEnv* pEE, int o, bool& bResult);
  void typeUsageHas(MQLExecEnv* pEE, int o, bool& bResult);
  void typeUsageOther(MQLExecEnv* pEE, int o, bool& bResult);
  void refuseHasOnAtomic(MQLExecEnv* pEE, bool& bResult);
  bool matchPattern(const OvexValue& feature_value);

  std::string m_feature_name;
  std::string m_parameter;
  std::string m_object_type_name;
  int m_object_type_id;
  FeatureInfo m_feature_info;
  eComparisonOp m_comparison_op;
  std::unique_ptr<Value> m_pValue;
  std::unique_ptr<StringList> m_pEnumConstNames;
  std::unique_ptr<IntegerList> m_pIntegers;
  std::string m_integer_text;
  std::unique_ptr<EnumConstCache> m_pEnumConstCache;
  std::list<EnumConstInfo> m_found_constants;
  std::unique_ptr<Pattern> m_pPattern;
  int m_feature_index;
  int m_constraint_node;
};

#endif  // MQL_FEATURE_COMPARISON_H
