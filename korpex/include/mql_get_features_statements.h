// Two statements that read what objects store:
//
//   GET FEATURES f, g(monads) FROM OBJECTS WITH ID_DS = 1, 2 [type]
//     a table of the objects' id_ds and feature values (objects the type
//     does not hold give no row);
//   GET SET FROM FEATURE f [type]
//     the strings stored for a string feature declared FROM SET.
#ifndef MQL_GET_FEATURES_STATEMENTS_H
#define MQL_GET_FEATURES_STATEMENTS_H

#include <memory>
#include <string>

#include "infos.h"
#include "mql_object_type_statements.h"
#include "mql_statement.h"

class FeatureListMember;
class FeatureListRecord;
class ID_D;

class GetFeaturesStatement : public Statement {
 public:
  // Takes the id_d list and the name over; the parser's feature list is
  // turned into a member chain and freed.
  GetFeaturesStatement(MQLExecEnv* pEE, FeatureListRecord* pFeatures, ID_D* pIdDs,
                       std::string* pObjectTypeName);
  ~GetFeaturesStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool type(bool& bResult) override;
  bool exec() override;

 private:
  std::unique_ptr<ID_D> m_pIdDs;
  std::unique_ptr<FeatureListMember> m_pFeatures;
  std::unique_ptr<std::string> m_pObjectTypeName;
  int m_object_type_id;
  eObjectRangeType m_objectRangeType;
};

class GetSetFromFeatureStatement : public ObjectTypeStatement {
 public:
  // Takes both names over.
  GetSetFromFeatureStatement(MQLExecEnv* pEE, std::string* pObjectTypeName,
                             std::string* pFeatureName);
  ~GetSetFromFeatureStatement() override;

  bool symbol(bool& bResult) override;
  // Refuses features that are no strings stored FROM SET.
  bool type(bool& bResult) override;
  // On a database failure the table is left without rows.
  bool exec() override;

 private:
  std::unique_ptr<std::string> m_pFeatureName;
  int m_feature_type_id;
};

#endif  // MQL_GET_FEATURES_STATEMENTS_H
