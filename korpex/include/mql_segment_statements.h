// CREATE SEGMENT name RANGE = first - last: stores a monad set of one range
// under the name. A segment is an ordinary stored monad set: the monad-set
// statements see it.
#ifndef MQL_SEGMENT_STATEMENTS_H
#define MQL_SEGMENT_STATEMENTS_H

#include <memory>
#include <string>

#include "mql_statement.h"

class MQLMonadSetElement;

class SegmentStatement : public Statement {
 public:
  eStatementLock statementLock() const override { return kStatementWrites; }
  // Takes the name over.
  SegmentStatement(MQLExecEnv* pEE, std::string* pSegmentName);
  ~SegmentStatement() override;

 protected:
  std::unique_ptr<std::string> m_pSegmentName;
};

class CreateSegmentStatement : public SegmentStatement {
 public:
  // Takes the name and the range over.
  CreateSegmentStatement(MQLExecEnv* pEE, std::string* pSegmentName, MQLMonadSetElement* pRange);
  ~CreateSegmentStatement() override;

  // The range must be positive and ascend.
  void weed(bool& bResult) override;
  // No stored monad set may have the name.
  bool symbol(bool& bResult) override;
  bool exec() override;

 private:
  std::unique_ptr<MQLMonadSetElement> m_pRange;
};

#endif  // MQL_SEGMENT_STATEMENTS_H
