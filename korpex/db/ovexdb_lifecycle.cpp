// Database life cycle and the base schema: create, initialise, open, drop,
// the stored schema version, and two pieces of SQL vocabulary other parts
// build on (feature column definitions, the "lies within" predicate).
//
// The SQL texts below are stored verbatim by SQLite in sqlite_master, so
// every blank and line break is part of the schema.
#include <sstream>

#include "catalogue_caches.h"
#include "enum_const_cache.h"
#include "korpex_exception.h"
#include "monads.h"
#include "ovex_connection.h"
#include "ovexdb.h"
#include "own_transaction.h"
#include "string_set_cache.h"
#include "table.h"

namespace {

// Builds the base tables of a new database and prepares for the use of an existing one. Opening
// and creating both pass through useDatabase, which empties the catalogue caches and then settles
// the schema version, read from the database or taken from the program. Initialising goes on to
// refuse a database that already has object_types, and creates the base tables in one transaction,
// committed last. The two methods at the end only build SQL text and run nothing.
const int kNameColumnWidth = 512;

}  // namespace

bool OvexDB::createDatabase(const std::string&, eCharsets, const std::string&) {
  return false;
}

bool OvexDB::createDatabase(const std::string& db_name, const std::string& key) {
  return createDatabase(db_name, getDefaultEncoding(), key);
}

void OvexDB::databaseNameIsValid(const std::string& db_name, bool& valid) {
  valid = isIdentifier(db_name);
}

// What is cached here describes one database, so a new cache has to be emptied here too, or
// entries of the previous database would answer for the next.
void OvexDB::clearCaches() {
  m_pEnumCache->clear();
  m_pEnumConstCache->clear();
  m_pFeatureCache->clear();
  m_ObjectTypeCache.clear();
  m_ObjectTypeNameById.clear();
  m_pStringSetCache->clear();
  m_dataVersionKnown = false;
}

// The caches go first, so they are empty even when the version read then fails.
bool OvexDB::useDatabase(const std::string& db_name, const std::string&, bool bIsCreating) {
  clearCaches();
  // During creation the table schema_version does not exist yet, so the version built into the
  // program is taken instead of a stored one.
  if (compareNoCase(db_name, kOvexNoDatabaseName) == 0 || bIsCreating) {
    m_schema_version = kOvexSchemaVersion;
    return true;
  }
  return getSchemaVersion(m_schema_version);
}

bool OvexDB::useDatabase(const std::string& db_name, const std::string& key) {
  return useDatabase(db_name, key, false);
}

bool OvexDB::databaseIsInitialized(bool& initialized) {
  initialized = false;
  if (!m_pConn) return false;
  bool exists = false;
  // This one table can stand for the whole base schema because initializeDatabase creates it in
  // the same transaction as the others.
  if (!tableExists("object_types", exists)) return false;
  initialized = exists;
  return true;
}

bool OvexDB::getSchemaVersion(int& version) {
  if (!m_pConn) return false;
  const std::string sql =
      "SELECT schema_version\n"
      "FROM schema_version\n"
      "WHERE dummy_id = 0";
  if (!m_pConn->execSelect(sql)) return queryFailed("OvexDB::getSchemaVersion", sql);
  // A damaged database can hold NULL as its version: that is a failed read
  // with a text, so opening it fails cleanly instead of throwing out of USE.
  try {
    if (!m_pConn->accessTuple(0, version)) {
      return accessTupleFailed("OvexDB::getSchemaVersion");
    }
  } catch (const OvexNULLValueException&) {
    return nullValueFailed("OvexDB::getSchemaVersion");
  }
  m_pConn->finalize();
  return true;
}

// Changes the stored row only; m_schema_version is not assigned here. The row must exist, because
// an UPDATE that matches no row still succeeds in SQL.
bool OvexDB::setSchemaVersion(int version) {
  if (!m_pConn) return false;
  const std::string sql =
      "UPDATE schema_version\n"
      "SET schema_version = " + std::to_string(version) + "\n"
      "WHERE dummy_id = 0";
  if (!m_pConn->execCommand(sql)) return queryFailed("OvexDB::setSchemaVersion", sql);
  return true;
}

