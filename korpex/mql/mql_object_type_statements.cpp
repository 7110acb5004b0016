/*
 * Checks and runs the statements that create, update and drop object types, and gives statements
 * that work on one type or on all of them a shared base. A statement passes through weed, symbol,
 * type and exec, using the stages it needs. The symbol stage looks the type up in the database and
 * keeps what it finds in members, which later stages read without asking again, so it must come
 * before them. In most stages bResult tells whether the statement is acceptable, while the return
 * value tells whether the check could be made at all.
 */
#include "mql_object_type_statements.h"

#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_feature_update.h"
#include "mql_types.h"
#include "ovexdb.h"
#include "own_transaction.h"
#include "string_func.h"

namespace {

// The check every statement naming an object type runs first.
void weedObjectTypeName(MQLExecEnv* pEE, const std::string& name, bool& bResult) {
  // Overwrites bResult either way, so this check has to come first: run after another, it would
  // turn that one's false back to true.
  bResult = isMQLIdentifier(name);
  if (!bResult) pEE->m_pError->append("Object type name '" + name + "' is not an identifier.\n");
}

void appendDoesNotExist(MQLExecEnv* pEE, const std::string& name) {
  pEE->m_pError->append("Object type " + name + " does not exist.\n");
}

}  // namespace

// ---- ObjectTypeStatement ----------------------------------------------------------

ObjectTypeStatement::ObjectTypeStatement(MQLExecEnv* pEE, std::string* pObjectTypeName)
    : Statement(pEE),
      m_pObjectTypeName(pObjectTypeName),
      m_object_type_id(0),
      m_objectRangeType(kWithMultipleRangeObjects),
      m_monadUniquenessType(kWithoutUniqueMonads) {}

ObjectTypeStatement::~ObjectTypeStatement() {}

void ObjectTypeStatement::weed(bool& bResult) {
  weedObjectTypeName(m_pExecEnv, *m_pObjectTypeName, bResult);
}

// One lookup answers bExists and hands m_object_type_id, m_objectRangeType and
// m_monadUniquenessType to the database call to fill. False means that the lookup failed, not that
// the type is missing.
bool ObjectTypeStatement::symbolObjectTypeExists(bool& bExists) {
  return m_pExecEnv->m_pDB->objectTypeExists(*m_pObjectTypeName, bExists, m_object_type_id,
                                           m_objectRangeType, m_monadUniquenessType);
}

// A missing type is the statement's error: the message is appended and bResult is false, yet the
// method returns true because the lookup itself worked.
bool ObjectTypeStatement::symbolObjectTypeMustExist(bool& bResult) {
  if (!symbolObjectTypeExists(bResult)) return false;
  if (!bResult) appendDoesNotExist(m_pExecEnv, *m_pObjectTypeName);
  return true;
}

// Searches under m_object_type_id, so the type must have been looked up before.
bool ObjectTypeStatement::symbolMonadFeature(const std::string& feature, bool& bResult) {
  bResult = true;
  // The name "monads", in upper or lower case, is accepted without asking the database.
  if (compareNoCase(feature, "monads") == 0) return true;
  bool bExists = false;
  int feature_type_id = 0;
  std::string default_value;
  bool bComputed = false;
  if (!m_pExecEnv->m_pDB->featureExists(feature, m_object_type_id, bExists, feature_type_id,
                                        default_value, bComputed)) {
    return false;
  }
  if (!bExists) {
    m_pExecEnv->m_pError->append("Monad feature " + feature + " does not exist on object type " +
                                 *m_pObjectTypeName);
    return false;
  }
  // The stored type id is reduced to its basic type first, so the comparison does not depend on
  // whatever else the id carries.
  if (featureTypeIdBasicType(feature_type_id) != FEATURE_TYPE_SET_OF_MONADS) {
    m_pExecEnv->m_pError->append("Feature " + feature + " on object type " + *m_pObjectTypeName +
                                 " is not of type set of monads.");
    return false;
  }
  return true;
}

// ---- ObjectTypesStatement ---------------------------------------------------------

ObjectTypesStatement::ObjectTypesStatement(MQLExecEnv* pEE, const std::string& object_type_name)
    : Statement(pEE), m_object_type_name(object_type_name) {}

ObjectTypesStatement::~ObjectTypesStatement() {}

// Case is ignored, so "ALL" and "All" count too, and an object type stored under such a name
// cannot be addressed singly through this class.
bool ObjectTypesStatement::isAll() const { return compareNoCase(m_object_type_name, "all") == 0; }

