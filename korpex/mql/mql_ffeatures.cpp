#include "mql_ffeatures.h"

#include <algorithm>

#include "inst_object.h"
#include "korpex_exception.h"
#include "mql_block_string.h"
#include "mql_execution_environment.h"
#include "mql_feature_comparison.h"
#include "mql_object_reference_usage.h"
#include "mql_value.h"
#include "ovex_ffeatures.h"
#include "ovexdb.h"
#include "string_func.h"

// ---- FFactor ------------------------------------------------------------------

FFactor::FFactor(FFactor* pNegated) : m_pNegated(pNegated) {}

FFactor::FFactor(FFeatures* pFeatures) : m_pFeatures(pFeatures) {}

FFactor::FFactor(FeatureComparison* pComparison) : m_pComparison(pComparison) {}

FFactor::~FFactor() {
  // A long NOT chain is freed in a loop, not by recursion.
  std::unique_ptr<FFactor> next(std::move(m_pNegated));
  while (next) {
    std::unique_ptr<FFactor> after(std::move(next->m_pNegated));
    next = std::move(after);
  }
}

FFactor* FFactor::end() {
  FFactor* p = this;
  while (p->m_pNegated) p = p->m_pNegated.get();
  return p;
}

const FFactor* FFactor::end() const {
  const FFactor* p = this;
  while (p->m_pNegated) p = p->m_pNegated.get();
  return p;
}

void FFactor::weed(MQLExecEnv* pEE, bool& bResult, int ffeatures_node) {
  FFactor* e = end();
  if (e->m_pFeatures) {
    e->m_pFeatures->weed(pEE, bResult, ffeatures_node);
  } else {
    e->m_pComparison->weedFeatureConstraints(pEE, bResult, ffeatures_node);
  }
}

bool FFactor::symbol(MQLExecEnv* pEE, const std::string& object_type_name, int object_type_id,
                     bool& bResult) {
  FFactor* e = end();
  return e->m_pFeatures ? e->m_pFeatures->symbol(pEE, object_type_name, object_type_id, bResult)
                        : e->m_pComparison->symbol(pEE, object_type_name, object_type_id,
                                                   bResult);
}

void FFactor::addFeatureInfos(MQLObject* pObject) {
  FFactor* e = end();
  if (e->m_pFeatures) {
    e->m_pFeatures->addFeatureInfos(pObject);
  } else {
    e->m_pComparison->addFeatureInfo(pObject);
  }
}

bool FFactor::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                     const std::set<std::string>& visible_names) {
  FFactor* e = end();
  return e->m_pFeatures ? e->m_pFeatures->symbolObjectReferences(pEE, bResult, visible_names)
                        : e->m_pComparison->symbolObjectReferences(pEE, bResult, visible_names);
}

bool FFactor::resolveObjectReferences(MQLExecEnv* pEE) {
  FFactor* e = end();
  if (e->m_pFeatures) return e->m_pFeatures->resolveObjectReferences(pEE);
  if (!e->m_pComparison->hasObjectReferenceUsage()) return true;
  return e->m_pComparison->getValue()->getObjectReferenceUsage()->addToReferencedBlock(pEE);
}

bool FFactor::type(MQLExecEnv* pEE, bool& bResult) {
  FFactor* e = end();
  return e->m_pFeatures ? e->m_pFeatures->type(pEE, bResult)
                        : e->m_pComparison->type(pEE, bResult);
}

bool FFactor::setFeatureIndices(const std::vector<std::string>& feature_names, bool& bResult) {
  FFactor* e = end();
  return e->m_pFeatures ? e->m_pFeatures->setFeatureIndices(feature_names, bResult)
                        : e->m_pComparison->setFeatureIndex(feature_names, bResult);
}

void FFactor::collectFeatureNames(std::set<std::string>& names) const {
  const FFactor* e = end();
  if (e->m_pFeatures) {
    e->m_pFeatures->collectFeatureNames(names);
  } else {
    e->m_pComparison->collectFeatureNames(names);
  }
}

bool FFactor::hasObjectReferenceUsage() const {
  const FFactor* e = end();
  return e->m_pFeatures ? e->m_pFeatures->hasObjectReferenceUsage()
                        : e->m_pComparison->hasObjectReferenceUsage();
}

bool FFactor::evaluate(const InstObject& object, const ObjectReferenceBinding* pBinding) {
  bool inverted = false;
  FFactor* p = this;
  for (; p->m_pNegated; p = p->m_pNegated.get()) inverted = !inverted;
  bool result;
  if (p->m_pFeatures) {
    result = p->m_pFeatures->evaluate(object, pBinding);
  } else {
    FeatureComparison* c = p->m_pComparison.get();
    result = c->compare(object.getFeature(c->getFeatureIndex()), pBinding);
  }
  return inverted ? !result : result;
}