// Key 0 is what getSchemaVersion and setSchemaVersion look for, and as primary key it can occur
// only once. Version 5 gives the row (0, 5).
bool OvexDB::createSchemaVersionTable(int version) {
  if (!m_pConn) return false;
  return execCommands(
      "OvexDB::createSchemaVersionTable",
      {"CREATE TABLE schema_version (\n"
       "    dummy_id INTEGER PRIMARY KEY NOT NULL,\n"
       "    schema_version INT NOT NULL"
       "\n)" + getTableSuffix(),
       "INSERT INTO schema_version (dummy_id, schema_version)\n"
       "VALUES ( 0, " + std::to_string(version) + " )"});
}

bool OvexDB::initializeDatabase(const std::string& db_name, const std::string& key) {
  static const char* const kMethod = "OvexDB::initializeDatabase";
  if (!m_pConn) return false;
  // Passing true keeps useDatabase from reading schema_version, which is created only further
  // down.
  if (!useDatabase(db_name, key, true)) {
    appendStepFailed(kMethod, "useDatabase");
    return false;
  }
  bool initialized = false;
  if (!databaseIsInitialized(initialized)) return false;
  if (initialized) {
    appendLocalError(std::string(kMethod) + ": Database was initialized already\n");
    return false;
  }

  // The tables and their first rows become permanent only with the commit at the end; SQLite
  // treats CREATE TABLE as part of a transaction like any other change.
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  if (!createSchemaVersionTable(kOvexSchemaVersion)) {
    appendStepFailed(kMethod, "createSchemaVersionTable");
    return false;
  }
  if (!createSequenceTables()) {
    appendStepFailed(kMethod, "createSequenceTables");
    return false;
  }

  const std::string suffix = getTableSuffix();
  const std::string binary = getBinaryAttribute();
  const std::string width = std::to_string(kNameColumnWidth);
  // In SQLite, INTEGER PRIMARY KEY makes the id column the rowid, which INT would not. The
  // two-column keys let a constant name recur in other enumerations and a feature name in other
  // object types, but not within the same one.
  const std::vector<std::string> catalogue = {
      "CREATE TABLE enumerations (\n"
      "    enum_id INTEGER PRIMARY KEY NOT NULL,\n"
      "    enum_name VARCHAR(" + width + ") " + binary + " NOT NULL"
      "\n)" + suffix,
      "CREATE TABLE enumeration_constants (\n"
      "    enum_id INT NOT NULL,\n"
      "    enum_value_name VARCHAR(" + width + ") " + binary + " NOT NULL,\n"
      "    value INT NOT NULL,\n"
      "    is_default CHAR(1) NOT NULL,\n"
      "    PRIMARY KEY (enum_id, enum_value_name)\n"
      ")" + suffix,
      "CREATE TABLE object_types (\n"
      "    object_type_id INTEGER PRIMARY KEY NOT NULL,\n"
      "    object_type_name VARCHAR(" + width + ") " + binary + " NOT NULL,\n"
      "    object_type_flags INT NOT NULL DEFAULT 0,\n"
      "    largest_object_length INT NOT NULL DEFAULT 0"
      "\n)" + suffix,
      "CREATE TABLE features (\n"
      "    object_type_id INT NOT NULL,\n"
      "    feature_name VARCHAR(" + width + ") " + binary + " NOT NULL,\n"
      "    feature_type_id INT NOT NULL,\n"
      "    default_value " + getBLOBType() + " NOT NULL,\n"
      "    computed CHAR(1) NOT NULL DEFAULT 'N',\n"
      "    PRIMARY KEY (object_type_id, feature_name)\n"
      ")" + suffix};
  if (!execCommands(kMethod, catalogue)) return false;

  if (!createMin_max_m_table()) {
    appendStepFailed(kMethod, "Creating min_m/max_m table");
    return false;
  }

  const std::vector<std::string> monad_sets = {
      "CREATE TABLE monad_sets (\n"
      "   monad_set_id INTEGER PRIMARY KEY NOT NULL,\n"
      "   monad_set_name VARCHAR(" + width + ") " + binary + " NOT NULL"
      "\n)" + suffix,
      "CREATE TABLE monad_sets_monads (\n"
      "   monad_set_id INT NOT NULL,\n"
      "   mse_first INT NOT NULL,\n"
      "   mse_last INT NOT NULL,\n"
      "   PRIMARY KEY (monad_set_id, mse_first)\n"
      ")" + suffix};
  if (!execCommands(kMethod, monad_sets)) return false;

  return commitOwnTransaction(kMethod, transaction);
}

