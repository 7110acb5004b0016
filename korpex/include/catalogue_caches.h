// The database object's caches of the catalogue's features and
// enumerations, found by name (and id) in constant time however many object
// types and enumerations a database holds.
#ifndef CATALOGUE_CACHES_H
#define CATALOGUE_CACHES_H

#include <string>
#include <unordered_map>
#include <vector>

// The features of object types: for each type either nothing or every
// feature, in order of addition. Names are found ignoring ASCII letter case.
class FeatureCache {
 public:
  struct Feature {
    std::string name;  // as it was added
    int type_id;
    std::string default_value;
    bool is_computed;
  };

  // The feature of the type with that name, or null.
  const Feature* find(int object_type_id, const std::string& feature_name) const;
  // Adds the feature unless the type has one of that name already.
  void addIfMissing(int object_type_id, const Feature& feature);
  // The type's features in order of addition, or null when none is cached.
  const std::vector<Feature>* features(int object_type_id) const;
  void forget(int object_type_id, const std::string& feature_name);
  void forgetType(int object_type_id);
  void clear() { m_types.clear(); }

 private:
  struct TypeFeatures {
    std::vector<Feature> features;
    std::unordered_map<std::string, std::size_t> byName;  // lower-cased name -> index
  };
  std::unordered_map<int, TypeFeatures> m_types;
};

// Enumerations by id and by name (names compare exactly).
class EnumCache {
 public:
  const std::string* findName(int enum_id) const;
  // True and the id when the name is cached.
  bool findId(const std::string& enum_name, int& enum_id) const;
  // Keeps the first entry of an id or a name.
  void add(int enum_id, const std::string& enum_name);
  void forget(int enum_id);
  void clear();

 private:
  std::unordered_map<int, std::string> m_byId;
  std::unordered_map<std::string, int> m_byName;
};

#endif  // CATALOGUE_CACHES_H
