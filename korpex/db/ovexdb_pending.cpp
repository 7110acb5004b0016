// Operations whose bodies arrive with the catalogue, object-storage and
// query layers. Until then each one fails loudly: a false answer with a text
// saying the operation is not available (or a KorpexException where there is
// no answer to give). None of them may ever pretend to succeed.
//
// A layer that brings a body deletes its stub here.
#include "korpex_exception.h"
#include "ovexdb.h"

// ---- Features --------------------------------------------------------------

bool OvexDB::getFeatures(const std::string&, int, eObjectRangeType,
                         const std::list<FeatureInfo>&, const SetOfMonads&, RowList&) {
  return notYetAvailable("OvexDB::getFeatures");
}

bool OvexDB::getFeaturesExec(const std::string&, int, eObjectRangeType,
                             const std::list<FeatureInfo>&, const SetOfMonads&,
                             const IntegerList&, RowList&) {
  return notYetAvailable("OvexDB::getFeaturesExec");
}

// ---- Reading objects --------------------------------------------------------

bool OvexDB::getObjectsHavingMonadsInMonadSet(const std::string&, const SetOfMonads&,
                                              std::set<int>&, eObjectRangeType, Table&) {
  return notYetAvailable("OvexDB::getObjectsHavingMonadsInMonadSet");
}

bool OvexDB::getObjectsHavingMonadsInMSEList(const std::string&, const SetOfMonads&,
                                             eObjectRangeType, Table&) {
  return notYetAvailable("OvexDB::getObjectsHavingMonadsInMSEList");
}

bool OvexDB::getObjectsHavingMonadsIn(const std::string&, int, eObjectRangeType,
                                      const SetOfMonads&, const SetOfMonads&,
                                      const std::string&, OvexFFeatures*,
                                      const std::list<FeatureInfo>&, const std::string&,
                                      SetOfMonadsWithInst&) {
  return notYetAvailable("OvexDB::getObjectsHavingMonadsIn");
}

bool OvexDB::getInst(const std::string&, int, const SetOfMonads&, const SetOfMonads&,
                     const std::string&, OvexFFeatures*, const std::list<FeatureInfo>&,
                     const std::string&, int, SetOfMonadsWithInst&) {
  return notYetAvailable("OvexDB::getInst");
}

bool OvexDB::getFeatureVectors(const std::list<FeatureInfo>&, const std::string&, int,
                               eObjectRangeType, std::string&, std::vector<int>&,
                               std::vector<std::string>&,
                               std::vector<StringSetCacheEntry*>&, std::string&,
                               std::string&) {
  return notYetAvailable("OvexDB::getFeatureVectors");
}

bool OvexDB::getFeatureValues(int, eObjectRangeType, int, const std::list<FeatureInfo>&,
                              const std::vector<int>&, const std::vector<std::string>&,
                              const std::vector<StringSetCacheEntry*>&, OvexValue*) {
  return notYetAvailable("OvexDB::getFeatureValues");
}

bool OvexDB::getInst(const std::string&, int, int, int, const SetOfMonads&,
                     const std::string&, const std::list<FeatureInfo>&,
                     const std::string&, eObjectRangeType, int, SetOfMonadsWithInst&) {
  return notYetAvailable("OvexDB::getInst");
}

// ---- Indices ------------------------------------------------------------------

// The base has no monad index; the SQLite backend brings its own.
bool OvexDB::createMonadIndexOnOTObjects(const std::string&) { return true; }

bool OvexDB::dropMonadIndexOnOTObjects(const std::string&) { return true; }
