// The statements that create, update and delete objects:
//
//   CREATE OBJECT FROM MONADS = { ... } [WITH ID_D = n] [type assignments]
//   CREATE OBJECT FROM ID_DS = 1, 2 [WITH ID_D = n] [type assignments]
//   CREATE OBJECTS WITH OBJECT TYPE [type] CREATE OBJECT FROM MONADS ... ...
//   UPDATE OBJECTS BY MONADS = { ... } [type assignments]
//   UPDATE OBJECTS BY ID_DS = 1, 2 [type assignments]
//   DELETE OBJECTS BY MONADS = { ... } [type or ALL]
//   DELETE OBJECTS BY ID_DS = 1, 2 [type]
//
// Each checks the type, the assignments and the monads before anything is
// written and answers with a table: the new or touched id_ds, or for CREATE
// OBJECTS the number of objects made. CREATE OBJECTS and DELETE OBJECTS BY
// MONADS run inside a transaction of their own when none is open, and roll
// it back when they fail.
#ifndef MQL_OBJECT_STATEMENTS_H
#define MQL_OBJECT_STATEMENTS_H

#include <list>
#include <memory>
#include <string>

#include "feature_env.h"
#include "infos.h"
#include "monads.h"
#include "mql_monad_sets.h"
#include "mql_object_type_statements.h"
#include "mql_statement.h"

class ID_D;
class MQLMonadSetElement;
class ObjectSpec;
class ObjectSpecNoOT;

// Builds the feature environment of an object type from its stored features
// (computed ones are skipped). False on a database failure; a feature type
// no feature can have throws.
bool buildFeatureEnv(MQLExecEnv* pEE, const std::list<FeatureInfo>& features,
                     FeatureEnv& featureEnv);

// ---- Creating single objects ----------------------------------------------------

class CreateObjectStatement : public Statement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  // Takes the specification over; id_d 0 means "give it a new one".
  CreateObjectStatement(MQLExecEnv* pEE, int id_d, ObjectSpec* pObjectSpec);
  ~CreateObjectStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool type(bool& bResult) override;
  // Checks the new object's monads (built by the subclass first) against
  // the type's range type.
  bool monads(bool& bResult) override;
  bool exec() override;

  // Builds the feature environment and tells the assignments their indices.
  virtual bool symbolAssignments();

 protected:
  int m_id_d;
  std::unique_ptr<ObjectSpec> m_pObjectSpec;
  std::list<FeatureInfo> m_features;
  FeatureEnv m_featureEnv;
  SetOfMonads m_monads;
};

class CreateObjectFromMonadsStatement : public CreateObjectStatement {
 public:
  // Takes the literal and the specification over (the literal as it is
  // given, so that it goes too when the statement cannot be made).
  CreateObjectFromMonadsStatement(MQLExecEnv* pEE,
                                  std::unique_ptr<MQLMonadSetElement> pMonadSetElements,
                                  int id_d, ObjectSpec* pObjectSpec);
  ~CreateObjectFromMonadsStatement() override;

  void weed(bool& bResult) override;
  bool monads(bool& bResult) override;

 private:
  std::unique_ptr<MQLMonadSetElement> m_pMonadSetElements;
};

// The new object's monads are the union of the listed objects' monads.
class CreateObjectFromID_DsStatement : public CreateObjectStatement {
 public:
  // Takes the list and the specification over (the list as it is given, so
  // that it goes too when the statement cannot be made).
  CreateObjectFromID_DsStatement(MQLExecEnv* pEE, std::unique_ptr<ID_D> pIdDs, int id_d,
                                 ObjectSpec* pObjectSpec);
  ~CreateObjectFromID_DsStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool monads(bool& bResult) override;

 private:
  std::unique_ptr<ID_D> m_pIdDs;
};

// ---- Creating many objects -------------------------------------------------------

