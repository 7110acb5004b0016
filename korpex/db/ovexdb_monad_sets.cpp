// Stored monad sets: named sets of monads kept apart from any object, in
// monad_sets (id, lower-cased name) and monad_sets_monads (one row per
// range). Also the insertion of monad ranges as objects of object types.
#include "korpex_exception.h"
#include "monads.h"
#include "ovex_connection.h"
#include "ovexdb.h"
#include "own_transaction.h"
#include "string_func.h"

// Stores, finds, lists and drops named monad sets, and fills a range of monads with objects. A set
// is one row with its id and lower-cased name plus one row per range under that id, so lookups
// lower-case the name too and reach the ranges through the id. insertMonadRange calls insertMonads
// for each object type; that calls insertRangeObject for each object and then widens min_m and
// max_m. The writes run inside an OwnTransaction, so the rows of one call belong together.
bool OvexDB::createMonadSet(const std::string& monad_set_name, int first_monad,
                            int last_monad) {
  SetOfMonads monads;
  monads.addMSE(MonadSetElement(first_monad, last_monad));  // throws when last < first
  return createMonadSet(monad_set_name, monads);
}

// With id 12, the set {1-3, 7-9} gives one row in monad_sets and the range rows (12, 1, 3) and
// (12, 7, 9). An empty set stores its name alone. The name is not looked up first and the table
// does not make it unique, so a caller who needs that asks monadSetExists beforehand.
bool OvexDB::createMonadSet(const std::string& monad_set_name, const SetOfMonads& monads) {
  static const char* const kMethod = "OvexDB::createMonadSet";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  int id = 0;
  if (!getNextOtherID(id)) {
    appendStepFailed(kMethod, "getNextOtherID");
    transaction.abort();
    return false;
  }
  const std::string id_text = intToString(id);
  std::vector<std::string> commands;
  // No quotes are written around the name, so escapeStringForSQL has to supply them.
  commands.push_back("INSERT INTO monad_sets (monad_set_id, monad_set_name) VALUES (" + id_text +
                     "," + escapeStringForSQL(lowerCased(monad_set_name)) + ")");
  SOMConstIterator ranges = monads.constIterator();
  while (ranges.hasNext()) {
    const MonadSetElement& range = ranges.next();
    commands.push_back("INSERT INTO monad_sets_monads (monad_set_id, mse_first, mse_last) VALUES (" +
                       id_text + "," + monadToString(range.first()) + ", " +
                       monadToString(range.last()) + ")");
  }
  if (!execCommands(kMethod, commands)) {
    transaction.abort();
    return false;
  }
  m_pConn->finalize();
  return commitOwnTransaction(kMethod, transaction);
}

// The return value says whether the lookup worked, exists whether the set is there. An unknown
// name is a success that leaves monads empty.
bool OvexDB::monadSetExists(const std::string& monad_set_name, bool& exists,
                            SetOfMonads& monads) {
  static const char* const kMethod = "OvexDB::monadSetExists";
  if (!m_pConn) return false;
  monads.clear();
  const std::string find = "SELECT monad_set_id FROM monad_sets WHERE monad_set_name = " +
                           escapeStringForSQL(lowerCased(monad_set_name));
  if (!m_pConn->execSelect(find)) return queryFailed(kMethod, find);
  if (!m_pConn->hasRow()) {
    exists = false;
    m_pConn->finalize();
    return true;
  }
  exists = true;
  try {
    int id = 0;
    if (!m_pConn->accessTuple(0, id)) return accessTupleFailed(kMethod);
    // The id is copied out by now, and the first select is closed before the second one uses the
    // same connection.
    m_pConn->finalize();
    const std::string read =
        "SELECT mse_first, mse_last FROM monad_sets_monads WHERE monad_set_id = " +
        intToString(id);
    if (!m_pConn->execSelect(read)) return queryFailed(kMethod, read);
    bool more = m_pConn->hasRow();
    while (more) {
      int first = 0;
      int last = 0;
      if (!m_pConn->accessTuple(0, first) || !m_pConn->accessTuple(1, last)) {
        return accessTupleFailed(kMethod);
      }
      // The rows come without ORDER BY, so this relies on add taking ranges in any order.
      monads.add(first, last);
      if (!m_pConn->getNextTuple(more)) return getNextTupleFailed(kMethod);
    }
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(kMethod);
  }
  m_pConn->finalize();
  return true;
}

