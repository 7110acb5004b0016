// The absent backends: every storage operation fails with the one fixed
// line, the rest answer fixed values.
#include "absent_ovexdb.h"

#include <sstream>

// The message is composed once, here, so that each call of absent() reports identical text.
// class_text brings its own trailing colons and a further ": " follows: "ZRTOvexDB::" with "ZRT"
// gives "ZRTOvexDB::: The ZRT backend is not present in the Open Source version of Korpex." and a
// newline.
AbsentOvexDB::AbsentOvexDB(eBackendKind kind, const std::string& class_text,
                           const std::string& backend)
    : OvexDB(kind) {
  std::ostringstream text;
  text << class_text << ": "
       << "The " << backend << " backend is not present in the Open Source version of Korpex."
       << '\n';
  // Copied to the member because the stream ends with the constructor. No method here changes it
  // afterwards, so a subclass supplies only its kind and the two strings.
  m_not_present = text.str();
}

// Records the line and returns false in one expression, so a bool method can end in "return
// absent();" while a void or string method calls it for the recording alone. Nothing is remembered
// between calls: a second failing call passes the line to appendLocalError again.
bool AbsentOvexDB::absent() {
  appendLocalError(m_not_present);
  return false;
}

// No name is usable: there is no storage to hold a database.
void AbsentOvexDB::databaseNameIsValid(const std::string& /*db_name*/, bool& valid) {
  // The answer travels in the out parameter and no error is recorded, so the caller sees an
  // unusable name, not a failed operation. valid is written on every call, unlike the out
  // parameters of the failing methods below, which stay as the caller left them.
  valid = false;
}

// Depends on the argument alone and records nothing: kCSUTF8 gives true, every other charset
// false. A true here does not mean that createDatabase will succeed.
bool AbsentOvexDB::canUseEncoding(eCharsets charset) { return charset == kCSUTF8; }

// Nothing ever reaches SQL here, so the text is left as it is.
std::string AbsentOvexDB::escapeStringForSQL(const std::string& text) { return text; }

// The return type has no room for a failure, so the caller gets an empty string and has to look at
// the recorded error. The empty string is not a value to paste into a statement.
std::string AbsentOvexDB::featureValue2SQLString(const std::string& /*object_type_name*/,
                                                 int /*object_type_id*/, bool /*bCreateIfMissing*/,
                                                 const FeatureInfo& /*feature*/) {
  absent();
  return std::string();
}

// Does nothing and records nothing. createIndex fails for every name, so there is never an index
// to remove, and the void return gives the caller no sign either way.
void AbsentOvexDB::dropIndex(const std::string& /*index_name*/, const std::string& /*table_name*/) {
}

// With a void return the failure shows only in the recorded error. batch is left unchanged, so a
// caller looping over three objects passes the line on three times and still gathers no text;
// createObjectsFlush is the step that returns false.
void AbsentOvexDB::createObjectsAppend(std::string /*object_type_name*/, int /*object_type_id*/,
                                       const InstObject& /*object*/, const SetOfMonads& /*monads*/,
                                       const std::list<FeatureInfo>& /*features*/,
                                       eObjectRangeType /*range_type*/, std::string& /*batch*/) {
  absent();
}

