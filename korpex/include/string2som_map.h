// String2SOMMap: sets of monads gathered under text keys, in byte order of
// the keys. The map owns its sets.
#ifndef STRING2SOM_MAP_H
#define STRING2SOM_MAP_H

#include <map>
#include <memory>
#include <string>

#include "monads.h"

class String2SOMMap;

// Walks the keys of a String2SOMMap in order; read a key's set with
// String2SOMMap::getSOM. Valid while the map lives and gains no keys.
class String2SOMMapConstIterator {
 public:
  String2SOMMapConstIterator();
  explicit String2SOMMapConstIterator(const String2SOMMap* pMap);

  bool hasNext() const;
  // The current key; then moves to the next one.
  std::string next();
  std::string current() const;

 private:
  const String2SOMMap* m_pMap;
  std::map<std::string, std::unique_ptr<SetOfMonads>>::const_iterator m_it;
};

class String2SOMMap {
 public:
  typedef std::map<std::string, std::unique_ptr<SetOfMonads>> Map;

  String2SOMMap() = default;
  String2SOMMap(const String2SOMMap&) = delete;
  String2SOMMap& operator=(const String2SOMMap&) = delete;

  void addMonad(const std::string& key, int monad);
  // Last below first throws BadMonadsException.
  void addMonadRange(const std::string& key, int first, int last);
  // Union with what the key holds.
  void addSOM(const std::string& key, const SetOfMonads& som);

  // A copy of the key's set; the empty set when the key is absent.
  SetOfMonads getSOM(const std::string& key) const;
  bool hasKey(const std::string& key) const;
  bool isEmpty() const { return m_map.empty(); }

  String2SOMMapConstIterator const_iterator() const {
    return String2SOMMapConstIterator(this);
  }

 private:
  friend class String2SOMMapConstIterator;
  // Hands the key's set to `fill`, a new one when the key has none.
  template <class Fill>
  void addTo(const std::string& key, Fill fill);

  Map m_map;
};

#endif  // STRING2SOM_MAP_H