OvexFFactor* FFactor::toRestriction(OvexDB* pDB, bool bPositive) {
  if (m_pNegated) {
    OvexFFactor* negated = m_pNegated->toRestriction(pDB, !bPositive);
    return negated == nullptr ? nullptr : pDB->newFFactor(negated);
  }
  if (m_pFeatures) {
    OvexFFeatures* features = m_pFeatures->toRestriction(pDB, bPositive);
    return features == nullptr ? nullptr : pDB->newFFactor(features);
  }
  OvexComparison* comparison = m_pComparison->toRestriction(pDB);
  return comparison == nullptr ? nullptr : pDB->newFFactor(comparison);
}

void FFactor::dump(std::ostream& out, int indent) const {
  printIndent(&out, indent);
  out << "FFactor {\n";
  if (m_pNegated) {
    printIndent(&out, indent);
    out << "NOT {\n";
    m_pNegated->dump(out, indent + 1);
    printIndent(&out, indent);
    out << "} NOT\n";
  } else if (m_pFeatures) {
    printIndent(&out, indent);
    out << "(PARENS {\n";
    m_pFeatures->dump(out, indent + 1);
    printIndent(&out, indent);
    out << "}PARENS)\n";
  } else {
    m_pComparison->dump(out, indent + 1);
  }
  printIndent(&out, indent);
  out << "} FFactor\n";
}

// ---- FTerm --------------------------------------------------------------------

FTerm::FTerm(FFactor* pFactor) : m_pFactor(pFactor) {}

FTerm::FTerm(FTerm* pPrefix, FFactor* pFactor) : m_pFactor(pFactor), m_pPrefix(pPrefix) {}

FTerm::~FTerm() {}

void FTerm::weed(MQLExecEnv* pEE, bool& bResult, int ffeatures_node) {
  if (m_pPrefix) {
    m_pPrefix->weed(pEE, bResult, ffeatures_node);
    if (!bResult) return;
  }
  m_pFactor->weed(pEE, bResult, ffeatures_node);
}

bool FTerm::symbol(MQLExecEnv* pEE, const std::string& object_type_name, int object_type_id,
                   bool& bResult) {
  if (m_pPrefix) {
    if (!m_pPrefix->symbol(pEE, object_type_name, object_type_id, bResult)) return false;
    if (!bResult) return true;
  }
  return m_pFactor->symbol(pEE, object_type_name, object_type_id, bResult);
}

void FTerm::addFeatureInfos(MQLObject* pObject) {
  if (m_pPrefix) m_pPrefix->addFeatureInfos(pObject);
  m_pFactor->addFeatureInfos(pObject);
}

bool FTerm::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                   const std::set<std::string>& visible_names) {
  if (m_pPrefix) {
    m_pPrefix->symbolObjectReferences(pEE, bResult, visible_names);
    if (!bResult) return true;
  }
  return m_pFactor->symbolObjectReferences(pEE, bResult, visible_names);
}

bool FTerm::resolveObjectReferences(MQLExecEnv* pEE) {
  bool ok = true;
  if (m_pPrefix) ok = m_pPrefix->resolveObjectReferences(pEE);
  return m_pFactor->resolveObjectReferences(pEE) && ok;
}

bool FTerm::type(MQLExecEnv* pEE, bool& bResult) {
  if (m_pPrefix) {
    if (!m_pPrefix->type(pEE, bResult)) return false;
    if (!bResult) return true;
  }
  return m_pFactor->type(pEE, bResult);
}

bool FTerm::setFeatureIndices(const std::vector<std::string>& feature_names, bool& bResult) {
  if (m_pPrefix) {
    m_pPrefix->setFeatureIndices(feature_names, bResult);
    if (!bResult) return true;
  }
  return m_pFactor->setFeatureIndices(feature_names, bResult);
}

void FTerm::collectFeatureNames(std::set<std::string>& names) const {
  if (m_pPrefix) m_pPrefix->collectFeatureNames(names);
  m_pFactor->collectFeatureNames(names);
}

bool FTerm::hasObjectReferenceUsage() const {
  return (m_pPrefix && m_pPrefix->hasObjectReferenceUsage()) ||
         m_pFactor->hasObjectReferenceUsage();
}

bool FTerm::evaluate(const InstObject& object, const ObjectReferenceBinding* pBinding) {
  if (m_pPrefix && !m_pPrefix->evaluate(object, pBinding)) return false;
  return m_pFactor->evaluate(object, pBinding);
}

