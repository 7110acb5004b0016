// make-content-db: builds the program's content database from the content
// document and the image files, through the engine's MQL like any other
// client: one enciphered database holding one `db` object (its name, edition
// and the whole document) and one `image` object per image (base64 text).
//
//   make-content-db OUTPUT DOCUMENT.json EDITION IMAGE_FILE...
//
// The database is written beside OUTPUT and renamed over it only once every
// statement succeeded, so a failed run never leaves a half-built database
// where the program looks for its content.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base64.h"
#include "content_key.h"
#include "korpex_environment.h"
#include "korpex_exception.h"
#include "mql_literal.h"

namespace {

bool readFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  bytes = buffer.str();
  return !in.bad();
}

std::string baseName(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Loader {
 public:
  Loader()
      : m_env(kOutputConsole, kCSUTF8, "", "", contentKey(), "", kSQLite3) {}

  // Runs one piece of MQL; on failure prints what the engine said (the
  // statement itself is left out: it may be megabytes of document).
  bool run(const std::string& mql, const std::string& what) {
    bool compilerOk = false;
    const bool databaseOk = m_env.executeString(mql, compilerOk, false, false);
    if (databaseOk && compilerOk) return true;
    std::cerr << "make-content-db: " << what << " failed";
    if (!m_env.getCompilerError().empty()) std::cerr << ": " << m_env.getCompilerError();
    if (!m_env.getDBError().empty()) std::cerr << ": " << m_env.getDBError();
    std::cerr << '\n';
    return false;
  }

 private:
  KorpexEnv m_env;
};

bool build(const std::string& path, const std::string& document, const std::string& edition,
           const std::vector<std::string>& imageFiles) {
  Loader loader;
  if (!loader.run("CREATE DATABASE " + mqlStringLiteral(path) + " WITH KEY " +
                      mqlStringLiteral(contentKey()) + " GO",
                  "creating the database"))
    return false;
  if (!loader.run("USE DATABASE " + mqlStringLiteral(path) + " WITH KEY " +
                      mqlStringLiteral(contentKey()) + " GO",
                  "opening the database"))
    return false;
  if (!loader.run("CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS "
                  "[db dbname : STRING; editionname : STRING; json : STRING;] GO "
                  "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS "
                  "[image imagename : STRING; imagedata : STRING;] GO",
                  "creating the object types"))
    return false;
  if (!loader.run("BEGIN TRANSACTION GO", "beginning the transaction")) return false;
  if (!loader.run("CREATE OBJECT FROM MONADS = { 1 } [db dbname := \"latin\"; editionname := " +
                      mqlStringLiteral(edition) + "; json := " + mqlStringLiteral(document) +
                      ";] GO",
                  "storing the content document"))
    return false;
  int monad = 2;
  for (const std::string& file : imageFiles) {
    std::string bytes;
    if (!readFile(file, bytes)) {
      std::cerr << "make-content-db: cannot read " << file << '\n';
      return false;
    }
    const std::string data =
        base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<std::int32_t>(bytes.size()));
    if (!loader.run("CREATE OBJECT FROM MONADS = { " + std::to_string(monad++) +
                        " } [image imagename := " + mqlStringLiteral(baseName(file)) +
                        "; imagedata := " + mqlStringLiteral(data) + ";] GO",
                    "storing " + baseName(file)))
      return false;
  }
  return loader.run("COMMIT TRANSACTION GO", "committing");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: make-content-db OUTPUT DOCUMENT.json EDITION [IMAGE_FILE...]\n";
    return 2;
  }
  const std::string output = argv[1];
  std::string document;
  if (!readFile(argv[2], document)) {
    std::cerr << "make-content-db: cannot read " << argv[2] << '\n';
    return 1;
  }
  const std::vector<std::string> images(argv + 4, argv + argc);
  const std::string building = output + ".building";
  std::remove(building.c_str());
  bool ok = false;
  try {
    ok = build(building, document, argv[3], images);
  } catch (const KorpexException& e) {
    std::cerr << "make-content-db: " << e.what() << '\n';
  }
  if (!ok || std::rename(building.c_str(), output.c_str()) != 0) {
    std::remove(building.c_str());
    if (ok) std::cerr << "make-content-db: cannot write " << output << '\n';
    return 1;
  }
  return 0;
}
