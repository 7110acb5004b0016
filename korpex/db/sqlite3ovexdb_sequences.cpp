// The three id sequences on SQLite: one-row tables sequence_0..2 whose value
// is the last id handed out. Increment and read happen in one transaction
// (ours, or the caller's), so two callers on one file never get the same id,
// and a caller's rollback takes the increment back with it.
#include <cstdint>

#include "korpex_exception.h"
#include "own_transaction.h"
#include "sqlite3conn.h"
#include "sqlite3ovexdb.h"

namespace {

// Creates, advances and raises the counters from which ids are drawn, with sequenceTable turning a
// sequence number into its table name. createSequenceTables has to run first, since the other two
// methods expect the table and its row. Each method gives up at once without a connection, then
// begins through OwnTransaction, runs its statements and ends in commitOwnTransaction; a failed
// step returns before that commit is reached.
std::string sequenceTable(int n) { return "sequence_" + std::to_string(n); }

std::string selectSequence(int n) {
  return "SELECT sequence_value FROM " + sequenceTable(n) + ";";
}

}  // namespace

bool SQLite3OvexDB::createSequenceTables() {
  static const char* const kCreateMethod = "SQLite3OvexDB::createSequenceTables118";
  static const char* const kInsertMethod = "SQLite3OvexDB::CreateSequenceTables";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  for (int n = 0; n < 3; ++n) {
    const std::string sql =
        "CREATE TABLE " + sequenceTable(n) + " (\n   sequence_value INTEGER PRIMARY KEY\n)";
    if (!m_pConn->execCommand(sql)) return queryFailed(kCreateMethod, sql);
  }
  // Zero means that no id has been handed out yet: the first getNextID adds one and returns 1.
  for (int n = 0; n < 3; ++n) {
    const std::string sql =
        "INSERT INTO " + sequenceTable(n) + " (sequence_value)\nVALUES ( 0 )";
    if (!m_pConn->execCommand(sql)) {
      return queryFailed(n == 0 ? kCreateMethod : kInsertMethod, sql);
    }
  }
  return commitOwnTransaction(kCreateMethod, transaction);
}

// sequence must be 0, 1 or 2, the tables made above. The update runs before the select, so with 41
// stored it writes 42 and then reads 42 back into id.
bool SQLite3OvexDB::getNextID(int sequence, int& id) {
  static const char* const kMethod = "SQLite3OvexDB::getNextID";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  const std::string update = "UPDATE " + sequenceTable(sequence) +
                             " SET sequence_value = sequence_value + 1;";
  if (!m_pConn->execCommand(update)) return queryFailed(kMethod, update);
  m_pConn->finalize();
  const std::string select = selectSequence(sequence);
  if (!m_pConn->execSelect(select)) return queryFailed(kMethod, select);
  // A NULL column arrives as an exception and other failures as false, so both paths are needed to
  // turn them into an error return.
  try {
    if (!m_pConn->accessTuple(0, id)) return accessTupleFailed(kMethod);
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(kMethod);
  }
  m_pConn->finalize();
  return commitOwnTransaction(kMethod, transaction);
}

bool SQLite3OvexDB::setNextObjectID_DIfNotHigher(int id_d) {
  static const char* const kMethod = "SQLite3OvexDB::setNextObjectID_DIfNotHigher";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  const std::string select = selectSequence(0);
  if (!m_pConn->execSelect(select)) return queryFailed(kMethod, select);
  // Without a row there is nothing to compare with, and the update below would change nothing.
  if (!m_pConn->hasRow()) {
    appendLocalError(std::string(kMethod) + ": there were no results.\n");
    return false;
  }
  int current = 0;
  try {
    if (!m_pConn->accessTuple(0, current)) return accessTupleFailed(kMethod);
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(kMethod);
  }
  m_pConn->finalize();
  // Compared in 64 bits so that id_d - 1 cannot overflow.
  const std::int64_t wanted = static_cast<std::int64_t>(id_d) - 1;
  // The counter is only ever raised. For id_d 100 a stored 42 becomes 99, so the next id is 100; a
  // stored 99 or more stays.
  if (static_cast<std::int64_t>(current) < wanted) {
    const std::string update = "UPDATE " + sequenceTable(0) + " SET sequence_value = " +
                               std::to_string(wanted) + ";";
    if (!m_pConn->execCommand(update)) return queryFailed(kMethod, update);
  }
  // Reached as well when nothing needed raising, so the transaction is ended on that path too.
  return commitOwnTransaction(kMethod, transaction);
}
