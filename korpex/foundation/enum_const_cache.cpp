#include "enum_const_cache.h"

#include "korpex_exception.h"
#include "undo_insert.h"

EnumConstCache::~EnumConstCache() { clear(); }

void EnumConstCache::clear() {
  // The by-name maps only point at records; drop them before their owners.
  m_by_name.clear();
  m_by_value.clear();
  m_enum_names.clear();
  m_enum_ids.clear();
  m_complete.clear();
}

void EnumConstCache::addEnum(int enum_id, const std::string& enum_name) {
  if (m_enum_names.count(enum_id) != 0) return;
  // In all four maps or, memory refused part-way, in none: an enumeration
  // known by id alone would never be found by its name.
  UndoInsert<std::map<int, std::string>> named(m_enum_names,
                                               m_enum_names.emplace(enum_id, enum_name));
  // A name already known under another id keeps that id.
  UndoInsert<std::map<std::string, int>> id(m_enum_ids, m_enum_ids.emplace(enum_name, enum_id));
  UndoInsert<std::map<int, ByValueMap>> by_value(m_by_value,
                                                 m_by_value.emplace(enum_id, ByValueMap()));
  m_by_name.emplace(enum_id, ByNameMap());
  by_value.keep();
  id.keep();
  named.keep();
}

bool EnumConstCache::addEnumConst(int enum_id, const std::string& enum_name,
                                  const EnumConstInfo& eci) {
  if (m_enum_names.count(enum_id) == 0) addEnum(enum_id, enum_name);
  ByValueMap& by_value = m_by_value[enum_id];
  if (by_value.count(eci.getValue()) != 0) return false;
  const auto added = by_value.emplace(eci.getValue(), std::make_unique<EnumConstInfo>(eci));
  ByNameMap& by_name = m_by_name[enum_id];
  if (by_name.count(eci.getName()) != 0) KORPEX_THROW(KorpexException, "It was there.");
  // Memory refused for the name takes the record out again: a constant found
  // by its value alone would answer every look-up by its name with nothing.
  UndoInsert<ByValueMap> record(by_value, added);
  by_name.emplace(eci.getName(), added.first->second.get());
  record.keep();
  return true;
}

void EnumConstCache::dropEnum(int enum_id) {
  auto it = m_enum_names.find(enum_id);
  if (it == m_enum_names.end()) return;
  const std::string name = it->second;
  m_enum_names.erase(it);
  m_enum_ids.erase(name);
  m_by_name.erase(enum_id);
  m_by_value.erase(enum_id);
  m_complete.erase(enum_id);
}

void EnumConstCache::dropEnumConst(int enum_id, const std::string& name) {
  auto nit = m_by_name.find(enum_id);
  if (nit == m_by_name.end()) return;
  auto rit = nit->second.find(name);
  if (rit == nit->second.end()) return;
  const int value = rit->second->getValue();
  nit->second.erase(rit);
  auto vit = m_by_value.find(enum_id);
  if (vit == m_by_value.end()) {
    KORPEX_THROW(KorpexException, "Enum wasn't there.");
  }
  if (vit->second.erase(value) == 0) {
    KORPEX_THROW(KorpexException, "It wasn't there");
  }
}

bool EnumConstCache::updateEnumConst(int enum_id, const std::string& name,
                                     int new_value) {
  auto nit = m_by_name.find(enum_id);
  if (nit == m_by_name.end()) return true;
  auto rit = nit->second.find(name);
  if (rit == nit->second.end()) return true;
  EnumConstInfo* pRecord = rit->second;
  auto vit = m_by_value.find(enum_id);
  if (vit == m_by_value.end()) {
    KORPEX_THROW(KorpexException, "Enum wasn't there");
  }
  ByValueMap& by_value = vit->second;
  const int old_value = pRecord->getValue();
  auto old_it = by_value.find(old_value);
  if (old_it == by_value.end()) {
    KORPEX_THROW(KorpexException, "It wasn't there");
  }
  if (new_value == old_value) return true;
  // Refused before anything changes: entering the record under a value that
  // another record holds would leave one of the two owned by no map.
  if (by_value.count(new_value) != 0) return false;
  // The place under the new value first: memory refused for it leaves the
  // record where it was, still owned.
  const auto moved = by_value.emplace(new_value, nullptr).first;
  moved->second = std::move(old_it->second);
  by_value.erase(old_it);
  moved->second->setValue(new_value);
  return true;
}

void EnumConstCache::setDefault(int enum_id, const std::string& name) {
  auto nit = m_by_name.find(enum_id);
  if (nit == m_by_name.end()) return;
  for (auto& entry : nit->second) {
    entry.second->setIsDefault(entry.second->getName() == name);
  }
}

const EnumConstInfo* EnumConstCache::findByName(int enum_id,
                                                const std::string& name) const {
  auto nit = m_by_name.find(enum_id);
  if (nit == m_by_name.end()) return nullptr;
  auto rit = nit->second.find(name);
  return rit == nit->second.end() ? nullptr : rit->second;
}

const EnumConstInfo* EnumConstCache::findByValue(int enum_id, int value) const {
  auto vit = m_by_value.find(enum_id);
  if (vit == m_by_value.end()) return nullptr;
  auto rit = vit->second.find(value);
  return rit == vit->second.end() ? nullptr : rit->second.get();
}

const EnumConstInfo* EnumConstCache::findByEnumNameAndValue(
    const std::string& enum_name, int value) const {
  auto it = m_enum_ids.find(enum_name);
  if (it == m_enum_ids.end()) return nullptr;
  return findByValue(it->second, value);
}

const EnumConstInfo* EnumConstCache::getDefault(int enum_id) const {
  auto vit = m_by_value.find(enum_id);
  if (vit == m_by_value.end()) return nullptr;
  for (const auto& entry : vit->second) {
    if (entry.second->getIsDefault()) return entry.second.get();
  }
  return nullptr;
}

bool EnumConstCache::hasEnum(int enum_id) const {
  return m_enum_names.count(enum_id) != 0;
}
