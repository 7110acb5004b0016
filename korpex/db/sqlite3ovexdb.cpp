// The SQLite backend: construction and the database life cycle on files.
#include "sqlite3ovexdb.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sqlite3conn.h"

namespace {

const char kSynchronousOff[] = "PRAGMA synchronous = OFF";

// What a file must begin with before DROP DATABASE may remove it.
const char kSQLiteHeader[] = "SQLite format 3";  // followed by a zero byte
// The magic that begins a hot rollback journal.
const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// Reads up to `count` leading bytes of a regular file; false for anything
// else (a directory, a device) or when it cannot be read.
bool readLeadingBytes(const std::string& path, std::size_t count, std::string& bytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(count, '\0');
  in.read(&bytes[0], static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

// An SQLite database file: its header says so. An empty file is what SQLite
// itself takes for an empty database, and holds nothing to lose.
bool isSQLiteDatabaseFile(const std::string& path) {
  std::string head;
  if (!readLeadingBytes(path, sizeof kSQLiteHeader, head)) return false;
  if (head.empty()) return true;
  return head == std::string(kSQLiteHeader, sizeof kSQLiteHeader);
}

// A rollback journal: empty (truncated), hot (its magic), or with the header
// zeroed as SQLite leaves a persistent journal after a commit.
bool isSQLiteJournalFile(const std::string& path) {
  std::string head;
  if (!readLeadingBytes(path, sizeof kJournalMagic, head)) return false;
  if (head.empty()) return true;
  if (head == std::string(sizeof kJournalMagic, '\0')) return true;
  return head == std::string(reinterpret_cast<const char*>(kJournalMagic),
                             sizeof kJournalMagic);
}

}  // namespace

SQLite3OvexDB::SQLite3OvexDB(const std::string& db_name, const std::string& key,
                             eOpenMode mode)
    : OvexDB(kSQLite3) {
  m_max_identifier_length = 1024;
  bool opened = false;
  m_pConn.reset(new SQLite3OvexConnection(db_name, key, opened, mode));
  // The connection has opened the file already; our own switch sets the
  // synchronous mode, clears the caches and reads the schema version. When
  // the connection stands on the very file and key asked for, closing and
  // opening it once more would change nothing, so only the rest is done. A
  // failure stays in the error texts.
  if (opened && !db_name.empty()) {
    finishUseDatabase(db_name, key, false);
  } else {
    useDatabase(db_name, key, false);
  }
}

SQLite3OvexDB::~SQLite3OvexDB() {}

SQLite3OvexConnection* SQLite3OvexDB::sqliteConnection() {
  // Only this class's constructor sets the connection, always to this type.
  return static_cast<SQLite3OvexConnection*>(m_pConn.get());
}

bool SQLite3OvexDB::useDatabase(const std::string& db_name, const std::string& key,
                                bool bIsCreating) {
  if (!m_pConn) return false;
  // Data versions of the handle about to close say nothing of the next one.
  m_dataVersionKnown = false;
  if (!m_pConn->useDatabase(db_name, key, bIsCreating)) {
    appendLocalError(
        "SQLite3OvexDB::useDatabase: Either an error or occurred, or database does not exist.  "
        "If the latter, use CREATE DATABASE first.\n");
    return false;
  }
  return finishUseDatabase(db_name, key, bIsCreating);
}

bool SQLite3OvexDB::finishUseDatabase(const std::string& db_name, const std::string& key,
                                      bool bIsCreating) {
  static const char* const kMethod = "SQLite3OvexDB::useDatabase";
  if (compareNoCase(db_name, kOvexNoDatabaseName) != 0) {
    if (!m_pConn->execCommand(kSynchronousOff)) return queryFailed(kMethod, kSynchronousOff);
  }
  if (!OvexDB::useDatabase(db_name, key, bIsCreating)) return false;
  return m_pConn->connectionOk();
}

bool SQLite3OvexDB::useDatabase(const std::string& db_name, const std::string& key) {
  return useDatabase(db_name, key, false);
}

bool SQLite3OvexDB::createDatabase(const std::string& db_name, eCharsets charset,
                                   const std::string& key) {
  static const char* const kMethod = "SQLite3OvexDB::createDatabase";
  if (!canUseEncoding(charset)) {
    appendLocalError(std::string(kMethod) + ": Cannot use this charset with this backend.\n");
    return false;
  }
  if (!useDatabase(db_name, key, true)) return false;
  bool initialized = false;
  if (!databaseIsInitialized(initialized)) return false;
  if (initialized) {
    appendLocalError(std::string(kMethod) + ": Database was initialized already\n");
    return false;
  }
  return OvexDB::initializeDatabase(db_name, key);
}

bool SQLite3OvexDB::dropDatabase(const std::string& db_name) {
  static const char* const kMethod = "SQLite3OvexDB::dropDatabase";
  if (!m_pConn) return false;
  if (!fileExists(db_name)) {
    appendLocalError(std::string(kMethod) + ": database name did not exist.\n");
    appendLocalError("Could not switch database context to '" + db_name + "'\n");
    return false;
  }
  // A database name is a path: never remove a file that is not a database.
  if (!isSQLiteDatabaseFile(db_name)) {
    appendLocalError(std::string(kMethod) + ": '" + db_name +
                     "' is not an SQLite database; it was left untouched.\n");
    return false;
  }
  if (!useDatabase(kOvexNoDatabaseName, "", false)) {
    appendStepFailed(kMethod, "useDatabase 'ovex'");
    return false;
  }
  if (std::remove(db_name.c_str()) != 0) {
    appendLocalError("Could not remove file '" + db_name + "'.");
    return false;
  }
  const std::string journal = db_name + "-journal";
  if (fileExists(journal) && isSQLiteJournalFile(journal)) std::remove(journal.c_str());
  return true;
}

void SQLite3OvexDB::databaseNameIsValid(const std::string&, bool& valid) { valid = true; }

bool SQLite3OvexDB::vacuum(bool bAnalyze) {
  if (!m_pConn) return false;
  return sqliteConnection()->vacuum(bAnalyze);
}

eCharsets SQLite3OvexDB::getDefaultEncoding() { return kCSUTF8; }

bool SQLite3OvexDB::canUseEncoding(eCharsets charset) { return charset == kCSUTF8; }

std::string SQLite3OvexDB::getPlaceholderText() { return std::string(); }

std::string SQLite3OvexDB::escapeStringForSQL(const std::string& text) {
  std::string result;
  result.reserve(text.size() + 2);
  result += '\'';
  for (char c : text) {
    if (c == '\'') result += '\'';
    result += c;
  }
  result += '\'';
  return result;
}

// Feature reads map stored string-set ids through the cache, never by join.
int SQLite3OvexDB::getMaxFromSetJoins() { return 0; }
