// The engine's database object: one instance stands for one open database of
// one backend.
//
// Every piece of catalogue work and object storage is a virtual operation
// here that builds SQL text and runs it through the owned OvexConnection.
// Backends derive from this class; the order of the virtual operations below
// is fixed (backends and callers rely on the layout), so new operations go
// nowhere but at the end of a backend's own list.
//
// Conventions every operation keeps:
//  - Without a connection an operation answers false at once, appending
//    nothing.
//  - A failure appends one or more lines to the local error text (see the
//    failure-text helpers below) and answers false; nothing is thrown for
//    database trouble.
//  - An operation that writes several statements is one unit: its own
//    transaction when none is open, a savepoint inside the one that is, a
//    part of the unit it runs in (OwnTransaction). A failure undoes the
//    whole outermost unit either way.
#ifndef OVEXDB_H
#define OVEXDB_H

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "infos.h"
#include "ovex_connection.h"
#include "ovex_value.h"
#include "string_func.h"
#include "table.h"

class OvexConnection;
class OwnTransaction;
class Table;
class EnumConstCache;
class EnumCache;
class FeatureCache;
class StringSetCache;
class StringSetCacheEntry;
class SetOfMonads;
class FastSetOfMonads;
class IntegerList;
class Inst;
class InstObject;
class SetOfMonadsWithInst;
class OvexComparison;
class OvexFFactor;
class OvexFTerm;
class OvexFFeatures;

// Schema version this engine writes into every database it creates.
constexpr int kOvexSchemaVersion = 12;

// The reserved database name: "no database open" (any letter case).
constexpr const char* kOvexNoDatabaseName = "ovex";

// The largest id_d an object may have: a matched object codes the id_d of
// the object it was read from as -id_d-5, which must fit in 32 bits.
constexpr int kMaxObjectIdD = 2147483643;

// The last value the type-id sequence may give: shifted left by 16 bits it
// is the largest positive id, and enumeration ids are masked with
// 0x7fff0000, so any later value would wrap onto a negative or an older id.
constexpr int kMaxTypeSequenceValue = 0x7fff;

// The two fixed frame texts of the checksum in shortened identifiers (10
// letters and digits each). Stored table names depend on them: never change.
extern const char* const kIdentifierChecksumPrefix;
extern const char* const kIdentifierChecksumSuffix;

// The rest of the text that reports a feature type id no backend knows; it
// follows "Feature type with number <n>". Fixed once: callers may match it.
extern const char* const kUnknownFeatureTypeTail;

class OvexDB {
  // Begins and ends units of work on the connection (m_unitDepth,
  // m_unitFailed) and empties the caches after a rollback.
  friend class OwnTransaction;

 public:
  // One row of the object-type cache, keyed by the lower-cased type name.
  struct ObjectTypeCacheEntry {
    int object_type_id;
    int object_type_flags;
    int largest_object_length;
  };
  typedef std::list<std::list<std::string>> RowList;

  explicit OvexDB(eBackendKind backend_kind);
  OvexDB(const OvexDB&) = delete;
  OvexDB& operator=(const OvexDB&) = delete;

  // ---- Virtual operations, in their fixed order ---------------------------

  virtual ~OvexDB();

  // Identity sequences: 0 objects, 1 object types and enumerations (shifted
  // left by 16 bits), 2 stored monad sets and string-set entries.
  virtual bool getNextObjectID_D(int& id);
  virtual bool getNextTypeID(int& id);
  virtual bool getNextOtherID(int& id);
  virtual bool setNextObjectID_DIfNotHigher(int id_d);
  virtual bool getNextID(int sequence, int& id);

  // Database life cycle and schema version.
  virtual bool createDatabase(const std::string& db_name, eCharsets charset,
                              const std::string& key);
  virtual bool createDatabase(const std::string& db_name, const std::string& key);
  virtual bool initializeDatabase(const std::string& db_name, const std::string& key);
  virtual bool dropDatabase(const std::string& db_name);
  virtual void databaseNameIsValid(const std::string& db_name, bool& valid);
  virtual bool useDatabase(const std::string& db_name, const std::string& key,
                           bool bIsCreating);
  virtual bool useDatabase(const std::string& db_name, const std::string& key);
  virtual bool databaseIsInitialized(bool& initialized);
  virtual bool getSchemaVersion(int& version);
  virtual bool setSchemaVersion(int version);
  virtual bool createSchemaVersionTable(int version);

