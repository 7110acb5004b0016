// The objects of one object type that have at least one monad in a set:
// into an Inst (the matcher's OVERLAP blocks, GET OBJECTS HAVING MONADS IN)
// or as table rows (SELECT OBJECTS HAVING MONADS IN).
//
// The Inst form reads the set in ranges whose small gaps are bridged, one
// SELECT each, bounding first_monad by what the largest object of the type
// allows, and tests the exact overlap in code. The table form sends the set
// in batches of at most 200 ranges.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "arena.h"
#include "fast_monads.h"
#include "inst.h"
#include "inst_object.h"
#include "inst_values.h"
#include "korpex_exception.h"
#include "monads.h"
#include "ovex_connection.h"
#include "ovexdb.h"
#include "table.h"

namespace {

const int kMinGapWidth = 1600;
// From this share of the database's monads on, one range is read whole.
const int kWideRangePercent = 70;
const int kRangesPerBatch = 200;

bool hasOneRange(const SetOfMonads& som) {
  SOMConstIterator it(&som);
  if (!it.hasNext()) return false;
  it.next();
  return !it.hasNext();
}

// What getFeatureVectors gives for one read.
struct FeatureVectors {
  std::string columns;
  std::string joins;
  std::string from;
  std::vector<int> types;
  std::vector<std::string> names;
  std::vector<StringSetCacheEntry*> entries;
};

// The SELECT text up to its monad condition.
std::string sqlPrefix(eObjectRangeType range_type, const FeatureVectors& fv,
                      const std::string& prequery, bool restricted, bool ownMonads,
                      const std::string& setName) {
  std::string head;
  if (!ownMonads) {
    head = "OS.object_id_d, OS.vex_" + setName;
  } else if (range_type == kWithSingleRangeObjects) {
    head = "OS.object_id_d, OS.first_monad, OS.last_monad";
  } else if (range_type == kWithSingleMonadObjects) {
    head = "OS.object_id_d, OS.first_monad";
  } else {
    head = "OS.object_id_d, OS.monads";
  }
  std::string sql = "SELECT " + head + fv.columns + "\n" + "FROM " + fv.from + "\n";
  if (restricted || !fv.joins.empty() || !prequery.empty()) sql += "WHERE ";
  sql += fv.joins;
  if (!prequery.empty()) sql += (fv.joins.empty() ? "(" : " AND (") + prequery + ")";
  if (restricted && (!fv.joins.empty() || !prequery.empty())) sql += " AND ";
  return sql;
}

}  // namespace

