#include "mql_get_aggregate_features_statement.h"

#include <list>
#include <memory>
#include <set>
#include <vector>

#include "inst.h"
#include "inst_object.h"
#include "korpex_exception.h"
#include "mql_aggregate_feature.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_feature_comparison.h"
#include "mql_feature_list_member.h"
#include "mql_ffeatures.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_object_block.h"
#include "mql_result.h"
#include "ovexdb.h"
#include "query_memory.h"
#include "string_func.h"

GetAggregateFeaturesStatement::GetAggregateFeaturesStatement(
    MQLExecEnv* pEE, AggregateFeature* pAggregateFeatures, MQLMonadSetElement* pMonadSetElements,
    std::string* pMonadFeatureName, std::string* pObjectTypeName, FFeatures* pFeatureConstraints)
    : ObjectTypeStatement(pEE, pObjectTypeName),
      m_pAggregateFeatures(pAggregateFeatures),
      m_pMonadSetElements(pMonadSetElements),
      m_pMonadFeatureName(pMonadFeatureName),
      m_pFeatureConstraints(pFeatureConstraints) {}

GetAggregateFeaturesStatement::~GetAggregateFeaturesStatement() {}

void GetAggregateFeaturesStatement::weed(bool& bResult) {
  MQLMonadSetElement::weed(m_pMonadSetElements.get(), m_pExecEnv, true, bResult);
  if (!bResult) return;
  if (m_pFeatureConstraints) {
    // No query tree encloses the constraints.
    m_pFeatureConstraints->weed(m_pExecEnv, bResult, -1);
    if (!bResult) return;
  }
  m_pAggregateFeatures->weed(m_pExecEnv, bResult);
}

bool GetAggregateFeaturesStatement::symbol(bool& bResult) {
  // A missing type is reported by the pipeline alone.
  if (!symbolObjectTypeExists(bResult)) return false;
  if (!bResult) return true;
  if (!m_pAggregateFeatures->symbol(m_pExecEnv, *m_pObjectTypeName, m_object_type_id, bResult)) {
    return false;
  }
  if (!bResult) return true;

  // Every feature that the functions and the constraints read, each once.
  std::set<std::string> names;
  for (AggregateFeature* p = m_pAggregateFeatures.get(); p != nullptr; p = p->getNext()) {
    if (p->hasFeatureListMember()) names.insert(lowerCased(p->getFeatureName()));
    if (p->hasFeatureComparison()) p->getFeatureComparison()->collectFeatureNames(names);
  }
  if (m_pFeatureConstraints) {
    if (!m_pFeatureConstraints->symbol(m_pExecEnv, *m_pObjectTypeName, m_object_type_id, bResult)) {
      return false;
    }
    if (!bResult) return true;
    m_pFeatureConstraints->collectFeatureNames(names);
  }
  if (!names.empty()) {
    FeatureListMember* pChain = nullptr;
    for (const std::string& name : names) pChain = new FeatureListMember(name, "", pChain);
    m_pFeatures.reset(pChain);
    m_pFeatures->assignIndices(0);
    if (!m_pFeatures->symbol(m_pExecEnv, m_object_type_id, bResult)) return false;
    if (!bResult) return true;
  }

  if (!symbolFeatureIndices(bResult)) return false;
  if (!bResult) return true;

  // Each part is held until the block takes it, so that memory running out
  // on the way loses none of them.
  std::unique_ptr<std::string> pTypeName(new std::string(*m_pObjectTypeName));
  std::unique_ptr<std::string> pMark(new std::string());
  std::unique_ptr<std::string> pReferenceName(new std::string());
  std::unique_ptr<MonadSetRelationClause> pClause(
      new MonadSetRelationClause(kMSROPartOf, lowerCased(*m_pMonadFeatureName), kMSRSubstrate));
  std::unique_ptr<FeatureListMember> pGetList(
      m_pFeatures ? new FeatureListMember(*m_pFeatures) : nullptr);
  m_pObjectBlock.reset(new ObjectBlock(pTypeName.release(), pMark.release(),
                                       pReferenceName.release(), kRetrievalRetrieve, kNoFirstLast,
                                       pClause.release(), m_pFeatureConstraints.release(),
                                       pGetList.release(), nullptr, false));
  if (!m_pObjectBlock->symbol(m_pExecEnv, true, bResult)) return false;
  if (!bResult) return true;
  return symbolMonadFeature(*m_pMonadFeatureName, bResult);
}

// The comparisons and the constraints learn where their features stand
// among the values read.
bool GetAggregateFeaturesStatement::symbolFeatureIndices(bool& bResult) {
  std::vector<std::string> names;
  if (m_pFeatures) m_pFeatures->appendHumanReadableNames(names);
  for (AggregateFeature* p = m_pAggregateFeatures.get(); p != nullptr; p = p->getNext()) {
    if (!p->hasFeatureComparison()) continue;
    const bool bCalled = p->getFeatureComparison()->setFeatureIndex(names, bResult);
    if (!bCalled || !bResult) {
      m_pExecEnv->m_pError->append("Symbol checking failed on one of the Aggregate Features.\n");
      if (!bCalled) return false;
      bResult = false;
      return true;
    }
  }
  if (m_pFeatureConstraints) {
    if (!m_pFeatureConstraints->setFeatureIndices(names, bResult)) return false;
    if (!bResult) {
      m_pExecEnv->m_pError->append(
          "Symbol checking failed on the Object "
          "Block's feature constraints.\n");
      return true;
    }
  }
  bResult = true;
  return true;
}

