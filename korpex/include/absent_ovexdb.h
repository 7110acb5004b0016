// The database objects of the two backends that this build does not carry
// (backend kinds 5 "zrt" and 6 "zrt2").
//
// They exist so that an engine set up with kind 5 or 6 still gets a database
// object: one that never has a connection, whose storage operations fail
// with a fixed "backend is not present" line in the local error text, and
// whose few remaining operations answer fixed values (transactions, vacuum
// and the sequence tables succeed without doing anything). Nothing here
// opens a file, prints or throws.
//
// Both classes share one body (AbsentOvexDB); they differ only in their
// backend kind, their text, and createFeature, which only the ZRT object
// fails with the text.
#ifndef ABSENT_OVEXDB_H
#define ABSENT_OVEXDB_H

#include <string>

#include "ovexdb.h"

// Holds the one set of overrides that both backend kinds inherit, so a change to an operation here
// changes it for kind 5 and kind 6 alike. absent() records the error line and answers false in one
// step, which lets a failing bool operation return its result directly. Each `override` makes the
// compiler reject a signature that has drifted from OvexDB's, so the two headers have to change
// together. The constructor is protected: objects are made only through a derived class, which
// supplies the kind and the text.
class AbsentOvexDB : public OvexDB {
 public:
  // The line every failing operation appends.
  const std::string& notPresentText() const { return m_not_present; }

  // The bool tells whether the operation worked, and the reference parameter carries the result.
  // After a false answer `id` holds no newly drawn id, so a caller has to test the answer first.
  // The same split between answer and result runs through the operations below that fill reference
  // parameters.
  bool getNextObjectID_D(int& id) override;
  bool getNextTypeID(int& id) override;
  bool getNextOtherID(int& id) override;
  bool setNextObjectID_DIfNotHigher(int id_d) override;
  bool getNextID(int sequence, int& id) override;

  // Both createDatabase forms are declared here because a single one would hide the other from
  // calls made through this class or its derived classes; calls through an OvexDB reference would
  // still see both. The same goes for the other overloaded names below.
  bool createDatabase(const std::string& db_name, eCharsets charset,
                      const std::string& key) override;
  bool createDatabase(const std::string& db_name, const std::string& key) override;
  bool initializeDatabase(const std::string& db_name, const std::string& key) override;
  bool dropDatabase(const std::string& db_name) override;
  // With no return value, the verdict on the name can reach the caller only through `valid`.
  void databaseNameIsValid(const std::string& db_name, bool& valid) override;
  // bIsCreating has no default value, so a call with two arguments can only mean the shorter form
  // below.
  bool useDatabase(const std::string& db_name, const std::string& key,
                   bool bIsCreating) override;
  bool useDatabase(const std::string& db_name, const std::string& key) override;
  // Two answers are in play: the return value says whether the question could be answered, and
  // `initialized` is the answer itself. A false return therefore must not be read as "not
  // initialized". tableExists, objectTypeExists, enumExists and the other existence checks follow
  // the same pattern with `exists`.
  bool databaseIsInitialized(bool& initialized) override;
  bool getSchemaVersion(int& version) override;
  bool setSchemaVersion(int version) override;
  bool createSchemaVersionTable(int version) override;

  // object_type_id is an output here, while dropObjectType and addFeature take the id as an input.
  // A failed creation yields no id that could be passed on to them.
  bool createObjectType(const std::string& object_type_name,
                        const std::list<FeatureInfo>& features, eObjectRangeType range_type,
                        eMonadUniquenessType uniqueness_type, int& object_type_id) override;
  bool createObjectTypeOT_objects(const std::string& object_type_name,
                                  eObjectRangeType range_type,
                                  eMonadUniquenessType uniqueness_type,
                                  const std::list<FeatureInfo>& features) override;
  bool dropObjectType(const std::string& object_type_name, int object_type_id) override;
  bool objectTypeExists(const std::string& object_type_name, bool& exists,
                        int& object_type_id, eObjectRangeType& range_type,
                        eMonadUniquenessType& uniqueness_type) override;
  // The lookup in the other direction, from id to name. The reference parameters bind only to
  // their exact types, so the int or string variable given for the result settles which overload
  // is meant.
  bool objectTypeExists(int object_type_id, bool& exists, std::string& object_type_name,
                        eObjectRangeType& range_type,
                        eMonadUniquenessType& uniqueness_type) override;
  bool getLargestObjectLength(const std::string& object_type_name,
                              eObjectRangeType range_type, int& length) override;
  bool getLargestObjectLengthFromOT_objects(const std::string& object_type_name,
                                            eObjectRangeType range_type,
                                            int& length) override;
  bool setLargestObjectLength(const std::string& object_type_name, int length,
                              eObjectRangeType range_type, bool unconditionally) override;