  // Object types.
  virtual bool createObjectType(const std::string& object_type_name,
                                const std::list<FeatureInfo>& features,
                                eObjectRangeType range_type,
                                eMonadUniquenessType uniqueness_type,
                                int& object_type_id);
  virtual bool createObjectTypeOT_objects(const std::string& object_type_name,
                                          eObjectRangeType range_type,
                                          eMonadUniquenessType uniqueness_type,
                                          const std::list<FeatureInfo>& features);
  virtual bool dropObjectType(const std::string& object_type_name, int object_type_id);
  virtual bool objectTypeExists(const std::string& object_type_name, bool& exists,
                                int& object_type_id, eObjectRangeType& range_type,
                                eMonadUniquenessType& uniqueness_type);
  virtual bool objectTypeExists(int object_type_id, bool& exists,
                                std::string& object_type_name,
                                eObjectRangeType& range_type,
                                eMonadUniquenessType& uniqueness_type);
  virtual bool getLargestObjectLength(const std::string& object_type_name,
                                      eObjectRangeType range_type, int& length);
  virtual bool getLargestObjectLengthFromOT_objects(const std::string& object_type_name,
                                                    eObjectRangeType range_type,
                                                    int& length);
  virtual bool setLargestObjectLength(const std::string& object_type_name, int length,
                                      eObjectRangeType range_type, bool unconditionally);

  // Enumerations and their constants.
  virtual bool createEnum(const std::string& enum_name, int& enum_id);
  virtual bool dropEnum(int enum_id);
  virtual bool enumExists(const std::string& enum_name, bool& exists, int& enum_id);
  virtual bool enumExists(int enum_id, bool& exists, std::string& enum_name);
  virtual bool getDefault(int enum_id, bool& has_default, std::string& const_name);
  virtual bool CreateEnumConst(int enum_id, const std::string& enum_name,
                               const EnumConstInfo& ec);
  virtual bool enumConstExists(const std::string& const_name, int enum_id, bool& exists,
                               int& value, bool& is_default);
  virtual bool enumConstExists(int value, int enum_id, bool& exists,
                               std::string& const_name, bool& is_default);
  virtual bool getEnumConstNameFromValue(int value, const std::string& enum_name,
                                         std::string& const_name);
  virtual bool dropEnumConst(int enum_id, const std::string& const_name, int value);
  virtual bool updateEnumConst(const std::string& const_name, int enum_id, int old_value,
                               int new_value);
  virtual bool setDefaultEnumConst(int enum_id, const std::string& const_name);

  // Features.
  virtual bool createFeature(const std::string& object_type_name, int object_type_id,
                             const FeatureInfo& feature);
  virtual bool addFeature(const std::string& object_type_name, int object_type_id,
                          const FeatureInfo& feature);
  virtual bool dropFeature(const std::string& object_type_name,
                           const std::string& feature_name, int feature_type_id,
                           int object_type_id);
  virtual bool addFeatureToOT_objects(const std::string& object_type_name,
                                      int object_type_id, eObjectRangeType range_type,
                                      eMonadUniquenessType uniqueness_type,
                                      const FeatureInfo& feature);
  virtual bool dropFeatureFromOT_objects(const std::string& object_type_name,
                                         const std::string& feature_name,
                                         eObjectRangeType range_type,
                                         eMonadUniquenessType uniqueness_type,
                                         int object_type_id);
  virtual bool featureExists(const std::string& feature_name, int object_type_id,
                             bool& exists, int& feature_type_id,
                             std::string& default_value, bool& is_computed);
  virtual bool getFeatures(const std::string& object_type_name, int object_type_id,
                           eObjectRangeType range_type,
                           const std::list<FeatureInfo>& features,
                           const SetOfMonads& id_ds, RowList& rows);
  virtual bool getFeaturesExec(const std::string& object_type_name, int object_type_id,
                               eObjectRangeType range_type,
                               const std::list<FeatureInfo>& features,
                               const SetOfMonads& all_m_1, const IntegerList& batch,
                               RowList& rows);

  // String sets (FROM SET string features).
  virtual void addStringToStringSetCache(int object_type_id,
                                         const std::string& encoded_feature_name,
                                         int id_d, const std::string& text);
  virtual bool getStringFromStringSetCache(int object_type_id,
                                           const std::string& encoded_feature_name,
                                           int id_d, std::string& text);
  virtual bool getID_DFromStringSetCache(int object_type_id,
                                         const std::string& encoded_feature_name,
                                         const std::string& text, int& id_d);
  virtual bool loadStringSetIntoCache(const std::string& object_type_name,
                                      int object_type_id,
                                      const std::string& feature_name);
  virtual bool getID_DsFromStringSetCache(const std::string& object_type_name,
                                          int object_type_id,
                                          const std::string& encoded_feature_name,
                                          SetOfMonads& id_ds);
  virtual bool getID_DFromStringSet(const std::string& object_type_name,
                                    int object_type_id,
                                    const std::string& encoded_feature_name,
                                    const std::string& escaped_text,
                                    const std::string& text, bool bCreateIfMissing,
                                    std::string& id_d_text);
  virtual bool createStringSetTable(const std::string& object_type_name,
                                    const std::string& feature_name);
  virtual bool dropStringSetTable(const std::string& object_type_name,
                                  const std::string& feature_name);
  virtual bool addStringToStringSetTable(const std::string& object_type_name,
                                         const std::string& encoded_feature_name,
                                         const std::string& escaped_text, int& id_d);
  virtual bool createIndicesOnStringSetTable(const std::string& object_type_name,
                                             const std::string& feature_name);
  virtual bool dropIndicesOnStringSetTable(const std::string& object_type_name,
                                           const std::string& feature_name);
  virtual bool getStringSetStrings(const std::string& object_type_name,
                                   int object_type_id, const std::string& feature_name,
                                   Table& result);
  virtual bool createMonadSet(const std::string& monad_set_name, int first_monad,
                              int last_monad);

