// Output compared with files under expected/, and checked by outside tools.
//
// To regenerate the expected files after a deliberate change, run the tests
// with KORPEX_WRITE_EXPECTED=1, then read `git diff tests/results/expected`.
#ifndef TESTS_RESULTS_EXPECTED_FILES_H
#define TESTS_RESULTS_EXPECTED_FILES_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ovex_output.h"
#include "results_fixture.h"

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Compares with the expected file (or rewrites it on request).
inline void expectLikeFile(const std::string& name, const std::string& actual) {
  const std::string path = std::string(TEST_SOURCE_DIR) + "/expected/" + name;
  if (std::getenv("KORPEX_WRITE_EXPECTED") != nullptr) {
    writeFile(path, actual);
    return;
  }
  EXPECT_EQ(readFile(path), actual) << "differs from " << path;
}

// Runs a shell command over a temporary file holding `text`; its exit status
// and standard output.
inline int runOn(const std::string& text, const std::string& command, std::string& output) {
  char path[] = "/tmp/korpex_results_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return -1;
  close(fd);
  writeFile(path, text);
  const std::string cmd = command + " " + path + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  output.clear();
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  std::remove(path);
  return status;
}

// A whole document: the declaration, the document type with the engine's
// declarations, and the element.
template <class F>
std::string xmlDocument(eOutputKind kind, const std::string& root, F writeDTDAndBody) {
  return written(kind, [&](OvexOutput* out) {
    out->printXMLDecl();
    out->startDTD(root);
    writeDTDAndBody(out);
  });
}

#endif  // TESTS_RESULTS_EXPECTED_FILES_H
