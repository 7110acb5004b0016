// The SQLite backend of the database object (backend kind 4).
//
// A database is a file whose path is its name, used unchanged; the reserved
// name "ovex" (any letter case) means no file is open. The backend replaces
// the operations whose SQL or file handling differs on SQLite: opening,
// creating and dropping a database, the id sequences (one-row tables
// sequence_0..2), feature columns, bulk creation, string-set inserts, the
// monad index, vacuum, the character set and SQL string quoting. It keeps
// the base's virtual operations in the same order and adds one slot at the
// end.
//
// Known limits kept on purpose (stored files and callers rely on them):
//  - every opened database runs with PRAGMA synchronous = OFF;
//  - switching to another database or closing commits an open transaction.
#ifndef SQLITE3OVEXDB_H
#define SQLITE3OVEXDB_H

#include <map>
#include <string>

#include "open_mode.h"
#include "ovexdb.h"

class SQLite3OvexConnection;

class SQLite3OvexDB : public OvexDB {
 public:
  // One saved index of an objects table: unique flag and the rest of its
  // SQL after the table name. Keyed by index name.
  struct IndexDefinition {
    bool is_unique;
    std::string column_text;
  };
  typedef std::map<std::string, IndexDefinition> IndexMap;

  // Opens the named database (with the key when not empty). A failure does
  // not show here: it stays in the error texts and later queries fail. The
  // mode holds for every database this object opens.
  SQLite3OvexDB(const std::string& db_name, const std::string& key,
                eOpenMode mode = kOpenReadWrite);
  ~SQLite3OvexDB() override;

  bool setNextObjectID_DIfNotHigher(int id_d) override;
  bool getNextID(int sequence, int& id) override;
  bool createDatabase(const std::string& db_name, eCharsets charset,
                      const std::string& key) override;
  using OvexDB::createDatabase;
  bool dropDatabase(const std::string& db_name) override;
  void databaseNameIsValid(const std::string& db_name, bool& valid) override;
  bool useDatabase(const std::string& db_name, const std::string& key,
                   bool bIsCreating) override;
  bool useDatabase(const std::string& db_name, const std::string& key) override;
  bool addFeatureToOT_objects(const std::string& object_type_name, int object_type_id,
                              eObjectRangeType range_type,
                              eMonadUniquenessType uniqueness_type,
                              const FeatureInfo& feature) override;
  bool dropFeatureFromOT_objects(const std::string& object_type_name,
                                 const std::string& feature_name,
                                 eObjectRangeType range_type,
                                 eMonadUniquenessType uniqueness_type,
                                 int object_type_id) override;
  bool addStringToStringSetTable(const std::string& object_type_name,
                                 const std::string& encoded_feature_name,
                                 const std::string& escaped_text, int& id_d) override;
  bool createObjects(const std::string& object_type_name, int object_type_id,
                     const std::list<FeatureInfo>& features,
                     const std::list<InstObject*>& objects, eObjectRangeType range_type,
                     int& object_count) override;
  bool vacuum(bool bAnalyze) override;
  eCharsets getDefaultEncoding() override;
  bool canUseEncoding(eCharsets charset) override;
  std::string getPlaceholderText() override;
  std::string escapeStringForSQL(const std::string& text) override;
  int getMaxFromSetJoins() override;
  bool createMonadIndexOnOTObjects(const std::string& object_type_name) override;
  bool dropMonadIndexOnOTObjects(const std::string& object_type_name) override;
  bool createSequenceTables() override;

  // The one slot this backend adds: insert one row into an objects table.
  virtual bool createObjectsOT_objects(const std::string& object_type_name,
                                       int object_type_id, const InstObject& object,
                                       const SetOfMonads& monads,
                                       eObjectRangeType range_type,
                                       const std::list<FeatureInfo>& features);

  // Saving and replaying the indices of an objects table around a rebuild.
  bool getIndices(const std::string& object_type_name, IndexMap& indices);
  bool createIndicesFromIndexMap(const std::string& object_type_name,
                                 const IndexMap& indices);

 private:
  SQLite3OvexConnection* sqliteConnection();
  // useDatabase once the connection stands on the database.
  bool finishUseDatabase(const std::string& db_name, const std::string& key, bool bIsCreating);

  // What every row of one bulk creation shares (the head of its INSERT, the
  // feature columns, the string-set cache entries), worked out once per
  // call; createObjects hands it to the row writer through m_rowPlan.
  struct RowPlan;
  class RowPlanScope;
  RowPlan makeRowPlan(const std::string& object_type_name, int object_type_id,
                      eObjectRangeType range_type, const std::list<FeatureInfo>& features);
  bool writeObjectRow(RowPlan& plan, const InstObject& object, const SetOfMonads& monads);
  RowPlan* m_rowPlan = nullptr;
};

#endif  // SQLITE3OVEXDB_H
