#include "own_transaction.h"

#include "ovex_connection.h"
#include "ovexdb.h"

OwnTransaction::OwnTransaction(OvexDB* db)
    : m_pDB(db), m_pConn(db->m_pConn.get()), m_state(kNone), m_couldNotBegin(false) {
  if (m_pConn == nullptr) return;
  // Through the database object, whose begin a backend may extend.
  switch (m_pDB->beginOrJoinTransaction()) {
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
}

OwnTransaction::~OwnTransaction() { abort(); }

bool OwnTransaction::commit() {
  const State state = m_state;
  m_state = kNone;
  if (state == kSavepoint) return m_pConn->releaseSavepoint();
  if (state != kOwnTransaction) return true;
  if (m_pConn->commitTransaction()) return true;
  if (m_pConn->transactionOpen()) m_pConn->abortTransaction();
  m_pDB->clearCaches();
  return false;
}

void OwnTransaction::abort() noexcept {
  const State state = m_state;
  m_state = kNone;
  if (state == kNone) return;
  if (state == kOwnTransaction) {
    m_pConn->abortTransaction();
  } else {
    m_pConn->rollBackToSavepoint();
  }
  m_pDB->clearCaches();
}
