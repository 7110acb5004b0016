// Reading objects of one object type into an Inst: the feature columns of a
// read, the values of one row, and the SELECT of the objects that start in
// (or lie within) a range of monads.
#include <cstdint>
#include <memory>
#include <new>

#include "arena.h"
#include "inst.h"
#include "inst_object.h"
#include "inst_values.h"
#include "korpex_exception.h"
#include "monads.h"
#include "ovex_connection.h"
#include "ovexdb.h"

#include <utility>
#include "string_list.h"
#include "string_set_cache.h"

namespace {

// The flag alone is not enough: the join and the cache lookup below apply to string and ASCII
// features.
bool isFromSetString(int type) {
  const int t = type & FEATURE_TYPE_TYPE_MASK;
  return (type & FEATURE_TYPE_FROM_SET) && (t == FEATURE_TYPE_STRING || t == FEATURE_TYPE_ASCII);
}

// Looks no further than the second range, so a long set costs no more than a short one. An empty
// set gives false.
bool hasOneRange(const SetOfMonads& som) {
  SOMConstIterator it(&som);
  if (!it.hasNext()) return false;
  it.next();
  return !it.hasNext();
}

}  // namespace

// Builds the parts of the SELECT that depend on the features. Index i means the same feature in
// retrieved_types, column_names and cache_entries, and getFeatureValues relies on that and on the
// order of the columns. The types and texts are appended to, so the caller passes them in empty.
// Each column text starts with a comma because getInst puts it straight after its own head
// columns.
bool OvexDB::getFeatureVectors(const std::list<FeatureInfo>& features,
                               const std::string& object_type_name, int object_type_id,
                               eObjectRangeType range_type, std::string& feature_columns,
                               std::vector<int>& retrieved_types,
                               std::vector<std::string>& column_names,
                               std::vector<StringSetCacheEntry*>& cache_entries,
                               std::string& join_conditions, std::string& from_text) {
  column_names.resize(features.size());
  // Null stands for text that comes with the row itself; getFeatureValues looks up an id_d only
  // where an entry is set.
  cache_entries.resize(features.size(), nullptr);
  from_text = shortenIdentifier(object_type_name + "_objects", true) + " OS";

  const int maxJoins = getMaxFromSetJoins();
  int joins = 0;
  size_t i = 0;
  for (const FeatureInfo& f : features) {
    const std::string r = lowerCased(f.getRetrievedFeatureName());
    const int type = f.getRetrievedType();
    if (r == "self") {
      feature_columns += ", OS.object_id_d";
      column_names[i] = "object_id_d";
    } else if (r == "monads") {
      switch (range_type) {
        case kWithMultipleRangeObjects:
          feature_columns += ", OS.monads";
          break;
        case kWithSingleMonadObjects:
          feature_columns += ", OS.first_monad";
          break;
        case kWithSingleRangeObjects:
          // This feature takes two columns, for which getFeatureValues moves its column counter
          // one step further.
          feature_columns += ", OS.first_monad, OS.last_monad";
          break;
        default:
          KORPEX_THROW(KorpexException,
                       "Logic error: Korpex has been extended with objectRangeType " +
                           int32ToString(range_type) +
                           " without changing this part of the code.");
      }
      // The plain name marks the object's own set, whose columns depend on the range type;
      // getFeatureValues tests for it.
      column_names[i] = "monads";
    } else if (isFromSetString(type) && joins < maxJoins) {
      // The string comes with the row through a join with the string set.
      const std::string alias = "FIFS" + int32ToString(joins);
      // The alias number keeps the joined tables apart. With a limit of 1 and two such features,
      // the first is read as FIFS0.string_value and the second falls to the cache branch below.
      feature_columns += ", " + alias + ".string_value";
      if (!join_conditions.empty()) join_conditions += " AND ";
      join_conditions += "OS.vex_" + r + " = " + alias + ".id_d";
      from_text += ", " + shortenIdentifier(object_type_name + "_vex_" + r + "_set", true) +
                   " " + alias;
      ++joins;
      column_names[i] = r;
    } else if (isFromSetString(type)) {
      // The row holds the string's id_d; the whole set is read once into
      // the cache and looked up per row.
      feature_columns += ", OS.vex_" + r;
      if (!loadStringSetIntoCache(object_type_name, object_type_id, r)) {
        appendLocalError("OvexDB::getFeatureVectors: getting string set cache for " +
                         object_type_name + "." + r + " failed.\n");
        return false;
      }
      cache_entries[i] = m_pStringSetCache->getEntry(object_type_id, "vex_" + r);
      column_names[i] = r;
    } else {
      feature_columns += ", OS.vex_" + r;
      column_names[i] = r;
    }
    retrieved_types.push_back(type);
    ++i;
  }
  return true;
}

