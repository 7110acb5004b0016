#include "string_set_cache.h"

#include "monads.h"
#include "table.h"

StringSetCacheEntry::StringSetCacheEntry(int object_type_id,
                                         const std::string& feature_name)
    : m_object_type_id(object_type_id), m_feature_name(feature_name) {}

void StringSetCacheEntry::addPair(int id_d, const std::string& str) {
  m_complete = false;
  m_forward[id_d] = str;
  if (m_reverse_built) m_reverse[str] = id_d;
}

bool StringSetCacheEntry::getString(int id_d, std::string& str) const {
  auto it = m_forward.find(id_d);
  if (it == m_forward.end()) return false;
  str = it->second;
  return true;
}

bool StringSetCacheEntry::getID_D(const std::string& str, int& id_d) {
  if (!m_reverse_built) buildReverseMap();
  auto it = m_reverse.find(str);
  if (it == m_reverse.end()) return false;
  id_d = it->second;
  return true;
}

void StringSetCacheEntry::buildReverseMap() {
  for (const auto& pair : m_forward) m_reverse[pair.second] = pair.first;
  m_reverse_built = true;
}

void StringSetCacheEntry::getID_Ds(SetOfMonads& som) const {
  for (const auto& pair : m_forward) som.add(pair.first);
}

void StringSetCacheEntry::getStrings(Table& table) const {
  for (const auto& pair : m_forward) {
    table.startRow();
    table.append(pair.second);
  }
}

void StringSetCache::add(int object_type_id, const std::string& feature_name,
                         int id_d, const std::string& str) {
  getEntry(object_type_id, feature_name)->addPair(id_d, str);
}

bool StringSetCache::getString(int object_type_id,
                               const std::string& feature_name, int id_d,
                               std::string& str) const {
  const StringSetCacheEntry* pEntry = findEntry(object_type_id, feature_name);
  return pEntry != nullptr && pEntry->getString(id_d, str);
}

bool StringSetCache::getID_D(int object_type_id,
                             const std::string& feature_name,
                             const std::string& str, int& id_d) {
  auto it = m_entries.find(Key(object_type_id, feature_name));
  return it != m_entries.end() && it->second->getID_D(str, id_d);
}

void StringSetCache::setComplete(int object_type_id,
                                 const std::string& feature_name,
                                 bool complete) {
  getEntry(object_type_id, feature_name)->setComplete(complete);
}

bool StringSetCache::isComplete(int object_type_id,
                                const std::string& feature_name) const {
  const StringSetCacheEntry* pEntry = findEntry(object_type_id, feature_name);
  return pEntry != nullptr && pEntry->isComplete();
}

StringSetCacheEntry* StringSetCache::getEntry(int object_type_id,
                                              const std::string& feature_name) {
  std::unique_ptr<StringSetCacheEntry>& slot =
      m_entries[Key(object_type_id, feature_name)];
  if (!slot) {
    slot = std::make_unique<StringSetCacheEntry>(object_type_id, feature_name);
  }
  return slot.get();
}

const StringSetCacheEntry* StringSetCache::findEntry(
    int object_type_id, const std::string& feature_name) const {
  auto it = m_entries.find(Key(object_type_id, feature_name));
  return it == m_entries.end() ? nullptr : it->second.get();
}
