// Object types: their rows in object_types, their objects tables, and the
// object-type cache that answers most lookups without SQL.
#include <sstream>

#include "catalogue_caches.h"
#include "korpex_exception.h"
#include "ovex_connection.h"
#include "ovexdb.h"
#include "own_transaction.h"
#include "string_func.h"
#include "table.h"
#include "whole_text.h"

namespace {

// Creates, drops and looks up object types, keeping a type's row in object_types, its objects
// table and the in-memory caches in step. Creating and dropping run inside an OwnTransaction and
// abort it when a step fails. Lookups try m_ObjectTypeCache under the lower-cased name first, or
// reach it from an id through m_ObjectTypeNameById, and on a miss read the row and cache it. Range
// type and monad uniqueness travel packed in one flags integer, which is decoded again on the way
// out. The largest object length is cached beside the flags, and writers compare against the
// stored value instead of the cached one.
constexpr int kRangeTypeMask = 7;
// Covers bits 3 to 6, more than the values 8 and 16 in use, so that flags holding 32, for
// instance, are refused as unknown instead of being read as "no uniqueness".
constexpr int kUniquenessMask = 0x78;

// Takes an int because it checks both caller-supplied enum values and numbers unpacked from stored
// flags, where the mask lets 3 to 7 through as well.
bool isValidRangeType(int range_type) { return range_type >= 0 && range_type <= 2; }

bool isValidUniqueness(int uniqueness) {
  return uniqueness == kHavingUniqueFirstMonads ||
         uniqueness == kHavingUniqueFirstAndLastMonads ||
         uniqueness == kWithoutUniqueMonads;
}

// Single-monad objects have no last monad of their own, so "unique first and
// last monads" means "unique first monads" for them.
int effectiveUniqueness(eObjectRangeType range_type, eMonadUniquenessType uniqueness) {
  if (range_type == kWithSingleMonadObjects &&
      uniqueness == kHavingUniqueFirstAndLastMonads) {
    return kHavingUniqueFirstMonads;
  }
  return uniqueness;
}

// Plain addition packs the two values without overlap, because a range type stays below 8. Range
// type 2 with unique first monads gives 10, which decodes as 10 & 7 = 2 and 10 & 0x78 = 8.
int encodeObjectTypeFlags(eObjectRangeType range_type, eMonadUniquenessType uniqueness) {
  switch (effectiveUniqueness(range_type, uniqueness)) {
    case kHavingUniqueFirstMonads:
      return range_type + 8;
    case kHavingUniqueFirstAndLastMonads:
      return range_type + 16;
    // Uniqueness 0 in the flags stands for no unique monads. An unknown value would land here too,
    // so createObjectType rejects those before it encodes.
    default:
      return range_type;
  }
}

// The existing string-set tables of a type's FROM SET features.
bool stringSetTablesOfObjectType(OvexDB& db, const std::string& lower_name,
                                 int object_type_id, std::list<std::string>& tables) {
  std::list<FeatureInfo> features;
  // The table names are derived from the type's features, so this has to run before the feature
  // rows are deleted.
  if (!db.getFeaturesForObjectType(object_type_id, features)) return false;
  for (const FeatureInfo& feature : features) {
    const int type = feature.getRetrievedType();
    const int basic_type = featureTypeIdBasicType(type);
    // A type is looked at only when it has the FROM SET bit and its basic type is string or ASCII;
    // other features have no table to collect here.
    if ((type & FEATURE_TYPE_FROM_SET) == 0 ||
        (basic_type != FEATURE_TYPE_STRING && basic_type != FEATURE_TYPE_ASCII)) {
      continue;
    }
    const std::string table = db.shortenIdentifier(
        lower_name + "_" + OvexDB::encodeFeatureName(feature.getName()) + "_set", false);
    bool exists = false;
    // A DROP TABLE on a missing table would fail and take the whole drop of the type with it, so a
    // table is listed only once it is known to exist.
    if (!db.tableExists(table, exists)) return false;
    if (exists) tables.push_back(table);
  }
  return true;
}

}  // namespace

// ---- Flags and names ---------------------------------------------------------

