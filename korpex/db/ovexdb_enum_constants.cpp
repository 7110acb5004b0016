// Enumeration constants: create, find, change, drop and list them, keeping
// the enumeration-constant cache in step with enumeration_constants. Every
// enumeration id received is first reduced to bits 16 to 30, so a feature
// type id may stand for its enumeration.
#include "enum_const_cache.h"
#include "korpex_exception.h"
#include "ovex_connection.h"
#include "ovexdb.h"
#include "own_transaction.h"
#include "string_func.h"

namespace {

// The is_default column holds the letters 'Y' and 'N'. setDefaultEnumConst and getDefault write
// and compare the same letters, so the three must agree.
std::string yesNo(bool flag) { return flag ? "Y" : "N"; }

}  // namespace

// Reduces the id itself, so callers may pass an enumeration id or a feature type id. The result is
// the cache's own answer: CreateEnumConst and cacheFoundEnumConst hand it on as theirs, so a
// refusal by the cache fails the call although the row is in the table. readEnumConstants ignores
// it.
bool OvexDB::addEnumConstToCache(int enum_id, const std::string& enum_name,
                                 const std::string& const_name, int value,
                                 bool is_default) {
  return m_pEnumConstCache->addEnumConst(featureTypeIdEnumId(enum_id), enum_name,
                                         EnumConstInfo(const_name, value, is_default));
}

// " BINARY " between "=" and the literal on MySQL, so that names compare
// exactly there too.
std::string OvexDB::constNameLiteral(const std::string& const_name) {
  // Meant for comparisons in WHERE clauses; the INSERT in CreateEnumConst stores a name and uses
  // the plain escaped literal instead.
  return getBinaryAttribute() + escapeStringForSQL(const_name);
}

// Works in three steps: look the value up, insert the row, then add the cache entry. A true result
// means that both the table and the cache took the constant.
bool OvexDB::CreateEnumConst(int enum_id, const std::string& enum_name,
                             const EnumConstInfo& ec) {
  static const char* const kMethod = "OvexDB::CreateEnumConst";
  if (!m_pConn) return false;
  enum_id = featureTypeIdEnumId(enum_id);
  // Two constants of one value would leave one of them unreachable by value;
  // refuse before anything is written.
  bool taken = false;
  std::string holder;
  bool holder_is_default = false;
  // The int first argument picks the lookup by value. For an enumeration made by createEnum the
  // cache is marked complete, so a free value is recognised here without a query.
  if (!enumConstExists(ec.getValue(), enum_id, taken, holder, holder_is_default)) {
    appendStepFailed(kMethod, "checking whether the value was taken");
    return false;
  }
  if (taken) {
    appendLocalError(std::string(kMethod) + ": " + "enumeration constant " + holder +
                     " already has the value " + intToString(ec.getValue()) + ".\n");
    return false;
  }
  const std::string sql = "INSERT INTO enumeration_constants (\n"
                          "    enum_id,\n"
                          "    enum_value_name,\n"
                          "    value,\n"
                          "    is_default\n"
                          ")\n"
                          "VALUES (\n"
                          "    " + intToString(enum_id) + ", " +
                          escapeStringForSQL(ec.getName()) + ", " + intToString(ec.getValue()) +
                          ", '" + yesNo(ec.getIsDefault()) + "'\n" + ")";
  // The cache is touched only after the INSERT went through; the other way round, a failed INSERT
  // would leave a constant that lookups find and the table lacks.
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  return addEnumConstToCache(enum_id, enum_name, ec.getName(), ec.getValue(),
                             ec.getIsDefault());
}

