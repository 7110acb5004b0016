/*
 * Holds a Boolean condition on object features as a three-level tree and takes it from compilation
 * to evaluation. An FFeatures is an OR chain of FTerm items, an FTerm is an AND chain of FFactor
 * items, and an FFactor is a NOT, a parenthesised FFeatures or a single comparison. Compile steps
 * such as symbol, type and setFeatureIndices travel down this tree to the comparisons, and
 * setFeatureIndices has to run before evaluate, which reads features by index. Conditions that
 * refer to other objects also get binding positions in resolveObjectReferences. Separately,
 * toRestriction builds an SQL condition that may let through too many objects but must not lose
 * one that evaluate would accept.
 */
#include "mql_ffeatures.h"

#include <algorithm>

#include "inst_object.h"
#include "korpex_exception.h"
#include "mql_block.h"
#include "mql_block_string.h"
#include "mql_gap_block.h"
#include "mql_object_block.h"
#include "mql_execution_environment.h"
#include "mql_feature_comparison.h"
#include "mql_object_block_base.h"
#include "mql_object_reference_usage.h"
#include "mql_value.h"
#include "ovex_ffeatures.h"
#include "ovexdb.h"
#include "string_func.h"

// ---- FFactor ------------------------------------------------------------------

FFactor::FFactor(FFactor* pNegated) : m_pNegated(pNegated), m_nesting(pNegated->m_nesting) {}

// Nesting counts parentheses only: a comparison is 0, each pair of parentheses adds 1, and a NOT
// passes on the value of what it negates. For NOT (a AND (b)) the inner parentheses give 1, the
// outer ones 2, and the NOT stays at 2.
FFactor::FFactor(FFeatures* pFeatures)
    : m_pFeatures(pFeatures), m_nesting(pFeatures->getNesting() + 1) {}

FFactor::FFactor(FeatureComparison* pComparison) : m_pComparison(pComparison), m_nesting(0) {}

FFactor::~FFactor() {
  // A long NOT chain is freed in a loop, not by recursion.
  std::unique_ptr<FFactor> next(std::move(m_pNegated));
  while (next) {
    // The rest of the chain is detached first, so that the node deleted by the following
    // assignment has no successor left and its own destructor does not recurse.
    std::unique_ptr<FFactor> after(std::move(next->m_pNegated));
    next = std::move(after);
  }
}

// Skips the leading NOTs and returns the factor that holds either m_pFeatures or m_pComparison.
// Steps that don't depend on truth value work on this factor directly; evaluate and toRestriction
// walk the NOTs themselves because they must count them.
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

// Parentheses pass the call on to the inner FFeatures, which handles its own usages. A comparison
// without a reference has nothing to resolve and counts as success; the check must come before
// getObjectReferenceUsage() is used.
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

// Strips the NOTs in a loop and keeps only their parity: NOT NOT NOT x flips inverted to true,
// false, true, so the result is !x, while NOT NOT x gives x.
bool FFactor::evaluate(const InstObject& object, const ObjectReferenceBinding* pBinding) {
  bool inverted = false;
  FFactor* p = this;
  for (; p->m_pNegated; p = p->m_pNegated.get()) inverted = !inverted;
  bool result;
  if (p->m_pFeatures) {
    result = p->m_pFeatures->evaluate(object, pBinding);
  } else {
    FeatureComparison* c = p->m_pComparison.get();
    // The index comes from setFeatureIndices and refers to the feature order of the names passed
    // there, so the object has to carry its features in that same order.
    result = c->compare(object.getFeature(c->getFeatureIndex()), pBinding);
  }
  return inverted ? !result : result;
}

// Answers conservatively: a factor with a NOT is reported as undecided, even where toRestriction
// can translate it, so evaluate remains responsible for it.
bool FFactor::isDecidedBySQL() const {
  if (m_pNegated) return false;
  if (m_pFeatures) return m_pFeatures->isDecidedBySQL();
  return m_pComparison->isDecidedBySQL();
}