  // Table presence and monad bounds.
  virtual bool tableExists(const std::string& table_name, bool& exists);
  virtual bool createMin_max_m_table();
  virtual bool setMin_max_m_fromObjectTypes(bool verbose);
  virtual bool setMin_max_m_fromObjectType(const std::string& object_type_name,
                                           bool verbose);
  virtual bool setMax_m(int monad, bool unconditional);
  virtual bool setMin_m(int monad, bool unconditional);
  virtual bool getMin_m(int& min_m);
  virtual bool getMax_m(int& max_m);
  virtual bool getAll_m_1(SetOfMonads& all_m_1);

  // Reading objects.
  virtual bool getObjectsHavingMonadsInMonadSet(const std::string& object_type_name,
                                                const SetOfMonads& batch,
                                                std::set<int>& seen,
                                                eObjectRangeType range_type,
                                                Table& result);
  virtual bool getObjectsHavingMonadsInMSEList(const std::string& object_type_name,
                                               const SetOfMonads& monads,
                                               eObjectRangeType range_type,
                                               Table& result);
  virtual bool getObjectsHavingMonadsIn(const std::string& object_type_name,
                                        int object_type_id, eObjectRangeType range_type,
                                        const SetOfMonads& search_set,
                                        const SetOfMonads& all_m_1,
                                        const std::string& prequery,
                                        OvexFFeatures* restriction,
                                        const std::list<FeatureInfo>& features,
                                        const std::string& monad_set_name,
                                        SetOfMonadsWithInst& result, bool by_extent = false);
  virtual bool getInst(const std::string& object_type_name, int object_type_id,
                       const SetOfMonads& search_set, const SetOfMonads& all_m_1,
                       const std::string& prequery, OvexFFeatures* restriction,
                       const std::list<FeatureInfo>& features,
                       const std::string& monad_set_name, int operation,
                       SetOfMonadsWithInst& result);
  virtual bool getFeatureVectors(const std::list<FeatureInfo>& features,
                                 const std::string& object_type_name, int object_type_id,
                                 eObjectRangeType range_type,
                                 std::string& feature_columns,
                                 std::vector<int>& retrieved_types,
                                 std::vector<std::string>& column_names,
                                 std::vector<StringSetCacheEntry*>& cache_entries,
                                 std::string& join_conditions, std::string& from_text);
  virtual bool getFeatureValues(int no_of_features, eObjectRangeType range_type,
                                int first_feature_column,
                                const std::list<FeatureInfo>& features,
                                const std::vector<int>& retrieved_types,
                                const std::vector<std::string>& column_names,
                                const std::vector<StringSetCacheEntry*>& cache_entries,
                                OvexValue* values);
  virtual bool getInst(const std::string& object_type_name, int object_type_id,
                       int first_monad, int last_monad, const SetOfMonads& all_m_1,
                       const std::string& prequery,
                       const std::list<FeatureInfo>& features,
                       const std::string& monad_set_name, eObjectRangeType range_type,
                       int operation, SetOfMonadsWithInst& result);
  virtual bool getObjectsStartingAtSm(const std::string& object_type_name, int monad,
                                      ID_DList& id_ds);
  virtual bool getSOMForObject(const std::string& object_type_name, int id_d,
                               eObjectRangeType range_type, SetOfMonads& monads);
  virtual bool getMonadsFromID_D(int id_d, int object_type_id, SetOfMonads& monads);
  virtual bool getMonadsFromID_Ds(const SetOfMonads& id_ds,
                                  const std::string& object_type_name,
                                  eObjectRangeType range_type, Table& result);

  // Catalogue lists.
  virtual bool getObjectTypes(std::list<std::string>& names);
  virtual bool getFeaturesForObjectType(int object_type_id,
                                        std::list<FeatureInfo>& features);
  virtual bool getEnumerations(std::list<std::string>& names);
  virtual bool getEnumConstants(int enum_id, std::list<EnumConstInfo>& constants);
  virtual bool loadEnumConstantsIntoCache(int enum_id);
  virtual bool getObjectTypesUsingEnumeration(int enum_id,
                                              std::list<std::string>& names);

