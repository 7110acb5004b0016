#include "own_transaction.h"

#include "ovex_connection.h"
#include "ovexdb.h"

OwnTransaction::OwnTransaction(OvexDB* db)
    : m_pDB(db), m_pConn(db->m_pConn.get()), m_state(kNone), m_couldNotBegin(false) {
  if (m_pConn == nullptr) return;
  if (m_pDB->m_unitDepth > 0) {
    m_state = kPart;
    ++m_pDB->m_unitDepth;
    return;
  }
  // The statement's lock is the statement's first unit's transaction: the
  // unit commits it, or rolls it back, as one it had begun. Otherwise begun
  // through the database object, whose begin a backend may extend.
  const eTransactionStart start = m_pDB->m_statementLockHeld
                                      ? kTransactionBegun
                                      : m_pDB->beginOrJoinTransaction();
  m_pDB->m_statementLockHeld = false;
  switch (start) {
    case kTransactionBegun:
      m_state = kOwnTransaction;
      break;
    case kTransactionAlreadyOpen:
      if (m_pConn->beginSavepoint()) {
        m_state = kSavepoint;
      } else {
        m_couldNotBegin = true;
      }
      break;
    case kTransactionNotBegun:
      m_couldNotBegin = true;
      break;
  }
  if (m_state == kNone) return;
  m_pDB->m_unitDepth = 1;
  m_pDB->m_unitFailed = false;
}

OwnTransaction::~OwnTransaction() { abort(); }

bool OwnTransaction::commit() {
  const State state = m_state;
  if (state == kNone) return true;
  m_state = kNone;
  --m_pDB->m_unitDepth;
  if (state == kPart) return !m_pDB->m_unitFailed;
  if (m_pDB->m_unitFailed) {
    rollBack(state);
    return false;
  }
  if (state == kSavepoint) {
    if (!m_pConn->releaseSavepoint()) return false;
    ++m_pDB->m_unitsKeptInTransaction;
    return true;
  }
  if (m_pConn->commitTransaction()) return true;
  if (m_pConn->transactionOpen()) m_pConn->abortTransaction();
  m_pDB->clearCaches();
  return false;
}

void OwnTransaction::abort() noexcept {
  const State state = m_state;
  if (state == kNone) return;
  m_state = kNone;
  --m_pDB->m_unitDepth;
  if (state == kPart) {
    // The outermost unit undoes it, with everything else it holds.
    m_pDB->m_unitFailed = true;
    return;
  }
  rollBack(state);
}

void OwnTransaction::rollBack(State state) noexcept {
  m_pDB->m_unitFailed = false;
  if (state == kOwnTransaction) {
    m_pConn->abortTransaction();
  } else {
    m_pConn->rollBackToSavepoint();
  }
  m_pDB->clearCaches();
}