bool OvexDB::getObjectsHavingMonadsIn(const std::string& object_type_name, int object_type_id,
                                      eObjectRangeType range_type, const SetOfMonads& search_set,
                                      const SetOfMonads& all_m_1, const std::string& prequery,
                                      OvexFFeatures* /*restriction*/,
                                      const std::list<FeatureInfo>& features,
                                      const std::string& monad_set_name,
                                      SetOfMonadsWithInst& result, bool by_extent) {
  if (!m_pConn) return false;
  const std::string ot = lowerCased(object_type_name);
  Inst* inst = result.getInst();

  // objectTypeExists leaves the outputs alone for a missing type, whose read
  // then fails further on.
  bool exists = false;
  int dummyId = 0;
  eObjectRangeType dummyRangeType = range_type;
  eMonadUniquenessType uniqueness = kWithoutUniqueMonads;
  if (!objectTypeExists(ot, exists, dummyId, dummyRangeType, uniqueness)) return false;

  const bool ownMonads = compareNoCase(monad_set_name, "monads") == 0;
  const std::string setName = lowerCased(monad_set_name);

  FeatureVectors fv;
  auto featureVectors = [&](eObjectRangeType rt) {
    if (getFeatureVectors(features, ot, object_type_id, rt, fv.columns, fv.types, fv.names,
                          fv.entries, fv.joins, fv.from)) {
      return true;
    }
    appendLocalError(
        "getObjectsHavingMonadsInFromSingleUniqueMonadOT: getting feature vectors failed.\n");
    return false;
  };

  // Objects of one monad with unique first monads: one SELECT per range of
  // the search set by first_monad alone, every row taken.
  if (range_type == kWithSingleMonadObjects && ownMonads &&
      uniqueness == kHavingUniqueFirstMonads) {
    static const char* const kMethod = "OvexDB::getObjectsHavingMonadsInFromSingleUniqueMonadExec";
    if (!featureVectors(kWithSingleMonadObjects)) return false;
    const std::string prefix =
        sqlPrefix(kWithSingleMonadObjects, fv, prequery, true, true, "monads");
    const int n = static_cast<int>(features.size());
    const std::vector<eEVkind> kinds = atomicFeatureKinds(features, fv.types);
    SOMConstIterator it(&search_set);
    while (it.hasNext()) {
      const MonadSetElement range = it.next();
      const std::string cond =
          range.first() == range.last()
              ? "(first_monad=" + monadToString(range.first()) + ")"
              : "(first_monad>=" + monadToString(range.first()) +
                    " AND first_monad<=" + monadToString(range.last()) + ")";
      const std::string sql = prefix + cond;
      if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
      InstRow row(inst, n);
      try {
        bool more = m_pConn->hasRow();
        while (more) {
          row.prepare();
          int id_d = 0, m = 0;
          if (!m_pConn->accessTuple(0, id_d) || !m_pConn->accessTuple(1, m)) {
            return accessTupleFailed(kMethod);
          }
          if (n > 0 && !(kinds.empty()
                             ? getFeatureValues(n, kWithSingleMonadObjects, 2, features, fv.types,
                                                fv.names, fv.entries, row.values())
                             : getAtomicFeatureValues(kinds, 2, row.values()))) {
            return accessTupleFailed(kMethod);
          }
          row.add(new (row.objectSlot()) InstObject(id_d, m, m, row.values(), n), m, m);
          if (!m_pConn->getNextTuple(more)) return getNextTupleFailed(kMethod);
        }
      } catch (const OvexNULLValueException&) {
        return nullValueFailed(kMethod);
      } catch (...) {
        // A row past the query's memory bound, say: the read ends here.
        m_pConn->finalize();
        throw;
      }
      m_pConn->finalize();
    }
    inst->freeze();
    return true;
  }

  int largest = 1;
  if (ownMonads && !getLargestObjectLength(ot, range_type, largest)) {
    appendLocalError("OvexDB::getObjectsHavingMonadsIn: getting largest object length failed.\n");
    return false;
  }
  if (!featureVectors(range_type)) return false;

  const int gapWidth = ownMonads ? std::max(largest, kMinGapWidth)
                                 : search_set.last() + 1 - search_set.first();
  const FastSetOfMonads searchFast(search_set);
  const FastSetOfMonads joined = searchFast.fillGaps(gapWidth);

  // A search set of one range is tested by its two ends.
  const bool oneRange = searchFast.getNoOfRanges() == 1;
  const int searchFirst = searchFast.first();
  const int searchLast = searchFast.last();
  const int n = static_cast<int>(fv.names.size());
  const std::vector<eEVkind> kinds = atomicFeatureKinds(features, fv.types);
  const int firstFeatureColumn = (ownMonads && range_type == kWithSingleRangeObjects) ? 3 : 2;
  const bool readsSet = range_type == kWithMultipleRangeObjects || !ownMonads;

  // One SELECT over the objects that may overlap s..t; the exact overlap
  // with the search set is tested per row.
  auto exec = [&](const std::string& sql) -> bool {
    static const char* const kMethod = "OvexDB::getObjectsHavingMonadsInExec";
    if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
    // Every row of one SELECT is another object, so only an object of an
    // earlier SELECT can be found again, and none of those starts after the
    // last object held so far.
    InstSkipListNode* const held = inst->getSkipList().getLast();
    const bool anyHeld = held != inst->getSkipList().getHeader();
    const int heldUpTo = anyHeld ? held->m_object->getFirst() : 0;
    InstRow row(inst, n);
    try {
      bool more = m_pConn->hasRow();
      while (more) {
        int id_d = 0, first = 0, last = 0;
        std::unique_ptr<SetOfMonads> som;
        if (!readObjectRowMonads(readsSet, range_type, id_d, first, last, som)) {
          return accessTupleFailed(kMethod);
        }
        // By extent, a set counts from its first to its last monad, its gaps
        // included; an empty set still meets nothing.
        const bool hit = readsSet ? (by_extent ? !som->isEmpty() && searchFast.overlap(first, last)
                                               : searchFast.overlap(*som))
                         : oneRange && first <= last ? first <= searchLast && last >= searchFirst
                         : range_type == kWithSingleMonadObjects ? searchFast.isMemberOf(first)
                                                                  : searchFast.overlap(first, last);
        // An object overlapping two of the ranges is found by both SELECTs.
        if (hit && (!anyHeld || first > heldUpTo ||
                    !inst->getSkipList().findObject(first, id_d))) {
          row.prepare();
          if (n > 0 && !(kinds.empty()
                             ? getFeatureValues(n, range_type, firstFeatureColumn, features,
                                                fv.types, fv.names, fv.entries, row.values())
                             : getAtomicFeatureValues(kinds, firstFeatureColumn, row.values()))) {
            return accessTupleFailed(kMethod);
          }
          void* mem = row.objectSlot();
          InstObject* object;
          if (readsSet && !hasOneRange(*som)) {
            object = new (mem) InstObject(id_d, som.release(), row.values(), n, false);
          } else {
            object = new (mem) InstObject(id_d, first, last, row.values(), n);
          }
          row.add(object, first, last);
        }
        if (!m_pConn->getNextTuple(more)) return getNextTupleFailed(kMethod);
      }
    } catch (const OvexNULLValueException&) {
      return nullValueFailed(kMethod);
    } catch (const BadMonadsException& e) {
      appendLocalError(std::string(kMethod) + ": Bad monads exception: " + e.what() +
                       " failed.\n");
      return false;
    } catch (...) {
      m_pConn->finalize();
      throw;
    }
    m_pConn->finalize();
    return true;
  };

  // A read of the type's own monads over one range that covers most of the
  // database is cheaper scanned whole than sought through the first_monad
  // index, which SQLite, without statistics, prefers for any bound; the
  // rows are tested for overlap in code all the same.
  const bool wide = ownMonads && joined.getNoOfRanges() == 1 &&
                    (std::int64_t{joined.last()} - joined.first() + 1) * 100 >=
                        (std::int64_t{all_m_1.last()} - all_m_1.first() + 1) *
                            kWideRangePercent;
  FastSOMConstIterator it(joined);
  while (it.hasNext()) {
    const MonadSetElement range = it.next();
    const int s = range.first();
    const int t = range.last();
    const bool restricted =
        !ownMonads || (!wide && (all_m_1.first() != s || all_m_1.last() != t));
    std::string cond;
    if (!ownMonads) {
      cond = "(first_monad_vex_" + setName + "<=" + monadToString(t) + ")";
    } else if (restricted) {
      // No object of the type is longer than `largest`.
      const int lower = std::max(s - largest + 1, all_m_1.first());
      cond = "(first_monad<=" + monadToString(t) + " AND first_monad>=" + monadToString(lower) +
             ")";
    }
    const std::string sql =
        sqlPrefix(range_type, fv, prequery, restricted, ownMonads, setName) + cond;
    if (!exec(sql)) {
      appendLocalError(
          "OvexDB::getObjectsHavingMonadsIn: OvexDB::getObjectsHavingMonadsInExec() failed.\n");
      inst->freeze();
      return false;
    }
  }
  inst->freeze();
  return true;
}

