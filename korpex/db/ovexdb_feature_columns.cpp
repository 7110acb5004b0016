// Adding a feature to an object type that may already hold objects, and
// dropping one: the catalogue row and the objects table's column change
// together, inside a transaction of their own when none is open. The two
// table operations here are the generic SQL forms; the SQLite backend
// brings its own.
#include <list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "catalogue_caches.h"
#include "korpex_exception.h"
#include "monads.h"
#include "ovex_connection.h"
#include "ovexdb.h"
#include "own_transaction.h"
#include "string_func.h"
#include "string_set_cache.h"
#include "table.h"
#include "whole_text.h"

namespace {

// The flag alone does not decide: only string and ASCII features keep their values in a string set
// table. The basic type is compared apart from the flags, so a feature that also has WITH INDEX
// still counts.
bool isFromSetString(const FeatureInfo& feature) {
  const int type = feature.getType();
  const int basic_type = featureTypeIdBasicType(type);
  return (type & FEATURE_TYPE_FROM_SET) != 0 &&
         (basic_type == FEATURE_TYPE_STRING || basic_type == FEATURE_TYPE_ASCII);
}

}  // namespace

// The column of a FROM SET feature holds the id_d of its string. On SQLite
// the column (with the default text) comes before the set table exists, so
// once the feature is created the existing objects get the id_d of the
// default string instead.
bool OvexDB::storeStringSetDefault(const std::string& object_type_name, int object_type_id,
                                   const FeatureInfo& feature) {
  // Errors are reported under addFeature, the method that calls this as its last step on SQLite.
  static const char* const kMethod = "OvexDB::addFeature";
  const std::string ot = lowerCased(object_type_name);
  std::string id_d;
  try {
    // createFeature must have run before this, as the value to store is now the id_d of the string
    // in its set. A database failure arrives as an exception and is turned into a message and a
    // false result, like other failures here.
    id_d = featureValue2SQLString(ot, object_type_id, true, feature);
  } catch (const OvexDBDBError& e) {
    appendStepFailed(kMethod, e.what());
    return false;
  }
  // There is no WHERE clause on purpose: the feature is new, so each existing object holds the
  // default.
  const std::string sql = "UPDATE " + shortenIdentifier(ot + "_objects", false) + " SET " +
                          encodeFeatureName(feature.getRetrievedFeatureName()) + " = " + id_d;
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  return true;
}

// Checks the object type, then makes the column and the catalogue row in the backend's order,
// commits, and only then updates the feature cache. object_type_name and object_type_id must
// belong together: the name leads to the objects table, the id to the catalogue rows.
bool OvexDB::addFeature(const std::string& object_type_name, int object_type_id,
                        const FeatureInfo& feature) {
  static const char* const kMethod = "OvexDB::addFeature";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;

  bool exists = false;
  int found_id = 0;
  eObjectRangeType range_type = kWithSingleRangeObjects;
  eMonadUniquenessType uniqueness_type = kWithoutUniqueMonads;
  // Besides existence, this fetches the range and uniqueness types, which are passed on to
  // addFeatureToOT_objects for the backends that need them.
  if (!objectTypeExists(object_type_name, exists, found_id, range_type, uniqueness_type)) {
    appendStepFailed(kMethod, "checking whether " + object_type_name + " existed");
    transaction.abort();
    return false;
  }
  if (!exists) {
    appendStepFailed(kMethod, ": object type " + object_type_name + " did not exist");
    transaction.abort();
    return false;
  }

  // SQLite adds the column first: its ALTER TABLE is what most often fails.
  const char* failed_step = nullptr;
  // On PostgreSQL and MySQL the feature is created first, so that the string set of a FROM SET
  // feature is there when addFeatureToOT_objects asks for the column's value. SQLite, with the
  // opposite order, needs the third step to put the id_d in afterwards. Each chain stops at its
  // first failure and leaves the step's name in failed_step.
  switch (m_backend_kind) {
    case kPostgreSQL:
    case kMySQL:
      if (!createFeature(object_type_name, object_type_id, feature)) {
        failed_step = "Creating feature";
      } else if (!addFeatureToOT_objects(object_type_name, object_type_id, range_type,
                                         uniqueness_type, feature)) {
        failed_step = "addFeatureToOT_objects";
      }
      break;
    case kSQLite3:
      if (!addFeatureToOT_objects(object_type_name, object_type_id, range_type,
                                  uniqueness_type, feature)) {
        failed_step = "addFeatureToOT_objects";
      } else if (!createFeature(object_type_name, object_type_id, feature)) {
        failed_step = "Creating feature";
      } else if (isFromSetString(feature) &&
                 !storeStringSetDefault(object_type_name, object_type_id, feature)) {
        failed_step = "Storing the default string in its string set";
      }
      break;
    default:
      KORPEX_THROW(KorpexException, "Unknown m_backend_kind.");
  }
  if (failed_step != nullptr) {
    appendStepFailed(kMethod, failed_step);
    transaction.abort();
    return false;
  }

  // The cache is left alone until the commit has succeeded, so an aborted addition leaves no
  // cached feature behind.
  if (!commitOwnTransaction(kMethod, transaction)) return false;
  // The list is thrown away; the call is made for its other effects. The commit is already done,
  // so false from here means that reading the features back failed, not that the feature was not
  // added.
  std::list<FeatureInfo> scratch;
  if (!getFeaturesForObjectType(object_type_id, scratch)) return false;
  addFeatureToCacheIfMissing(object_type_id, feature.getName(), feature.getType(),
                             feature.getDefaultValue(), feature.isComputed());
  return true;
}