bool OvexDB::dropDatabase(const std::string& db_name) {
  if (!m_pConn) return false;
  // Moving to the no-database name empties the caches without reading a version. They stay empty
  // even if the DROP then fails.
  if (!useDatabase(kOvexNoDatabaseName, "")) {
    appendStepFailed("OvexDB::dropDatabase", "useDatabase 'ovex'");
    return false;
  }
  std::string short_name;
  lowerCaseIdentifier31(db_name, short_name);
  const std::string sql = "DROP DATABASE " + short_name;
  if (!m_pConn->execCommand(sql)) return queryFailed("OvexDB::dropDatabase", sql);
  return true;
}

// Writes nothing for a computed feature, so a caller that puts commas between columns must allow
// for that. An integer feature Age with bNotNull gives "    vex_age INT NOT NULL ", trailing blank
// included.
void OvexDB::getFeatureColumnDefinition(std::ostream& out, const FeatureInfo& feature,
                                        bool bNotNull) {
  if (feature.isComputed()) return;
  std::string name;
  toLower(feature.getRetrievedFeatureName(), name);
  const int type = feature.getRetrievedType();
  std::string sql_type;
  // The low byte holds the basic type; the from-set flag lies outside it and is tested separately.
  switch (type & 0xFF) {
    case FEATURE_TYPE_INTEGER:
    case FEATURE_TYPE_ID_D:
    case FEATURE_TYPE_ENUM:
      sql_type = "INT";
      break;
    case FEATURE_TYPE_STRING:
    case FEATURE_TYPE_ASCII:
      sql_type = (type & FEATURE_TYPE_FROM_SET) ? "INT" : getBLOBType();
      break;
    case FEATURE_TYPE_SET_OF_MONADS:
    case FEATURE_TYPE_LIST_OF_INTEGER:
    case FEATURE_TYPE_LIST_OF_ID_D:
    case FEATURE_TYPE_LIST_OF_ENUM:
      sql_type = getBLOBType();
      break;
    default:
      KORPEX_THROW(KorpexException, "Unknown FEATURE_TYPE");
  }
  out << "    " << "vex_" << name << " " << sql_type;
  if (bNotNull) out << " NOT NULL ";
}

// Gives one bracketed condition per range, joined by OR. For {1-3, 7-9} and single-range objects:
// ((first_monad>=1 AND last_monad<=3) OR (first_monad>=7 AND last_monad<=9)). An object must fit
// inside one range, so one from 2 to 8 does not match. The set needs at least one range, since an
// empty one gives just "()".
std::string OvexDB::getMonadSetPredicate(const SetOfMonads& monads,
                                         eObjectRangeType range_type) {
  std::string result = "(";
  bool first = true;
  SOMConstIterator it(&monads);
  while (it.hasNext()) {
    const MonadSetElement& mse = it.next();
    const std::string f = monadToString(mse.first());
    const std::string l = monadToString(mse.last());
    if (!first) result += " OR ";
    first = false;
    switch (range_type) {
      case kWithSingleRangeObjects:
        result += "(first_monad>=" + f + " AND last_monad<=" + l + ")";
        break;
      case kWithSingleMonadObjects:
        // Tables of single-monad objects have no last_monad column, so first_monad is tested
        // against both ends.
        result += "(first_monad>=" + f + " AND first_monad<=" + l + ")";
        break;
      default:
        // The upper limit on first_monad already follows from the one on last_monad; it changes no
        // result but closes the interval on first_monad.
        result += "(first_monad>=" + f + " AND first_monad<=" + l + " AND " +
                  "last_monad<=" + l + ")";
        break;
    }
  }
  return result + ")";
}
