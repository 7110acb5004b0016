/*
 * Works out the limit behind a WITH MAX RANGE clause, which is either a number fixed at
 * construction or the length of the largest object of a named type. The stages lean on each other:
 * symbol() resolves the type and feature names into ids, type() judges that feature id, and
 * monads() fetches the length. The return value reports a database failure while bResult reports a
 * mistake in the query, so both have to be looked at.
 */
#include "mql_max_range.h"

#include <memory>

#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "ovexdb.h"
#include "string_func.h"

MaxRange::MaxRange(int max_range)
    : m_max_range(max_range),
      m_object_type_id(0),
      m_range_type(kWithMultipleRangeObjects),
      m_monad_uniqueness_type(kWithoutUniqueMonads),
      m_feature_type_id(0) {}

// Takes ownership of both strings and frees them once they are copied, so the pointers must be
// non-null, heap-allocated and not used by the caller afterwards.
MaxRange::MaxRange(std::string* pObjectTypeName, std::string* pFeatureName)
    : MaxRange(0) {
  std::unique_ptr<std::string> object_type_name(pObjectTypeName);
  std::unique_ptr<std::string> feature_name(pFeatureName);
  m_object_type_name = *object_type_name;
  m_feature_name = *feature_name;
}

MaxRange::~MaxRange() {}

void MaxRange::weed(MQLExecEnv*, bool& bResult) { bResult = true; }

bool MaxRange::symbol(MQLExecEnv* pEE, bool& bResult) {
  // An empty object type name marks the plain-number form: nothing is looked up, and the feature
  // id is set to one that type() accepts.
  if (m_object_type_name.empty()) {
    m_feature_type_id = FEATURE_TYPE_SET_OF_MONADS;
    bResult = true;
    return true;
  }
  bool bExists = false;
  if (!pEE->m_pDB->objectTypeExists(m_object_type_name, bExists, m_object_type_id, m_range_type,
                                  m_monad_uniqueness_type)) {
    pEE->m_pError->append("DB error checking existence of object type name '" +
                        m_object_type_name + "'.\n");
    return false;
  }
  if (!bExists) {
    pEE->m_pError->append("Object type name '" + m_object_type_name + "' does not exist.\n");
    bResult = false;
    return true;
  }
  if (compareNoCase(m_feature_name, "monads") == 0) {
    m_feature_type_id = FEATURE_TYPE_SET_OF_MONADS;
    bResult = true;
  } else {
    m_feature_type_id = 0;
    pEE->m_pError->append("On the WITH MAX RANGE clause, the feature " + m_feature_name +
                        "\nis not 'monads'. Other monad sets have not yet been implemented.\n");
    bResult = false;
  }
  return true;
}

bool MaxRange::type(MQLExecEnv* pEE, bool& bResult) {
  if (m_object_type_name.empty() || m_feature_type_id == FEATURE_TYPE_SET_OF_MONADS) {
    bResult = true;
  } else {
    bResult = false;
    pEE->m_pError->append("On the WITH MAX RANGE clause, the feature " + m_feature_name +
                        "\nis not of type 'SET OF MONADS'.\n");
  }
  return true;
}

bool MaxRange::monads(MQLExecEnv* pEE, bool& bResult) {
  // With a named type the fetched length replaces the initial 0; in the plain-number form the
  // constructor's value stays.
  if (!m_object_type_name.empty() &&
      !pEE->m_pDB->getLargestObjectLength(m_object_type_name, m_range_type, m_max_range)) {
    pEE->m_pError->append("Could not get largest object length for feature 'monads' on\n"
                        "object type name '" +
                        m_object_type_name + "' .\n");
    return false;
  }
  bResult = true;
  return true;
}

bool MaxRange::exec(MQLExecEnv*) { return true; }
