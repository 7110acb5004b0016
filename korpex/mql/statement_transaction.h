// The transaction a statement opens for itself, when none is open.
//
// OvexDB::beginTransaction answers false while a transaction is open, and a
// statement then neither commits nor aborts (the user's transaction is the
// user's). A statement left by an exception rolls its own transaction back
// on the way out, so that no half-done write stays open for the statements
// after it to commit. When no transaction could be begun and none is open
// (another connection kept the write lock), the statement fails before it
// writes: couldNotBegin(). A commit refused for another connection's lock
// rolls the statement's transaction back, so a statement that answers
// failure has written nothing and leaves nothing open.
#ifndef KORPEX_MQL_STATEMENT_TRANSACTION_H
#define KORPEX_MQL_STATEMENT_TRANSACTION_H

#include "ovexdb.h"

class StatementTransaction {
 public:
  explicit StatementTransaction(OvexDB* pDB)
      : m_pDB(pDB), m_start(pDB->beginOrJoinTransaction()), m_bOwn(m_start == kTransactionBegun) {}
  StatementTransaction(const StatementTransaction&) = delete;
  StatementTransaction& operator=(const StatementTransaction&) = delete;
  ~StatementTransaction() { abort(); }

  bool isOwn() const { return m_bOwn; }
  bool couldNotBegin() const { return m_start == kTransactionNotBegun; }
  // Both end an own transaction and do nothing otherwise; abort also
  // empties the catalogue caches (OvexDB::abortTransaction). commit answers
  // false when an own transaction could not be committed, and then has
  // rolled it back.
  bool commit() {
    if (!m_bOwn) return true;
    m_bOwn = false;
    return m_pDB->commitOrRollBackTransaction();
  }
  void abort() {
    if (!m_bOwn) return;
    m_bOwn = false;
    m_pDB->abortTransaction();
  }

 private:
  OvexDB* m_pDB;
  eTransactionStart m_start;
  bool m_bOwn;
};

#endif  // KORPEX_MQL_STATEMENT_TRANSACTION_H
