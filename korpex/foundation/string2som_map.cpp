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

SetOfMonads& String2SOMMap::setOf(const std::string& key) {
  std::unique_ptr<SetOfMonads>& slot = m_map[key];
  if (!slot) slot = std::make_unique<SetOfMonads>();
  return *slot;
}

void String2SOMMap::addMonad(const std::string& key, int monad) {
  setOf(key).add(monad);
}

void String2SOMMap::addMonadRange(const std::string& key, int first, int last) {
  // Build the range before touching the map, so a bad range adds no key.
  const MonadSetElement mse(first, last);
  setOf(key).addMSE(mse);
}

void String2SOMMap::addSOM(const std::string& key, const SetOfMonads& som) {
  setOf(key).unionWith(som);
}

SetOfMonads String2SOMMap::getSOM(const std::string& key) const {
  auto it = m_map.find(key);
  return it == m_map.end() ? SetOfMonads() : *it->second;
}

bool String2SOMMap::hasKey(const std::string& key) const {
  return m_map.count(key) != 0;
}