// Fills values from the current row. The slots must already hold constructed values, for they are
// assigned to, or destroyed and rebuilt. i counts features and k counts columns, and the two part
// where monads takes two columns. In a single-range type with first_feature_column 3 and the
// features monads and an integer, monads reads columns 3 and 4 and the integer reads column 5.
bool OvexDB::getFeatureValues(int no_of_features, eObjectRangeType range_type,
                              int first_feature_column, const std::list<FeatureInfo>& features,
                              const std::vector<int>& retrieved_types,
                              const std::vector<std::string>& column_names,
                              const std::vector<StringSetCacheEntry*>& cache_entries,
                              OvexValue* values) {
  if (no_of_features <= 0) return true;
  static const char* const kMethod = "OvexDB::getFeatureValues";
  int k = 0;
  int i = 0;
  for (const FeatureInfo& f : features) {
    if (i >= no_of_features) break;
    const int c = first_feature_column + k;
    const int type = retrieved_types[i];
    OvexValue& value = values[i];
    switch (type & FEATURE_TYPE_TYPE_MASK) {
      case FEATURE_TYPE_INTEGER:
      case FEATURE_TYPE_ENUM:
      case FEATURE_TYPE_ID_D: {
        int n = 0;
        if (!m_pConn->accessTuple(c, n)) return accessTupleFailed(kMethod);
        const int t = type & FEATURE_TYPE_TYPE_MASK;
        const eEVkind kind =
            t == FEATURE_TYPE_INTEGER ? kEVInteger : (t == FEATURE_TYPE_ENUM ? kEVEnum : kEVID_D);
        // Built in place: no temporary to move from and destroy.
        value.~OvexValue();
        // The slot holds no live value between the destructor and this line, so everything that
        // can return early, the column read above all, comes before the two.
        new (&value) OvexValue(kind, static_cast<int64_t>(n));
        break;
      }
      case FEATURE_TYPE_STRING:
      case FEATURE_TYPE_ASCII: {
        StringSetCacheEntry* entry = cache_entries[i];
        // A FROM SET string that was joined has no entry and is read as text below. With an entry
        // the column holds an id_d, and one that the set does not know makes the whole read fail.
        if ((type & FEATURE_TYPE_FROM_SET) && entry != nullptr) {
          int id_d = 0;
          if (!m_pConn->accessTupleID_D(c, id_d)) return accessTupleFailed(kMethod);
          const std::string* str = entry->findString(id_d);
          if (str == nullptr) {
            appendStepFailed(kMethod, "Getting string from set.");
            return false;
          }
          value = OvexValue(*str);
        } else {
          std::string text;
          if (!m_pConn->accessTuple(c, text)) return accessTupleFailed(kMethod);
          value = OvexValue(std::move(text));
        }
        break;
      }
      case FEATURE_TYPE_SET_OF_MONADS: {
        SetOfMonads som;
        // The name is tested along with the range type because a stored set of monads is read in
        // compact form whatever the type of object; first and last columns are used for the
        // object's own monads alone.
        if (column_names[i] == "monads" && range_type == kWithSingleMonadObjects) {
          int m = 0;
          if (!m_pConn->accessTuple(c, m)) return accessTupleFailed(kMethod);
          som.add(m);
        } else if (column_names[i] == "monads" && range_type != kWithMultipleRangeObjects) {
          int first = 0, last = 0;
          if (!m_pConn->accessTuple(c, first) || !m_pConn->accessTuple(c + 1, last)) {
            return accessTupleFailed(kMethod);
          }
          som.add(first, last);
          ++k;
        } else {
          std::string text;
          if (!m_pConn->accessTuple(c, text)) return accessTupleFailed(kMethod);
          som.fromCompactString(text);
        }
        value = OvexValue(som);
        break;
      }
      case FEATURE_TYPE_LIST_OF_INTEGER:
      case FEATURE_TYPE_LIST_OF_ID_D:
      case FEATURE_TYPE_LIST_OF_ENUM: {
        std::string text;
        if (!m_pConn->accessTuple(c, text)) return accessTupleFailed(kMethod);
        // A list of enum constants is held as a list of integers here; getFeaturesExec turns it
        // into names when it writes the value out.
        const eEVkind kind = (type & FEATURE_TYPE_TYPE_MASK) == FEATURE_TYPE_LIST_OF_ID_D
                                 ? kEVListOfID_D
                                 : kEVListOfInteger;
        value = OvexValue(kind, new IntegerList(text, " "));
        break;
      }
      default:
        KORPEX_THROW(KorpexException, "Unknown FEATURE_TYPE.");
    }
    // The value must first be there as retrieved, so the change comes after the read. self is left
    // alone, being taken directly from object_id_d.
    if (f.isComputed() && !f.isSelf()) f.changeIntoComputedValue(value);
    ++k;
    ++i;
  }
  return true;
}