eObjectRangeType OvexDB::getRangeTypeFromFlags(int flags) {
  const int range_type = flags & kRangeTypeMask;
  // The check comes before the cast, so a stored value of 3 to 7 throws instead of becoming an
  // enum value that no branch expects.
  if (!isValidRangeType(range_type)) KORPEX_THROW(KorpexException, "Unknown OT range");
  return static_cast<eObjectRangeType>(range_type);
}

// Reverses the packing in encodeObjectTypeFlags. Single-monad types created as unique in first and
// last monads come back as unique in first monads, since that is what was stored.
eMonadUniquenessType OvexDB::getMonadUniquenessTypeFromFlags(int flags) {
  switch (flags & kUniquenessMask) {
    case 0:
      return kWithoutUniqueMonads;
    case 8:
      return kHavingUniqueFirstMonads;
    case 16:
      return kHavingUniqueFirstAndLastMonads;
    default:
      KORPEX_THROW(KorpexException, "Unknown monad uniqueness");
  }
}

// Drops the first four characters of the column name. A five-character name leaves one character,
// and a name of four or fewer gives the empty string instead of letting substr throw.
std::string OvexDB::decodeFeatureName(const std::string& column_name) {
  return column_name.size() > 4 ? column_name.substr(4) : std::string();
}

// "Word" becomes "word_objects" before any shortening. Table creation passes false for the check,
// while the statements that use an existing table pass true.
std::string OvexDB::objectsTableName(const std::string& object_type_name,
                                     bool bCheckExistingTable) {
  return shortenIdentifier(lowerCased(object_type_name) + "_objects", bCheckExistingTable);
}

// ---- The object-type cache ---------------------------------------------------

void OvexDB::addToObjectTypeCache(int object_type_id, const std::string& object_type_name,
                                  int object_type_flags, int largest_object_length) {
  const std::string name = lowerCased(object_type_name);
  // An entry already present is left as it is, so new values for a known type need a removal
  // first. The id is mapped only when the name was really inserted, which keeps each mapped id
  // pointing at a cached name.
  if (m_ObjectTypeCache
          .emplace(name, ObjectTypeCacheEntry{object_type_id, object_type_flags,
                                              largest_object_length})
          .second) {
    m_ObjectTypeNameById.emplace(object_type_id, name);
  }
}

void OvexDB::removeFromObjectTypeCache(const std::string& object_type_name) {
  const auto cached = m_ObjectTypeCache.find(lowerCased(object_type_name));
  if (cached == m_ObjectTypeCache.end()) return;
  const auto named = m_ObjectTypeNameById.find(cached->second.object_type_id);
  // The id mapping is erased only if it leads to this very name; another cached name could have
  // claimed the same id first.
  if (named != m_ObjectTypeNameById.end() && named->second == cached->first) {
    m_ObjectTypeNameById.erase(named);
  }
  // Erased last, because the id and the name used above are read through this iterator.
  m_ObjectTypeCache.erase(cached);
}

// The feature cache is cleared by id even when the name was not cached, since features can be held
// there independently of the type's own entry.
void OvexDB::forgetObjectTypeInCaches(const std::string& object_type_name,
                                      int object_type_id) {
  removeFromObjectTypeCache(object_type_name);
  m_pFeatureCache->forgetType(object_type_id);
}

// ---- Creating and dropping -----------------------------------------------------

