/*
 * Carries one comparison of a feature with a constant, a list or an object reference through the
 * stages of a query. Weeding compiles regular expressions, the symbol stage finds the feature's
 * type and the enumeration constants, and the type stage refuses operand pairs that compare()
 * cannot compute. After that toRestriction() may offer the comparison to SQL, while compare()
 * decides it in memory with the operands the earlier stages prepared. The right-hand side is held
 * in one of m_pValue, m_pEnumConstNames and m_pIntegers, and the stages branch on which one is
 * set.
 */
#include "mql_feature_comparison.h"

#include <pcre.h>

#include <memory>
#include <utility>

#include "enum_const_cache.h"
#include "inst_object.h"
#include "korpex_exception.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_ffeatures.h"
#include "mql_object.h"
#include "mql_object_reference_usage.h"
#include "mql_value.h"
#include "ovex_ffeatures.h"
#include "ovexdb.h"
#include "string_func.h"
#include "string_list.h"

// The compiled regular expression of ~ and !~, with its study data and the
// match vector that every match reuses.
struct FeatureComparison::Pattern {
  // Both pointers start as null so that a pattern whose compilation or study failed can be
  // destroyed like a complete one.
  pcre* compiled = nullptr;
  pcre_extra* study = nullptr;
  std::vector<int> match_vector;

  ~Pattern() {
    if (study != nullptr) pcre_free_study(study);
    if (compiled != nullptr) pcre_free(compiled);
  }
};

namespace {

// A feature type id carries an enumeration id besides the basic type, so it must be reduced to the
// basic type before it is compared with the FEATURE_TYPE constants.
bool isListType(int t) {
  const int basic = featureTypeIdBasicType(t);
  return basic == FEATURE_TYPE_LIST_OF_INTEGER || basic == FEATURE_TYPE_LIST_OF_ID_D ||
         basic == FEATURE_TYPE_LIST_OF_ENUM;
}

bool isStringType(int t) {
  const int basic = featureTypeIdBasicType(t);
  return basic == FEATURE_TYPE_STRING || basic == FEATURE_TYPE_ASCII;
}

bool hasEnumeration(int t) {
  const int basic = featureTypeIdBasicType(t);
  return basic == FEATURE_TYPE_ENUM || basic == FEATURE_TYPE_LIST_OF_ENUM;
}

// Compares the enumeration ids alone and says nothing about whether either type is an enumeration.
// Callers check the basic types as well, since an atomic enumeration and a list of the same
// enumeration count as equal here.
bool sameEnumeration(int t, int o) {
  return featureTypeIdEnumId(t) == featureTypeIdEnumId(o);
}

std::string pcreErrorText(int code) {
  switch (code) {
    case PCRE_ERROR_MATCHLIMIT:
      return "match limit exceeded";
    case PCRE_ERROR_RECURSIONLIMIT:
      return "recursion limit exceeded";
    case PCRE_ERROR_NOMEMORY:
      return "out of memory";
    default:
      return "error " + intToString(code);
  }
}

}  // namespace

// Gathers the raw pointers handed to the public constructors. Each is owned from the moment Given
// is built, so nothing leaks if the shared constructor throws.
struct FeatureComparison::Given {
  std::unique_ptr<std::string> name;
  std::unique_ptr<std::string> parameter;
  std::unique_ptr<Value> value;
  std::unique_ptr<StringList> enumConstNames;
  std::unique_ptr<IntegerList> integers;
  // The flags tell the shared constructor which helper to prepare: the cache of constants for a
  // list of names, the joined text for a list of integers.
  bool bNames = false;
  bool bIntegers = false;
};

// Takes ownership of all its pointers. pParameter may be null and then means an empty parameter,
// but pFeatureName is dereferenced and must not be null.
FeatureComparison::FeatureComparison(std::string* pFeatureName, std::string* pParameter,
                                     eComparisonOp op, Value* pValue)
    : FeatureComparison(Given{std::unique_ptr<std::string>(pFeatureName),
                              std::unique_ptr<std::string>(pParameter),
                              std::unique_ptr<Value>(pValue), nullptr, nullptr},
                        op) {}

FeatureComparison::FeatureComparison(std::string* pFeatureName, std::string* pParameter,
                                     eComparisonOp op, StringList* pEnumConstNames)
    : FeatureComparison(Given{std::unique_ptr<std::string>(pFeatureName),
                              std::unique_ptr<std::string>(pParameter), nullptr,
                              std::unique_ptr<StringList>(pEnumConstNames), nullptr, true},
                        op) {}

// pIntegers must not be null, because the shared constructor joins the list into text at once. An
// empty list is fine.
FeatureComparison::FeatureComparison(std::string* pFeatureName, std::string* pParameter,
                                     eComparisonOp op, IntegerList* pIntegers)
    : FeatureComparison(Given{std::unique_ptr<std::string>(pFeatureName),
                              std::unique_ptr<std::string>(pParameter), nullptr, nullptr,
                              std::unique_ptr<IntegerList>(pIntegers), false, true},
                        op) {}

