/*
 * Checks the feature assignments and monad sets given for new objects, fills in defaults for
 * features left out, and turns a chain of entries into InstObjects. The chain runs from last
 * written to first, so the checks walk it backwards over links that weedChain sets. The calls
 * build on one another: assignFeatures finds feature indices, symbolChain tests them and adds
 * defaults, monadsChain builds the sets, and execMakeInstObjects reads the outcome. A false return
 * means the work failed, while bResult false means the input was refused.
 */
#include "mql_object_spec.h"

#include <algorithm>
#include <memory>
#include <new>
#include <set>
#include <unordered_set>
#include <vector>

#include "feature_env.h"
#include "inst_object.h"
#include "korpex_exception.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_feature_assignment.h"
#include "mql_types.h"
#include "ovex_value.h"
#include "ovexdb.h"
#include "string_func.h"

namespace {

// The assignment that gives a feature its stored default value.
Expression* newDefaultExpression(const FeatureInfo& feature) {
  const std::string& text = feature.getDefaultValue();
  switch (featureTypeIdBasicType(feature.getType())) {
    case FEATURE_TYPE_INTEGER:
    case FEATURE_TYPE_ID_D:
      return new Expression(stringToInt(text));
    case FEATURE_TYPE_STRING:
    case FEATURE_TYPE_ASCII:
    case FEATURE_TYPE_ENUM: {
      // Held until the expression owns it: memory refused for the
      // expression frees it.
      std::unique_ptr<std::string> pText(new std::string(text));
      // An enum default is a constant's name and so becomes an identifier; string and ASCII
      // defaults become string literals.
      Expression* pValue = new Expression(
          pText.get(),
          featureTypeIdBasicType(feature.getType()) == FEATURE_TYPE_ENUM ? kExprIdentifier
                                                                         : kExprString);
      pText.release();
      return pValue;
    }
    case FEATURE_TYPE_SET_OF_MONADS: {
      SetOfMonads som;
      som.fromString(text);
      return new Expression(som);
    }
    case FEATURE_TYPE_LIST_OF_INTEGER:
    case FEATURE_TYPE_LIST_OF_ID_D:
    case FEATURE_TYPE_LIST_OF_ENUM:
      // List features do not read the stored text; they get an Expression built without a value.
      return new Expression();
    default:
      KORPEX_THROW(KorpexException, "Unknown FEATURE_TYPE.");
  }
}

}  // namespace

// ---- ObjectSpecBase -------------------------------------------------------------

ObjectSpecBase::ObjectSpecBase(FeatureAssignment* pAssignments) : m_pAssignments(pAssignments) {}

// The spec owns its assignments, so the pointer given to the constructor must come from new and
// must not be freed elsewhere.
ObjectSpecBase::~ObjectSpecBase() { delete m_pAssignments; }

void ObjectSpecBase::assignFeatures(const FeatureEnv& featureEnv) {
  if (m_pAssignments != nullptr) m_pAssignments->findFeatureIndices(featureEnv);
}

void ObjectSpecBase::weedAssignments(MQLExecEnv* pEE, bool& bResult) {
  bResult = true;
  if (m_pAssignments != nullptr) m_pAssignments->weed(pEE, bResult);
}

// Relies on assignFeatures having run, because a negative index is what marks a feature as
// missing. The loop goes on after a miss, so one pass reports all unknown features of the entry.
bool ObjectSpecBase::symbolFeaturesExist(MQLExecEnv* pEE, const std::string& object_type_name,
                                         const FeatureEnv& featureEnv, bool& bResult) {
  bResult = true;
  for (FeatureAssignment* p = m_pAssignments; p != nullptr; p = p->getNext()) {
    if (p->getFeatureIndex() >= 0) {
      p->setComputed(featureEnv.getFeatureInfoConstRef(p->getFeatureIndex()).isComputed());
    } else {
      pEE->m_pError->append("Object type " + object_type_name + " does not have feature " +
                            p->getFeatureName() + ".\n");
      bResult = false;
    }
  }
  return true;
}