// Takes away the column, the string set if there is one, and the catalogue row in one transaction,
// and then clears the caches. Every failure before the commit aborts, so column and catalogue do
// not drift apart.
bool OvexDB::dropFeature(const std::string& object_type_name, const std::string& feature_name,
                         int feature_type_id, int object_type_id) {
  static const char* const kMethod = "OvexDB::dropFeature";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;

  bool exists = false;
  int found_id = 0;
  eObjectRangeType range_type = kWithSingleRangeObjects;
  eMonadUniquenessType uniqueness_type = kWithoutUniqueMonads;
  if (!objectTypeExists(object_type_name, exists, found_id, range_type, uniqueness_type)) {
    appendStepFailed(kMethod, "checking whether " + object_type_name + " existed");
    transaction.abort();
    return false;
  }
  // This has to come before the DELETE from features: it calls featureExists to learn the
  // feature's type, and with it whether there is a second column to drop.
  if (!dropFeatureFromOT_objects(object_type_name, feature_name, range_type, uniqueness_type,
                                 object_type_id)) {
    appendStepFailed(kMethod, "dropFeatureFromOT_objects");
    transaction.abort();
    return false;
  }
  const int basic_type = featureTypeIdBasicType(feature_type_id);
  // The same test as isFromSetString, made on the bare type id because no FeatureInfo is at hand
  // here.
  const bool is_from_set_string =
      (feature_type_id & FEATURE_TYPE_FROM_SET) != 0 &&
      (basic_type == FEATURE_TYPE_STRING || basic_type == FEATURE_TYPE_ASCII);
  if (is_from_set_string && !dropStringSetTable(object_type_name, feature_name)) {
    appendStepFailed(kMethod, "dropping OT_vex_FEATURE_NAME_set table for object type '" +
                                  object_type_name + "' and feature '" + feature_name + "'");
    transaction.abort();
    return false;
  }
  // The features table holds the encoded name, so the plain feature_name has to be encoded before
  // it is compared.
  const std::string sql = "DELETE FROM features\nWHERE object_type_id = " +
                          intToString(object_type_id) + "\n      AND feature_name = " +
                          escapeStringForSQL(encodeFeatureName(feature_name));
  if (!m_pConn->execCommand(sql)) {
    queryFailed(kMethod, sql);
    transaction.abort();
    return false;
  }
  if (!commitOwnTransaction(kMethod, transaction)) return false;

  // Done after the commit, since until then the feature could still come back through an abort.
  m_pFeatureCache->forget(object_type_id, feature_name);
  // The cached strings of a dropped set would hand their id_ds to a feature
  // of the same name added later, whose set starts empty.
  if (is_from_set_string) m_pStringSetCache->clear();
  return true;
}