// Translates the factor into SQL, or returns null when that can't be done. bPositive tells whether
// weakening this part weakens the whole condition; under an odd number of NOTs the direction turns
// round. Take NOT (a AND x) where x has no SQL form: leaving x out would give NOT a, which rejects
// an object with a true and x false although the condition accepts it. The inner term is therefore
// asked with negative polarity and returns null.
OvexFFactor* FFactor::toRestriction(OvexDB* pDB, bool bPositive) {
  std::size_t negations = 0;
  FFactor* e = this;
  for (; e->m_pNegated; e = e->m_pNegated.get()) ++negations;
  // Two NOTs cancel out, so bPositive is kept for an even count and flipped for an odd one.
  const bool bEndPositive = (negations % 2 == 0) ? bPositive : !bPositive;
  OvexFFactor* result = nullptr;
  if (e->m_pFeatures) {
    OvexFFeatures* features = e->m_pFeatures->toRestriction(pDB, bEndPositive);
    result = features == nullptr ? nullptr : pDB->newFFactor(features);
  } else {
    OvexComparison* comparison = e->m_pComparison->toRestriction(pDB);
    result = comparison == nullptr ? nullptr : pDB->newFFactor(comparison);
  }
  // Puts back one wrapper per NOT counted above, so the SQL has the same negations as the source.
  // A null result stays null, as there is nothing to negate.
  for (; result != nullptr && negations > 0; --negations) result = pDB->newFFactor(result);
  return result;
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
//
// AND and OR chains may hold many thousands of items: every walk along a
// chain is a loop over its items in source order, never a recursion.

FTerm::FTerm(FFactor* pFactor)
    : m_pFactor(pFactor), m_length(1), m_nesting(pFactor->getNesting()) {}

// Chains grow to the right: the new node holds the last factor and owns the shorter chain before
// it. Length is therefore the number of factors up to and including this one, and nesting is the
// deepest found among them.
FTerm::FTerm(FTerm* pPrefix, FFactor* pFactor)
    : m_pFactor(pFactor),
      m_pPrefix(pPrefix),
      m_length(pPrefix->m_length + 1),
      m_nesting(std::max(pPrefix->m_nesting, pFactor->getNesting())) {}

// Frees the prefix chain node by node, detaching each successor before its owner is deleted, so
// stack use does not grow with the length of the chain.
FTerm::~FTerm() {
  std::unique_ptr<FTerm> next(std::move(m_pPrefix));
  while (next) {
    std::unique_ptr<FTerm> after(std::move(next->m_pPrefix));
    next = std::move(after);
  }
}

// Gives the factors in source order, although the nodes are linked from last to first. The list is
// built on first use and then kept; since m_length is at least 1, an empty list can only mean that
// it has not been built. The pointers belong to the chain nodes and must not be deleted by
// callers.
const std::vector<FFactor*>& FTerm::factors() const {
  if (m_factors.empty()) {
    m_factors.resize(m_length);
    std::size_t i = m_length;
    // Fills from the back: for a AND b AND c the length is 3, c goes to index 2, b to 1 and a to
    // 0.
    for (const FTerm* t = this; t != nullptr; t = t->m_pPrefix.get()) {
      m_factors[--i] = t->m_pFactor.get();
    }
  }
  return m_factors;
}

void FTerm::weed(MQLExecEnv* pEE, bool& bResult, int ffeatures_node) {
  for (FFactor* f : factors()) {
    f->weed(pEE, bResult, ffeatures_node);
    if (!bResult) return;
  }
}

// Two outcomes are kept apart here: a false return value ends the walk and is handed up as it is,
// while bResult set to false also ends the walk but leaves the return value true. Callers have to
// check both.
bool FTerm::symbol(MQLExecEnv* pEE, const std::string& object_type_name, int object_type_id,
                   bool& bResult) {
  const std::vector<FFactor*>& all = factors();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!all[i]->symbol(pEE, object_type_name, object_type_id, bResult)) return false;
    if (!bResult && i + 1 < all.size()) return true;
  }
  return true;
}

void FTerm::addFeatureInfos(MQLObject* pObject) {
  for (FFactor* f : factors()) f->addFeatureInfos(pObject);
}

bool FTerm::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                   const std::set<std::string>& visible_names) {
  const std::vector<FFactor*>& all = factors();
  bool ok = true;
  for (std::size_t i = 0; i < all.size(); ++i) {
    ok = all[i]->symbolObjectReferences(pEE, bResult, visible_names);
    if (!bResult && i + 1 < all.size()) return true;
  }
  return ok;
}

bool FTerm::resolveObjectReferences(MQLExecEnv* pEE) {
  bool ok = true;
  // The call stands before "&& ok" so that each factor is resolved even after an earlier one has
  // failed; the other order would skip the remaining ones.
  for (FFactor* f : factors()) ok = f->resolveObjectReferences(pEE) && ok;
  return ok;
}