  bool createEnum(const std::string& enum_name, int& enum_id) override;
  bool dropEnum(int enum_id) override;
  bool enumExists(const std::string& enum_name, bool& exists, int& enum_id) override;
  bool enumExists(int enum_id, bool& exists, std::string& enum_name) override;
  bool getDefault(int enum_id, bool& has_default, std::string& const_name) override;
  bool CreateEnumConst(int enum_id, const std::string& enum_name,
                       const EnumConstInfo& ec) override;
  bool enumConstExists(const std::string& const_name, int enum_id, bool& exists, int& value,
                       bool& is_default) override;
  // Looks up by value where the overload above looks up by name. The fourth argument, an int or a
  // string variable, tells the two apart.
  bool enumConstExists(int value, int enum_id, bool& exists, std::string& const_name,
                       bool& is_default) override;
  bool getEnumConstNameFromValue(int value, const std::string& enum_name,
                                 std::string& const_name) override;
  bool dropEnumConst(int enum_id, const std::string& const_name, int value) override;
  bool updateEnumConst(const std::string& const_name, int enum_id, int old_value,
                       int new_value) override;
  bool setDefaultEnumConst(int enum_id, const std::string& const_name) override;

  bool addFeature(const std::string& object_type_name, int object_type_id,
                  const FeatureInfo& feature) override;
  bool dropFeature(const std::string& object_type_name, const std::string& feature_name,
                   int feature_type_id, int object_type_id) override;
  bool addFeatureToOT_objects(const std::string& object_type_name, int object_type_id,
                              eObjectRangeType range_type,
                              eMonadUniquenessType uniqueness_type,
                              const FeatureInfo& feature) override;
  bool dropFeatureFromOT_objects(const std::string& object_type_name,
                                 const std::string& feature_name,
                                 eObjectRangeType range_type,
                                 eMonadUniquenessType uniqueness_type,
                                 int object_type_id) override;
  bool featureExists(const std::string& feature_name, int object_type_id, bool& exists,
                     int& feature_type_id, std::string& default_value,
                     bool& is_computed) override;

  // The id comes back as text in id_d_text, unlike addStringToStringSetTable, which gives it as an
  // int.
  bool getID_DFromStringSet(const std::string& object_type_name, int object_type_id,
                            const std::string& encoded_feature_name,
                            const std::string& escaped_text, const std::string& text,
                            bool bCreateIfMissing, std::string& id_d_text) override;
  bool createStringSetTable(const std::string& object_type_name,
                            const std::string& feature_name) override;
  bool dropStringSetTable(const std::string& object_type_name,
                          const std::string& feature_name) override;
  bool addStringToStringSetTable(const std::string& object_type_name,
                                 const std::string& encoded_feature_name,
                                 const std::string& escaped_text, int& id_d) override;
  bool createIndicesOnStringSetTable(const std::string& object_type_name,
                                     const std::string& feature_name) override;
  bool dropIndicesOnStringSetTable(const std::string& object_type_name,
                                   const std::string& feature_name) override;
  bool getStringSetStrings(const std::string& object_type_name, int object_type_id,
                           const std::string& feature_name, Table& result) override;
  // Takes the set as a first and a last monad; the overload further down takes a SetOfMonads. They
  // differ in argument count, so a call cannot be ambiguous.
  bool createMonadSet(const std::string& monad_set_name, int first_monad,
                      int last_monad) override;

  bool tableExists(const std::string& table_name, bool& exists) override;
  bool createMin_max_m_table() override;
  bool setMin_max_m_fromObjectTypes(bool verbose) override;
  bool setMin_max_m_fromObjectType(const std::string& object_type_name, bool verbose) override;
  bool setMax_m(int monad, bool unconditional) override;
  bool setMin_m(int monad, bool unconditional) override;
  bool getMin_m(int& min_m) override;
  bool getMax_m(int& max_m) override;