// Generic form in three stages: add the column, give all existing rows the feature's default
// value, and build the index if the type asks for one. This form does not use the range and
// uniqueness types.
bool OvexDB::addFeatureToOT_objects(const std::string& object_type_name, int object_type_id,
                                    eObjectRangeType /*range_type*/,
                                    eMonadUniquenessType /*uniqueness_type*/,
                                    const FeatureInfo& feature) {
  static const char* const kMethod = "OvexDB::addFeatureToOT_objects";
  if (!m_pConn) return false;
  const std::string ot = lowerCased(object_type_name);
  const std::string table = shortenIdentifier(ot + "_objects", false);
  const std::string column = encodeFeatureName(feature.getRetrievedFeatureName());
  const std::string prefix = "ALTER TABLE " + table + " ADD ";
  std::ostringstream first_command;
  first_command << prefix;
  getFeatureColumnDefinition(first_command, feature, false);

  const int type = feature.getType();
  std::string second_command;
  std::string default_literal;
  int enum_value = 0;
  // Settles two things by type: the literal for a DEFAULT clause, and whether a second column is
  // needed. Strings and lists get neither here; their existing rows are filled by the UPDATE
  // below.
  switch (featureTypeIdBasicType(type)) {
    case FEATURE_TYPE_STRING:
    case FEATURE_TYPE_ASCII:
    case FEATURE_TYPE_LIST_OF_INTEGER:
    case FEATURE_TYPE_LIST_OF_ID_D:
    case FEATURE_TYPE_LIST_OF_ENUM:
      break;
    case FEATURE_TYPE_INTEGER:
    case FEATURE_TYPE_ID_D:
      try {
        default_literal = featureValue2SQLString(ot, object_type_id, false, feature);
      } catch (const OvexDBDBError& e) {
        appendStepFailed(kMethod, e.what());
        return false;
      }
      break;
    case FEATURE_TYPE_ENUM: {
      bool exists = false;
      bool is_default = false;
      // type is a whole feature type id, not an enumeration id; enumConstExists reduces it to the
      // enumeration it contains. The value found is kept in enum_value and serves both the DEFAULT
      // clause and the UPDATE.
      if (!enumConstExists(feature.getDefaultValue(), type, exists, enum_value, is_default)) {
        appendLocalError(std::string(kMethod) +
                         ": Database error: Could not find enumeration constant with name '" +
                         feature.getDefaultValue() + "'.\n");
        return false;
      }
      // The default constant must already exist, since the column stores its number and not its
      // name.
      if (!exists) {
        appendLocalError(std::string(kMethod) + ": Enum constant with name '" +
                         feature.getDefaultValue() + "' did not exist.\n");
        return false;
      }
      default_literal = intToString(enum_value);
      break;
    }
    // A set of monads takes two columns, the set itself and its first monad.
    // dropFeatureFromOT_objects builds the same first_monad_ name, so the two must change
    // together.
    case FEATURE_TYPE_SET_OF_MONADS:
      second_command = prefix + " first_monad_" + column + " INT NOT NULL";
      break;
    default:
      appendLocalError(std::string(kMethod) + ": Feature type with number " + intToString(type) +
                       kUnknownFeatureTypeTail + "\n");
      return false;
  }
  // An INTEGER feature with default 5 gets " DEFAULT 5" on MySQL, while on PostgreSQL the clause
  // is left out and existing rows get their 5 from the UPDATE alone.
  if (!default_literal.empty() && m_backend_kind != kPostgreSQL) {
    first_command << " DEFAULT " << default_literal;
  }

  const std::string first_text = wholeText(first_command);
  if (!m_pConn->execCommand(first_text)) return queryFailed(kMethod, first_text);
  if (!second_command.empty() && !m_pConn->execCommand(second_command)) {
    return queryFailed(kMethod, second_command);
  }
  m_pConn->finalize();

  std::string value;
  // The constant's number is already known from the switch; other types have their value worked
  // out afresh for the UPDATE.
  if (featureTypeIdBasicType(type) == FEATURE_TYPE_ENUM) {
    value = intToString(enum_value);
  } else {
    try {
      value = featureValue2SQLString(ot, object_type_id, true, feature);
    } catch (const OvexDBDBError& e) {
      appendStepFailed(kMethod, e.what());
      return false;
    }
  }
  // Reaches every row, which is right only because the column has just been added and holds no
  // values worth keeping.
  const std::string update = "UPDATE " + table + " SET " + column + " = " + value;
  if (!m_pConn->execCommand(update)) return queryFailed(kMethod, update);
  m_pConn->finalize();

  // Comes last, so the index is built over a column that is already filled.
  if (featureTypeIdIsWithIndex(type)) {
    std::string index_table;
    std::string index_name;
    getFeatureIndexNames(object_type_name, feature.getRetrievedFeatureName(), index_table,
                         index_name);
    // The column is in place whether or not its index could be made.
    createIndex(index_name, index_table,
                std::list<std::pair<std::string, int>>{{column, 20}});
  }
  return true;
}

// Generic form. Takes the type from the catalogue rather than from the caller, so the feature's
// row must still be there.
bool OvexDB::dropFeatureFromOT_objects(const std::string& object_type_name,
                                       const std::string& feature_name,
                                       eObjectRangeType /*range_type*/,
                                       eMonadUniquenessType /*uniqueness_type*/,
                                       int object_type_id) {
  static const char* const kMethod = "OvexDB::dropFeatureFromOT_objects";
  if (!m_pConn) return false;
  bool exists = false;
  int feature_type_id = 0;
  std::string default_value;
  bool is_computed = false;
  // A failed lookup and an unknown feature both end in false, and dropFeature then adds its
  // message and aborts. default_value and is_computed are fetched only because featureExists
  // returns them.
  if (!featureExists(feature_name, object_type_id, exists, feature_type_id, default_value,
                     is_computed) ||
      !exists) {
    return false;
  }
  const std::string table = shortenIdentifier(lowerCased(object_type_name) + "_objects", false);
  const std::string column = encodeFeatureName(feature_name);
  std::vector<std::string> commands{"ALTER TABLE " + table + " DROP COLUMN " + column};
  // The second column made for sets of monads has to go too; left behind, it would clash with the
  // one added for a later feature of the same name.
  if (featureTypeIdBasicType(feature_type_id) == FEATURE_TYPE_SET_OF_MONADS) {
    commands.push_back("ALTER TABLE " + table + " DROP COLUMN first_monad_" + column);
  }
  return execCommands(kMethod, commands);
}
