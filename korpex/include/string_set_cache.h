// StringSetCache: the database object's in-memory copy of the string tables
// of features stored FROM SET, kept per object type and feature: id_d to text
// for retrieval, text to id_d for storing and for queries.
//
// Absence is answered by false results; nothing here throws.
#ifndef STRING_SET_CACHE_H
#define STRING_SET_CACHE_H

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class SetOfMonads;
class Table;

// One cached string table.
class StringSetCacheEntry {
 public:
  StringSetCacheEntry(int object_type_id, const std::string& feature_name);

  int getObjectTypeId() const { return m_object_type_id; }
  const std::string& getFeatureName() const { return m_feature_name; }

  // Sets the text of an id_d (replacing an older one) and clears the
  // complete flag, so that the next full load reads the table again.
  void addPair(int id_d, const std::string& str);

  bool getString(int id_d, std::string& str) const;
  // The text of an id_d, or null; valid until the entry changes that id_d's
  // text or goes away.
  const std::string* findString(int id_d) const;

  // Builds the reverse map on first use: reverse lookups are rare next to
  // id_d lookups, so an entry keeps only the forward map until then.
  bool getID_D(const std::string& str, int& id_d);

  void buildReverseMap();

  // Adds every id_d as a monad.
  void getID_Ds(SetOfMonads& som) const;

  // Appends one row per text, in ascending id_d order.
  void getStrings(Table& table) const;

  // True only while the entry holds every row of its table as read by the
  // last full load; the loader reads the table only while this is false.
  bool isComplete() const { return m_complete; }
  void setComplete(bool complete) { m_complete = complete; }
  bool isReverseBuilt() const { return m_reverse_built; }

 private:
  int m_object_type_id;
  std::string m_feature_name;
  // Indexes the text of a small id_d directly; called after every addPair.
  void indexForward(int id_d, const std::string* str);

  // In ascending id_d order, for the readers that list the set.
  std::map<int, std::string> m_forward;
  // The texts of the id_ds below its size (null where the set has no such
  // id_d): stored sets number their strings from 1 without gaps, so a row's
  // id_d is found without a tree search. Larger id_ds are found in the map.
  std::vector<const std::string*> m_dense;
  // Keeps the pair of a replaced text too. Only looked up, never walked.
  std::unordered_map<std::string, int> m_reverse;
  bool m_complete = false;
  bool m_reverse_built = false;
};

class StringSetCache {
 public:
  StringSetCache() = default;
  StringSetCache(const StringSetCache&) = delete;
  StringSetCache& operator=(const StringSetCache&) = delete;
  ~StringSetCache() = default;

  // Deletes every entry; pointers handed out become invalid.
  void clear() { m_entries.clear(); }

  // The entry of the key, or null; creates none.
  StringSetCacheEntry* findEntry(int object_type_id, const std::string& feature_name);

  void add(int object_type_id, const std::string& feature_name, int id_d,
           const std::string& str);

  // Neither creates an entry.
  bool getString(int object_type_id, const std::string& feature_name, int id_d,
                 std::string& str) const;
  bool getID_D(int object_type_id, const std::string& feature_name,
               const std::string& str, int& id_d);

  void setComplete(int object_type_id, const std::string& feature_name,
                   bool complete);
  bool isComplete(int object_type_id, const std::string& feature_name) const;

  // The entry of the key, created empty when absent. It stays valid until
  // the cache is cleared or destroyed.
  StringSetCacheEntry* getEntry(int object_type_id,
                                const std::string& feature_name);

 private:
  typedef std::pair<int, std::string> Key;  // (object type id, feature name)
  const StringSetCacheEntry* findEntry(int object_type_id,
                                       const std::string& feature_name) const;

  std::map<Key, std::unique_ptr<StringSetCacheEntry>> m_entries;
};

#endif  // STRING_SET_CACHE_H
