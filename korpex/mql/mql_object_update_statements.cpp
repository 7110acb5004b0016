// UPDATE OBJECTS and DELETE OBJECTS, by monads or by id_ds.
#include <iostream>
#include <iterator>
#include <list>
#include <memory>
#include <new>
#include <string>

#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_id_d.h"
#include "mql_object_spec.h"
#include "mql_object_statements.h"
#include "mql_result.h"
#include "ovexdb.h"
#include "own_transaction.h"
#include "string_func.h"

namespace {

// Held until whole: a header that runs out of memory frees the table.
MQLResult* newIdDTable() {
  std::unique_ptr<MQLResult> pResult(new MQLResult());
  pResult->appendHeader("id_d", kTCID_D, "");
  return pResult.release();
}

void appendIdDRow(MQLResult* pResult, int id_d) {
  pResult->appendRow(std::list<std::string>{idDToString(id_d)});
}

// The row of an object, made before the write it reports: it goes again
// unless the write is kept, so that the table lists exactly the objects
// written, and nothing can fail once the last one is.
class RowBeforeWrite {
 public:
  RowBeforeWrite(MQLResult* pResult, int id_d) {
    appendIdDRow(pResult, id_d);
    m_pResult = pResult;
  }
  ~RowBeforeWrite() {
    if (m_pResult != nullptr) m_pResult->dropLastRow();
  }
  RowBeforeWrite(const RowBeforeWrite&) = delete;
  RowBeforeWrite& operator=(const RowBeforeWrite&) = delete;
  void keep() { m_pResult = nullptr; }

 private:
  MQLResult* m_pResult = nullptr;
};

}  // namespace

// ---- UpdateObjectsStatement -----------------------------------------------------------

UpdateObjectsStatement::UpdateObjectsStatement(MQLExecEnv* pEE, ObjectSpec* pObjectSpec)
    : Statement(pEE), m_pObjectSpec(pObjectSpec) {}

UpdateObjectsStatement::~UpdateObjectsStatement() {}

void UpdateObjectsStatement::weed(bool& bResult) {
  m_pObjectSpec->weedAssignments(m_pExecEnv, bResult);
  if (bResult) m_pObjectSpec->weedObjectTypeName(m_pExecEnv, bResult);
}

bool UpdateObjectsStatement::symbolAssignments() {
  if (!buildFeatureEnv(m_pExecEnv, m_features, m_featureEnv)) return false;
  m_pObjectSpec->assignFeatures(m_featureEnv);
  return true;
}

bool UpdateObjectsStatement::symbol(bool& bResult) {
  if (!m_pObjectSpec) {
    bResult = true;
    return true;
  }
  if (!m_pObjectSpec->symbolObjectTypeExists(m_pExecEnv, bResult)) return false;
  if (!bResult) return true;
  m_features.clear();
  if (!m_pExecEnv->m_pDB->getFeaturesForObjectType(m_pObjectSpec->getObjectTypeId(),
                                                   m_features)) {
    return false;
  }
  if (!symbolAssignments()) return false;
  m_pObjectSpec->symbolFeaturesExist(m_pExecEnv, m_pObjectSpec->getObjectTypeName(),
                                     m_featureEnv, bResult);
  if (!bResult) return true;
  m_pObjectSpec->symbolNoComputedAssignments(m_pExecEnv, bResult);
  return true;
}

bool UpdateObjectsStatement::type(bool& bResult) {
  return m_pObjectSpec->typeAssignments(m_pExecEnv, m_featureEnv, bResult);
}

bool UpdateObjectsStatement::exec() {
  std::list<FeatureInfo> values;
  if (!m_pObjectSpec->execMakeFeatureInfos(m_pExecEnv, m_featureEnv, values)) return false;
  m_pResult = newIdDTable();
  // Each object is a unit of its own (with any FROM SET string its update
  // adds), committed by updateObject after its row is made.
  for (int id_d : m_objects) {
    RowBeforeWrite row(m_pResult, id_d);
    if (!m_pExecEnv->m_pDB->updateObject(id_d, m_pObjectSpec->getObjectTypeName(),
                                         m_pObjectSpec->getObjectTypeId(), values)) {
      return false;
    }
    row.keep();
  }
  return true;
}

// ---- UPDATE OBJECTS BY MONADS ---------------------------------------------------------

UpdateObjectsByMonadsStatement::UpdateObjectsByMonadsStatement(
    MQLExecEnv* pEE, MQLMonadSetElement* pMonadSetElements, ObjectSpec* pObjectSpec)
    : UpdateObjectsStatement(pEE, pObjectSpec), ByMonads(pMonadSetElements) {}

