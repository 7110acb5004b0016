// Questions about single objects or small groups of objects of one object
// type, by id_d or by monads: one SELECT each (one per batch of id_ds).
//
// Every read walks the connection the same way: execSelect, then while a
// row is ready read its columns and step on; any failure reports, finalizes
// and answers false; the end finalizes.
#include <algorithm>
#include <functional>
#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "korpex_exception.h"
#include "monads.h"
#include "ovex_connection.h"
#include "ovexdb.h"
#include "string_func.h"
#include "table.h"

namespace {

// The monad columns that a range type stores, as a SELECT list.
std::string monadColumns(eObjectRangeType range_type) {
  // Callers read these columns by position, so their order is part of the contract: one text
  // column for a multiple-range type, first then last for a single-range type, and first_monad
  // alone otherwise. SELECTs that put object_id_d in front find them from column 1 on;
  // lookUpObject, which leaves it out, finds them from column 0.
  switch (range_type) {
    case kWithMultipleRangeObjects:
      return "monads";
    case kWithSingleRangeObjects:
      return "first_monad, last_monad";
    default:
      return "first_monad";
  }
}

// More than this many id_d ranges go into several SELECTs, so that no
// statement grows without bound.
constexpr int kMaxID_DRangesPerSelect = 200;

// The held-id_d check reads a type's stored id_ds over a stretch of the
// given ones rather than naming each: a stretch may span this many id_ds
// for each given id_d in it, the gaps read as rows being cheaper than the
// SQL text of a stretch of their own.
constexpr long long kID_DsReadPerGiven = 16;

}  // namespace

// Appends to whatever the list already holds, in row order. After a failure the id_ds read up to
// then are still in it.
bool OvexDB::readID_DColumn(const std::string& method, const std::string& sql,
                            std::list<int>& id_ds) {
  return readID_DColumn(method, sql, [&id_ds](int id_d) { id_ds.push_back(id_d); });
}

// Hands over each id_d as soon as its row is read, so the callback may have seen some of them even
// when the answer is false. It runs while the SELECT is still open on m_pConn and must not start
// another read there. The statement has to put the id_d in column 0.
bool OvexDB::readID_DColumn(const std::string& method, const std::string& sql,
                            const std::function<void(int)>& each) {
  if (!m_pConn->execSelect(sql)) return queryFailed(method, sql);
  try {
    bool more = m_pConn->hasRow();
    while (more) {
      int id_d = 0;
      if (!m_pConn->accessTuple(0, id_d)) return accessTupleFailed(method);
      each(id_d);
      if (!m_pConn->getNextTuple(more)) return getNextTupleFailed(method);
    }
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(method);
  }
  m_pConn->finalize();
  return true;
}

bool OvexDB::getObjectsStartingAtSm(const std::string& object_type_name, int monad,
                                    ID_DList& id_ds) {
  static const char* const kMethod = "OvexDB::getObjectsStartingAtSm";
  if (!m_pConn) return false;
  const std::string sql = "SELECT object_id_d\nFROM " + objectsTableName(object_type_name, true) +
                          "\nWHERE first_monad = " + monadToString(monad);
  std::list<int> found;
  const bool ok = readID_DColumn(kMethod, sql, found);
  // The ids read before a failure stay with the caller.
  for (int id_d : found) id_ds.append(id_d);
  return ok;
}