// The feature info is a filler until symbol() has asked the database, and both indices are -1
// until a later stage sets them. The name and parameter are copied, so their originals are freed
// with given when the constructor ends.
FeatureComparison::FeatureComparison(Given given, eComparisonOp op)
    : m_object_type_id(0),
      m_feature_info("", "", FEATURE_TYPE_INTEGER, "0"),
      m_comparison_op(op),
      m_pValue(std::move(given.value)),
      m_pEnumConstNames(std::move(given.enumConstNames)),
      m_pIntegers(std::move(given.integers)),
      m_feature_index(-1),
      m_constraint_node(-1) {
  m_feature_name = *given.name;
  if (given.parameter) m_parameter = *given.parameter;
  if (given.bNames) m_pEnumConstCache.reset(new EnumConstCache());
  if (given.bIntegers) m_integer_text = m_pIntegers->joinToString(" ");
}

// Defined here because Pattern is a complete type only in this file, and deleting one needs the
// complete type.
FeatureComparison::~FeatureComparison() {}

// ---- Weed -------------------------------------------------------------------

void FeatureComparison::weedFeatureConstraints(MQLExecEnv* pEE, bool& bResult,
                                               int ffeatures_node) {
  // The node number is kept for later: symbol() passes it to the value, and
  // symbolObjectReferences() uses it to find the node that collects object reference usages.
  m_constraint_node = ffeatures_node;
  // Neither SQL nor PCRE sees past a NUL byte in the text.
  if (m_pValue && m_pValue->getKind() == kValString &&
      m_pValue->getString().find('\0') != std::string::npos) {
    pEE->m_pError->append("The string compared with feature " + m_feature_name +
                          " holds a NUL byte, which a feature value cannot hold.\n");
    bResult = false;
    return;
  }
  if (m_comparison_op != kTilde && m_comparison_op != kNotTilde) {
    bResult = true;
    return;
  }
  // From here on ~ and !~ are known to have a literal string on the right. An object reference is
  // refused too, as its text is not known when the pattern is compiled.
  if (!m_pValue || m_pValue->getKind() != kValString) {
    pEE->m_pError->append(
        "The '~' and '!~' tilde operators (regular expression matching) can only be used with "
        "strings on the right-hand side.\n");
    bResult = false;
    return;
  }
  // The local owner frees the compiled data on each early return below. m_pPattern is set at the
  // end, so it does not receive a half-built pattern.
  std::unique_ptr<Pattern> pattern(new Pattern());
  const char* error = nullptr;
  int error_offset = 0;
  // pcre_compile() reads up to the terminating NUL, which is why a pattern with a NUL byte inside
  // has been refused above. The option 0 leaves PCRE at its defaults, so matching respects case.
  pattern->compiled = pcre_compile(m_pValue->getString().c_str(), 0, &error, &error_offset,
                                   nullptr);
  if (pattern->compiled == nullptr) {
    pEE->m_pError->append("Error compiling regular expression.  PCRE reported:\n" +
                          std::string(error) + "\n");
    pEE->m_pError->append("Error occured at characterposition " + intToString(error_offset) +
                          " in the pattern.\n");
    bResult = false;
    return;
  }
  error = nullptr;
  pattern->study = pcre_study(pattern->compiled, 0, &error);
  // A null study result is no failure: PCRE returns it when studying finds nothing useful, and
  // pcre_exec() accepts it. The error text is what tells the two apart.
  if (error != nullptr) {
    pEE->m_pError->append("Error studying regular expression.  PCRE reported:\n" +
                          std::string(error) + "\n");
    bResult = false;
    return;
  }
  int captures = 0;
  const int rc = pcre_fullinfo(pattern->compiled, pattern->study, PCRE_INFO_CAPTURECOUNT,
                               &captures);
  if (rc != 0) {
    pEE->m_pError->append(
        "Error getting info from regular expression.\nmql_query:FeatureComparison::"
        "weedFeatureConstraints: pcre_fullinfo returned " +
        intToString(rc) + "\n");
    bResult = false;
    return;
  }
  // PCRE wants three integers for each group and three for the whole match: two for the offsets
  // and one as workspace. A pattern with two groups, such as (a)(b), gets 3 * (2 + 1) = 9.
  pattern->match_vector.resize(static_cast<std::size_t>(3 * (captures + 1)));
  m_pPattern = std::move(pattern);
  bResult = true;
}

// ---- Symbol -----------------------------------------------------------------

bool FeatureComparison::symbol(MQLExecEnv* pEE, const std::string& object_type_name,
                               int object_type_id, bool& bResult) {
  // The return value reports whether the database calls worked, while bResult tells whether the
  // query is right. A feature missing on the object type thus returns true with bResult false. The
  // type name and id are stored because toRestriction() needs them later.
  m_object_type_name = object_type_name;
  m_object_type_id = object_type_id;
  bool exists = false;
  int feature_type_id = 0;
  std::string default_value;
  bool is_computed = false;
  if (!pEE->m_pDB->featureExists(m_feature_name, object_type_id, exists, feature_type_id,
                                 default_value, is_computed)) {
    return false;
  }
  if (!exists) {
    pEE->m_pError->append("Feature " + m_feature_name +
                          " does not exist on its enclosing object type.\n");
    bResult = false;
    return true;
  }
  // This has to come before the value is looked up, since the value's symbol() is given the
  // feature's type.
  m_feature_info = FeatureInfo(m_feature_name, m_parameter, feature_type_id, default_value);
  if (m_pValue) {
    return m_pValue->symbol(pEE, m_feature_info.getType(), m_constraint_node, bResult);
  }
  if (m_pEnumConstNames) return symbolEnumConstList(pEE, bResult);
  // Integers refer to nothing in the database, so there is nothing to look up.
  if (m_pIntegers) {
    bResult = true;
    return true;
  }
  KORPEX_THROW(KorpexException, "Kind unknown");
}

