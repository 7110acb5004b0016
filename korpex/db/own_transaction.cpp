#include "own_transaction.h"

#include "ovex_connection.h"

OwnTransaction::OwnTransaction(OvexConnection* conn)
    : m_pConn(conn), m_began(conn != nullptr && conn->beginTransaction()), m_ended(false) {}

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
