// A connection that wraps a real one, passes every call on and keeps the
// text of every query and command, so that tests can check the SQL a
// database object sends, byte for byte, or see that an answer came from a
// cache instead of the database, while the real database answers.
//
// RecordingDB<Backend> installs it around the backend's own connection
// between startRecording() and stopRecording(), or for the span of one
// RecordingDB::Recording; outside that span the backend works with its
// connection as usual (a backend may rely on its connection's own class
// there, so only plain catalogue and object SQL may run while recording).
#ifndef RECORDING_CONNECTION_H
#define RECORDING_CONNECTION_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovex_connection.h"

class RecordingConnection : public OvexConnection {
 public:
  explicit RecordingConnection(std::unique_ptr<OvexConnection> inner)
      : m_inner(std::move(inner)) {}

  std::unique_ptr<OvexConnection> release() { return std::move(m_inner); }

  // Every query and command, in the order sent.
  const std::vector<std::string>& statements() const { return m_statements; }
  const std::vector<std::string>& selects() const { return m_selects; }
  const std::vector<std::string>& commands() const { return m_commands; }

  // The queries whose text begins with the prefix, in order.
  std::vector<std::string> selectsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& s : m_selects) {
      if (s.compare(0, prefix.size(), prefix) == 0) found.push_back(s);
    }
    return found;
  }

  void clear() {
    m_statements.clear();
    m_selects.clear();
    m_commands.clear();
  }

  bool connectionOk() override { return m_inner->connectionOk(); }
  bool execSelect(const std::string& query) override {
    m_statements.push_back(query);
    m_selects.push_back(query);
    return m_inner->execSelect(query);
  }
  bool execCommand(const std::string& command) override {
    m_statements.push_back(command);
    m_commands.push_back(command);
    return m_inner->execCommand(command);
  }
  bool errorMessage(std::string& out) override { return m_inner->errorMessage(out); }
  bool beginTransaction() override { return m_inner->beginTransaction(); }
  const char* beginRefusal() override { return m_inner->beginRefusal(); }
  // Passed on unrecorded: a unit's savepoints are the connection's own
  // bracketing, like BEGIN and COMMIT, not the SQL under test.
  bool beginSavepoint() noexcept override { return m_inner->beginSavepoint(); }
  bool releaseSavepoint() noexcept override { return m_inner->releaseSavepoint(); }
  void rollBackToSavepoint() noexcept override { m_inner->rollBackToSavepoint(); }
  bool commitTransaction() override { return m_inner->commitTransaction(); }
  bool abortTransaction() override { return m_inner->abortTransaction(); }
  int getNoOfFields() override { return m_inner->getNoOfFields(); }
  bool getNextTuple(bool& bMoreRows) override { return m_inner->getNextTuple(bMoreRows); }
  bool hasRow() override { return m_inner->hasRow(); }
  bool accessTuple(int column, bool& out) override { return m_inner->accessTuple(column, out); }
  bool accessTuple(int column, int& out) override { return m_inner->accessTuple(column, out); }
  bool accessTuple(int column, std::string& out) override {
    return m_inner->accessTuple(column, out);
  }
  void finalize() override { m_inner->finalize(); }
  // Recorded as it is compiled; its runs go to the real connection.
  std::unique_ptr<OvexBoundQuery> prepareBoundQuery(const std::string& query) override {
    m_statements.push_back(query);
    m_selects.push_back(query);
    return m_inner->prepareBoundQuery(query);
  }
  bool useDatabase(const std::string& database_name, const std::string& key,
                   bool bIsCreating) override {
    return m_inner->useDatabase(database_name, key, bIsCreating);
  }
  bool transactionOpen() override { return m_inner->transactionOpen(); }
  bool transactionEndedByBackend() override { return m_inner->transactionEndedByBackend(); }
  bool rollbackOwed() override { return m_inner->rollbackOwed(); }

 private:
  std::unique_ptr<OvexConnection> m_inner;
  std::vector<std::string> m_statements;
  std::vector<std::string> m_selects;
  std::vector<std::string> m_commands;
};

// A database object of the given backend whose connection can be wrapped by
// a RecordingConnection for a while.
template <class Backend>
class RecordingDB : public Backend {
 public:
  using Backend::Backend;
  ~RecordingDB() override { stopRecording(); }

  // Wraps the connection (once) and starts an empty record.
  RecordingConnection& startRecording() {
    if (m_pRecorder == nullptr) {
      m_pRecorder = new RecordingConnection(std::move(this->m_pConn));
      this->m_pConn.reset(m_pRecorder);
    }
    m_pRecorder->clear();
    return *m_pRecorder;
  }
  // Gives the backend its own connection back.
  void stopRecording() {
    if (m_pRecorder == nullptr) return;
    std::unique_ptr<OvexConnection> inner = m_pRecorder->release();
    this->m_pConn = std::move(inner);
    m_pRecorder = nullptr;
  }

  // Records while it lives.
  class Recording {
   public:
    explicit Recording(RecordingDB& db) : m_db(db), m_conn(db.startRecording()) {}
    ~Recording() { m_db.stopRecording(); }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    RecordingConnection& connection() { return m_conn; }

   private:
    RecordingDB& m_db;
    RecordingConnection& m_conn;
  };

 private:
  RecordingConnection* m_pRecorder = nullptr;
};

#endif  // RECORDING_CONNECTION_H
