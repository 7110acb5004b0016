// Enumerations: create, find, list and drop them, keeping the enumeration
// cache (a Table of id text and name) in step with the enumerations table.
//
// Enumeration names compare exactly, letter case included, both in the cache
// and in SQL (SQLite's "=" is exact), so a name is found or not found the same
// way whether or not it is cached.
#include "enum_const_cache.h"
#include "korpex_exception.h"
#include "ovex_connection.h"
#include "ovexdb.h"
#include "own_transaction.h"
#include "string_func.h"
#include "catalogue_caches.h"

void OvexDB::addEnumToCache(int enum_id, const std::string& enum_name) {
  m_pEnumCache->add(enum_id, enum_name);
}

bool OvexDB::createEnum(const std::string& enum_name, int& enum_id) {
  static const char* const kMethod = "OvexDB::createEnum";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  if (!getNextTypeID(enum_id)) {
    appendStepFailed(kMethod, "getNextTypeID");
    transaction.abort();
    return false;
  }
  const std::string sql = "INSERT INTO enumerations (enum_id, enum_name)\nVALUES ( " +
                          intToString(enum_id) + ", " + escapeStringForSQL(enum_name) + " )";
  if (!m_pConn->execCommand(sql)) {
    queryFailed(kMethod, sql);
    transaction.abort();
    return false;
  }
  if (!commitOwnTransaction(kMethod, transaction)) return false;
  addEnumToCache(enum_id, enum_name);
  // Its constants are all added through this object from now on, so their
  // values can be checked against the cache alone.
  m_pEnumConstCache->addEnum(featureTypeIdEnumId(enum_id), enum_name);
  m_pEnumConstCache->markComplete(featureTypeIdEnumId(enum_id));
  return true;
}

bool OvexDB::dropEnum(int enum_id) {
  static const char* const kMethod = "OvexDB::dropEnum";
  if (!m_pConn) return false;
  enum_id = featureTypeIdEnumId(enum_id);
  // A feature whose type is this enumeration would be left naming nothing.
  std::list<std::string> users;
  if (!getObjectTypesUsingEnumeration(enum_id, users)) {
    appendStepFailed(kMethod, "finding the object types using the enumeration");
    return false;
  }
  if (!users.empty()) {
    std::string names;
    for (const std::string& user : users) names += (names.empty() ? "" : ", ") + user;
    appendLocalError(std::string(kMethod) + ": " +
                     "enumeration is still used by features of the object type(s) " + names +
                     "; drop those features or object types first.\n");
    return false;
  }
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  const std::string id_text = intToString(enum_id);
  const std::vector<std::string> commands = {
      "DELETE\nFROM enumeration_constants\nWHERE enum_id = " + id_text,
      "DELETE\nFROM enumerations\nWHERE enum_id = " + id_text};
  if (!execCommandsAndCommit(kMethod, commands, transaction)) return false;
  forgetEnumInCaches(enum_id);
  return true;
}

void OvexDB::forgetEnumInCaches(int enum_id) {
  enum_id = featureTypeIdEnumId(enum_id);
  m_pEnumCache->forget(enum_id);
  m_pEnumConstCache->dropEnum(enum_id);
}

bool OvexDB::enumExists(const std::string& enum_name, bool& exists, int& enum_id) {
  static const char* const kMethod = "OvexDB::enumExists";
  if (!m_pConn) return false;
  if (m_pEnumCache->findId(enum_name, enum_id)) {
    exists = true;
    return true;
  }
  const std::string sql =
      "SELECT enum_id\nFROM enumerations\nWHERE enum_name = " + escapeStringForSQL(enum_name);
  if (!selectOptionalValue(kMethod, sql, enum_id, exists)) return false;
  if (exists) addEnumToCache(enum_id, enum_name);
  return true;
}

bool OvexDB::enumExists(int enum_id, bool& exists, std::string& enum_name) {
  static const char* const kMethod = "OvexDB::enumExists";
  if (!m_pConn) return false;
  enum_id = featureTypeIdEnumId(enum_id);
  if (const std::string* cached = m_pEnumCache->findName(enum_id)) {
    enum_name = *cached;
    exists = true;
    return true;
  }
  const std::string sql =
      "SELECT enum_name\nFROM enumerations\nWHERE enum_id = " + intToString(enum_id);
  if (!selectOptionalValue(kMethod, sql, enum_name, exists)) return false;
  if (exists) addEnumToCache(enum_id, enum_name);
  return true;
}

bool OvexDB::getDefault(int enum_id, bool& has_default, std::string& const_name) {
  static const char* const kMethod = "OvexDB::getDefault";
  if (!m_pConn) return false;
  enum_id = featureTypeIdEnumId(enum_id);
  if (const EnumConstInfo* cached = m_pEnumConstCache->getDefault(enum_id)) {
    const_name = cached->getName();
    has_default = true;
    return true;
  }
  const std::string sql = "SELECT enum_value_name\nFROM enumeration_constants\nWHERE enum_id = " +
                          intToString(enum_id) + "\n" + "      AND is_default = 'Y'";
  return selectOptionalValue(kMethod, sql, const_name, has_default);
}

bool OvexDB::getEnumerations(std::list<std::string>& names) {
  if (!m_pConn) return false;
  return selectStrings("OvexDB::getEnumerations", "SELECT enum_name\nFROM enumerations", names);
}

bool OvexDB::getObjectTypesUsingEnumeration(int enum_id, std::list<std::string>& names) {
  if (!m_pConn) return false;
  enum_id = featureTypeIdEnumId(enum_id);
  // A scalar enumeration feature declared WITH INDEX carries the index flag in
  // its type id; it uses the enumeration all the same.
  const std::string sql =
      "SELECT DISTINCT OT.object_type_name\n"
      "FROM object_types OT, features F\n"
      "WHERE OT.object_type_id = F.object_type_id \n"
      "      AND (F.feature_type_id = " + intToString(enum_id + FEATURE_TYPE_ENUM) + "\n" +
      "           OR F.feature_type_id = " + intToString(enum_id + FEATURE_TYPE_LIST_OF_ENUM) +
      "\n" + "           OR F.feature_type_id = " +
      intToString(enum_id + FEATURE_TYPE_WITH_INDEX + FEATURE_TYPE_ENUM) + ")";
  return selectStrings("OvexDB::getObjectTypesUsingEnumeration", sql, names);
}