// An id_d with no row leaves monads as it came and still answers true, so the return value tells
// only whether the read worked, not whether the object exists.
bool OvexDB::getSOMForObject(const std::string& object_type_name, int id_d,
                             eObjectRangeType range_type, SetOfMonads& monads) {
  static const char* const kMethod = "OvexDB::getSOMForObject";
  if (!m_pConn) return false;
  const std::string sql = "SELECT object_id_d, " + monadColumns(range_type) + "\nFROM " +
                          objectsTableName(object_type_name, true) +
                          "\nWHERE object_id_d = " + integerToString(id_d);
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  try {
    // At most one row is read, the match being on a single id_d.
    if (m_pConn->hasRow()) {
      if (range_type == kWithMultipleRangeObjects) {
        std::string compact;
        if (!m_pConn->accessTuple(1, compact)) return accessTupleFailed(kMethod);
        monads.fromCompactString(compact);
      } else {
        int first = 0;
        if (!m_pConn->accessTuple(1, first)) return accessTupleFailed(kMethod);
        // A single-monad type selects no last_monad, so its range ends where it starts:
        // first_monad 7 adds 7 to 7. Column 2 may be asked for only with a single-range type.
        int last = first;
        if (range_type == kWithSingleRangeObjects &&
            !m_pConn->accessTuple(2, last)) {
          return accessTupleFailed(kMethod);
        }
        monads.add(first, last);
      }
    }
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(kMethod);
  }
  m_pConn->finalize();
  return true;
}

// Goes from the type's id to its name and range type, which getSOMForObject needs to pick the
// table and the columns. An unknown type is a failure, but an id_d that an existing type doesn't
// hold answers true with nothing added.
bool OvexDB::getMonadsFromID_D(int id_d, int object_type_id, SetOfMonads& monads) {
  bool exists = false;
  std::string object_type_name;
  eObjectRangeType range_type = kWithSingleRangeObjects;
  eMonadUniquenessType uniqueness_type = kWithoutUniqueMonads;
  if (!objectTypeExists(object_type_id, exists, object_type_name, range_type,
                        uniqueness_type)) {
    appendLocalError("getMonadsFromID_D: Could not get object type name for object id_d " +
                     idDToString(id_d) + ".\n\n");
    return false;
  }
  if (!exists) {
    // Nothing can be added for an object of an unknown type: say so and
    // fail, so that no caller goes on with a set it believes filled.
    appendLocalError("getMonadsFromID_D: Object type for object with object id_d " +
                     idDToString(id_d) + " does not exist.\n\n");
    return false;
  }
  if (!getSOMForObject(object_type_name, id_d, range_type, monads)) {
    appendLocalError("getMonadsFromID_D: Could not getSOMForObject for object with object id_d " +
                     idDToString(id_d) + ".\n\n");
    return false;
  }
  return true;
}

// Appends rows of id_d, first monad and last monad, all as text. The set given holds id_ds, not
// monads; being stored as ranges, it turns a run of consecutive id_ds into one condition. An empty
// set sends no SELECT and answers true, id_ds without an object simply give no row, and rows
// appended before a later failure stay in result.
bool OvexDB::getMonadsFromID_Ds(const SetOfMonads& id_ds, const std::string& object_type_name,
                                eObjectRangeType range_type, Table& result) {
  static const char* const kMethod = "OvexDB::getMonadsFromID_Ds";
  if (!m_pConn) return false;
  const std::string head = "SELECT object_id_d, " + monadColumns(range_type) + "\nFROM " +
                           objectsTableName(object_type_name, true) + "\n";
  SOMConstIterator ranges = id_ds.constIterator();
  while (ranges.hasNext()) {
    std::string where;
    // The limit counts ranges, not id_ds: 450 ranges go out as SELECTs of 200, 200 and 50, while
    // one range of a million id_ds counts once.
    for (int n = 0; n < kMaxID_DRangesPerSelect && ranges.hasNext(); ++n) {
      const MonadSetElement& mse = ranges.next();
      if (n > 0) where += "\n OR ";
      if (mse.first() == mse.last()) {
        where += "object_id_d = " + integerToString(mse.first());
      } else {
        where += "(object_id_d>= " + integerToString(mse.first()) +
                 " AND object_id_d<=" + integerToString(mse.last()) + ")";
      }
    }
    const std::string sql = head + "WHERE " + where + "\n\nORDER BY object_id_d";
    if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
    try {
      bool more = m_pConn->hasRow();
      while (more) {
        int id_d = 0;
        if (!m_pConn->accessTuple(0, id_d)) return accessTupleFailed(kMethod);
        if (range_type == kWithMultipleRangeObjects) {
          std::string compact;
          if (!m_pConn->accessTuple(1, compact)) return accessTupleFailed(kMethod);
          SetOfMonads som;
          som.fromCompactString(compact);
          SOMConstIterator it = som.constIterator();
          // One row per range, so an object with monads 1 to 3 and 7 to 9 gives two rows with the
          // same id_d.
          while (it.hasNext()) {
            const MonadSetElement& mse = it.next();
            result.startRow();
            result.append(idDToString(id_d));
            result.append(monadToString(mse.first()));
            result.append(monadToString(mse.last()));
          }
        } else {
          int first = 0;
          if (!m_pConn->accessTuple(1, first)) return accessTupleFailed(kMethod);
          int last = first;
          if (range_type == kWithSingleRangeObjects &&
              !m_pConn->accessTuple(2, last)) {
            return accessTupleFailed(kMethod);
          }
          result.startRow();
          result.append(idDToString(id_d));
          result.append(monadToString(first));
          result.append(monadToString(last));
        }
        if (!m_pConn->getNextTuple(more)) return getNextTupleFailed(kMethod);
      }
    } catch (const OvexNULLValueException&) {
      return nullValueFailed(kMethod);
    }
    // Each batch's statement is closed before the loop opens the next one on the same connection.
    m_pConn->finalize();
  }
  return true;
}

