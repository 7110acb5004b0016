// The database object's construction, error texts, identity sequences and
// the small operations every backend shares.
#include "ovexdb.h"

#include "catalogue_caches.h"
#include "enum_const_cache.h"
#include "korpex_exception.h"
#include "ovex_connection.h"
#include "own_transaction.h"
#include "string_func.h"
#include "string_set_cache.h"
#include "table.h"
#include "thread_stores.h"

// Neutral on purpose: it names no person, address or site.
const char* const kUnknownFeatureTypeTail =
    " is unknown. Please report this bug\nto the maintainers of this program"
    " and mention this error message.";

OvexDB::OvexDB(eBackendKind backend_kind)
    : m_pEnumCache(new EnumCache()),
      m_pEnumConstCache(new EnumConstCache()),
      m_pFeatureCache(new FeatureCache()),
      m_pStringSetCache(new StringSetCache()),
      m_schema_version(kOvexSchemaVersion),
      m_backend_kind(backend_kind),
      m_max_identifier_length(63) {
  // A program that reads through the database object alone, with no
  // environment on its thread, keeps its storage for reuse too
  // (thread_stores.h).
  thread_stores::ready();
}

OvexDB::~OvexDB() {
  // The connection goes first: its destructor may still talk to the file.
  m_pConn.reset();
  m_pEnumCache.reset();
  m_pEnumConstCache.reset();
  m_pFeatureCache.reset();
  m_pStringSetCache.reset();
}

// ---- Failure texts ------------------------------------------------------

void OvexDB::appendQueryFailed(const std::string& method, const std::string& sql) {
  appendLocalError(method + ": Query '\n" + sql + "\n' failed.\n");
}

void OvexDB::appendStepFailed(const std::string& method, const std::string& step) {
  appendLocalError(method + ": " + step + " failed.\n");
}

void OvexDB::appendNullValue(const std::string& method) {
  appendLocalError(method + ": NULL VALUE EXCEPTION.\n");
}

void OvexDB::appendAccessTupleFailed(const std::string& method) {
  appendLocalError(method + ": accessTuple() failed.\n");
}

void OvexDB::appendGetNextTupleFailed(const std::string& method) {
  appendLocalError(method + ": getNextTuple() failed.\n");
}

bool OvexDB::queryFailed(const std::string& method, const std::string& sql) {
  appendQueryFailed(method, sql);
  if (m_pConn) m_pConn->finalize();
  return false;
}

bool OvexDB::accessTupleFailed(const std::string& method) {
  appendAccessTupleFailed(method);
  if (m_pConn) m_pConn->finalize();
  return false;
}

bool OvexDB::getNextTupleFailed(const std::string& method) {
  appendGetNextTupleFailed(method);
  if (m_pConn) m_pConn->finalize();
  return false;
}

bool OvexDB::nullValueFailed(const std::string& method) {
  appendNullValue(method);
  if (m_pConn) m_pConn->finalize();
  return false;
}

bool OvexDB::notYetAvailable(const std::string& method) {
  appendLocalError(method + ": not available in this build yet.\n");
  return false;
}

bool OvexDB::execCommands(const std::string& method,
                          const std::vector<std::string>& commands) {
  for (const std::string& sql : commands) {
    if (!m_pConn->execCommand(sql)) return queryFailed(method, sql);
  }
  return true;
}

template <class Value>
bool OvexDB::selectOptionalValueOf(const std::string& method, const std::string& sql,
                                   Value& value, bool& found) {
  if (!m_pConn->execSelect(sql)) return queryFailed(method, sql);
  if (!m_pConn->hasRow()) {
    found = false;
    m_pConn->finalize();
    return true;
  }
  try {
    if (!m_pConn->accessTuple(0, value)) return accessTupleFailed(method);
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(method);
  }
  found = true;
  m_pConn->finalize();
  return true;
}

bool OvexDB::selectOptionalValue(const std::string& method, const std::string& sql, int& value,
                                 bool& found) {
  return selectOptionalValueOf(method, sql, value, found);
}

