// Factories of the feature-restriction tree. Every node is made here so
// that a backend could make its own kind of node; the caller owns the
// result and frees the whole tree by deleting its root.
#include "ovex_ffeatures.h"
#include "ovexdb.h"

OvexComparison* OvexDB::newComparison(const std::string& feature_name,
                                      const std::string& parameter, int feature_type_id,
                                      const std::string& object_type_name, int object_type_id,
                                      eComparisonOp op, OvexValue* value) {
  return new OvexComparison(feature_name, parameter, feature_type_id, object_type_name,
                            object_type_id, op, value);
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

OvexFFactor* OvexDB::newFFactor(OvexFFactor* negated) { return new OvexFFactor(negated); }

OvexFFactor* OvexDB::newFFactor(OvexFFeatures* parenthesised) {
  return new OvexFFactor(parenthesised);
}

OvexFFactor* OvexDB::newFFactor(OvexComparison* comparison) {
  return new OvexFFactor(comparison);
}

OvexFTerm* OvexDB::newFTerm(OvexFTerm* term, OvexFFactor* factor) {
  return term == nullptr ? new OvexFTerm(factor) : new OvexFTerm(term, factor);
}

OvexFFeatures* OvexDB::newFFeatures(OvexFFeatures* features, OvexFTerm* term) {
  return features == nullptr ? new OvexFFeatures(term) : new OvexFFeatures(features, term);
}
