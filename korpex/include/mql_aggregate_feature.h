// One aggregate function of GET AGGREGATE FEATURES: MIN(f), MAX(f), SUM(f),
// COUNT(*) or COUNT(f op value), and through its next pointer the functions
// written before it (the parser chains them newest first, so the head is the
// function written last).
//
// The checks and exec work on the whole chain from the function they are
// called on. exec folds one object row into every function of the chain.
// The arithmetic is 32-bit: sums and counts wrap around.
#ifndef MQL_AGGREGATE_FEATURE_H
#define MQL_AGGREGATE_FEATURE_H

#include <cstdint>
#include <string>

class FeatureComparison;
class FeatureListMember;
class InstObject;
class MQLExecEnv;

enum eAggregateFunction {
  kAggrMin = 0,
  kAggrMax = 1,
  kAggrSum = 2,
  kAggrCountAll = 3,
  kAggrCountFeatureComparison = 4
};

class AggregateFeature {
 public:
  // MIN, MAX or SUM of the feature; takes the name over.
  AggregateFeature(eAggregateFunction func, std::string* pFeatureName);
  // COUNT(*).
  explicit AggregateFeature(eAggregateFunction func);
  // COUNT of the objects that meet the comparison; takes it over.
  AggregateFeature(eAggregateFunction func, FeatureComparison* pComparison);
  AggregateFeature(const AggregateFeature&) = delete;
  AggregateFeature& operator=(const AggregateFeature&) = delete;
  // Deletes the rest of the chain too.
  virtual ~AggregateFeature();

  AggregateFeature* getNext() const { return m_pNext; }
  void setNext(AggregateFeature* pNext) { m_pNext = pNext; }
  // The index of the function's feature among the values of the rows that
  // exec is given (-1 for COUNT(*)).
  void setFeatureIndex(int index) { m_feature_index = index; }
  bool hasFeatureListMember() const { return m_pFeature != nullptr; }
  bool hasFeatureComparison() const { return m_pComparison != nullptr; }
  // The feature of MIN, MAX and SUM, else that of the comparison, else "".
  std::string getFeatureName() const;
  FeatureComparison* getFeatureComparison() const { return m_pComparison; }
  eAggregateFunction getFunction() const { return m_function; }
  int getResult() const { return m_result; }

  void weed(MQLExecEnv* pEE, bool& bResult);
  bool symbol(MQLExecEnv* pEE, const std::string& object_type_name, int object_type_id,
              bool& bResult);
  // MIN, MAX and SUM need an integer feature.
  bool type(MQLExecEnv* pEE, bool& bResult);
  void exec(MQLExecEnv* pEE, const InstObject* pRow);

 private:
  eAggregateFunction m_function;
  std::int32_t m_result;
  FeatureListMember* m_pFeature;
  FeatureComparison* m_pComparison;
  std::string m_object_type_name;
  int m_object_type_id;
  AggregateFeature* m_pNext;
  int m_feature_index;
};

#endif  // MQL_AGGREGATE_FEATURE_H
