// The statements that find objects by their monads without a topographic
// query:
//
//   SELECT [OBJECTS] AT MONAD = m [type]
//       a table of the id_ds of the objects of the type that start at m;
//   SELECT OBJECTS HAVING MONADS IN { ... } [type | ALL]
//       a table (object type, first monad in the set, id_d) of the objects
//       that have a monad in the set, each listed once;
//   GET OBJECTS HAVING MONADS IN ({ ... } | ALL) [USING MONAD FEATURE f]
//       [type [GET ALL | GET features]]
//       a flat sheaf with one flat straw for the type, its objects carrying
//       the features asked for.
#ifndef MQL_OBJECT_RETRIEVAL_STATEMENTS_H
#define MQL_OBJECT_RETRIEVAL_STATEMENTS_H

#include <memory>
#include <string>

#include "monads.h"
#include "mql_monad_sets.h"
#include "mql_object_type_statements.h"
#include "mql_statement.h"

class FeatureListMember;
class FeatureListRecord;
class ObjectBlockBase;

class SelectObjectsAtStatement : public Statement {
 public:
  // Takes the name over.
  SelectObjectsAtStatement(MQLExecEnv* pEE, int monad, std::string* pObjectTypeName);
  ~SelectObjectsAtStatement() override;

  bool symbol(bool& bResult) override;
  bool exec() override;

 private:
  int m_monad;
  std::unique_ptr<std::string> m_pObjectTypeName;
  int m_object_type_id;
};

class SelectObjectsHavingMonadsInStatement : public ObjectTypesStatement {
 public:
  // Takes the chain over; the name is an object type's or "all".
  SelectObjectsHavingMonadsInStatement(MQLExecEnv* pEE, MQLMonadSetElement* pMonadSetElements,
                                       const std::string& object_type_name);
  ~SelectObjectsHavingMonadsInStatement() override;

  void weed(bool& bResult) override;
  bool monads(bool& bResult) override;
  // The table's columns, then a pass per object type; a failing pass
  // leaves the table without rows.
  bool exec() override;
  bool execOne(const ObjectTypeInfo& object_type) override;

 private:
  std::unique_ptr<MQLMonadSetElement> m_pMonadSetElements;
  SetOfMonads m_monads;
};

class GetObjectsHavingMonadsInStatement : public ObjectTypeStatement {
 public:
  // Each takes the chain and the names over. The first retrieves no
  // feature, the second (bGetAll true) every feature of the type.
  GetObjectsHavingMonadsInStatement(MQLExecEnv* pEE, MQLMonadSetElement* pMonadSetElements,
                                    std::string* pObjectTypeName, std::string* pMonadFeatureName,
                                    bool bGetAll = false);
  // Retrieves the features of the parser's list, which it deletes.
  GetObjectsHavingMonadsInStatement(MQLExecEnv* pEE, MQLMonadSetElement* pMonadSetElements,
                                    std::string* pObjectTypeName, std::string* pMonadFeatureName,
                                    FeatureListRecord* pFeatures);
  ~GetObjectsHavingMonadsInStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool type(bool& bResult) override;
  bool monads(bool& bResult) override;
  bool exec() override;

 private:

  std::unique_ptr<MQLMonadSetElement> m_pMonadSetElements;
  SetOfMonads m_monads;
  bool m_bGetAll;
  std::unique_ptr<FeatureListMember> m_pFeatures;
  ObjectBlockBase* m_pObjectBlock;  // owned by the environment, then by the result
  std::unique_ptr<std::string> m_pMonadFeatureName;
};

#endif  // MQL_OBJECT_RETRIEVAL_STATEMENTS_H