// After a constant was found in the table: the enumeration's name for the
// cache, then the cache entry itself.
bool OvexDB::cacheFoundEnumConst(const std::string& method, int enum_id,
                                 const std::string& const_name, int value,
                                 bool is_default) {
  // A cache entry carries the enumeration's name as well as its id, because
  // getEnumConstNameFromValue searches by name. The lookups by id know only the id, hence this
  // extra step.
  bool enum_exists = false;
  std::string enum_name;
  if (!enumExists(enum_id, enum_exists, enum_name)) {
    appendStepFailed(method, "Getting name of enum using enumExists");
    return false;
  }
  // A constant whose enumeration has no row in enumerations is treated as an error, so the whole
  // lookup fails even though the constant itself was found.
  if (!enum_exists) {
    appendLocalError(method + ": " + "Enum with id_d " + idDToString(enum_id) +
                     " did not exist.\n");
    return false;
  }
  return addEnumConstToCache(enum_id, enum_name, const_name, value, is_default);
}

// Looks in the cache first, then in the table, and caches what the table yields. The return value
// says whether the lookup worked, exists whether the constant is there, so test them in that
// order. A cache miss goes to the table even for a complete enumeration, unlike in the lookup by
// value.
bool OvexDB::enumConstExists(const std::string& const_name, int enum_id, bool& exists,
                             int& value, bool& is_default) {
  static const char* const kMethod = "OvexDB::enumConstExists";
  if (!m_pConn) return false;
  enum_id = featureTypeIdEnumId(enum_id);
  exists = false;
  if (const EnumConstInfo* cached = m_pEnumConstCache->findByName(enum_id, const_name)) {
    value = cached->getValue();
    is_default = cached->getIsDefault();
    exists = true;
    return true;
  }
  // The name is selected although it is the search key, because the loop below compares it again
  // in C++.
  const std::string sql = "SELECT enum_value_name, value, is_default\n"
                          "FROM enumeration_constants\n"
                          "WHERE enum_id = " + intToString(enum_id) +
                          " AND enum_value_name = " + constNameLiteral(const_name) + "\n";
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  bool found = false;
  try {
    bool more = m_pConn->hasRow();
    // Stops at the exact match, so value and is_default keep that row's contents. If a backend
    // answers a search for "noun" with "Noun" and "noun", the first row is read and passed over
    // and the second ends the loop. When no row matches, value and is_default may hold a
    // passed-over row's data; they mean something only if exists is true.
    while (more && !found) {
      std::string name;
      if (!m_pConn->accessTuple(0, name) || !m_pConn->accessTuple(1, value) ||
          !m_pConn->accessTuple(2, is_default)) {
        return accessTupleFailed(kMethod);
      }
      // Some backends compare names without regard to case; we do not.
      found = (name == const_name);
      if (!m_pConn->getNextTuple(more)) return getNextTupleFailed(kMethod);
    }
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(kMethod);
  }
  // Ends this SELECT before cacheFoundEnumConst, which may need a query of its own to get the
  // enumeration's name.
  m_pConn->finalize();
  if (!found) return true;
  exists = true;
  return cacheFoundEnumConst(kMethod, enum_id, const_name, value, is_default);
}

// The counterpart of the lookup by name, with the same contract: false is a failure, while a value
// nobody holds gives true with exists left false. CreateEnumConst relies on that difference to
// tell a free value from a failed check.
bool OvexDB::enumConstExists(int value, int enum_id, bool& exists, std::string& const_name,
                             bool& is_default) {
  static const char* const kMethod = "OvexDB::enumConstExists";
  if (!m_pConn) return false;
  enum_id = featureTypeIdEnumId(enum_id);
  exists = false;
  if (const EnumConstInfo* cached = m_pEnumConstCache->findByValue(enum_id, value)) {
    const_name = cached->getName();
    is_default = cached->getIsDefault();
    exists = true;
    return true;
  }
  // A complete cache entry holds all constants of the enumeration, so a miss above already proves
  // that the value is unused, and exists is still false.
  if (m_pEnumConstCache->isComplete(enum_id)) return true;
  const std::string sql = "SELECT enum_value_name, is_default\n"
                          "FROM enumeration_constants\n"
                          "WHERE enum_id = " + intToString(enum_id) +
                          " AND value = " + intToString(value) + "\n";
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  // No row is an ordinary answer here, not an error, so no message is added.
  if (!m_pConn->hasRow()) {
    m_pConn->finalize();
    return true;
  }
  try {
    if (!m_pConn->accessTuple(0, const_name) || !m_pConn->accessTuple(1, is_default)) {
      return accessTupleFailed(kMethod);
    }
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(kMethod);
  }
  exists = true;
  m_pConn->finalize();
  return cacheFoundEnumConst(kMethod, enum_id, const_name, value, is_default);
}

