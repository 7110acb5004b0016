// Catalogue records: the small value types through which the catalogue
// (object types, features, enumeration constants) travels in the engine, and
// the layout of the feature type id that every layer must read the same way.
#ifndef INFOS_H
#define INFOS_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

class OvexValue;

// ---------------------------------------------------------------------------
// Feature type id: a signed 32-bit integer.
//   bits 0-7   basic type code (below)
//   bit 8      declared WITH INDEX (codes 0 to 4 only)
//   bit 9      string/ascii stored FROM SET (codes 1 and 2 only)
//   bits 16-30 enumeration id, for codes 4 and 12 only
// ---------------------------------------------------------------------------
constexpr int FEATURE_TYPE_INTEGER = 0;
constexpr int FEATURE_TYPE_STRING = 1;
constexpr int FEATURE_TYPE_ASCII = 2;
constexpr int FEATURE_TYPE_ID_D = 3;
constexpr int FEATURE_TYPE_ENUM = 4;
constexpr int FEATURE_TYPE_SET_OF_MONADS = 5;
constexpr int FEATURE_TYPE_LIST_OF_INTEGER = 8;
constexpr int FEATURE_TYPE_LIST_OF_ID_D = 11;
constexpr int FEATURE_TYPE_LIST_OF_ENUM = 12;

constexpr int FEATURE_TYPE_WITH_INDEX = 0x100;
constexpr int FEATURE_TYPE_FROM_SET = 0x200;

constexpr int FEATURE_TYPE_TYPE_MASK = 0xFF;
constexpr int FEATURE_TYPE_ENUM_ID_MASK = 0x7fff0000;

// The basic type code (bits 0-7).
inline int featureTypeIdBasicType(int feature_type_id) {
  return feature_type_id & FEATURE_TYPE_TYPE_MASK;
}

// The enumeration id carried in bits 16-30; a feature type id of an
// enumeration feature may thus stand for its enumeration.
inline int featureTypeIdEnumId(int feature_type_id) {
  return feature_type_id & FEATURE_TYPE_ENUM_ID_MASK;
}

// Whether a feature's column gets an index: declared WITH INDEX and nothing
// above bit 15. Enumeration features carry their enumeration id up there and
// therefore never get a feature index, whatever their declaration says.
inline bool featureTypeIdIsWithIndex(int feature_type_id) {
  return (feature_type_id & FEATURE_TYPE_WITH_INDEX) != 0 &&
         feature_type_id <= 0xFFFF;
}

// How an object type stores its monads, and which monads are unique among its
// objects; an object type's flags hold both.
enum eObjectRangeType {
  kWithMultipleRangeObjects = 0,
  kWithSingleRangeObjects = 1,
  kWithSingleMonadObjects = 2
};

enum eMonadUniquenessType {
  kHavingUniqueFirstMonads = 0,
  kHavingUniqueFirstAndLastMonads = 1,
  kWithoutUniqueMonads = 3
};

// Features the engine works out instead of reading them from storage.
enum eComputedFeatureKind {
  kCFKNone = 0,            // a stored feature
  kCFKSelf = 1,            // the object's id_d
  kCFKFirstMonad = 2,      // first monad of a set-of-monads feature
  kCFKLastMonad = 3,       // last monad of that set
  kCFKMonadCount = 4,      // number of monads in that set
  kCFKMonadSetLength = 5   // last - first + 1
};

// The computed kind of a feature name, compared without regard to ASCII
// letter case. Only whole names match ("first_monad(x)" is kCFKNone).
eComputedFeatureKind getComputedFeatureKind(const std::string& feature_name);

// One feature of an object type as the catalogue holds it, or one feature a
// query asks for. For computed features the constructor works out what has to
// be read from storage (the retrieved type and feature name).
class FeatureInfo {
 public:
  FeatureInfo(const std::string& name, const std::string& parameter,
              int type, const std::string& default_value);
  FeatureInfo(const FeatureInfo&) = default;
  FeatureInfo& operator=(const FeatureInfo&) = default;
  ~FeatureInfo() = default;

  const std::string& getName() const { return m_name; }
  const std::string& getParameter() const { return m_parameter; }
  const std::string& getDefaultValue() const { return m_default_value; }
  int getType() const { return m_type; }
  int getRetrievedType() const { return m_retrieved_type; }
  const std::string& getRetrievedFeatureName() const {
    return m_retrieved_feature_name;
  }
  eComputedFeatureKind getComputedFeatureKind() const { return m_kind; }

  bool isComputed() const { return m_kind != kCFKNone; }
  bool isSelf() const { return m_kind == kCFKSelf; }

  // The name as a user writes it in MQL: "first_monad(monads)", "self", or
  // the stored feature's name.
  std::string getHumanReadableFeatureName() const;

  // Turns the value read from storage (a set of monads for the monad
  // features, an integer for self) into the computed value, in place.
  void changeIntoComputedValue(OvexValue& value) const;

  bool canBePreQueried() const;

  // Compares everything but the parameter.
  bool operator==(const FeatureInfo& other) const;

 private:
  std::string m_name;
  std::string m_parameter;
  std::string m_default_value;
  int m_type;
  int m_retrieved_type;
  std::string m_retrieved_feature_name;
  eComputedFeatureKind m_kind;
};

// One constant of an enumeration.
class EnumConstInfo {
 public:
  EnumConstInfo(const std::string& name, int value, bool is_default)
      : m_name(name), m_value(value), m_is_default(is_default) {}

  const std::string& getName() const { return m_name; }
  int getValue() const { return m_value; }
  bool getIsDefault() const { return m_is_default; }

  // The enumeration-constant cache changes its records in place.
  void setValue(int value) { m_value = value; }
  void setIsDefault(bool is_default) { m_is_default = is_default; }

  bool operator==(const EnumConstInfo& other) const {
    return m_name == other.m_name && m_value == other.m_value &&
           m_is_default == other.m_is_default;
  }

 private:
  std::string m_name;
  int m_value;
  bool m_is_default;
};

// One object type as a listing of object types reports it.
class ObjectTypeInfo {
 public:
  ObjectTypeInfo(const std::string& name, int object_type_id,
                 eObjectRangeType range_type)
      : m_name(name), m_object_type_id(object_type_id),
        m_range_type(range_type) {}

  const std::string& getName() const { return m_name; }
  int getObjectTypeId() const { return m_object_type_id; }
  eObjectRangeType getRangeType() const { return m_range_type; }

  bool operator==(const ObjectTypeInfo& other) const {
    return m_name == other.m_name &&
           m_object_type_id == other.m_object_type_id &&
           m_range_type == other.m_range_type;
  }

 private:
  std::string m_name;
  int m_object_type_id;
  eObjectRangeType m_range_type;
};

// An ordered list of object id_ds, in the order they were appended.
class ID_DList {
 public:
  typedef std::list<int>::const_iterator const_iterator;

  ID_DList() = default;

  void append(int id_d) { m_items.push_back(id_d); }
  const_iterator begin() const { return m_items.begin(); }
  const_iterator end() const { return m_items.end(); }
  void clear() { m_items.clear(); }
  std::size_t size() const { return m_items.size(); }

 private:
  std::list<int> m_items;
};

#endif  // INFOS_H
