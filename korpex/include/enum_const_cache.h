// EnumConstCache: enumerations and their constants in memory, so that the
// constant of an enumeration with a given value or name, and the
// enumeration's default, are found without SQL.
//
// The cache knows nothing of the database: its callers fill it with what they
// read from or write to the catalogue. Ids and names are taken as given (not
// lower-cased, not masked). Constant names compare byte for byte.
//
// Records handed out stay valid until their constant or enumeration is
// dropped or the cache is cleared; a changed value or default flag changes the
// record in place.
#ifndef ENUM_CONST_CACHE_H
#define ENUM_CONST_CACHE_H

#include <map>
#include <set>
#include <memory>
#include <string>

#include "infos.h"

class EnumConstCache {
 public:
  EnumConstCache() = default;
  EnumConstCache(const EnumConstCache&) = delete;
  EnumConstCache& operator=(const EnumConstCache&) = delete;
  ~EnumConstCache();

  // Forgets every enumeration and constant.
  void clear();

  // Adds an enumeration without constants; nothing when the id is known.
  void addEnum(int enum_id, const std::string& enum_name);

  // Adds a copy of the constant, and the enumeration when it is new.
  // Answers false, changing nothing, when the enumeration already holds the
  // value. Throws "It was there." when the value is new but the name is taken;
  // the by-value entry made for the new record then stays (and owns it).
  bool addEnumConst(int enum_id, const std::string& enum_name,
                    const EnumConstInfo& eci);

  // Forgets an enumeration and all its constants.
  void dropEnum(int enum_id);

  // Forgets one constant; nothing when it is not there.
  void dropEnumConst(int enum_id, const std::string& name);

  // Gives a constant a new value; nothing (answering true) when the constant
  // is not there. Answers false, changing nothing, when another constant of
  // the enumeration already holds the new value: the cache cannot hold two
  // constants under one value, so a caller whose catalogue now does should
  // drop the enumeration from the cache and let it be loaded anew.
  bool updateEnumConst(int enum_id, const std::string& name, int new_value);

  // Makes the named constant the only default of its enumeration; a name that
  // is not among the constants leaves the enumeration without a default.
  void setDefault(int enum_id, const std::string& name);

  const EnumConstInfo* findByName(int enum_id, const std::string& name) const;
  const EnumConstInfo* findByValue(int enum_id, int value) const;
  const EnumConstInfo* findByEnumNameAndValue(const std::string& enum_name,
                                              int value) const;
  // The default constant of lowest value, or null.
  const EnumConstInfo* getDefault(int enum_id) const;

  bool hasEnum(int enum_id) const;

  // An enumeration made through this cache's owner starts without constants,
  // and every constant added since is in the cache: a value the cache does
  // not hold is not taken. Forgotten with the enumeration or by clear().
  void markComplete(int enum_id) { m_complete.insert(enum_id); }
  bool isComplete(int enum_id) const { return m_complete.count(enum_id) != 0; }

 private:
  // Owns the records.
  typedef std::map<int, std::unique_ptr<EnumConstInfo>> ByValueMap;
  // Points at the records owned by the by-value map.
  typedef std::map<std::string, EnumConstInfo*> ByNameMap;

  std::map<int, ByValueMap> m_by_value;          // enum id -> constants
  std::map<int, ByNameMap> m_by_name;            // enum id -> constants
  std::map<int, std::string> m_enum_names;       // enum id -> enum name
  std::map<std::string, int> m_enum_ids;         // enum name -> enum id
  std::set<int> m_complete;                      // enum ids whose constants are all here
};

#endif  // ENUM_CONST_CACHE_H