UpdateObjectsByMonadsStatement::~UpdateObjectsByMonadsStatement() {}

void UpdateObjectsByMonadsStatement::weed(bool& bResult) {
  UpdateObjectsStatement::weed(bResult);
  if (bResult) ByMonads::weed(m_pExecEnv, bResult);
}

bool UpdateObjectsByMonadsStatement::monads(bool& bResult) {
  return ByMonads::monads(m_pExecEnv, bResult);
}

bool UpdateObjectsByMonadsStatement::exec() {
  ID_DList found;
  if (!getObjectsHavingMonadsIn(m_pExecEnv, m_pObjectSpec->getObjectTypeName(),
                                m_pObjectSpec->getRangeType(), found)) {
    return false;
  }
  m_objects.assign(found.begin(), found.end());
  return UpdateObjectsStatement::exec();
}

// ---- UPDATE OBJECTS BY ID_DS ----------------------------------------------------------

UpdateObjectsByID_DsStatement::UpdateObjectsByID_DsStatement(MQLExecEnv* pEE, ID_D* pIdDs,
                                                             ObjectSpec* pObjectSpec)
    : UpdateObjectsStatement(pEE, pObjectSpec), m_pIdDs(pIdDs) {}

UpdateObjectsByID_DsStatement::~UpdateObjectsByID_DsStatement() {}

void UpdateObjectsByID_DsStatement::weed(bool& bResult) {
  UpdateObjectsStatement::weed(bResult);
  if (bResult) m_pIdDs->weedNoNIL(m_pExecEnv, bResult);
}

bool UpdateObjectsByID_DsStatement::symbol(bool& bResult) {
  if (!UpdateObjectsStatement::symbol(bResult)) return false;
  if (!bResult) return true;
  return m_pIdDs->symbolExistsInType(m_pExecEnv, m_pObjectSpec->getObjectTypeName(),
                                     m_pObjectSpec->getObjectTypeId(), bResult);
}

bool UpdateObjectsByID_DsStatement::type(bool& bResult) {
  if (!UpdateObjectsStatement::type(bResult)) return false;
  if (bResult) m_pIdDs->symbolAllSameType(m_pExecEnv, m_pObjectSpec->getObjectTypeId(), bResult);
  return true;
}

bool UpdateObjectsByID_DsStatement::exec() {
  m_objects.clear();
  m_pIdDs->putIntoList(m_objects);
  return UpdateObjectsStatement::exec();
}

// ---- DeleteObjectsStatement -----------------------------------------------------------

DeleteObjectsStatement::DeleteObjectsStatement(MQLExecEnv* pEE,
                                               const std::string& object_type_name)
    : ObjectTypesStatement(pEE, object_type_name) {}

DeleteObjectsStatement::~DeleteObjectsStatement() {}

bool DeleteObjectsStatement::exec() {
  if (m_pResult == nullptr) m_pResult = newIdDTable();
  return ObjectTypesStatement::exec();
}

bool DeleteObjectsStatement::execOne(const ObjectTypeInfo& object_type) {
  OvexDB* pDB = m_pExecEnv->m_pDB;
  // Whether an object deleted so far held min_m or max_m: the units before
  // the last leave the bounds as they are, and the last unit recomputes them
  // once, when this is set, so that the statement's cost grows with its
  // objects, not their square.
  bool bounds_due = false;
  // Whether the objects whose deletion stays hold the bounds out wider than
  // they are: a failing unit takes only its own deletion back.
  bool kept_bounds_due = false;
  // A statement that fails part-way recomputes them for the objects whose
  // deletion stays: FIRST and LAST are read against them, so bounds left
  // wider would hide the objects now first or last. Only when the database
  // takes no write at all then do they stay wider.
  const auto failed = [&]() {
    if (!kept_bounds_due) return false;
    try {
      OwnTransaction unit(pDB);
      if (unit.couldNotBegin()) return false;
      if (pDB->setMin_max_m_fromObjectTypes(false) && m_pExecEnv->updateAll_m_1()) {
        unit.commit();
      } else {
        unit.abort();
      }
    } catch (const std::bad_alloc&) {
    }
    return false;
  };
  try {
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
      const bool last = std::next(it) == m_objects.end();
      // One unit per object, its answer made before its commit: its row, and
      // with the last object all_m_1 too (after the bounds), so that a
      // statement answering failure never kept its last object.
      OwnTransaction unit(pDB);
      if (unit.couldNotBegin()) return failed();
      RowBeforeWrite row(m_pResult, *it);
      if (!pDB->dropObject(*it, object_type.getObjectTypeId(), object_type.getName(),
                           object_type.getRangeType(), !last, bounds_due)) {
        unit.abort();
        return failed();
      }
      if (last && !m_pExecEnv->updateAll_m_1()) {
        m_pExecEnv->m_pError->append("Could not update all_m_1a.");
        unit.abort();
        return failed();
      }
      if (!unit.commit()) {
        m_pExecEnv->m_pError->append(
            "DeleteObjectsStatement::execOne: Could not commit transaction.");
        return failed();
      }
      row.keep();
      kept_bounds_due = bounds_due;
    }
  } catch (const std::bad_alloc&) {
    failed();
    throw;
  }
  return true;
}

