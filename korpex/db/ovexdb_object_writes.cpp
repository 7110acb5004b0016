// Writing single objects and groups of objects of one object type: create,
// update, delete by id_d, delete by monads. The three writes that change
// monads keep min_m, max_m and the type's largest object length in step with
// the objects table, inside a transaction of their own when none is open (a
// delete by id_d may leave min_m and max_m wider, for the last delete of its
// statement to recompute); an update is one such unit too, with the strings
// it adds to string sets.
#include <iostream>
#include <list>
#include <sstream>
#include <string>

#include "korpex_exception.h"
#include "monads.h"
#include "ovex_connection.h"
#include "ovexdb.h"
#include "own_transaction.h"
#include "string_func.h"
#include "whole_text.h"

namespace {

bool isSetOfMonadsFeature(const FeatureInfo& feature) {
  return featureTypeIdBasicType(feature.getRetrievedType()) == FEATURE_TYPE_SET_OF_MONADS;
}

// The first monad of a set-of-monads value given in its text form; the
// empty set gives MAX_MONAD.
std::string firstMonadOfValue(const FeatureInfo& feature) {
  SetOfMonads som;
  som.fromString(feature.getDefaultValue());
  return monadToString(som.first());
}

}  // namespace

bool OvexDB::createObject(int id_d, const std::string& object_type_name, int object_type_id,
                          const SetOfMonads& monads, eObjectRangeType range_type,
                          const std::list<FeatureInfo>& features) {
  static const char* const kMethod = "OvexDB::createObject";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  const std::string ot = lowerCased(object_type_name);

  std::ostringstream sql;
  std::string text;
  try {
    sql << "INSERT INTO " << objectsTableName(ot, true) << " " << "(object_id_d, first_monad";
    if (range_type != kWithSingleMonadObjects) sql << ",last_monad";
    if (range_type == kWithMultipleRangeObjects) sql << ",monads";
    for (const FeatureInfo& feature : features) {
      if (feature.isComputed()) continue;
      const std::string column = encodeFeatureName(feature.getRetrievedFeatureName());
      sql << "," << column;
      if (isSetOfMonadsFeature(feature)) sql << ",first_monad_" << column;
    }
    sql << ")\n" << "VALUES ( " << integerToString(id_d) << "," << monadToString(monads.first());
    if (range_type != kWithSingleMonadObjects) sql << "," << monadToString(monads.last());
    if (range_type == kWithMultipleRangeObjects) {
      sql << "," << escapeStringForSQL(monads.toCompactString());
    }
    for (const FeatureInfo& feature : features) {
      if (feature.isComputed()) continue;
      sql << "," << featureValue2SQLString(ot, object_type_id, true, feature);
      if (isSetOfMonadsFeature(feature)) sql << "," << firstMonadOfValue(feature);
    }
    sql << ")\n";
    text = wholeText(sql);
  } catch (const OvexDBDBError& e) {
    appendStepFailed(kMethod, e.what());
    transaction.abort();
    return false;
  } catch (...) {
    // Strings may have gone into a string set already.
    transaction.abort();
    throw;
  }

  if (!m_pConn->execCommand(text)) {
    queryFailed(kMethod, text);
    transaction.abort();
    return false;
  }
  if (!setMin_m(monads.first(), false)) {
    appendStepFailed(kMethod, "Setting min_m");
    transaction.abort();
    return false;
  }
  if (!setMax_m(monads.last(), false)) {
    appendStepFailed(kMethod, "Setting max_m");
    transaction.abort();
    return false;
  }
  if (!setLargestObjectLength(ot, monads.last() - monads.first() + 1, range_type, false)) {
    appendStepFailed(kMethod, "Setting object type's largest object length");
    transaction.abort();
    return false;
  }
  return commitOwnTransaction(kMethod, transaction);
}

bool OvexDB::updateObject(int id_d, const std::string& object_type_name, int object_type_id,
                          const std::list<FeatureInfo>& features) {
  static const char* const kMethod = "OvexDB::updateObject";
  if (!m_pConn) return false;
  // One unit: a FROM SET string the new values add to its set goes with
  // the update when the update fails.
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  const std::string ot = lowerCased(object_type_name);

  std::ostringstream sql;
  std::string text;
  try {
    sql << "UPDATE " << objectsTableName(ot, true) << "\n" << "SET ";
    bool first = true;
    for (const FeatureInfo& feature : features) {
      if (!first) sql << ",\n";
      first = false;
      const std::string column = encodeFeatureName(feature.getRetrievedFeatureName());
      sql << column << " = " << featureValue2SQLString(ot, object_type_id, true, feature);
      if (isSetOfMonadsFeature(feature)) {
        sql << ",first_monad_" << column << "=" << firstMonadOfValue(feature);
      }
    }
    if (!first) sql << "\n";
    sql << "WHERE object_id_d = " << integerToString(id_d);
    text = wholeText(sql);
  } catch (const OvexDBDBError& e) {
    appendStepFailed(kMethod, e.what());
    transaction.abort();
    return false;
  }

  if (!m_pConn->execCommand(text)) {
    queryFailed(kMethod, text);
    transaction.abort();
    return false;
  }
  return commitOwnTransaction(kMethod, transaction);
}

