// Features: their rows in the features table, existence (computed features
// and the object's monads included) and the per-type listing, with the
// feature cache that spares the MQL compiler its repeated questions.
//
// The feature cache holds, for each object type, either nothing or every
// feature of the type.
#include <list>

#include "korpex_exception.h"
#include "ovex_connection.h"
#include "ovexdb.h"
#include "string_func.h"
#include "catalogue_caches.h"

namespace {

// Expects the bare name: featureExists cuts off the parentheses first, so "first_monad" matches
// here and "first_monad(foo)" does not.
bool isMonadSetComputedName(const std::string& name) {
  return compareNoCase(name, "first_monad") == 0 || compareNoCase(name, "last_monad") == 0 ||
         compareNoCase(name, "monad_count") == 0 ||
         compareNoCase(name, "monad_set_length") == 0;
}

}  // namespace

// The type's features must be loaded already, or be loading, when this is called: a single entry
// put under a type with none would pass for the complete list.
void OvexDB::appendFeatureToCache(int object_type_id, const std::string& feature_name,
                                  int feature_type_id, const std::string& default_value,
                                  bool is_computed) {
  m_pFeatureCache->addIfMissing(
      object_type_id, FeatureCache::Feature{feature_name, feature_type_id, default_value,
                                            is_computed});
}

void OvexDB::addFeatureToCacheIfMissing(int object_type_id, const std::string& feature_name,
                                        int feature_type_id,
                                        const std::string& default_value,
                                        bool is_computed) {
  appendFeatureToCache(object_type_id, feature_name, feature_type_id, default_value,
                       is_computed);
}

// Inserts the row, makes the string set table where one is needed, and touches the cache last, so
// a feature whose table could not be made is not added to the cache by this call.
bool OvexDB::createFeature(const std::string& object_type_name, int object_type_id,
                           const FeatureInfo& feature) {
  static const char* const kMethod = "OvexDB::createFeature";
  if (!m_pConn) return false;
  // One lower-case spelling serves the row, the set table and the cache: a feature declared as
  // Lemma is stored as vex_lemma and cached as lemma.
  const std::string f = lowerCased(feature.getName());
  const std::string sql = "INSERT INTO features (\n"
                          "    object_type_id,\n"
                          "    feature_name,\n"
                          "    feature_type_id,\n"
                          "    default_value,\n"
                          "    computed\n"
                          ")\n"
                          "VALUES (\n"
                          "    " + intToString(object_type_id) + ", " +
                          escapeStringForSQL("vex_" + f) + ", " + intToString(feature.getType()) +
                          ", " + escapeStringForSQL(feature.getDefaultValue()) + ", '" +
                          (feature.isComputed() ? "Y" : "N") + "'\n" + ")";
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  const int retrieved_type = feature.getRetrievedType();
  const int basic_type = featureTypeIdBasicType(retrieved_type);
  // A string FROM SET is stored as an id_d in the objects table, with its text in a table of its
  // own, which getFeatureVectors later joins or loads.
  if ((retrieved_type & FEATURE_TYPE_FROM_SET) != 0 &&
      (basic_type == FEATURE_TYPE_STRING || basic_type == FEATURE_TYPE_ASCII)) {
    if (!createStringSetTable(object_type_name, f)) {
      appendStepFailed(kMethod, "Creating OT_vex_FEATURE_NAME_set table for object type " +
                                    object_type_name + " and feature " + f);
      return false;
    }
  }
  std::list<FeatureInfo> scratch;
  // The type has to be loaded before the new feature is added, or that one feature would look like
  // the whole list. With nothing cached, this reads the table, the new row included, and the add
  // below has nothing left to do. With a list already cached, no query runs and the add is what
  // brings the new feature in.
  if (!getFeaturesForObjectType(object_type_id, scratch)) return false;
  addFeatureToCacheIfMissing(object_type_id, f, feature.getType(), feature.getDefaultValue(),
                             feature.isComputed());
  return true;
}

