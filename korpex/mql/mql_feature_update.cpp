/*
 * Checks and carries out a chain of feature additions and removals on one object type. An addition
 * passes its work to its FeatureDeclaration, while a removal holds just a name and deals with the
 * database itself. The public passes walk the chain through forEachInWrittenOrder, whose callback
 * returns false once an update has failed. In the symbol passes and typeDefaultValues(), the
 * return value reports database trouble and bResult reports a faulty query. symbolFeaturesExist()
 * must run before exec(), because it fetches the type id that a removal needs.
 */
#include "mql_feature_update.h"

#include "infos.h"
#include "korpex_exception.h"
#include "mql_chain.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_types.h"
#include "ovexdb.h"

namespace {

FeatureUpdate* nextUpdate(FeatureUpdate* p) { return p->getNext(); }

}  // namespace

FeatureUpdate::FeatureUpdate(FeatureDeclaration* pDeclaration, FeatureUpdate* pNext)
    : m_pNext(pNext), m_pDeclaration(pDeclaration), m_feature_type_id(0), m_kind(kAdd) {}

FeatureUpdate::FeatureUpdate(std::string* pFeatureName, FeatureUpdate* pNext)
    : m_pNext(pNext), m_pFeatureName(pFeatureName), m_feature_type_id(0), m_kind(kRemove) {}

// Unlinks and deletes in a loop, so a long chain does not cause deep recursion.
FeatureUpdate::~FeatureUpdate() {
  FeatureUpdate* p = m_pNext;
  while (p != nullptr) {
    FeatureUpdate* next = p->m_pNext;
    p->m_pNext = nullptr;  // this loop frees the rest
    delete p;
    p = next;
  }
}

// Valid for removals only; an addition keeps its name in the declaration, so asking here throws.
const std::string& FeatureUpdate::getFeatureName() const {
  if (m_kind != kRemove) KORPEX_THROW(KorpexException, "not removing");
  return *m_pFeatureName;
}

// A removal that passes leaves bResult untouched, so the caller has to set it to true beforehand.
void FeatureUpdate::weed(MQLExecEnv* pEE, bool& bResult) {
  forEachInWrittenOrder(this, nextUpdate, [&](FeatureUpdate* p) {
    p->weedOne(pEE, bResult);
    return bResult;
  });
}

void FeatureUpdate::weedOne(MQLExecEnv* pEE, bool& bResult) {
  switch (m_kind) {
    case kAdd:
      m_pDeclaration->weed(pEE, bResult);
      return;
    case kRemove:
      if (!isMQLIdentifier(*m_pFeatureName)) {
        pEE->m_pError->append("Feature name '" + *m_pFeatureName + "' is not an identifier.\n");
        // The FeatureInfo is a throwaway, built from the name just to learn whether the feature is
        // computed. Computed features cannot be removed.
        bResult = false;
      } else if (FeatureInfo(*m_pFeatureName, "", 0, "0").isComputed()) {
        pEE->m_pError->append("Cannot remove feature '" + *m_pFeatureName + "'.\n");
        bResult = false;
      }
      return;
  }
  KORPEX_THROW(KorpexException, "Kind unknown");
}

bool FeatureUpdate::symbolFeaturesExist(MQLExecEnv* pEE, bool& bResult, int object_type_id) {
  bool bDBOK = true;
  forEachInWrittenOrder(this, nextUpdate, [&](FeatureUpdate* p) {
    bDBOK = p->symbolFeatureExistsOne(pEE, bResult, object_type_id);
    return bDBOK && bResult;
  });
  return bDBOK;
}

// The two kinds need opposite answers: a removal wants the feature present, an addition wants it
// absent. In both cases bResult false means the update cannot go ahead, and the method still
// returns true because the database did answer.
bool FeatureUpdate::symbolFeatureExistsOne(MQLExecEnv* pEE, bool& bResult, int object_type_id) {
  switch (m_kind) {
    case kRemove: {
      std::string default_value;
      bool bComputed = false;
      // Also fills m_feature_type_id, which is 0 until now and which execOne() hands to
      // dropFeature().
      if (!pEE->m_pDB->featureExists(*m_pFeatureName, object_type_id, bResult, m_feature_type_id,
                                   default_value, bComputed)) {
        pEE->m_pError->append("Database error while checking whether feature " +
                            *m_pFeatureName + " exists.\n");
        return false;
      }
      if (!bResult) {
        pEE->m_pError->append("Feature " + *m_pFeatureName + " does not exist for removal.\n");
      }
      return true;
    }
    case kAdd: {
      const std::string& name = m_pDeclaration->getFeatureName();
      if (!m_pDeclaration->symbolFeaturesDontExist(pEE, bResult, object_type_id)) {
        pEE->m_pError->append("Database error while checking whether feature " + name +
                            " exists.\n");
        return false;
      }
      if (!bResult) {
        pEE->m_pError->append("Feature " + name + " exists already.  Cannot add again.\n");
      }
      return true;
    }
  }
  KORPEX_THROW(KorpexException, "Unknown kind");
}

bool FeatureUpdate::symbolEnumerations(MQLExecEnv* pEE, bool& bResult) {
  bool bDBOK = true;
  forEachInWrittenOrder(this, nextUpdate, [&](FeatureUpdate* p) {
    bDBOK = p->symbolEnumerationsOne(pEE, bResult);
    return bDBOK && bResult;
  });
  return bDBOK;
}

bool FeatureUpdate::symbolEnumerationsOne(MQLExecEnv* pEE, bool& bResult) {
  switch (m_kind) {
    case kAdd:
      if (!m_pDeclaration->symbolEnumerationsExist(pEE, bResult)) return false;
      // With an enumeration missing, its default constants are not looked up. True is returned
      // because the database itself worked.
      if (!bResult) return true;
      return m_pDeclaration->symbolDefaultEnumConstantsExist(pEE, bResult);
    case kRemove:
      return true;
  }
  KORPEX_THROW(KorpexException, "Unknown task");
}

// Removals have no type to assign and count as successful.
bool FeatureUpdate::typeAssignTypeIDs(MQLExecEnv* pEE) {
  return forEachInWrittenOrder(this, nextUpdate, [&](FeatureUpdate* p) {
    return p->m_kind != kAdd || p->m_pDeclaration->typeAssignTypeIDs(pEE);
  });
}

bool FeatureUpdate::typeDefaultValues(MQLExecEnv* pEE, bool& bResult) {
  bool bDBOK = true;
  forEachInWrittenOrder(this, nextUpdate, [&](FeatureUpdate* p) {
    // For a removal bDBOK keeps its value from the previous update, or the initial true.
    if (p->m_kind == kAdd) bDBOK = p->m_pDeclaration->typeDefaultValues(pEE, bResult);
    return bDBOK && bResult;
  });
  return bDBOK;
}

bool FeatureUpdate::exec(MQLExecEnv* pEE, const std::string& object_type_name,
                         int object_type_id) {
  return forEachInWrittenOrder(this, nextUpdate, [&](FeatureUpdate* p) {
    return p->execOne(pEE, object_type_name, object_type_id);
  });
}

bool FeatureUpdate::execOne(MQLExecEnv* pEE, const std::string& object_type_name,
                            int object_type_id) {
  switch (m_kind) {
    case kRemove:
      return pEE->m_pDB->dropFeature(object_type_name, *m_pFeatureName, m_feature_type_id,
                                   object_type_id);
    case kAdd:
      return m_pDeclaration->execAddFeatures(pEE, object_type_name, object_type_id);
  }
  // Reached only if m_kind holds neither value, as both cases return.
  KORPEX_THROW(KorpexException, "Unknown task");
}
