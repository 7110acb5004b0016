// A transaction that is ours only if we began it.
//
// Transactions do not nest: the connection refuses to begin one while one is
// open. An operation that writes several statements therefore begins one
// only when none is open, and commits or aborts only what it began; inside a
// caller's transaction (another operation's, or the user's BEGIN
// TRANSACTION) it neither commits nor aborts.
//
// When no transaction could be begun (another connection kept the write
// lock past the busy timeout) and none of this connection is open, the
// operation writes nothing: couldNotBegin() tells it to fail at once, the
// connection's text saying why.
//
// An OwnTransaction that began a transaction and is left without commit()
// or abort() rolls it back, so an early failure return never leaves a
// transaction open for later writes to join silently.
//
// A COMMIT refused for another connection's lock leaves SQLite's transaction
// open. commit() then rolls it back before it answers false, and the
// database object's catalogue caches forget what the lost writes put there:
// what answers failure is never written, and no later write runs inside a
// leftover transaction.
#ifndef OWN_TRANSACTION_H
#define OWN_TRANSACTION_H

class OvexConnection;
class OvexDB;

class OwnTransaction {
 public:
  // Asks the database object's connection to begin; without a connection
  // nothing is begun.
  explicit OwnTransaction(OvexDB* db);
  OwnTransaction(const OwnTransaction&) = delete;
  OwnTransaction& operator=(const OwnTransaction&) = delete;
  ~OwnTransaction();

  // Whether this object began the transaction (and so owns its end).
  bool began() const { return m_began && !m_ended; }

  // Whether the operation must fail before it writes: no transaction of
  // its own and none open to run inside.
  bool couldNotBegin() const { return m_couldNotBegin; }

  // Commits what we began; true when there was nothing of ours to commit.
  // A failed commit leaves nothing open and empties the caches.
  bool commit();

  // Rolls back what we began; does nothing otherwise.
  void abort();

 private:
  OvexDB* m_pDB;
  OvexConnection* m_pConn;
  bool m_began;
  bool m_couldNotBegin;
  bool m_ended;
};

#endif  // OWN_TRANSACTION_H
