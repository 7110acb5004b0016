// UndoInsert: takes an element that a fill of several maps has just put into
// one of them out again, unless the fill gets to its end. A cache filled
// under memory that runs out part-way is then left as it was before, never
// holding an entry in one of its maps and not in the others.
#ifndef UNDO_INSERT_H
#define UNDO_INSERT_H

#include <utility>

template <class Map>
class UndoInsert {
 public:
  // `inserted` is what the map's emplace or insert answered; an element that
  // was there already is left alone.
  UndoInsert(Map& map, const std::pair<typename Map::iterator, bool>& inserted)
      : m_pMap(inserted.second ? &map : nullptr), m_at(inserted.first) {}
  ~UndoInsert() {
    if (m_pMap != nullptr) m_pMap->erase(m_at);
  }
  UndoInsert(const UndoInsert&) = delete;
  UndoInsert& operator=(const UndoInsert&) = delete;

  // The fill got to its end: the element stays.
  void keep() { m_pMap = nullptr; }

 private:
  Map* m_pMap;
  typename Map::iterator m_at;
};

#endif  // UNDO_INSERT_H