bool OvexDB::createObjectType(const std::string& object_type_name,
                              const std::list<FeatureInfo>& features,
                              eObjectRangeType range_type,
                              eMonadUniquenessType uniqueness_type, int& object_type_id) {
  static const char* const kMethod = "OvexDB::createObjectType";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  // The id goes straight into the caller's variable and stays there if a later step fails, so it
  // means something only when the method returns true.
  if (!getNextTypeID(object_type_id)) {
    appendStepFailed(kMethod, "getNextTypeID");
    transaction.abort();
    return false;
  }
  const std::string name = lowerCased(object_type_name);
  // The query language never passes these; should a caller do so, the
  // transaction we began ends here too, so that no later write joins it.
  if (!isValidRangeType(range_type)) {
    transaction.abort();
    KORPEX_THROW(KorpexException, "Unknown object range type");
  }
  if (!isValidUniqueness(uniqueness_type)) {
    transaction.abort();
    KORPEX_THROW(KorpexException, "Unknown monad uniqueness type");
  }
  const int flags = encodeObjectTypeFlags(range_type, uniqueness_type);

  // Lookups made while the type is half-built fill the caches; a failure
  // takes those entries out again, since the rows they describe are gone.
  auto fail = [&]() {
    // The rollback comes first and the caches are cleared after it. Returning false from here lets
    // each failing step end with a single return.
    transaction.abort();
    forgetObjectTypeInCaches(name, object_type_id);
    return false;
  };

  // The length starts at 0 because the type has no objects yet; the first object written raises it
  // through setLargestObjectLength.
  const std::string sql =
      "INSERT INTO object_types "
      "(object_type_id, object_type_name, object_type_flags, largest_object_length)\n"
      "VALUES ( " + intToString(object_type_id) + ", " + escapeStringForSQL(name) + ", " +
      intToString(flags) + ", " + "0" + ")\n";
  if (!m_pConn->execCommand(sql)) {
    queryFailed(kMethod, sql);
    return fail();
  }
  if (!createObjectTypeOT_objects(object_type_name, range_type, uniqueness_type, features)) {
    appendStepFailed(kMethod, "OvexDB::createObjectTypeOT_objects");
    return fail();
  }
  for (const FeatureInfo& feature : features) {
    if (!createFeature(object_type_name, object_type_id, feature)) {
      appendStepFailed(kMethod, "Creating feature");
      return fail();
    }
  }
  // Every new type also gets the feature "self", registered after the caller's own. It is not part
  // of the list given to createObjectTypeOT_objects, so it adds no column to the objects table.
  if (!createFeature(object_type_name, object_type_id, FeatureInfo("self", "", 3, "0"))) {
    appendStepFailed(kMethod, "Creating feature 'self'");
    return fail();
  }
  // Indices come after the table and its features have been set up, as they are built on that
  // table.
  if (!createIndicesOnOTObjects(name)) return fail();
  // Before the commit: once the type is stored, nothing that can run out of
  // memory may follow and answer failure for it.
  addToObjectTypeCache(object_type_id, name, flags, 0);
  // The type is already cached at this point, so a failed commit has to take the entries out again
  // just as a failed step does.
  if (!transaction.commit()) {
    appendStepFailed(kMethod, "commitTransaction");
    forgetObjectTypeInCaches(name, object_type_id);
    return false;
  }
  return true;
}

// Builds one CREATE TABLE statement whose key and columns follow from the two type settings. The
// primary key is object_id_d, first_monad or the pair of first and last monad, depending on
// uniqueness.
bool OvexDB::createObjectTypeOT_objects(const std::string& object_type_name,
                                        eObjectRangeType range_type,
                                        eMonadUniquenessType uniqueness_type,
                                        const std::list<FeatureInfo>& features) {
  static const char* const kMethod = "OvexDB::createObjectTypeOT_objects";
  // Without this step a single-monad type asked to be unique in both monads would get a key naming
  // last_monad, a column it does not have. Here its key becomes first_monad alone.
  const int uniqueness = effectiveUniqueness(range_type, uniqueness_type);
  if (!isValidUniqueness(uniqueness)) {
    KORPEX_THROW(KorpexException, "Unknown monad uniqueness type");
  }
  if (!m_pConn) return false;
  std::ostringstream sql;
  sql << "CREATE TABLE " << objectsTableName(object_type_name, false) << " (\n";
  // Object ids are the key only when monads are not unique; otherwise the column is a plain INT
  // and the key lies on the monads.
  sql << (uniqueness == kWithoutUniqueMonads ? "    object_id_d INTEGER PRIMARY KEY NOT NULL,\n"
                                             : "    object_id_d INT NOT NULL,\n");
  sql << (uniqueness == kHavingUniqueFirstMonads ? "    first_monad INTEGER PRIMARY KEY NOT NULL"
                                                 : "    first_monad INT NOT NULL");
  // Single-monad tables store first_monad alone, the other range types add last_monad, and
  // multiple-range tables also keep the full set in monads. createObject lists its columns by the
  // same tests, so both must change together.
  if (range_type != kWithSingleMonadObjects) {
    sql << ",\n" << "    last_monad INT NOT NULL";
    if (range_type == kWithMultipleRangeObjects) {
      sql << ",\n" << "    monads " << getBLOBType() << " NOT NULL";
    }
  }
  for (const FeatureInfo& feature : features) {
    sql << ",\n";
    getFeatureColumnDefinition(sql, feature, true);
    // A set-of-monads feature gets a second column for its first monad. It is NOT NULL, so
    // createObject and updateObject write it whenever they write the feature itself.
    if (featureTypeIdBasicType(feature.getRetrievedType()) == FEATURE_TYPE_SET_OF_MONADS) {
      sql << ",\n    first_monad_" << encodeFeatureName(feature.getRetrievedFeatureName())
          << " INT NOT NULL";
    }
  }
  // A key over two columns cannot be declared on either column, so it follows as a table
  // constraint after the last of them.
  if (uniqueness == kHavingUniqueFirstAndLastMonads) {
    sql << ",\n    PRIMARY KEY (first_monad, last_monad)";
  }
  sql << "\n)" << getTableSuffix();
  const std::string text = wholeText(sql);
  if (!m_pConn->execCommand(text)) return queryFailed(kMethod, text);
  return true;
}