// Names come back in lower case, as createMonadSet stored them, and in no fixed order.
bool OvexDB::selectMonadSets(std::list<std::string>& names) {
  if (!m_pConn) return false;
  names.clear();
  return selectStrings("OvexDB::selectMonadSets", "SELECT monad_set_name FROM monad_sets",
                       names);
}

bool OvexDB::dropMonadSet(const std::string& monad_set_name) {
  static const char* const kMethod = "OvexDB::dropMonadSet";
  if (!m_pConn) return false;
  const std::string find = "SELECT monad_set_id FROM monad_sets WHERE monad_set_name = " +
                           escapeStringForSQL(lowerCased(monad_set_name));
  int id = 0;
  bool found = false;
  if (!selectOptionalValue(kMethod, find, id, found)) return false;
  // Dropping a set that does not exist counts as success.
  if (!found) return true;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  const std::string id_text = intToString(id);
  // The ranges need a DELETE of their own, since the schema declares no foreign key that would
  // remove them along with the name.
  const std::vector<std::string> commands = {
      "DELETE\nFROM monad_sets_monads\nWHERE monad_set_id = " + id_text,
      "DELETE\nFROM monad_sets\nWHERE monad_set_id = " + id_text};
  return execCommandsAndCommit(kMethod, commands, transaction);
}

// ---- Monad ranges as objects -------------------------------------------------------

bool OvexDB::insertMonadRange(int first_monad, int last_monad) {
  static const char* const kMethod = "OvexDB::insertMonadRange";
  if (!m_pConn) return false;
  if (last_monad < first_monad) {
    appendStepFailed(kMethod, "last monad given was smaller than first");
    return false;
  }
  std::list<std::string> object_types;
  if (!getObjectTypes(object_types)) {
    appendStepFailed(kMethod, "Could not get object types");
    return false;
  }
  // Every object type gets the range, or none does.
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  try {
    for (const std::string& object_type_name : object_types) {
      if (!insertMonads(object_type_name, first_monad, last_monad)) {
        transaction.abort();
        return false;
      }
    }
  } catch (...) {
    // A stored default that cannot be read (a reversed range) ends
    // the insertion by a throw; the rollback must not leave cache entries.
    transaction.abort();
    throw;
  }
  return commitOwnTransaction(kMethod, transaction);
}

bool OvexDB::insertMonads(const std::string& object_type_name, int first_monad,
                          int last_monad) {
  static const char* const kMethod = "OvexDB::insertMonads";
  if (!m_pConn) return false;
  if (last_monad < first_monad) {
    appendStepFailed(kMethod, "last monad given was smaller than first");
    return false;
  }
  const std::string name = lowerCased(object_type_name);
  eObjectRangeType range_type;
  bool exists = false;
  int object_type_id = 0;
  eMonadUniquenessType uniqueness_type;
  if (!getOTObjectRangeType(name, range_type) ||
      !objectTypeExists(name, exists, object_type_id, range_type, uniqueness_type)) {
    appendStepFailed(kMethod, "getting range type of object type " + object_type_name);
    return false;
  }
  std::list<FeatureInfo> features;
  if (!getFeaturesForObjectType(object_type_id, features)) {
    appendStepFailed(kMethod, "getting the features of object type " + object_type_name);
    return false;
  }
  // The range is stored as objects of the type, each carrying its features'
  // defaults: one object over the whole range, or one per monad where the
  // type's objects are single monads.
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  bool ok = true;
  try {
    // For 5 to 7, a type with single-monad objects gets three objects, at 5, 6 and 7; another type
    // gets one object from 5 to 7.
    if (range_type == kWithSingleMonadObjects) {
      // The end test sits in the body, before the increment, so monad never passes last_monad and
      // cannot overflow even if that is the largest int. A failed insertion ends the loop through
      // ok.
      for (int monad = first_monad; ok; ++monad) {
        ok = insertRangeObject(name, object_type_id, range_type, features, monad, monad);
        if (monad == last_monad) break;
      }
    } else {
      ok = insertRangeObject(name, object_type_id, range_type, features, first_monad,
                             last_monad);
    }
  } catch (...) {
    transaction.abort();
    throw;
  }
  // Both ends count: 5 to 7 has length 7 - 5 + 1 = 3.
  const int length = range_type == kWithSingleMonadObjects ? 1 : last_monad - first_monad + 1;
  if (ok && !setLargestObjectLength(name, length, range_type, false)) {
    appendStepFailed(kMethod, "setting largest object length");
    ok = false;
  }
  // The new objects may lie outside the stored bounds, and getAll_m_1 would then miss them.
  // Passing false means the bounds can only widen.
  if (ok && !(setMin_m(first_monad, false) && setMax_m(last_monad, false))) {
    appendStepFailed(kMethod, "updating min_m and max_m");
    ok = false;
  }
  if (!ok) {
    transaction.abort();
    return false;
  }
  return commitOwnTransaction(kMethod, transaction);
}