bool FeatureComparison::symbolEnumConstList(MQLExecEnv* pEE, bool& bResult) {
  const int t = m_feature_info.getType();
  const int enum_id = featureTypeIdEnumId(t);
  bool exists = false;
  std::string enum_name;
  // The database is asked only if the type has an enumeration at all. For other types exists stays
  // false, and the next check reports that the feature is not an enumeration.
  if (hasEnumeration(t) && !pEE->m_pDB->enumExists(enum_id, exists, enum_name)) {
    pEE->m_pError->append("DB error getting existence of enumeration on feature " +
                          m_feature_name + ".\n");
    return false;
  }
  if (!exists) {
    pEE->m_pError->append("The feature '" + m_feature_name +
                          "' is not an enumeration, yet the left-hand-side is a list of "
                          "enumeration constants.\n");
    bResult = false;
    return true;
  }
  StringListConstIterator it = m_pEnumConstNames->const_iterator();
  while (it.hasNext()) {
    const std::string name = it.next();
    bool const_exists = false;
    int value = 0;
    bool is_default = false;
    if (!pEE->m_pDB->enumConstExists(name, enum_id, const_exists, value, is_default)) {
      pEE->m_pError->append("DB error verifying existence of enum const '" + name +
                            "' in enum '" + enum_name + "' on feature '" + m_feature_name +
                            "'.\n");
      return false;
    }
    if (!const_exists) {
      pEE->m_pError->append("The enumeration constant " + name +
                            " does not exist\nin the enumeration of the feature.\n");
      bResult = false;
      return true;
    }
    const EnumConstInfo info(name, value, is_default);
    // Each constant goes to two places. The cache answers IN by value, and the vector keeps the
    // written order and the repetitions, which = on lists, the SQL restriction and the dump use.
    m_pEnumConstCache->addEnumConst(enum_id, enum_name, info);
    m_found_constants.push_back(info);
  }
  bResult = true;
  return true;
}

bool FeatureComparison::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                               const std::set<std::string>& visible_names) {
  // Without an object reference bResult is left untouched, and success does not set it either. The
  // caller has to set it to true beforehand.
  if (!hasObjectReferenceUsage()) return true;
  ObjectReferenceUsage* usage = m_pValue->getObjectReferenceUsage();
  // visible_names holds the reference keys that may be used at this place; a key that is not among
  // them lies behind an export barrier. The check comes before bind(), so a barred usage is not
  // bound.
  if (visible_names.count(usage->getReferenceKey()) == 0) {
    pEE->m_pError->append("You have used the object reference '" + usage->getReferenceName() +
                          "' in such as way as to cross\nan \"export barrier\". An export "
                          "barrier is either an OR construct,\na STAR construct, or an "
                          "UnorderedGroup construct.\n");
    bResult = false;
    return true;
  }
  usage->bind(pEE, pEE->m_objectReferences[usage->getReferenceKey()]);
  // A usage that refers to neither its own object nor an enclosing one is also registered with the
  // features node, provided that the node number saved during weeding leads to a node of that
  // kind.
  if (!usage->isOwnOrEnclosing()) {
    QueryNode* node = pEE->getNodeFromNodeNumber(m_constraint_node);
    if (node->getNodeKind() == kQNFFeatures) static_cast<FFeatures*>(node)->addUsage(usage);
  }
  return true;
}

// ---- Feature indices ----------------------------------------------------------

bool FeatureComparison::setFeatureIndex(const std::vector<std::string>& feature_names,
                                        bool& bResult) {
  // The readable name is used instead of m_feature_name because it also covers a parameter. Case
  // is ignored and the first match wins. A name that is not found gives index -1 and bResult
  // false, while the return value is true in both cases.
  const std::string name = m_feature_info.getHumanReadableFeatureName();
  for (std::size_t i = 0; i < feature_names.size(); ++i) {
    if (compareNoCase(feature_names[i], name) == 0) {
      m_feature_index = static_cast<int>(i);
      bResult = true;
      return true;
    }
  }
  m_feature_index = -1;
  bResult = false;
  return true;
}

void FeatureComparison::collectFeatureNames(std::set<std::string>& names) const {
  // Lower case makes names that differ only in their capitals one entry of the set.
  names.insert(lowerCased(m_feature_name));
}

// ---- Type -------------------------------------------------------------------
//
// The checks accept only what compare() can compute: OvexValue compares atomic
// values by order, strings by order, lists with = (list) and HAS/IN
// (member), and sets of monads with = (set) only.

