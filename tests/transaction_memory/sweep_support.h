// What the sweeps of this program share: a sink that writes without
// allocating, the answers a run gave (printed and through the results API),
// a database file as a new connection reads it, the catalogue and string-set
// checks, and the fixture that makes the database the runs start from.
#ifndef TRANSACTION_MEMORY_SWEEP_SUPPORT_H
#define TRANSACTION_MEMORY_SWEEP_SUPPORT_H

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "db_test_util.h"
#include "korpex_environment.h"
#include "mql_result_callback.h"
#include "refusing_allocator.h"
#include "sqlite3_codec.h"
#include "table.h"

// Keeps what is written in room made beforehand, so that writing takes no
// allocation of its own.
class Sink : public std::streambuf {
 public:
  Sink() { m_text.reserve(1 << 20); }
  const std::string& text() const { return m_text; }
  // Keeps the room, so that runs after the first make none.
  void clear() { m_text.clear(); }

 protected:
  int overflow(int c) override {
    if (c != traits_type::eof()) m_text.push_back(static_cast<char>(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    m_text.append(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::string m_text;
};

inline const char kObject1[] = "CREATE OBJECT FROM MONADS = { 1 } [word] GO\n";
inline const char kObject2[] = "CREATE OBJECT FROM MONADS = { 2 } [word] GO\n";

// The answer of a statement's one-cell table, or "" for none (a statement
// that failed may have begun a row and written no cell into it).
inline std::string cell(Table* pTable) {
  if (pTable == nullptr || pTable->size() != 1) return "";
  const TableRow& row = pTable->iterator().current();
  return row.empty() ? "" : row.front();
}

// The success flags of the statements' statuses, in the order written;
// `mark` is what a status reads before true or false in the output kind.
inline std::vector<bool> statuses(const std::string& printed,
                           const std::string& mark = "<status success=\"") {
  std::vector<bool> flags;
  for (std::size_t at = printed.find(mark); at != std::string::npos;
       at = printed.find(mark, at + 1)) {
    flags.push_back(printed.compare(at + mark.size(), 4, "true") == 0);
  }
  return flags;
}

// Runs the text on the engine, printing its answers, with its n-th
// allocation refused (and those after it, as the flags set beforehand say);
// then nothing more is. Whether the run answered success. A std::bad_alloc
// that leaves the run fails the test.
inline bool executeRefusing(KorpexEnv& engine, const std::string& text, long n,
                            MQLResultCallback* pCallback = nullptr) {
  bool compiler = true;
  bool answered = false;
  refusal::g_failed = false;
  refusal::g_failAt = n;
  try {
    answered = engine.executeString(text, compiler, true, false, pCallback);
  } catch (const std::bad_alloc&) {
    refusal::disarm();
    ADD_FAILURE() << "std::bad_alloc left the run failing allocation " << n;
  }
  refusal::disarm();
  return answered;
}

// What each statement of a run answered through the results API once it had
// run (its table's one cell), failed statements included: the printed
// output carries no table for those. The pipeline resets the callback as
// each statement begins.
class Answers : public MQLResultCallback {
 public:
  void listenTo(KorpexEnv* pEngine) { m_pEngine = pEngine; }
  int begun() const { return m_begun; }
  const std::vector<std::string>& answers() const { return m_answers; }
  const std::vector<std::size_t>& rows() const { return m_rows; }
  // Each statement's database error text.
  const std::vector<std::string>& errors() const { return m_errors; }

  bool startSheaf(bool&) override { return true; }
  void endSheaf(bool) override {}
  bool nextStraws(ListOfStraws*) override { return true; }
  bool resultStillToPrint() override {
    const refusal::Uncounted uncounted;
    m_answers.resize(static_cast<std::size_t>(m_begun));
    m_answers.back() = cell(m_pEngine->getTable());
    m_rows.resize(static_cast<std::size_t>(m_begun));
    m_rows.back() = m_pEngine->getTable() != nullptr ? m_pEngine->getTable()->size() : 0;
    m_errors.resize(static_cast<std::size_t>(m_begun));
    m_errors.back() = m_pEngine->getDBError();
    return true;
  }
  void reset() override { ++m_begun; }

 private:
  KorpexEnv* m_pEngine = nullptr;
  int m_begun = 0;
  std::vector<std::string> m_answers;
  std::vector<std::size_t> m_rows;
  std::vector<std::string> m_errors;
};

// A database file as a new connection reads it (a journal left behind is
// played back first).
class StoredFile {
 public:
  // An enciphered file is read under its key.
  explicit StoredFile(const std::string& path, const std::string& key = "") {
    sqlite3_open_encrypted_v2(path.c_str(), key.data(), static_cast<int>(key.size()), &m_db,
                              SQLITE_OPEN_READWRITE);
  }
  ~StoredFile() { sqlite3_close(m_db); }
  StoredFile(const StoredFile&) = delete;
  StoredFile& operator=(const StoredFile&) = delete;

  // The rows of each statement of the SQL, a line each with '|' between
  // the columns; where the SQL fails, SQLite's message.
  std::string rows(const std::string& sql) const {
    std::string text;
    const char* next = sql.c_str();
    while (*next != '\0') {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(m_db, next, -1, &stmt, &next) != SQLITE_OK) {
        return text + "error: " + sqlite3_errmsg(m_db) + "\n";
      }
      if (stmt == nullptr) continue;
      int rc = SQLITE_ROW;
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
          const unsigned char* value = sqlite3_column_text(stmt, c);
          text += c > 0 ? "|" : "";
          text += value != nullptr ? reinterpret_cast<const char*>(value) : "NULL";
        }
        text += "\n";
      }
      if (rc != SQLITE_DONE) text += std::string("error: ") + sqlite3_errmsg(m_db) + "\n";
      sqlite3_finalize(stmt);
    }
    return text;
  }

  // All that the file holds: its schema, and every table's rows in an
  // order of their own.
  std::string everything() const {
    std::string text = rows("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    std::istringstream tables(rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY 1"));
    for (std::string table; std::getline(tables, table);) {
      std::istringstream lines(rows("SELECT * FROM \"" + table + "\""));
      std::vector<std::string> sorted;
      for (std::string line; std::getline(lines, line);) sorted.push_back(line);
      std::sort(sorted.begin(), sorted.end());
      text += table + ":\n";
      for (const std::string& line : sorted) text += line + "\n";
    }
    return text;
  }