// Defaults are put in front of the chain. With features a, b and c, none computed and b assigned,
// a is added before b, b is skipped and c is added before a, giving c, a, b.
void ObjectSpecBase::addDefaultValues(const FeatureEnv& featureEnv) {
  for (int i = 0; i < featureEnv.size(); ++i) {
    const FeatureInfo& feature = featureEnv.getFeatureInfoConstRef(i);
    // Computed features take no stored value, so they get no default assignment.
    if (feature.isComputed()) continue;
    std::string name = feature.getHumanReadableFeatureName();
    toLowerInPlace(name);
    if (m_pAssignments != nullptr && m_pAssignments->containsFeatureName(name)) continue;
    // Held until the assignment owns them, as above.
    std::unique_ptr<std::string> pName(new std::string(name));
    std::unique_ptr<Expression> pValue(newDefaultExpression(feature));
    FeatureAssignment* pDefault = new FeatureAssignment(pName.get(), pValue.get(), nullptr);
    pName.release();
    pValue.release();
    pDefault->setNext(m_pAssignments);
    m_pAssignments = pDefault;
    // Only the new head: the rest know their indices already.
    FeatureAssignment* pRest = pDefault->getNext();
    // Cut off from the rest for a moment, so that the index search covers this one assignment
    // instead of walking the whole chain again for each default.
    pDefault->setNext(nullptr);
    pDefault->findFeatureIndices(featureEnv);
    pDefault->setNext(pRest);
    pDefault->setComputed(feature.isComputed());
  }
}

void ObjectSpecBase::symbolNoComputedAssignments(MQLExecEnv* pEE, bool& bResult) {
  bResult = true;
  if (m_pAssignments != nullptr) m_pAssignments->symbolNotComputed(pEE, bResult);
}

bool ObjectSpecBase::typeAssignments(MQLExecEnv* pEE, const FeatureEnv& featureEnv,
                                     bool& bResult) {
  bResult = true;
  if (m_pAssignments == nullptr) return true;
  return m_pAssignments->typeTypeCompatibility(pEE, featureEnv, bResult);
}

// Without assignments infos is left as it was, and that counts as success.
bool ObjectSpecBase::execMakeFeatureInfos(MQLExecEnv* pEE, const FeatureEnv& featureEnv,
                                          std::list<FeatureInfo>& infos) const {
  if (m_pAssignments == nullptr) return true;
  return m_pAssignments->execMakeFeatureInfos(pEE, featureEnv, infos);
}

// ---- ObjectSpec ----------------------------------------------------------------------

ObjectSpec::ObjectSpec(std::string* pObjectTypeName, FeatureAssignment* pAssignments)
    : ObjectSpecBase(pAssignments),
      m_pObjectTypeName(pObjectTypeName),
      m_object_type_id(0),
      m_objectRangeType(kWithMultipleRangeObjects),
      m_monadUniquenessType(kWithoutUniqueMonads) {}

ObjectSpec::~ObjectSpec() {}

// Letter case is ignored: "Pow_M" differs from all_m, matches pow_m and is refused with a message
// that shows the lower-case spelling.
void ObjectSpec::weedObjectTypeName(MQLExecEnv* pEE, bool& bResult) const {
  for (const char* special : {"all_m", "pow_m", "any_m"}) {
    if (compareNoCase(*m_pObjectTypeName, special) == 0) {
      pEE->m_pError->append("Cannot create object of type " + std::string(special) +
                            ", since this object type is a special object type, implicitly "
                            "defined.\n");
      bResult = false;
      return;
    }
  }
  bResult = true;
}

// Besides reporting existence in bExists, this passes the id, range type and uniqueness members to
// be filled. Until then they hold the constructor's defaults.
bool ObjectSpec::symbolObjectTypeExists(MQLExecEnv* pEE, bool& bExists) {
  return pEE->m_pDB->objectTypeExists(*m_pObjectTypeName, bExists, m_object_type_id,
                                      m_objectRangeType, m_monadUniquenessType);
}

// ---- ObjectSpecNoOT ------------------------------------------------------------------

ObjectSpecNoOT::ObjectSpecNoOT(MQLMonadSetElement* pChain, int id_d,
                               FeatureAssignment* pAssignments, ObjectSpecNoOT* pNext)
    : ObjectSpecBase(pAssignments),
      ByMonads(pChain),
      m_id_d(id_d),
      m_pNext(pNext),
      m_pBack(nullptr) {}

// Does not follow m_pNext, so deleting an entry leaves the rest of the chain alive;
// deleteObjectSpecNoOTChain frees them all.
ObjectSpecNoOT::~ObjectSpecNoOT() {}

// The entry at the end of the m_pNext links was written first, so walks in written order start
// there.
ObjectSpecNoOT* ObjectSpecNoOT::firstWritten() {
  ObjectSpecNoOT* p = this;
  while (p->m_pNext != nullptr) p = p->m_pNext;
  return p;
}

void ObjectSpecNoOT::assignFeatures(const FeatureEnv& featureEnv) {
  for (ObjectSpecNoOT* p = this; p != nullptr; p = p->m_pNext) {
    // The base class must be named here: a plain call would enter this method again for the same
    // entry and recurse without end.
    p->ObjectSpecBase::assignFeatures(featureEnv);
  }
}

