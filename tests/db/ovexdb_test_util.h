// Small helpers for the database tests: a scratch directory that removes
// itself, and the plain sqlite3 client run on a file we made.
#ifndef OVEXDB_TEST_UTIL_H
#define OVEXDB_TEST_UTIL_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ovexdb_test {

class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/ovexdb_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    m_path = made ? made : "";
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string file(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Runs `sqlite3 -batch <db> <sql>` and gives what it printed on standard
// output. The SQL goes through a file so that no shell quoting is needed.
inline std::string runSqliteClient(const std::string& db_path, const std::string& sql) {
  const std::string script = db_path + ".client.sql";
  {
    std::ofstream out(script, std::ios::binary);
    out << sql;
  }
  const std::string cmd = "sqlite3 -batch '" + db_path + "' < '" + script + "' 2>&1";
  std::string result;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) result.append(buffer, n);
    pclose(p);
  }
  std::remove(script.c_str());
  return result;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace ovexdb_test

#endif  // OVEXDB_TEST_UTIL_H
