// A parse cut by memory frees everything it made: the tokens, the values on
// the parser's stack, and the values of the rule it was reducing when the
// allocation was refused, whatever that rule had made of them by then. Every
// statement of the project's MQL scripts is parsed with its n-th allocation
// refused, for n = 1, 2, ... until the parse runs through; afterwards no
// block is left that the parse took (a value freed twice stops the program
// under the address sanitizer).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "arena.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_gq_scanner.h"
#include "mql_parser.h"
#include "mql_scanner.h"
#include "refusing_allocator.h"

namespace {

using namespace refusal;

// The statements of every MQL script under tests/, each ending in " GO".
std::vector<std::string> scriptStatements() {
  std::vector<std::string> statements;
  const std::filesystem::path tests = std::filesystem::path(TEST_SOURCE_DIR).parent_path();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tests)) {
    if (entry.path().extension() != ".mql") continue;
    std::ifstream in(entry.path());
    MQLGQScanner splitter(in);
    while (!splitter.atEnd()) {
      const std::unique_ptr<Bigstring> piece(splitter.scan());
      const std::string text = piece->toString();
      if (text.find_first_not_of(" \t\n\r") != std::string::npos) {
        statements.push_back(text + " GO");
      }
    }
  }
  return statements;
}

// Parses the text as the pipeline does, its n-th allocation refused; true
// when none was.
bool parseRefusing(MQLExecEnv& env, const std::string& text, long n) {
  g_failed = false;
  g_failAt = n;
  try {
    env.m_pScanner = new MQLScanner(text);
    parseStatementText(&env);
  } catch (const std::bad_alloc&) {
  }
  disarm();
  env.clean();
  env.m_pError->clear();
  return !g_failed;
}

TEST(ParseRefusal, ACutParseLeavesNothingBehind) {
  const std::vector<std::string> statements = scriptStatements();
  ASSERT_GT(statements.size(), 500u);
  MQLExecEnv env(nullptr, nullptr);
  // Room for the longest message, so that the text keeps no block of a run.
  env.m_pError->set(std::string(1 << 16, ' '));
  long cuts = 0;
  for (const std::string& text : statements) {
    // Once through unrefused, so that what the environment keeps from one
    // statement to the next has its room.
    parseRefusing(env, text, 0);
    const long before = liveBlocks();
    for (long n = 1;; ++n) {
      const bool through = parseRefusing(env, text, n);
      EXPECT_EQ(liveBlocks(), before)
          << "blocks left by a parse cut at allocation " << n << " of\n"
          << text;
      if (through || HasFailure()) break;
      ++cuts;
    }
    if (HasFailure()) break;
  }
  RecordProperty("cuts", static_cast<int>(cuts));
}

}  // namespace