  bool getObjectsHavingMonadsInMonadSet(const std::string& object_type_name,
                                        const SetOfMonads& batch, std::set<int>& seen,
                                        eObjectRangeType range_type, Table& result) override;
  bool getObjectsHavingMonadsInMSEList(const std::string& object_type_name,
                                       const SetOfMonads& monads, eObjectRangeType range_type,
                                       Table& result) override;
  // Declaring this override would by itself hide the other getInst overloads of OvexDB, so the
  // using-declaration after it brings them back into view. It does not clash with the override:
  // where the signatures are the same, the one declared here wins.
  bool getInst(const std::string& object_type_name, int object_type_id,
               const SetOfMonads& search_set, const SetOfMonads& all_m_1,
               const std::string& prequery, OvexFFeatures* restriction,
               const std::list<FeatureInfo>& features, const std::string& monad_set_name,
               int operation, SetOfMonadsWithInst& result) override;
  using OvexDB::getInst;
  bool getObjectsStartingAtSm(const std::string& object_type_name, int monad,
                              ID_DList& id_ds) override;
  bool getSOMForObject(const std::string& object_type_name, int id_d,
                       eObjectRangeType range_type, SetOfMonads& monads) override;
  bool getMonadsFromID_D(int id_d, int object_type_id, SetOfMonads& monads) override;
  bool getMonadsFromID_Ds(const SetOfMonads& id_ds, const std::string& object_type_name,
                          eObjectRangeType range_type, Table& result) override;

  bool getObjectTypes(std::list<std::string>& names) override;
  bool getFeaturesForObjectType(int object_type_id, std::list<FeatureInfo>& features) override;
  bool getEnumerations(std::list<std::string>& names) override;
  bool getEnumConstants(int enum_id, std::list<EnumConstInfo>& constants) override;
  bool loadEnumConstantsIntoCache(int enum_id) override;
  bool getObjectTypesUsingEnumeration(int enum_id, std::list<std::string>& names) override;

  bool getObjectsWithinMonads(const SetOfMonads& monads, const std::string& object_type_name,
                              eObjectRangeType range_type, std::list<int>& id_ds) override;
  bool objectID_DExistsInType(int id_d, const std::string& object_type_name,
                              bool& exists) override;
  bool objectID_DExists(int id_d, bool& exists, int& object_type_id) override;
  bool createObject(int id_d, const std::string& object_type_name, int object_type_id,
                    const SetOfMonads& monads, eObjectRangeType range_type,
                    const std::list<FeatureInfo>& features) override;
  bool updateObject(int id_d, const std::string& object_type_name, int object_type_id,
                    const std::list<FeatureInfo>& features) override;
  using OvexDB::dropObject;
  // The using-declaration above keeps OvexDB's other dropObject overloads callable through this
  // class. This form has a second output besides the answer: bounds_due, next to the input
  // defer_bounds.
  bool dropObject(int id_d, int object_type_id, const std::string& object_type_name,
                  eObjectRangeType range_type, bool defer_bounds, bool& bounds_due) override;
  bool dropObjectsInMonads(const SetOfMonads& monads, const std::string& object_type_name,
                           int object_type_id, eObjectRangeType range_type,
                           std::list<int>& deleted_id_ds) override;

  bool createObjects(const std::string& object_type_name, int object_type_id,
                     const std::list<FeatureInfo>& features,
                     const std::list<InstObject*>& objects, eObjectRangeType range_type,
                     int& object_count) override;
  // The text in `batch` is the link to createObjectsFlush: it is writable here and read-only
  // there. Since this step returns nothing, it cannot tell its caller of a failure through an
  // answer; createObjectsFlush, which returns a bool, can. Note that object_type_name is taken by
  // value here and by reference there, and an override has to match that.
  void createObjectsAppend(std::string object_type_name, int object_type_id,
                           const InstObject& object, const SetOfMonads& monads,
                           const std::list<FeatureInfo>& features,
                           eObjectRangeType range_type, std::string& batch) override;
  bool createObjectsFlush(const std::string& object_type_name, const std::string& batch,
                          eObjectRangeType range_type,
                          const std::list<FeatureInfo>& features) override;

  // Success is reported without any work, so bAnalyze makes no difference to the outcome.
  bool vacuum(bool bAnalyze) override;