bool FTerm::type(MQLExecEnv* pEE, bool& bResult) {
  const std::vector<FFactor*>& all = factors();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!all[i]->type(pEE, bResult)) return false;
    if (!bResult && i + 1 < all.size()) return true;
  }
  return true;
}

bool FTerm::setFeatureIndices(const std::vector<std::string>& feature_names, bool& bResult) {
  const std::vector<FFactor*>& all = factors();
  bool ok = true;
  for (std::size_t i = 0; i < all.size(); ++i) {
    ok = all[i]->setFeatureIndices(feature_names, bResult);
    if (!bResult && i + 1 < all.size()) return true;
  }
  return ok;
}

void FTerm::collectFeatureNames(std::set<std::string>& names) const {
  for (FFactor* f : factors()) f->collectFeatureNames(names);
}

bool FTerm::hasObjectReferenceUsage() const {
  for (FFactor* f : factors()) {
    if (f->hasObjectReferenceUsage()) return true;
  }
  return false;
}

// Stops at the first factor that is false, so later comparisons are not run for that object.
bool FTerm::evaluate(const InstObject& object, const ObjectReferenceBinding* pBinding) {
  for (FFactor* f : factors()) {
    if (!f->evaluate(object, pBinding)) return false;
  }
  return true;
}

// A factor that cannot be put into SQL may be left out of an AND only where
// that weakens the condition (positive polarity).
bool FTerm::isDecidedBySQL() const {
  for (const FFactor* f : factors()) {
    if (!f->isDecidedBySQL()) return false;
  }
  return true;
}

// Builds the SQL form of the AND chain from the factors that have one. With positive polarity, a
// AND x with an untranslatable x becomes just a: objects failing a are filtered out early and x is
// left to evaluate. With negative polarity the same gap makes the whole term null. The result is
// also null when no factor could be translated.
OvexFTerm* FTerm::toRestriction(OvexDB* pDB, bool bPositive) {
  std::unique_ptr<OvexFTerm> result;
  for (FFactor* f : factors()) {
    std::unique_ptr<OvexFFactor> factor(f->toRestriction(pDB, bPositive));
    if (!factor) {
      if (!bPositive) return nullptr;
      continue;
    }
    // The term built so far becomes the prefix of the new one, starting with null for the first
    // translated factor. Both releases hand the parts over to the new node.
    result.reset(pDB->newFTerm(result.release(), factor.release()));
  }
  return result.release();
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
      m_length(1),
      m_nesting(pTerm->getNesting()),
      m_bRestrictionBuilt(false),
      m_enclosing_block_string(-1) {}

// Starts as a chain of one through the other constructor, then takes over the prefix and corrects
// length and nesting. The restriction flag and the enclosing block string thus start out the same
// for both kinds of node.
FFeatures::FFeatures(FFeatures* pPrefix, FTerm* pTerm) : FFeatures(pTerm) {
  m_pPrefix.reset(pPrefix);
  m_length = pPrefix->m_length + 1;
  m_nesting = std::max(m_nesting, pPrefix->m_nesting);
}

// Releases the chain of alternatives in a loop, as FTerm does, because an OR chain can be just as
// long.
FFeatures::~FFeatures() {
  std::unique_ptr<FFeatures> next(std::move(m_pPrefix));
  while (next) {
    std::unique_ptr<FFeatures> after(std::move(next->m_pPrefix));
    next = std::move(after);
  }
}

// Works like FTerm::factors(): the alternatives are put in source order by filling from the back,
// and the list is kept for later calls.
const std::vector<FTerm*>& FFeatures::terms() const {
  if (m_terms.empty()) {
    m_terms.resize(m_length);
    std::size_t i = m_length;
    for (const FFeatures* f = this; f != nullptr; f = f->m_pPrefix.get()) {
      m_terms[--i] = f->m_pTerm.get();
    }
  }
  return m_terms;
}

void FFeatures::weed(MQLExecEnv* pEE, bool& bResult, int ffeatures_node) {
  for (FTerm* t : terms()) {
    t->weed(pEE, bResult, ffeatures_node);
    if (!bResult) return;
  }
}

bool FFeatures::symbol(MQLExecEnv* pEE, const std::string& object_type_name, int object_type_id,
                       bool& bResult) {
  const std::vector<FTerm*>& all = terms();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!all[i]->symbol(pEE, object_type_name, object_type_id, bResult)) return false;
    if (!bResult && i + 1 < all.size()) return true;
  }
  return true;
}

void FFeatures::addFeatureInfos(MQLObject* pObject) {
  for (FTerm* t : terms()) t->addFeatureInfos(pObject);
}