  // Object lookups and writes.
  virtual bool getObjectsWithinMonads(const SetOfMonads& monads,
                                      const std::string& object_type_name,
                                      eObjectRangeType range_type,
                                      std::list<int>& id_ds);
  virtual bool objectID_DExistsInType(int id_d, const std::string& object_type_name,
                                      bool& exists);
  virtual bool objectID_DExists(int id_d, bool& exists, int& object_type_id);
  // Which of the id_ds an object of any type holds, in a few SELECTs per
  // type rather than one per id_d.
  bool objectID_DsHeld(const std::vector<int>& id_ds, std::set<int>& held);
  // Whether the type holds object id_d now, and its monads then: asked of
  // one type again and again, through a query compiled into `lookup` at the
  // first call (begin with an empty one) and run anew for each id_d, so
  // that a statement checking each of its objects compiles it once. The
  // lookup must end before the database is closed or switched.
  bool lookUpObject(std::unique_ptr<OvexBoundQuery>& lookup,
                    const std::string& object_type_name, eObjectRangeType range_type,
                    int id_d, bool& exists, SetOfMonads& monads);
  virtual bool createObject(int id_d, const std::string& object_type_name,
                            int object_type_id, const SetOfMonads& monads,
                            eObjectRangeType range_type,
                            const std::list<FeatureInfo>& features);
  virtual bool updateObject(int id_d, const std::string& object_type_name,
                            int object_type_id, const std::list<FeatureInfo>& features);
  // Deletes the object id_d in a unit of its own; the type's largest object
  // length stays an upper bound. min_m and max_m, as the file holds them:
  // with defer_bounds they are left as they are (wider than the objects at
  // most, until the caller has them recomputed) and bounds_due is set when
  // the object held one of them; otherwise they are recomputed from every
  // object type when the object held one or bounds_due was set (by an
  // earlier deferred drop), and bounds_due is cleared. bounds_due is changed only when the drop
  // answers true. So a statement deleting many objects scans the objects
  // tables once, in its last drop, not once for each object that held a
  // bound.
  virtual bool dropObject(int id_d, int object_type_id,
                          const std::string& object_type_name,
                          eObjectRangeType range_type, bool defer_bounds,
                          bool& bounds_due);
  virtual bool dropObjectsInMonads(const SetOfMonads& monads,
                                   const std::string& object_type_name,
                                   int object_type_id, eObjectRangeType range_type,
                                   std::list<int>& deleted_id_ds);

  // Bulk creation: a frame (createObjects) and the hooks it calls.
  virtual bool createObjects(const std::string& object_type_name, int object_type_id,
                             const std::list<FeatureInfo>& features,
                             const std::list<InstObject*>& objects,
                             eObjectRangeType range_type, int& object_count);
  virtual bool lockTablesForCreateObjects(const std::string& object_type_name,
                                          const std::list<FeatureInfo>& features);
  virtual bool unlockTablesForCreateObjects(const std::string& object_type_name);
  virtual void createObjectsAppend(std::string object_type_name, int object_type_id,
                                   const InstObject& object, const SetOfMonads& monads,
                                   const std::list<FeatureInfo>& features,
                                   eObjectRangeType range_type, std::string& batch);
  virtual bool createObjectsFlush(const std::string& object_type_name,
                                  const std::string& batch, eObjectRangeType range_type,
                                  const std::list<FeatureInfo>& features);
  virtual void createObjectsInBetween(std::string& batch);

  virtual bool vacuum(bool bAnalyze);

  // Factories of the feature-restriction tree; the caller owns the result.
  virtual OvexComparison* newComparison(const std::string& feature_name,
                                        const std::string& parameter,
                                        int feature_type_id,
                                        const std::string& object_type_name,
                                        int object_type_id, eComparisonOp op,
                                        OvexValue* value);
  virtual OvexComparison* newComparison(const std::string& feature_name,
                                        const std::string& parameter,
                                        int feature_type_id,
                                        const std::string& object_type_name,
                                        int object_type_id,
                                        const std::list<EnumConstInfo>& constants);
  virtual OvexComparison* newComparison(const std::string& feature_name,
                                        const std::string& parameter,
                                        int feature_type_id,
                                        const std::string& object_type_name,
                                        int object_type_id, const IntegerList* integers);
  virtual OvexFFactor* newFFactor(OvexFFactor* negated);
  virtual OvexFFactor* newFFactor(OvexFFeatures* parenthesised);
  virtual OvexFFactor* newFFactor(OvexComparison* comparison);
  virtual OvexFTerm* newFTerm(OvexFTerm* term, OvexFFactor* factor);
  virtual OvexFFeatures* newFFeatures(OvexFFeatures* features, OvexFTerm* term);
  virtual std::string eComparisonOp2SQLString(eComparisonOp op);
  virtual bool comparisonOpCanBePreQueried(eComparisonOp op, eEVkind value_kind);
  virtual eEVkind getEVkindFromFeatureType(int feature_type_id);