// Decides once per query whether the short reading path can be used: each feature must be an
// integer, an enum or an id_d and need no computing. An integer and an enum give kEVInteger and
// kEVEnum; an integer and a string give an empty list, which sends getInst to getFeatureValues.
std::vector<eEVkind> OvexDB::atomicFeatureKinds(const std::list<FeatureInfo>& features,
                                                const std::vector<int>& retrieved_types) {
  std::vector<eEVkind> kinds;
  size_t i = 0;
  for (const FeatureInfo& f : features) {
    if (i >= retrieved_types.size() || (f.isComputed() && !f.isSelf())) return {};
    switch (retrieved_types[i++] & FEATURE_TYPE_TYPE_MASK) {
      case FEATURE_TYPE_INTEGER: kinds.push_back(kEVInteger); break;
      case FEATURE_TYPE_ENUM: kinds.push_back(kEVEnum); break;
      case FEATURE_TYPE_ID_D: kinds.push_back(kEVID_D); break;
      default: return {};
    }
  }
  return kinds;
}

// Does the work of getFeatureValues without choosing by type on each row. Counting columns by i is
// right because each kind that atomicFeatureKinds lets through takes exactly one column.
bool OvexDB::getAtomicFeatureValues(const std::vector<eEVkind>& kinds, int first_feature_column,
                                    OvexValue* values) {
  const int n = static_cast<int>(kinds.size());
  for (int i = 0; i < n; ++i) {
    int v = 0;
    if (!m_pConn->accessTuple(first_feature_column + i, v)) {
      return accessTupleFailed("OvexDB::getFeatureValues");
    }
    values[i].~OvexValue();
    new (&values[i]) OvexValue(kinds[i], static_cast<int64_t>(v));
  }
  return true;
}

