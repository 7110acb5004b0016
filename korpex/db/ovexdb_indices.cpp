// The SQL indices of an object type's objects table: one on object_id_d or
// first_monad (by monad uniqueness) and one per feature declared WITH INDEX.
#include <iostream>

#include "korpex_exception.h"
#include "ovex_connection.h"
#include "ovexdb.h"
#include "string_func.h"

namespace {

// The objects-table index: by id where first monads are unique, by first
// monad where they are not.
void objectsIndex(const std::string& lower_name, eMonadUniquenessType uniqueness,
                  std::string& index_name, std::string& column) {
  // Creating and dropping both take the name from here, so a drop names the index that the create
  // made. For the type word this gives wordo_id_d_i on object_id_d, or wordo_fm_i on first_monad.
  // The caller passes the name in lower case.
  switch (uniqueness) {
    case kHavingUniqueFirstMonads:
    case kHavingUniqueFirstAndLastMonads:
      index_name = lower_name + "o_id_d_i";
      column = "object_id_d";
      return;
    case kWithoutUniqueMonads:
      index_name = lower_name + "o_fm_i";
      column = "first_monad";
      return;
    default:
      KORPEX_THROW(KorpexException, "Unknown monad uniqueness type");
  }
}

}  // namespace

// Pairs each column with -1, so no prefix length is written on any backend.
bool OvexDB::createIndex(const std::string& index_name, const std::string& table_name,
                         const std::list<std::string>& columns) {
  std::list<std::pair<std::string, int>> plain;
  for (const std::string& column : columns) plain.emplace_back(column, -1);
  return createIndexWithColumns(index_name, table_name, plain);
}

bool OvexDB::createIndex(const std::string& index_name, const std::string& table_name,
                         const std::list<std::pair<std::string, int>>& columns) {
  return createIndexWithColumns(index_name, table_name, columns);
}

// A prefix length below 0 means "none"; only MySQL takes prefix lengths.
bool OvexDB::createIndexWithColumns(const std::string& index_name,
                                    const std::string& table_name,
                                    const std::list<std::pair<std::string, int>>& columns) {
  static const char* const kMethod = "OvexDB::createIndex";
  if (!m_pConn) return false;
  std::string column_text;
  // The columns (a, 20) and (b, -1) become "a(20), b" on MySQL and "a, b" elsewhere.
  for (const auto& column : columns) {
    if (!column_text.empty()) column_text += ", ";
    column_text += column.first;
    if (m_backend_kind == kMySQL && column.second >= 0) {
      column_text += "(" + intToString(column.second) + ")";
    }
  }
  // Both names go through the same shortenIdentifier calls as in dropIndex; changed on one side
  // only, a name that gets shortened would no longer match between create and drop.
  const std::string sql = "CREATE INDEX " + shortenIdentifier(index_name, false) + "\n" +
                          "ON " + shortenIdentifier(table_name, false) + "\n" + "(" +
                          column_text + ")\n";
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  return true;
}

void OvexDB::dropIndex(const std::string& index_name, const std::string& table_name) {
  if (!m_pConn) return;
  std::string sql = "DROP INDEX " + shortenIdentifier(index_name, false);
  // MySQL index names belong to their table, so its DROP INDEX must name the table as well.
  if (m_backend_kind == kMySQL) sql += " ON " + shortenIdentifier(table_name, false);
  sql += "\n";
  // The outcome is not reported; a failure leaves the backend's own text.
  m_pConn->execCommand(sql);
}

// A failure on the objects-table index ends the work at once, while a failed feature index only
// turns the result false and the remaining features are still tried.
bool OvexDB::createIndicesOnOTObjects(const std::string& object_type_name) {
  if (!m_pConn) return false;
  const std::string name = lowerCased(object_type_name);
  bool exists = false;
  int object_type_id = 0;
  eObjectRangeType range_type;
  eMonadUniquenessType uniqueness_type;
  // This lookup supplies the id for the feature listing and the uniqueness type for the index
  // name; a type that is not there gives false, just like a failed lookup.
  if (!objectTypeExists(name, exists, object_type_id, range_type, uniqueness_type) || !exists) {
    return false;
  }
  std::string index_name;
  std::string column;
  objectsIndex(name, uniqueness_type, index_name, column);
  const std::string table_name = name + "_objects";
  if (!createIndex(index_name, table_name, std::list<std::string>{column})) return false;
  std::list<FeatureInfo> features;
  if (!getFeaturesForObjectType(object_type_id, features)) return false;
  // A feature index that cannot be made is reported like the objects-table
  // index: the caller learns that the indices are not all there.
  bool all_made = true;
  for (const FeatureInfo& feature : features) {
    if (!featureTypeIdIsWithIndex(feature.getType())) continue;
    std::string feature_table;
    std::string feature_index;
    // The drop asks getFeatureIndexNames with the same arguments, which keeps the names of both
    // sides in step.
    getFeatureIndexNames(name, feature.getRetrievedFeatureName(), feature_table, feature_index);
    const std::list<std::pair<std::string, int>> columns = {
        {encodeFeatureName(feature.getRetrievedFeatureName()), 20}};
    if (!createIndex(feature_index, feature_table, columns)) all_made = false;
  }
  return all_made;
}