bool OvexDB::getObjectsHavingMonadsInMSEList(const std::string& object_type_name,
                                             const SetOfMonads& monads,
                                             eObjectRangeType range_type, Table& result) {
  if (!m_pConn) return false;
  std::set<int> seen;
  SetOfMonads batch;
  int count = 0;
  SOMConstIterator it(&monads);
  while (it.hasNext()) {
    batch.addMSE(it.next());
    if (++count == kRangesPerBatch || !it.hasNext()) {
      if (!getObjectsHavingMonadsInMonadSet(object_type_name, batch, seen, range_type, result)) {
        result.clear();
        return false;
      }
      batch.clear();
      count = 0;
    }
  }
  return true;
}

bool OvexDB::getObjectsHavingMonadsInMonadSet(const std::string& object_type_name,
                                              const SetOfMonads& batch, std::set<int>& seen,
                                              eObjectRangeType range_type, Table& result) {
  static const char* const kMethod = "OvexDB::getObjectsHavingMonadsInMonadSet";
  const std::string lastColumn =
      range_type == kWithSingleMonadObjects ? "first_monad" : "last_monad";
  std::string cond = "first_monad <= " + monadToString(batch.last()) + " AND " + lastColumn +
                     " >= " + monadToString(batch.first());
  if (!hasOneRange(batch)) {
    // The bounding test first, then the ranges one by one.
    cond += " AND (\n";
    SOMConstIterator it(&batch);
    bool firstTerm = true;
    while (it.hasNext()) {
      const MonadSetElement r = it.next();
      if (!firstTerm) cond += " OR ";
      firstTerm = false;
      cond += "(first_monad <= " + monadToString(r.last()) + " AND " + lastColumn + " >= " +
              monadToString(r.first()) + ")";
    }
    cond += ")";
  }
  const std::string sql =
      std::string("SELECT object_id_d, first_monad") +
      (range_type != kWithSingleMonadObjects ? ", last_monad" : "") +
      (range_type == kWithMultipleRangeObjects ? ", monads" : "") + "\n" + "FROM " +
      shortenIdentifier(lowerCased(object_type_name) + "_objects", true) + "\n" + "WHERE " +
      cond + "\nORDER BY object_id_d";
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  try {
    bool more = m_pConn->hasRow();
    while (more) {
      int id_d = 0, first = 0, last = 0;
      if (!m_pConn->accessTuple(0, id_d) || !m_pConn->accessTuple(1, first)) {
        return accessTupleFailed(kMethod);
      }
      last = first;
      if (range_type != kWithSingleMonadObjects && !m_pConn->accessTuple(2, last)) {
        return accessTupleFailed(kMethod);
      }
      if (seen.count(id_d) == 0) {
        SetOfMonads objectMonads;
        if (range_type == kWithMultipleRangeObjects) {
          std::string text;
          if (!m_pConn->accessTuple(3, text)) return accessTupleFailed(kMethod);
          objectMonads.fromCompactString(text);
        } else {
          objectMonads.add(first, last);
        }
        const SetOfMonads common = SetOfMonads::intersect(objectMonads, batch);
        // An object that only spans the batch may still hold monads of a
        // later one.
        if (common.first() != MAX_MONAD || common.last() != 0) {
          seen.insert(id_d);
          result.startRow();
          result.append(object_type_name);
          result.append(monadToString(common.first()));
          result.append(idDToString(id_d));
        }
      }
      if (!m_pConn->getNextTuple(more)) return getNextTupleFailed(kMethod);
    }
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(kMethod);
  }
  m_pConn->finalize();
  return true;
}
