#include "own_transaction.h"

#include "ovex_connection.h"
#include "ovexdb.h"

OwnTransaction::OwnTransaction(OvexDB* db)
    : m_pDB(db), m_pConn(db->m_pConn.get()), m_began(false), m_couldNotBegin(false),
      m_ended(false) {
  if (m_pConn == nullptr) return;
  const eTransactionStart start = m_pConn->beginOrJoinTransaction();
  m_began = start == kTransactionBegun;
  m_couldNotBegin = start == kTransactionNotBegun;
}

OwnTransaction::~OwnTransaction() { abort(); }

bool OwnTransaction::commit() {
  if (!began()) return true;
  m_ended = true;
  if (m_pConn->commitTransaction()) return true;
  if (m_pConn->transactionOpen()) m_pConn->abortTransaction();
  m_pDB->clearCaches();
  return false;
}

void OwnTransaction::abort() {
  if (!began()) return;
  m_ended = true;
  m_pConn->abortTransaction();
}