bool FeatureComparison::type(MQLExecEnv* pEE, bool& bResult) {
  // The verdict starts as true and most helpers only clear it. typeUsageIn() and typeUsageHas()
  // work the other way round: they set it to false first and accept the pairs they list.
  bResult = true;
  if (m_pValue) {
    switch (m_pValue->getKind()) {
      case kValEnumConst:
        typeEnumConst(pEE, bResult);
        break;
      case kValInteger:
        typeInteger(pEE, bResult);
        break;
      case kValString:
        typeString(pEE, bResult);
        break;
      case kValObjectReferenceUsage:
        typeObjectReferenceUsage(pEE, bResult);
        break;
    }
  } else if (m_pEnumConstNames) {
    typeEnumConstList(pEE, bResult);
  } else if (m_pIntegers) {
    typeIntegerList(pEE, bResult);
  } else {
    KORPEX_THROW(KorpexException, "Kind unknown");
  }
  return true;
}

void FeatureComparison::refuseHasOnAtomic(MQLExecEnv* pEE, bool& bResult) {
  pEE->m_pError->append("The feature " + m_feature_name +
                        " is being compared\nusing HAS with an atomic value.\n"
                        "The feature is not a list.\nThe HAS operator is only for comparing "
                        "lists with atomic values.\n");
  bResult = false;
}

void FeatureComparison::typeEnumConst(MQLExecEnv* pEE, bool& bResult) {
  const int t = m_feature_info.getType();
  const int basic = featureTypeIdBasicType(t);
  // The order of the checks picks the message. HAS on a list of integers is reported first as the
  // wrong kind of list, then come lists without HAS and HAS without a list. What remains is an
  // enumeration with an atomic operator or a list with HAS, and there the constant must belong to
  // the feature's own enumeration.
  if ((basic == FEATURE_TYPE_LIST_OF_INTEGER || basic == FEATURE_TYPE_LIST_OF_ID_D) &&
      m_comparison_op == kHas) {
    pEE->m_pError->append("The list feature " + m_feature_name +
                          " is being compared with a enumeration constant using the HAS "
                          "operator, but the list is not a list of enum constants.\n");
    bResult = false;
    return;
  }
  if (isListType(t) && m_comparison_op != kHas) {
    pEE->m_pError->append("The list feature " + m_feature_name +
                          " is being compared with an enumeration constant, but the "
                          "comparison operator is not HAS, as it should be.\n");
    bResult = false;
    return;
  }
  if (!isListType(t) && m_comparison_op == kHas) {
    refuseHasOnAtomic(pEE, bResult);
    return;
  }
  if (!hasEnumeration(t) || !sameEnumeration(m_pValue->getEnumType(), t)) {
    pEE->m_pError->append("The feature " + m_feature_name +
                          " is being compared with an enumeration constant.  The enumeration "
                          "constant does not belong to the enumeration which is the type of "
                          "the feature.\n");
    bResult = false;
  }
}

void FeatureComparison::typeInteger(MQLExecEnv* pEE, bool& bResult) {
  const int basic = featureTypeIdBasicType(m_feature_info.getType());
  const std::string& F = m_feature_name;
  // An integer literal fits an integer or id_d with operators other than HAS, and a list of
  // integers or of id_ds with HAS. An enumeration feature falls to the default case and is
  // refused, even if one of its constants has that number.
  switch (basic) {
    case FEATURE_TYPE_INTEGER:
    case FEATURE_TYPE_ID_D:
      if (m_comparison_op == kHas) refuseHasOnAtomic(pEE, bResult);
      return;
    case FEATURE_TYPE_SET_OF_MONADS:
      if (m_comparison_op == kHas || m_comparison_op == kIn || m_comparison_op == kTilde ||
          m_comparison_op == kNotTilde) {
        pEE->m_pError->append("The computed feature " +
                              m_feature_info.getHumanReadableFeatureName() +
                              " is being compared with a integer,\nbut the comparison operator "
                              "is not one of: =, <>, <, <=, >, >=.\n");
      } else {
        // A set of monads has no order against a number, nor equality.
        pEE->m_pError->append("The set-of-monads feature " + F +
                              " is being compared with an integer.\nCannot compare a set of "
                              "monads with an integer.\n");
      }
      bResult = false;
      return;
    case FEATURE_TYPE_LIST_OF_INTEGER:
    case FEATURE_TYPE_LIST_OF_ID_D:
    case FEATURE_TYPE_LIST_OF_ENUM:
      if (m_comparison_op != kHas) {
        pEE->m_pError->append("The list feature " + F +
                              " is being compared with an integer, but the comparison operator "
                              "is not HAS, as it should be.\n");
        bResult = false;
      } else if (basic == FEATURE_TYPE_LIST_OF_ENUM) {
        pEE->m_pError->append("The list feature " + F +
                              " is being compared with a integer using the HAS operator, but "
                              "the list is neither a list of integers, nor a list of id_ds.\n");
        bResult = false;
      }
      return;
    default:
      pEE->m_pError->append("The feature " + F +
                            " is being compared with an integer.  The feature is neither an "
                            "integer nor an id_d.\n");
      bResult = false;
  }
}

void FeatureComparison::typeString(MQLExecEnv* pEE, bool& bResult) {
  // The type is checked before the operator, so HAS on an integer feature is reported as a feature
  // that is not a string.
  if (!isStringType(m_feature_info.getType())) {
    pEE->m_pError->append("The feature " + m_feature_name +
                          " is being compared with a string.  The feature is not a string.\n");
    bResult = false;
  } else if (m_comparison_op == kHas) {
    refuseHasOnAtomic(pEE, bResult);
  }
}

