// Value: the right-hand side of a feature comparison when it is a single
// value: an enumeration constant, an integer, a string, or an object
// reference usage (reference.feature).
//
// The symbol step resolves an enumeration constant to its value in the
// compared feature's enumeration; the constant's OvexValue is built once and
// kept. A usage's value is read per candidate during matching.
#ifndef MQL_VALUE_H
#define MQL_VALUE_H

#include <memory>
#include <string>

#include "mql_binding.h"

class MQLExecEnv;
class ObjectReferenceUsage;
class OvexValue;

enum eValueKind {
  kValEnumConst = 0,
  kValInteger = 1,
  kValString = 2,
  kValObjectReferenceUsage = 3
};

class Value {
 public:
  // An enumeration constant's name (kValEnumConst) or a string literal
  // (kValString); the text is taken over. Any other kind throws.
  Value(std::string* pText, eValueKind kind);
  explicit Value(int integer);
  // Takes the usage over.
  explicit Value(ObjectReferenceUsage* pUsage);
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  virtual ~Value();

  // feature_type_id: the compared feature's type; ffeatures_node: the node
  // number of the constraint tree holding the comparison. False on a
  // database error.
  bool symbol(MQLExecEnv* pEE, int feature_type_id, int ffeatures_node, bool& bResult);

  // The constant's value, built on first use and kept (kinds 0 to 2).
  const OvexValue* getOvexValue();
  // A new copy of the constant's value, the caller's (kinds 0 to 2).
  OvexValue* makeOvexValue() const;
  // The value a usage stands for with the current candidates (kind 3).
  const OvexValue* getObjectReferenceValue(const ObjectReferenceBinding* pBinding) const;
  std::string toString(const ObjectReferenceBinding* pBinding) const;

  eValueKind getKind() const { return m_kind; }
  const std::string& getEnumConst() const;
  int getInteger() const;
  const std::string& getString() const;
  ObjectReferenceUsage* getObjectReferenceUsage() const;
  // Kind 0 after the symbol step: the enumeration (as a feature type id of
  // type enumeration) and the constant's value.
  int getEnumType() const { return m_enum_type; }
  int getEnumValue() const { return m_enum_value; }

 private:
  std::unique_ptr<OvexValue> m_pConstantValue;
  std::unique_ptr<ObjectReferenceUsage> m_pUsage;
  std::unique_ptr<std::string> m_pEnumConst;
  int m_integer;
  std::unique_ptr<std::string> m_pString;
  eValueKind m_kind;
  int m_enum_type;
  int m_enum_value;
};

#endif  // MQL_VALUE_H
