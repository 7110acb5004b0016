// UPDATE OBJECTS and DELETE OBJECTS, by monads or by id_ds.
#include <iostream>
#include <iterator>
#include <list>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "monads.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_id_d.h"
#include "mql_object_spec.h"
#include "mql_object_statements.h"
#include "mql_result.h"
#include "ovex_connection.h"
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

// A later unit of the statement stops it before it writes object `id_d`:
// what the statement was checked against is no longer what the file holds
// under the unit's lock. The objects before are in the result table.
void stopPartWay(MQLExecEnv* pEE, const MQLResult* pResult, int id_d, const std::string& why) {
  pEE->m_pError->append("The statement failed after some of its writes went through: " + why +
                        ". Its first " + std::to_string(pResult->size()) +
                        " objects were written, as its table lists; the others, from id_d " +
                        idDToString(id_d) + " on, were not.\n");
}

// Whether the unit that writes object `id_d` may go on: another connection
// may have committed since the statement's last unit, which released the
// lock. `bEmptied` tells that the catalogue must be looked up again.
bool othersCommitsChecked(MQLExecEnv* pEE, const MQLResult* pResult, int id_d, bool& bEmptied) {
  if (pEE->m_pDB->checkForOthersCommits(bEmptied)) return true;
  stopPartWay(pEE, pResult, id_d,
              "whether another connection had changed the database could not be read");
  return false;
}

// Whether the type the statement was checked against is the one the file
// holds under that name; says why not. False on a database failure too.
bool sameObjectType(MQLExecEnv* pEE, const MQLResult* pResult, int id_d,
                    const std::string& name, int object_type_id, eObjectRangeType range_type) {
  bool exists = false;
  int id = 0;
  eObjectRangeType stored_range_type = kWithMultipleRangeObjects;
  eMonadUniquenessType uniqueness_type = kWithoutUniqueMonads;
  if (!pEE->m_pDB->objectTypeExists(name, exists, id, stored_range_type, uniqueness_type)) {
    return false;
  }
  if (exists && id == object_type_id && stored_range_type == range_type) return true;
  stopPartWay(pEE, pResult, id_d,
              "another connection dropped object type " + name + " after the statement began");
  return false;
}

// Whether object `id_d`, which the statement chose, is no longer one it
// would choose: another connection deleted it meanwhile, gave its id_d to an
// object of another type, or (with `pChosenIn`) left it no monad in the set
// the statement chose its objects by. False on a database failure.
// `lookup` keeps the question compiled from one object to the next.
bool objectGone(MQLExecEnv* pEE, std::unique_ptr<OvexBoundQuery>& lookup, int id_d,
                const std::string& object_type_name, eObjectRangeType range_type,
                const SetOfMonads* pChosenIn, bool& gone) {
  bool exists = false;
  SetOfMonads monads;
  if (!pEE->m_pDB->lookUpObject(lookup, object_type_name, range_type, id_d, exists, monads)) {
    return false;
  }
  gone = !exists || (pChosenIn != nullptr && !pChosenIn->overlap(monads));
  return true;
}

const FeatureInfo* findFeature(const std::list<FeatureInfo>& features, const std::string& name) {
  for (const FeatureInfo& feature : features) {
    if (compareNoCase(feature.getName(), name) == 0) return &feature;
  }
  return nullptr;
}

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

bool UpdateObjectsStatement::remakeValues(int id_d, std::list<FeatureInfo>& values) {
  const std::string& type_name = m_pObjectSpec->getObjectTypeName();
  const int object_type_id = m_pObjectSpec->getObjectTypeId();
  if (!sameObjectType(m_pExecEnv, m_pResult, id_d, type_name, object_type_id,
                      m_pObjectSpec->getRangeType())) {
    return false;
  }
  std::list<FeatureInfo> features;
  if (!m_pExecEnv->m_pDB->getFeaturesForObjectType(object_type_id, features)) return false;
  for (const FeatureInfo& value : values) {
    const FeatureInfo* stored = findFeature(features, value.getName());
    const FeatureInfo* checked = findFeature(m_features, value.getName());
    if (stored == nullptr || checked == nullptr || stored->getType() != checked->getType()) {
      stopPartWay(m_pExecEnv, m_pResult, id_d,
                  "another connection changed feature " + value.getName() + " of object type " +
                      type_name + " after the statement began");
      return false;
    }
  }
  // The constants by their names, as the file now holds them.
  bool typed = true;
  const std::string said_before = m_pExecEnv->m_pError->get();
  if (!m_pObjectSpec->typeAssignments(m_pExecEnv, m_featureEnv, typed)) return false;
  if (!typed) {
    // The check's own words speak of the assignment as the catalogue now
    // reads it, not as the user wrote it: the stop says what happened.
    m_pExecEnv->m_pError->set(said_before);
    stopPartWay(m_pExecEnv, m_pResult, id_d,
                "another connection changed an enumeration of object type " + type_name +
                    " after the statement began");
    return false;
  }
  values.clear();
  return m_pObjectSpec->execMakeFeatureInfos(m_pExecEnv, m_featureEnv, values);
}

