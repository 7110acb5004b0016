// Bulk creation of objects on SQLite, and the monad index table.
//
// SQLite needs no batch texts or table locks: inside the statement's single
// transaction, with synchronous writes off, one short INSERT per object is
// cheap. The catalogue (min_m, max_m, largest object length, id_d sequence)
// is still written once per call, from aggregates gathered on the way, and
// after a failure for the rows that stay.
#include <charconv>
#include <cstdint>
#include <exception>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "inst_object.h"
#include "korpex_exception.h"
#include "monads.h"
#include "ovex_connection.h"
#include "ovex_value.h"
#include "own_transaction.h"
#include "sqlite3ovexdb.h"
#include "string_func.h"
#include "string_list.h"
#include "string_set_cache.h"

namespace {

// Decimal text as signedToString writes it, appended without a temporary.
void appendDecimal(std::string& text, long long value) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, end.ptr);
}

}  // namespace

struct SQLite3OvexDB::RowPlan {
  struct Column {
    const FeatureInfo* feature;
    int type;  // the retrieved type, as the row writer switches on it
    // FROM SET strings: the encoded name the string set is cached under,
    // and its cache entry once there is one.
    std::string set_name;
    StringSetCacheEntry* entry;
  };

  bool serves(const std::string& name, int id, eObjectRangeType range,
              const std::list<FeatureInfo>& list) const {
    return &list == features && range == range_type && id == object_type_id &&
           name == object_type_name;
  }

  std::string object_type_name;
  int object_type_id;
  eObjectRangeType range_type;
  const std::list<FeatureInfo>* features;
  // "INSERT INTO table(columns)VALUES(".
  std::string head;
  std::vector<Column> columns;
  // The text of the row being written; its storage serves every row.
  std::string sql;
};

class SQLite3OvexDB::RowPlanScope {
 public:
  RowPlanScope(SQLite3OvexDB* db, RowPlan* plan) : m_db(db), m_previous(db->m_rowPlan) {
    db->m_rowPlan = plan;
  }
  ~RowPlanScope() { m_db->m_rowPlan = m_previous; }
  RowPlanScope(const RowPlanScope&) = delete;
  RowPlanScope& operator=(const RowPlanScope&) = delete;

 private:
  SQLite3OvexDB* m_db;
  RowPlan* m_previous;
};

bool SQLite3OvexDB::createObjects(const std::string& object_type_name, int object_type_id,
                                  const std::list<FeatureInfo>& features,
                                  const std::list<InstObject*>& objects,
                                  eObjectRangeType range_type, int& object_count) {
  static const char* const kMethod = "SQLite3OvexDB::createObjects";
  if (!m_pConn) return false;
  const std::string ot = lowerCased(object_type_name);

  RowPlan plan = makeRowPlan(ot, object_type_id, range_type, features);
  const RowPlanScope scope(this, &plan);
  // The bounds of the rows written so far: a failing row is left out.
  CreatedObjectsBounds bounds;
  bool any_written = false;
  // The rows written before a failing one stay, in the caller's transaction
  // or committed one by one, unless that transaction is rolled back: then
  // the catalogue written for them goes with them. SQLite itself ends a
  // transaction after some errors; the rows are gone then. In a caller's
  // transaction, rows that stay must be described: when their bounds
  // cannot be written, the unit is rolled back and none stay.
  std::optional<OwnTransaction> unit;
  if (transactionOpen()) {
    unit.emplace(this);
    if (unit->couldNotBegin()) {
      appendStepFailed(kMethod, "beginning the creation");
      return false;
    }
  }
  const auto keepNone = [&]() {
    if (!unit) return;
    unit->abort();
    object_count = 0;
  };
  auto describeRowsThatStay = [&]() {
    bool described = !any_written;
    std::exception_ptr thrown;
    try {
      described = described || storeCreatedObjectsBounds(kMethod, ot, bounds, range_type);
    } catch (...) {
      thrown = std::current_exception();
    }
    if (!described || (unit && !unit->commit())) keepNone();
    if (thrown) std::rethrow_exception(thrown);
  };
  // Whatever leaves part-way (memory that runs out between two rows or
  // while the bounds are stored included) leaves the rows written so far
  // described.
  try {
    for (const InstObject* object : objects) {
      SetOfMonads monads;
      object->getMonads(monads);
      if (!createObjectsOT_objects(ot, object_type_id, *object, monads, range_type, features)) {
        appendStepFailed(kMethod, "creating data in OT_objects");
        describeRowsThatStay();
        return false;
      }
      bounds.add(monads, object->getID_D());
      any_written = true;
      ++object_count;
    }
    if (storeCreatedObjectsBounds(kMethod, ot, bounds, range_type) && (!unit || unit->commit())) {
      return true;
    }
    keepNone();
    return false;
  } catch (...) {
    describeRowsThatStay();
    throw;
  }
}

bool SQLite3OvexDB::createObjectsOT_objects(const std::string& object_type_name,
                                            int object_type_id, const InstObject& object,
                                            const SetOfMonads& monads,
                                            eObjectRangeType range_type,
                                            const std::list<FeatureInfo>& features) {
  if (!m_pConn) return false;
  if (m_rowPlan != nullptr &&
      m_rowPlan->serves(object_type_name, object_type_id, range_type, features)) {
    return writeObjectRow(*m_rowPlan, object, monads);
  }
  RowPlan plan = makeRowPlan(object_type_name, object_type_id, range_type, features);
  return writeObjectRow(plan, object, monads);
}