// Call this on the head, before the other checks. For entries written A, B, C the chain is C, B,
// A; the first loop sets A's m_pBack to B and B's to C, leaving C's null. Without these links the
// later walks would stop after A.
void ObjectSpecNoOT::weedChain(MQLExecEnv* pEE, bool& bResult) {
  ObjectSpecNoOT* pLater = nullptr;
  for (ObjectSpecNoOT* p = this; p != nullptr; p = p->m_pNext) {
    p->m_pBack = pLater;
    pLater = p;
  }
  // Going in written order makes the earliest faulty entry the one reported. bResult is tested
  // after each step because the next could set it again.
  for (ObjectSpecNoOT* p = firstWritten(); p != nullptr; p = p->m_pBack) {
    p->weedAssignments(pEE, bResult);
    if (!bResult) return;
    MQLMonadSetElement::weedPositive(p->getChain(), pEE, bResult);
    if (!bResult) return;
    MQLMonadSetElement::weedMonotonic(p->getChain(), pEE, bResult);
    if (!bResult) return;
  }
}

// The type's details go to the caller's variables, since one object type serves the whole chain.
bool ObjectSpecNoOT::symbolObjectTypeExists(MQLExecEnv* pEE, const std::string& object_type_name,
                                            int& object_type_id, eObjectRangeType& range_type,
                                            eMonadUniquenessType& uniqueness_type,
                                            bool& bExists) {
  return pEE->m_pDB->objectTypeExists(object_type_name, bExists, object_type_id, range_type,
                                      uniqueness_type);
}

// Needs the indices from assignFeatures and the links from weedChain. Stops at the first entry
// with an unknown feature.
bool ObjectSpecNoOT::symbolChain(MQLExecEnv* pEE, const std::string& object_type_name,
                                 const FeatureEnv& featureEnv, bool& bResult) {
  bResult = true;
  for (ObjectSpecNoOT* p = firstWritten(); p != nullptr; p = p->m_pBack) {
    if (!p->symbolFeaturesExist(pEE, object_type_name, featureEnv, bResult)) return false;
    if (!bResult) return true;
    // Added after the existence check, so that check covers what was written, while typeChain
    // later sees the defaults as well.
    p->addDefaultValues(featureEnv);
  }
  return true;
}

bool ObjectSpecNoOT::typeChain(MQLExecEnv* pEE, const FeatureEnv& featureEnv, bool& bResult) {
  bResult = true;
  for (ObjectSpecNoOT* p = firstWritten(); p != nullptr; p = p->m_pBack) {
    if (!p->typeAssignments(pEE, featureEnv, bResult)) return false;
    if (!bResult) return true;
  }
  return true;
}

// Also builds m_monads for the entries it passes, which execMakeInstObjects copies into the
// objects, so it has to run first.
bool ObjectSpecNoOT::monadsChain(MQLExecEnv* pEE, eObjectRangeType range_type, bool& bResult) {
  bResult = true;
  for (ObjectSpecNoOT* p = firstWritten(); p != nullptr; p = p->m_pBack) {
    p->monadsCheckRangeType(pEE, range_type, bResult);
    if (!bResult) return true;
  }
  return true;
}

bool ObjectSpecNoOT::symbolIdDsFree(MQLExecEnv* pEE, bool& bResult) {
  bResult = true;
  std::vector<int> given;
  for (ObjectSpecNoOT* p = firstWritten(); p != nullptr; p = p->m_pBack) {
    // Zero stands for an entry written without an id_d; such entries get theirs in
    // execMakeInstObjects.
    if (p->m_id_d != 0) given.push_back(p->m_id_d);
  }
  // Without id_ds of its own the bulk asks nothing more.
  if (given.empty()) return true;
  std::set<int> held;
  // One call asks about all given id_ds together, rather than one query per entry.
  if (!pEE->m_pDB->objectID_DsHeld(given, held)) return false;
  // An id_d given twice would be held by the first of its objects. Only
  // the few id_ds given more than once are followed entry by entry.
  std::vector<int> sorted(given);
  // A copy is sorted so that given keeps its written order, which decides the id_d named in the
  // error.
  std::sort(sorted.begin(), sorted.end());
  std::set<int> repeated;
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i] == sorted[i - 1]) repeated.insert(sorted[i]);
  }
  std::set<int> seen;
  for (int id_d : given) {
    // For 5, 7, 5 the repeated set is {5}. The first 5 enters seen and passes, 7 is not repeated
    // and skips seen, and the second 5 fails to insert, so it is refused.
    const bool again = repeated.count(id_d) != 0 && !seen.insert(id_d).second;
    if (held.count(id_d) != 0 || again) {
      pEE->m_pError->append("Object with id_d " + idDToString(id_d) +
                            " exists already.  Cannot create new object with same id_d.\n");
      bResult = false;
      return true;
    }
  }
  return true;
}

