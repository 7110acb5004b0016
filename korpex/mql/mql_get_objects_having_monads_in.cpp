/*
 * Returns the objects of one type that a monad set selects through a chosen monad feature, as a
 * flat sheaf with optional feature values. symbol resolves the names and creates the object block,
 * monads builds the set in m_monads, and exec reads the objects and hands them over together with
 * the block, so both must run before exec. The block is also reachable from the execution
 * environment through m_pOBBVec, which decides whether this statement still has to free it.
 */
#include <list>
#include <vector>

#include "inst.h"
#include "korpex_exception.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_feature_list_member.h"
#include "mql_flat_sheaf.h"
#include "mql_object_block_base.h"
#include "mql_object_retrieval_statements.h"
#include "mql_parser_records.h"
#include "mql_result.h"
#include "mql_sheaf.h"
#include "ovexdb.h"
#include "query_memory.h"
#include "string_func.h"

GetObjectsHavingMonadsInStatement::GetObjectsHavingMonadsInStatement(
    MQLExecEnv* pEE, MQLMonadSetElement* pMonadSetElements, std::string* pObjectTypeName,
    std::string* pMonadFeatureName, bool bGetAll)
    : ObjectTypeStatement(pEE, pObjectTypeName),
      m_pMonadSetElements(pMonadSetElements),
      m_bGetAll(bGetAll),
      m_pObjectBlock(nullptr),
      m_pMonadFeatureName(pMonadFeatureName) {}

GetObjectsHavingMonadsInStatement::GetObjectsHavingMonadsInStatement(
    MQLExecEnv* pEE, MQLMonadSetElement* pMonadSetElements, std::string* pObjectTypeName,
    std::string* pMonadFeatureName, FeatureListRecord* pFeatures)
    : GetObjectsHavingMonadsInStatement(pEE, pMonadSetElements, pObjectTypeName,
                                        pMonadFeatureName, false) {
  // The delegated constructor has finished by now, so an exception from fromParserList still runs
  // the destructor, which finds m_pObjectBlock null and frees no block.
  std::unique_ptr<FeatureListRecord> list(pFeatures);
  m_pFeatures.reset(FeatureListMember::fromParserList(list.get()));
}

// A statement stopped before its result took the object block over leaves
// no description behind for the next statement.
GetObjectsHavingMonadsInStatement::~GetObjectsHavingMonadsInStatement() {
  // Only a vector whose single entry is this statement's own block is freed; one that was replaced
  // or taken over is left alone. The environment's pointer is cleared so that nothing follows it
  // into freed memory.
  std::vector<ObjectBlockBase*>* pVec = m_pExecEnv->m_pOBBVec;
  if (m_pObjectBlock != nullptr && pVec != nullptr && pVec->size() == 1 &&
      pVec->front() == m_pObjectBlock) {
    delete m_pObjectBlock;
    delete pVec;
    m_pExecEnv->m_pOBBVec = nullptr;
  }
}

void GetObjectsHavingMonadsInStatement::weed(bool& bResult) {
  ObjectTypeStatement::weed(bResult);
  if (!bResult) return;
  MQLMonadSetElement::weed(m_pMonadSetElements.get(), m_pExecEnv, true, bResult);
  if (bResult && m_pFeatures) m_pFeatures->weed(m_pExecEnv, bResult);
}