// Since dropIndex gives no result, true means that the drops were attempted, not that each index
// was there. False comes from a missing connection, an unknown type, or a failed lookup of the
// type or its features; a failed drop of the monad index only adds to the error text.
bool OvexDB::dropIndicesOnOTObjects(const std::string& object_type_name) {
  if (!m_pConn) return false;
  const std::string name = lowerCased(object_type_name);
  bool exists = false;
  int object_type_id = 0;
  eObjectRangeType range_type;
  eMonadUniquenessType uniqueness_type;
  if (!objectTypeExists(name, exists, object_type_id, range_type, uniqueness_type) || !exists) {
    return false;
  }
  std::string index_name;
  std::string column;
  objectsIndex(name, uniqueness_type, index_name, column);
  dropIndex(index_name, name + "_objects");
  std::list<FeatureInfo> features;
  if (!getFeaturesForObjectType(object_type_id, features)) return false;
  for (const FeatureInfo& feature : features) {
    if (!featureTypeIdIsWithIndex(feature.getType())) continue;
    std::string feature_table;
    std::string feature_index;
    getFeatureIndexNames(name, feature.getRetrievedFeatureName(), feature_table, feature_index);
    dropIndex(feature_index, feature_table);
  }
  if (!dropMonadIndexOnOTObjects(object_type_name)) {
    appendStepFailed("OvexDB::dropIndicesOnOTObjects", "Dropping monad index on OT_objects.");
  }
  return true;
}

bool OvexDB::createIndicesOnObjectType(const std::string& object_type_name) {
  eObjectRangeType range_type;
  // The range type itself is not used afterwards: the lookup serves as a test that the type can be
  // read, and its failure is the one case in which this method returns false.
  if (!getOTObjectRangeType(object_type_name, range_type)) {
    appendStepFailed("OvexDB::createIndicesOnObjectType",
                     "getting range type of object type " + object_type_name);
    return false;
  }
  std::cerr << "Creating indices on " << object_type_name << "_objects..." << std::flush;
  // Indices that exist already are no failure here: a fresh type has its
  // indices from its creation, and CREATE INDEXES on it must still succeed.
  // What went wrong stays in the error text.
  createIndicesOnOTObjects(object_type_name);
  // Ends the progress line whatever the outcome, so the "!" is no sign of success.
  std::cerr << "!" << std::endl;
  return true;
}

bool OvexDB::dropIndicesOnObjectType(const std::string& object_type_name) {
  std::cerr << "Dropping indices on " << object_type_name << "_objects..." << std::flush;
  const bool result = dropIndicesOnOTObjects(object_type_name);
  std::cerr << "!" << std::endl;
  return result;
}

// ---- The same for a named database, one type or all --------------------------------

bool OvexDB::useDatabaseForIndices(const std::string& db_name) {
  // The switch lasts: nothing here goes back to the database used before, so later calls on this
  // OvexDB work on db_name.
  if (useDatabase(db_name, "")) return true;
  std::cerr << "FAILURE: Could not USE DATABASE " << db_name << "!" << std::endl;
  return false;
}

// The && keeps the index work from running on whichever database was in use before, should the
// switch fail.
bool OvexDB::createIndicesOnObjectType(const std::string& db_name,
                                       const std::string& object_type_name) {
  return useDatabaseForIndices(db_name) && createIndicesOnObjectType(object_type_name);
}

bool OvexDB::dropIndicesOnObjectType(const std::string& db_name,
                                     const std::string& object_type_name) {
  return useDatabaseForIndices(db_name) && dropIndicesOnObjectType(object_type_name);
}

// An index that cannot be made does not stop the loop, since createIndicesOnObjectType returns
// true all the same; a type whose range type cannot be read does.
bool OvexDB::createIndicesOnDatabase(const std::string& db_name) {
  if (!useDatabaseForIndices(db_name)) return false;
  std::list<std::string> object_types;
  if (!getObjectTypes(object_types)) {
    std::cerr << "FAILURE: Could not get list of object types in database " << db_name << "!"
              << std::endl;
    return false;
  }
  for (const std::string& object_type_name : object_types) {
    if (!createIndicesOnObjectType(object_type_name)) return false;
  }
  return true;
}

// Stops at the first type that fails: the types before it have had their drops carried out, and
// those after it are not touched.
bool OvexDB::dropIndicesOnDatabase(const std::string& db_name) {
  if (!useDatabaseForIndices(db_name)) return false;
  std::list<std::string> object_types;
  if (!getObjectTypes(object_types)) {
    std::cerr << "FAILURE: Could not get list of object types in database " << db_name << "!"
              << std::endl;
    return false;
  }
  for (const std::string& object_type_name : object_types) {
    if (!dropIndicesOnObjectType(object_type_name)) return false;
  }
  return true;
}
