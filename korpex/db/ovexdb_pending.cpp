// Operations whose bodies arrive with the catalogue, object-storage and
// query layers. Until then each one fails loudly: a false answer with a text
// saying the operation is not available (or a KorpexException where there is
// no answer to give). None of them may ever pretend to succeed.
//
// A layer that brings a body deletes its stub here.
#include "korpex_exception.h"
#include "ovexdb.h"

namespace {

[[noreturn]] void throwNotYetAvailable(const std::string& method) {
  KORPEX_THROW(KorpexException, method + ": not available in this build yet.");
}

}  // namespace

// ---- Object types --------------------------------------------------------

bool OvexDB::createObjectType(const std::string&, const std::list<FeatureInfo>&,
                              eObjectRangeType, eMonadUniquenessType, int&) {
  return notYetAvailable("OvexDB::createObjectType");
}

bool OvexDB::createObjectTypeOT_objects(const std::string&, eObjectRangeType,
                                        eMonadUniquenessType,
                                        const std::list<FeatureInfo>&) {
  return notYetAvailable("OvexDB::createObjectTypeOT_objects");
}

bool OvexDB::dropObjectType(const std::string&, int) {
  return notYetAvailable("OvexDB::dropObjectType");
}

bool OvexDB::objectTypeExists(const std::string&, bool&, int&, eObjectRangeType&,
                              eMonadUniquenessType&) {
  return notYetAvailable("OvexDB::objectTypeExists");
}

bool OvexDB::objectTypeExists(int, bool&, std::string&, eObjectRangeType&,
                              eMonadUniquenessType&) {
  return notYetAvailable("OvexDB::objectTypeExists");
}

bool OvexDB::getLargestObjectLength(const std::string&, eObjectRangeType, int&) {
  return notYetAvailable("OvexDB::getLargestObjectLength");
}

bool OvexDB::getLargestObjectLengthFromOT_objects(const std::string&, eObjectRangeType,
                                                  int&) {
  return notYetAvailable("OvexDB::getLargestObjectLengthFromOT_objects");
}

bool OvexDB::setLargestObjectLength(const std::string&, int, eObjectRangeType, bool) {
  return notYetAvailable("OvexDB::setLargestObjectLength");
}

bool OvexDB::getOTObjectRangeType(const std::string&, eObjectRangeType&) {
  return notYetAvailable("OvexDB::getOTObjectRangeType");
}

bool OvexDB::objectTypeHasObjects(const std::string&, bool&) {
  return notYetAvailable("OvexDB::objectTypeHasObjects");
}

bool OvexDB::getObjectTypes(std::list<std::string>&) {
  return notYetAvailable("OvexDB::getObjectTypes");
}

// ---- Enumerations and constants -----------------------------------------

bool OvexDB::createEnum(const std::string&, int&) {
  return notYetAvailable("OvexDB::createEnum");
}

bool OvexDB::dropEnum(int) { return notYetAvailable("OvexDB::dropEnum"); }

bool OvexDB::enumExists(const std::string&, bool&, int&) {
  return notYetAvailable("OvexDB::enumExists");
}

bool OvexDB::enumExists(int, bool&, std::string&) {
  return notYetAvailable("OvexDB::enumExists");
}

bool OvexDB::getDefault(int, bool&, std::string&) {
  return notYetAvailable("OvexDB::getDefault");
}

bool OvexDB::CreateEnumConst(int, const std::string&, const EnumConstInfo&) {
  return notYetAvailable("OvexDB::CreateEnumConst");
}

bool OvexDB::enumConstExists(const std::string&, int, bool&, int&, bool&) {
  return notYetAvailable("OvexDB::enumConstExists");
}

bool OvexDB::enumConstExists(int, int, bool&, std::string&, bool&) {
  return notYetAvailable("OvexDB::enumConstExists");
}

bool OvexDB::getEnumConstNameFromValue(int, const std::string&, std::string&) {
  return notYetAvailable("OvexDB::getEnumConstNameFromValue");
}

bool OvexDB::dropEnumConst(int, const std::string&, int) {
  return notYetAvailable("OvexDB::dropEnumConst");
}

bool OvexDB::updateEnumConst(const std::string&, int, int, int) {
  return notYetAvailable("OvexDB::updateEnumConst");
}