bool GetAggregateFeaturesStatement::type(bool& bResult) {
  if (!Statement::type(bResult)) return false;
  if (!bResult) return true;
  if (!m_pAggregateFeatures->type(m_pExecEnv, bResult)) return false;
  if (!bResult) return true;
  if (m_pFeatures) {
    if (!m_pFeatures->type(m_pExecEnv, bResult)) return false;
    if (!bResult) return true;
  }
  if (m_pObjectBlock) return m_pObjectBlock->type(m_pExecEnv, bResult);
  return true;
}

bool GetAggregateFeaturesStatement::monads(bool& bResult) {
  MQLMonadSetElement::monadsBuildSet(m_pMonadSetElements.get(), m_monads);
  bResult = true;
  return true;
}

bool GetAggregateFeaturesStatement::exec() {
  std::vector<std::string> names;
  std::list<FeatureInfo> infos;
  if (m_pFeatures) {
    m_pFeatures->appendHumanReadableNames(names);
    m_pFeatures->appendFeatureInfos(infos);
  }
  OvexDB* pDB = m_pExecEnv->m_pDB;
  OvexFFeatures* pRestriction = m_pObjectBlock->getPreQueryConstraint(pDB);
  try {
    if (!pDB->getAll_m_1(m_pExecEnv->m_all_m_1)) return false;
  } catch (const BadMonadsException&) {
    // The database's monad bounds form no range: no object can lie in it.
    m_pResult = new MQLResult();
    return true;
  }

  std::unique_ptr<SetOfMonadsWithInst> pObjects(new SetOfMonadsWithInst(names));
  m_pResult = new MQLResult();
  auto read = [&]() {
    return pDB->getInst(*m_pObjectTypeName, m_object_type_id, m_monads, m_pExecEnv->m_all_m_1,
                        m_pObjectBlock->getPreQueryString(), pRestriction, infos,
                        *m_pMonadFeatureName, 0, *pObjects);
  };
  // The objects read and their values count toward the query's memory, as
  // a SELECT's do.
  try {
    QueryMemoryLimit limit(queryMemoryBound());
    bool bOK = read();
    // A condition too deep for the backend is dropped: every object's
    // constraints are checked below in any case.
    if (!bOK && !m_pObjectBlock->getPreQueryString().empty() && pDB->conditionTooDeep()) {
      pDB->clearLocalError();
      m_pObjectBlock->dropPreQuery();
      pRestriction = nullptr;
      pObjects.reset(new SetOfMonadsWithInst(names));
      bOK = read();
    }
    if (!bOK) return false;
  } catch (const QueryMemoryError& e) {
    pDB->appendLocalError(std::string(e.what()) + "\n");
    return false;
  }

  for (AggregateFeature* p = m_pAggregateFeatures.get(); p != nullptr; p = p->getNext()) {
    const std::string name = p->getFeatureName();
    if (name.empty()) {
      p->setFeatureIndex(-1);
      continue;
    }
    const int index = m_pFeatures->getIndexOfFeatureName(name);
    if (index < 0) return false;
    p->setFeatureIndex(index);
  }
  FFeatures* pConstraints = m_pObjectBlock->getFeatureConstraints();
  if (pConstraints != nullptr) {
    bool bFound = true;
    if (!pConstraints->setFeatureIndices(names, bFound) || !bFound) return false;
  }

  const MonadSetRelationClause* pClause = m_pObjectBlock->getMSRC();
  // Every object read is walked, not only those within the database's own
  // monads: a named monad feature may reach past them, and SELECT finds
  // such an object all the same.
  InstIterator it = pObjects->getInst()->begin();
  try {
    while (it.hasNext()) {
      const InstObject* pObject = it.next();
      // The database read bounds only the first monad, and only for a
      // narrow set; each object must still lie in the IN set itself.
      SetOfMonads monads;
      pObject->getMonads(monads);
      if (!pClause->operation(monads, m_monads, m_monads)) continue;
      if (pConstraints == nullptr || pConstraints->evaluate(*pObject)) {
        m_pAggregateFeatures->exec(m_pExecEnv, pObject);
      }
    }
  } catch (const PCREMatchError& e) {
    // A pattern PCRE cannot run leaves the count undecided.
    pDB->appendLocalError(e.what());
    return false;
  }

  int column = 0;
  std::list<std::string> row;
  for (AggregateFeature* p = m_pAggregateFeatures.get(); p != nullptr; p = p->getNext()) {
    m_pResult->appendHeader("Column" + intToString(++column), kTCInteger, "");
    row.push_back(intToString(p->getResult()));
  }
  m_pResult->appendRow(row);
  return true;
}