void ObjectSpecNoOT::monadsCheckRangeType(MQLExecEnv* pEE, eObjectRangeType range_type,
                                          bool& bResult) {
  MQLMonadSetElement::monadsBuildSet(getChain(), m_monads);
  bResult = true;
  // A set has a single monad when its first and last agree. Monads 3 to 5 fail this test but pass
  // the one below, being one stretch; 1 to 2 with 5 to 6 fails both. Other range types are not
  // restricted here.
  if (range_type == kWithSingleMonadObjects && m_monads.first() != m_monads.last()) {
    pEE->m_pError->append(
        "Object type has been declared WITH SINGLE MONAD OBJECTS, yet the monad set\n" +
        m_monads.toString() + "\ndoes not have exactly one monad.\n");
    bResult = false;
  } else if (range_type == kWithSingleRangeObjects && m_monads.getNoOfRanges() != 1) {
    pEE->m_pError->append(
        "Object type has been declared WITH SINGLE RANGE OBJECTS, yet the monad set\n" +
        m_monads.toString() + "\ndoes not have exactly one stretch of monads.\n");
    bResult = false;
  }
}

// Makes one object per entry, in written order. On a false return or an exception, objects from
// earlier entries stay in the list, and the caller has to hand them to releaseInstObjects.
bool ObjectSpecNoOT::execMakeInstObjects(MQLExecEnv* pEE, std::list<InstObject*>& objects,
                                         const FeatureEnv& featureEnv) {
  const int n = featureEnv.size();
  // An id_d given to one entry is never handed out to another written
  // without one: the sequence passes it only once all are written.
  std::unordered_set<int> given;
  for (ObjectSpecNoOT* p = firstWritten(); p != nullptr; p = p->m_pBack) {
    if (p->m_id_d != 0) given.insert(p->m_id_d);
  }
  for (ObjectSpecNoOT* p = firstWritten(); p != nullptr; p = p->m_pBack) {
    if (p->m_id_d == 0) {
      // Draws again while the number belongs to another entry: with 12 given, a sequence yielding
      // 12 and then 13 leaves 13 here. The number is stored in the entry itself.
      do {
        if (!pEE->m_pDB->getNextObjectID_D(p->m_id_d)) return false;
      } while (given.count(p->m_id_d) != 0);
    }
    OvexValue* values = nullptr;
    if (n > 0) {
      values = static_cast<OvexValue*>(pEE->m_arena.allocate(n * sizeof(OvexValue)));
      // Arena memory is raw, so the values are constructed in place before anything assigns to or
      // destroys them. Without features the pointer stays null.
      for (int i = 0; i < n; ++i) new (&values[i]) OvexValue();
    }
    // Until the list holds the object, what its values and set own is ours
    // to give back when memory runs out.
    InstObject* pObject = nullptr;
    try {
      if (p->m_pAssignments != nullptr && n > 0) {
        p->m_pAssignments->execMakeValues(featureEnv, values);
      }
      void* room = pEE->m_arena.allocate(sizeof(InstObject));
      // The object gets its own copy of the monad set, so it does not depend on the entry living
      // on.
      pObject = new (room) InstObject(p->m_id_d, new SetOfMonads(p->m_monads), values, n, false);
      objects.push_back(pObject);
    } catch (...) {
      // Once constructed, the object is torn down through its own destructor. Before that, the n
      // values are destroyed one by one, including those that were not yet assigned.
      if (pObject != nullptr) {
        pObject->~InstObject();
      } else {
        for (int i = 0; i < n; ++i) values[i].~OvexValue();
      }
      throw;
    }
  }
  return true;
}

// The next pointer is read before the delete, as the entry is gone afterwards. A null head is
// fine.
void deleteObjectSpecNoOTChain(ObjectSpecNoOT* pHead) {
  while (pHead != nullptr) {
    ObjectSpecNoOT* pBefore = pHead->getNext();
    delete pHead;
    pHead = pBefore;
  }
}

void releaseInstObjects(std::list<InstObject*>& objects) {
  // The objects sit in arena memory, so the destructor is called directly; delete would hand the
  // heap a block it did not allocate. Clearing the list afterwards keeps a second call from
  // destroying them again.
  for (InstObject* pObject : objects) pObject->~InstObject();
  objects.clear();
}
