#include "string2som_map.h"

#include "korpex_exception.h"

String2SOMMapConstIterator::String2SOMMapConstIterator() : m_pMap(nullptr) {}

String2SOMMapConstIterator::String2SOMMapConstIterator(const String2SOMMap* pMap)
    : m_pMap(pMap) {
  if (m_pMap != nullptr) m_it = m_pMap->m_map.begin();
}

bool String2SOMMapConstIterator::hasNext() const {
  return m_pMap != nullptr && m_it != m_pMap->m_map.end();
}

std::string String2SOMMapConstIterator::next() {
  if (!hasNext()) {
    KORPEX_THROW(KorpexException,
                 "String2SOMMapConstIterator::next(): hasNext() is false. "
                 "Thus this function should not be called.");
  }
  std::string key = m_it->first;
  ++m_it;
  return key;
}

std::string String2SOMMapConstIterator::current() const {
  if (!hasNext()) {
    KORPEX_THROW(KorpexException,
                 "String2SOMMapConstIterator::current(): hasNext() is false. "
                 "Thus this function should not be called.");
  }
  return m_it->first;
}

template <class Fill>
void String2SOMMap::addTo(const std::string& key, Fill fill) {
  const auto at = m_map.find(key);
  if (at != m_map.end()) {
    fill(*at->second);
    return;
  }
  // A new key's set is filled before the map takes it: memory refused
  // leaves no key without its monads (or without a set at all).
  auto som = std::make_unique<SetOfMonads>();
  fill(*som);
  m_map.emplace(key, std::move(som));
}

void String2SOMMap::addMonad(const std::string& key, int monad) {
  addTo(key, [monad](SetOfMonads& som) { som.add(monad); });
}

void String2SOMMap::addMonadRange(const std::string& key, int first, int last) {
  // Build the range before touching the map, so a bad range adds no key.
  const MonadSetElement mse(first, last);
  addTo(key, [&mse](SetOfMonads& som) { som.addMSE(mse); });
}

void String2SOMMap::addSOM(const std::string& key, const SetOfMonads& som) {
  addTo(key, [&som](SetOfMonads& set) { set.unionWith(som); });
}

SetOfMonads String2SOMMap::getSOM(const std::string& key) const {
  auto it = m_map.find(key);
  return it == m_map.end() ? SetOfMonads() : *it->second;
}

bool String2SOMMap::hasKey(const std::string& key) const {
  return m_map.count(key) != 0;
}
