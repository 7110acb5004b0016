// The result of one executed MQL statement.
//
// Statements that answer with rows fill the table part; a topographic query
// keeps its sheaf (or flat sheaf) here instead. A result holding neither is
// a table result, even with no rows. The statement owns its result until the
// facade hands it to a caller.
//
// A result owns its sheaf or flat sheaf unless its delete flag is cleared:
// the facade clears it before it hands the sheaf to a caller, who then
// deletes it.
#ifndef MQL_RESULT_H
#define MQL_RESULT_H

#include "mql_flat_sheaf.h"
#include "table.h"

class MQLExecEnv;
class OvexDB;
class OvexOutput;
class Sheaf;
class StringList;

class MQLResult : public Table {
 public:
  // A table result: empty table.
  MQLResult();
  // Takes the sheaf (or flat sheaf) over, and moves the environment's list
  // of object-block descriptions into it (the environment's list is null
  // afterwards; a null environment moves nothing).
  MQLResult(Sheaf* pSheaf, MQLExecEnv* pEE);
  MQLResult(FlatSheaf* pFlatSheaf, MQLExecEnv* pEE);
  MQLResult(const MQLResult&) = delete;
  MQLResult& operator=(const MQLResult&) = delete;
  ~MQLResult() override;

  bool isSheaf() const { return m_pSheaf != nullptr; }
  bool isFlatSheaf() const { return m_pFlatSheaf != nullptr; }
  bool isTable() const { return !isSheaf() && !isFlatSheaf(); }

  Sheaf* getSheaf() const { return m_pSheaf; }
  FlatSheaf* getFlatSheaf() const { return m_pFlatSheaf; }
  // Whether the destructor deletes the sheaf or flat sheaf (true at first).
  void setDeleteSheaf(bool bDelete) { m_bDeleteSheaf = bDelete; }
  void setDeleteFlatSheaf(bool bDelete) { m_bDeleteFlatSheaf = bDelete; }

  // Writes the result in the writer's form (XML for kinds 0 and 2, console
  // for 1, JSON for 3 and 4); any other kind throws "Unknown eOutputKind"
  // before anything is written.
  void out(OvexOutput* pOut) const;

  // Replaces the sheaf by a flat sheaf over the listed object types (an
  // empty list: all types), over all types, or over the types named (none
  // named: all types). False, and nothing changed, when no sheaf is held or
  // a name names no object type or the database fails.
  bool flatten(const ListOfObjectTypes& objectTypes);
  bool flatten();
  bool flatten(const StringList* pObjectTypeNames, OvexDB* pDB);

  // The DTD lines of the mql_results envelope.
  static void printDTD(OvexOutput* pOut);

 private:
  // Takes a flat sheaf made from the sheaf; false for none.
  bool setFlatSheaf(FlatSheaf* pFlatSheaf);

  Sheaf* m_pSheaf;
  FlatSheaf* m_pFlatSheaf;
  bool m_bDeleteSheaf;
  bool m_bDeleteFlatSheaf;
};

#endif  // MQL_RESULT_H
