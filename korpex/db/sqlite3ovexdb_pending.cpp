// SQLite operations whose bodies arrive with the object-storage layer
// (feature columns, bulk creation, string-set inserts, the monad index).
// Until then each fails loudly; none pretends to succeed.
#include "sqlite3ovexdb.h"

// Answers object, feature and index operations without touching the database: each method hands
// its own qualified name to notYetAvailable and returns the result of that call unchanged. The
// parameters are unnamed because no body reads them, so the outcome does not depend on the
// arguments.
bool SQLite3OvexDB::addFeatureToOT_objects(const std::string&, int, eObjectRangeType,
                                           eMonadUniquenessType, const FeatureInfo&) {
  return notYetAvailable("SQLite3OvexDB::addFeatureToOT_objects");
}

bool SQLite3OvexDB::dropFeatureFromOT_objects(const std::string&, const std::string&,
                                              eObjectRangeType, eMonadUniquenessType,
                                              int) {
  return notYetAvailable("SQLite3OvexDB::dropFeatureFromOT_objects");
}

// Nothing is stored through the int reference, so the caller's variable still holds its earlier
// value afterwards.
bool SQLite3OvexDB::createObjects(const std::string&, int, const std::list<FeatureInfo>&,
                                  const std::list<InstObject*>&, eObjectRangeType, int&) {
  return notYetAvailable("SQLite3OvexDB::createObjects");
}

bool SQLite3OvexDB::createMonadIndexOnOTObjects(const std::string&) {
  return notYetAvailable("SQLite3OvexDB::createMonadIndexOnOTObjects");
}

bool SQLite3OvexDB::dropMonadIndexOnOTObjects(const std::string&) {
  return notYetAvailable("SQLite3OvexDB::dropMonadIndexOnOTObjects");
}

bool SQLite3OvexDB::createObjectsOT_objects(const std::string&, int, const InstObject&,
                                            const SetOfMonads&, eObjectRangeType,
                                            const std::list<FeatureInfo>&) {
  return notYetAvailable("SQLite3OvexDB::createObjectsOT_objects");
}

// The map stays exactly as the caller passed it; an empty map after this call says nothing about
// which indices exist.
bool SQLite3OvexDB::getIndices(const std::string&, IndexMap&) {
  return notYetAvailable("SQLite3OvexDB::getIndices");
}

bool SQLite3OvexDB::createIndicesFromIndexMap(const std::string&, const IndexMap&) {
  return notYetAvailable("SQLite3OvexDB::createIndicesFromIndexMap");
}
