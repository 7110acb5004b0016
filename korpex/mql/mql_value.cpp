/*
 * Holds one query value whose kind, fixed at construction, decides which member is meaningful: an
 * enumeration constant's name, an integer, a string or an object reference usage. The symbol step
 * turns an enumeration constant's name into its number, which the conversions to OvexValue and
 * text then read. Constants need no binding, whereas a reference gets its value from the binding
 * passed in. Getters throw when asked for another kind.
 */
#include "mql_value.h"

#include "korpex_exception.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_object_reference_usage.h"
#include "ovex_value.h"
#include "ovexdb.h"
#include "string_func.h"

Value::Value(std::string* pText, eValueKind kind)
    : m_integer(0), m_kind(kind), m_enum_type(0), m_enum_value(0) {
  // Owned before the kind is checked, so the text is freed even when the constructor throws.
  std::unique_ptr<std::string> text(pText);
  if (kind == kValEnumConst) {
    m_pEnumConst = std::move(text);
  } else if (kind == kValString) {
    m_pString = std::move(text);
  } else {
    KORPEX_THROW(KorpexException, "value kind was neither enumconst nor string");
  }
}

Value::Value(int integer)
    : m_integer(integer), m_kind(kValInteger), m_enum_type(0), m_enum_value(0) {}

Value::Value(ObjectReferenceUsage* pUsage)
    : m_pUsage(pUsage),
      m_integer(0),
      m_kind(kValObjectReferenceUsage),
      m_enum_type(0),
      m_enum_value(0) {}

Value::~Value() {}

// Two results are kept apart: returning false means the database lookup failed and leaves bResult
// untouched, while a query error returns true with bResult false.
bool Value::symbol(MQLExecEnv* pEE, int feature_type_id, int ffeatures_node, bool& bResult) {
  if (m_kind == kValEnumConst) {
    bool exists = false;
    int value = 0;
    bool is_default = false;
    if (!pEE->m_pDB->enumConstExists(*m_pEnumConst, featureTypeIdEnumId(feature_type_id), exists,
                                     value, is_default)) {
      return false;
    }
    if (!exists) {
      pEE->m_pError->append("The enumeration constant " + *m_pEnumConst +
                            " does not exist\nin the enumeration of the feature.\n");
      bResult = false;
      return true;
    }
    m_enum_value = value;
    // The enumeration's id and the FEATURE_TYPE_ENUM flag share one integer.
    m_enum_type = featureTypeIdEnumId(feature_type_id) | FEATURE_TYPE_ENUM;
  } else if (m_kind == kValObjectReferenceUsage) {
    return m_pUsage->symbol(pEE, ffeatures_node, bResult);
  }
  bResult = true;
  return true;
}

const OvexValue* Value::getOvexValue() {
  if (m_kind == kValObjectReferenceUsage) KORPEX_THROW(KorpexException, "Unknown value string");
  // Built on the first call and kept, so for an enumeration constant symbol() must have succeeded
  // before; otherwise the initial 0 would stay cached. The result remains owned by this Value.
  if (!m_pConstantValue) m_pConstantValue.reset(makeOvexValue());
  return m_pConstantValue.get();
}

OvexValue* Value::makeOvexValue() const {
  switch (m_kind) {
    case kValEnumConst:
      return new OvexValue(kEVEnum, static_cast<int64_t>(m_enum_value));
    case kValInteger:
      return new OvexValue(kEVInteger, static_cast<int64_t>(m_integer));
    case kValString:
      return new OvexValue(*m_pString);
    case kValObjectReferenceUsage:
      KORPEX_THROW(KorpexException,
                   "value kind was kValObjectReferenceUsage, which it shouldn't be");
  }
  KORPEX_THROW(KorpexException, "Unknown value kind");
}

const OvexValue* Value::getObjectReferenceValue(const ObjectReferenceBinding* pBinding) const {
  // Throws through the getter when this value is not an object reference usage.
  return getObjectReferenceUsage()->getValue(pBinding);
}

std::string Value::toString(const ObjectReferenceBinding* pBinding) const {
  switch (m_kind) {
    case kValEnumConst:
      // Gives the resolved number, not the constant's name; before symbol() it would be 0.
      return intToString(m_enum_value);
    case kValInteger:
      return intToString(m_integer);
    case kValString:
      return *m_pString;
    case kValObjectReferenceUsage: {
      const OvexValue* value = getObjectReferenceValue(pBinding);
      // A reference without a value under this binding raises an exception instead of yielding
      // empty text.
      if (value == nullptr) KORPEX_THROW(KorpexException, "pRightValue was 0!");
      return value->toString();
    }
  }
  KORPEX_THROW(KorpexException, "Unknown value kind");
}

const std::string& Value::getEnumConst() const {
  if (m_kind != kValEnumConst) KORPEX_THROW(KorpexException, "value kind was not enumconst");
  return *m_pEnumConst;
}

int Value::getInteger() const {
  if (m_kind != kValInteger) KORPEX_THROW(KorpexException, "value kind was not integer");
  return m_integer;
}

const std::string& Value::getString() const {
  if (m_kind != kValString) KORPEX_THROW(KorpexException, "value kind was not string");
  return *m_pString;
}

ObjectReferenceUsage* Value::getObjectReferenceUsage() const {
  if (m_kind != kValObjectReferenceUsage) {
    KORPEX_THROW(KorpexException, "value kind was not object reference usage");
  }
  return m_pUsage.get();
}