// A factor that cannot be put into SQL may be left out of an AND only where
// that weakens the condition (positive polarity).
OvexFTerm* FTerm::toRestriction(OvexDB* pDB, bool bPositive) {
  std::unique_ptr<OvexFTerm> prefix(m_pPrefix ? m_pPrefix->toRestriction(pDB, bPositive)
                                              : nullptr);
  std::unique_ptr<OvexFFactor> factor(m_pFactor->toRestriction(pDB, bPositive));
  if (!m_pPrefix) return factor ? pDB->newFTerm(nullptr, factor.release()) : nullptr;
  if (prefix && factor) return pDB->newFTerm(prefix.release(), factor.release());
  if (!bPositive) return nullptr;
  if (prefix) return prefix.release();
  if (factor) return pDB->newFTerm(nullptr, factor.release());
  return nullptr;
}

void FTerm::dump(std::ostream& out, int indent) const {
  printIndent(&out, indent);
  out << "FTerm {\n";
  if (m_pPrefix) {
    m_pPrefix->dump(out, indent + 1);
    printIndent(&out, indent);
    out << "AND\n";
  }
  m_pFactor->dump(out, indent + 1);
  printIndent(&out, indent);
  out << "} FTerm\n";
}

// ---- FFeatures ----------------------------------------------------------------

FFeatures::FFeatures(FTerm* pTerm)
    : QueryNode(kQNFFeatures),
      m_pTerm(pTerm),
      m_bRestrictionBuilt(false),
      m_enclosing_block_string(-1) {}

FFeatures::FFeatures(FFeatures* pPrefix, FTerm* pTerm) : FFeatures(pTerm) {
  m_pPrefix.reset(pPrefix);
}

FFeatures::~FFeatures() {}

void FFeatures::weed(MQLExecEnv* pEE, bool& bResult, int ffeatures_node) {
  if (m_pPrefix) {
    m_pPrefix->weed(pEE, bResult, ffeatures_node);
    if (!bResult) return;
  }
  m_pTerm->weed(pEE, bResult, ffeatures_node);
}

bool FFeatures::symbol(MQLExecEnv* pEE, const std::string& object_type_name, int object_type_id,
                       bool& bResult) {
  if (m_pPrefix) {
    if (!m_pPrefix->symbol(pEE, object_type_name, object_type_id, bResult)) return false;
    if (!bResult) return true;
  }
  return m_pTerm->symbol(pEE, object_type_name, object_type_id, bResult);
}

void FFeatures::addFeatureInfos(MQLObject* pObject) {
  if (m_pPrefix) m_pPrefix->addFeatureInfos(pObject);
  m_pTerm->addFeatureInfos(pObject);
}

bool FFeatures::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                       const std::set<std::string>& visible_names) {
  if (m_pPrefix) {
    m_pPrefix->symbolObjectReferences(pEE, bResult, visible_names);
    if (!bResult) return true;
  }
  return m_pTerm->symbolObjectReferences(pEE, bResult, visible_names);
}

bool FFeatures::resolveObjectReferences(MQLExecEnv* pEE) {
  if (!m_usages.empty()) {
    const std::size_t node_count = pEE->m_nodes.size();
    if (m_referenced_marks.size() < node_count) m_referenced_marks.resize(node_count, false);

    // The block strings declaring a usage's reference, in usage order.
    std::vector<int> candidates;
    for (const ObjectReferenceUsage* usage : m_usages) {
      for (std::size_t j = 0; j < node_count; ++j) {
        QueryNode* node = pEE->m_nodes[j];
        if (node->getNodeKind() != kQNBlockString2) continue;
        if (static_cast<BlockString2*>(node)->getDeclaredReferences().count(
                usage->getReferenceKey()) != 0) {
          candidates.push_back(static_cast<int>(j));
        }
      }
    }
    auto parentOf = [pEE](int bs) {
      return static_cast<BlockString2*>(pEE->getNodeFromNodeNumber(bs))->getEnclosingNodeNumber();
    };
    std::set<int> ancestors;
    for (int bs = m_enclosing_block_string; bs != -1; bs = parentOf(bs)) ancestors.insert(bs);
    std::vector<int> outside;
    for (int c : candidates) {
      if (ancestors.count(c) == 0) outside.push_back(c);
    }
    const std::set<int> outside_set(outside.begin(), outside.end());

    // A block string declaring several used references is a candidate once
    // per usage; listing it once gives the same bindings.
    std::set<int> listed_nodes;
    for (int c : outside) {
      if (!listed_nodes.insert(c).second) continue;
      bool inside_another = false;
      for (int bs = parentOf(c); bs != -1 && !inside_another; bs = parentOf(bs)) {
        inside_another = outside_set.count(bs) != 0;
      }
      if (inside_another) continue;
      BlockString2* listed = static_cast<BlockString2*>(pEE->getNodeFromNodeNumber(c));
      m_listed_block_strings.push_back(listed);
      for (ObjectReferenceUsage* usage : m_usages) {
        if (listed->getDeclaredReferences().count(usage->getReferenceKey()) == 0) continue;
        const int declaring = pEE->m_objectReferences[usage->getReferenceKey()];
        const auto at = std::find(m_referenced_blocks.begin(), m_referenced_blocks.end(),
                                  declaring);
        if (at != m_referenced_blocks.end()) {
          usage->setBindingPosition(static_cast<int>(at - m_referenced_blocks.begin()));
        } else {
          m_referenced_blocks.push_back(declaring);
          if (static_cast<std::size_t>(declaring) >= m_referenced_marks.size()) {
            m_referenced_marks.resize(static_cast<std::size_t>(declaring) + 1, false);
          }
          m_referenced_marks[static_cast<std::size_t>(declaring)] = true;
          usage->setBindingPosition(static_cast<int>(m_referenced_blocks.size()) - 1);
        }
      }
    }
  }
  bool ok = true;
  if (m_pPrefix) ok = m_pPrefix->resolveObjectReferences(pEE);
  return m_pTerm->resolveObjectReferences(pEE) && ok;
}