bool OvexDB::selectOptionalValue(const std::string& method, const std::string& sql,
                                 std::string& value, bool& found) {
  return selectOptionalValueOf(method, sql, value, found);
}

bool OvexDB::execCommandsAndCommit(const std::string& method,
                                   const std::vector<std::string>& commands,
                                   OwnTransaction& transaction) {
  if (!execCommands(method, commands)) {
    transaction.abort();
    return false;
  }
  return commitOwnTransaction(method, transaction);
}

bool OvexDB::commitOwnTransaction(const std::string& method, OwnTransaction& transaction) {
  if (transaction.commit()) return true;
  appendStepFailed(method, "commitTransaction");
  return false;
}

void OvexDB::clearLocalError() {
  m_local_errormessage.clear();
  OvexConnection::noteErrorTextChange();
  if (m_pConn) m_pConn->clearLocalError();
}

bool OvexDB::conditionTooDeep() const {
  if (!m_pConn) return false;
  const std::string text = m_pConn->getLocalError();
  return text.find("Expression tree is too large") != std::string::npos ||
         text.find("parser stack overflow") != std::string::npos;
}

bool OvexDB::transactionOpen() const { return m_pConn && m_pConn->transactionOpen(); }

bool OvexDB::checkForOthersCommits(bool& bEmptied) {
  bEmptied = false;
  if (!m_pConn) return true;
  const bool inTransaction = m_pConn->transactionOpen();
  if (inTransaction && m_cachesCheckedInTransaction) return true;
  long long version = 0;
  if (!m_pConn->dataVersion(version)) {
    clearCaches();
    bEmptied = true;
    return false;
  }
  if (!m_dataVersionKnown || version != m_dataVersion) {
    clearCaches();
    bEmptied = true;
  }
  m_dataVersion = version;
  m_dataVersionKnown = true;
  m_cachesCheckedInTransaction = inTransaction;
  return true;
}

bool OvexDB::refreshCachesIfOthersCommitted() {
  bool emptied = false;
  if (checkForOthersCommits(emptied)) return true;
  // The backend's reason (a file that is no database, say) comes first.
  appendAfterBackendError(
      "OvexDB::refreshCachesIfOthersCommitted: whether another connection has changed the "
      "database could not be read; the statement did not run.\n");
  return false;
}

bool OvexDB::lockForStatement(bool bToWrite) {
  m_statementLockHeld = false;
  if (!m_pConn || m_pConn->transactionOpen()) return true;
  if (bToWrite ? beginTransaction() : beginReadTransaction()) {
    m_statementLockHeld = true;
    m_commandsBeforeStatementLock = m_pConn->commandsRun();
    return true;
  }
  // Refused without a cause of the backend's: no database is open.
  if (m_pConn->beginRefusal() == nullptr) return true;
  clearCaches();
  // The backend's own error text says why (SQLite's "database is locked").
  appendLocalError(std::string("OvexDB::lockForStatement: the database refused the ") +
                   (bToWrite ? "write lock" : "read transaction") +
                   " the statement takes; the statement did not run.\n");
  return false;
}

bool OvexDB::releaseStatementLock() noexcept {
  if (!m_statementLockHeld) return true;
  m_statementLockHeld = false;
  try {
    if (!m_pConn->transactionOpen() && !m_pConn->transactionEndedByBackend()) return true;
    // Nothing to keep: the caches stay as good as they were. (Committed, a
    // transaction that holds the write lock would count as one that wrote.)
    // A ROLLBACK refused is endStatementTransaction's to try again, or the
    // next statement's.
    if (m_pConn->commandsRun() == m_commandsBeforeStatementLock) {
      m_pConn->abortTransaction();
      m_statementRollbackOwed = rollbackOwed();
      return true;
    }
    if (endTransactionAsClose()) return true;
    m_statementRollbackOwed = rollbackOwed();
    // A rollback that did not go through either is tried again by
    // endStatementTransaction; nothing of it is ever committed.
    appendLocalError(rollbackOwed()
                         ? "OvexDB::releaseStatementLock: what the statement wrote could not be "
                           "committed, and the rollback of it was refused too; none of it is "
                           "stored.\n"
                         : "OvexDB::releaseStatementLock: what the statement wrote could not be "
                           "committed and was rolled back.\n");
  } catch (...) {
    // The failure answers without its words.
  }
  return false;
}

