/*
 * Checks the feature assignments of an object and turns them into values for the database. The
 * assignments form a chain in which the next element is the one written before, so checks and
 * output go through forEachInWrittenOrder() to meet them in the order of the query. weed() looks
 * at names and values alone; the type check and the making of values look types up by
 * m_feature_index, so findFeatureIndices() has to run before them. Errors go to the environment's
 * error text and clear bResult.
 */
#include "mql_feature_assignment.h"

#include <cstdint>
#include <set>
#include <string>

#include "feature_env.h"
#include "korpex_exception.h"
#include "mql_chain.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_types.h"
#include "ovex_value.h"
#include "string_func.h"
#include "string_list.h"

namespace {

FeatureAssignment* assignmentBefore(FeatureAssignment* p) { return p->getNext(); }
const FeatureAssignment* constAssignmentBefore(const FeatureAssignment* p) { return p->getNext(); }

// The empty list () has no integer list; its value holds an empty one.
IntegerList* listOf(const Expression& value) {
  IntegerList* pList = value.getIntegerListCopy();
  return pList != nullptr ? pList : new IntegerList();
}

}  // namespace

FeatureAssignment::FeatureAssignment(std::string* pFeatureName, Expression* pValue,
                                     FeatureAssignment* pNext)
    : m_pNext(pNext),
      m_pFeatureName(pFeatureName),
      m_feature_index(-1),
      m_pValue(pValue),
      m_bComputed(false) {
  // Names are kept in lower case, so the duplicate check in weed() and the comparison in
  // containsFeatureName() can use plain string equality.
  toLowerInPlace(*m_pFeatureName);
}

// Deletes the chain in a loop. Each element is cut off from its successor before it is deleted, so
// its own destructor finds nothing more to delete; otherwise a long chain would recurse once per
// assignment and nodes would be freed twice.
FeatureAssignment::~FeatureAssignment() {
  FeatureAssignment* p = m_pNext;
  while (p != nullptr) {
    FeatureAssignment* before = p->m_pNext;
    p->m_pNext = nullptr;
    delete p;
    p = before;
  }
}

void FeatureAssignment::findFeatureIndices(const FeatureEnv& featureEnv) {
  for (FeatureAssignment* p = this; p != nullptr; p = p->m_pNext) {
    std::int32_t index = -1;
    // A name that the feature environment does not know leaves the index as it was, which is -1
    // after construction.
    if (featureEnv.names().getEntry(*p->m_pFeatureName, index)) p->m_feature_index = index;
  }
}

void FeatureAssignment::weedReadOnly(MQLExecEnv* pEE, bool& bResult) const {
  // The name is all that matters for this probe; the type 0 and the default "0" are fillers.
  // bResult is set both ways here, so weed() has to call this before its other checks, or their
  // failures would be overwritten with true.
  const FeatureInfo info(*m_pFeatureName, "", 0, "0");
  if (info.isComputed()) {
    pEE->m_pError->append("Cannot assign to feature '" + *m_pFeatureName +
                          "', since this feature is read-only.\n");
    bResult = false;
  } else {
    bResult = true;
  }
}

// One object's assignments name each feature once: which of two values
// would win is not obvious. A string holding a NUL byte cannot be stored:
// the SQL text of the value would end at the NUL.
void FeatureAssignment::weed(MQLExecEnv* pEE, bool& bResult) {
  std::set<std::string> assigned;
  forEachInWrittenOrder(this, assignmentBefore, [&](FeatureAssignment* p) {
    p->weedReadOnly(pEE, bResult);
    // insert() reports false in second when the name is already in the set. With a := 1 and A := 2
    // both names are stored as a, so the second one is refused.
    if (bResult && !assigned.insert(*p->m_pFeatureName).second) {
      pEE->m_pError->append("Feature " + *p->m_pFeatureName +
                            " is assigned more than once.\n");
      bResult = false;
    }
    if (bResult && p->m_pValue->getKind() == kExprString &&
        p->m_pValue->getString().find('\0') != std::string::npos) {
      pEE->m_pError->append("The string value of feature " + *p->m_pFeatureName +
                            " holds a NUL byte, which a feature value cannot hold.\n");
      bResult = false;
    }
    if (bResult) p->m_pValue->weed(pEE, bResult);
    return bResult;
  });
}

