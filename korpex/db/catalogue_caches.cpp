/*
 * Two in-memory lookups: features per object type, and enumerations by id or by name. A type's
 * features sit in a vector in the order added, beside a map from lower-cased name to index, and
 * each change must keep the two in step. Enumerations sit in two maps that mirror each other.
 * Pointers handed out lead into these containers, so a later add or forget can leave them
 * dangling.
 */
#include "catalogue_caches.h"

#include "string_func.h"
#include "undo_insert.h"

const FeatureCache::Feature* FeatureCache::find(int object_type_id,
                                                const std::string& feature_name) const {
  const auto type = m_types.find(object_type_id);
  if (type == m_types.end()) return nullptr;
  const auto at = type->second.byName.find(lowerCased(feature_name));
  return at == type->second.byName.end() ? nullptr : &type->second.features[at->second];
}

// The first entry for a name stays: "Lemma" added after "lemma" is dropped.
void FeatureCache::addIfMissing(int object_type_id, const Feature& feature) {
  TypeFeatures& type = m_types[object_type_id];
  const auto added = type.byName.emplace(lowerCased(feature.name), type.features.size());
  if (!added.second) return;
  // Out of memory here, the name must not stay behind pointing past the end.
  try {
    type.features.push_back(feature);
  } catch (...) {
    type.byName.erase(added.first);
    throw;
  }
}

// A type whose features were all forgotten answers nullptr, like an unknown one.
const std::vector<FeatureCache::Feature>* FeatureCache::features(int object_type_id) const {
  const auto type = m_types.find(object_type_id);
  if (type == m_types.end() || type->second.features.empty()) return nullptr;
  return &type->second.features;
}

void FeatureCache::forget(int object_type_id, const std::string& feature_name) {
  const auto type = m_types.find(object_type_id);
  if (type == m_types.end()) return;
  TypeFeatures& t = type->second;
  const auto at = t.byName.find(lowerCased(feature_name));
  if (at == t.byName.end()) return;
  const std::size_t gone = at->second;
  t.byName.erase(at);
  t.features.erase(t.features.begin() + static_cast<std::ptrdiff_t>(gone));
  for (auto& entry : t.byName) {
    // Erasing index 1 of a, b, c moves c from 2 to 1, so its entry must follow.
    if (entry.second > gone) --entry.second;
  }
}

void FeatureCache::forgetType(int object_type_id) { m_types.erase(object_type_id); }

const std::string* EnumCache::findName(int enum_id) const {
  const auto at = m_byId.find(enum_id);
  return at == m_byId.end() ? nullptr : &at->second;
}

// enum_id is written only when the name is found; case matters here, unlike for features.
bool EnumCache::findId(const std::string& enum_name, int& enum_id) const {
  const auto at = m_byName.find(enum_name);
  if (at == m_byName.end()) return false;
  enum_id = at->second;
  return true;
}

void EnumCache::add(int enum_id, const std::string& enum_name) {
  // Memory refused for the name takes the id out again: the enumeration is
  // found both ways or neither.
  UndoInsert<std::unordered_map<int, std::string>> by_id(m_byId,
                                                         m_byId.emplace(enum_id, enum_name));
  m_byName.emplace(enum_name, enum_id);
  by_id.keep();
}

void EnumCache::forget(int enum_id) {
  const auto at = m_byId.find(enum_id);
  if (at == m_byId.end()) return;
  const auto named = m_byName.find(at->second);
  // The name may be mapped to another id; that entry must stay.
  if (named != m_byName.end() && named->second == enum_id) m_byName.erase(named);
  m_byId.erase(at);
}

void EnumCache::clear() {
  m_byId.clear();
  m_byName.clear();
}
