// String sets: a string feature declared FROM SET keeps each distinct text
// once, in a table of its own (id_d, string_value), and the objects table
// holds only the text's id_d. The string-set cache mirrors those tables.
//
// Table name: lower-cased object type, "_", the encoded feature name
// ("vex_" + lower-cased feature), "_set"; its index adds "_i".
#include "korpex_exception.h"
#include "ovex_connection.h"
#include "ovexdb.h"
#include "string_func.h"
#include "string_set_cache.h"

namespace {

// The logical (unshortened) name, for the operations that take the plain
// feature name.
std::string logicalSetTableName(const std::string& object_type_name,
                                const std::string& feature_name) {
  // Object type "Word" with feature "Lemma" gives "word_vex_lemma_set". Pass the plain feature
  // name: an already encoded one would get the prefix twice.
  return lowerCased(object_type_name) + "_" + OvexDB::encodeFeatureName(feature_name) + "_set";
}

}  // namespace

// ---- The cache -------------------------------------------------------------------

void OvexDB::addStringToStringSetCache(int object_type_id,
                                       const std::string& encoded_feature_name, int id_d,
                                       const std::string& text) {
  // Entries are keyed by object type id and encoded feature name, so a plain name here would not
  // meet the entries that the loading code fills.
  m_pStringSetCache->add(object_type_id, encoded_feature_name, id_d, text);
}

bool OvexDB::getStringFromStringSetCache(int object_type_id,
                                         const std::string& encoded_feature_name, int id_d,
                                         std::string& text) {
  return m_pStringSetCache->getString(object_type_id, encoded_feature_name, id_d, text);
}

// False means only that the cache has no answer; getID_DFromStringSet then asks the table.
bool OvexDB::getID_DFromStringSetCache(int object_type_id,
                                       const std::string& encoded_feature_name,
                                       const std::string& text, int& id_d) {
  return m_pStringSetCache->getID_D(object_type_id, encoded_feature_name, text, id_d);
}

// Reports what the cache holds and loads nothing, so for the full set of ids
// loadStringSetIntoCache must have run first.
bool OvexDB::getID_DsFromStringSetCache(const std::string&, int object_type_id,
                                        const std::string& encoded_feature_name,
                                        SetOfMonads& id_ds) {
  m_pStringSetCache->getEntry(object_type_id, encoded_feature_name)->getID_Ds(id_ds);
  return true;
}

// Reads the whole table once and marks the entry complete. Takes the plain feature name and
// encodes it for the cache key.
bool OvexDB::loadStringSetIntoCache(const std::string& object_type_name, int object_type_id,
                                    const std::string& feature_name) {
  static const char* const kMethod = "OvexDB::loadStringSetIntoCache";
  if (!m_pConn) return false;
  StringSetCacheEntry* entry =
      m_pStringSetCache->getEntry(object_type_id, encodeFeatureName(feature_name));
  // Single lookups also put pairs into the cache, so having some pairs proves nothing; only this
  // flag says that the table was read to its end.
  if (entry->isComplete()) return true;
  const std::string sql =
      "SELECT id_d, string_value FROM " +
      shortenIdentifier(logicalSetTableName(object_type_name, feature_name), true);
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  try {
    // An empty table skips the loop and still ends up complete, so it is not queried again.
    bool more = m_pConn->hasRow();
    while (more) {
      int id_d = 0;
      std::string text;
      if (!m_pConn->accessTuple(0, id_d) || !m_pConn->accessTuple(1, text)) {
        return accessTupleFailed(kMethod);
      }
      entry->addPair(id_d, text);
      if (!m_pConn->getNextTuple(more)) return getNextTupleFailed(kMethod);
    }
  } catch (const OvexNULLValueException&) {
    // Both columns are declared NOT NULL, so a NULL here is treated as a failure rather than as an
    // empty text.
    return nullValueFailed(kMethod);
  }
  m_pConn->finalize();
  // Set last: a load that stops halfway leaves the flag unset, and the next call reads the table
  // again.
  entry->setComplete(true);
  return true;
}

// ---- Ids of texts --------------------------------------------------------------------

bool OvexDB::getID_DFromStringSet(const std::string& object_type_name, int object_type_id,
                                  const std::string& encoded_feature_name,
                                  const std::string&, const std::string& text,
                                  bool bCreateIfMissing, std::string& id_d_text) {
  static const char* const kMethod = "OvexDB::getID_DFromStringSet";
  int id_d = 0;
  // The cache is tried before the connection is checked, so a known text is answered without any
  // SQL. The feature name arrives encoded here, unlike in loadStringSetIntoCache.
  if (getID_DFromStringSetCache(object_type_id, encoded_feature_name, text, id_d)) {
    id_d_text = integerToString(id_d);
    return true;
  }
  if (!m_pConn) return false;
  // The literal is made here from the raw text, so that no caller's text can
  // reach SQL without the backend's escaping.
  const std::string literal = escapeStringForSQL(text);
  const std::string name = object_type_name + "_" + encoded_feature_name + "_set";
  const std::string sql = "SELECT id_d FROM " + shortenIdentifier(name, false) +
                          " WHERE string_value = " + getBinaryAttribute() + literal;
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  if (m_pConn->hasRow()) {
    try {
      if (!m_pConn->accessTuple(0, id_d_text)) return accessTupleFailed(kMethod);
    } catch (const OvexNULLValueException&) {
      return nullValueFailed(kMethod);
    }
    m_pConn->finalize();
    // Remembered so that the next request for this text stops at the cache.
    addStringToStringSetCache(object_type_id, encoded_feature_name, stringToInt(id_d_text),
                              text);
    return true;
  }
  // The SELECT is finished before the insert path below issues its own statements on the same
  // connection.
  m_pConn->finalize();
  // The missing text is not cached: a cached 0 would be returned to a later call with
  // bCreateIfMissing set, and the text would never be stored.
  if (!bCreateIfMissing) {
    id_d_text = "0";  // NIL: matches no stored object
    return true;
  }
  // The escaped literal goes to the table, while the raw text goes to the cache below, because
  // cache lookups compare raw text.
  if (!addStringToStringSetTable(object_type_name, encoded_feature_name, literal, id_d)) {
    appendStepFailed(kMethod, "Adding string to StringSet table " + name);
    return false;
  }
  id_d_text = integerToString(id_d);
  // Cached only after the INSERT succeeded, so a failed insert leaves no id in the cache that the
  // table lacks.
  addStringToStringSetCache(object_type_id, encoded_feature_name, id_d, text);
  return true;
}

