// GET FEATURES: the values of some features of objects named by their id_ds,
// read in batches of 20 through the ordinary object reader with the
// condition "self IN (batch)".
#include <memory>

#include "enum_const_cache.h"
#include "inst.h"
#include "inst_object.h"
#include "monads.h"
#include "ovex_ffeatures.h"
#include "ovexdb.h"
#include "string_list.h"

namespace {

const int kBatchSize = 20;

// The mask strips the flag bits, so an enumeration type that carries flags still counts as one.
bool namesEnumConstants(int feature_type_id) {
  const int t = feature_type_id & FEATURE_TYPE_TYPE_MASK;
  return t == FEATURE_TYPE_ENUM || t == FEATURE_TYPE_LIST_OF_ENUM;
}

// One single-cell row per id_d, ascending.
void idDsToRows(const SetOfMonads& id_ds, OvexDB::RowList& rows) {
  SOMConstIterator it(&id_ds);
  while (it.hasNext()) {
    const MonadSetElement range = it.next();
    for (long id_d = range.first(); id_d <= range.last(); ++id_d) {
      rows.push_back(std::list<std::string>{idDToString(static_cast<int>(id_d))});
    }
  }
}

}  // namespace

// Rows are cleared once and each batch then appends its own. After a failure rows may still hold
// those of earlier batches, so the caller must go by the return value.
bool OvexDB::getFeatures(const std::string& object_type_name, int object_type_id,
                         eObjectRangeType range_type, const std::list<FeatureInfo>& features,
                         const SetOfMonads& id_ds, RowList& rows) {
  if (!m_pConn) return false;
  rows.clear();
  if (features.empty()) {
    // With no feature to read, the database is not asked: each id_d gets a row whether or not an
    // object has it.
    idDsToRows(id_ds, rows);
    return true;
  }
  for (const FeatureInfo& f : features) {
    // The constants must be in the cache before the first batch, since getFeaturesExec takes the
    // names of enum values from there.
    if (namesEnumConstants(f.getType()) && !loadEnumConstantsIntoCache(f.getType())) {
      appendLocalError("getFeatures: Loading enumeration constants into cache failed.\n");
      return false;
    }
  }
  SetOfMonads all_m_1;
  if (!getAll_m_1(all_m_1)) {
    appendLocalError("getFeatures: Loading all_m_1 failed.\n");
    return false;
  }

  std::unique_ptr<IntegerList> batch(new IntegerList());
  int count = 0;
  // Runs one batch and starts an empty one, whatever the outcome. 45 id_ds make two batches of 20
  // inside the loop and one of 5 from the call after it; with 40, count is 0 at the end and that
  // last call is skipped.
  auto flush = [&]() {
    const bool ok = getFeaturesExec(object_type_name, object_type_id, range_type, features,
                                    all_m_1, *batch, rows);
    batch.reset(new IntegerList());
    count = 0;
    if (!ok) appendStepFailed("OvexDB::getFeatures", "getting features.");
    return ok;
  };
  SOMConstIterator it(&id_ds);
  while (it.hasNext()) {
    const MonadSetElement range = it.next();
    for (long id_d = range.first(); id_d <= range.last(); ++id_d) {
      batch->append(id_d);
      if (++count == kBatchSize && !flush()) return false;
    }
  }
  if (count > 0 && !flush()) return false;
  return true;
}

bool OvexDB::getFeaturesExec(const std::string& object_type_name, int object_type_id,
                             eObjectRangeType /*range_type*/,
                             const std::list<FeatureInfo>& features, const SetOfMonads& all_m_1,
                             const IntegerList& batch, RowList& rows) {
  if (batch.isEmpty()) return true;
  // self IN (batch)
  std::unique_ptr<OvexFFeatures> tree(newFFeatures(
      nullptr,
      newFTerm(nullptr, newFFactor(newComparison("self", "", FEATURE_TYPE_ID_D, object_type_name,
                                                 object_type_id, &batch)))));
  const std::string prequery = tree->toSQL(this);

  SetOfMonadsWithInst holder(features);
  // With all_m_1 as the search set too, getInst sees the whole range, adds no monad condition and
  // takes the rows that prequery selects. An id_d without an object of this type therefore yields
  // no row.
  if (!getInst(object_type_name, object_type_id, all_m_1, all_m_1, prequery, tree.get(),
               features, "monads", 0, holder)) {
    appendStepFailed("OvexDB::getFeaturesExec", "quering the DB.");
    return false;
  }

  static_cast<SetOfMonads&>(holder) = all_m_1;
  holder.setRange(all_m_1.first(), all_m_1.last());
  InstIterator it;
  holder.firstObjectInRange(it);
  while (it.hasNext()) {
    const InstObject* object = it.next();
    std::list<std::string> row{idDToString(object->getID_D())};
    int i = 0;
    for (const FeatureInfo& f : features) {
      // The object's values lie in the order of the list given to getInst, so i must advance once
      // for each feature of that same list.
      const OvexValue& value = object->getFeature(i++);
      row.push_back(namesEnumConstants(f.getType())
                        ? value.toStringWithEnumNames(f.getType(), *m_pEnumConstCache)
                        : value.toString());
    }
    rows.push_back(row);
  }
  return true;
}