bool OvexDB::endStatementTransaction() noexcept {
  if (!rollbackOwed()) {
    m_statementRollbackOwed = false;
    return true;
  }
  m_statementRollbackOwed = true;
  // A read transaction, or one whose writes are to go, holds nothing to
  // lose: a ROLLBACK that SQLite refused for want of memory is sent again,
  // and mostly goes through.
  try {
    abortTransaction();
  } catch (...) {
  }
  if (rollbackOwed()) return false;
  m_statementRollbackOwed = false;
  return true;
}

bool OvexDB::statementRollbackOwed() {
  if (!rollbackOwed()) m_statementRollbackOwed = false;
  return m_statementRollbackOwed;
}

unsigned long long OvexDB::writesKept() const { return m_pConn ? m_pConn->writesKept() : 0; }

unsigned long long OvexDB::memoryRefusals() const {
  return m_pConn ? m_pConn->memoryRefusals() : 0;
}

bool OvexDB::rollbackOwed() const { return m_pConn && m_pConn->rollbackOwed(); }

const char* OvexDB::beginRefusal() const { return m_pConn ? m_pConn->beginRefusal() : nullptr; }

bool OvexDB::transactionEndedByBackend() {
  if (!m_pConn || !m_pConn->transactionEndedByBackend()) return false;
  clearCaches();
  return true;
}

void OvexDB::appendAfterBackendError(const std::string& text) {
  if (!m_pConn) return;
  const std::string before = m_pConn->getLocalError();
  if (!before.empty() && before.back() != '\n') m_pConn->appendLocalError("\n");
  m_pConn->appendLocalError(text);
}

const std::string& OvexDB::errorMessage() {
  const unsigned long long now = OvexConnection::errorTextChanges();
  if (m_errorMessageMadeAt == now && m_pConn) return m_errorMessage;
  std::string result;
  if (m_pConn) {
    std::string remote;
    m_pConn->errorMessage(remote);
    std::string local = m_local_errormessage + "\n" + m_pConn->getLocalError();
    // A statement that failed for want of the database it was to open
    // leads with why that database could not be opened.
    const std::string& failure = m_pConn->openFailure();
    if (!failure.empty() && local.find(failure) == std::string::npos)
      local = failure + "\n" + local;
    if (!remote.empty() || !local.empty()) {
      const std::string rule = "---------------------\n";
      result = "Remote error message:\n" + remote;
      if (!remote.empty()) result += "\n";
      result += rule + "Local error message:\n" + local;
      if (!local.empty()) result += "\n";
      result += rule;
    }
    // A remote text is the backend's own, and may change unseen.
    if (remote.empty()) m_errorMessageMadeAt = now;
  } else if (!m_local_errormessage.empty()) {
    // A backend without a connection (an absent one) says why in its own
    // text alone.
    const std::string rule = "---------------------\n";
    result = "Remote error message:\n" + rule + "Local error message:\n" + m_local_errormessage +
             "\n\n" + rule;
  }
  m_errorMessage.swap(result);
  return m_errorMessage;
}

bool OvexDB::connectionOk() { return m_pConn ? m_pConn->connectionOk() : false; }

// ---- Identity sequences ------------------------------------------------

bool OvexDB::getNextObjectID_D(int& id) {
  if (!m_pConn) return false;
  int next = 0;
  if (!getNextID(0, next)) return false;
  // Past the largest id_d the sequence has nothing left to give: no object
  // may get an id_d it cannot keep.
  if (next < 1 || next > kMaxObjectIdD) {
    appendLocalError("OvexDB::getNextObjectID_D: the id_d sequence has passed the largest id_d " +
                     intToString(kMaxObjectIdD) + ".\n");
    return false;
  }
  id = next;
  return true;
}

