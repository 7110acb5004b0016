// Fuzzes the MQL front end: the bytes are a stream of MQL text, cut into
// statements by the splitter, each scanned and parsed as the pipeline does.
// The whole input is also scanned and parsed as one statement text, so the
// scanner sees comments and bytes the splitter would not hand it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "arena.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_gq_scanner.h"
#include "mql_parser.h"
#include "mql_scanner.h"

namespace {

void parseOne(MQLExecEnv& env, const std::string& text) {
  env.clean();
  env.m_pError->clear();
  env.m_pScanner = new MQLScanner(text);
  const int failure = parseStatementText(&env);
  if (failure < kParseOK || failure > kParseStackOverflow) __builtin_trap();
  // A failed parse always says why.
  if (failure != kParseOK && env.m_pError->get().empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // One environment for every input, as one engine keeps one: each parse
  // cleans it first.
  static MQLExecEnv env(nullptr, nullptr);

  std::istringstream stream(input);
  MQLGQScanner splitter(stream);
  for (int statements = 0; statements < 16 && !splitter.atEnd(); ++statements) {
    std::unique_ptr<Bigstring> piece(splitter.scan());
    std::string text = piece->toString();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    text += " GO";
    parseOne(env, text);
  }

  parseOne(env, input);
  return 0;
}