SQLite3OvexDB::RowPlan SQLite3OvexDB::makeRowPlan(const std::string& object_type_name,
                                                  int object_type_id,
                                                  eObjectRangeType range_type,
                                                  const std::list<FeatureInfo>& features) {
  RowPlan plan;
  plan.object_type_name = object_type_name;
  plan.object_type_id = object_type_id;
  plan.range_type = range_type;
  plan.features = &features;
  std::string& head = plan.head;
  head += "INSERT INTO ";
  head += shortenIdentifier(object_type_name + "_objects", false);
  head += "(object_id_d,first_monad";
  if (range_type != kWithSingleMonadObjects) head += ",last_monad";
  if (range_type == kWithMultipleRangeObjects) head += ",monads";
  for (const FeatureInfo& feature : features) {
    const std::string column = encodeFeatureName(feature.getName());
    head += ",";
    head += column;
    if (featureTypeIdBasicType(feature.getRetrievedType()) == FEATURE_TYPE_SET_OF_MONADS) {
      head += ",first_monad_";
      head += column;
    }
    RowPlan::Column c{&feature, feature.getRetrievedType(), std::string(), nullptr};
    const int basic = featureTypeIdBasicType(c.type);
    if ((basic == FEATURE_TYPE_STRING || basic == FEATURE_TYPE_ASCII) &&
        (c.type & FEATURE_TYPE_FROM_SET) != 0) {
      // The name featureValue2SQLString looks the string set up under.
      const FeatureInfo as_value(feature.getName(), "", feature.getType(), "");
      c.set_name = encodeFeatureName(as_value.getRetrievedFeatureName());
      c.entry = m_pStringSetCache->findEntry(object_type_id, c.set_name);
    }
    plan.columns.push_back(std::move(c));
  }
  head += ")VALUES(";
  plan.sql.reserve(head.size() + 16 * (plan.columns.size() + 4));
  return plan;
}

bool SQLite3OvexDB::writeObjectRow(RowPlan& plan, const InstObject& object,
                                   const SetOfMonads& monads) {
  static const char* const kMethod = "SQLite3OvexDB::createObjectsOT_objects";
  std::string& sql = plan.sql;
  sql.assign(plan.head);
  appendDecimal(sql, object.getID_D());
  sql += ',';
  appendDecimal(sql, monads.first());
  if (plan.range_type != kWithSingleMonadObjects) {
    sql += ',';
    appendDecimal(sql, monads.last());
  }
  if (plan.range_type == kWithMultipleRangeObjects) {
    sql += ',';
    sql += escapeStringForSQL(monads.toCompactString());
  }

  int index = 0;
  for (RowPlan::Column& column : plan.columns) {
    const OvexValue& value = object.getFeature(index++);
    sql += ',';
    switch (featureTypeIdBasicType(column.type)) {
      case FEATURE_TYPE_INTEGER:
      case FEATURE_TYPE_ENUM:
        appendDecimal(sql, static_cast<std::int32_t>(value.getInt()));
        break;
      case FEATURE_TYPE_STRING:
      case FEATURE_TYPE_ASCII:
        if ((column.type & FEATURE_TYPE_FROM_SET) != 0) {
          const std::string& text = value.getStringRef();
          // A string the cache knows needs no trip through the string set.
          int id_d = 0;
          if (column.entry != nullptr && column.entry->getID_D(text, id_d)) {
            appendDecimal(sql, id_d);
            break;
          }
          const FeatureInfo with_value(column.feature->getName(), "",
                                       column.feature->getType(), text);
          sql += featureValue2SQLString(plan.object_type_name, plan.object_type_id, true,
                                        with_value);
          // A new string made the set's cache entry, if there was none.
          if (column.entry == nullptr) {
            column.entry = m_pStringSetCache->findEntry(plan.object_type_id, column.set_name);
          }
        } else {
          sql += escapeStringForSQL(value.getStringRef());
        }
        break;
      case FEATURE_TYPE_ID_D:
        appendDecimal(sql, value.getID_D());
        break;
      case FEATURE_TYPE_SET_OF_MONADS: {
        const SetOfMonads som = value.getSOM();
        sql += escapeStringForSQL(som.toCompactString());
        sql += ',';
        appendDecimal(sql, som.isEmpty() ? MAX_MONAD : som.first());
        break;
      }
      case FEATURE_TYPE_LIST_OF_INTEGER:
      case FEATURE_TYPE_LIST_OF_ID_D:
      case FEATURE_TYPE_LIST_OF_ENUM: {
        if (value.getKind() != kEVListOfInteger && value.getKind() != kEVListOfID_D) {
          KORPEX_THROW(KorpexException,
                       "pValue's getKind() is neither kEVListOfInteger nor kEVListOfID_D");
        }
        const IntegerList* list = value.getIntegerList();
        sql += list == nullptr ? std::string("''") : escapeStringForSQL(list->joinToString(" "));
        break;
      }
      default:
        break;
    }
  }
  sql += ");";

  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  return true;
}

bool SQLite3OvexDB::dropMonadIndexOnOTObjects(const std::string& object_type_name) {
  static const char* const kMethod = "SQLite3OvexDB::dropMonadIndexOnOTObjects";
  if (!m_pConn) return false;
  const std::string sql =
      "DROP TABLE " + shortenIdentifier(lowerCased(object_type_name) + "_monad_index", false);
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  return true;
}

bool SQLite3OvexDB::createMonadIndexOnOTObjects(const std::string& object_type_name) {
  static const char* const kMethod = "SQLite3OvexDB::createMonadIndexOnOTObjects";
  if (!m_pConn) return false;
  const std::string name = lowerCased(object_type_name) + "_monad_index";
  bool exists = false;
  if (!tableExists(name, exists)) return false;
  if (exists && !dropMonadIndexOnOTObjects(object_type_name)) return false;
  const std::string sql = "CREATE VIRTUAL TABLE " + shortenIdentifier(name, false) +
                          " USING rtree(\n   id,\n   first_monad,\n   last_monad)";
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  return true;
}
