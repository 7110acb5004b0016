// Helpers for tests that store objects: object types made through the
// engine, monad sets from their text form, and what the plain sqlite3 client
// shows of the monad bounds.
#ifndef OBJECT_FIXTURE_H
#define OBJECT_FIXTURE_H

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "fresh_database.h"
#include "infos.h"
#include "inst_object.h"
#include "monads.h"
#include "ovex_value.h"
#include "table.h"

namespace dbtest {

// An object type made by the engine; its id.
inline int createType(FreshDatabase& fresh, const std::string& name,
                      const std::list<FeatureInfo>& features, eObjectRangeType range_type,
                      eMonadUniquenessType uniqueness = kWithoutUniqueMonads) {
  int id = 0;
  EXPECT_TRUE(fresh->createObjectType(name, features, range_type, uniqueness, id))
      << fresh->errorMessage();
  return id;
}

// " { 1-3, 7 } " -> the set.
inline SetOfMonads som(const std::string& text) {
  SetOfMonads result;
  result.fromString(text);
  return result;
}

// "min_m|max_m|largest_object_length" as the client shows them.
inline std::string bounds(FreshDatabase& fresh, const std::string& lower_type_name) {
  return fresh.client("SELECT (SELECT min_m FROM min_m), (SELECT max_m FROM max_m), "
                      "(SELECT largest_object_length FROM object_types "
                      "WHERE object_type_name = '" + lower_type_name + "');");
}

// Every row of a result table, cells joined by "|", one line per row.
inline std::string dumpTable(Table& table) {
  std::string out;
  TableIterator it = table.iterator();
  while (it.hasNext()) {
    const TableRow& row = it.next();
    std::string line;
    for (int column = 1; column <= row.size(); ++column) {
      if (column > 1) line += "|";
      line += row.getColumn(column);
    }
    out += line + "\n";
  }
  return out;
}

// New objects for bulk creation, owned here; list() is what the bulk
// operations take.
class ObjectList {
 public:
  void add(int id_d, const SetOfMonads& monads, const std::vector<OvexValue>& values = {}) {
    OvexValue* array = values.empty() ? nullptr : new OvexValue[values.size()];
    for (std::size_t i = 0; i < values.size(); ++i) array[i] = values[i];
    m_owned.emplace_back(new InstObject(id_d, new SetOfMonads(monads), array,
                                        static_cast<int>(values.size()), true));
    m_list.push_back(m_owned.back().get());
  }
  const std::list<InstObject*>& list() const { return m_list; }

 private:
  std::vector<std::unique_ptr<InstObject>> m_owned;
  std::list<InstObject*> m_list;
};

}  // namespace dbtest

#endif  // OBJECT_FIXTURE_H