void FeatureComparison::typeEnumConstList(MQLExecEnv* pEE, bool& bResult) {
  const int basic = featureTypeIdBasicType(m_feature_info.getType());
  const std::string& F = m_feature_name;
  // = compares two whole lists and so needs a list feature, while IN asks for membership and needs
  // an atomic one. That both sides share the enumeration needs no check here:
  // symbolEnumConstList() has looked the names up in the feature's own enumeration.
  if (m_comparison_op == kEqual) {
    if (basic != FEATURE_TYPE_LIST_OF_ENUM) {
      pEE->m_pError->append("The feature " + F +
                            " is being compared with a list of enumeration constants using =, "
                            "but the feature is not a list of enumeration constants.\n");
      bResult = false;
    }
  } else if (m_comparison_op == kIn) {
    if (basic != FEATURE_TYPE_ENUM) {
      pEE->m_pError->append("The feature " + F +
                            " is being compared with a list of enumeration constants using IN, "
                            "but the feature is not an enumeration.\nThe IN operator is only "
                            "for comparing atomic values with lists.\n");
      bResult = false;
    }
  } else {
    pEE->m_pError->append("The feature " + F +
                          " is being compared with a list of enumeration constants, but the "
                          "comparison operator is neither = nor IN.\n");
    bResult = false;
  }
}

void FeatureComparison::typeIntegerList(MQLExecEnv* pEE, bool& bResult) {
  const int basic = featureTypeIdBasicType(m_feature_info.getType());
  const std::string L =
      " is being compared with a list of integers.  The feature is neither of type INTEGER, "
      "nor of type ID_D, or of type LIST OF INTEGER, nor of type LIST OF ID_D.\n";
  const std::string& F = m_feature_name;
  if (m_comparison_op == kEqual) {
    // An empty list has no element type, so = () also fits a list of enumeration constants. A
    // filled integer list does not. compare() treats the empty case apart and merely asks whether
    // the feature's list is empty.
    const bool fits = basic == FEATURE_TYPE_LIST_OF_INTEGER ||
                      basic == FEATURE_TYPE_LIST_OF_ID_D ||
                      (basic == FEATURE_TYPE_LIST_OF_ENUM && m_pIntegers->isEmpty());
    if (!fits) {
      pEE->m_pError->append("The feature " + F + L);
      bResult = false;
    }
  } else if (m_comparison_op == kIn) {
    if (basic == FEATURE_TYPE_SET_OF_MONADS) {
      pEE->m_pError->append("The set-of-monads feature " + F +
                            " is being compared with a list of integer, using IN.\nCannot "
                            "compare a set of monads with a list of integer.\n");
      bResult = false;
    } else if (basic != FEATURE_TYPE_INTEGER && basic != FEATURE_TYPE_ID_D) {
      pEE->m_pError->append("The feature " + F + L);
      bResult = false;
    }
  } else {
    // COUNT(...) of GET AGGREGATE FEATURES can write any operator here.
    pEE->m_pError->append("The feature " + F +
                          " is being compared with a list of integers, but the comparison "
                          "operator is neither = nor IN.\n");
    bResult = false;
  }
}

void FeatureComparison::typeObjectReferenceUsage(MQLExecEnv* pEE, bool& bResult) {
  const int o = m_pValue->getObjectReferenceUsage()->getFeatureInfo().getType();
  // IN and HAS need one side to be a list and the other atomic, in opposite directions, so each
  // has its own check. The remaining operators need both sides to be of the same kind. Here o is
  // the type of the feature that the reference names.
  if (m_comparison_op == kIn) {
    typeUsageIn(pEE, o, bResult);
  } else if (m_comparison_op == kHas) {
    typeUsageHas(pEE, o, bResult);
  } else {
    typeUsageOther(pEE, o, bResult);
  }
}

void FeatureComparison::typeUsageIn(MQLExecEnv* pEE, int o, bool& bResult) {
  const int t = m_feature_info.getType();
  const std::string& F = m_feature_name;
  const std::string first = "The feature " + F + " is being compared\nusing IN and an object "
                            "reference usage.";
  const std::string tail = "\nThe IN operator is only for comparing atomic values with lists.\n";
  const int ob = featureTypeIdBasicType(o);
  bResult = false;
  // Past this point the feature is atomic and the reference is a list. The inner test only chooses
  // the message: if both are lists the feature is at fault, otherwise the reference is not a list.
  if (isListType(t) || !isListType(o)) {
    pEE->m_pError->append(first + "\n");
    pEE->m_pError->append(isListType(t) && isListType(o)
                              ? "The object reference usage is a list, but so is the feature." +
                                    tail
                              : "The object reference usage is not a list." + tail);
    return;
  }
  // The element type must match exactly. An integer is not accepted in a list of id_ds, nor an
  // id_d in a list of integers, though both are held as numbers.
  switch (featureTypeIdBasicType(t)) {
    case FEATURE_TYPE_INTEGER:
      if (ob == FEATURE_TYPE_LIST_OF_INTEGER) {
        bResult = true;
      } else {
        pEE->m_pError->append(first + " The feature is an integer, but\nthe object reference "
                              "usage is not a list of integer.\n");
      }
      return;
    case FEATURE_TYPE_ID_D:
      if (ob == FEATURE_TYPE_LIST_OF_ID_D) {
        bResult = true;
      } else {
        pEE->m_pError->append(first + " The feature is an id_d, but\nthe object reference "
                              "usage is not a list of id_d.\n");
      }
      return;
    case FEATURE_TYPE_ENUM:
      if (ob != FEATURE_TYPE_LIST_OF_ENUM) {
        pEE->m_pError->append(first + " The feature is an enum,\nbut the object reference "
                              "usage is not a list of enum.\n");
      } else if (!sameEnumeration(t, o)) {
        pEE->m_pError->append(first + " The feature is an enum,\n but the object reference "
                              "usage is not the same enum.\n");
      } else {
        bResult = true;
      }
      return;
    // Both branches refuse, so a set of monads does not pass with IN whatever the list holds. Only
    // the message differs.
    case FEATURE_TYPE_SET_OF_MONADS:
      if (ob != FEATURE_TYPE_LIST_OF_INTEGER) {
        pEE->m_pError->append("The computed feature " +
                              m_feature_info.getHumanReadableFeatureName() +
                              " is being compared\nusing IN and an object reference usage. The "
                              "computed feature yields an\ninteger, but the object reference "
                              "usage is not a LIST OF INTEGER.\n");
        return;
      }
      // A set of monads is not a member of a list.
      pEE->m_pError->append("The set-of-monads feature " + F +
                            " is being compared\nusing IN and an object reference usage.\n"
                            "Cannot compare a set of monads with a list of integer.\n");
      return;
    default:
      // A string is not a member of a list of numbers.
      pEE->m_pError->append(first + " The feature is a string, but\nthe object reference "
                            "usage is a list of numbers.\n");
      return;
  }
}