bool OvexDB::dropObjectType(const std::string& object_type_name, int object_type_id) {
  static const char* const kMethod = "OvexDB::dropObjectType";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  const std::string name = lowerCased(object_type_name);
  eObjectRangeType range_type;
  // This also fails for a type that does not exist, so an unknown name ends the drop before any
  // table is touched. The range type itself is not needed further on.
  if (!getOTObjectRangeType(name, range_type)) {
    appendStepFailed(kMethod, "getting range type of object type " + object_type_name);
    transaction.abort();
    return false;
  }
  // A type with objects may hold min_m or max_m: once its table is gone,
  // the bounds are recomputed from the types that stay, as a delete does.
  bool has_objects = false;
  // Has to be asked while the objects table still exists.
  if (!objectTypeHasObjects(name, has_objects)) {
    appendStepFailed(kMethod, "finding out whether object type had objects");
    transaction.abort();
    return false;
  }
  const std::string id_text = intToString(object_type_id);
  // The commands are collected first and run in this order: the objects table, the string-set
  // tables, the feature rows and finally the type's own row.
  std::vector<std::string> commands = {"DROP TABLE " + objectsTableName(name, true)};
  // The string-set tables of FROM SET features go with the type: left
  // behind, they would refuse a later type of the same name and feature.
  std::list<std::string> set_tables;
  if (!stringSetTablesOfObjectType(*this, name, object_type_id, set_tables)) {
    appendStepFailed(kMethod, "finding the string-set tables of object type " + object_type_name);
    transaction.abort();
    return false;
  }
  for (const std::string& table : set_tables) commands.push_back("DROP TABLE " + table);
  commands.push_back("DELETE FROM features\nWHERE object_type_id = " + id_text);
  commands.push_back("DELETE FROM object_types\nWHERE object_type_id = " + id_text);
  if (!execCommands(kMethod, commands)) {
    transaction.abort();
    return false;
  }
  // Runs after the commands so that the dropped type no longer counts. A type without objects
  // cannot have held a bound, so the recomputation is skipped for it.
  if (has_objects && !setMin_max_m_fromObjectTypes(false)) {
    appendStepFailed(kMethod, "Setting min_m/max_m from all object types");
    transaction.abort();
    return false;
  }
  // The caches are cleared only after a successful commit: if the drop is rolled back, the type
  // still exists and its entries still describe it.
  if (!commitOwnTransaction(kMethod, transaction)) return false;
  // The type's feature rows are gone too; cached copies would outlive them.
  forgetObjectTypeInCaches(name, object_type_id);
  return true;
}

// ---- Lookups -------------------------------------------------------------------

