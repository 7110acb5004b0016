// A fresh engine database in a private temporary folder, for tests of the
// database object, whose connection can record the SQL it is given.
#ifndef FRESH_DATABASE_H
#define FRESH_DATABASE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db_test_util.h"
#include "recording_connection.h"
#include "sqlite3ovexdb.h"

namespace dbtest {

// The SQLite backend whose connection can be wrapped by a recorder.
using RecordingSQLiteDB = RecordingDB<SQLite3OvexDB>;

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
