/*
 * Caches the texts of string features by numeric id, with one entry for each pair of object type
 * and feature name. An entry owns its texts in an ordered map; a dense array of pointers into that
 * map speeds up lookups by id, and a hash map from text to id is built only when first asked for.
 * Adding a pair updates all of these together and clears the entry's complete flag, so setComplete
 * has to come after the last add. Adding or setting the flag creates a missing entry, while
 * lookups do not.
 */
#include "string_set_cache.h"

#include <algorithm>

#include "monads.h"
#include "table.h"
#include "undo_insert.h"

StringSetCacheEntry::StringSetCacheEntry(int object_type_id,
                                         const std::string& feature_name)
    : m_object_type_id(object_type_id), m_feature_name(feature_name) {}

void StringSetCacheEntry::addPair(int id_d, const std::string& str) {
  // Whatever needs memory comes first, each step taken out again when a
  // later one is refused: the entry is left as it was, never with an id_d
  // whose text is empty or a text the reverse map does not know.
  std::string text(str);
  // emplace leaves an existing id_d and its text alone, so the old text stays readable until the
  // swap at the end.
  const auto forward = m_forward.emplace(id_d, std::string());
  UndoInsert<std::map<int, std::string>> new_id_d(m_forward, forward);
  if (m_reverse_built) {
    const auto reverse = m_reverse.emplace(str, id_d);
    UndoInsert<std::unordered_map<std::string, int>> new_text(m_reverse, reverse);
    // The index may keep this address because nodes of a std::map do not move when others are
    // added. The text behind it is filled in by the swap below.
    indexForward(id_d, &forward.first->second);
    new_text.keep();
    // When two ids share a text, the one added last wins.
    reverse.first->second = id_d;
  } else {
    indexForward(id_d, &forward.first->second);
  }
  new_id_d.keep();
  // swap allocates nothing, so nothing can fail once the insertions have been kept.
  forward.first->second.swap(text);
  m_complete = false;
}

// Keeps the rule findString relies on: each id in the map that is below m_dense.size() has its
// pointer in the index. The pair must already be in m_forward, since its size sets how far the
// index may grow.
void StringSetCacheEntry::indexForward(int id_d, const std::string* str) {
  if (id_d < 0) return;
  const std::size_t id = static_cast<std::size_t>(id_d);
  // With 100 texts in the map the limit is 1224: id 1223 still enlarges the index, and id 1224
  // does not.
  if (id >= m_dense.size()) {
    // Grow only while the index stays within a small multiple of the set's
    // size; a far outlier stays in the map alone.
    if (id >= 2 * m_forward.size() + 1024) return;
    const std::size_t old_size = m_dense.size();
    // At least doubling the size keeps the cost of repeated growth low when ids arrive in
    // ascending order.
    m_dense.resize(std::max(id + 1, 2 * old_size), nullptr);
    // Ids of the new span that the map already holds (outliers added while
    // the index was smaller) join the index.
    for (auto it = m_forward.lower_bound(static_cast<int>(old_size));
         it != m_forward.end() && static_cast<std::size_t>(it->first) < m_dense.size(); ++it) {
      m_dense[static_cast<std::size_t>(it->first)] = &it->second;
    }
  }
  m_dense[id] = str;
}

const std::string* StringSetCacheEntry::findString(int id_d) const {
  if (id_d >= 0 && static_cast<std::size_t>(id_d) < m_dense.size()) {
    // A null slot is a final answer, as ids within the index's span are not left in the map alone.
    return m_dense[static_cast<std::size_t>(id_d)];
  }
  auto it = m_forward.find(id_d);
  return it == m_forward.end() ? nullptr : &it->second;
}

bool StringSetCacheEntry::getString(int id_d, std::string& str) const {
  const std::string* found = findString(id_d);
  if (found == nullptr) return false;
  str = *found;
  return true;
}

bool StringSetCacheEntry::getID_D(const std::string& str, int& id_d) {
  if (!m_reverse_built) buildReverseMap();
  auto it = m_reverse.find(str);
  if (it == m_reverse.end()) return false;
  id_d = it->second;
  return true;
}

// Walks the map by ascending id, so for a text held by several ids the highest one wins. The flag
// is set last; if memory runs out midway, the next lookup builds the map again.
void StringSetCacheEntry::buildReverseMap() {
  for (const auto& pair : m_forward) m_reverse[pair.second] = pair.first;
  m_reverse_built = true;
}

void StringSetCacheEntry::getID_Ds(SetOfMonads& som) const {
  for (const auto& pair : m_forward) som.add(pair.first);
}

// Adds one row of one cell per text, in ascending order of id.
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
  if (StringSetCacheEntry* pEntry = findEntry(object_type_id, feature_name)) return pEntry;
  // Made whole before the map takes it: memory refused leaves no key
  // without its entry.
  auto entry = std::make_unique<StringSetCacheEntry>(object_type_id, feature_name);
  return m_entries.emplace(Key(object_type_id, feature_name), std::move(entry))
      .first->second.get();
}

const StringSetCacheEntry* StringSetCache::findEntry(
    int object_type_id, const std::string& feature_name) const {
  auto it = m_entries.find(Key(object_type_id, feature_name));
  return it == m_entries.end() ? nullptr : it->second.get();
}

StringSetCacheEntry* StringSetCache::findEntry(int object_type_id,
                                               const std::string& feature_name) {
  auto it = m_entries.find(Key(object_type_id, feature_name));
  return it == m_entries.end() ? nullptr : it->second.get();
}