void FeatureComparison::typeUsageHas(MQLExecEnv* pEE, int o, bool& bResult) {
  const int t = m_feature_info.getType();
  const std::string first = "The feature " + m_feature_name +
                            " is being compared\nusing HAS and an object reference usage.";
  const std::string tail = "\nThe HAS operator is only for comparing lists with atomic values.\n";
  const int ob = featureTypeIdBasicType(o);
  // Starts as refused, so each branch that only writes a message needs no assignment of its own.
  // The three accepted pairs are a list of enumeration constants with a constant of the same
  // enumeration, a list of id_ds with an id_d, and a list of integers with an integer.
  bResult = false;
  if (!isListType(t)) {
    pEE->m_pError->append(first + "\n");
    pEE->m_pError->append("The feature is not a list." + tail);
    return;
  }
  if (isListType(o)) {
    pEE->m_pError->append(first + "\n");
    pEE->m_pError->append("The feature is a list, but so is the object reference usage." + tail);
    return;
  }
  switch (featureTypeIdBasicType(t)) {
    case FEATURE_TYPE_LIST_OF_ENUM:
      if (ob != FEATURE_TYPE_ENUM) {
        pEE->m_pError->append(first + " The feature is a list of enum\nconstants, but the object "
                              "reference usage is not an enum.\n");
      } else if (!sameEnumeration(t, o)) {
        pEE->m_pError->append(first + " The feature is a list of enum\nconstants, but the object "
                              "reference usage is not the same enum.\n");
      } else {
        bResult = true;
      }
      return;
    case FEATURE_TYPE_LIST_OF_ID_D:
      if (ob == FEATURE_TYPE_ID_D) {
        bResult = true;
      } else {
        pEE->m_pError->append(first + " The feature is a list of id_d, but\nthe object "
                              "reference usage is not an id_d.\n");
      }
      return;
    // This is the list of integers: the feature is known to be a list, and the other two list
    // types have their cases above.
    default:
      if (ob == FEATURE_TYPE_INTEGER) {
        bResult = true;
      } else {
        pEE->m_pError->append(first + " The feature is a list of integer, but\nthe object "
                              "reference usage is not an integer.\n");
      }
      return;
  }
}

void FeatureComparison::typeUsageOther(MQLExecEnv* pEE, int o, bool& bResult) {
  const int t = m_feature_info.getType();
  const int tb = featureTypeIdBasicType(t);
  const int ob = featureTypeIdBasicType(o);
  const std::string& F = m_feature_name;
  const std::string D =
      " is being compared with an object reference usage whose feature is of a different "
      "type.\n";
  const bool equal = m_comparison_op == kEqual;
  bool passes = false;
  if (tb == FEATURE_TYPE_INTEGER || tb == FEATURE_TYPE_ID_D) {
    // Integer and id_d do not mix, so an integer feature needs an integer reference and an id_d
    // feature an id_d one.
    passes = ob == tb;
  } else if (isStringType(t)) {
    // The two string types may be mixed: a STRING feature can be compared with an ASCII one and
    // the other way round.
    passes = isStringType(o);
  } else if (tb == FEATURE_TYPE_ENUM) {
    passes = ob == FEATURE_TYPE_ENUM && sameEnumeration(t, o);
  } else if (tb == FEATURE_TYPE_SET_OF_MONADS) {
    if (ob == FEATURE_TYPE_SET_OF_MONADS) {
      passes = equal;
      if (!equal) {
        // passes stays false, so the general message about different types follows this one. The
        // same holds for the INTEGER branch below.
        pEE->m_pError->append("The feature " + F +
                              " is being compared with an object reference usage. Both are "
                              "sets of monads, so you must use = as the comparison operator.\n");
      }
    } else if (ob == FEATURE_TYPE_INTEGER) {
      pEE->m_pError->append("The set-of-monads feature " + F +
                            " is being compared with\nan object reference whose type is "
                            "INTEGER.\nCannot compare a set of monads with an integer.\n");
    }
  } else if (isListType(t) && ob == tb &&
             (tb != FEATURE_TYPE_LIST_OF_ENUM || sameEnumeration(t, o))) {
    if (!equal) {
      pEE->m_pError->append("The feature " + F +
                            " is being compared with an object reference usage. Both are lists, "
                            "so you must use either IN, HAS, or = as the comparison operator.\n");
      bResult = false;
      // Returning here keeps the general message out, as the types do agree and the operator alone
      // is wrong.
      return;
    }
    passes = true;
  }
  if (!passes) {
    pEE->m_pError->append("The feature " + F + D);
    bResult = false;
  }
}