void ObjectTypesStatement::weed(bool& bResult) {
  if (isAll()) {
    bResult = true;
  } else {
    weedObjectTypeName(m_pExecEnv, m_object_type_name, bResult);
  }
}

// Each type found is appended to m_object_types, the list exec walks, so looking the same name up
// twice would have it processed twice. The uniqueness type is read only because the call returns
// it.
bool ObjectTypesStatement::symbolObjectTypeExists(const std::string& object_type_name,
                                                  bool& bExists) {
  int object_type_id = 0;
  eObjectRangeType range_type = kWithMultipleRangeObjects;
  eMonadUniquenessType uniqueness_type = kWithoutUniqueMonads;
  if (!m_pExecEnv->m_pDB->objectTypeExists(object_type_name, bExists, object_type_id, range_type,
                                         uniqueness_type)) {
    return false;
  }
  if (bExists) m_object_types.push_back(ObjectTypeInfo(object_type_name, object_type_id, range_type));
  return true;
}

bool ObjectTypesStatement::symbolObjectTypeMustExist(const std::string& object_type_name,
                                                     bool& bResult) {
  if (!symbolObjectTypeExists(object_type_name, bResult)) return false;
  if (!bResult) appendDoesNotExist(m_pExecEnv, object_type_name);
  return true;
}

// For "all", every name the database lists is looked up again to get its id and range type. A
// database without object types passes with an empty list, and exec then only updates all_m_1.
bool ObjectTypesStatement::symbol(bool& bResult) {
  if (!isAll()) return symbolObjectTypeMustExist(m_object_type_name, bResult);
  std::list<std::string> names;
  if (!m_pExecEnv->m_pDB->getObjectTypes(names)) return false;
  bResult = true;
  for (const std::string& name : names) {
    if (!symbolObjectTypeMustExist(name, bResult)) return false;
    // The first name no longer found ends the loop; the caller learns of it from bResult.
    if (!bResult) return true;
  }
  return true;
}

// Runs execOne in the order the types were looked up and stops at the first failure. No
// transaction is opened here, so a subclass that wants the types before a failure undone must wrap
// this call in its own.
bool ObjectTypesStatement::exec() {
  for (const ObjectTypeInfo& object_type : m_object_types) {
    if (!execOne(object_type)) return false;
  }
  // Done once after the last type, not per type, and not reached when one of them fails.
  if (!m_pExecEnv->updateAll_m_1()) {
    m_pExecEnv->m_pError->append("Could not update all_m_1a.");
    return false;
  }
  return true;
}

// ---- CREATE OBJECT TYPE ---------------------------------------------------------------

CreateObjectTypeStatement::CreateObjectTypeStatement(MQLExecEnv* pEE,
                                                     std::string* pObjectTypeName,
                                                     eObjectRangeType range_type,
                                                     eMonadUniquenessType uniqueness_type,
                                                     FeatureDeclaration* pFeatureDeclarations,
                                                     bool bIfNotExists)
    : ObjectTypeStatement(pEE, pObjectTypeName),
      m_pFeatureDeclarations(pFeatureDeclarations),
      m_newRangeType(range_type),
      m_newMonadUniquenessType(uniqueness_type),
      m_bIfNotExists(bIfNotExists),
      m_bObjectTypeExists(false) {}

CreateObjectTypeStatement::~CreateObjectTypeStatement() {}

void CreateObjectTypeStatement::weed(bool& bResult) {
  ObjectTypeStatement::weed(bResult);
  // The declarations are null for a type without features. They are looked at only after a good
  // name, so a bad one is reported alone.
  if (bResult && m_pFeatureDeclarations) m_pFeatureDeclarations->weed(m_pExecEnv, bResult);
}

// An existing type is an error only without m_bIfNotExists. With it, the declarations are still
// checked, so an unknown enumeration is refused even where exec would have nothing to create.
bool CreateObjectTypeStatement::symbol(bool& bResult) {
  if (!symbolObjectTypeExists(m_bObjectTypeExists)) return false;
  if (m_bObjectTypeExists && !m_bIfNotExists) {
    bResult = false;
    m_pExecEnv->m_pError->append("Object type " + *m_pObjectTypeName + " exists already.\n");
    return true;
  }
  if (m_pFeatureDeclarations) {
    if (!m_pFeatureDeclarations->symbolEnumerationsExist(m_pExecEnv, bResult)) return false;
    if (!bResult) return true;
    if (!m_pFeatureDeclarations->symbolDefaultEnumConstantsExist(m_pExecEnv, bResult)) {
      return false;
    }
    if (!bResult) return true;
  }
  bResult = true;
  return true;
}