bool FFeatures::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                       const std::set<std::string>& visible_names) {
  const std::vector<FTerm*>& all = terms();
  bool ok = true;
  for (std::size_t i = 0; i < all.size(); ++i) {
    ok = all[i]->symbolObjectReferences(pEE, bResult, visible_names);
    if (!bResult && i + 1 < all.size()) return true;
  }
  return ok;
}

namespace {

// A NORETRIEVE block is not printed, but its objects must reach the
// bindings: inside another block they would be gone from the inner sheaves
// the bindings are read from, and so would they be inside a NORETRIEVE
// block or gap around it, up to the element of the listed block string,
// whose prefix straw holds every entry.
void keepForReferences(MQLExecEnv* pEE, int declaring, int listed) {
  auto keep = [pEE](auto* pBlock) {
    // Blocks with another retrieval setting are left alone; only a NORETRIEVE block would
    // otherwise lose its objects.
    if (pBlock->getRetrieval() != kRetrievalNoRetrieve) return;
    pBlock->setKeptForReferences();
    pEE->m_bObjectsKeptForReferences = true;
  };
  auto* pDeclaring = static_cast<ObjectBlockBase*>(pEE->getNodeFromNodeNumber(declaring));
  keep(pDeclaring);
  auto stringAt = [pEE](int node) {
    return static_cast<BlockString2*>(pEE->getNodeFromNodeNumber(node));
  };
  // Climbs from the string holding the declaring block towards the listed one. With strings L > S1
  // > S2 and the block in S2, the first step reaches S1 and keeps its first element, the block
  // around S2; the second reaches L and stops, so the element in L itself is not marked. If the
  // block stands directly in L, the loop does not run.
  for (int node = pDeclaring->getEnclosingNodeNumber(); node != -1 && node != listed;) {
    node = stringAt(node)->getEnclosingNodeNumber();
    if (node == -1 || node == listed) break;
    // The element whose inner blocks (or brackets) were left.
    const Block* pAround = stringAt(node)->getFirst()->getBlockString0()->getBlock();
    // No block here means that a bracketed group was left, which has no retrieval setting of its
    // own; the climb goes on from the string around it.
    if (pAround == nullptr) continue;
    if (pAround->getKind() == kObjectBlock) {
      keep(pAround->getObjectBlock());
    } else if (pAround->getKind() == kGapBlock || pAround->getKind() == kOptGapBlock) {
      keep(pAround->getAnyGapBlock());
    }
  }
}

}  // namespace

// Decides which block strings must be listed to supply the objects this condition refers to, and
// numbers those objects. It collects the strings declaring a used reference, drops those that
// enclose the condition, keeps only the outermost of the rest, and gives each referenced block a
// position that the usages store for use with the binding. Usages in nested parentheses are
// reached by the descent into the terms at the end.
bool FFeatures::resolveObjectReferences(MQLExecEnv* pEE) {
  if (!m_usages.empty()) {
    const std::size_t node_count = pEE->m_nodes.size();
    // Indexed by node number, with -1 for a block that has no position yet. The array only grows
    // here, so positions already given are kept.
    if (m_binding_positions.size() < node_count) m_binding_positions.resize(node_count, -1);

    // The block strings declaring a usage's reference, in usage order.
    std::vector<int> candidates;
    for (const ObjectReferenceUsage* usage : m_usages) {
      for (std::size_t j = 0; j < node_count; ++j) {
        QueryNode* node = pEE->m_nodes[j];
        // The kind check is what makes the cast below valid, since m_nodes mixes node kinds.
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
    // The walk starts with the condition's own block string, so that one counts as an ancestor
    // too, and ends at -1, the value for no enclosing string.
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
      // A string nested in another candidate needs no listing of its own. With candidates 4, 7 and
      // 9, where 7 lies inside 4 and 9 lies in neither, only 4 and 9 are listed.
      for (int bs = parentOf(c); bs != -1 && !inside_another; bs = parentOf(bs)) {
        inside_another = outside_set.count(bs) != 0;
      }
      if (inside_another) continue;
      BlockString2* listed = static_cast<BlockString2*>(pEE->getNodeFromNodeNumber(c));
      m_listed_block_strings.push_back(listed);
      for (ObjectReferenceUsage* usage : m_usages) {
        if (listed->getDeclaredReferences().count(usage->getReferenceKey()) == 0) continue;
        const int declaring = pEE->m_objectReferences[usage->getReferenceKey()];
        if (static_cast<std::size_t>(declaring) >= m_binding_positions.size()) {
          m_binding_positions.resize(static_cast<std::size_t>(declaring) + 1, -1);
        }
        // The reference is taken after the possible resize above, which could otherwise leave it
        // pointing into freed storage.
        int& position = m_binding_positions[static_cast<std::size_t>(declaring)];
        // Positions are handed out in order of first use and equal the block's index in
        // m_referenced_blocks. Usages declared by blocks 12, 30 and 12 get positions 0, 1 and 0,
        // and the list is 12, 30. A block is therefore marked for keeping once, however many
        // usages share it.
        if (position < 0) {
          position = static_cast<int>(m_referenced_blocks.size());
          m_referenced_blocks.push_back(declaring);
          keepForReferences(pEE, declaring, c);
        }
        usage->setBindingPosition(position);
      }
    }
  }
  bool ok = true;
  for (FTerm* t : terms()) ok = t->resolveObjectReferences(pEE) && ok;
  return ok;
}

bool FFeatures::type(MQLExecEnv* pEE, bool& bResult) {
  const std::vector<FTerm*>& all = terms();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!all[i]->type(pEE, bResult)) return false;
    if (!bResult && i + 1 < all.size()) return true;
  }
  return true;
}