// ---- Compare ----------------------------------------------------------------

bool FeatureComparison::matchPattern(const OvexValue& feature_value) {
  // Needs the pattern that weedFeatureConstraints() has compiled. The match vector is shared by
  // successive calls and overwritten by each, so one comparison must not be matched by two threads
  // at once.
  const std::string subject = feature_value.getString();
  std::vector<int>& match_vector = m_pPattern->match_vector;
  const int rc = pcre_exec(m_pPattern->compiled, m_pPattern->study, subject.data(),
                           static_cast<int>(subject.size()), 0, 0, match_vector.data(),
                           static_cast<int>(match_vector.size()));
  // A failed match attempt is thrown and not returned as false. Otherwise !~, which negates the
  // result, would count an object as matching merely because PCRE hit a limit.
  if (rc < 0 && rc != PCRE_ERROR_NOMATCH) {
    throw PCREMatchError("Error matching the regular expression of feature " + m_feature_name +
                         ".  PCRE reported: " + pcreErrorText(rc) + ".\n");
  }
  // With a vector sized for all groups, a match returns at least 1. PCRE returns 0 only when the
  // vector is too small, and the negative PCRE_ERROR_NOMATCH gives false.
  return rc > 0;
}

// Explicit lists and patterns are decided inside the switch. The cases that break go on to the
// bottom, where a single right-hand value is fetched and handed to OvexValue together with the
// operator. The type stage must have accepted the comparison, because the feature value is read
// here without checking its kind.
bool FeatureComparison::compare(const OvexValue& feature_value,
                                const ObjectReferenceBinding* pBinding) {
  switch (m_comparison_op) {
    case kEqual:
      if (m_pEnumConstNames) {
        // An empty list on the right equals just an empty list, so the feature's list is asked
        // directly and no value is built.
        if (m_found_constants.empty()) return feature_value.getIntegerList()->isEmpty();
        IntegerList* values = new IntegerList();
        // A list of constants is compared through their integer values, in the written order. If
        // the constants a and b stand for 1 and 2, then = (a, b) compares the feature with the
        // list 1 2.
        for (const EnumConstInfo& ec : m_found_constants) values->append(ec.getValue());
        return feature_value.compare(OvexValue(kEVListOfInteger, values), kEqual);
      }
      if (m_pIntegers) {
        if (m_pIntegers->isEmpty()) return feature_value.getIntegerList()->isEmpty();
        return feature_value.compare(OvexValue(kEVListOfInteger, copyIntegerList(m_pIntegers.get())),
                                     kEqual);
      }
      break;
    case kLessThan:
    case kGreaterThan:
    case kNotEqual:
    case kLessThanOrEqual:
    case kGreaterThanOrEqual:
    case kHas:
      break;
    case kTilde:
      return matchPattern(feature_value);
    case kNotTilde:
      return !matchPattern(feature_value);
    case kIn:
      if (m_pEnumConstNames) {
        // The cache holds just the constants written in the query, not the whole enumeration.
        // Finding the feature's value in it therefore means that the value is one of those listed.
        return m_pEnumConstCache->findByValue(featureTypeIdEnumId(m_feature_info.getType()),
                                              static_cast<int>(feature_value.getInt())) !=
               nullptr;
      }
      if (m_pIntegers) {
        // The blanks around the number make it match as a whole: for the value 1 the text sought
        // is a 1 between two blanks, so the digits of 11 or 21 are not taken for it.
        return m_integer_text.find(" " + feature_value.toString() + " ") != std::string::npos;
      }
      if (!hasObjectReferenceUsage()) {
        KORPEX_THROW(KorpexException,
                     "It was neither an explicit enum-list, nor an explicit integer-list, so we "
                     "don't know how to solve it");
      }
      break;
    default:
      KORPEX_THROW(KorpexException, "Unknown operator kind");
  }
  if (!m_pValue) KORPEX_THROW(KorpexException, "No value to compare with in feature_comparison.");
  const OvexValue* right = nullptr;
  switch (m_pValue->getKind()) {
    case kValEnumConst:
    case kValInteger:
    case kValString:
      right = m_pValue->getOvexValue();
      break;
    case kValObjectReferenceUsage:
      // The value of an object reference depends on the objects matched so far, so it is looked up
      // through the binding on each call. Constants above keep one value for all calls.
      right = m_pValue->getObjectReferenceValue(pBinding);
      if (right == nullptr) KORPEX_THROW(KorpexException, "pRightValue was 0!");
      break;
    default:
      KORPEX_THROW(KorpexException, "Unknown eValueKind");
  }
  return feature_value.compare(*right, m_comparison_op);
}

