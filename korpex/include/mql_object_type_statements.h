// The statements about object types and their two bases:
//
//   CREATE [OBJECT] TYPE [IF NOT EXISTS] [range] [uniqueness] [name declarations]
//   UPDATE [OBJECT] TYPE [name updates]
//   DROP [OBJECT] TYPE [name]
//
// ObjectTypeStatement is the base of every statement about one named object
// type; ObjectTypesStatement of every statement about one type or ALL of
// them, expanded into a list in its symbol step.
//
// Object type and feature names reach SQL unquoted as table and column
// names, so both bases refuse, in their weed step, a name that is no MQL
// identifier; statements built outside the parser meet the same check.
#ifndef MQL_OBJECT_TYPE_STATEMENTS_H
#define MQL_OBJECT_TYPE_STATEMENTS_H

#include <list>
#include <memory>
#include <string>

#include "infos.h"
#include "mql_statement.h"

class FeatureDeclaration;
class FeatureUpdate;

class ObjectTypeStatement : public Statement {
 public:
  // Takes the name over.
  ObjectTypeStatement(MQLExecEnv* pEE, std::string* pObjectTypeName);
  ~ObjectTypeStatement() override;

  // Refuses a name that is no identifier.
  void weed(bool& bResult) override;

  // Looks the type up and fills its id, range type and uniqueness; false on
  // a database failure.
  virtual bool symbolObjectTypeExists(bool& bExists);

  const std::string& getObjectTypeName() const { return *m_pObjectTypeName; }

 protected:
  // symbolObjectTypeExists into bResult, with the "does not exist" text for
  // a missing type.
  bool symbolObjectTypeMustExist(bool& bResult);
  // A USING MONAD FEATURE name other than "monads" must be a set-of-monads
  // feature of the type; anything else fails as a database error. False
  // then, with bResult left true.
  bool symbolMonadFeature(const std::string& feature, bool& bResult);

  std::unique_ptr<std::string> m_pObjectTypeName;
  int m_object_type_id;
  eObjectRangeType m_objectRangeType;
  eMonadUniquenessType m_monadUniquenessType;
};

class ObjectTypesStatement : public Statement {
 public:
  // The name as written, or "all".
  ObjectTypesStatement(MQLExecEnv* pEE, const std::string& object_type_name);
  ~ObjectTypesStatement() override;

  // Refuses a name that is no identifier (ALL passes).
  void weed(bool& bResult) override;
  // Fills the list: the named type, or every type for ALL.
  bool symbol(bool& bResult) override;
  // execOne for each listed type in order, then refreshes all_m_1.
  bool exec() override;

  // Looks the type up and appends it to the list when it exists; false on
  // a database failure.
  virtual bool symbolObjectTypeExists(const std::string& object_type_name, bool& bExists);
  virtual bool execOne(const ObjectTypeInfo& object_type) = 0;

  const std::list<ObjectTypeInfo>& getObjectTypes() const { return m_object_types; }

 protected:
  bool isAll() const;
  // symbolObjectTypeExists into bResult, with the "does not exist" text.
  bool symbolObjectTypeMustExist(const std::string& object_type_name, bool& bResult);

  std::list<ObjectTypeInfo> m_object_types;
  std::string m_object_type_name;
};

class CreateObjectTypeStatement : public ObjectTypeStatement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  // Takes the name and the declarations (may be null) over.
  CreateObjectTypeStatement(MQLExecEnv* pEE, std::string* pObjectTypeName,
                            eObjectRangeType range_type, eMonadUniquenessType uniqueness_type,
                            FeatureDeclaration* pFeatureDeclarations, bool bIfNotExists);
  ~CreateObjectTypeStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool type(bool& bResult) override;
  bool exec() override;

 private:
  std::unique_ptr<FeatureDeclaration> m_pFeatureDeclarations;
  eObjectRangeType m_newRangeType;
  eMonadUniquenessType m_newMonadUniquenessType;
  bool m_bIfNotExists;
  bool m_bObjectTypeExists;
};

class UpdateObjectTypeStatement : public ObjectTypeStatement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  // Takes the name and the updates over.
  UpdateObjectTypeStatement(MQLExecEnv* pEE, std::string* pObjectTypeName,
                            FeatureUpdate* pFeatureUpdates);
  ~UpdateObjectTypeStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool type(bool& bResult) override;
  // All items in one transaction of its own when none is open; inside the
  // user's transaction it neither commits nor aborts.
  bool exec() override;

 private:
  std::unique_ptr<FeatureUpdate> m_pFeatureUpdates;
};

class DropObjectTypeStatement : public ObjectTypeStatement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  DropObjectTypeStatement(MQLExecEnv* pEE, std::string* pObjectTypeName);

  bool symbol(bool& bResult) override;
  bool exec() override;
};

#endif  // MQL_OBJECT_TYPE_STATEMENTS_H
