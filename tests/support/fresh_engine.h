// An engine (KorpexEnv) on a fresh database in a private temporary folder,
// writing its results into a string.
#ifndef FRESH_ENGINE_H
#define FRESH_ENGINE_H

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "db_test_util.h"
#include "korpex_environment.h"

namespace dbtest {

class FreshEngine {
 public:
  explicit FreshEngine(eOutputKind kind = kOutputConsole, const std::string& key = "")
      : m_path(m_dir.file("db")) {
    {
      KorpexEnv maker(&m_out, kOutputConsole, kCSUTF8, "", "", "", "", kSQLite3);
      bool compiler = false;
      const std::string with_key = key.empty() ? "" : " WITH KEY '" + key + "'";
      EXPECT_TRUE(maker.executeString("CREATE DATABASE '" + m_path + "'" + with_key + " GO",
                                      compiler, false, false))
          << maker.getDBError();
    }
    m_engine.reset(new KorpexEnv(&m_out, kind, kCSUTF8, "", "", key, m_path, kSQLite3));
  }

  KorpexEnv& engine() { return *m_engine; }
  KorpexEnv* operator->() { return m_engine.get(); }
  const std::string& path() const { return m_path; }
  const TempDir& dir() const { return m_dir; }

  // Runs the text; the database flag is returned, the compiler flag is
  // stored in `compiler`.
  bool run(const std::string& text, bool print = true) {
    compiler = true;
    return m_engine->executeString(text, compiler, print, false);
  }
  // What the engine wrote since the last call.
  std::string written() {
    std::string text = m_out.str();
    m_out.str("");
    return text;
  }
  std::string client(const std::string& sql) { return sqliteClient(m_path, sql); }

  bool compiler = true;

 private:
  TempDir m_dir;
  std::string m_path;
  std::ostringstream m_out;
  std::unique_ptr<KorpexEnv> m_engine;
};

}  // namespace dbtest

#endif  // FRESH_ENGINE_H
