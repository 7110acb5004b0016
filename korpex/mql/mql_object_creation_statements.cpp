// CREATE OBJECT FROM MONADS, CREATE OBJECT FROM ID_DS and CREATE OBJECTS.
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "inst_object.h"
#include "korpex_exception.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_id_d.h"
#include "mql_object_spec.h"
#include "mql_object_statements.h"
#include "mql_result.h"
#include "mql_types.h"
#include "ovexdb.h"
#include "own_transaction.h"
#include "string_func.h"

namespace {

// The objects of one CREATE OBJECTS; their destructors run however the
// statement ends (their memory is the arena's).
struct InstObjectList {
  ~InstObjectList() { release(); }
  void release() { releaseInstObjects(list); }
  std::list<InstObject*> list;
};

void appendTypeMissing(MQLExecEnv* pEE, const std::string& name) {
  pEE->m_pError->append("Object type " + name +
                        " does not exist.  Cannot create objects of non-existing object type.\n");
}

bool isKnownFeatureType(int feature_type_id) {
  switch (featureTypeIdBasicType(feature_type_id)) {
    case FEATURE_TYPE_INTEGER:
    case FEATURE_TYPE_STRING:
    case FEATURE_TYPE_ASCII:
    case FEATURE_TYPE_ID_D:
    case FEATURE_TYPE_ENUM:
    case FEATURE_TYPE_SET_OF_MONADS:
    case FEATURE_TYPE_LIST_OF_INTEGER:
    case FEATURE_TYPE_LIST_OF_ID_D:
    case FEATURE_TYPE_LIST_OF_ENUM:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool buildFeatureEnv(MQLExecEnv* pEE, const std::list<FeatureInfo>& features,
                     FeatureEnv& featureEnv) {
  int count = 0;
  for (const FeatureInfo& feature : features) {
    if (!feature.isComputed()) ++count;
  }
  featureEnv.setSize(count);
  int index = 0;
  for (const FeatureInfo& feature : features) {
    if (feature.isComputed()) continue;
    if (!isKnownFeatureType(feature.getType())) {
      KORPEX_THROW(KorpexException, "Unknown FEATURE_TYPE.");
    }
    MQLType* pType = nullptr;
    if (!MQLType::fromFeatureTypeID(pEE, feature.getType(), pType)) return false;
    std::unique_ptr<MQLType> type(pType);
    if (!type->computeFeatureTypeID(pEE)) return false;
    featureEnv.addEntry(index++, feature, type.release());
  }
  return true;
}

// ---- CreateObjectStatement ----------------------------------------------------------

CreateObjectStatement::CreateObjectStatement(MQLExecEnv* pEE, int id_d, ObjectSpec* pObjectSpec)
    : Statement(pEE), m_id_d(id_d), m_pObjectSpec(pObjectSpec) {}

CreateObjectStatement::~CreateObjectStatement() {}

void CreateObjectStatement::weed(bool& bResult) {
  m_pObjectSpec->weedAssignments(m_pExecEnv, bResult);
  if (bResult) m_pObjectSpec->weedObjectTypeName(m_pExecEnv, bResult);
}

bool CreateObjectStatement::symbolAssignments() {
  if (!buildFeatureEnv(m_pExecEnv, m_features, m_featureEnv)) return false;
  m_pObjectSpec->assignFeatures(m_featureEnv);
  return true;
}

bool CreateObjectStatement::symbol(bool& bResult) {
  OvexDB* pDB = m_pExecEnv->m_pDB;
  if (m_id_d != 0) {
    bool bExists = false;
    int object_type_id = 0;
    if (!pDB->objectID_DExists(m_id_d, bExists, object_type_id)) return false;
    if (bExists) {
      m_pExecEnv->m_pError->append("Object with id_d " + idDToString(m_id_d) +
                                   " exists already.  Cannot create new object with same id_d.\n");
      bResult = false;
      return true;
    }
  }
  if (!m_pObjectSpec->symbolObjectTypeExists(m_pExecEnv, bResult)) return false;
  if (!bResult) {
    appendTypeMissing(m_pExecEnv, m_pObjectSpec->getObjectTypeName());
    return true;
  }
  m_features.clear();
  if (!pDB->getFeaturesForObjectType(m_pObjectSpec->getObjectTypeId(), m_features)) return false;
  if (!symbolAssignments()) return false;
  m_pObjectSpec->symbolFeaturesExist(m_pExecEnv, m_pObjectSpec->getObjectTypeName(),
                                     m_featureEnv, bResult);
  if (!bResult) return true;
  m_pObjectSpec->addDefaultValues(m_featureEnv);
  bResult = true;
  return true;
}

bool CreateObjectStatement::type(bool& bResult) {
  return m_pObjectSpec->typeAssignments(m_pExecEnv, m_featureEnv, bResult);
}

bool CreateObjectStatement::monads(bool& bResult) {
  bResult = true;
  switch (m_pObjectSpec->getRangeType()) {
    case kWithSingleMonadObjects:
      if (m_monads.first() != m_monads.last()) {
        m_pExecEnv->m_pError->append(
            "Object type has been declared WITH SINGLE MONAD OBJECTS, yet the monad set\n"
            "does not have exactly one monad.\n");
        bResult = false;
      }
      break;
    case kWithSingleRangeObjects:
      if (m_monads.getNoOfRanges() != 1) {
        m_pExecEnv->m_pError->append(
            "Object type has been declared WITH SINGLE RANGE OBJECTS, yet the monad set\n"
            "does not have exactly one stretch of monads.\n");
        bResult = false;
      }
      break;
    case kWithMultipleRangeObjects:
      break;
  }
  return true;
}

bool CreateObjectStatement::exec() {
  OvexDB* pDB = m_pExecEnv->m_pDB;
  // One unit: a statement that answers failure leaves nothing of its
  // object, whatever fails after the object is written (reading all_m_1
  // back included); its id_d is handed out again.
  OwnTransaction transaction(pDB);
  if (transaction.couldNotBegin()) return false;
  if (m_id_d == 0) {
    if (!pDB->getNextObjectID_D(m_id_d)) return false;
  } else {
    // Later allocations must never hand this id_d out again.
    const int after = m_id_d < std::numeric_limits<int>::max() ? m_id_d + 1 : m_id_d;
    if (!pDB->setNextObjectID_DIfNotHigher(after)) return false;
  }
  std::list<FeatureInfo> values;
  if (!m_pObjectSpec->execMakeFeatureInfos(m_pExecEnv, m_featureEnv, values)) return false;
  // The answer is made before the write it reports.
  std::unique_ptr<MQLResult> pResult(new MQLResult());
  pResult->appendHeader("id_d", kTCID_D, "");
  pResult->startNewRow();
  pResult->append(idDToString(m_id_d));
  if (!pDB->createObject(m_id_d, m_pObjectSpec->getObjectTypeName(),
                         m_pObjectSpec->getObjectTypeId(), m_monads,
                         m_pObjectSpec->getRangeType(), values)) {
    return false;
  }
  if (!m_pExecEnv->updateAll_m_1()) {
    m_pExecEnv->m_pError->append("Could not update all_m_1 after object creation.");
    return false;
  }
  if (!transaction.commit()) {
    m_pExecEnv->m_pError->append("CreateObjectStatement::exec: Could not commit transaction.");
    return false;
  }
  m_pResult = pResult.release();
  return true;
}

// ---- CREATE OBJECT FROM MONADS -----------------------------------------------------

CreateObjectFromMonadsStatement::CreateObjectFromMonadsStatement(
    MQLExecEnv* pEE, std::unique_ptr<MQLMonadSetElement> pMonadSetElements, int id_d,
    ObjectSpec* pObjectSpec)
    : CreateObjectStatement(pEE, id_d, pObjectSpec),
      m_pMonadSetElements(std::move(pMonadSetElements)) {}

CreateObjectFromMonadsStatement::~CreateObjectFromMonadsStatement() {}

void CreateObjectFromMonadsStatement::weed(bool& bResult) {
  CreateObjectStatement::weed(bResult);
  if (bResult) MQLMonadSetElement::weed(m_pMonadSetElements.get(), m_pExecEnv, true, bResult);
}

bool CreateObjectFromMonadsStatement::monads(bool& bResult) {
  m_monads.clear();
  MQLMonadSetElement::monadsBuildSet(m_pMonadSetElements.get(), m_monads);
  return CreateObjectStatement::monads(bResult);
}

// ---- CREATE OBJECT FROM ID_DS -------------------------------------------------------

CreateObjectFromID_DsStatement::CreateObjectFromID_DsStatement(MQLExecEnv* pEE,
                                                               std::unique_ptr<ID_D> pIdDs,
                                                               int id_d, ObjectSpec* pObjectSpec)
    : CreateObjectStatement(pEE, id_d, pObjectSpec), m_pIdDs(std::move(pIdDs)) {}

CreateObjectFromID_DsStatement::~CreateObjectFromID_DsStatement() {}

void CreateObjectFromID_DsStatement::weed(bool& bResult) {
  CreateObjectStatement::weed(bResult);
  if (bResult) m_pIdDs->weedNoNIL(m_pExecEnv, bResult);
}

bool CreateObjectFromID_DsStatement::symbol(bool& bResult) {
  if (!CreateObjectStatement::symbol(bResult)) return false;
  if (!bResult) return true;
  return m_pIdDs->symbolExists(m_pExecEnv, bResult);
}

bool CreateObjectFromID_DsStatement::monads(bool& bResult) {
  m_monads.clear();
  for (const ID_D* p = m_pIdDs.get(); p != nullptr; p = p->getNext()) {
    SetOfMonads som;
    if (!m_pExecEnv->m_pDB->getMonadsFromID_D(p->getIdD(), p->getObjectTypeId(), som)) {
      return false;
    }
    m_monads.unionWith(som);
  }
  return CreateObjectStatement::monads(bResult);
}

// ---- CREATE OBJECTS -----------------------------------------------------------------

// Making the statement can run out of memory; the chain it was given goes
// then (the name went with its member).
CreateObjectsStatement::CreateObjectsStatement(MQLExecEnv* pEE, std::string* pObjectTypeName,
                                               ObjectSpecNoOT* pObjectSpecs) try
    : Statement(pEE),
      m_pObjectSpecs(pObjectSpecs),
      m_pObjectTypeName(pObjectTypeName),
      m_object_type_id(0),
      m_objectRangeType(kWithMultipleRangeObjects) {
} catch (...) {
  deleteObjectSpecNoOTChain(pObjectSpecs);
}

CreateObjectsStatement::~CreateObjectsStatement() { deleteObjectSpecNoOTChain(m_pObjectSpecs); }

void CreateObjectsStatement::weed(bool& bResult) {
  m_pObjectSpecs->weedChain(m_pExecEnv, bResult);
}

bool CreateObjectsStatement::symbol(bool& bResult) {
  OvexDB* pDB = m_pExecEnv->m_pDB;
  eMonadUniquenessType uniqueness_type = kWithoutUniqueMonads;
  if (!m_pObjectSpecs->symbolObjectTypeExists(m_pExecEnv, *m_pObjectTypeName, m_object_type_id,
                                              m_objectRangeType, uniqueness_type, bResult)) {
    return false;
  }
  if (!bResult) {
    appendTypeMissing(m_pExecEnv, *m_pObjectTypeName);
    return true;
  }
  m_features.clear();
  if (!pDB->getFeaturesForObjectType(m_object_type_id, m_features)) return false;
  m_features.remove_if([](const FeatureInfo& feature) { return feature.isComputed(); });
  if (!buildFeatureEnv(m_pExecEnv, m_features, m_featureEnv)) return false;
  m_pObjectSpecs->assignFeatures(m_featureEnv);
  if (!m_pObjectSpecs->symbolChain(m_pExecEnv, *m_pObjectTypeName, m_featureEnv, bResult)) {
    return false;
  }
  if (!bResult) return true;
  // As for a single object: an id_d another object holds is refused before
  // anything is written.
  return m_pObjectSpecs->symbolIdDsFree(m_pExecEnv, bResult);
}

bool CreateObjectsStatement::type(bool& bResult) {
  return m_pObjectSpecs->typeChain(m_pExecEnv, m_featureEnv, bResult);
}

bool CreateObjectsStatement::monads(bool& bResult) {
  return m_pObjectSpecs->monadsChain(m_pExecEnv, m_objectRangeType, bResult);
}

void CreateObjectsStatement::setObjectCount(int count) {
  TableIterator row = m_pResult->iterator();
  m_pResult->updateRow(row, intToString(count), 1);
}

void CreateObjectsStatement::failCreating(int objects_that_stay) {
  m_pExecEnv->m_pError->append(
      "Something went wrong while creating objects. Some objects may have been\n"
      "created.  Be sure to check the object count in the result table.\n");
  setObjectCount(objects_that_stay);
}

bool CreateObjectsStatement::exec() {
  OvexDB* pDB = m_pExecEnv->m_pDB;
  // The row counts what is kept: none until the objects are.
  std::unique_ptr<MQLResult> pResult(new MQLResult());
  pResult->appendHeader("object_count", kTCInteger, "");
  pResult->startNewRow();
  pResult->append("0");
  m_pResult = pResult.release();

  OwnTransaction transaction(pDB);
  if (transaction.couldNotBegin()) return false;
  InstObjectList objects;
  if (!m_pObjectSpecs->execMakeInstObjects(m_pExecEnv, objects.list, m_featureEnv)) {
    m_pExecEnv->m_pError->append("Something went wrong while making list of objects to create.\n");
    return false;
  }
  const bool bOwn = transaction.ownsTransaction();
  const std::size_t total = objects.list.size();
  int object_count = 0;
  // In the user's transaction the objects written before a failing one
  // stay, described (or none stay, when they could not be: the creation
  // then counts none). Our own transaction is rolled back whole, and so is
  // everything once the last object is written: a failure after it never
  // keeps it, so a statement answering failure is never done already. A
  // rollback also empties the catalogue caches, so nothing the failed
  // writes put there (a new string of a FROM SET feature) outlives them.
  // The answer is made before the release that keeps the objects.
  const auto fail = [&]() {
    const bool bKeepSome =
        !bOwn && object_count > 0 && static_cast<std::size_t>(object_count) < total;
    if (!bKeepSome) {
      transaction.abort();
      object_count = 0;
    }
    failCreating(object_count);
    if (bKeepSome && !transaction.commit()) setObjectCount(0);
  };
  try {
    bool bCreated = false;
    try {
      bCreated = pDB->createObjects(*m_pObjectTypeName, m_object_type_id, m_features,
                                    objects.list, m_objectRangeType, object_count);
    } catch (const OvexDBDBError& e) {
      // A value that has no SQL text (a FROM SET string without its id_d)
      // fails the statement like any other failed write.
      pDB->appendLocalError(std::string(e.what()) + "\n");
    }
    if (!bCreated) {
      fail();
      return false;
    }
    objects.release();
    // The answer before the commit it reports: all_m_1 is read inside the
    // unit and the count is in the row, so nothing fails once it is kept.
    if (!m_pExecEnv->updateAll_m_1()) {
      m_pExecEnv->m_pError->append("Could not update all_m_1 after object creation.");
      fail();
      return false;
    }
    setObjectCount(object_count);
  } catch (const std::bad_alloc&) {
    // Memory that runs out once writing has begun leaves what a failed write
    // leaves, and the answer says so as for any failed write; the pipeline
    // adds that memory ran out.
    fail();
    throw;
  }
  if (!transaction.commit()) {
    setObjectCount(0);
    m_pExecEnv->m_pError->append("Could not commit transaction.\n");
    return false;
  }
  return true;
}