  // Stored monad sets.
  virtual bool insertMonadRange(int first_monad, int last_monad);
  virtual bool insertMonads(const std::string& object_type_name, int first_monad,
                            int last_monad);
  virtual bool selectMonadSets(std::list<std::string>& names);
  virtual bool monadSetExists(const std::string& monad_set_name, bool& exists,
                              SetOfMonads& monads);
  virtual bool createMonadSet(const std::string& monad_set_name,
                              const SetOfMonads& monads);
  virtual bool dropMonadSet(const std::string& monad_set_name);

  // Transactions (for the MQL transaction statements). An abort, and a
  // commit that does not go through, empty the catalogue caches.
  virtual bool beginTransaction();
  virtual bool commitTransaction();
  virtual bool abortTransaction();
  // beginTransaction for a statement that writes: begun, running inside the
  // transaction already open on the connection, or not begun at all (the
  // statement then fails before it writes).
  eTransactionStart beginOrJoinTransaction();
  // The connection's beginReadTransaction, for a statement that reads.
  bool beginReadTransaction();

  // The remote and local error texts in one message. Made once per change of
  // the texts and kept: a caller that asks again after a statement whose
  // texts were made before its write (the transaction statements) gets it
  // without taking memory.
  const std::string& errorMessage();
  virtual bool connectionOk();
  virtual eCharsets getDefaultEncoding();
  virtual bool canUseEncoding(eCharsets charset);
  virtual std::string getPlaceholderText();
  virtual std::string escapeStringForSQL(const std::string& text);
  virtual int getMaxFromSetJoins();
  virtual std::string featureValue2SQLString(const std::string& object_type_name,
                                             int object_type_id, bool bCreateIfMissing,
                                             const FeatureInfo& feature);

  // Indices.
  virtual bool createIndex(const std::string& index_name, const std::string& table_name,
                           const std::list<std::string>& columns);
  virtual bool createIndex(const std::string& index_name, const std::string& table_name,
                           const std::list<std::pair<std::string, int>>& columns);
  virtual bool createIndicesOnOTObjects(const std::string& object_type_name);
  virtual bool createMonadIndexOnOTObjects(const std::string& object_type_name);
  virtual void dropIndex(const std::string& index_name, const std::string& table_name);
  virtual bool dropIndicesOnOTObjects(const std::string& object_type_name);
  virtual bool dropMonadIndexOnOTObjects(const std::string& object_type_name);

  virtual bool createSequenceTables();

  // ---- Plain members -------------------------------------------------------

