// A fresh engine database in a private temporary folder, for tests of the
// database object; and a connection that records the SQL it is given, to
// show when an answer came from a cache instead of the database.
#ifndef FRESH_DATABASE_H
#define FRESH_DATABASE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db_test_util.h"
#include "ovex_connection.h"
#include "sqlite3ovexdb.h"

namespace dbtest {

// Forwards every operation to the real connection and keeps the text of each
// query and command.
class RecordingConnection : public OvexConnection {
 public:
  explicit RecordingConnection(std::unique_ptr<OvexConnection> inner)
      : m_inner(std::move(inner)) {}

  std::unique_ptr<OvexConnection> release() { return std::move(m_inner); }
  const std::vector<std::string>& statements() const { return m_statements; }
  void clear() { m_statements.clear(); }

  bool connectionOk() override { return m_inner->connectionOk(); }
  bool execSelect(const std::string& query) override {
    m_statements.push_back(query);
    return m_inner->execSelect(query);
  }
  bool execCommand(const std::string& command) override {
    m_statements.push_back(command);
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
  bool useDatabase(const std::string& name, const std::string& key, bool creating) override {
    return m_inner->useDatabase(name, key, creating);
  }

 private:
  std::unique_ptr<OvexConnection> m_inner;
  std::vector<std::string> m_statements;
};

// The SQLite backend with a switch to put a RecordingConnection in front of
// its own. Only plain catalogue reads and writes may run while recording:
// the backend's own SQLite-only calls expect their connection underneath.
class RecordingSQLiteDB : public SQLite3OvexDB {
 public:
  using SQLite3OvexDB::SQLite3OvexDB;
  ~RecordingSQLiteDB() override { stopRecording(); }

  RecordingConnection& startRecording() {
    if (m_pRecorder == nullptr) {
      m_pRecorder = new RecordingConnection(std::move(m_pConn));
      m_pConn.reset(m_pRecorder);
    }
    m_pRecorder->clear();
    return *m_pRecorder;
  }
  void stopRecording() {
    if (m_pRecorder == nullptr) return;
    std::unique_ptr<OvexConnection> inner = m_pRecorder->release();
    m_pConn = std::move(inner);
    m_pRecorder = nullptr;
  }

 private:
  RecordingConnection* m_pRecorder = nullptr;
};

// A database created and initialised by the engine in a temporary folder.
class FreshDatabase {
 public:
  FreshDatabase() : m_path(m_dir.file("test.db")) {
    m_db.reset(new RecordingSQLiteDB("ovex", ""));
    EXPECT_TRUE(m_db->createDatabase(m_path, kCSUTF8, "")) << m_db->errorMessage();
  }

  RecordingSQLiteDB& db() { return *m_db; }
  RecordingSQLiteDB* operator->() { return m_db.get(); }
  const std::string& path() const { return m_path; }

  // The plain sqlite3 client on the database file.
  std::string client(const std::string& sql) { return sqliteClient(m_path, sql); }

  // A second database object on the same file, with empty caches.
  std::unique_ptr<RecordingSQLiteDB> reopen() {
    return std::unique_ptr<RecordingSQLiteDB>(new RecordingSQLiteDB(m_path, ""));
  }

 private:
  TempDir m_dir;
  std::string m_path;
  std::unique_ptr<RecordingSQLiteDB> m_db;
};

}  // namespace dbtest

#endif  // FRESH_DATABASE_H
