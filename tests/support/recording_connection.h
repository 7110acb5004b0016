// A connection that wraps a real one, passes every call on and keeps the
// text of every query and command, so that tests can check the SQL a
// database object sends, byte for byte, while the real database answers.
//
// RecordingDB<Backend> installs it around the backend's own connection for
// the span of one RecordingDB::Recording; outside that span the backend works
// with its connection as usual (a backend may rely on its connection's own
// class there).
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

  bool connectionOk() override { return m_inner->connectionOk(); }
  bool execSelect(const std::string& query) override {
    selects.push_back(query);
    return m_inner->execSelect(query);
  }
  bool execCommand(const std::string& command) override {
    commands.push_back(command);
    return m_inner->execCommand(command);
  }
  bool errorMessage(std::string& out) override { return m_inner->errorMessage(out); }
  bool beginTransaction() override { return m_inner->beginTransaction(); }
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
  bool useDatabase(const std::string& database_name, const std::string& key,
                   bool bIsCreating) override {
    return m_inner->useDatabase(database_name, key, bIsCreating);
  }

  // The queries whose text begins with the prefix, in order.
  std::vector<std::string> selectsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& s : selects) {
      if (s.compare(0, prefix.size(), prefix) == 0) found.push_back(s);
    }
    return found;
  }

  std::vector<std::string> selects;
  std::vector<std::string> commands;

 private:
  std::unique_ptr<OvexConnection> m_inner;
};

// A database object of the given backend whose connection can be wrapped by
// a RecordingConnection for a while.
template <class Backend>
class RecordingDB : public Backend {
 public:
  using Backend::Backend;

  // Wraps the connection while it lives.
  class Recording {
   public:
    explicit Recording(RecordingDB& db) : m_db(db) {
      m_conn = new RecordingConnection(std::move(db.m_pConn));
      db.m_pConn.reset(m_conn);
    }
    ~Recording() {
      std::unique_ptr<OvexConnection> inner = m_conn->release();
      m_db.m_pConn = std::move(inner);
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    RecordingConnection& connection() { return *m_conn; }

   private:
    RecordingDB& m_db;
    RecordingConnection* m_conn;
  };
};

#endif  // RECORDING_CONNECTION_H