// Reads the head columns in the order getInst selects them: the id_d, then either a compact set,
// or the first monad followed by the last one for single-range types. som is filled only when
// reads_set is true.
bool OvexDB::readObjectRowMonads(bool reads_set, eObjectRangeType range_type, int& id_d,
                                 int& first, int& last, std::unique_ptr<SetOfMonads>& som) {
  if (!m_pConn->accessTuple(0, id_d)) return false;
  if (reads_set) {
    std::string text;
    if (!m_pConn->accessTuple(1, text)) return false;
    som.reset(new SetOfMonads());
    som->fromCompactString(text);
    first = som->first();
    last = som->last();
    return true;
  }
  if (!m_pConn->accessTuple(1, first)) return false;
  // Single-monad objects have no column for the last monad; it equals the first.
  last = first;
  return range_type != kWithSingleRangeObjects || m_pConn->accessTuple(2, last);
}

bool OvexDB::getInst(const std::string& object_type_name, int object_type_id,
                     const SetOfMonads& search_set, const SetOfMonads& all_m_1,
                     const std::string& prequery, OvexFFeatures* /*restriction*/,
                     const std::list<FeatureInfo>& features, const std::string& monad_set_name,
                     int operation, SetOfMonadsWithInst& result) {
  if (!m_pConn) return false;
  eObjectRangeType range_type;
  if (!getOTObjectRangeType(object_type_name, range_type)) {
    appendLocalError("OvexDB::getInst: getting range type of object type " + object_type_name +
                     " failed.\n");
    return false;
  }
  // Only the outer ends of search_set are passed on: {1-5, 90-100} is searched as 1 to 100, so
  // objects in the gap can be returned as well.
  return getInst(object_type_name, object_type_id, search_set.first(), search_set.last(),
                 all_m_1, prequery, features, monad_set_name, range_type, operation, result);
}