bool OvexDB::objectTypeExists(const std::string& object_type_name, bool& exists,
                              int& object_type_id, eObjectRangeType& range_type,
                              eMonadUniquenessType& uniqueness_type) {
  static const char* const kMethod = "OvexDB::objectTypeExists";
  if (!m_pConn) return false;
  const std::string name = lowerCased(object_type_name);
  // A cached type is answered without touching the connection. The return value tells whether the
  // lookup worked, and exists tells whether the type was found.
  auto cached = m_ObjectTypeCache.find(name);
  if (cached != m_ObjectTypeCache.end()) {
    exists = true;
    object_type_id = cached->second.object_type_id;
    range_type = getRangeTypeFromFlags(cached->second.object_type_flags);
    uniqueness_type = getMonadUniquenessTypeFromFlags(cached->second.object_type_flags);
    return true;
  }
  // Before schema version 12 object_types has no length column, so it is left out of the select
  // and the length is worked out from the objects table below.
  const bool has_length_column = m_schema_version >= 12;
  const std::string sql = std::string("SELECT object_type_id, object_type_flags") +
                          (has_length_column ? ", largest_object_length" : "") + "\n" +
                          "FROM object_types\n" +
                          "WHERE object_type_name = " + escapeStringForSQL(name);
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  if (!m_pConn->hasRow()) {
    // A missing type is a successful lookup: the other outputs stay untouched and nothing is
    // cached, so asking again runs the query again.
    exists = false;
    m_pConn->finalize();
    return true;
  }
  int flags = 0;
  int length = 0;
  try {
    if (!m_pConn->accessTuple(0, object_type_id) || !m_pConn->accessTuple(1, flags) ||
        (has_length_column && !m_pConn->accessTuple(2, length))) {
      return accessTupleFailed(kMethod);
    }
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(kMethod);
  }
  exists = true;
  // Ends this select before getLargestObjectLength can start another one on the same connection.
  m_pConn->finalize();
  // Flags are decoded before the type is cached, so a row with unknown flags throws here and never
  // enters the cache.
  range_type = getRangeTypeFromFlags(flags);
  uniqueness_type = getMonadUniquenessTypeFromFlags(flags);
  // The type does exist, so a failure to find its length does not fail the lookup. It is just not
  // cached, because later calls would take the length of 0 for the real one.
  if (!has_length_column && !getLargestObjectLength(name, range_type, length)) return true;
  addToObjectTypeCache(object_type_id, name, flags, length);
  return true;
}

// The same lookup starting from the id. A miss fills both maps, so later lookups by id or by name
// can be answered from memory.
bool OvexDB::objectTypeExists(int object_type_id, bool& exists,
                              std::string& object_type_name, eObjectRangeType& range_type,
                              eMonadUniquenessType& uniqueness_type) {
  static const char* const kMethod = "OvexDB::objectTypeExists";
  if (!m_pConn) return false;
  const auto named = m_ObjectTypeNameById.find(object_type_id);
  if (named != m_ObjectTypeNameById.end()) {
    // The at call relies on each mapped id having its name in m_ObjectTypeCache; a missing name
    // would throw. Adding and removing types must keep the two maps paired.
    const ObjectTypeCacheEntry& entry = m_ObjectTypeCache.at(named->second);
    exists = true;
    object_type_name = named->second;
    range_type = getRangeTypeFromFlags(entry.object_type_flags);
    uniqueness_type = getMonadUniquenessTypeFromFlags(entry.object_type_flags);
    return true;
  }
  const bool has_length_column = m_schema_version >= 12;
  const std::string sql = std::string("SELECT object_type_name, object_type_flags") +
                          (has_length_column ? ", largest_object_length" : "") + "\n" +
                          "FROM object_types\n" +
                          "WHERE object_type_id = " + intToString(object_type_id);
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  if (!m_pConn->hasRow()) {
    exists = false;
    m_pConn->finalize();
    return true;
  }
  int flags = 0;
  int length = 0;
  try {
    if (!m_pConn->accessTuple(0, object_type_name) || !m_pConn->accessTuple(1, flags) ||
        (has_length_column && !m_pConn->accessTuple(2, length))) {
      return accessTupleFailed(kMethod);
    }
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(kMethod);
  }
  exists = true;
  m_pConn->finalize();
  range_type = getRangeTypeFromFlags(flags);
  uniqueness_type = getMonadUniquenessTypeFromFlags(flags);
  // The name and range type read above are passed on, so the length can be computed without
  // another lookup of the type.
  if (!has_length_column &&
      !getLargestObjectLength(object_type_name, range_type, length)) {
    return true;
  }
  addToObjectTypeCache(object_type_id, object_type_name, flags, length);
  return true;
}