bool OvexDB::setDefaultEnumConst(int, const std::string&) {
  return notYetAvailable("OvexDB::setDefaultEnumConst");
}

bool OvexDB::getEnumerations(std::list<std::string>&) {
  return notYetAvailable("OvexDB::getEnumerations");
}

bool OvexDB::getEnumConstants(int, std::list<EnumConstInfo>&) {
  return notYetAvailable("OvexDB::getEnumConstants");
}

bool OvexDB::loadEnumConstantsIntoCache(int) {
  return notYetAvailable("OvexDB::loadEnumConstantsIntoCache");
}

bool OvexDB::getObjectTypesUsingEnumeration(int, std::list<std::string>&) {
  return notYetAvailable("OvexDB::getObjectTypesUsingEnumeration");
}

// ---- Features --------------------------------------------------------------

bool OvexDB::createFeature(const std::string&, int, const FeatureInfo&) {
  return notYetAvailable("OvexDB::createFeature");
}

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

bool OvexDB::featureExists(const std::string&, int, bool&, int&, std::string&, bool&) {
  return notYetAvailable("OvexDB::featureExists");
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

bool OvexDB::getFeaturesForObjectType(int, std::list<FeatureInfo>&) {
  return notYetAvailable("OvexDB::getFeaturesForObjectType");
}

bool OvexDB::getFeatureTypeName(int, std::string&) {
  return notYetAvailable("OvexDB::getFeatureTypeName");
}

// ---- String sets -------------------------------------------------------------

void OvexDB::addStringToStringSetCache(int, const std::string&, int, const std::string&) {
  throwNotYetAvailable("OvexDB::addStringToStringSetCache");
}

bool OvexDB::getStringFromStringSetCache(int, const std::string&, int, std::string&) {
  return notYetAvailable("OvexDB::getStringFromStringSetCache");
}

bool OvexDB::getID_DFromStringSetCache(int, const std::string&, const std::string&,
                                       int&) {
  return notYetAvailable("OvexDB::getID_DFromStringSetCache");
}

bool OvexDB::loadStringSetIntoCache(const std::string&, int, const std::string&) {
  return notYetAvailable("OvexDB::loadStringSetIntoCache");
}

bool OvexDB::getID_DsFromStringSetCache(const std::string&, int, const std::string&,
                                        SetOfMonads&) {
  return notYetAvailable("OvexDB::getID_DsFromStringSetCache");
}

bool OvexDB::getID_DFromStringSet(const std::string&, int, const std::string&,
                                  const std::string&, const std::string&, bool,
                                  std::string&) {
  return notYetAvailable("OvexDB::getID_DFromStringSet");
}

bool OvexDB::createStringSetTable(const std::string&, const std::string&) {
  return notYetAvailable("OvexDB::createStringSetTable");
}

bool OvexDB::dropStringSetTable(const std::string&, const std::string&) {
  return notYetAvailable("OvexDB::dropStringSetTable");
}

bool OvexDB::addStringToStringSetTable(const std::string&, const std::string&,
                                       const std::string&, int&) {
  return notYetAvailable("OvexDB::addStringToStringSetTable");
}

bool OvexDB::createIndicesOnStringSetTable(const std::string&, const std::string&) {
  return notYetAvailable("OvexDB::createIndicesOnStringSetTable");
}

bool OvexDB::dropIndicesOnStringSetTable(const std::string&, const std::string&) {
  return notYetAvailable("OvexDB::dropIndicesOnStringSetTable");
}

bool OvexDB::getStringSetStrings(const std::string&, int, const std::string&, Table&) {
  return notYetAvailable("OvexDB::getStringSetStrings");
}

// ---- Stored monad sets ------------------------------------------------------

bool OvexDB::createMonadSet(const std::string&, int, int) {
  return notYetAvailable("OvexDB::createMonadSet");
}

bool OvexDB::insertMonadRange(int, int) { return notYetAvailable("OvexDB::insertMonadRange"); }

bool OvexDB::insertMonads(const std::string&, int, int) {
  return notYetAvailable("OvexDB::insertMonads");
}

bool OvexDB::selectMonadSets(std::list<std::string>&) {
  return notYetAvailable("OvexDB::selectMonadSets");
}

bool OvexDB::monadSetExists(const std::string&, bool&, SetOfMonads&) {
  return notYetAvailable("OvexDB::monadSetExists");
}

bool OvexDB::createMonadSet(const std::string&, const SetOfMonads&) {
  return notYetAvailable("OvexDB::createMonadSet");
}

bool OvexDB::dropMonadSet(const std::string&) { return notYetAvailable("OvexDB::dropMonadSet"); }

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

// ---- Feature restrictions and SQL literals ---------------------------------

OvexComparison* OvexDB::newComparison(const std::string&, const std::string&, int,
                                      const std::string&, int, eComparisonOp,
                                      OvexValue*) {
  throwNotYetAvailable("OvexDB::newComparison");
}

OvexComparison* OvexDB::newComparison(const std::string&, const std::string&, int,
                                      const std::string&, int,
                                      const std::list<EnumConstInfo>&) {
  throwNotYetAvailable("OvexDB::newComparison");
}

OvexComparison* OvexDB::newComparison(const std::string&, const std::string&, int,
                                      const std::string&, int, const IntegerList*) {
  throwNotYetAvailable("OvexDB::newComparison");
}

OvexFFactor* OvexDB::newFFactor(OvexFFactor*) { throwNotYetAvailable("OvexDB::newFFactor"); }

OvexFFactor* OvexDB::newFFactor(OvexFFeatures*) {
  throwNotYetAvailable("OvexDB::newFFactor");
}

OvexFFactor* OvexDB::newFFactor(OvexComparison*) {
  throwNotYetAvailable("OvexDB::newFFactor");
}

OvexFTerm* OvexDB::newFTerm(OvexFTerm*, OvexFFactor*) {
  throwNotYetAvailable("OvexDB::newFTerm");
}

OvexFFeatures* OvexDB::newFFeatures(OvexFFeatures*, OvexFTerm*) {
  throwNotYetAvailable("OvexDB::newFFeatures");
}

std::string OvexDB::eComparisonOp2SQLString(eComparisonOp) {
  throwNotYetAvailable("OvexDB::eComparisonOp2SQLString");
}

bool OvexDB::comparisonOpCanBePreQueried(eComparisonOp, eEVkind) {
  throwNotYetAvailable("OvexDB::comparisonOpCanBePreQueried");
}

eEVkind OvexDB::getEVkindFromFeatureType(int) {
  throwNotYetAvailable("OvexDB::getEVkindFromFeatureType");
}


std::string OvexDB::featureValue2SQLString(const std::string&, int, bool,
                                           const FeatureInfo&) {
  throwNotYetAvailable("OvexDB::featureValue2SQLString");
}

std::string OvexDB::encodeFeatureNameForPrequeryString(const std::string&,
                                                       const std::string&, int) {
  throwNotYetAvailable("OvexDB::encodeFeatureNameForPrequeryString");
}

// ---- Indices ------------------------------------------------------------------

bool OvexDB::createIndex(const std::string&, const std::string&,
                         const std::list<std::string>&) {
  return notYetAvailable("OvexDB::createIndex");
}

bool OvexDB::createIndex(const std::string&, const std::string&,
                         const std::list<std::pair<std::string, int>>&) {
  return notYetAvailable("OvexDB::createIndex");
}

bool OvexDB::createIndicesOnOTObjects(const std::string&) {
  return notYetAvailable("OvexDB::createIndicesOnOTObjects");
}

void OvexDB::dropIndex(const std::string&, const std::string&) {
  throwNotYetAvailable("OvexDB::dropIndex");
}

bool OvexDB::dropIndicesOnOTObjects(const std::string&) {
  return notYetAvailable("OvexDB::dropIndicesOnOTObjects");
}

bool OvexDB::createIndicesOnObjectType(const std::string&) {
  return notYetAvailable("OvexDB::createIndicesOnObjectType");
}

bool OvexDB::dropIndicesOnObjectType(const std::string&) {
  return notYetAvailable("OvexDB::dropIndicesOnObjectType");
}

// The base has no monad index; the SQLite backend brings its own.
bool OvexDB::createMonadIndexOnOTObjects(const std::string&) { return true; }

bool OvexDB::dropMonadIndexOnOTObjects(const std::string&) { return true; }