bool FFeatures::setFeatureIndices(const std::vector<std::string>& feature_names, bool& bResult) {
  const std::vector<FTerm*>& all = terms();
  bool ok = true;
  for (std::size_t i = 0; i < all.size(); ++i) {
    ok = all[i]->setFeatureIndices(feature_names, bResult);
    if (!bResult && i + 1 < all.size()) return true;
  }
  return ok;
}

void FFeatures::collectFeatureNames(std::set<std::string>& names) const {
  for (FTerm* t : terms()) t->collectFeatureNames(names);
}

bool FFeatures::hasObjectReferenceUsage() const {
  for (FTerm* t : terms()) {
    if (t->hasObjectReferenceUsage()) return true;
  }
  return false;
}

// For conditions without object references: the comparisons receive a null binding.
bool FFeatures::evaluate(const InstObject& object) { return evaluate(object, nullptr); }

// Stops at the first alternative that is true; a false result means that each one was tried.
bool FFeatures::evaluate(const InstObject& object, const ObjectReferenceBinding* pBinding) {
  for (FTerm* t : terms()) {
    if (t->evaluate(object, pBinding)) return true;
  }
  return false;
}

// An alternative that cannot be put into SQL may be left out of an OR only
// where that weakens the condition (negative polarity).
bool FFeatures::isDecidedBySQL() const {
  for (const FTerm* t : terms()) {
    if (!t->isDecidedBySQL()) return false;
  }
  return true;
}

// The mirror image of FTerm::toRestriction. With positive polarity, a OR x with an untranslatable
// x must give null, because a alone would lose objects that match only x. Under a NOT the
// alternative can be dropped: NOT a accepts whatever NOT (a OR x) accepts, and evaluate sorts out
// the surplus.
OvexFFeatures* FFeatures::toRestriction(OvexDB* pDB, bool bPositive) {
  std::unique_ptr<OvexFFeatures> result;
  for (FTerm* t : terms()) {
    std::unique_ptr<OvexFTerm> term(t->toRestriction(pDB, bPositive));
    if (!term) {
      if (bPositive) return nullptr;
      continue;
    }
    result.reset(pDB->newFFeatures(result.release(), term.release()));
  }
  return result.release();
}

// Builds the restriction on the first call, with positive polarity because this is the outermost
// condition. A separate flag is needed since null is a valid outcome, and testing the pointer
// would repeat a failed translation on each call. The result stays owned by this object.
OvexFFeatures* FFeatures::getRestriction(OvexDB* pDB) {
  if (!m_bRestrictionBuilt) {
    m_pRestriction.reset(toRestriction(pDB, true));
    m_bRestrictionBuilt = true;
  }
  return m_pRestriction.get();
}

const std::string& FFeatures::getPreQueryString(OvexDB* pDB) {
  // Static, so that the returned reference stays valid after the call when there is no
  // restriction.
  static const std::string kEmpty;
  OvexFFeatures* restriction = getRestriction(pDB);
  return restriction == nullptr ? kEmpty : restriction->getSQL(pDB);
}

// Marks the restriction as built although it is now null, so getRestriction does not create it
// again. Pointers it returned earlier are no longer valid after this.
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
