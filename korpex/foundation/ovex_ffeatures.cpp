/*
 * Turns a boolean condition on object features into the text of an SQL condition. OvexFFeatures
 * joins its terms with OR, OvexFTerm joins its factors with AND, and a factor is a negation, a
 * parenthesised group or a single OvexComparison. toSQL walks down this tree and assembles the
 * text on the way back, passing the OvexDB along for operator names, quoting and string-set
 * lookups. How a value is written depends on the feature's type, which is decided at the bottom,
 * in valueToSQL.
 */
#include "ovex_ffeatures.h"

#include <vector>

#include "korpex_exception.h"
#include "ovexdb.h"
#include "string_func.h"
#include "string_list.h"

namespace {

// Applied to a type id before it is compared with a FEATURE_TYPE_ constant; the FROM SET flag is
// tested on the unmasked id instead.
const int32_t kTypeMask = 0xFF;

// Wants an optional minus and then at least one digit: "-12" passes, while "", "-", "+5" and " 5"
// fail. The size of the number is not looked at.
bool isDecimalInteger(const std::string& s) {
  size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// A number pasted into SQL unquoted must be nothing but a number.
const std::string& checkedDecimal(const std::string& v) {
  if (!isDecimalInteger(v)) {
    KORPEX_THROW(KorpexException,
                 "Error in OvexComparison::toSQL: value is not a decimal integer.");
  }
  return v;
}

bool isStringType(int32_t type) {
  const int32_t t = type & kTypeMask;
  return t == FEATURE_TYPE_STRING || t == FEATURE_TYPE_ASCII;
}

bool isListType(int32_t type) {
  const int32_t t = type & kTypeMask;
  return t == FEATURE_TYPE_LIST_OF_INTEGER || t == FEATURE_TYPE_LIST_OF_ID_D ||
         t == FEATURE_TYPE_LIST_OF_ENUM;
}

bool isNumberType(int32_t type) {
  const int32_t t = type & kTypeMask;
  return t == FEATURE_TYPE_INTEGER || t == FEATURE_TYPE_ID_D || t == FEATURE_TYPE_ENUM;
}

}  // namespace

OvexComparison::OvexComparison(const std::string& feature_name, const std::string& parameter,
                               int32_t feature_type_id, const std::string& object_type_name,
                               int32_t object_type_id, eComparisonOp op, OvexValue* value)
    : m_feature_name(feature_name),
      m_parameter(parameter),
      m_feature_type_id(feature_type_id),
      m_object_type_name(lowerCased(object_type_name)),
      m_object_type_id(object_type_id),
      m_comparison_op(op),
      m_value(value),
      m_integers(nullptr) {}

// Sets kIn itself, because a list of constants is written as IN (...). toSQL gets to the list only
// when m_value is null.
OvexComparison::OvexComparison(const std::string& feature_name, const std::string& parameter,
                               int32_t feature_type_id, const std::string& object_type_name,
                               int32_t object_type_id,
                               const std::list<EnumConstInfo>& enum_consts)
    : m_feature_name(feature_name),
      m_parameter(parameter),
      m_feature_type_id(feature_type_id),
      m_object_type_name(lowerCased(object_type_name)),
      m_object_type_id(object_type_id),
      m_comparison_op(kIn),
      m_enum_consts(enum_consts),
      m_integers(nullptr) {}

OvexComparison::OvexComparison(const std::string& feature_name, const std::string& parameter,
                               int32_t feature_type_id, const std::string& object_type_name,
                               int32_t object_type_id, const IntegerList* integers)
    : m_feature_name(feature_name),
      m_parameter(parameter),
      m_feature_type_id(feature_type_id),
      m_object_type_name(lowerCased(object_type_name)),
      m_object_type_id(object_type_id),
      m_comparison_op(kIn),
      m_integers(integers) {}

OvexComparison::~OvexComparison() {}

bool OvexComparison::canBePutIntoSQL(int32_t feature_type_id, eComparisonOp op) {
  // Such a column holds an id_d in place of the text, so only equality and inequality carry over;
  // ordering or pattern operators would act on the id_d.
  if (isStringType(feature_type_id) && (feature_type_id & FEATURE_TYPE_FROM_SET)) {
    return op == kEqual || op == kNotEqual;
  }
  return true;
}

std::string OvexComparison::toSQL(OvexDB* pDB) const {
  std::string sql = OvexDB::encodeFeatureNameForPrequeryString(m_feature_name, m_parameter,
                                                               m_feature_type_id);
  sql += ' ';
  sql += pDB->eComparisonOp2SQLString(m_comparison_op);
  sql += ' ';

  if (m_value) {
    sql += valueToSQL(pDB);
    return sql;
  }

  // Both list constructors set kIn, so another operator here means that the first constructor was
  // given a null value.
  if (m_comparison_op != kIn) KORPEX_THROW(KorpexException, "m_comparison_op must be IN.");
  sql += " (";
  if (m_integers != nullptr) {
    // joinToString puts the separator before every element and after the
    // last one: ",1,5,7,".
    const std::string joined = m_integers->joinToString(",");
    // ",1,5,7," has 7 characters, so 5 are taken from index 1: "1,5,7". A single element such as
    // ",5," has 3 and gives "5", so every non-empty list passes the test.
    if (joined.size() > 2) sql += joined.substr(1, joined.size() - 2);
  } else {
    bool first = true;
    for (const EnumConstInfo& ec : m_enum_consts) {
      if (!first) sql += ',';
      first = false;
      sql += std::to_string(ec.getValue());
    }
  }
  sql += ')';
  return sql;
}

std::string OvexComparison::valueToSQL(OvexDB* pDB) const {
  const std::string v = m_value->toString();
  if (isStringType(m_feature_type_id)) {
    if (m_feature_type_id & FEATURE_TYPE_FROM_SET) {
      if (!canBePutIntoSQL(m_feature_type_id, m_comparison_op)) {
        KORPEX_THROW(KorpexException,
                     "Error in OvexComparison::toSQL: a string feature stored FROM SET can "
                     "only be pre-queried with = or <>.");
      }
      // The column holds the id_d of the string in the feature's string set.
      return pDB->featureValue2SQLString(m_object_type_name, m_object_type_id, false,
                                         FeatureInfo(m_feature_name, m_parameter,
                                                     m_feature_type_id, v));
    }
    return pDB->getBinaryAttribute() + pDB->escapeStringForSQL(v);
  }
  // The blanks around the number keep it from matching inside a longer one: for 2 the pattern is
  // "% 2 %", found in " 1 2 3 " but not in " 12 20 ".
  if (isListType(m_feature_type_id)) {
    // The stored list text is " 1 2 3 ": find the value as one element.
    return pDB->escapeStringForSQL("% " + checkedDecimal(v) + " %");
  }
  if (isNumberType(m_feature_type_id)) return checkedDecimal(v);
  // Types outside the three groups are written as quoted, escaped text.
  return pDB->escapeStringForSQL(v);
}

OvexFFactor::OvexFFactor(OvexFFactor* negated) : m_negated(negated) {}

OvexFFactor::OvexFFactor(OvexFFeatures* parenthesised) : m_parenthesised(parenthesised) {}

OvexFFactor::OvexFFactor(OvexComparison* comparison) : m_comparison(comparison) {}

// NOT chains and long AND/OR chains are freed and written by loops: a
// recursion as deep as the chain is long would run out of stack.
OvexFFactor::~OvexFFactor() {
  std::unique_ptr<OvexFFactor> next(std::move(m_negated));
  while (next) {
    // The link is taken out of the node before the node is freed, so each destructor run from this
    // loop finds m_negated empty and goes no deeper.
    std::unique_ptr<OvexFFactor> after(std::move(next->m_negated));
    next = std::move(after);
  }
}

std::string OvexFFactor::toSQL(OvexDB* pDB) const {
  std::size_t negations = 0;
  const OvexFFactor* e = this;
  // Counts the NOTs down to the first factor that is not a negation; only that one's group or
  // comparison is written. Two negations of x give "NOT (NOT (x))".
  for (; e->m_negated; e = e->m_negated.get()) ++negations;
  std::string inner;
  if (e->m_parenthesised) {
    // The parentheses keep an OR inside the group from being split by an AND or NOT around it, as
    // both bind tighter in SQL.
    inner = "(" + e->m_parenthesised->toSQL(pDB) + ")";
  } else {
    if (!e->m_comparison) KORPEX_THROW(KorpexException, "isFeatureComparison() must return true.");
    inner = e->m_comparison->toSQL(pDB);
  }
  if (negations == 0) return inner;
  std::string sql;
  for (std::size_t i = 0; i < negations; ++i) sql += "NOT (";
  sql += inner;
  sql.append(negations, ')');
  return sql;
}

OvexFTerm::OvexFTerm(OvexFFactor* factor) : m_factor(factor) {}

// The newest term is the head and points back at the earlier ones, so a chain is held from its
// last factor to its first.
OvexFTerm::OvexFTerm(OvexFTerm* preceding, OvexFFactor* factor)
    : m_factor(factor), m_preceding(preceding) {}

OvexFTerm::~OvexFTerm() {
  std::unique_ptr<OvexFTerm> next(std::move(m_preceding));
  while (next) {
    std::unique_ptr<OvexFTerm> after(std::move(next->m_preceding));
    next = std::move(after);
  }
}

std::string OvexFTerm::toSQL(OvexDB* pDB) const {
  // Collected from last to first and then read backwards: for a AND b AND c the vector holds c, b,
  // a, and the text comes out in the order a, b, c.
  std::vector<const OvexFTerm*> chain;
  for (const OvexFTerm* t = this; t != nullptr; t = t->m_preceding.get()) chain.push_back(t);
  std::string sql;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!(*it)->m_factor) KORPEX_THROW(KorpexException, "Null-pointer violation.");
    if (it != chain.rbegin()) sql += " AND ";
    sql += (*it)->m_factor->toSQL(pDB);
  }
  return sql;
}