// Replaces the content of id_ds, unlike the lookups that append. An empty monad set answers true
// with no id_ds and without a query, so getMonadSetPredicate is never asked for a condition over
// nothing.
bool OvexDB::getObjectsWithinMonads(const SetOfMonads& monads,
                                    const std::string& object_type_name,
                                    eObjectRangeType range_type, std::list<int>& id_ds) {
  static const char* const kMethod = "OvexDB::getObjectsWithinMonads";
  if (!m_pConn) return false;
  id_ds.clear();
  if (monads.isEmpty()) return true;
  const std::string sql = " SELECT object_id_d\nFROM " + objectsTableName(object_type_name, true) +
                          "\nWHERE (" + getMonadSetPredicate(monads, range_type) + ")";
  return readID_DColumn(kMethod, sql, id_ds);
}

// The presence of a row is the whole answer, so no column is read. exists is written only once the
// SELECT has succeeded.
bool OvexDB::objectID_DExistsInType(int id_d, const std::string& object_type_name,
                                    bool& exists) {
  static const char* const kMethod = "OvexDB::objectID_DExistsInType";
  if (!m_pConn) return false;
  const std::string sql = "SELECT object_id_d\nFROM " + objectsTableName(object_type_name, true) +
                          "\nWHERE object_id_d = " + integerToString(id_d);
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  exists = m_pConn->hasRow();
  m_pConn->finalize();
  return true;
}

// The caller owns the prepared query and passes it in again: the first call, with a null lookup,
// prepares it, and later calls only bind another id_d. Table and columns are fixed at that moment,
// so one lookup serves one object type and range type. A missing object answers true with exists
// false and monads empty.
bool OvexDB::lookUpObject(std::unique_ptr<OvexBoundQuery>& lookup,
                          const std::string& object_type_name, eObjectRangeType range_type,
                          int id_d, bool& exists, SetOfMonads& monads) {
  static const char* const kMethod = "OvexDB::lookUpObject";
  exists = false;
  monads.clear();
  if (!m_pConn) return false;
  // Kept as a lambda so that the text is built only for preparing and for an error report, not on
  // each reuse of the lookup.
  const auto sql = [&] {
    return "SELECT " + monadColumns(range_type) + "\nFROM " +
           objectsTableName(object_type_name, true) + "\nWHERE object_id_d = ?";
  };
  if (lookup == nullptr) {
    const std::string text = sql();
    lookup = m_pConn->prepareBoundQuery(text);
    if (lookup == nullptr) return queryFailed(kMethod, text);
  }
  std::vector<std::string> row;
  if (!lookup->run(id_d, exists, row)) return queryFailed(kMethod, sql());
  if (!exists) return true;
  if (range_type == kWithMultipleRangeObjects) {
    monads.fromCompactString(row.at(0));
  } else {
    const int first = stringToInt(row.at(0));
    monads.add(first, range_type == kWithSingleRangeObjects ? stringToInt(row.at(1)) : first);
  }
  return true;
}