// Builds one SELECT and turns its rows into InstObjects in the Inst of result. The parts depend on
// each other: head fixes the first columns, getFeatureVectors those after them, and
// firstFeatureColumn and readsSet must describe that same layout to the reading loop.
bool OvexDB::getInst(const std::string& object_type_name, int object_type_id, int first_monad,
                     int last_monad, const SetOfMonads& all_m_1, const std::string& prequery,
                     const std::list<FeatureInfo>& features, const std::string& monad_set_name,
                     eObjectRangeType range_type, int operation, SetOfMonadsWithInst& result) {
  if (!m_pConn) return false;
  static const char* const kMethod = "OvexDB::getInst";
  const std::string ot = lowerCased(object_type_name);
  const bool ownMonads = compareNoCase(monad_set_name, "monads") == 0;
  const std::string setName = lowerCased(monad_set_name);

  std::string columns, joins, from;
  std::vector<int> types;
  std::vector<std::string> names;
  std::vector<StringSetCacheEntry*> entries;
  if (!getFeatureVectors(features, ot, object_type_id, range_type, columns, types, names, entries,
                         joins, from)) {
    appendLocalError("OvexDB::getInst: getting feature vectors failed.\n");
    return false;
  }
  from += "\n";

  const std::string monadCondition =
      ownMonads ? "OS.first_monad>=" + monadToString(first_monad) +
                      " AND OS.first_monad<=" + monadToString(last_monad)
                : "OS.first_monad_vex_" + setName + ">=" + monadToString(first_monad) +
                      " AND OS.first_monad_vex_" + setName + "<=" + monadToString(last_monad);

  // A range near the whole database is cheaper read whole and tested row by
  // row; the condition goes into the SQL only when it leaves out more than a
  // fifth of the database at one end.
  // In 64 bits: the database's monads may span more than an int holds.
  const std::int64_t F = all_m_1.first();
  const std::int64_t L = all_m_1.last();
  const bool whole = F == first_monad && L == last_monad;
  bool restricted = false;
  if (!whole) {
    const std::int64_t d = (L - F) / 5;
    // With monads 1 to 1001, d is 200. The range 150 to 900 gets no condition in the SQL, since
    // neither 201 < 150 nor 801 > 900 holds; the range 300 to 1001 gets one, since 201 < 300.
    restricted = F + d < first_monad || L - d > last_monad;
  }

  std::string prequeryPart;
  // The parentheses keep an OR inside prequery from taking in the conditions around it. The
  // trailing AND is written only when monadCondition follows, or the SQL would end in a loose AND.
  if (!prequery.empty()) prequeryPart = " (" + prequery + (restricted ? ") AND " : ")");

  // The value read here replaces the parameter, which has already shaped the feature columns; the
  // two must agree, or the columns and their reading would part.
  if (!getOTObjectRangeType(object_type_name, range_type)) {
    appendLocalError("OvexDB::getInst: getting range type of object type " + object_type_name +
                     " failed.\n");
    return false;
  }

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
  std::string sql = "SELECT " + head + columns + "\n" + "FROM " + from;
  if (!prequery.empty()) {
    sql += "WHERE ";
    if (!joins.empty()) sql += joins + " AND ";
    sql += prequeryPart;
    if (restricted) sql += "\n" + monadCondition;
  } else if (!joins.empty() || restricted) {
    // Without a prequery, WHERE may be followed by the joins, the monad condition or both, and the
    // AND is written only between two parts that are both there.
    sql += "WHERE " + joins;
    if (!joins.empty() && restricted) sql += " AND ";
    if (restricted) sql += monadCondition;
  }

  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);

  Inst* inst = result.getInst();
  const int n = static_cast<int>(features.size());
  // Counts the head columns: id_d, first and last monad make 3, and the other heads have 2.
  const int firstFeatureColumn = (ownMonads && range_type == kWithSingleRangeObjects) ? 3 : 2;
  const bool readsSet = !ownMonads || (range_type != kWithSingleRangeObjects &&
                                       range_type != kWithSingleMonadObjects);
  const std::vector<eEVkind> kinds = atomicFeatureKinds(features, types);
  InstRow row(inst, n);
  try {
    bool more = m_pConn->hasRow();
    while (more) {
      row.prepare();
      int id_d = 0, first = 0, last = 0;
      std::unique_ptr<SetOfMonads> som;
      if (!readObjectRowMonads(readsSet, range_type, id_d, first, last, som)) {
        return accessTupleFailed(kMethod);
      }
      if (n > 0 && !(kinds.empty() ? getFeatureValues(n, range_type, firstFeatureColumn, features,
                                                      types, names, entries, row.values())
                                   : getAtomicFeatureValues(kinds, firstFeatureColumn,
                                                            row.values()))) {
        m_pConn->finalize();
        appendAccessTupleFailed(kMethod);
        return false;
      }

      // An empty named set has no first monad: its object lies nowhere and
      // satisfies no relation clause.
      const bool nowhere = !ownMonads && som->isEmpty();
      bool taken = (restricted || whole) && !nowhere;
      if (!taken && !nowhere) {
        if (operation == 2) {
          taken = first >= first_monad && first <= last_monad;
        } else if (operation == 0) {
          taken = first >= first_monad && last <= last_monad;
        } else {
          KORPEX_THROW(KorpexException, "Unknown monad set operation in OvexDB::getInst.");
        }
      }
      if (taken) {
        void* mem = row.objectSlot();
        InstObject* object;
        // A named set is kept whole, whatever the type's range type: read
        // inside out, from getObjectsHavingMonadsIn, it is whole too.
        if (!readsSet || hasOneRange(*som)) {
          // A set of one range needs no set object: first and last say it all, and som is freed at
          // the end of this pass.
          object = new (mem) InstObject(id_d, first, last, row.values(), n);
        } else {
          // release hands the set over and leaves som null, so the add below has to use first and
          // last, taken from the set earlier.
          object = new (mem) InstObject(id_d, som.release(), row.values(), n, false);
        }
        row.add(object, first, last);
      }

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
  // Reached only when the rows have been read to the end; the failures above leave inst without
  // this call, perhaps with part of the objects in it.
  inst->freeze();
  return true;
}