bool CreateObjectTypeStatement::type(bool& bResult) {
  // Without declarations bResult keeps the value the caller gave it.
  if (!m_pFeatureDeclarations) return true;
  if (!m_pFeatureDeclarations->typeAssignTypeIDs(m_pExecEnv)) {
    m_pExecEnv->m_pError->append("Could not assign type id\n");
    return false;
  }
  if (!m_pFeatureDeclarations->typeDefaultValues(m_pExecEnv, bResult)) {
    m_pExecEnv->m_pError->append("Checking type-compatibility failed.\n");
    return false;
  }
  return true;
}

bool CreateObjectTypeStatement::exec() {
  // Success without a write. The flag was set by symbol, which therefore has to run first.
  if (m_bIfNotExists && m_bObjectTypeExists) return true;
  // From the head of the chain: the feature declared last comes first.
  std::list<FeatureInfo> features;
  // With no declarations the loop does not run and the type is created from an empty feature list.
  for (const FeatureDeclaration* p = m_pFeatureDeclarations.get(); p != nullptr;
       p = p->getNext()) {
    FeatureInfo info("", "", 0, "");
    if (!p->toFeatureInfo(m_pExecEnv, info)) return false;
    features.push_back(info);
  }
  int new_object_type_id = 0;
  return m_pExecEnv->m_pDB->createObjectType(*m_pObjectTypeName, features, m_newRangeType,
                                           m_newMonadUniquenessType, new_object_type_id);
}

// ---- UPDATE OBJECT TYPE ---------------------------------------------------------------

UpdateObjectTypeStatement::UpdateObjectTypeStatement(MQLExecEnv* pEE,
                                                     std::string* pObjectTypeName,
                                                     FeatureUpdate* pFeatureUpdates)
    : ObjectTypeStatement(pEE, pObjectTypeName), m_pFeatureUpdates(pFeatureUpdates) {}

UpdateObjectTypeStatement::~UpdateObjectTypeStatement() {}

void UpdateObjectTypeStatement::weed(bool& bResult) {
  ObjectTypeStatement::weed(bResult);
  // Unlike the declarations of CREATE, the updates are used without a null test here and in the
  // later stages, so the constructor must be given some.
  if (bResult) m_pFeatureUpdates->weed(m_pExecEnv, bResult);
}

bool UpdateObjectTypeStatement::symbol(bool& bResult) {
  // Comes first because the feature check below needs the m_object_type_id this lookup fills in.
  if (!symbolObjectTypeMustExist(bResult)) return false;
  if (!bResult) return true;
  if (!m_pFeatureUpdates->symbolFeaturesExist(m_pExecEnv, bResult, m_object_type_id)) {
    return false;
  }
  if (!bResult) return true;
  return m_pFeatureUpdates->symbolEnumerations(m_pExecEnv, bResult);
}

bool UpdateObjectTypeStatement::type(bool& bResult) {
  if (!m_pFeatureUpdates->typeAssignTypeIDs(m_pExecEnv)) return false;
  return m_pFeatureUpdates->typeDefaultValues(m_pExecEnv, bResult);
}

// The updates share one transaction, so whatever they wrote before a failure is taken back with
// the rest.
bool UpdateObjectTypeStatement::exec() {
  OvexDB* pDB = m_pExecEnv->m_pDB;
  // Rolled back on every way out but the commit, an exception included.
  OwnTransaction transaction(pDB);
  if (transaction.couldNotBegin()) return false;
  if (!m_pFeatureUpdates->exec(m_pExecEnv, *m_pObjectTypeName, m_object_type_id)) {
    transaction.abort();
    return false;
  }
  if (!transaction.commit()) {
    m_pExecEnv->m_pError->append("UpdateObjectTypeStatement::exec: Could not commit transaction.");
    return false;
  }
  return true;
}

// ---- DROP OBJECT TYPE -----------------------------------------------------------------

DropObjectTypeStatement::DropObjectTypeStatement(MQLExecEnv* pEE, std::string* pObjectTypeName)
    : ObjectTypeStatement(pEE, pObjectTypeName) {}

bool DropObjectTypeStatement::symbol(bool& bResult) { return symbolObjectTypeMustExist(bResult); }

// Passes on the id that symbol found, so symbol must have succeeded before.
bool DropObjectTypeStatement::exec() {
  return m_pExecEnv->m_pDB->dropObjectType(*m_pObjectTypeName, m_object_type_id);
}