bool OvexDB::getNextTypeID(int& id) {
  if (!m_pConn) return false;
  int next = 0;
  if (!getNextID(1, next)) return false;
  // Past the last value the ids would wrap onto a negative one or an older
  // type's: the sequence has nothing left to give. The caller rolls its
  // unit back, which takes the step of the sequence back with it.
  if (next < 1 || next > kMaxTypeSequenceValue) {
    appendLocalError(
        "OvexDB::getNextTypeID: the id sequence of object types and enumerations has passed "
        "the largest id " +
        intToString(kMaxTypeSequenceValue << 16) + ".\n");
    return false;
  }
  // The low 16 bits carry feature-type codes.
  id = next << 16;
  return true;
}

bool OvexDB::getNextOtherID(int& id) {
  if (!m_pConn) return false;
  return getNextID(2, id);
}

bool OvexDB::setNextObjectID_DIfNotHigher(int) { return false; }

bool OvexDB::getNextID(int, int&) { return false; }

bool OvexDB::createSequenceTables() { return false; }

// ---- Backend vocabulary ----------------------------------------------

std::string OvexDB::getBLOBType() const {
  return m_backend_kind == kMySQL ? "LONGBLOB" : "TEXT";
}

std::string OvexDB::getBinaryAttribute() const {
  return m_backend_kind == kMySQL ? " BINARY " : "";
}

std::string OvexDB::getTableSuffix() const {
  return m_backend_kind == kPostgreSQL ? "\nWITHOUT OIDS" : "";
}

std::string OvexDB::getBackendName() const { return backendKindToString(m_backend_kind); }

eCharsets OvexDB::getDefaultEncoding() { return kCSISO_8859_1; }

bool OvexDB::canUseEncoding(eCharsets) { return true; }

std::string OvexDB::getPlaceholderText() { return std::string(); }

int OvexDB::getMaxFromSetJoins() { return 6; }

std::string OvexDB::escapeStringForSQL(const std::string&) {
  KORPEX_THROW(KorpexException,
               "OvexDB::escapeStringForSQL() should be overridden in descendant class, "
               "and not called directly!");
}

// ---- Transactions for the MQL transaction statements ------------------

bool OvexDB::beginTransaction() {
  if (!m_pConn || !m_pConn->beginTransaction()) return false;
  // Another connection may have committed between the last check and the
  // write lock this transaction took.
  m_cachesCheckedInTransaction = false;
  return true;
}

bool OvexDB::beginReadTransaction() {
  if (!m_pConn || !m_pConn->beginReadTransaction()) return false;
  // Its check takes the read lock, after any commit before it.
  m_cachesCheckedInTransaction = false;
  return true;
}

eTransactionStart OvexDB::beginOrJoinTransaction() {
  if (beginTransaction()) return kTransactionBegun;
  return transactionOpen() ? kTransactionAlreadyOpen : kTransactionNotBegun;
}

// A COMMIT that did not go through may have been rolled back (by SQLite,
// or by the connection after a refusal for memory): the caches may hold
// what the lost writes put there, and refill from the database as after
// ABORT. A transaction left open for another COMMIT refills them alike.
bool OvexDB::commitTransaction() {
  if (!m_pConn) return false;
  if (m_pConn->commitTransaction()) return true;
  clearCaches();
  return false;
}

// The caches may hold what the rolled-back writes put there; they refill
// from the database on the next lookups.
bool OvexDB::abortTransaction() {
  if (!m_pConn) return false;
  const bool aborted = m_pConn->abortTransaction();
  clearCaches();
  return aborted;
}

bool OvexDB::commitRefused() const { return m_pConn && m_pConn->commitRefused(); }

bool OvexDB::endTransactionAsClose() {
  if (!m_pConn) return true;
  if (m_pConn->endTransactionAsClose()) return true;
  clearCaches();
  return false;
}

bool OvexDB::vacuum(bool) { return false; }
