// Operations whose bodies arrive with the catalogue, object-storage and
// query layers. Until then each one fails loudly: a false answer with a text
// saying the operation is not available (or a KorpexException where there is
// no answer to give). None of them may ever pretend to succeed.
//
// A layer that brings a body deletes its stub here.
#include "korpex_exception.h"
#include "ovexdb.h"

// ---- Features --------------------------------------------------------------

bool OvexDB::addFeature(const std::string&, int, const FeatureInfo&) {
  return notYetAvailable("OvexDB::addFeature");
}

bool OvexDB::dropFeature(const std::string&, const std::string&, int, int) {
  return notYetAvailable("OvexDB::dropFeature");
}

bool OvexDB::addFeatureToOT_objects(const std::string&, int, eObjectRangeType,
                                    eMonadUniquenessType, const FeatureInfo&) {
  return notYetAvailable("OvexDB::addFeatureToOT_objects");
}

bool OvexDB::dropFeatureFromOT_objects(const std::string&, const std::string&,
                                       eObjectRangeType, eMonadUniquenessType, int) {
  return notYetAvailable("OvexDB::dropFeatureFromOT_objects");
}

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

bool OvexDB::getObjectsStartingAtSm(const std::string&, int, ID_DList&) {
  return notYetAvailable("OvexDB::getObjectsStartingAtSm");
}

bool OvexDB::getSOMForObject(const std::string&, int, eObjectRangeType, SetOfMonads&) {
  return notYetAvailable("OvexDB::getSOMForObject");
}

bool OvexDB::getMonadsFromID_D(int, int, SetOfMonads&) {
  return notYetAvailable("OvexDB::getMonadsFromID_D");
}

bool OvexDB::getMonadsFromID_Ds(const SetOfMonads&, const std::string&, eObjectRangeType,
                                Table&) {
  return notYetAvailable("OvexDB::getMonadsFromID_Ds");
}

bool OvexDB::getObjectsWithinMonads(const SetOfMonads&, const std::string&,
                                    eObjectRangeType, std::list<int>&) {
  return notYetAvailable("OvexDB::getObjectsWithinMonads");
}

bool OvexDB::objectID_DExistsInType(int, const std::string&, bool&) {
  return notYetAvailable("OvexDB::objectID_DExistsInType");
}

bool OvexDB::objectID_DExists(int, bool&, int&) {
  return notYetAvailable("OvexDB::objectID_DExists");
}

// ---- Object writes ------------------------------------------------------------

bool OvexDB::createObject(int, const std::string&, int, const SetOfMonads&,
                          eObjectRangeType, const std::list<FeatureInfo>&) {
  return notYetAvailable("OvexDB::createObject");
}

bool OvexDB::updateObject(int, const std::string&, int, const std::list<FeatureInfo>&) {
  return notYetAvailable("OvexDB::updateObject");
}

bool OvexDB::dropObject(int, int, const std::string&, eObjectRangeType) {
  return notYetAvailable("OvexDB::dropObject");
}

bool OvexDB::dropObjectsInMonads(const SetOfMonads&, const std::string&, int,
                                 eObjectRangeType, std::list<int>&) {
  return notYetAvailable("OvexDB::dropObjectsInMonads");
}

bool OvexDB::createObjects(const std::string&, int, const std::list<FeatureInfo>&,
                           const std::list<InstObject*>&, eObjectRangeType, int&) {
  return notYetAvailable("OvexDB::createObjects");
}

// The base hooks of bulk creation: a backend without its own bulk path fails.
bool OvexDB::lockTablesForCreateObjects(const std::string&, const std::list<FeatureInfo>&) {
  return true;
}

bool OvexDB::unlockTablesForCreateObjects(const std::string&) { return true; }

void OvexDB::createObjectsAppend(std::string, int, const InstObject&, const SetOfMonads&,
                                 const std::list<FeatureInfo>&, eObjectRangeType,
                                 std::string&) {
  appendLocalError("Error: createObjects is not implemented for your backend.\n");
}

bool OvexDB::createObjectsFlush(const std::string&, const std::string&, eObjectRangeType,
                                const std::list<FeatureInfo>&) {
  appendLocalError("Error: createObjects is not implemented for your backend.\n");
  return false;
}

void OvexDB::createObjectsInBetween(std::string&) {
  appendLocalError("Error: createObjects is not implemented for your backend.\n");
}

// ---- Indices ------------------------------------------------------------------

// The base has no monad index; the SQLite backend brings its own.
bool OvexDB::createMonadIndexOnOTObjects(const std::string&) { return true; }

bool OvexDB::dropMonadIndexOnOTObjects(const std::string&) { return true; }