  // The three newFFactor overloads are chosen by pointer type alone. A bare nullptr would fit all
  // of them equally and not compile, so a null argument needs a typed pointer.
  OvexFFactor* newFFactor(OvexFFactor* negated) override;
  OvexFFactor* newFFactor(OvexFFeatures* parenthesised) override;
  OvexFFactor* newFFactor(OvexComparison* comparison) override;
  OvexFTerm* newFTerm(OvexFTerm* term, OvexFFactor* factor) override;
  OvexFFeatures* newFFeatures(OvexFFeatures* features, OvexFTerm* term) override;
  bool comparisonOpCanBePreQueried(eComparisonOp op, eEVkind value_kind) override;

  bool insertMonadRange(int first_monad, int last_monad) override;
  bool insertMonads(const std::string& object_type_name, int first_monad,
                    int last_monad) override;
  bool selectMonadSets(std::list<std::string>& names) override;
  bool monadSetExists(const std::string& monad_set_name, bool& exists,
                      SetOfMonads& monads) override;
  bool createMonadSet(const std::string& monad_set_name, const SetOfMonads& monads) override;
  bool dropMonadSet(const std::string& monad_set_name) override;

  // The three transaction calls succeed although there is no connection, so code that brackets its
  // work in a transaction gets past the start and meets the failure at the first storage operation
  // inside. A true answer from commitTransaction is no evidence that anything was stored, and
  // abortTransaction has nothing to undo.
  bool beginTransaction() override;
  bool commitTransaction() override;
  bool abortTransaction() override;

  // This is the check that shows the backend is unusable; success from a transaction call, vacuum
  // or createSequenceTables does not show that it is usable.
  bool connectionOk() override;
  bool canUseEncoding(eCharsets charset) override;
  // The return value is the text itself, which leaves no room for a success flag. The same is true
  // of featureValue2SQLString.
  std::string escapeStringForSQL(const std::string& text) override;
  int getMaxFromSetJoins() override;
  std::string featureValue2SQLString(const std::string& object_type_name, int object_type_id,
                                     bool bCreateIfMissing,
                                     const FeatureInfo& feature) override;

  bool createIndex(const std::string& index_name, const std::string& table_name,
                   const std::list<std::string>& columns) override;
  // The overloads differ only in the list's element type: plain column names, or names each paired
  // with an int. An empty braced list would match both and not compile, so an empty list has to be
  // passed as a typed object.
  bool createIndex(const std::string& index_name, const std::string& table_name,
                   const std::list<std::pair<std::string, int>>& columns) override;
  bool createIndicesOnOTObjects(const std::string& object_type_name) override;
  // Returns nothing, so a caller cannot learn the outcome from the call, whereas
  // dropIndicesOnOTObjects answers with a bool.
  void dropIndex(const std::string& index_name, const std::string& table_name) override;
  bool dropIndicesOnOTObjects(const std::string& object_type_name) override;

  // Answers true without making a table, so success here does not mean that ids can be drawn
  // afterwards.
  bool createSequenceTables() override;

 protected:
  // `class_text` is "ZRTOvexDB::" or "ZRT2OvexDB::", `backend` "ZRT" or
  // "ZRT2".
  AbsentOvexDB(eBackendKind kind, const std::string& class_text, const std::string& backend);

  // Appends the backend-not-present line; answers false.
  bool absent();

 private:
  // notPresentText() returns a reference to this member, which stays valid only while the database
  // object lives; a caller that needs the text longer has to copy it. Being private, it is out of
  // the derived classes' direct reach: they read it through notPresentText() and report it through
  // absent().
  std::string m_not_present;
};

// Backend kind 5.
class ZRTOvexDB : public AbsentOvexDB {
 public:
  // Neither argument is used: there is nothing to open.
  ZRTOvexDB(std::string db_name, std::string key);

  // This override belongs to kind 5 alone. Moving it up into AbsentOvexDB would make kind 6 fail
  // with the text as well, and removing it would leave kind 5 with OvexDB's silent false.
  bool createFeature(const std::string& object_type_name, int object_type_id,
                     const FeatureInfo& feature) override;
};

// Backend kind 6; createFeature is OvexDB's (false at once, no text).
class ZRT2OvexDB : public AbsentOvexDB {
 public:
  // Takes the same two arguments as ZRTOvexDB's constructor, so code that creates either object
  // can pass them in the same way.
  ZRT2OvexDB(std::string db_name, std::string key);
};

#endif  // ABSENT_OVEXDB_H