  // Error texts.
  void appendLocalError(const std::string& text) {
    m_local_errormessage += text;
    OvexConnection::noteErrorTextChange();
  }
  void clearLocalError();
  // Whether a SELECT failed because the backend could not take its
  // condition: nested or chained too deep for its parser or expression tree.
  bool conditionTooDeep() const;
  // Whether a transaction is open on the connection, whoever began it.
  bool transactionOpen() const;
  // Before a statement reads the catalogue caches: empties them when
  // another connection has committed to the database since they were last
  // checked, so that what they are refilled with is what the file holds.
  // Inside a transaction of this connection's, once checked, nothing is
  // asked again: every transaction here holds a lock from its first check
  // to its end (the write lock, or the read lock its check takes), so no
  // other connection commits until it ends. False, with the reason in the
  // error text, when the check cannot be made; the caches are then emptied
  // and the statement must not run.
  bool refreshCachesIfOthersCommitted();
  // The same check without words of its own, for each later unit of a
  // statement that writes unit by unit, under the lock its unit took:
  // `bEmptied` tells that the caches were emptied (another connection has
  // committed, or they were emptied meanwhile), so that what the statement
  // looked up in the catalogue must be looked up again. False when the
  // check cannot be made; the caches are then emptied.
  bool checkForOthersCommits(bool& bEmptied);
  // A statement outside a transaction runs under one lock of its own, taken
  // before its check and its compile: the write lock for a statement that
  // writes (its first unit of work takes the transaction over and ends it),
  // a read transaction for one that reads. Inside a transaction, or with no
  // database open, nothing is taken. False, with the reason in the error
  // text, when the lock cannot be had (another connection's lock past the
  // busy timeout, memory): the statement must not run.
  bool lockForStatement(bool bToWrite);
  // Ends the statement's lock unless a unit of work took it over: rolls
  // back a transaction in which no command ran (nothing was written), and
  // commits what any other holds (written outside a unit, as it would have
  // been committed by itself), rolled back when that does not go through.
  // False only then, with the reason in the error text. Throws nothing.
  // A rollback refused here (for want of memory) leaves the transaction
  // waiting for it: endStatementTransaction ends it.
  bool releaseStatementLock() noexcept;
  // After a statement that began outside any transaction: a transaction the
  // engine began for it (its lock, or a unit of work's) that still waits to
  // be rolled back is the engine's, never the user's, to end; it is rolled
  // back now. False while it still waits; statementRollbackOwed then says so
  // until it is ended. Throws nothing.
  bool endStatementTransaction() noexcept;
  bool statementRollbackOwed();
  // How many transactions that wrote the connection has committed so far
  // (see OvexConnection::writesKept).
  unsigned long long writesKept() const;
  // How many units of work (OwnTransaction) have ended keeping their work in
  // a transaction that was open before them: their work stays until that
  // transaction ends.
  unsigned long long unitsKeptInTransaction() const { return m_unitsKeptInTransaction; }
  // The connection's count of commands the backend refused for want of
  // memory (see OvexConnection::memoryRefusals).
  unsigned long long memoryRefusals() const;
  // Whether the backend has ended the transaction begun by beginTransaction
  // by itself while it is still taken for open (see OvexConnection). Until
  // commitTransaction, abortTransaction or useDatabase the connection then
  // runs nothing. When it has, the catalogue caches are emptied: they may
  // hold what the backend undid.
  bool transactionEndedByBackend();
  // Whether the open transaction waits to be rolled back (see
  // OvexConnection): ABORT TRANSACTION, a switch of database or the close
  // rolls it back; nothing else runs meanwhile.
  bool rollbackOwed() const;
  // The connection's commitRefused and endTransactionAsClose; when the
  // latter answers false, the catalogue caches are emptied, as after an
  // abort.
  bool commitRefused() const;
  bool endTransactionAsClose();
  // Empties every catalogue cache (every switch of database does this);
  // they refill from the database on the next lookups.
  void clearCaches();
  // The connection's beginRefusal: why the backend refused the last
  // beginTransaction; null when it did not.
  const char* beginRefusal() const;
  // Appends to the connection's error text, after the backend's own words,
  // on a line of its own.
  void appendAfterBackendError(const std::string& text);

  // Backend-dependent SQL vocabulary.
  std::string getBLOBType() const;
  std::string getBinaryAttribute() const;
  std::string getBackendName() const;
  eBackendKind getBackendKind() const { return m_backend_kind; }
  int getSchemaVersionMember() const { return m_schema_version; }
  int getMaxIdentifierLength() const { return m_max_identifier_length; }

  // Writes one column definition of an objects table (nothing for a computed
  // feature); throws KorpexException for an unknown feature type.
  void getFeatureColumnDefinition(std::ostream& out, const FeatureInfo& feature,
                                  bool bNotNull);
  // "(" + one term per range, joined by " OR " + ")".
  static std::string getMonadSetPredicate(const SetOfMonads& monads,
                                          eObjectRangeType range_type);

  // Identifier naming: "vex_" columns, "_objects" tables, shortening of names
  // longer than the backend allows.
  static std::string encodeFeatureName(const std::string& feature_name);
  static void getFeatureIndexNames(const std::string& object_type_name,
                                   const std::string& feature_name,
                                   std::string& table_name, std::string& index_name);
  std::string shortenIdentifier(const std::string& identifier, bool bCheckExistingTable);
  std::string shortenIdentifierIfNeeded(const std::string& identifier);

  // Plain members whose bodies belong to the catalogue and object storage.
  // dropObject leaving min_m and max_m exact.
  bool dropObject(int id_d, int object_type_id, const std::string& object_type_name,
                  eObjectRangeType range_type);
  bool getOTObjectRangeType(const std::string& object_type_name,
                            eObjectRangeType& range_type);
  bool getOTMonadUniquenessType(const std::string& object_type_name,
                                eMonadUniquenessType& uniqueness_type);
  bool objectTypeHasObjects(const std::string& object_type_name, bool& has_objects);
  // The length in object_types, never the cache, which another connection's
  // writes may have passed; the cache takes it. A schema without the column
  // stores none: its cached or computed length stands.
  bool getStoredLargestObjectLength(const std::string& object_type_name,
                                    eObjectRangeType range_type, int& length);
  // The column's value for the lower-cased name, into the cache too;
  // query_failed tells a failed SELECT from a failed read of its row.
  bool readLargestObjectLengthColumn(const std::string& name, int& length, bool& query_failed);
  bool createIndicesOnObjectType(const std::string& object_type_name);
  bool dropIndicesOnObjectType(const std::string& object_type_name);
  bool getFeatureTypeName(int feature_type_id, std::string& name);
  static std::string encodeFeatureNameForPrequeryString(const std::string& feature_name,
                                                        const std::string& parameter,
                                                        int feature_type_id);