bool UpdateObjectsStatement::exec() {
  OvexDB* pDB = m_pExecEnv->m_pDB;
  std::list<FeatureInfo> values;
  if (!m_pObjectSpec->execMakeFeatureInfos(m_pExecEnv, m_featureEnv, values)) return false;
  m_pResult = newIdDTable();
  // Each object is a unit of its own (with any FROM SET string its update
  // adds), committed after its row is made. Each unit after the first takes
  // the lock anew: when another connection has committed meanwhile, its
  // values are made again by the catalogue the file holds under it (a FROM
  // SET string goes by its text through the emptied caches anyway).
  // Once another connection has committed, an object may be gone.
  bool others_committed = false;
  std::unique_ptr<OvexBoundQuery> lookup;
  for (int id_d : m_objects) {
    OwnTransaction unit(pDB);
    if (unit.couldNotBegin()) return false;
    bool emptied = false;
    if (!othersCommitsChecked(m_pExecEnv, m_pResult, id_d, emptied)) return false;
    if (emptied && !remakeValues(id_d, values)) return false;
    others_committed = others_committed || emptied;
    bool gone = false;
    if (others_committed &&
        !objectGone(m_pExecEnv, lookup, id_d, m_pObjectSpec->getObjectTypeName(),
                    m_pObjectSpec->getRangeType(), m_pChosenIn, gone)) {
      return false;
    }
    if (gone) {
      // Nothing written, nothing listed. Committed, not rolled back, so
      // that the caches read under it stay.
      if (!unit.commit()) {
        m_pExecEnv->m_pError->append("UpdateObjectsStatement::exec: Could not commit transaction.");
        return false;
      }
      continue;
    }
    RowBeforeWrite row(m_pResult, id_d);
    if (!pDB->updateObject(id_d, m_pObjectSpec->getObjectTypeName(),
                           m_pObjectSpec->getObjectTypeId(), values)) {
      return false;
    }
    if (!unit.commit()) {
      m_pExecEnv->m_pError->append("UpdateObjectsStatement::exec: Could not commit transaction.");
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
  m_pChosenIn = &m_monads;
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
  // Once another connection has committed, an object may be gone.
  bool others_committed = false;
  std::unique_ptr<OvexBoundQuery> lookup;
  try {
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
      const bool last = std::next(it) == m_objects.end();
      // One unit per object, its answer made before its commit: its row, and
      // with the last object all_m_1 too (after the bounds), so that a
      // statement answering failure never kept its last object.
      OwnTransaction unit(pDB);
      if (unit.couldNotBegin()) return failed();
      // A unit after the first took the lock anew: the type must still be
      // the one the statement was checked against.
      bool emptied = false;
      if (!othersCommitsChecked(m_pExecEnv, m_pResult, *it, emptied) ||
          (emptied && !sameObjectType(m_pExecEnv, m_pResult, *it, object_type.getName(),
                                      object_type.getObjectTypeId(),
                                      object_type.getRangeType()))) {
        unit.abort();
        return failed();
      }
      others_committed = others_committed || emptied;
      bool gone = false;
      if (others_committed && !objectGone(m_pExecEnv, lookup, *it, object_type.getName(),
                                          object_type.getRangeType(), nullptr, gone)) {
        unit.abort();
        return failed();
      }
      // A gone object is neither deleted nor listed; the last unit's bounds
      // are recomputed all the same.
      std::optional<RowBeforeWrite> row;
      if (!gone) {
        row.emplace(m_pResult, *it);
        if (!pDB->dropObject(*it, object_type.getObjectTypeId(), object_type.getName(),
                             object_type.getRangeType(), !last, bounds_due)) {
          unit.abort();
          return failed();
        }
      } else if (last && bounds_due) {
        if (!pDB->setMin_max_m_fromObjectTypes(false)) {
          unit.abort();
          return failed();
        }
        bounds_due = false;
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
      if (row) row->keep();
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