class CreateObjectsStatement : public Statement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  // Takes the name and the chain (head: the object written last) over.
  CreateObjectsStatement(MQLExecEnv* pEE, std::string* pObjectTypeName,
                         ObjectSpecNoOT* pObjectSpecs);
  ~CreateObjectsStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool type(bool& bResult) override;
  bool monads(bool& bResult) override;
  bool exec() override;

 private:
  // Writes the count into the result's one cell.
  void setObjectCount(int count);
  // After the bulk write failed part-way: says that objects may have been
  // created and writes the count of those that stay into the row.
  void failCreating(int objects_that_stay);

  ObjectSpecNoOT* m_pObjectSpecs;
  std::unique_ptr<std::string> m_pObjectTypeName;
  std::list<FeatureInfo> m_features;
  int m_object_type_id;
  eObjectRangeType m_objectRangeType;
  FeatureEnv m_featureEnv;
};

// ---- Updating objects ------------------------------------------------------------

class UpdateObjectsStatement : public Statement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  // Takes the specification over.
  UpdateObjectsStatement(MQLExecEnv* pEE, ObjectSpec* pObjectSpec);
  ~UpdateObjectsStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool type(bool& bResult) override;
  // Updates every object of m_objects, which the subclass fills first.
  bool exec() override;

  virtual bool symbolAssignments();

 protected:
  // Under the lock of the unit that writes object `id_d`, after another
  // connection committed: makes the values again by the file's catalogue,
  // or, when the type or an assigned feature is no longer what the
  // statement was checked against, says so and answers false (as on a
  // database failure).
  bool remakeValues(int id_d, std::list<FeatureInfo>& values);

  std::unique_ptr<ObjectSpec> m_pObjectSpec;
  std::list<FeatureInfo> m_features;
  std::list<int> m_objects;
  FeatureEnv m_featureEnv;
  // The set the objects were chosen by, which an object a later unit
  // writes must still have a monad in; none when they were named by id_d.
  const SetOfMonads* m_pChosenIn = nullptr;
};

// Updates every object of the type that has a monad in the set.
class UpdateObjectsByMonadsStatement : public UpdateObjectsStatement, public ByMonads {
 public:
  UpdateObjectsByMonadsStatement(MQLExecEnv* pEE, MQLMonadSetElement* pMonadSetElements,
                                 ObjectSpec* pObjectSpec);
  ~UpdateObjectsByMonadsStatement() override;

  void weed(bool& bResult) override;
  bool monads(bool& bResult) override;
  bool exec() override;
};

class UpdateObjectsByID_DsStatement : public UpdateObjectsStatement {
 public:
  UpdateObjectsByID_DsStatement(MQLExecEnv* pEE, ID_D* pIdDs, ObjectSpec* pObjectSpec);
  ~UpdateObjectsByID_DsStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool type(bool& bResult) override;
  bool exec() override;

 private:
  std::unique_ptr<ID_D> m_pIdDs;
};

// ---- Deleting objects ------------------------------------------------------------

class DeleteObjectsStatement : public ObjectTypesStatement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  // The type's name, or "all".
  DeleteObjectsStatement(MQLExecEnv* pEE, const std::string& object_type_name);
  ~DeleteObjectsStatement() override;

  // Deletes type by type, listing each deleted id_d.
  bool exec() override;
  // Deletes the objects of m_objects from the type.
  bool execOne(const ObjectTypeInfo& object_type) override;

 protected:
  std::list<int> m_objects;
};

// Deletes the objects of the type (or of every type) that lie wholly inside
// one range of the set.
class DeleteObjectsByMonadsStatement : public DeleteObjectsStatement, public ByMonads {
 public:
  DeleteObjectsByMonadsStatement(MQLExecEnv* pEE, MQLMonadSetElement* pMonadSetElements,
                                 const std::string& object_type_name);
  ~DeleteObjectsByMonadsStatement() override;

  void weed(bool& bResult) override;
  bool monads(bool& bResult) override;
  bool exec() override;
  bool execOne(const ObjectTypeInfo& object_type) override;
};

class DeleteObjectsByID_DsStatement : public DeleteObjectsStatement {
 public:
  DeleteObjectsByID_DsStatement(MQLExecEnv* pEE, ID_D* pIdDs,
                                const std::string& object_type_name);
  ~DeleteObjectsByID_DsStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool exec() override;

 private:
  std::unique_ptr<ID_D> m_pIdDs;
};

#endif  // MQL_OBJECT_STATEMENTS_H