 private:
  sqlite3* m_db = nullptr;
};

// The catalogue describes the stored objects: each lies within min_m..max_m
// and within its type's largest object length, the id_d sequence is past its
// id_d, and GET AGGREGATE FEATURES COUNT(*) on a fresh engine counts every
// row of its type.
inline void expectCatalogueDescribesObjects(const std::string& path, const std::string& key,
                                     const std::string& where) {
  std::vector<std::pair<std::string, std::string>> rowsOfType;
  {
    const StoredFile file(path, key);
    std::istringstream types(
        file.rows("SELECT object_type_name, largest_object_length FROM object_types ORDER BY 1"));
    for (std::string line; std::getline(types, line);) {
      const std::string type = line.substr(0, line.find('|'));
      const std::string length = line.substr(line.find('|') + 1);
      const std::string table = type + "_objects";
      // A type without its table is the business of the statement's own rule.
      if (file.rows("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '" + table + "'")
              .empty()) {
        continue;
      }
      const std::string last =
          file.rows("SELECT 1 FROM pragma_table_info('" + table + "') WHERE name = 'last_monad'")
                  .empty()
              ? "first_monad"
              : "last_monad";
      EXPECT_EQ(file.rows("SELECT object_id_d, first_monad, " + last + " FROM " + table +
                          " WHERE first_monad < (SELECT min_m FROM min_m) OR " + last +
                          " > (SELECT max_m FROM max_m) OR " + last + " - first_monad + 1 > " +
                          length),
                "")
          << "[" << type << "] objects (id_d|first|last) outside min_m "
          << file.rows("SELECT min_m FROM min_m") << "max_m " << file.rows("SELECT max_m FROM max_m")
          << "or longer than the largest object length " << length << "\n"
          << where;
      EXPECT_EQ(file.rows("SELECT object_id_d FROM " + table +
                          " WHERE object_id_d > (SELECT sequence_value FROM sequence_0)"),
                "")
          << "[" << type << "] id_ds not handed out by the id_d sequence, which stands at "
          << file.rows("SELECT sequence_value FROM sequence_0") << where;
      rowsOfType.emplace_back(type, file.rows("SELECT COUNT(*) FROM " + table));
    }
  }
  std::ostringstream out;
  KorpexEnv engine(&out, kOutputConsole, kCSUTF8, "", "", key, path, kSQLite3);
  for (const auto& [type, rows] : rowsOfType) {
    bool compiler = true;
    const bool ran = engine.executeString(
        "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [" + type + "] GO", compiler, false, false);
    EXPECT_EQ(cell(engine.getTable()) + "\n", rows)
        << "GET AGGREGATE FEATURES COUNT(*) FROM OBJECTS [" << type << "] against the rows of "
        << type << "_objects" << (ran ? "" : ", failing: " + engine.getDBError()) << "\n"
        << where;
  }
}

