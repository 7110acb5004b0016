// Bulk creation of objects: a fixed frame around five backend hooks. The
// frame gathers the objects into batch texts that the backend writes and
// runs, and brings the catalogue up to date once for the whole list. The
// base hooks only say that the backend has no bulk creation.
#include <limits>
#include <list>
#include <string>

#include "inst_object.h"
#include "monads.h"
#include "ovexdb.h"
#include "string_func.h"

namespace {

// A batch is run after this many objects, or earlier once its text has
// grown past kMaxBatchTextLength characters.
constexpr int kObjectsPerBatch = 10000;
constexpr std::string::size_type kMaxBatchTextLength = 1042441;

const char* const kNoBulkCreation = "Error: createObjects is not implemented for your backend.\n";

// The id_d after the largest one stored; an object may carry the largest
// id_d there is, and the sequence cannot go past it.
int idDAfter(int id_d) {
  return id_d < std::numeric_limits<int>::max() ? id_d + 1 : id_d;
}

}  // namespace

bool OvexDB::createObjects(const std::string& object_type_name, int object_type_id,
                           const std::list<FeatureInfo>& features,
                           const std::list<InstObject*>& objects, eObjectRangeType range_type,
                           int& object_count) {
  static const char* const kMethod = "OvexDB::createObjects";
  if (!m_pConn) return false;
  std::string ot;
  toLower(object_type_name, ot);
  if (!lockTablesForCreateObjects(ot, features)) {
    appendStepFailed(kMethod, "Locking tables");
    return false;
  }

  std::string batch;
  int in_batch = 0;
  CreatedObjectsBounds bounds;
  std::list<InstObject*>::const_iterator it = objects.begin();
  while (it != objects.end()) {
    const InstObject& object = **it;
    ++it;
    SetOfMonads monads;
    object.getMonads(monads);
    bounds.add(monads, object.getID_D());

    createObjectsAppend(ot, object_type_id, object, monads, features, range_type, batch);
    ++in_batch;
    const bool last_object = it == objects.end();
    if (in_batch == kObjectsPerBatch || last_object || batch.size() > kMaxBatchTextLength) {
      if (!createObjectsFlush(ot, batch, range_type, features)) {
        appendStepFailed(kMethod, "creating data in OT_objects");
        return false;
      }
      object_count += in_batch;
      in_batch = 0;
      batch.clear();
    } else {
      createObjectsInBetween(batch);
    }
  }

  if (!storeCreatedObjectsBounds(kMethod, ot, bounds, range_type)) return false;
  if (!unlockTablesForCreateObjects(ot)) {
    appendStepFailed(kMethod, "Unlocking tables");
    return false;
  }
  return true;
}

OvexDB::CreatedObjectsBounds::CreatedObjectsBounds() : min_first(MAX_MONAD) {}

void OvexDB::CreatedObjectsBounds::add(const SetOfMonads& monads, int id_d) {
  const int length = monads.last() - monads.first() + 1;
  if (length > largest_length) largest_length = length;
  if (monads.first() < min_first) min_first = monads.first();
  if (monads.last() > max_last) max_last = monads.last();
  if (id_d > largest_id_d) largest_id_d = id_d;
}

bool OvexDB::storeCreatedObjectsBounds(const std::string& method,
                                       const std::string& object_type_name,
                                       const CreatedObjectsBounds& bounds,
                                       eObjectRangeType range_type) {
  if (!setMin_m(bounds.min_first, false)) {
    appendStepFailed(method, "Setting min_m");
    return false;
  }
  if (!setMax_m(bounds.max_last, false)) {
    appendStepFailed(method, "Setting max_m");
    return false;
  }
  if (!setLargestObjectLength(object_type_name, bounds.largest_length, range_type, false)) {
    appendStepFailed(method, "Setting largest object length");
    return false;
  }
  if (!setNextObjectID_DIfNotHigher(idDAfter(bounds.largest_id_d))) {
    appendStepFailed(method, "Setting object id_d sequence");
    return false;
  }
  return true;
}

bool OvexDB::lockTablesForCreateObjects(const std::string&, const std::list<FeatureInfo>&) {
  return true;
}

bool OvexDB::unlockTablesForCreateObjects(const std::string&) { return true; }

void OvexDB::createObjectsAppend(std::string, int, const InstObject&, const SetOfMonads&,
                                 const std::list<FeatureInfo>&, eObjectRangeType,
                                 std::string&) {
  appendLocalError(kNoBulkCreation);
}

bool OvexDB::createObjectsFlush(const std::string&, const std::string&, eObjectRangeType,
                                const std::list<FeatureInfo>&) {
  appendLocalError(kNoBulkCreation);
  return false;
}

void OvexDB::createObjectsInBetween(std::string&) { appendLocalError(kNoBulkCreation); }
