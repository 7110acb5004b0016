// One unit of work: the several statements of one engine write, done whole
// or not at all.
//
// With no transaction open, the unit begins one of its own and commits or
// rolls it back. Inside a transaction that is already open (the user's
// BEGIN TRANSACTION) it runs under a savepoint: commit() releases it, and a
// failure rolls back to it, so that a write that answers failure leaves
// nothing of itself in the user's transaction either.
//
// A unit that begins while another unit of the same database object is open
// is a part of it: it runs no SQL of its own, and when it fails the outer
// unit can no longer be kept: the outermost unit's commit() then undoes
// everything and answers false. So a failure inside never leaves half of it
// behind, however its callers answer, and each write pays one savepoint at
// most.
//
// When no transaction could be begun (another connection kept the write
// lock past the busy timeout) and none of this connection is open, or no
// savepoint could be set, the operation writes nothing: couldNotBegin()
// tells it to fail at once, the connection's text saying why.
//
// A unit left without commit() or abort() rolls back, so an early failure
// return never leaves half a unit behind. Every rollback also empties the
// database object's catalogue caches: they may hold what the unit put there.
//
// A COMMIT refused for another connection's lock leaves SQLite's transaction
// open. commit() then rolls it back before it answers false: what answers
// failure is never written, and no later write runs inside a leftover
// transaction. A savepoint that cannot be rolled back to takes the whole
// user's transaction with it, which then stays failed for the user to end
// (see OvexConnection::rollBackToSavepoint).
#ifndef OWN_TRANSACTION_H
#define OWN_TRANSACTION_H

class OvexConnection;
class OvexDB;

class OwnTransaction {
 public:
  // Begins the unit on the database object's connection; without a
  // connection nothing is begun.
  explicit OwnTransaction(OvexDB* db);
  OwnTransaction(const OwnTransaction&) = delete;
  OwnTransaction& operator=(const OwnTransaction&) = delete;
  ~OwnTransaction();

  // Whether the unit began the whole transaction (rather than a savepoint
  // inside one that was open, or a part of another unit).
  bool ownsTransaction() const { return m_state == kOwnTransaction; }

  // Whether the operation must fail before it writes.
  bool couldNotBegin() const { return m_couldNotBegin; }

  // Ends the unit keeping its work: true when the work stays (a savepoint
  // whose release is refused stays until the transaction ends). An
  // outermost unit in which a part failed, or whose own commit is refused,
  // is rolled back instead, answering false.
  bool commit();

  // Ends the unit undoing its work; does nothing once it has ended.
  void abort() noexcept;

 private:
  enum State { kNone, kOwnTransaction, kSavepoint, kPart };
  // Undoes the outermost unit's work and empties the caches.
  void rollBack(State state) noexcept;

  OvexDB* m_pDB;
  OvexConnection* m_pConn;
  State m_state;
  bool m_couldNotBegin;
};

#endif  // OWN_TRANSACTION_H