// Tries the sources in order: the fixed answer for monads, the computed names, the cache, then the
// table. The return value tells whether the question could be answered and exists holds the
// answer, so an absent feature gives true with exists false. The other outputs are then left as
// they were and must not be read.
bool OvexDB::featureExists(const std::string& feature_name, int object_type_id, bool& exists,
                           int& feature_type_id, std::string& default_value,
                           bool& is_computed) {
  static const char* const kMethod = "OvexDB::featureExists";
  if (!m_pConn) return false;
  if (compareNoCase(feature_name, "monads") == 0) {
    // Every object has its monads; nothing to ask the database.
    feature_type_id = FEATURE_TYPE_SET_OF_MONADS;
    default_value = " { 1 } ";
    is_computed = false;
    exists = true;
    return true;
  }

  std::list<std::string> pieces;
  // "last_monad(foo)" gives the pieces last_monad and foo. A name in one piece gets the object's
  // own monads as its parameter, which matters only if the name is a computed one.
  splitString(feature_name, "()", pieces);
  std::string base;
  std::string parameter;
  if (pieces.empty()) {
    KORPEX_THROW(KorpexException, "Unknown result from split_string.");
  } else if (pieces.size() == 1) {
    base = pieces.front();
    parameter = "monads";
  } else if (pieces.size() == 2) {
    base = pieces.front();
    parameter = pieces.back();
  } else {
    KORPEX_THROW(KorpexException, "Unknown feature name structure: " + feature_name);
  }

  if (isMonadSetComputedName(base)) {
    bool parameter_exists = false;
    int parameter_type = 0;
    std::string parameter_default;
    bool parameter_computed = false;
    // The parameter is looked up as a feature in its own right. The default, monads, returns at
    // the first test without a query. A computed name such as monad_count comes back as an
    // integer, which the set-of-monads test below refuses, so computed features do not nest.
    if (!featureExists(parameter, object_type_id, parameter_exists, parameter_type,
                       parameter_default, parameter_computed)) {
      appendLocalError(std::string(kMethod) + ": " +
                       "parameter1 feature did not exist for feature " + feature_name + "\n");
    }
    if (parameter_exists &&
        featureTypeIdBasicType(parameter_type) == FEATURE_TYPE_SET_OF_MONADS) {
      feature_type_id = FEATURE_TYPE_INTEGER;
      default_value = "1";
      is_computed = true;
      exists = true;
    } else {
      appendLocalError(std::string(kMethod) + ": " + "parameter1 of " + feature_name +
                       " did not exist, or was not a set of monads." + "\n");
      exists = false;
    }
    return true;
  }

  if (const FeatureCache::Feature* cached = m_pFeatureCache->find(object_type_id, feature_name)) {
    feature_type_id = cached->type_id;
    default_value = cached->default_value;
    is_computed = cached->is_computed;
    exists = true;
    return true;
  }

  const std::string sql = "SELECT feature_type_id, default_value, computed\n"
                          "FROM features\n"
                          "WHERE object_type_id = " + intToString(object_type_id) + "\n" +
                          "      AND feature_name = " +
                          escapeStringForSQL("vex_" + lowerCased(feature_name));
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  if (m_pConn->hasRow()) {
    try {
      if (!m_pConn->accessTuple(0, feature_type_id) || !m_pConn->accessTuple(1, default_value) ||
          !m_pConn->accessTuple(2, is_computed)) {
        return accessTupleFailed(kMethod);
      }
    } catch (const OvexNULLValueException&) {
      return nullValueFailed(kMethod);
    }
    exists = true;
  } else {
    exists = false;
  }
  // This result has to be closed first, because the call below may run its own SELECT on the same
  // connection.
  m_pConn->finalize();
  // Loads the type's features into the cache when they are not there yet.
  std::list<FeatureInfo> scratch;
  return getFeaturesForObjectType(object_type_id, scratch);
}

// Appends to features without clearing it, so the caller passes an empty list to get this type
// alone. The computed flag goes into the cache entry and not into the FeatureInfo. After a failure
// the list may still hold the rows read so far, while the cache holds none of them.
bool OvexDB::getFeaturesForObjectType(int object_type_id, std::list<FeatureInfo>& features) {
  static const char* const kMethod = "OvexDB::getFeaturesForObjectType";
  if (!m_pConn) return false;
  if (const std::vector<FeatureCache::Feature>* cached = m_pFeatureCache->features(object_type_id)) {
    for (const FeatureCache::Feature& f : *cached) {
      features.push_back(FeatureInfo(f.name, "", f.type_id, f.default_value));
    }
    return true;
  }

  const std::string sql = "SELECT feature_name, feature_type_id, default_value, computed\n"
                          "FROM features\n"
                          "WHERE object_type_id = " + intToString(object_type_id) +
                          "\nORDER BY feature_type_id";
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  // The cache takes the type's features row by row; a read that stops
  // part-way (memory, a failed step) must not leave some of them there as
  // though they were all.
  struct PartialLoad {
    FeatureCache* cache;
    int type;
    bool whole = false;
    // Runs on every way out once the rows are being read, early returns and exceptions alike. If
    // the third of five rows fails, the two already added are taken out again and the next call
    // reads the table afresh.
    ~PartialLoad() {
      if (!whole) cache->forgetType(type);
    }
  } load{m_pFeatureCache.get(), object_type_id};
  try {
    bool more = m_pConn->hasRow();
    while (more) {
      std::string column_name;
      int feature_type_id = 0;
      std::string default_value;
      bool is_computed = false;
      if (!m_pConn->accessTuple(0, column_name) || !m_pConn->accessTuple(1, feature_type_id) ||
          !m_pConn->accessTuple(2, default_value) || !m_pConn->accessTuple(3, is_computed)) {
        return accessTupleFailed(kMethod);
      }
      const std::string name = decodeFeatureName(column_name);
      features.push_back(FeatureInfo(name, "", feature_type_id, default_value));
      addFeatureToCacheIfMissing(object_type_id, name, feature_type_id, default_value,
                                 is_computed);
      if (!m_pConn->getNextTuple(more)) return getNextTupleFailed(kMethod);
    }
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(kMethod);
  }
  // Set only after the loop has run out of rows; from here the destructor leaves the cached list
  // in place.
  load.whole = true;
  m_pConn->finalize();
  return true;
}
