/*
 * Describes a requested feature and turns what was fetched for it into what was asked for. The
 * constructor classifies the name and works out two things: the feature and type to retrieve, and
 * the type of the final value. After retrieval, changeIntoComputedValue() replaces a fetched set
 * of monads with an integer for the monad-based kinds and leaves plain and self values as they
 * are.
 */
#include "infos.h"

#include "korpex_exception.h"
#include "monads.h"
#include "ovex_value.h"
#include "string_func.h"

// The position in the table plus one is cast to the enum, so the names must stand in the enum's
// order: "first_monad", in any letter case, is at index 1 and gives the value 2.
eComputedFeatureKind getComputedFeatureKind(const std::string& feature_name) {
  static const char* const kNames[] = {"self", "first_monad", "last_monad",
                                       "monad_count", "monad_set_length"};
  for (int i = 0; i < 5; ++i) {
    if (compareNoCase(feature_name, kNames[i]) == 0) {
      return static_cast<eComputedFeatureKind>(i + 1);
    }
  }
  return kCFKNone;
}

// The type passed in survives only for plain features. A computed kind overrides it, so
// "last_monad" with an empty parameter becomes an integer worked out from the stored feature
// "monads".
FeatureInfo::FeatureInfo(const std::string& name, const std::string& parameter,
                         int type, const std::string& default_value)
    : m_name(name),
      m_parameter(parameter),
      m_default_value(default_value),
      m_type(type),
      m_retrieved_type(type),
      m_retrieved_feature_name(name),
      m_kind(::getComputedFeatureKind(name)) {
  switch (m_kind) {
    case kCFKFirstMonad:
    case kCFKLastMonad:
    case kCFKMonadCount:
    case kCFKMonadSetLength:
      // Worked out from a stored set of monads, the object's own by default.
      m_type = FEATURE_TYPE_INTEGER;
      m_retrieved_type = FEATURE_TYPE_SET_OF_MONADS;
      if (m_parameter.empty()) m_parameter = "monads";
      m_retrieved_feature_name = m_parameter;
      break;
    case kCFKSelf:
      m_type = FEATURE_TYPE_ID_D;
      m_retrieved_type = FEATURE_TYPE_ID_D;
      m_retrieved_feature_name = "self";
      break;
    case kCFKNone:
      break;
  }
}

// Since the constructor fills in an empty parameter, the example above reads "last_monad(monads)".
std::string FeatureInfo::getHumanReadableFeatureName() const {
  switch (m_kind) {
    case kCFKNone:
      return m_name;
    case kCFKSelf:
      return "self";
    case kCFKFirstMonad:
    case kCFKLastMonad:
    case kCFKMonadCount:
    case kCFKMonadSetLength:
      return m_name + "(" + m_parameter + ")";
  }
  // Reached only if m_kind holds a value that none of the cases covers.
  KORPEX_THROW(KorpexException,
               "Unimplemented eComputedFeatureKind in "
               "FeatureInfo::getHumanReadableFeatureName().");
}

// Works in place and expects the value as retrieved. A second call on a monad-based kind would
// throw, because the value is an integer by then.
void FeatureInfo::changeIntoComputedValue(OvexValue& value) const {
  switch (m_kind) {
    case kCFKFirstMonad:
    case kCFKLastMonad:
    case kCFKMonadCount:
    case kCFKMonadSetLength: {
      if (value.getKind() != kEVSetOfMonads) {
        KORPEX_THROW(KorpexException,
                     "ERROR: FeatureInfo::changeIntoComputedValue() called "
                     "with left value\nwhich is not a set of monads.\n");
      }
      // Held as a local set, because value itself is overwritten below.
      const SetOfMonads som = value.getSOM();
      // An empty set gives its cached bounds (MAX_MONAD and 0), so
      // monad_set_length is then negative.
      const int64_t first = som.first();
      const int64_t last = som.last();
      int64_t result = 0;
      if (m_kind == kCFKFirstMonad) {
        result = first;
      } else if (m_kind == kCFKLastMonad) {
        result = last;
      } else if (m_kind == kCFKMonadCount) {
        result = som.getCardinality();
      } else {
        // Measures from end to end, gaps included: 1-3 with 7-9 gives 9 - 1 + 1 = 9.
        result = last - first + 1;
      }
      value = OvexValue(kEVInteger, result);
      break;
    }
    case kCFKSelf:
      if (value.getKind() != kEVInteger) {
        KORPEX_THROW(KorpexException,
                     "ERROR: FeatureInfo::changeIntoComputedValue() called "
                     "with left value\nwhich is not an integer, but " +
                         std::to_string(static_cast<int>(value.getKind())) +
                         "\n");
      }
      break;
    case kCFKNone:
      break;
  }
}

// True for the kinds whose retrieved value is already the final one; the others still need
// changeIntoComputedValue().
bool FeatureInfo::canBePreQueried() const {
  switch (m_kind) {
    case kCFKNone:
    case kCFKSelf:
      return true;
    case kCFKFirstMonad:
    case kCFKLastMonad:
    case kCFKMonadCount:
    case kCFKMonadSetLength:
      return false;
  }
  KORPEX_THROW(KorpexException,
               "Unimplemented eComputedFeatureKind in "
               "FeatureInfo::canBePreQueried.");
}

// The parameter isn't compared by itself. For monad-based kinds it counts through
// m_retrieved_feature_name; for the others, a difference in it alone leaves two infos equal.
bool FeatureInfo::operator==(const FeatureInfo& other) const {
  return m_name == other.m_name && m_kind == other.m_kind &&
         m_type == other.m_type && m_retrieved_type == other.m_retrieved_type &&
         m_default_value == other.m_default_value &&
         m_retrieved_feature_name == other.m_retrieved_feature_name;
}