// Every string in the set table of a FROM SET feature is held by a stored
// object or was in the set before the run: a write that was not kept took
// the strings it added with it.
inline void expectEveryStringHeld(const std::string& path, const std::string& pristine,
                           const std::string& key, const std::string& where) {
  const StoredFile file(path, key);
  // Most files have no set table: one read tells.
  if (file.rows("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name LIKE '%\\_set' "
                "ESCAPE '\\'")
          .empty()) {
    return;
  }
  std::istringstream types(file.rows("SELECT object_type_name FROM object_types ORDER BY 1"));
  for (std::string type; std::getline(types, type);) {
    std::istringstream columns(
        file.rows("SELECT name FROM pragma_table_info('" + type + "_objects')"));
    for (std::string column; std::getline(columns, column);) {
      const std::string set = type + "_" + column + "_set";
      const std::string exists =
          "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '" + set + "'";
      if (file.rows(exists).empty()) continue;
      std::istringstream unheld(file.rows("SELECT string_value FROM " + set +
                                          " WHERE id_d NOT IN (SELECT " + column + " FROM " +
                                          type + "_objects)"));
      for (std::string text; std::getline(unheld, text);) {
        const StoredFile before(pristine, key);
        const std::string earlier =
            before.rows(exists).empty() ? "" : before.rows("SELECT string_value FROM " + set);
        EXPECT_NE(("\n" + earlier).find("\n" + text + "\n"), std::string::npos)
            << "[" << type << "] " << set << " holds '" << text
            << "', which no stored object holds and the set did not hold before\n"
            << where;
      }
    }
  }
}

// A database with the object type word (and what a test adds) and no
// object, copied afresh for every engine.
class TransactionMemory : public ::testing::Test {
 protected:
  // MQL run after the object type word is made.
  virtual std::string setup() const { return ""; }
  // The database's key; none for a plain file.
  virtual std::string key() const { return ""; }

  void SetUp() override {
    ASSERT_EQ(refusal::sqliteConfigured(), SQLITE_OK);
    bool compiler = true;
    std::ostringstream out;
    const std::string withKey = key().empty() ? "" : " WITH KEY '" + key() + "'";
    KorpexEnv maker(&out, kOutputConsole, kCSUTF8, "", "", key(), "", kSQLite3);
    ASSERT_TRUE(maker.executeString("CREATE DATABASE '" + m_pristine + "'" + withKey +
                                        " GO USE DATABASE '" + m_pristine + "'" + withKey +
                                        " GO CREATE OBJECT TYPE [word] GO " + setup(),
                                    compiler, false, false) &&
                compiler)
        << maker.getDBError() << maker.getCompilerError();
  }

  // A fresh copy of the database, then an engine on it.
  std::unique_ptr<KorpexEnv> freshEngine(std::ostream& out, eOutputKind kind = kOutputXML) {
    std::filesystem::remove(m_path + "-journal");
    std::filesystem::copy_file(m_pristine, m_path,
                               std::filesystem::copy_options::overwrite_existing);
    return std::unique_ptr<KorpexEnv>(
        new KorpexEnv(&out, kind, kCSUTF8, "", "", key(), m_path, kSQLite3));
  }

  // The monads of the stored objects, as a new connection reads them once
  // the engine is gone (a journal left behind is played back first).
  std::string stored() {
    std::string monads;
    std::istringstream rows(
        StoredFile(m_path, key()).rows("SELECT first_monad FROM word_objects ORDER BY 1"));
    for (std::string row; std::getline(rows, row);) monads += row + " ";
    return monads;
  }

  dbtest::TempDir m_dir;
  const std::string m_pristine = m_dir.file("pristine");
  const std::string m_path = m_dir.file("db");
};

#endif  // TRANSACTION_MEMORY_SWEEP_SUPPORT_H
