// Feature types, feature values and comparison operators turned into SQL
// text, and feature types mapped to the engine's own kinds and names. Every
// decision goes by the type's low byte; only featureValue2SQLString looks at
// the FROM SET flag.
#include "korpex_exception.h"
#include "monads.h"
#include "ovexdb.h"
#include "string_func.h"
#include "table.h"

namespace {

// An optional minus and at least one digit: nothing else may be pasted into
// SQL unquoted.
bool isDecimalInteger(const std::string& text) {
  // Start skips a leading minus. For "" it is 0 and for "-" it is 1, both equal to the size, so
  // neither passes for a number. "-12" is accepted, "+5" and " 7" are not. The range is not
  // checked, only the form.
  std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
  if (start == text.size()) return false;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

}  // namespace

std::string OvexDB::featureValue2SQLString(const std::string& object_type_name,
                                           int object_type_id, bool bCreateIfMissing,
                                           const FeatureInfo& feature) {
  const std::string& value = feature.getDefaultValue();
  const int type = feature.getType();
  switch (featureTypeIdBasicType(type)) {
    case FEATURE_TYPE_STRING:
    case FEATURE_TYPE_ASCII:
      // The objects table holds an id_d for such a feature, so the SQL text is that id without
      // quotes, not the string itself.
      if ((type & FEATURE_TYPE_FROM_SET) != 0) {
        const std::string& feature_name = feature.getRetrievedFeatureName();
        std::string id_d_text;
        // A text that is absent from the set while bCreateIfMissing is false is no failure: the
        // call succeeds with "0". The exception is for lookups or inserts that went wrong.
        if (!getID_DFromStringSet(object_type_name, object_type_id,
                                  encodeFeatureName(feature_name), escapeStringForSQL(value),
                                  value, bCreateIfMissing, id_d_text)) {
          throw OvexDBDBError("Could not get ID_D from set in object type '" + object_type_name +
                              "' and from feature '" + feature_name + "'.");
        }
        return id_d_text;
      }
      return escapeStringForSQL(value);
    case FEATURE_TYPE_SET_OF_MONADS: {
      // Parsing and writing the set again gives one compact spelling, whatever form the value was
      // written in.
      SetOfMonads monads;
      monads.fromString(value);
      return escapeStringForSQL(monads.toCompactString());
    }
    case FEATURE_TYPE_LIST_OF_INTEGER:
    case FEATURE_TYPE_LIST_OF_ID_D:
    case FEATURE_TYPE_LIST_OF_ENUM:
      return escapeStringForSQL(value);
    default:
      // Integers, id_ds and enumeration values go in unquoted.
      if (!isDecimalInteger(value)) {
        throw OvexDBDBError("The value '" + value + "' of feature '" + feature.getName() +
                            "' is not a decimal integer.");
      }
      return value;
  }
}

std::string OvexDB::encodeFeatureNameForPrequeryString(const std::string& feature_name,
                                                       const std::string& parameter,
                                                       int feature_type_id) {
  // The FeatureInfo is made only to classify the name and parameter. Its default value is not
  // needed here, hence the empty string.
  const FeatureInfo feature(feature_name, parameter, feature_type_id, "");
  switch (feature.getComputedFeatureKind()) {
    // An ordinary feature becomes its encoded column behind the OS alias, for example
    // "OS.vex_lemma" for lemma. The feature that stands for the object itself has no such column
    // and maps to object_id_d.
    case kCFKNone:
      return "OS." + encodeFeatureName(feature.getRetrievedFeatureName());
    case kCFKSelf:
      return "OS.object_id_d";
    case kCFKFirstMonad:
    case kCFKLastMonad:
    case kCFKMonadCount:
    case kCFKMonadSetLength:
      KORPEX_THROW(KorpexException,
                   "Error in OvexDB::encodeFeatureNameForPrequeryString: Attempting to "
                   "pre-query a computed feature which cannot be pre-queried.\n");
  }
  // Reached only if the kind is none of the enumerators above.
  return std::string();
}

// Only the enumeration types need a lookup. A false answer comes from that lookup and leaves name
// as it was, while an unknown type throws instead.
bool OvexDB::getFeatureTypeName(int feature_type_id, std::string& name) {
  switch (featureTypeIdBasicType(feature_type_id)) {
    case FEATURE_TYPE_INTEGER:
      name = "integer";
      return true;
    case FEATURE_TYPE_STRING:
      name = "string";
      return true;
    case FEATURE_TYPE_ASCII:
      name = "ascii";
      return true;
    case FEATURE_TYPE_ID_D:
      name = "id_d";
      return true;
    case FEATURE_TYPE_SET_OF_MONADS:
      name = "set of monads";
      return true;
    case FEATURE_TYPE_LIST_OF_INTEGER:
      name = "list of integer";
      return true;
    case FEATURE_TYPE_LIST_OF_ID_D:
      name = "list of id_d";
      return true;
    case FEATURE_TYPE_ENUM:
    case FEATURE_TYPE_LIST_OF_ENUM: {
      bool exists = false;
      std::string enum_name;
      // The whole type id is passed, because the low byte tells only that the type is an
      // enumeration, not which one. A lookup that succeeds but finds no enumeration is also
      // answered with false.
      if (!enumExists(feature_type_id, exists, enum_name) || !exists) return false;
      name = featureTypeIdBasicType(feature_type_id) == FEATURE_TYPE_ENUM
                 ? enum_name
                 : "list of " + enum_name;
      return true;
    }
    default:
      KORPEX_THROW(KorpexException, "Unknown FEATURE_TYPE");
  }
}

// For types other than the two enumeration ones, enum_name is not written, so the caller should
// read it only with kTCEnum or kTCListOfEnum.
bool OvexDB::featureType2TableColumnType(int feature_type_id, TableColumnType& column_type,
                                         std::string& enum_name) {
  switch (featureTypeIdBasicType(feature_type_id)) {
    case FEATURE_TYPE_INTEGER:
      column_type = kTCInteger;
      return true;
    case FEATURE_TYPE_STRING:
    case FEATURE_TYPE_ASCII:
      column_type = kTCString;
      return true;
    case FEATURE_TYPE_ID_D:
      column_type = kTCID_D;
      return true;
    case FEATURE_TYPE_SET_OF_MONADS:
      column_type = kTCSetOfMonads;
      return true;
    case FEATURE_TYPE_LIST_OF_INTEGER:
      column_type = kTCListOfInteger;
      return true;
    case FEATURE_TYPE_LIST_OF_ID_D:
      column_type = kTCListOfID_D;
      return true;
    case FEATURE_TYPE_ENUM:
    case FEATURE_TYPE_LIST_OF_ENUM: {
      // Set before the lookup, so column_type has already changed when a missing enumeration makes
      // the answer false.
      column_type = featureTypeIdBasicType(feature_type_id) == FEATURE_TYPE_ENUM
                        ? kTCEnum
                        : kTCListOfEnum;
      bool exists = false;
      return enumExists(feature_type_id, exists, enum_name) && exists;
    }
    default:
      KORPEX_THROW(KorpexException, "Unknown FEATURE_TYPE");
  }
}

// Works from the type id alone, without looking up enumerations. Enumeration constants are
// integers, so a list of them shares kEVListOfInteger, though a single one keeps its own kind,
// kEVEnum.
eEVkind OvexDB::getEVkindFromFeatureType(int feature_type_id) {
  switch (featureTypeIdBasicType(feature_type_id)) {
    case FEATURE_TYPE_INTEGER:
      return kEVInteger;
    case FEATURE_TYPE_STRING:
    case FEATURE_TYPE_ASCII:
      return kEVString;
    case FEATURE_TYPE_ID_D:
      return kEVID_D;
    case FEATURE_TYPE_ENUM:
      return kEVEnum;
    case FEATURE_TYPE_SET_OF_MONADS:
      return kEVSetOfMonads;
    case FEATURE_TYPE_LIST_OF_INTEGER:
    case FEATURE_TYPE_LIST_OF_ENUM:
      return kEVListOfInteger;
    case FEATURE_TYPE_LIST_OF_ID_D:
      return kEVListOfID_D;
    default:
      KORPEX_THROW(KorpexException, "Unknown FEATURE_TYPE.");
  }
}

// Throws for ~ and !~, so ask comparisonOpCanBePreQueried first: it answers false for both.
std::string OvexDB::eComparisonOp2SQLString(eComparisonOp op) {
  switch (op) {
    // The six plain comparisons are written in SQL as MQL writes them.
    case kEqual:
    case kLessThan:
    case kGreaterThan:
    case kNotEqual:
    case kLessThanOrEqual:
    case kGreaterThanOrEqual:
      // The spelling comes from eComparisonOp2String, so changing one of these six there changes
      // the generated SQL too.
      return eComparisonOp2String(op);
    case kIn:
      return "IN";
    // HAS is turned into a text match, which fits lists going into SQL as quoted strings in
    // featureValue2SQLString.
    case kHas:
      return "LIKE";
    default:
      KORPEX_THROW(KorpexException,
                   "Error: eComparisonOp2SQLString: eComparisonOp does not have a counterpart "
                   "in SQL!");
  }
}

// The six plain comparisons qualify whatever the value kind. IN needs a single integer,
// enumeration or id_d, so IN with kEVString is refused, and HAS needs one of the two list kinds. A
// refusal is an ordinary false; only an unknown operator throws.
bool OvexDB::comparisonOpCanBePreQueried(eComparisonOp op, eEVkind value_kind) {
  switch (op) {
    case kEqual:
    case kLessThan:
    case kGreaterThan:
    case kNotEqual:
    case kLessThanOrEqual:
    case kGreaterThanOrEqual:
      return true;
    case kTilde:
    case kNotTilde:
      return false;
    case kIn:
      return value_kind == kEVInteger || value_kind == kEVEnum || value_kind == kEVID_D;
    case kHas:
      return value_kind == kEVListOfInteger || value_kind == kEVListOfID_D;
    default:
      KORPEX_THROW(KorpexException, "Unknown eComparisonOp");
  }
}

// Gives the MQL spelling. IN is the same in SQL, but HAS, ~ and !~ are not SQL operators, so text
// meant for a query should come from eComparisonOp2SQLString.
std::string eComparisonOp2String(eComparisonOp op) {
  switch (op) {
    case kEqual:
      return "=";
    case kLessThan:
      return "<";
    case kGreaterThan:
      return ">";
    case kNotEqual:
      return "<>";
    case kLessThanOrEqual:
      return "<=";
    case kGreaterThanOrEqual:
      return ">=";
    case kTilde:
      return "~";
    case kNotTilde:
      return "!~";
    case kIn:
      return "IN";
    case kHas:
      return "HAS";
    default:
      KORPEX_THROW(KorpexException, "Unknown eComparisonOp.");
  }
}
