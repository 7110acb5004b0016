// GET AGGREGATE FEATURES MIN(f), MAX(g), SUM(h), COUNT(*), COUNT(f = 3)
//   FROM OBJECTS [IN { ... } | IN ALL] [USING MONAD FEATURE m]
//   [type feature constraints]
//
// Reads the objects of the type that lie in the set and meet the
// constraints, and answers with one row: a column "Column1", "Column2", ...
// per aggregate function, Column1 for the function written last.
#ifndef MQL_GET_AGGREGATE_FEATURES_STATEMENT_H
#define MQL_GET_AGGREGATE_FEATURES_STATEMENT_H

#include <memory>
#include <string>

#include "monads.h"
#include "mql_monad_sets.h"
#include "mql_object_type_statements.h"

class AggregateFeature;
class FeatureListMember;
class FFeatures;
class ObjectBlock;

class GetAggregateFeaturesStatement : public ObjectTypeStatement {
 public:
  // Takes everything over; the constraints may be null.
  GetAggregateFeaturesStatement(MQLExecEnv* pEE, AggregateFeature* pAggregateFeatures,
                                MQLMonadSetElement* pMonadSetElements,
                                std::string* pMonadFeatureName, std::string* pObjectTypeName,
                                FFeatures* pFeatureConstraints);
  ~GetAggregateFeaturesStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool type(bool& bResult) override;
  bool monads(bool& bResult) override;
  bool exec() override;

 private:
  bool symbolFeatureIndices(bool& bResult);

  std::unique_ptr<AggregateFeature> m_pAggregateFeatures;
  std::unique_ptr<MQLMonadSetElement> m_pMonadSetElements;
  std::unique_ptr<std::string> m_pMonadFeatureName;
  std::unique_ptr<FFeatures> m_pFeatureConstraints;  // until the object block takes it
  std::unique_ptr<FeatureListMember> m_pFeatures;
  std::unique_ptr<ObjectBlock> m_pObjectBlock;
  SetOfMonads m_monads;
};

#endif  // MQL_GET_AGGREGATE_FEATURES_STATEMENT_H