// The five id methods down to getNextID return false without going through absent(), so they leave
// no message. The id reference is not written either: after false it holds whatever the caller put
// there and must not be used as a new id.
bool AbsentOvexDB::getNextObjectID_D(int& /*id*/) { return false; }
bool AbsentOvexDB::getNextTypeID(int& /*id*/) { return false; }
bool AbsentOvexDB::getNextOtherID(int& /*id*/) { return false; }
bool AbsentOvexDB::setNextObjectID_DIfNotHigher(int /*id_d*/) { return false; }
bool AbsentOvexDB::getNextID(int /*sequence*/, int& /*id*/) { return false; }
// The charset is not compared with what canUseEncoding accepts, so kCSUTF8 and any other value end
// in the same failure, as does the overload without a charset.
bool AbsentOvexDB::createDatabase(const std::string& /*db_name*/, eCharsets /*charset*/,
                                  const std::string& /*key*/) {
  return absent();
}
bool AbsentOvexDB::createDatabase(const std::string& /*db_name*/, const std::string& /*key*/) {
  return absent();
}
// No state tells whether a create or use call came before, so the order of these calls does not
// change the result.
bool AbsentOvexDB::initializeDatabase(const std::string& /*db_name*/, const std::string& /*key*/) {
  return absent();
}
// A database that cannot exist still counts as a failure to drop, with the message, where
// dropIndex stays silent.
bool AbsentOvexDB::dropDatabase(const std::string& /*db_name*/) { return absent(); }
// Neither the key nor bIsCreating is looked at, so the result says nothing about whether a key was
// right.
bool AbsentOvexDB::useDatabase(const std::string& /*db_name*/, const std::string& /*key*/,
                               bool /*bIsCreating*/) {
  return absent();
}
bool AbsentOvexDB::useDatabase(const std::string& /*db_name*/, const std::string& /*key*/) {
  return absent();
}
// False means that the question could not be answered, not that the database is uninitialized. If
// the caller set initialized to true beforehand, it is still true afterwards, so the return value
// must be tested first.
bool AbsentOvexDB::databaseIsInitialized(bool& /*initialized*/) { return absent(); }
// A caller that starts with version at 0 still has 0 after the call; that is its own initial
// value, not a stored version.
bool AbsentOvexDB::getSchemaVersion(int& /*version*/) { return absent(); }
bool AbsentOvexDB::setSchemaVersion(int /*version*/) { return absent(); }
bool AbsentOvexDB::createSchemaVersionTable(int /*version*/) { return absent(); }
// object_type_id is not assigned and getNextTypeID is not consulted, so after false there is no id
// to hand on to the feature or object methods.
bool AbsentOvexDB::createObjectType(const std::string& /*object_type_name*/,
                                    const std::list<FeatureInfo>& /*features*/,
                                    eObjectRangeType /*range_type*/,
                                    eMonadUniquenessType /*uniqueness_type*/,
                                    int& /*object_type_id*/) {
  return absent();
}
bool AbsentOvexDB::createObjectTypeOT_objects(const std::string& /*object_type_name*/,
                                              eObjectRangeType /*range_type*/,
                                              eMonadUniquenessType /*uniqueness_type*/,
                                              const std::list<FeatureInfo>& /*features*/) {
  return absent();
}
// Fails without any lookup, so false does not tell an unknown type from an existing one.
bool AbsentOvexDB::dropObjectType(const std::string& /*object_type_name*/, int /*object_type_id*/) {
  return absent();
}
// Looks up by name; the overload below looks up by id. In both, exists and the type's properties
// keep their entry values, so a caller that tests exists without the return value acts on its own
// initialisation.
bool AbsentOvexDB::objectTypeExists(const std::string& /*object_type_name*/, bool& /*exists*/,
                                    int& /*object_type_id*/, eObjectRangeType& /*range_type*/,
                                    eMonadUniquenessType& /*uniqueness_type*/) {
  return absent();
}
bool AbsentOvexDB::objectTypeExists(int /*object_type_id*/, bool& /*exists*/,
                                    std::string& /*object_type_name*/,
                                    eObjectRangeType& /*range_type*/,
                                    eMonadUniquenessType& /*uniqueness_type*/) {
  return absent();
}
bool AbsentOvexDB::getLargestObjectLength(const std::string& /*object_type_name*/,
                                          eObjectRangeType /*range_type*/, int& /*length*/) {
  return absent();
}
bool AbsentOvexDB::getLargestObjectLengthFromOT_objects(const std::string& /*object_type_name*/,
                                                        eObjectRangeType /*range_type*/,
                                                        int& /*length*/) {
  return absent();
}
// unconditionally makes no difference: no length is compared or stored, and a later
// getLargestObjectLength fails as before.
bool AbsentOvexDB::setLargestObjectLength(const std::string& /*object_type_name*/, int /*length*/,
                                          eObjectRangeType /*range_type*/,
                                          bool /*unconditionally*/) {
  return absent();
}
bool AbsentOvexDB::createEnum(const std::string& /*enum_name*/, int& /*enum_id*/) {
  return absent();
}
bool AbsentOvexDB::dropEnum(int /*enum_id*/) { return absent(); }
// The type of the first argument picks the direction: a string asks for the id, an int asks for
// the name. Neither overload fills in its answer.
bool AbsentOvexDB::enumExists(const std::string& /*enum_name*/, bool& /*exists*/,
                              int& /*enum_id*/) {
  return absent();
}
bool AbsentOvexDB::enumExists(int /*enum_id*/, bool& /*exists*/, std::string& /*enum_name*/) {
  return absent();
}
// has_default is not cleared, so "no default" and "not known" are told apart only by the return
// value.
bool AbsentOvexDB::getDefault(int /*enum_id*/, bool& /*has_default*/, std::string& /*const_name*/) {
  return absent();
}
bool AbsentOvexDB::CreateEnumConst(int /*enum_id*/, const std::string& /*enum_name*/,
                                   const EnumConstInfo& /*ec*/) {
  return absent();
}
bool AbsentOvexDB::enumConstExists(const std::string& /*const_name*/, int /*enum_id*/,
                                   bool& /*exists*/, int& /*value*/, bool& /*is_default*/) {
  return absent();
}
bool AbsentOvexDB::enumConstExists(int /*value*/, int /*enum_id*/, bool& /*exists*/,
                                   std::string& /*const_name*/, bool& /*is_default*/) {
  return absent();
}
bool AbsentOvexDB::getEnumConstNameFromValue(int /*value*/, const std::string& /*enum_name*/,
                                             std::string& /*const_name*/) {
  return absent();
}
bool AbsentOvexDB::dropEnumConst(int /*enum_id*/, const std::string& /*const_name*/,
                                 int /*value*/) {
  return absent();
}
// The two values are not compared, so even an update from 3 to 3, which would change nothing,
// fails.
bool AbsentOvexDB::updateEnumConst(const std::string& /*const_name*/, int /*enum_id*/,
                                   int /*old_value*/, int /*new_value*/) {
  return absent();
}
bool AbsentOvexDB::setDefaultEnumConst(int /*enum_id*/, const std::string& /*const_name*/) {
  return absent();
}
bool AbsentOvexDB::addFeature(const std::string& /*object_type_name*/, int /*object_type_id*/,
                              const FeatureInfo& /*feature*/) {
  return absent();
}
bool AbsentOvexDB::dropFeature(const std::string& /*object_type_name*/,
                               const std::string& /*feature_name*/, int /*feature_type_id*/,
                               int /*object_type_id*/) {
  return absent();
}
bool AbsentOvexDB::addFeatureToOT_objects(const std::string& /*object_type_name*/,
                                          int /*object_type_id*/, eObjectRangeType /*range_type*/,
                                          eMonadUniquenessType /*uniqueness_type*/,
                                          const FeatureInfo& /*feature*/) {
  return absent();
}
bool AbsentOvexDB::dropFeatureFromOT_objects(const std::string& /*object_type_name*/,
                                             const std::string& /*feature_name*/,
                                             eObjectRangeType /*range_type*/,
                                             eMonadUniquenessType /*uniqueness_type*/,
                                             int /*object_type_id*/) {
  return absent();
}
// None of the four outputs is written; default_value in particular is not emptied and may still
// hold text from an earlier feature.
bool AbsentOvexDB::featureExists(const std::string& /*feature_name*/, int /*object_type_id*/,
                                 bool& /*exists*/, int& /*feature_type_id*/,
                                 std::string& /*default_value*/, bool& /*is_computed*/) {
  return absent();
}
// bCreateIfMissing true fails just as false does. id_d_text is not written, so a caller must stop
// on false before building a statement with it.
bool AbsentOvexDB::getID_DFromStringSet(const std::string& /*object_type_name*/,
                                        int /*object_type_id*/,
                                        const std::string& /*encoded_feature_name*/,
                                        const std::string& /*escaped_text*/,
                                        const std::string& /*text*/, bool /*bCreateIfMissing*/,
                                        std::string& /*id_d_text*/) {
  return absent();
}
bool AbsentOvexDB::createStringSetTable(const std::string& /*object_type_name*/,
                                        const std::string& /*feature_name*/) {
  return absent();
}
bool AbsentOvexDB::dropStringSetTable(const std::string& /*object_type_name*/,
                                      const std::string& /*feature_name*/) {
  return absent();
}
bool AbsentOvexDB::addStringToStringSetTable(const std::string& /*object_type_name*/,
                                             const std::string& /*encoded_feature_name*/,
                                             const std::string& /*escaped_text*/, int& /*id_d*/) {
  return absent();
}
bool AbsentOvexDB::createIndicesOnStringSetTable(const std::string& /*object_type_name*/,
                                                 const std::string& /*feature_name*/) {
  return absent();
}
bool AbsentOvexDB::dropIndicesOnStringSetTable(const std::string& /*object_type_name*/,
                                               const std::string& /*feature_name*/) {
  return absent();
}
// result is not cleared: a Table reused from an earlier call keeps its old rows, which do not
// belong to this feature.
bool AbsentOvexDB::getStringSetStrings(const std::string& /*object_type_name*/,
                                       int /*object_type_id*/, const std::string& /*feature_name*/,
                                       Table& /*result*/) {
  return absent();
}
// The bounds are not checked, so 5 to 3 gets the same answer as 3 to 5. The overload taking a
// SetOfMonads, further down, fails in the same way.
bool AbsentOvexDB::createMonadSet(const std::string& /*monad_set_name*/, int /*first_monad*/,
                                  int /*last_monad*/) {
  return absent();
}
bool AbsentOvexDB::tableExists(const std::string& /*table_name*/, bool& /*exists*/) {
  return absent();
}
bool AbsentOvexDB::createMin_max_m_table() { return absent(); }
bool AbsentOvexDB::setMin_max_m_fromObjectTypes(bool /*verbose*/) { return absent(); }
bool AbsentOvexDB::setMin_max_m_fromObjectType(const std::string& /*object_type_name*/,
                                               bool /*verbose*/) {
  return absent();
}
bool AbsentOvexDB::setMax_m(int /*monad*/, bool /*unconditional*/) { return absent(); }
bool AbsentOvexDB::setMin_m(int /*monad*/, bool /*unconditional*/) { return absent(); }
// No placeholder bound is stored on failure, here or in getMax_m, so the caller's variable cannot
// serve as a test for an empty database.
bool AbsentOvexDB::getMin_m(int& /*min_m*/) { return absent(); }
bool AbsentOvexDB::getMax_m(int& /*max_m*/) { return absent(); }
// seen gains no ids and result no rows. A caller that works through several batches can stop at
// the first false, since no later batch can succeed.
bool AbsentOvexDB::getObjectsHavingMonadsInMonadSet(const std::string& /*object_type_name*/,
                                                    const SetOfMonads& /*batch*/,
                                                    std::set<int>& /*seen*/,
                                                    eObjectRangeType /*range_type*/,
                                                    Table& /*result*/) {
  return absent();
}
bool AbsentOvexDB::getObjectsHavingMonadsInMSEList(const std::string& /*object_type_name*/,
                                                   const SetOfMonads& /*monads*/,
                                                   eObjectRangeType /*range_type*/,
                                                   Table& /*result*/) {
  return absent();
}
// restriction is neither dereferenced nor deleted: null is accepted here, and a real tree stays
// with whoever held it. Null is also what the newFFeatures below returns.
bool AbsentOvexDB::getInst(const std::string& /*object_type_name*/, int /*object_type_id*/,
                           const SetOfMonads& /*search_set*/, const SetOfMonads& /*all_m_1*/,
                           const std::string& /*prequery*/, OvexFFeatures* /*restriction*/,
                           const std::list<FeatureInfo>& /*features*/,
                           const std::string& /*monad_set_name*/, int /*operation*/,
                           SetOfMonadsWithInst& /*result*/) {
  return absent();
}
bool AbsentOvexDB::getObjectsStartingAtSm(const std::string& /*object_type_name*/, int /*monad*/,
                                          ID_DList& /*id_ds*/) {
  return absent();
}
bool AbsentOvexDB::getSOMForObject(const std::string& /*object_type_name*/, int /*id_d*/,
                                   eObjectRangeType /*range_type*/, SetOfMonads& /*monads*/) {
  return absent();
}
bool AbsentOvexDB::getMonadsFromID_D(int /*id_d*/, int /*object_type_id*/,
                                     SetOfMonads& /*monads*/) {
  return absent();
}
bool AbsentOvexDB::getMonadsFromID_Ds(const SetOfMonads& /*id_ds*/,
                                      const std::string& /*object_type_name*/,
                                      eObjectRangeType /*range_type*/, Table& /*result*/) {
  return absent();
}
// names is not emptied or filled, so an empty list after false does not mean that there are no
// object types.
bool AbsentOvexDB::getObjectTypes(std::list<std::string>& /*names*/) { return absent(); }
bool AbsentOvexDB::getFeaturesForObjectType(int /*object_type_id*/,
                                            std::list<FeatureInfo>& /*features*/) {
  return absent();
}
bool AbsentOvexDB::getEnumerations(std::list<std::string>& /*names*/) { return absent(); }
bool AbsentOvexDB::getEnumConstants(int /*enum_id*/, std::list<EnumConstInfo>& /*constants*/) {
  return absent();
}
bool AbsentOvexDB::loadEnumConstantsIntoCache(int /*enum_id*/) { return absent(); }
bool AbsentOvexDB::getObjectTypesUsingEnumeration(int /*enum_id*/,
                                                  std::list<std::string>& /*names*/) {
  return absent();
}
bool AbsentOvexDB::getObjectsWithinMonads(const SetOfMonads& /*monads*/,
                                          const std::string& /*object_type_name*/,
                                          eObjectRangeType /*range_type*/,
                                          std::list<int>& /*id_ds*/) {
  return absent();
}
bool AbsentOvexDB::objectID_DExistsInType(int /*id_d*/, const std::string& /*object_type_name*/,
                                          bool& /*exists*/) {
  return absent();
}
bool AbsentOvexDB::objectID_DExists(int /*id_d*/, bool& /*exists*/, int& /*object_type_id*/) {
  return absent();
}
bool AbsentOvexDB::createObject(int /*id_d*/, const std::string& /*object_type_name*/,
                                int /*object_type_id*/, const SetOfMonads& /*monads*/,
                                eObjectRangeType /*range_type*/,
                                const std::list<FeatureInfo>& /*features*/) {
  return absent();
}
bool AbsentOvexDB::updateObject(int /*id_d*/, const std::string& /*object_type_name*/,
                                int /*object_type_id*/,
                                const std::list<FeatureInfo>& /*features*/) {
  return absent();
}
// bounds_due is not set, whatever defer_bounds says, so it must not be consulted after false to
// decide on a later update of the bounds.
bool AbsentOvexDB::dropObject(int /*id_d*/, int /*object_type_id*/,
                              const std::string& /*object_type_name*/,
                              eObjectRangeType /*range_type*/, bool /*defer_bounds*/,
                              bool& /*bounds_due*/) {
  return absent();
}
bool AbsentOvexDB::dropObjectsInMonads(const SetOfMonads& /*monads*/,
                                       const std::string& /*object_type_name*/,
                                       int /*object_type_id*/, eObjectRangeType /*range_type*/,
                                       std::list<int>& /*deleted_id_ds*/) {
  return absent();
}
// The InstObject pointers are neither read nor deleted, so the objects stay as the caller had
// them. object_count is not reset to 0.
bool AbsentOvexDB::createObjects(const std::string& /*object_type_name*/, int /*object_type_id*/,
                                 const std::list<FeatureInfo>& /*features*/,
                                 const std::list<InstObject*>& /*objects*/,
                                 eObjectRangeType /*range_type*/, int& /*object_count*/) {
  return absent();
}
// There is no shortcut for an empty batch: it fails like a full one.
bool AbsentOvexDB::createObjectsFlush(const std::string& /*object_type_name*/,
                                      const std::string& /*batch*/, eObjectRangeType /*range_type*/,
                                      const std::list<FeatureInfo>& /*features*/) {
  return absent();
}
// Succeeds without work and without a message, since there is no storage to compact; a caller's
// routine cleanup does not stop here.
bool AbsentOvexDB::vacuum(bool /*bAnalyze*/) { return true; }
// The factories down to newFFeatures build no node, return nullptr and record no message. A node
// passed in is neither stored nor deleted, so it remains the caller's, and the result must be
// tested before it is used.
OvexFFactor* AbsentOvexDB::newFFactor(OvexFFactor* /*negated*/) { return nullptr; }
OvexFFactor* AbsentOvexDB::newFFactor(OvexFFeatures* /*parenthesised*/) { return nullptr; }
OvexFFactor* AbsentOvexDB::newFFactor(OvexComparison* /*comparison*/) { return nullptr; }
OvexFTerm* AbsentOvexDB::newFTerm(OvexFTerm* /*term*/, OvexFFactor* /*factor*/) { return nullptr; }
OvexFFeatures* AbsentOvexDB::newFFeatures(OvexFFeatures* /*features*/, OvexFTerm* /*term*/) {
  return nullptr;
}
// False is also a proper answer to this question, but here it comes through absent(), so merely
// asking records the line.
bool AbsentOvexDB::comparisonOpCanBePreQueried(eComparisonOp /*op*/, eEVkind /*value_kind*/) {
  return absent();
}
bool AbsentOvexDB::insertMonadRange(int /*first_monad*/, int /*last_monad*/) { return absent(); }
bool AbsentOvexDB::insertMonads(const std::string& /*object_type_name*/, int /*first_monad*/,
                                int /*last_monad*/) {
  return absent();
}
bool AbsentOvexDB::selectMonadSets(std::list<std::string>& /*names*/) { return absent(); }
bool AbsentOvexDB::monadSetExists(const std::string& /*monad_set_name*/, bool& /*exists*/,
                                  SetOfMonads& /*monads*/) {
  return absent();
}
bool AbsentOvexDB::createMonadSet(const std::string& /*monad_set_name*/,
                                  const SetOfMonads& /*monads*/) {
  return absent();
}
bool AbsentOvexDB::dropMonadSet(const std::string& /*monad_set_name*/) { return absent(); }
// The three transaction calls succeed, so a caller that brackets its work gets its failure from
// the operation inside the bracket. A true from commitTransaction does not mean that anything was
// stored.
bool AbsentOvexDB::beginTransaction() { return true; }
bool AbsentOvexDB::commitTransaction() { return true; }
bool AbsentOvexDB::abortTransaction() { return true; }
// Each poll of the connection records the line again.
bool AbsentOvexDB::connectionOk() { return absent(); }
// A fixed 0 and no message; a caller that divides by this limit or splits work into groups of it
// has to allow for zero.
int AbsentOvexDB::getMaxFromSetJoins() { return 0; }
bool AbsentOvexDB::createIndex(const std::string& /*index_name*/, const std::string& /*table_name*/,
                               const std::list<std::string>& /*columns*/) {
  return absent();
}
bool AbsentOvexDB::createIndex(const std::string& /*index_name*/, const std::string& /*table_name*/,
                               const std::list<std::pair<std::string, int>>& /*columns*/) {
  return absent();
}
bool AbsentOvexDB::createIndicesOnOTObjects(const std::string& /*object_type_name*/) {
  return absent();
}
// Returns false with the message, unlike dropIndex, so a caller that drops both kinds of index
// hears only of this one.
bool AbsentOvexDB::dropIndicesOnOTObjects(const std::string& /*object_type_name*/) {
  return absent();
}
// Reports success though no table is made; the getNext methods above still return false
// afterwards.
bool AbsentOvexDB::createSequenceTables() { return true; }

// Both arguments are ignored and no connection is tried, so constructing the object does not
// reveal the absence; the first failing operation does.
ZRTOvexDB::ZRTOvexDB(std::string /*db_name*/, std::string /*key*/)
    : AbsentOvexDB(kZRT, "ZRTOvexDB::", "ZRT") {}

// Uses the inherited absent(), so the line carries the ZRT prefix given to the constructor above.
bool ZRTOvexDB::createFeature(const std::string& /*object_type_name*/, int /*object_type_id*/,
                              const FeatureInfo& /*feature*/) {
  return absent();
}

// Differs from the ZRT constructor only in the kind and the two strings; its line starts
// "ZRT2OvexDB::: The ZRT2 backend".
ZRT2OvexDB::ZRT2OvexDB(std::string /*db_name*/, std::string /*key*/)
    : AbsentOvexDB(kZRT2, "ZRT2OvexDB::", "ZRT2") {}
