// The result of one executed MQL statement.
//
// Statements that answer with rows fill the table part; a topographic query
// keeps its sheaf (or flat sheaf) here instead. A result holding neither is
// a table result, even with no rows. The statement owns its result until the
// facade hands it to a caller.
#ifndef MQL_RESULT_H
#define MQL_RESULT_H

#include "table.h"

class OvexOutput;

class MQLResult : public Table {
 public:
  // A table result: empty table.
  MQLResult();
  ~MQLResult() override;

  bool isSheaf() const { return false; }
  bool isFlatSheaf() const { return false; }
  bool isTable() const { return !isSheaf() && !isFlatSheaf(); }

  // Writes the result in the writer's form (XML for kinds 0 and 2, console
  // for 1, JSON for 3 and 4); any other kind throws "Unknown eOutputKind"
  // before anything is written.
  void out(OvexOutput* pOut) const;

  // The DTD lines of the mql_results envelope.
  static void printDTD(OvexOutput* pOut);
};

#endif  // MQL_RESULT_H