bool OvexDB::getOTObjectRangeType(const std::string& object_type_name,
                                  eObjectRangeType& range_type) {
  bool exists = false;
  int object_type_id = 0;
  eMonadUniquenessType uniqueness_type;
  if (!objectTypeExists(object_type_name, exists, object_type_id, range_type,
                        uniqueness_type)) {
    appendStepFailed("OvexDB::getOTObjectRangeType",
                     "checking whether " + object_type_name + " existed");
    return false;
  }
  // False means either a failed lookup or a type that does not exist; only the failure leaves a
  // message. Callers may use range_type only after true.
  return exists;
}

// Reads the names straight from the table, neither using nor filling the cache. The query has no
// ORDER BY, so the order of the names is not fixed.
bool OvexDB::getObjectTypes(std::list<std::string>& names) {
  if (!m_pConn) return false;
  return selectStrings("OvexDB::getObjectTypes", "SELECT object_type_name\nFROM object_types",
                       names);
}

// ---- Largest object length -----------------------------------------------------

bool OvexDB::getLargestObjectLength(const std::string& object_type_name,
                                    eObjectRangeType range_type, int& length) {
  if (!m_pConn) return false;
  const std::string name = lowerCased(object_type_name);
  auto cached = m_ObjectTypeCache.find(name);
  if (cached != m_ObjectTypeCache.end()) {
    // This can be older than the stored length if another connection has written since. Writers
    // that compare lengths go through getStoredLargestObjectLength instead.
    length = cached->second.largest_object_length;
    return true;
  }
  if (m_schema_version < 12) return getLargestObjectLengthFromOT_objects(name, range_type, length);
  // Separates a select that failed from a value that could not be read. Only the first falls back
  // to computing the length from the objects table.
  bool query_failed = false;
  if (readLargestObjectLengthColumn(name, length, query_failed)) return true;
  // The text stays even when the fallback succeeds.
  return query_failed && getLargestObjectLengthFromOT_objects(name, range_type, length);
}

bool OvexDB::getStoredLargestObjectLength(const std::string& object_type_name,
                                          eObjectRangeType range_type, int& length) {
  if (!m_pConn) return false;
  const std::string name = lowerCased(object_type_name);
  // Older schemas have no stored length to compare with, so the cached length, or else one
  // computed from the objects table, serves instead.
  if (m_schema_version < 12) return getLargestObjectLength(name, range_type, length);
  // No fallback to the objects table here: inside a write it holds the new
  // objects already, and their length would pass for the stored one.
  bool query_failed = false;
  return readLargestObjectLengthColumn(name, length, query_failed);
}

// Reads the column past the cache and then brings the cached copy up to date. Through query_failed
// the caller learns whether the select itself failed, which decides on the fallback.
bool OvexDB::readLargestObjectLengthColumn(const std::string& name, int& length,
                                           bool& query_failed) {
  static const char* const kMethod = "OvexDB::getLargestObjectLength";
  const std::string sql = "SELECT largest_object_length\nFROM object_types\n"
                          "WHERE object_type_name = " + escapeStringForSQL(name);
  query_failed = !m_pConn->execSelect(sql);
  if (query_failed) return queryFailed(kMethod, sql);
  try {
    if (!m_pConn->accessTuple(0, length)) return accessTupleFailed(kMethod);
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(kMethod);
  }
  m_pConn->finalize();
  auto cached = m_ObjectTypeCache.find(name);
  // Only an existing entry is updated; a new one would also need the id and flags, which this
  // query does not fetch.
  if (cached != m_ObjectTypeCache.end()) cached->second.largest_object_length = length;
  return true;
}

