// Bulk creation of objects on SQLite, and the monad index table.
//
// SQLite needs no batch texts or table locks: inside the statement's single
// transaction, with synchronous writes off, one short INSERT per object is
// cheap. The catalogue (min_m, max_m, largest object length, id_d sequence)
// is still written once per call, from aggregates gathered on the way.
#include <cstdint>
#include <list>
#include <string>

#include "inst_object.h"
#include "korpex_exception.h"
#include "monads.h"
#include "ovex_connection.h"
#include "ovex_value.h"
#include "sqlite3ovexdb.h"
#include "string_func.h"
#include "string_list.h"

bool SQLite3OvexDB::createObjects(const std::string& object_type_name, int object_type_id,
                                  const std::list<FeatureInfo>& features,
                                  const std::list<InstObject*>& objects,
                                  eObjectRangeType range_type, int& object_count) {
  static const char* const kMethod = "SQLite3OvexDB::createObjects";
  if (!m_pConn) return false;
  const std::string ot = lowerCased(object_type_name);

  CreatedObjectsBounds bounds;
  for (const InstObject* object : objects) {
    SetOfMonads monads;
    object->getMonads(monads);
    bounds.add(monads, object->getID_D());
    if (!createObjectsOT_objects(ot, object_type_id, *object, monads, range_type, features)) {
      appendStepFailed(kMethod, "creating data in OT_objects");
      return false;
    }
    ++object_count;
  }

  return storeCreatedObjectsBounds(kMethod, ot, bounds, range_type);
}

bool SQLite3OvexDB::createObjectsOT_objects(const std::string& object_type_name,
                                            int object_type_id, const InstObject& object,
                                            const SetOfMonads& monads,
                                            eObjectRangeType range_type,
                                            const std::list<FeatureInfo>& features) {
  static const char* const kMethod = "SQLite3OvexDB::createObjectsOT_objects";
  if (!m_pConn) return false;

  std::string sql;
  sql.reserve(128);
  sql += "INSERT INTO ";
  sql += shortenIdentifier(object_type_name + "_objects", false);
  sql += "(object_id_d,first_monad";
  if (range_type != kWithSingleMonadObjects) sql += ",last_monad";
  if (range_type == kWithMultipleRangeObjects) sql += ",monads";
  for (const FeatureInfo& feature : features) {
    const std::string column = encodeFeatureName(feature.getName());
    sql += ",";
    sql += column;
    if (featureTypeIdBasicType(feature.getRetrievedType()) == FEATURE_TYPE_SET_OF_MONADS) {
      sql += ",first_monad_";
      sql += column;
    }
  }
  sql += ")VALUES(";
  sql += integerToString(object.getID_D());
  sql += ",";
  sql += monadToString(monads.first());
  if (range_type != kWithSingleMonadObjects) {
    sql += ",";
    sql += monadToString(monads.last());
  }
  if (range_type == kWithMultipleRangeObjects) {
    sql += ",";
    sql += escapeStringForSQL(monads.toCompactString());
  }

  int index = 0;
  for (const FeatureInfo& feature : features) {
    const OvexValue& value = object.getFeature(index++);
    const int type = feature.getRetrievedType();
    sql += ",";
    switch (featureTypeIdBasicType(type)) {
      case FEATURE_TYPE_INTEGER:
      case FEATURE_TYPE_ENUM:
        sql += int32ToString(static_cast<std::int32_t>(value.getInt()));
        break;
      case FEATURE_TYPE_STRING:
      case FEATURE_TYPE_ASCII:
        if ((type & FEATURE_TYPE_FROM_SET) != 0) {
          const FeatureInfo with_value(feature.getName(), "", feature.getType(),
                                       value.getString());
          sql += featureValue2SQLString(object_type_name, object_type_id, true, with_value);
        } else {
          sql += escapeStringForSQL(value.getString());
        }
        break;
      case FEATURE_TYPE_ID_D:
        sql += integerToString(value.getID_D());
        break;
      case FEATURE_TYPE_SET_OF_MONADS: {
        const SetOfMonads som = value.getSOM();
        sql += escapeStringForSQL(som.toCompactString());
        sql += ",";
        sql += monadToString(som.isEmpty() ? MAX_MONAD : som.first());
        break;
      }
      case FEATURE_TYPE_LIST_OF_INTEGER:
      case FEATURE_TYPE_LIST_OF_ID_D:
      case FEATURE_TYPE_LIST_OF_ENUM: {
        if (value.getKind() != kEVListOfInteger && value.getKind() != kEVListOfID_D) {
          KORPEX_THROW(KorpexException,
                       "pValue's getKind() is neither kEVListOfInteger nor kEVListOfID_D");
        }
        const IntegerList* list = value.getIntegerList();
        sql += list == nullptr ? std::string("''") : escapeStringForSQL(list->joinToString(" "));
        break;
      }
      default:
        break;
    }
  }
  sql += ");";

  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  return true;
}

bool SQLite3OvexDB::dropMonadIndexOnOTObjects(const std::string& object_type_name) {
  static const char* const kMethod = "SQLite3OvexDB::dropMonadIndexOnOTObjects";
  if (!m_pConn) return false;
  const std::string sql =
      "DROP TABLE " + shortenIdentifier(lowerCased(object_type_name) + "_monad_index", false);
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  return true;
}

bool SQLite3OvexDB::createMonadIndexOnOTObjects(const std::string& object_type_name) {
  static const char* const kMethod = "SQLite3OvexDB::createMonadIndexOnOTObjects";
  if (!m_pConn) return false;
  const std::string name = lowerCased(object_type_name) + "_monad_index";
  bool exists = false;
  if (!tableExists(name, exists)) return false;
  if (exists && !dropMonadIndexOnOTObjects(object_type_name)) return false;
  const std::string sql = "CREATE VIRTUAL TABLE " + shortenIdentifier(name, false) +
                          " USING rtree(\n   id,\n   first_monad,\n   last_monad)";
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  return true;
}
