#include "own_transaction.h"

#include "ovex_connection.h"

OwnTransaction::OwnTransaction(OvexConnection* conn)
    : m_pConn(conn), m_began(false), m_couldNotBegin(false), m_ended(false) {
  if (conn == nullptr) return;
  const eTransactionStart start = conn->beginOrJoinTransaction();
  m_began = start == kTransactionBegun;
  m_couldNotBegin = start == kTransactionNotBegun;
}

OwnTransaction::~OwnTransaction() { abort(); }

bool OwnTransaction::commit() {
  if (!began()) return true;
  m_ended = true;
  return m_pConn->commitTransaction();
}

void OwnTransaction::abort() {
  if (!began()) return;
  m_ended = true;
  m_pConn->abortTransaction();
}