// Here a missing enumeration or constant is an error with a message, where enumConstExists would
// report it through exists. Use it when the value is expected to be there.
bool OvexDB::getEnumConstNameFromValue(int value, const std::string& enum_name,
                                       std::string& const_name) {
  static const char* const kMethod = "OvexDB::getEnumConstNameFromValue";
  if (!m_pConn) return false;
  // This cache search goes by enumeration name, so a hit saves the lookup of the id too.
  if (const EnumConstInfo* cached = m_pEnumConstCache->findByEnumNameAndValue(enum_name, value)) {
    const_name = cached->getName();
    return true;
  }
  bool enum_exists = false;
  int enum_id = 0;
  if (!enumExists(enum_name, enum_exists, enum_id)) {
    appendLocalError(std::string(kMethod) + ": " + "enumExists returned with DB error." + "\n");
    return false;
  }
  if (!enum_exists) {
    appendLocalError(std::string(kMethod) + ": " + "enumeration did not exist" + "\n");
    return false;
  }
  const std::string sql = "SELECT enum_value_name, is_default\n"
                          "FROM enumeration_constants\n"
                          "WHERE enum_id = " + intToString(enum_id) +
                          " AND value = " + intToString(value) + "\n";
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  if (!m_pConn->hasRow()) {
    m_pConn->finalize();
    appendLocalError(std::string(kMethod) + ": " + "enumeration constant with value " +
                     intToString(value) + " did not exist" + "\n");
    return false;
  }
  // The caller never sees is_default; it is read so that the new cache entry is complete and can
  // later answer enumConstExists.
  bool is_default = false;
  try {
    if (!m_pConn->accessTuple(0, const_name) || !m_pConn->accessTuple(1, is_default)) {
      return accessTupleFailed(kMethod);
    }
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(kMethod);
  }
  m_pConn->finalize();
  return addEnumConstToCache(enum_id, enum_name, const_name, value, is_default);
}

// Name and value must both be those of the stored row, since the DELETE matches on both, while the
// cache entry is removed by name alone.
bool OvexDB::dropEnumConst(int enum_id, const std::string& const_name, int value) {
  static const char* const kMethod = "OvexDB::dropEnumConst";
  if (!m_pConn) return false;
  enum_id = featureTypeIdEnumId(enum_id);
  const std::string sql = "DELETE\nFROM enumeration_constants\nWHERE enum_id = " +
                          intToString(enum_id) + " AND enum_value_name = " +
                          constNameLiteral(const_name) + " AND value = " + intToString(value);
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  m_pEnumConstCache->dropEnumConst(enum_id, const_name);
  return true;
}

// Unlike CreateEnumConst, this does not refuse a value already taken, or swaps could not work.
// With A = 1 and B = 2, setting A to 2 leaves two rows with value 2 for a moment; the second
// update then picks B by its name as well as by the old value 2 and leaves A alone.
bool OvexDB::updateEnumConst(const std::string& const_name, int enum_id, int old_value,
                             int new_value) {
  static const char* const kMethod = "OvexDB::updateEnumConst";
  if (!m_pConn) return false;
  enum_id = featureTypeIdEnumId(enum_id);
  const std::string sql = "UPDATE enumeration_constants\nSET value = " + intToString(new_value) +
                          "\n" + "WHERE enum_id = " + intToString(enum_id) + "\n" +
                          "      AND enum_value_name = " + constNameLiteral(const_name) + "\n" +
                          "      AND value = " + intToString(old_value);
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  // Another constant may hold the new value for a moment (UPDATE ENUMERATION
  // swapping two values runs one update after the other). The cache cannot
  // hold two constants under one value, so it forgets the enumeration and
  // reloads it from the table on the next lookup.
  if (!m_pEnumConstCache->updateEnumConst(enum_id, const_name, new_value)) {
    m_pEnumConstCache->dropEnum(enum_id);
  }
  return true;
}