// Compares without a binding, so it suits constants and lists. The feature index must have been
// set before, by setFeatureIndex() or addFeatureInfo().
bool FeatureComparison::evaluate(const InstObject& object) {
  return compare(object.getFeature(m_feature_index), nullptr);
}

bool FeatureComparison::hasObjectReferenceUsage() const {
  return m_pValue && m_pValue->getKind() == kValObjectReferenceUsage;
}

// ---- Restriction --------------------------------------------------------------

bool FeatureComparison::isDecidedBySQL() const {
  // SQL's = with an integer literal holds only for a value numerically equal
  // to it, and such a value is read back as that same 32-bit integer.
  const int t = m_feature_info.getType();
  // True only when SQL alone settles the comparison, as with = 5 on a plain stored integer
  // feature. Each condition shuts out a case where that is not established here: other operators
  // and operands, computed or parametrized features, and types other than integer.
  return m_comparison_op == kEqual && m_pValue && m_pValue->getKind() == kValInteger &&
         !m_pEnumConstNames && !m_pIntegers && !m_feature_info.isComputed() &&
         m_parameter.empty() && featureTypeIdBasicType(t) == FEATURE_TYPE_INTEGER &&
         !hasEnumeration(t);
}

// Returns a comparison that the database can put into its SQL, or null if this one cannot be
// expressed there. Null is no error: the comparison then has to be decided by compare() alone.
// symbol() must have run, since the type, the object type and the found constants are used.
OvexComparison* FeatureComparison::toRestriction(OvexDB* pDB) {
  if (!m_feature_info.canBePreQueried()) return nullptr;
  const int t = m_feature_info.getType();
  if (!pDB->comparisonOpCanBePreQueried(m_comparison_op, pDB->getEVkindFromFeatureType(t))) {
    return nullptr;
  }
  // A FROM SET string column holds ids in insertion order, not the strings:
  // its order comparisons are left to the in-memory check.
  if (!OvexComparison::canBePutIntoSQL(t, m_comparison_op)) return nullptr;
  if (m_pValue) {
    const int basic = featureTypeIdBasicType(t);
    bool fits = false;
    switch (m_pValue->getKind()) {
      case kValEnumConst:
        fits = hasEnumeration(t);
        break;
      case kValInteger:
        fits = basic == FEATURE_TYPE_INTEGER || basic == FEATURE_TYPE_ID_D ||
               basic == FEATURE_TYPE_LIST_OF_INTEGER || basic == FEATURE_TYPE_LIST_OF_ID_D;
        break;
      case kValString:
        fits = isStringType(t);
        break;
      case kValObjectReferenceUsage:
        // A reference has no fixed value when the SQL is written, so it cannot become part of it.
        return nullptr;
    }
    // A misfit is refused by the type step; it gets no SQL meanwhile.
    if (!fits) return nullptr;
    return pDB->newComparison(m_feature_name, m_parameter, t, m_object_type_name,
                              m_object_type_id, m_comparison_op, m_pValue->makeOvexValue());
  }
  if (m_pEnumConstNames) {
    // For lists only IN is handed to SQL. = on a whole list stays in memory, and so does IN with
    // an empty list, which would leave the SQL without a value to look for.
    if (m_comparison_op != kIn || m_found_constants.empty()) return nullptr;
    return pDB->newComparison(m_feature_name, m_parameter, t, m_object_type_name,
                              m_object_type_id, m_found_constants);
  }
  if (m_pIntegers) {
    if (m_comparison_op != kIn || m_pIntegers->isEmpty()) return nullptr;
    return pDB->newComparison(m_feature_name, m_parameter, t, m_object_type_name,
                              m_object_type_id, m_pIntegers.get());
  }
  KORPEX_THROW(KorpexException, "Unknown kind");
}

// ---- Dump -------------------------------------------------------------------

void FeatureComparison::dump(std::ostream& out, int indent) const {
  printIndent(&out, indent);
  out << "FeatureComparison {\n";
  printIndent(&out, indent + 1);
  // The operator is written as its number. The readable name is used only with a parameter,
  // because it comes from the feature info, which is a filler before symbol() has run.
  out << "feature_name = '"
      << (m_parameter.empty() ? m_feature_name : m_feature_info.getHumanReadableFeatureName())
      << "' " << static_cast<int>(m_comparison_op) << " ";
  if (m_pValue) {
    out << m_pValue->toString(nullptr) << "\n";
  } else if (m_pEnumConstNames) {
    out << "(";
    bool first = true;
    for (const EnumConstInfo& ec : m_found_constants) {
      if (!first) out << ", ";
      first = false;
      out << ec.getName();
    }
    out << ")\n";
  } else {
    out << m_integer_text << "\n";
  }
  printIndent(&out, indent);
  out << "} FeatureComparison\n";
}

void FeatureComparison::addFeatureInfo(MQLObject* pObject) {
  pObject->addFeatureInfo(m_feature_info);
  // The index is asked for after the info has been added, since the feature may not have had a
  // place in the object before. evaluate() reads the feature by this index.
  m_feature_index = pObject->getFeatureIndex(m_feature_info.getHumanReadableFeatureName());
}
