/*
 * Runs two queries: one returns a table of feature values for objects given by id_d, the other
 * lists the strings kept for a feature that was declared FROM SET. In both, symbol looks the names
 * up in the database and keeps the numeric ids that type and exec use, so it has to come first. A
 * return value of false means that a database call failed, while a false bResult means that the
 * query itself was wrong. exec then builds m_pResult, headers before rows.
 */
#include "mql_get_features_statements.h"

#include <list>
#include <memory>

#include "monads.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_feature_list_member.h"
#include "mql_id_d.h"
#include "mql_parser_records.h"
#include "mql_result.h"
#include "ovexdb.h"

// ---- GET FEATURES -----------------------------------------------------------------------

GetFeaturesStatement::GetFeaturesStatement(MQLExecEnv* pEE, FeatureListRecord* pFeatures,
                                           ID_D* pIdDs, std::string* pObjectTypeName)
    : Statement(pEE),
      m_pIdDs(pIdDs),
      m_pObjectTypeName(pObjectTypeName),
      m_object_type_id(0),
      m_objectRangeType(kWithMultipleRangeObjects) {
  // Held first: memory refused while the chain is made frees the list.
  const std::unique_ptr<FeatureListRecord> features(pFeatures);
  m_pFeatures.reset(FeatureListMember::fromParserList(features.get()));
}

GetFeaturesStatement::~GetFeaturesStatement() {}

void GetFeaturesStatement::weed(bool& bResult) { m_pFeatures->weed(m_pExecEnv, bResult); }

bool GetFeaturesStatement::symbol(bool& bResult) {
  eMonadUniquenessType uniqueness_type = kWithoutUniqueMonads;
  // Fills m_object_type_id and m_objectRangeType, which exec passes on to getFeatures;
  // uniqueness_type is there for the call alone.
  if (!m_pExecEnv->m_pDB->objectTypeExists(*m_pObjectTypeName, bResult, m_object_type_id,
                                           m_objectRangeType, uniqueness_type)) {
    return false;
  }
  // An unknown name still returns true: the database worked, and bResult carries the refusal.
  if (!bResult) {
    m_pExecEnv->m_pError->append("Object type name '" + *m_pObjectTypeName +
                                 "' does not exist.\n");
    return true;
  }
  return m_pFeatures->symbol(m_pExecEnv, m_object_type_id, bResult);
}

bool GetFeaturesStatement::type(bool& bResult) { return m_pFeatures->type(m_pExecEnv, bResult); }

bool GetFeaturesStatement::exec() {
  m_pResult = new MQLResult();
  m_pResult->appendHeader("id_d", kTCID_D, "");
  m_pFeatures->appendTableHeaders(*m_pResult);
  std::list<FeatureInfo> features;
  m_pFeatures->appendFeatureInfos(features);
  // The id_ds are gathered in a set, so 5, 7, 5 counts 5 once and the written order is gone before
  // the read.
  SetOfMonads id_ds;
  m_pIdDs->putIntoSetOfMonads(id_ds);
  OvexDB::RowList rows;
  if (!m_pExecEnv->m_pDB->getFeatures(*m_pObjectTypeName, m_object_type_id, m_objectRangeType,
                                      features, id_ds, rows)) {
    return false;
  }
  for (const std::list<std::string>& row : rows) m_pResult->appendRow(row);
  return true;
}

// ---- GET SET FROM FEATURE -----------------------------------------------------------------

GetSetFromFeatureStatement::GetSetFromFeatureStatement(MQLExecEnv* pEE,
                                                       std::string* pObjectTypeName,
                                                       std::string* pFeatureName)
    : ObjectTypeStatement(pEE, pObjectTypeName),
      m_pFeatureName(pFeatureName),
      m_feature_type_id(0) {}

GetSetFromFeatureStatement::~GetSetFromFeatureStatement() {}

bool GetSetFromFeatureStatement::symbol(bool& bResult) {
  if (!symbolObjectTypeExists(bResult)) return false;
  if (!bResult) {
    m_pExecEnv->m_pError->append("Object type name '" + *m_pObjectTypeName +
                                 "' does not exist.\n");
    return true;
  }
  std::string default_value;
  bool bComputed = false;
  if (!m_pExecEnv->m_pDB->featureExists(*m_pFeatureName, m_object_type_id, bResult,
                                        m_feature_type_id, default_value, bComputed)) {
    return false;
  }
  if (!bResult) {
    m_pExecEnv->m_pError->append("The feature name '" + *m_pFeatureName +
                                 "' does not exist on object type '" + *m_pObjectTypeName +
                                 "'.\n");
  }
  return true;
}

bool GetSetFromFeatureStatement::type(bool& bResult) {
  // The basic type is compared without the flag bits, since FEATURE_TYPE_STRING |
  // FEATURE_TYPE_FROM_SET as a whole equals neither basic type. Both tests must hold: an integer
  // feature fails the first, a plain string feature the second.
  const int basic = featureTypeIdBasicType(m_feature_type_id);
  bResult = (basic == FEATURE_TYPE_STRING || basic == FEATURE_TYPE_ASCII) &&
            (m_feature_type_id & FEATURE_TYPE_FROM_SET) != 0;
  if (!bResult) {
    m_pExecEnv->m_pError->append("The feature name '" + *m_pFeatureName + "' on object type '" +
                                 *m_pObjectTypeName +
                                 "' was not declared FROM SET.  Thus you cannot get any set "
                                 "from it.\n");
  }
  return true;
}

bool GetSetFromFeatureStatement::exec() {
  m_pResult = new MQLResult();
  m_pResult->appendHeader("value", kTCString, "");
  if (!m_pExecEnv->m_pDB->getStringSetStrings(*m_pObjectTypeName, m_object_type_id,
                                              *m_pFeatureName, *m_pResult)) {
    // Drops the header and whatever rows were already added, so that a failed read leaves no
    // partial table.
    m_pResult->clear();
    return false;
  }
  return true;
}