// columns and values grow side by side, so each addition to one needs its partner at the same
// place in the other. With id 1001 and the range 5 to 7, a single-range type starts with
// "object_id_d, first_monad, last_monad" and "1001, 5, 7". Errors carry the name of the caller,
// insertMonads.
bool OvexDB::insertRangeObject(const std::string& object_type_name, int object_type_id,
                               eObjectRangeType range_type,
                               const std::list<FeatureInfo>& features, int first_monad,
                               int last_monad) {
  static const char* const kMethod = "OvexDB::insertMonads";
  int id_d = 0;
  if (!getNextObjectID_D(id_d)) {
    appendStepFailed(kMethod, "getNextObjectID_D");
    return false;
  }
  std::string columns = "object_id_d, first_monad";
  std::string values = intToString(id_d) + ", " + monadToString(first_monad);
  if (range_type != kWithSingleMonadObjects) {
    columns += ", last_monad";
    values += ", " + monadToString(last_monad);
  }
  // Only this range type gets a monads value, the whole set as compact text beside its first and
  // last monad.
  if (range_type == kWithMultipleRangeObjects) {
    SetOfMonads monads;
    monads.add(first_monad, last_monad);
    columns += ", monads";
    values += ", " + escapeStringForSQL(monads.toCompactString());
  }
  try {
    for (const FeatureInfo& feature : features) {
      // Computed features have no column; getFeatureColumnDefinition writes none for them.
      if (feature.isComputed()) continue;
      const std::string column = encodeFeatureName(feature.getName());
      const int basic_type = featureTypeIdBasicType(feature.getType());
      columns += ", " + column;
      if (basic_type == FEATURE_TYPE_ENUM) {
        // An enumeration default is stored as the constant's name.
        bool const_exists = false;
        int value = 0;
        bool is_default = false;
        // Enumeration columns are INT, so the constant's number is stored. A default that names no
        // constant of the enumeration fails the insertion.
        if (!enumConstExists(feature.getDefaultValue(), feature.getType(), const_exists, value,
                             is_default) ||
            !const_exists) {
          appendStepFailed(kMethod, "finding the default of feature " + feature.getName());
          return false;
        }
        values += ", " + intToString(value);
      } else {
        values += ", " + featureValue2SQLString(object_type_name, object_type_id, true, feature);
      }
      // Such a feature fills a second column with the first monad of the same default, so the text
      // has to be parsed here.
      if (basic_type == FEATURE_TYPE_SET_OF_MONADS) {
        SetOfMonads monads;
        monads.fromString(feature.getDefaultValue());
        columns += ", first_monad_" + column;
        values += ", " + monadToString(monads.first());
      }
    }
  } catch (const OvexDBDBError& e) {
    // Exceptions of other kinds pass on to insertMonads, which aborts its transaction and throws
    // them again.
    appendLocalError(std::string(kMethod) + ": " + e.what() + "\n");
    return false;
  }
  const std::string sql = "INSERT INTO " + objectsTableName(object_type_name, true) + " (" +
                          columns + ")\nVALUES (" + values + ")";
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  return true;
}
