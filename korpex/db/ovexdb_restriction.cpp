// Factories of the feature-restriction tree. Every node is made here so
// that a backend could make its own kind of node; the caller owns the
// result and frees the whole tree by deleting its root. The parts handed in
// belong to the new node, so a node that cannot be made frees them.
#include <memory>

#include "ovex_ffeatures.h"
#include "ovexdb.h"

// Builds the restriction tree from the bottom up: a comparison becomes a factor, factors are
// chained into a term, terms are chained into a features node, and a features node can be wrapped
// as a factor again, which lets the tree nest. Chains grow to the left, so the node made last
// holds the ones before it. A child node that is passed in must not be used or deleted by the
// caller afterwards, whether the call returns or throws.
OvexComparison* OvexDB::newComparison(const std::string& feature_name,
                                      const std::string& parameter, int feature_type_id,
                                      const std::string& object_type_name, int object_type_id,
                                      eComparisonOp op, OvexValue* value) {
  // The guard covers the allocation and the constructor: if either throws, value is deleted on the
  // way out. It lets go only once the node exists, otherwise value would be deleted twice.
  std::unique_ptr<OvexValue> owned(value);
  OvexComparison* comparison = new OvexComparison(feature_name, parameter, feature_type_id,
                                                  object_type_name, object_type_id, op, value);
  owned.release();
  return comparison;
}

OvexComparison* OvexDB::newComparison(const std::string& feature_name,
                                      const std::string& parameter, int feature_type_id,
                                      const std::string& object_type_name, int object_type_id,
                                      const std::list<EnumConstInfo>& constants) {
  return new OvexComparison(feature_name, parameter, feature_type_id, object_type_name,
                            object_type_id, constants);
}

OvexComparison* OvexDB::newComparison(const std::string& feature_name,
                                      const std::string& parameter, int feature_type_id,
                                      const std::string& object_type_name, int object_type_id,
                                      const IntegerList* integers) {
  return new OvexComparison(feature_name, parameter, feature_type_id, object_type_name,
                            object_type_id, integers);
}

// The three newFFactor overloads differ only in pointer type, so a bare nullptr argument would be
// ambiguous.
OvexFFactor* OvexDB::newFFactor(OvexFFactor* negated) {
  std::unique_ptr<OvexFFactor> owned(negated);
  OvexFFactor* factor = new OvexFFactor(negated);
  owned.release();
  return factor;
}

OvexFFactor* OvexDB::newFFactor(OvexFFeatures* parenthesised) {
  std::unique_ptr<OvexFFeatures> owned(parenthesised);
  OvexFFactor* factor = new OvexFFactor(parenthesised);
  owned.release();
  return factor;
}

OvexFFactor* OvexDB::newFFactor(OvexComparison* comparison) {
  std::unique_ptr<OvexComparison> owned(comparison);
  OvexFFactor* factor = new OvexFFactor(comparison);
  owned.release();
  return factor;
}

// A null term starts a chain. For factors f1, f2, f3 the calls are (nullptr, f1), (t1, f2), (t2,
// f3), and the last result holds all three.
OvexFTerm* OvexDB::newFTerm(OvexFTerm* term, OvexFFactor* factor) {
  std::unique_ptr<OvexFTerm> ownedTerm(term);
  std::unique_ptr<OvexFFactor> ownedFactor(factor);
  OvexFTerm* made = term == nullptr ? new OvexFTerm(factor) : new OvexFTerm(term, factor);
  ownedTerm.release();
  ownedFactor.release();
  return made;
}

// Chains terms as newFTerm chains factors: null features starts the chain, and later calls pass
// the previous result.
OvexFFeatures* OvexDB::newFFeatures(OvexFFeatures* features, OvexFTerm* term) {
  std::unique_ptr<OvexFFeatures> ownedFeatures(features);
  std::unique_ptr<OvexFTerm> ownedTerm(term);
  OvexFFeatures* made =
      features == nullptr ? new OvexFFeatures(term) : new OvexFFeatures(features, term);
  ownedFeatures.release();
  ownedTerm.release();
  return made;
}