// Expects text already escaped for SQL, and does not check whether the text is there: string_value
// is not declared unique, so the caller must look first to keep one id per text. The cache is left
// to the caller as well.
bool OvexDB::addStringToStringSetTable(const std::string& object_type_name,
                                       const std::string& encoded_feature_name,
                                       const std::string& escaped_text, int& id_d) {
  static const char* const kMethod = "OvexDB::addStringToStringSetTable";
  if (!m_pConn) return false;
  const std::string name = object_type_name + "_" + encoded_feature_name + "_set";
  // The id is drawn before the INSERT, so id_d may have changed even when the answer is false.
  if (!getNextOtherID(id_d)) {
    appendStepFailed(kMethod, "getting id_d for string in set.");
    return false;
  }
  // The values go by position and must follow the column order of createStringSetTable. Id 1007
  // with the literal 'abc' gives VALUES(1007,'abc').
  const std::string sql = "INSERT INTO " + shortenIdentifier(name, true) + " VALUES(" +
                          idDToString(id_d) + "," + escaped_text + ")";
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  return true;
}

// ---- Tables and indices ----------------------------------------------------------------

bool OvexDB::createStringSetTable(const std::string& object_type_name,
                                  const std::string& feature_name) {
  static const char* const kMethod = "OvexDB::createStringSetTable";
  if (!m_pConn) return false;
  const std::string table =
      shortenIdentifier(logicalSetTableName(object_type_name, feature_name), false);
  // The column type of the text comes from the backend through getBLOBType; the id_d is the
  // primary key, so one id cannot name two texts.
  const std::string sql = "CREATE TABLE " + table + " (\n" +
                          "  id_d INTEGER PRIMARY KEY NOT NULL,\n" +
                          "  string_value " + getBLOBType() + " NOT NULL\n" + ")";
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  // Gets the plain names, since it builds the table name itself. The table exists by now, so a
  // false answer from here on does not mean that nothing was created.
  if (!createIndicesOnStringSetTable(object_type_name, feature_name)) {
    appendStepFailed(kMethod, "creating indices on " + table);
    return false;
  }
  return true;
}

// Issues only the DROP TABLE; removing the index by name is the separate job of
// dropIndicesOnStringSetTable.
bool OvexDB::dropStringSetTable(const std::string& object_type_name,
                                const std::string& feature_name) {
  static const char* const kMethod = "OvexDB::dropStringSetTable";
  if (!m_pConn) return false;
  const std::string sql =
      "DROP TABLE " +
      shortenIdentifier(logicalSetTableName(object_type_name, feature_name), false);
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  return true;
}

bool OvexDB::createIndicesOnStringSetTable(const std::string& object_type_name,
                                           const std::string& feature_name) {
  static const char* const kMethod = "OvexDB::createIndicesOnStringSetTable";
  if (!m_pConn) return false;
  // Table and index names are handed to createIndex unshortened, for example "word_vex_lemma_set"
  // and "word_vex_lemma_set_i". The index is on string_value, the column by which
  // getID_DFromStringSet searches.
  const std::string table = logicalSetTableName(object_type_name, feature_name);
  const std::list<std::pair<std::string, int>> columns = {{"string_value", 20}};
  if (!createIndex(table + "_i", table, columns)) {
    appendStepFailed(kMethod, "creating index on " + table);
    return false;
  }
  return true;
}

bool OvexDB::dropIndicesOnStringSetTable(const std::string& object_type_name,
                                         const std::string& feature_name) {
  if (!m_pConn) return false;
  const std::string table = logicalSetTableName(object_type_name, feature_name);
  // The name must be built exactly as in createIndicesOnStringSetTable, or the index would not be
  // found.
  dropIndex(table + "_i", table);
  return true;
}

bool OvexDB::getStringSetStrings(const std::string& object_type_name, int object_type_id,
                                 const std::string& feature_name, Table& result) {
  static const char* const kMethod = "OvexDB::getStringSetStrings";
  if (!m_pConn) return false;
  // Loading first makes the cache entry complete, so the strings can be taken from it without a
  // second query. An entry that is already complete costs no SQL.
  if (!loadStringSetIntoCache(object_type_name, object_type_id, feature_name)) {
    appendStepFailed(kMethod, "loading all strings into cache.");
    return false;
  }
  // The same key as in loadStringSetIntoCache, so this is the entry just filled.
  m_pStringSetCache->getEntry(object_type_id, encodeFeatureName(feature_name))
      ->getStrings(result);
  return true;
}
