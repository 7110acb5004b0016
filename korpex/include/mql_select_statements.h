// The catalogue listings: what object types, features, enumerations,
// constants and stored monad sets a database holds, and its monad bounds.
//
//   SELECT [OBJECT] TYPES
//   SELECT FEATURES FROM [[OBJECT] TYPE] [type]
//   SELECT ENUMERATIONS
//   SELECT ENUM[ERATION] CONSTANTS FROM [ENUM[ERATION]] e
//   SELECT [OBJECT] TYPES USING ENUM[ERATION] e
//   SELECT MIN_M        SELECT MAX_M        SELECT MONAD SETS
//
// Each answers with a table and writes nothing.
#ifndef MQL_SELECT_STATEMENTS_H
#define MQL_SELECT_STATEMENTS_H

#include <string>

#include "mql_enumeration_statements.h"
#include "mql_object_type_statements.h"
#include "mql_statement.h"

class SelectObjectTypesStatement : public Statement {
 public:
  explicit SelectObjectTypesStatement(MQLExecEnv* pEE);
  bool exec() override;
};

// Columns "feature name", "type", "default", "computed". The default is
// quoted in console output, where an empty string would not show.
class SelectFeaturesStatement : public ObjectTypeStatement {
 public:
  // Takes the name over.
  SelectFeaturesStatement(MQLExecEnv* pEE, std::string* pObjectTypeName);
  bool symbol(bool& bResult) override;
  bool exec() override;
};

class SelectEnumerationsStatement : public Statement {
 public:
  explicit SelectEnumerationsStatement(MQLExecEnv* pEE);
  bool exec() override;
};

// The constants ordered by name.
class SelectEnumerationConstantsStatement : public EnumerationStatement {
 public:
  // Takes the name over.
  SelectEnumerationConstantsStatement(MQLExecEnv* pEE, std::string* pEnumName);
  bool symbol(bool& bResult) override;
  bool exec() override;
};

// The object types with a feature of the enumeration or of a list of it.
class SelectObjectTypesUsingEnumerationStatement : public EnumerationStatement {
 public:
  // Takes the name over.
  SelectObjectTypesUsingEnumerationStatement(MQLExecEnv* pEE, std::string* pEnumName);
  bool symbol(bool& bResult) override;
  bool exec() override;
};

class SelectMinMStatement : public Statement {
 public:
  explicit SelectMinMStatement(MQLExecEnv* pEE);
  bool exec() override;
};

class SelectMaxMStatement : public Statement {
 public:
  explicit SelectMaxMStatement(MQLExecEnv* pEE);
  bool exec() override;
};

class SelectMonadSetsStatement : public Statement {
 public:
  explicit SelectMonadSetsStatement(MQLExecEnv* pEE);
  bool exec() override;
};

#endif  // MQL_SELECT_STATEMENTS_H