bool OvexDB::dropObject(int id_d, int object_type_id, const std::string& object_type_name,
                        eObjectRangeType range_type) {
  bool bounds_due = false;
  return dropObject(id_d, object_type_id, object_type_name, range_type, false, bounds_due);
}

bool OvexDB::dropObject(int id_d, int /*object_type_id*/, const std::string& object_type_name,
                        eObjectRangeType range_type, bool defer_bounds, bool& bounds_due) {
  static const char* const kMethod = "OvexDB::dropObject";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  const std::string ot = lowerCased(object_type_name);

  SetOfMonads monads;
  if (!getSOMForObject(ot, id_d, range_type, monads)) {
    transaction.abort();
    return false;
  }
  const std::string sql = "DELETE\nFROM " + objectsTableName(ot, true) +
                          "\nWHERE object_id_d = " + integerToString(id_d);
  if (!m_pConn->execCommand(sql)) {
    queryFailed(kMethod, sql);
    transaction.abort();
    return false;
  }

  // Whether the bounds must be recomputed: read only while no earlier drop
  // has made that due already. Recomputing them scans every objects table,
  // so a statement defers it to its last object.
  bool due = bounds_due;
  if (!due) {
    int min_m = 0;
    int max_m = 0;
    if (!getMin_m(min_m)) {
      appendStepFailed(kMethod, "Getting current min_m");
      transaction.abort();
      return false;
    }
    if (!getMax_m(max_m)) {
      appendStepFailed(kMethod, "Getting current max_m");
      transaction.abort();
      return false;
    }
    due = monads.first() == min_m || monads.last() == max_m;
  }
  if (due && !defer_bounds) {
    if (!setMin_max_m_fromObjectTypes(false)) {
      appendStepFailed(kMethod, "Setting min_m/max_m from all object types");
      transaction.abort();
      return false;
    }
    due = false;
  }

  // The stored length stays an upper bound: it never shrinks here, since
  // finding the new longest object would cost a scan of the table. It is
  // read from the table, not the cache, so that the write below cannot
  // lower what another connection stored.
  int stored_length = 0;
  if (!getStoredLargestObjectLength(ot, range_type, stored_length)) {
    appendStepFailed(kMethod, "Getting largest object length");
    transaction.abort();
    return false;
  }
  const int length = monads.last() - monads.first() + 1;
  if (length >= stored_length &&
      !setLargestObjectLength(ot, length, range_type, true)) {
    appendStepFailed(kMethod, "Setting largest object length unconditionally");
    transaction.abort();
    return false;
  }

  if (!commitOwnTransaction(kMethod, transaction)) return false;
  bounds_due = due;
  return true;
}

bool OvexDB::dropObjectsInMonads(const SetOfMonads& monads, const std::string& object_type_name,
                                 int /*object_type_id*/, eObjectRangeType range_type,
                                 std::list<int>& deleted_id_ds) {
  static const char* const kMethod = "OvexDB::dropObjectsInMonads";
  if (!m_pConn) return false;
  if (monads.isEmpty()) return true;

  bool has_objects = false;
  if (!objectTypeHasObjects(object_type_name, has_objects)) {
    appendStepFailed(kMethod, "finding out whether object type had objects");
    return false;
  }
  if (!has_objects) return true;

  if (!getObjectsWithinMonads(monads, object_type_name, range_type, deleted_id_ds)) {
    deleted_id_ds.clear();
    appendStepFailed(kMethod, "getObjectsWithinMonads");
    return false;
  }
  if (deleted_id_ds.empty()) return true;

  const std::string ot = lowerCased(object_type_name);
  const std::string predicate = getMonadSetPredicate(monads, range_type);

  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  std::cerr << "OT_objects" << "..." << std::flush;

  const std::string sql = "DELETE\nFROM " + objectsTableName(ot, true) + "\nWHERE " + predicate;
  if (!m_pConn->execCommand(sql)) {
    queryFailed(kMethod, sql);
    transaction.abort();
    deleted_id_ds.clear();
    return false;
  }

  // Unlike a single drop, the stored length follows the table down here:
  // one scan serves the whole batch.
  int length = 0;
  const char* failed_step = nullptr;
  if (!setMin_max_m_fromObjectTypes(true)) {
    failed_step = "Setting min_m/max_m from all object types";
  } else if (!getLargestObjectLengthFromOT_objects(ot, range_type, length)) {
    failed_step = "Getting largest object length from OT_objects";
  } else if (!setLargestObjectLength(ot, length, range_type, true)) {
    failed_step = "Setting largest object length from OT_objects";
  }
  if (failed_step != nullptr) {
    appendStepFailed(kMethod, failed_step);
    transaction.abort();
    deleted_id_ds.clear();
    return false;
  }

  if (!transaction.commit()) {
    appendStepFailed(kMethod, "commitTransaction");
    deleted_id_ds.clear();
    return false;
  }
  std::cerr << "!" << std::endl;
  return true;
}