  // Object types: flags hold the range type (bits 0-2) and the monad
  // uniqueness (bits 3-6); the cache is keyed by the lower-cased name.
  static eObjectRangeType getRangeTypeFromFlags(int flags);
  static eMonadUniquenessType getMonadUniquenessTypeFromFlags(int flags);
  // The column name without its "vex_" prefix.
  static std::string decodeFeatureName(const std::string& column_name);
  void addToObjectTypeCache(int object_type_id, const std::string& object_type_name,
                            int object_type_flags, int largest_object_length);
  void removeFromObjectTypeCache(const std::string& object_type_name);

  // Catalogue caches of enumerations, their constants and features.
  void addEnumToCache(int enum_id, const std::string& enum_name);
  // Takes an enumeration and its constants out of the caches (after its rows
  // were deleted or rolled back).
  void forgetEnumInCaches(int enum_id);
  bool addEnumConstToCache(int enum_id, const std::string& enum_name,
                           const std::string& const_name, int value, bool is_default);
  void addFeatureToCacheIfMissing(int object_type_id, const std::string& feature_name,
                                  int feature_type_id, const std::string& default_value,
                                  bool is_computed);
  void appendFeatureToCache(int object_type_id, const std::string& feature_name,
                            int feature_type_id, const std::string& default_value,
                            bool is_computed);

  // The result-table column type of a feature type (and its enumeration's
  // name for enumeration types).
  bool featureType2TableColumnType(int feature_type_id, TableColumnType& column_type,
                                   std::string& enum_name);

  // Index upkeep for a named database: one object type, or every one.
  bool createIndicesOnObjectType(const std::string& db_name,
                                 const std::string& object_type_name);
  bool dropIndicesOnObjectType(const std::string& db_name,
                               const std::string& object_type_name);
  bool createIndicesOnDatabase(const std::string& db_name);
  bool dropIndicesOnDatabase(const std::string& db_name);

 protected:
  // ---- Failure texts, one helper per recurring form ---------------------
  // Each appends its line (ending in a newline) to the local error text;
  // `method` is the qualified name, e.g. "OvexDB::initializeDatabase".
  void appendQueryFailed(const std::string& method, const std::string& sql);
  void appendStepFailed(const std::string& method, const std::string& step);
  void appendNullValue(const std::string& method);
  void appendAccessTupleFailed(const std::string& method);
  void appendGetNextTupleFailed(const std::string& method);
  // The same, then finalize the connection's statement; answer false so that
  // callers can write `return queryFailed(...)`.
  bool queryFailed(const std::string& method, const std::string& sql);
  bool accessTupleFailed(const std::string& method);
  bool getNextTupleFailed(const std::string& method);
  bool nullValueFailed(const std::string& method);

  // For operations whose body is not in this build yet: says so loudly in
  // the error text and answers false (never success).
  bool notYetAvailable(const std::string& method);

  // Runs each command in order; the first failure appends its query-failure
  // text under `method`, finalizes and answers false.
  bool execCommands(const std::string& method, const std::vector<std::string>& commands);

  // Commits the transaction; a failed commit appends its step-failure text
  // under `method` and answers false.
  bool commitOwnTransaction(const std::string& method, OwnTransaction& transaction);

  // The same inside the transaction: a failure aborts it, success commits
  // it, and a failed commit appends its step-failure text under `method`.
  bool execCommandsAndCommit(const std::string& method, const std::vector<std::string>& commands,
                             OwnTransaction& transaction);

  // Reads the monads of the current object row of a read into an Inst:
  // column 0 the id_d; then either column 1 the monad set as compact text
  // (`reads_set`; `som` receives it) or column 1 the first monad and, for a
  // type of single ranges, column 2 the last. False when a column cannot be
  // read; a NULL column throws as the connection does.
  bool readObjectRowMonads(bool reads_set, eObjectRangeType range_type, int& id_d, int& first,
                           int& last, std::unique_ptr<SetOfMonads>& som);

  // The value kinds of a read whose every feature is one integer column
  // taken as it stands (integer, enumeration or id_d; not computed, or
  // self); empty otherwise. Such rows are read by getAtomicFeatureValues,
  // with the results and failures of getFeatureValues but without its walk
  // over the features' descriptions on every row.
  static std::vector<eEVkind> atomicFeatureKinds(const std::list<FeatureInfo>& features,
                                                 const std::vector<int>& retrieved_types);
  bool getAtomicFeatureValues(const std::vector<eEVkind>& kinds, int first_feature_column,
                              OvexValue* values);

  // The bounds of the objects one bulk creation writes, gathered object by
  // object so that the catalogue is brought up to date once per call.
  struct CreatedObjectsBounds {
    CreatedObjectsBounds();
    void add(const SetOfMonads& monads, int id_d);
    int min_first;
    int max_last = 0;
    int largest_length = 0;
    int largest_id_d = 0;
  };
  // Writes min_m, max_m, the type's largest object length and the id_d
  // sequence from the bounds; a failure appends its step text under `method`.
  bool storeCreatedObjectsBounds(const std::string& method, const std::string& object_type_name,
                                 const CreatedObjectsBounds& bounds,
                                 eObjectRangeType range_type);