bool FFeatures::type(MQLExecEnv* pEE, bool& bResult) {
  if (m_pPrefix) {
    if (!m_pPrefix->type(pEE, bResult)) return false;
    if (!bResult) return true;
  }
  return m_pTerm->type(pEE, bResult);
}

bool FFeatures::setFeatureIndices(const std::vector<std::string>& feature_names, bool& bResult) {
  if (m_pPrefix) {
    m_pPrefix->setFeatureIndices(feature_names, bResult);
    if (!bResult) return true;
  }
  return m_pTerm->setFeatureIndices(feature_names, bResult);
}

void FFeatures::collectFeatureNames(std::set<std::string>& names) const {
  if (m_pPrefix) m_pPrefix->collectFeatureNames(names);
  m_pTerm->collectFeatureNames(names);
}

bool FFeatures::hasObjectReferenceUsage() const {
  return (m_pPrefix && m_pPrefix->hasObjectReferenceUsage()) ||
         m_pTerm->hasObjectReferenceUsage();
}

bool FFeatures::evaluate(const InstObject& object) { return evaluate(object, nullptr); }

bool FFeatures::evaluate(const InstObject& object, const ObjectReferenceBinding* pBinding) {
  if (m_pPrefix && m_pPrefix->evaluate(object, pBinding)) return true;
  return m_pTerm->evaluate(object, pBinding);
}

// An alternative that cannot be put into SQL may be left out of an OR only
// where that weakens the condition (negative polarity).
OvexFFeatures* FFeatures::toRestriction(OvexDB* pDB, bool bPositive) {
  std::unique_ptr<OvexFFeatures> prefix(m_pPrefix ? m_pPrefix->toRestriction(pDB, bPositive)
                                                  : nullptr);
  std::unique_ptr<OvexFTerm> term(m_pTerm->toRestriction(pDB, bPositive));
  if (!m_pPrefix) return term ? pDB->newFFeatures(nullptr, term.release()) : nullptr;
  if (prefix && term) return pDB->newFFeatures(prefix.release(), term.release());
  if (bPositive) return nullptr;
  if (prefix) return prefix.release();
  if (term) return pDB->newFFeatures(nullptr, term.release());
  return nullptr;
}

OvexFFeatures* FFeatures::getRestriction(OvexDB* pDB) {
  if (!m_bRestrictionBuilt) {
    m_pRestriction.reset(toRestriction(pDB, true));
    m_bRestrictionBuilt = true;
  }
  return m_pRestriction.get();
}

const std::string& FFeatures::getPreQueryString(OvexDB* pDB) {
  static const std::string kEmpty;
  OvexFFeatures* restriction = getRestriction(pDB);
  return restriction == nullptr ? kEmpty : restriction->getSQL(pDB);
}

void FFeatures::dropRestriction() {
  m_pRestriction.reset();
  m_bRestrictionBuilt = true;
}

void FFeatures::dump(std::ostream& out, int indent) const {
  printIndent(&out, indent);
  out << "FFeatures {\n";
  if (m_pPrefix) {
    m_pPrefix->dump(out, indent + 1);
    printIndent(&out, indent);
    out << "OR\n";
  }
  m_pTerm->dump(out, indent + 1);
  printIndent(&out, indent);
  out << "} FFeatures\n";
}
