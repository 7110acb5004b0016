/*
 * Keeps numbered feature slots, each with a description and an owned type, and a map from feature
 * name to slot number. setSize makes the empty slots, addEntry fills one, and the lookups go from
 * name to index and from index to type or description.
 */
#include "feature_env.h"

#include "korpex_exception.h"
#include "mql_types.h"
#include "string_func.h"

FeatureEnv::FeatureEnv() {}

FeatureEnv::~FeatureEnv() { setSize(0); }

// Starts afresh even for the same n: the owned types are destroyed, so pointers from findMQLType
// dangle afterwards. Zero or less leaves no slots.
void FeatureEnv::setSize(int n) {
  m_names.clear();
  m_types.clear();
  m_infos.clear();
  if (n >= 1) {
    m_types.resize(n);
    m_infos.assign(n, FeatureInfo("", "", 0, ""));
  }
}

void FeatureEnv::addEntry(int i, const FeatureInfo& info, MQLType* pType) {
  // Ownership is taken before the range check, so pType is deleted also when the index is refused.
  std::unique_ptr<MQLType> type(pType);
  if (i < 0 || i >= size()) {
    KORPEX_THROW(KorpexException, "Error in FeatureEnv::addEntry(" + intToString(i) +
                                      "): Index out of range (" + intToString(size()) + ").");
  }
  m_names.addEntry(info.getHumanReadableFeatureName(), i);
  m_types[i] = std::move(type);
  m_infos[i] = info;
}

int FeatureEnv::findFeatureIndex(const std::string& name) const {
  std::int32_t index = 0;
  if (!m_names.getEntry(name, index)) {
    KORPEX_THROW(KorpexException,
                 "Error in FeatureEnv::findFeatureIndex(\"" + name + "\"): feature name not found.");
  }
  return index;
}

MQLType* FeatureEnv::findMQLType(int i) const {
  if (i < 0 || i >= size()) {
    KORPEX_THROW(KorpexException, "Error in FeatureEnv::findMQLType(" + intToString(i) +
                                      "): Index out of range (" + intToString(size()) + ").");
  }
  return m_types[i].get();
}

const FeatureInfo& FeatureEnv::getFeatureInfoConstRef(int i) const {
  const int count = static_cast<int>(m_infos.size());
  if (i < 0 || i >= count) {
    KORPEX_THROW(KorpexException, "Error in FeatureEnv::getFeatureInfoConstRef(" +
                                      intToString(i) + "): Index out of range (" +
                                      intToString(count) + ").");
  }
  return m_infos[i];
}