  // Runs a query whose first row, if there is one, holds the value in
  // column 0; `found` tells whether there was a row. A failure reports
  // under `method`, finalizes and answers false.
  bool selectOptionalValue(const std::string& method, const std::string& sql, int& value,
                           bool& found);
  bool selectOptionalValue(const std::string& method, const std::string& sql,
                           std::string& value, bool& found);
  // The body of both (defined where they are).
  template <class Value>
  bool selectOptionalValueOf(const std::string& method, const std::string& sql, Value& value,
                             bool& found);

  // Runs a SELECT whose column 0 is an id_d and appends every id_d read to
  // the list; a failure reports under `method`, finalizes and answers false.
  bool readID_DColumn(const std::string& method, const std::string& sql,
                      std::list<int>& id_ds);
  // The same, handing each id_d read to `each` as it comes.
  bool readID_DColumn(const std::string& method, const std::string& sql,
                      const std::function<void(int)>& each);

  // Gives the objects of a type the id_d of a new FROM SET feature's default
  // string (adding the string to the set).
  bool storeStringSetDefault(const std::string& object_type_name, int object_type_id,
                             const FeatureInfo& feature);

  // "\nWITHOUT OIDS" for PostgreSQL, else empty.
  std::string getTableSuffix() const;

  // ---- Catalogue helpers ---------------------------------------------------
  // The objects table of a type: lower-cased name + "_objects", shortened.
  std::string objectsTableName(const std::string& object_type_name, bool bCheckExistingTable);
  // Takes a type out of the object-type and feature caches.
  void forgetObjectTypeInCaches(const std::string& object_type_name, int object_type_id);
  // Appends column 0 of every row of the query to `values`.
  bool selectStrings(const std::string& method, const std::string& sql,
                     std::list<std::string>& values);
  std::string constNameLiteral(const std::string& const_name);
  bool cacheFoundEnumConst(const std::string& method, int enum_id,
                           const std::string& const_name, int value, bool is_default);
  bool readEnumConstants(const std::string& method, const std::string& short_name,
                         int enum_id, const std::string& order_clause,
                         std::list<EnumConstInfo>* constants);
  bool createIndexWithColumns(const std::string& index_name, const std::string& table_name,
                              const std::list<std::pair<std::string, int>>& columns);
  bool useDatabaseForIndices(const std::string& db_name);
  bool insertRangeObject(const std::string& object_type_name, int object_type_id,
                         eObjectRangeType range_type, const std::list<FeatureInfo>& features,
                         int first_monad, int last_monad);

  // Members, in this order.
  std::unique_ptr<OvexConnection> m_pConn;
  std::string m_local_errormessage;
  std::string m_errorMessage;  // errorMessage()'s, made at the count below
  unsigned long long m_errorMessageMadeAt = ~0ULL;
  std::unique_ptr<EnumCache> m_pEnumCache;
  std::unique_ptr<EnumConstCache> m_pEnumConstCache;
  std::unique_ptr<FeatureCache> m_pFeatureCache;
  std::unordered_map<std::string, ObjectTypeCacheEntry> m_ObjectTypeCache;
  // The lower-cased name of each cached object type id.
  std::unordered_map<int, std::string> m_ObjectTypeNameById;
  std::unique_ptr<StringSetCache> m_pStringSetCache;
  int m_schema_version;
  eBackendKind m_backend_kind;
  int m_max_identifier_length;
  // Units of work open on the connection (OwnTransaction), and whether one
  // nested in the outermost has failed, so that the outermost undoes all.
  int m_unitDepth = 0;
  bool m_unitFailed = false;
  unsigned long long m_unitsKeptInTransaction = 0;
  // The connection's data version when the caches were last checked; not
  // known once they are emptied, so that the next check empties them again
  // whatever filled them meanwhile.
  long long m_dataVersion = 0;
  bool m_dataVersionKnown = false;
  // The check was made inside the transaction open now.
  bool m_cachesCheckedInTransaction = false;
  // The open transaction is the statement's lock, not yet taken over by a
  // unit of work.
  bool m_statementLockHeld = false;
  // The connection's count of commands when the statement's lock was taken.
  unsigned long long m_commandsBeforeStatementLock = 0;
  // The transaction that waits to be rolled back is one the engine began
  // for a statement.
  bool m_statementRollbackOwed = false;
};

// The MQL text of a comparison operator ("=", "~", "HAS", ...).
std::string eComparisonOp2String(eComparisonOp op);

#endif  // OVEXDB_H