OvexFFeatures::OvexFFeatures(OvexFTerm* term) : m_term(term) {}

OvexFFeatures::OvexFFeatures(OvexFFeatures* preceding, OvexFTerm* term)
    : m_term(term), m_preceding(preceding) {}

OvexFFeatures::~OvexFFeatures() {
  std::unique_ptr<OvexFFeatures> next(std::move(m_preceding));
  while (next) {
    std::unique_ptr<OvexFFeatures> after(std::move(next->m_preceding));
    next = std::move(after);
  }
}

std::string OvexFFeatures::toSQL(OvexDB* pDB) const {
  std::vector<const OvexFFeatures*> chain;
  for (const OvexFFeatures* f = this; f != nullptr; f = f->m_preceding.get()) chain.push_back(f);
  std::string sql;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!(*it)->m_term) KORPEX_THROW(KorpexException, "Null-pointer violation.");
    // Terms need no parentheses of their own, since AND binds tighter than OR.
    if (it != chain.rbegin()) sql += " OR ";
    sql += (*it)->m_term->toSQL(pDB);
  }
  return sql;
}

const std::string& OvexFFeatures::getSQL(OvexDB* pDB) {
  // Built on the first call and kept, so pDB matters only then and later calls return the same
  // text. If toSQL throws, m_sql stays empty and the next call tries again.
  if (!m_sql) m_sql.reset(new std::string(toSQL(pDB)));
  return *m_sql;
}