bool GetObjectsHavingMonadsInStatement::symbol(bool& bResult) {
  const std::string& name = *m_pObjectTypeName;
  ErrorText* pError = m_pExecEnv->m_pError.get();
  if (!symbolObjectTypeExists(bResult)) {
    pError->append("Database error checking existence of object type '" + name + "'.\n");
    return false;
  }
  if (!bResult) {
    pError->append("Compiler error checking existence of object type '" + name + "'.\n");
    return true;
  }

  // The chain is built here and not in the constructor, because the features can be listed only
  // once the type id is known.
  if (m_bGetAll) {
    std::list<FeatureInfo> infos;
    if (!m_pExecEnv->m_pDB->getFeaturesForObjectType(m_object_type_id, infos)) {
      pError->append("Database error getting features for object type '" + name + "'.\n");
      return false;
    }
    // Chained in the order the database lists them.
    FeatureListMember* pChain = nullptr;
    // Each new member goes in front of the chain, so the list is walked backwards: for a, b, c it
    // makes c, then b-c, then a-b-c.
    for (std::list<FeatureInfo>::const_reverse_iterator it = infos.rbegin(); it != infos.rend();
         ++it) {
      pChain = new FeatureListMember(it->getRetrievedFeatureName(), it->getParameter(), pChain);
    }
    m_pFeatures.reset(pChain);
  }

  if (m_pFeatures) {
    m_pFeatures->assignIndices(0);
    if (!m_pFeatures->symbol(m_pExecEnv, m_object_type_id, bResult)) {
      pError->append("Database error checking existence of features\non object type '" + name +
                     "'.\n");
      return false;
    }
    if (!bResult) {
      pError->append("Compiler error checking existence of features\non object type '" + name +
                     "'.\n");
      return true;
    }
  }

  // The flat straw's description of its objects; the environment holds it
  // until the result takes it over.
  m_pObjectBlock =
      new ObjectBlockBase(name, "", kRetrievalRetrieve,
                          m_pFeatures ? new FeatureListMember(*m_pFeatures) : nullptr, false);
  // An earlier description is freed first, entries before the vector, since a vector of raw
  // pointers does not delete what they point to.
  if (m_pExecEnv->m_pOBBVec != nullptr) {
    for (ObjectBlockBase* p : *m_pExecEnv->m_pOBBVec) delete p;
    delete m_pExecEnv->m_pOBBVec;
  }
  // Stored before the block's own symbol call, so that a failure there leaves the block where the
  // destructor finds it.
  m_pExecEnv->m_pOBBVec = new std::vector<ObjectBlockBase*>(1, m_pObjectBlock);
  if (!m_pObjectBlock->symbol(m_pExecEnv, bResult)) {
    pError->append("Database error symbol checking object block base for [" + name + "].\n");
    return false;
  }
  if (!bResult) {
    pError->append("Compiler error symbol checking object block base for [" + name + "].\n");
    return true;
  }
  return symbolMonadFeature(*m_pMonadFeatureName, bResult);
}

bool GetObjectsHavingMonadsInStatement::type(bool& bResult) {
  bResult = true;
  if (m_pFeatures) {
    if (!m_pFeatures->type(m_pExecEnv, bResult)) return false;
    if (!bResult) return true;
  }
  bResult = true;
  return true;
}

bool GetObjectsHavingMonadsInStatement::monads(bool& bResult) {
  MQLMonadSetElement::monadsBuildSet(m_pMonadSetElements.get(), m_monads);
  bResult = true;
  return true;
}

bool GetObjectsHavingMonadsInStatement::exec() {
  const std::string& name = *m_pObjectTypeName;
  const ListOfObjectTypes object_types(1, std::make_pair(m_object_type_id, name));
  std::vector<std::string> names;
  std::list<FeatureInfo> infos;
  if (m_pFeatures) {
    m_pFeatures->appendHumanReadableNames(names);
    m_pFeatures->appendFeatureInfos(infos);
  }
  std::unique_ptr<SetOfMonadsWithInst> pObjects(new SetOfMonadsWithInst(names));
  OvexDB* pDB = m_pExecEnv->m_pDB;
  try {
    if (!pDB->getAll_m_1(m_pExecEnv->m_all_m_1)) return false;
  } catch (const BadMonadsException&) {
    // The database's monad bounds form no range: no object can lie in it.
    m_pResult = new MQLResult(new Sheaf(new ListOfStraws()), m_pExecEnv);
    m_pResult->flatten(object_types);
    return true;
  }
  // The objects read and their values count toward the query's memory, as
  // a SELECT's do; a feature named twice holds its value twice.
  bool bRead = false;
  {
    // The limit covers the read alone: it ends with this block, before the result is built.
    QueryMemoryLimit limit(queryMemoryBound());
    try {
      bRead = pDB->getObjectsHavingMonadsIn(name, m_object_type_id, m_objectRangeType, m_monads,
                                            m_pExecEnv->m_all_m_1, "", nullptr, infos,
                                            *m_pMonadFeatureName, *pObjects);
    } catch (const QueryMemoryError& e) {
      pDB->appendLocalError(std::string(e.what()) + "\n");
    }
  }
  // Reached after a database failure and also when memory ran out, since the catch leaves bRead
  // false. A failed, flattened result is set even so, and m_pResult does not stay unset.
  if (!bRead) {
    m_pResult = new MQLResult(new Sheaf(true), m_pExecEnv);
    m_pResult->flatten(object_types);
    return false;
  }
  // release gives the objects to the straw, while m_pObjectBlock goes in as a plain pointer that
  // the environment's vector still lists until the MQLResult is built.
  FlatSheaf* pFlatSheaf = new FlatSheaf(object_types);
  pFlatSheaf->setFlatStraw(m_object_type_id,
                           new FlatStraw(name, pObjects.release(), m_pObjectBlock));
  m_pResult = new MQLResult(pFlatSheaf, m_pExecEnv);
  return true;
}
