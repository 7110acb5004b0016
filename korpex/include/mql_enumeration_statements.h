// CREATE, UPDATE and DROP ENUMERATION, with the records the parser hands
// them: ECDeclaration (one declared constant) and ECUpdate (one item of an
// update).
//
// The parser chains the records newest first: the head is the item written
// last. Every step that works "in written order" walks the chain from its
// tail; a step that stops at the first failure stops the whole walk there.
#ifndef MQL_ENUMERATION_STATEMENTS_H
#define MQL_ENUMERATION_STATEMENTS_H

#include <memory>
#include <string>
#include <vector>

#include "mql_statement.h"

class OvexDB;
class ErrorText;

// A chain of records owned through m_next, freed without recursion so that
// a very long list of constants cannot exhaust the stack.
template <class Record>
class ECChain {
 public:
  virtual ~ECChain() {
    Record* p = m_next;
    while (p != nullptr) {
      Record* after = p->m_next;
      p->m_next = nullptr;
      delete p;
      p = after;
    }
  }

  // The chain from this record on, in written order (this record last).
  std::vector<Record*> writtenOrder() {
    std::vector<Record*> records;
    for (Record* p = static_cast<Record*>(this); p != nullptr; p = p->m_next) {
      records.push_back(p);
    }
    return std::vector<Record*>(records.rbegin(), records.rend());
  }

  Record* m_next = nullptr;
};

class ECDeclaration : public ECChain<ECDeclaration> {
 public:
  // Takes over the name and the value (null when no value was written).
  ECDeclaration(bool bIsDefault, std::string* pName, int* pValue, ECDeclaration* next);

  bool m_bIsDefault;
  std::unique_ptr<std::string> m_pName;
  std::unique_ptr<int> m_pValue;
  int m_value;  // the value the constant gets (set by the symbol step)
};

class ECUpdate : public ECChain<ECUpdate> {
 public:
  enum Kind { kAdd = 0, kUpdate = 1, kRemove = 2 };

  // Takes over the name.
  ECUpdate(bool bIsDefault, std::string* pName, int value, int kind, ECUpdate* next);

  int m_kind;
  std::unique_ptr<std::string> m_pName;
  int m_value;
  bool m_bIsDefault;
};

class EnumerationStatement : public Statement {
 public:
  // Takes over the name.
  EnumerationStatement(MQLExecEnv* pEE, std::string* pEnumName);

 protected:
  // Asks the database; a missing enumeration appends "Enumeration NAME did
  // not exist." when asked to report. False only on a database failure.
  bool symbolEnumerationExists(bool& bExists, bool bReportMissing);

  OvexDB* db() const;
  ErrorText* errors() const;

  std::unique_ptr<std::string> m_pEnumName;
  int m_enum_id;
};

class CreateEnumerationStatement : public EnumerationStatement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  // Takes over the name and the chain.
  CreateEnumerationStatement(MQLExecEnv* pEE, std::string* pEnumName,
                             ECDeclaration* pDeclarations);
  ~CreateEnumerationStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  // Runs in a transaction of its own when none is open: a failure half-way
  // leaves no enumeration behind.
  bool exec() override;

 private:
  bool createEnumAndConstants();

  std::unique_ptr<ECDeclaration> m_pDeclarations;
};

class UpdateEnumerationStatement : public EnumerationStatement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  UpdateEnumerationStatement(MQLExecEnv* pEE, std::string* pEnumName, ECUpdate* pUpdates);
  ~UpdateEnumerationStatement() override;

  void weed(bool& bResult) override;
  bool symbol(bool& bResult) override;
  bool exec() override;

 private:
  bool symbolConstants(bool& bResult);
  bool removesDefault(bool& bRemoves);
  bool hasDefault() const;
  // The record nearest the head that carries DEFAULT; throws when none does.
  const std::string& getDefaultName() const;
  bool checkValuesAfterUpdate(bool& bResult);
  // The records in written order, then the default; stops at the first
  // failure (exec undoes them all then).
  bool applyUpdates();

  std::unique_ptr<ECUpdate> m_pUpdates;
};

class DropEnumerationStatement : public EnumerationStatement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  using EnumerationStatement::EnumerationStatement;

  bool symbol(bool& bResult) override;
  bool exec() override;
};

#endif  // MQL_ENUMERATION_STATEMENTS_H