// ---- DELETE OBJECTS BY MONADS ---------------------------------------------------------

DeleteObjectsByMonadsStatement::DeleteObjectsByMonadsStatement(
    MQLExecEnv* pEE, MQLMonadSetElement* pMonadSetElements, const std::string& object_type_name)
    : DeleteObjectsStatement(pEE, object_type_name), ByMonads(pMonadSetElements) {}

DeleteObjectsByMonadsStatement::~DeleteObjectsByMonadsStatement() {}

void DeleteObjectsByMonadsStatement::weed(bool& bResult) {
  DeleteObjectsStatement::weed(bResult);
  if (bResult) ByMonads::weed(m_pExecEnv, bResult);
}

bool DeleteObjectsByMonadsStatement::monads(bool& bResult) {
  return ByMonads::monads(m_pExecEnv, bResult);
}

bool DeleteObjectsByMonadsStatement::execOne(const ObjectTypeInfo& object_type) {
  m_objects.clear();
  if (!m_pExecEnv->m_pDB->dropObjectsInMonads(m_monads, object_type.getName(),
                                              object_type.getObjectTypeId(),
                                              object_type.getRangeType(), m_objects)) {
    return false;
  }
  for (int id_d : m_objects) appendIdDRow(m_pResult, id_d);
  std::cerr << "Done!" << std::endl;
  return true;
}

bool DeleteObjectsByMonadsStatement::exec() {
  OwnTransaction transaction(m_pExecEnv->m_pDB);
  if (transaction.couldNotBegin()) return false;
  if (!DeleteObjectsStatement::exec()) {
    transaction.abort();
    if (m_pResult != nullptr) m_pResult->clear();
    return false;
  }
  if (!transaction.commit()) {
    m_pExecEnv->m_pError->append(
        "DeleteObjectsByMonadsStatement::exec: Could not commit transaction.");
    return false;
  }
  return true;
}

// ---- DELETE OBJECTS BY ID_DS ----------------------------------------------------------

DeleteObjectsByID_DsStatement::DeleteObjectsByID_DsStatement(MQLExecEnv* pEE, ID_D* pIdDs,
                                                             const std::string& object_type_name)
    : DeleteObjectsStatement(pEE, object_type_name), m_pIdDs(pIdDs) {}

DeleteObjectsByID_DsStatement::~DeleteObjectsByID_DsStatement() {}

void DeleteObjectsByID_DsStatement::weed(bool& bResult) {
  if (isAll()) {
    m_pExecEnv->m_pError->append(
        "Cannot use 'all' as object type in DELETE OBJECTS BY ID_DS statement.\n");
    bResult = false;
    return;
  }
  DeleteObjectsStatement::weed(bResult);
  if (bResult) m_pIdDs->weedNoNIL(m_pExecEnv, bResult);
}

bool DeleteObjectsByID_DsStatement::symbol(bool& bResult) {
  if (!DeleteObjectsStatement::symbol(bResult)) return false;
  if (!bResult) return true;
  const ObjectTypeInfo& object_type = m_object_types.front();
  return m_pIdDs->symbolExistsInType(m_pExecEnv, object_type.getName(),
                                     object_type.getObjectTypeId(), bResult);
}

bool DeleteObjectsByID_DsStatement::exec() {
  m_objects.clear();
  m_pIdDs->putIntoList(m_objects);
  if (m_pResult == nullptr) m_pResult = newIdDTable();
  // Its one type, without ObjectTypesStatement::exec: execOne reads all_m_1
  // inside the last object's unit, and nothing may fail after that commit.
  return execOne(m_object_types.front());
}