// Adds to held the given id_ds that some object type stores; what held already contains stays.
// Every type is asked about all the stretches.
bool OvexDB::objectID_DsHeld(const std::vector<int>& id_ds, std::set<int>& held) {
  static const char* const kMethod = "OvexDB::objectID_DsHeld";
  if (!m_pConn) return false;
  if (id_ds.empty()) return true;
  std::vector<int> given(id_ds);
  // The stretches below grow only upwards and the binary search needs sorted input. Duplicates
  // must go because in_stretch counts distinct id_ds; repeats would let a stretch span more than
  // its share.
  std::sort(given.begin(), given.end());
  given.erase(std::unique(given.begin(), given.end()), given.end());
  // Stretches of the sorted id_ds, each read as one BETWEEN: a run of
  // consecutive id_ds (an import's usual case) is one stretch whatever its
  // length, so a few short SELECTs per type ask for them all.
  std::vector<std::pair<int, int>> stretches;
  long long in_stretch = 0;
  for (int id_d : given) {
    // The span including the new id_d may be at most 16 times the id_ds then in the stretch. After
    // 10 alone, 41 joins (span 32, limit 32) but 42 opens a new stretch (span 33). A dense run
    // earns room for a later gap: after 1 to 100, anything up to 1616 still joins. The span is
    // taken in long long because the difference of two far-apart ints can overflow.
    if (!stretches.empty() &&
        static_cast<long long>(id_d) - stretches.back().first + 1 <=
            kID_DsReadPerGiven * (in_stretch + 1)) {
      stretches.back().second = id_d;
      ++in_stretch;
    } else {
      stretches.emplace_back(id_d, id_d);
      in_stretch = 1;
    }
  }
  std::list<std::string> names;
  if (!getObjectTypes(names)) return false;
  for (const std::string& name : names) {
    const std::string head = "SELECT object_id_d\nFROM " + objectsTableName(name, true) + "\nWHERE ";
    for (std::size_t start = 0; start < stretches.size(); start += kMaxID_DRangesPerSelect) {
      const std::size_t end =
          std::min(stretches.size(), start + static_cast<std::size_t>(kMaxID_DRangesPerSelect));
      std::string sql = head;
      for (std::size_t i = start; i < end; ++i) {
        if (i > start) sql += "\n OR ";
        sql += "object_id_d BETWEEN " + integerToString(stretches[i].first) + " AND " +
               integerToString(stretches[i].second);
      }
      // A stretch reads the stored id_ds in its gaps too.
      const auto note = [&](int id_d) {
        // With 10 and 41 given and read as one stretch, a stored 20 comes back as well and is
        // dropped here.
        if (std::binary_search(given.begin(), given.end(), id_d)) held.insert(id_d);
      };
      if (!readID_DColumn(kMethod, sql, note)) return false;
    }
  }
  return true;
}

// Tries the types in the order getObjectTypes lists them and stops at the first that holds the
// id_d. object_type_id is handed to the lookup of each type tried, so it means something only when
// exists comes back true.
bool OvexDB::objectID_DExists(int id_d, bool& exists, int& object_type_id) {
  static const char* const kMethod = "OvexDB::objectID_DExists";
  if (!m_pConn) return false;
  exists = false;
  std::list<std::string> names;
  if (!getObjectTypes(names)) return false;
  for (const std::string& name : names) {
    // Tested before the next type is looked up, which would otherwise overwrite object_type_id of
    // the type that holds the object.
    if (exists) break;
    bool type_exists = false;
    eObjectRangeType range_type = kWithSingleRangeObjects;
    eMonadUniquenessType uniqueness_type = kWithoutUniqueMonads;
    if (!objectTypeExists(name, type_exists, object_type_id, range_type, uniqueness_type)) {
      appendStepFailed(kMethod, "getting object type");
      return false;
    }
    if (!objectID_DExistsInType(id_d, name, exists)) return false;
  }
  return true;
}