bool OvexDB::getLargestObjectLengthFromOT_objects(const std::string& object_type_name,
                                                  eObjectRangeType range_type,
                                                  int& length) {
  static const char* const kMethod = "OvexDB::getLargestObjectLengthFromOT_objects";
  if (!m_pConn) return false;
  bool has_objects = false;
  if (!objectTypeHasObjects(object_type_name, has_objects)) {
    appendStepFailed(kMethod, "finding out whether object type had objects");
    return false;
  }
  // MAX over an empty table yields NULL, which would be reported as a failure below, so the empty
  // case is answered first with 0.
  if (!has_objects) {
    length = 0;
    return true;
  }
  // Every object here is one monad long, and the table has no last_monad column for the query
  // below.
  if (range_type == kWithSingleMonadObjects) {
    length = 1;
    return true;
  }
  // The length is the span from first to last monad, gaps included: an object with monads 1, 2 and
  // 7 counts as 7 - 1 + 1 = 7.
  const std::string sql = "SELECT MAX(last_monad - first_monad + 1)\nFROM " +
                          objectsTableName(object_type_name, true);
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  try {
    if (!m_pConn->accessTuple(0, length)) return accessTupleFailed(kMethod);
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(kMethod);
  }
  m_pConn->finalize();
  return true;
}

// Fetches at most one row, so the cost does not grow with the number of objects as a count would.
bool OvexDB::objectTypeHasObjects(const std::string& object_type_name, bool& has_objects) {
  static const char* const kMethod = "OvexDB::objectTypeHasObjects";
  if (!m_pConn) return false;
  if (!m_pConn->connectionOk()) {
    appendStepFailed(kMethod, "connectionOk()");
    return false;
  }
  const std::string sql =
      "SELECT object_id_d FROM " + objectsTableName(object_type_name, true) + " LIMIT 1";
  if (!m_pConn->execSelect(sql)) {
    appendStepFailed(kMethod, "executing LIMIT select.");
    m_pConn->finalize();
    return false;
  }
  // The row state is read before finalize ends the select.
  has_objects = m_pConn->hasRow();
  m_pConn->finalize();
  return true;
}

// By default the length can only grow: with 10 stored, a call with 7 changes nothing. With
// unconditionally set, 7 is written, which is how dropObjectsInMonads lets the length shrink after
// a batch delete.
bool OvexDB::setLargestObjectLength(const std::string& object_type_name, int length,
                                    eObjectRangeType range_type, bool unconditionally) {
  static const char* const kMethod = "OvexDB::setLargestObjectLength";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  const std::string name = lowerCased(object_type_name);
  if (!unconditionally) {
    // Compared with the stored length, not the cached one: another
    // connection may have raised it since, and ours written over it would
    // hide that connection's longer objects from every search by monads.
    int current = 0;
    if (!getStoredLargestObjectLength(name, range_type, current)) {
      appendStepFailed(kMethod, "getting largest object length");
      transaction.abort();
      return false;
    }
    // An equal or larger stored length already covers the new object, so no UPDATE is needed. From
    // schema version 12 on, the read above has also refreshed the cached copy.
    if (current >= length) {
      transaction.commit();
      return true;
    }
  }
  // Older schemas have no column to update, so for them only the cached length changes.
  if (m_schema_version >= 12) {
    const std::string sql = "UPDATE object_types\nSET largest_object_length = " +
                            intToString(length) + "\n" +
                            "WHERE object_type_name = " + escapeStringForSQL(name);
    if (!m_pConn->execCommand(sql)) {
      queryFailed(kMethod, sql);
      transaction.abort();
      return false;
    }
  }
  if (!commitOwnTransaction(kMethod, transaction)) return false;
  // The cached length follows once the commit step has succeeded, so a failed write leaves it
  // alone. A type that is not cached is not added here.
  auto cached = m_ObjectTypeCache.find(name);
  if (cached != m_ObjectTypeCache.end()) cached->second.largest_object_length = length;
  return true;
}