bool OvexDB::setDefaultEnumConst(int enum_id, const std::string& const_name) {
  static const char* const kMethod = "OvexDB::setDefaultEnumConst";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  enum_id = featureTypeIdEnumId(enum_id);
  const std::string id_text = intToString(enum_id);
  // The order matters: the first command clears the flag on every constant of the enumeration, the
  // second sets it on the chosen one. Reversed, no default would remain. Both run in one
  // transaction, so that a failure between them cannot leave the enumeration without its default.
  const std::vector<std::string> commands = {
      "UPDATE enumeration_constants\nSET is_default = 'N'\nWHERE enum_id = " + id_text,
      "UPDATE enumeration_constants\nSET is_default = 'Y'\nWHERE enum_id = " + id_text + "\n" +
          "      AND enum_value_name = " + constNameLiteral(const_name)};
  // The cached default moves only once both commands and the commit have succeeded.
  if (!execCommandsAndCommit(kMethod, commands, transaction)) return false;
  m_pEnumConstCache->setDefault(enum_id, const_name);
  return true;
}

// Shared by the listing and the cache loading. Callers check m_pConn first, as it is used here
// unchecked. Messages about the enumeration itself carry short_name, those about the query carry
// method. Rows are appended to constants without clearing it, and a failure midway leaves the rows
// read so far in the list.
bool OvexDB::readEnumConstants(const std::string& method, const std::string& short_name,
                               int enum_id, const std::string& order_clause,
                               std::list<EnumConstInfo>* constants) {
  enum_id = featureTypeIdEnumId(enum_id);
  bool enum_exists = false;
  std::string enum_name;
  if (!enumExists(enum_id, enum_exists, enum_name)) {
    appendStepFailed(short_name, "Getting enumeration name.");
    return false;
  }
  if (!enum_exists) {
    appendLocalError(short_name + ": " + "Enum did not exist." + "\n");
    return false;
  }
  // order_clause follows the id directly, so a non-empty one must begin with white space: for id
  // 65536, "ORDER BY" without its leading newline would run into the number as "65536ORDER BY".
  const std::string sql = "SELECT enum_value_name, value, is_default\n"
                          "FROM enumeration_constants\n"
                          "WHERE enum_id = " + intToString(enum_id) + order_clause;
  if (!m_pConn->execSelect(sql)) return queryFailed(method, sql);
  try {
    bool more = m_pConn->hasRow();
    while (more) {
      std::string name;
      int value = 0;
      bool is_default = false;
      if (!m_pConn->accessTuple(0, name) || !m_pConn->accessTuple(1, value) ||
          !m_pConn->accessTuple(2, is_default)) {
        return accessTupleFailed(method);
      }
      // constants is null when only the cache is to be filled.
      if (constants) constants->push_back(EnumConstInfo(name, value, is_default));
      // Constants cached already stay as they are.
      addEnumConstToCache(enum_id, enum_name, name, value, is_default);
      if (!m_pConn->getNextTuple(more)) return getNextTupleFailed(method);
    }
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(method);
  }
  m_pConn->finalize();
  return true;
}

// Sorted by name. As a side effect the constants also land in the cache.
bool OvexDB::getEnumConstants(int enum_id, std::list<EnumConstInfo>& constants) {
  if (!m_pConn) return false;
  return readEnumConstants("OvexDB::getEnumConstants", "getEnumConstants", enum_id,
                           "\nORDER BY enum_value_name", &constants);
}

// Needs no ORDER BY, since the rows go to the cache and to no list.
bool OvexDB::loadEnumConstantsIntoCache(int enum_id) {
  if (!m_pConn) return false;
  return readEnumConstants("OvexDB::loadEnumConstantsIntoCache", "loadEnumConstantsIntoCache",
                           enum_id, "", nullptr);
}