void FeatureAssignment::symbolNotComputed(MQLExecEnv* pEE, bool& bResult) {
  bResult = true;
  forEachInWrittenOrder(this, assignmentBefore, [&](FeatureAssignment* p) {
    if (p->m_bComputed) {
      pEE->m_pError->append("Feature " + *p->m_pFeatureName +
                            " is a computed feature.  Cannot assign to a computed feature.\n");
      bResult = false;
    }
    return bResult;
  });
}

bool FeatureAssignment::typeTypeCompatibility(MQLExecEnv* pEE, const FeatureEnv& featureEnv,
                                              bool& bResult) {
  // Two outcomes are kept apart: the return value is false when checking a value fails, while a
  // mere type mismatch leaves it true and clears bResult.
  bool bDBOK = true;
  bResult = true;
  forEachInWrittenOrder(this, assignmentBefore, [&](FeatureAssignment* p) {
    const MQLType* pType = featureEnv.findMQLType(p->m_feature_index);
    bool bCompatible = false;
    if (!p->m_pValue->typeTypeCompatibility(pEE, pType, bCompatible)) {
      bDBOK = false;
      return false;
    }
    if (!bCompatible) {
      std::string text;
      p->m_pValue->toString(pEE, text, false);
      pEE->m_pError->append("There was type incompatibility between the feature " +
                            *p->m_pFeatureName + " and its assignment '" + text + "'\n");
      bResult = false;
    }
    return bResult;
  });
  return bDBOK;
}

bool FeatureAssignment::execMakeFeatureInfos(MQLExecEnv* pEE, const FeatureEnv& featureEnv,
                                             std::list<FeatureInfo>& infos) const {
  return forEachInWrittenOrder(this, constAssignmentBefore, [&](const FeatureAssignment* p) {
    std::string text;
    // On failure the infos of the assignments handled so far stay in the list, so a caller that
    // gets false should not use it.
    if (!p->m_pValue->toString(pEE, text, true)) return false;
    const MQLType* pType = featureEnv.findMQLType(p->m_feature_index);
    infos.push_back(FeatureInfo(*p->m_pFeatureName, "", pType->getFeatureTypeID(), text));
    return true;
  });
}

void FeatureAssignment::execMakeValues(const FeatureEnv& featureEnv, OvexValue* values) const {
  forEachInWrittenOrder(this, constAssignmentBefore, [&](const FeatureAssignment* p) {
    const Expression& value = *p->m_pValue;
    // The slot is chosen by feature index, not by written order: a feature with index 2 lands in
    // values[2] even if it is assigned first. The array must therefore reach up to the highest
    // index, and slots of features that are not assigned keep what they held.
    OvexValue& slot = values[p->m_feature_index];
    switch (featureEnv.findMQLType(p->m_feature_index)->getType()) {
      case kInteger:
        slot = OvexValue(kEVInteger, std::int64_t{value.getInteger()});
        break;
      case kString:
      case kASCII:
        slot = OvexValue(value.getString());
        break;
      case kID_D:
        slot = OvexValue(kEVID_D, value.getInteger());
        break;
      case kEnumeration:
        slot = OvexValue(kEVEnum, value.getEnumValue());
        break;
      case kListOfInteger:
      // Lists of enumeration constants are stored as lists of their integer values, so they share
      // the case of integer lists.
      case kListOfEnumeration:
        slot = OvexValue(kEVListOfInteger, listOf(value));
        break;
      case kListOfID_D:
        slot = OvexValue(kEVListOfID_D, listOf(value));
        break;
      case kSetOfMonads:
        slot = OvexValue(value.getSetOfMonads());
        break;
      default:
        KORPEX_THROW(KorpexException, "Unknown type kind");
    }
    return true;
  });
}

// The name must be given in lower case, since the stored names are and the comparison is exact.
bool FeatureAssignment::containsFeatureName(const std::string& name) const {
  for (const FeatureAssignment* p = this; p != nullptr; p = p->m_pNext) {
    if (*p->m_pFeatureName == name) return true;
  }
  return false;
}
