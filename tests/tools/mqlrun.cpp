// mqlrun: runs MQL through a KorpexEnv and prints the results.
//
//   mqlrun [--output console|xml|compact-xml|json|compact-json] [--key KEY]
//          [--backend N] DATABASE [FILE...]
//
// DATABASE is opened at once ("" opens none); the files' statements (standard
// input when no file is named) run in order with results printed and errors
// reported; a run that stops because memory ran out, or because its input
// could not be read ("mqlrun: cannot read FILE: REASON"), ends mqlrun there.
// A script that ends inside the transaction its COMMIT TRANSACTION left open
// when another connection's lock refused it is told on standard error what
// the close's commit did with it. An output that cannot be written stops the
// run at the failed write ("mqlrun: cannot write the output: REASON"): the
// answers are lost, and a script that went on would act unseen.
// Exit status: 0 when every statement succeeded, 1 after a compiler or
// database error (or an engine exception, memory that ran out, an input
// whose read failed, an output whose write failed, or a close that could not
// commit that transaction), 2 on bad usage or a file that cannot be opened
// (then nothing runs).
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <ext/stdio_filebuf.h>
#include <unistd.h>

#include "korpex_environment.h"
#include "korpex_exception.h"

namespace {

const char kUsage[] =
    "usage: mqlrun [--output console|xml|compact-xml|json|compact-json] [--key KEY] "
    "[--backend N] DATABASE [FILE...]\n";

struct Options {
  eOutputKind output = kOutputConsole;
  std::string key;
  eBackendKind backend = kSQLite3;
  std::string database;
  std::vector<std::string> files;
};

bool parseBackend(const std::string& text, eBackendKind& backend) {
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  // A number that names no backend is bad usage, as a word is.
  if (text[0] == '-' || value < kPostgreSQL || value > kZRT2) return false;
  backend = static_cast<eBackendKind>(value);
  return true;
}

// False on bad usage.
bool parseArguments(int argc, char** argv, Options& options) {
  static const std::map<std::string, eOutputKind> kKinds = {
      {"console", kOutputConsole}, {"xml", kOutputXML},   {"compact-xml", kOutputCompactXML},
      {"json", kOutputJSON},       {"compact-json", kOutputCompactJSON}};
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--output" && has_value) {
      auto kind = kKinds.find(argv[++i]);
      if (kind == kKinds.end()) return false;
      options.output = kind->second;
    } else if (arg == "--key" && has_value) {
      options.key = argv[++i];
    } else if (arg == "--backend" && has_value) {
      if (!parseBackend(argv[++i], options.backend)) return false;
    } else if (arg.size() > 1 && arg.compare(0, 2, "--") == 0) {
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty()) return false;
  options.database = positional.front();
  options.files.assign(positional.begin() + 1, positional.end());
  return true;
}

// Standard output through a buffer of its own that keeps why a write
// failed: by the time the failure reaches mqlrun, errno may tell of
// something else.
class OutputBuffer : public std::streambuf {
 public:
  OutputBuffer() { setp(m_buffer, m_buffer + sizeof m_buffer); }
  // The errno of the first write that failed, or 0.
  int error() const { return m_error; }

 protected:
  int_type overflow(int_type c) override {
    if (!writeOut()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  int sync() override { return writeOut() ? 0 : -1; }

 private:
  bool writeOut() {
    if (m_error != 0) return false;
    const char* from = pbase();
    while (from < pptr()) {
      const ssize_t written = ::write(1, from, static_cast<std::size_t>(pptr() - from));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        m_error = written < 0 ? errno : EIO;
        return false;
      }
      from += written;
    }
    setp(m_buffer, m_buffer + sizeof m_buffer);
    return true;
  }

  char m_buffer[1 << 16];
  int m_error = 0;
};

// The output, set to throw once a write fails, so that the engine stops the
// run there.
struct Output {
  Output() : stream(&buffer) { stream.exceptions(std::ios_base::badbit); }
  // Writes out what is held, before standard error speaks; false when a
  // write failed (now or before).
  bool flush() {
    try {
      stream.flush();
    } catch (const std::ios_base::failure&) {
    }
    return buffer.error() == 0;
  }
  // Says why the output could not be written.
  void tellFailure() const {
    std::cerr << "mqlrun: cannot write the output: " << std::strerror(buffer.error()) << "\n";
  }

  OutputBuffer buffer;
  std::ostream stream;
};

}  // namespace

namespace {

int runFiles(const Options& options, Output& output) {
  // Every file is opened before anything runs, so that a typo runs nothing.
  std::vector<std::unique_ptr<std::ifstream>> inputs;
  for (const std::string& file : options.files) {
    std::error_code ignored;
    errno = 0;
    inputs.push_back(std::make_unique<std::ifstream>(file));
    const int reason = !*inputs.back() ? (errno != 0 ? errno : ENOENT)
                       : std::filesystem::is_directory(file, ignored) ? EISDIR
                                                                       : 0;
    if (reason != 0) {
      std::cerr << "mqlrun: cannot read " << file << ": " << std::strerror(reason) << "\n";
      return 2;
    }
  }

  KorpexEnv engine(&output.stream, options.output, kCSUTF8, "", "", options.key, options.database,
                   options.backend);
  bool all_ok = true;
  // False when the run stopped: the files are one script, and what follows
  // a stop would run without the transaction the stop rolled back.
  // An input whose read fails stops the run as well: the rest of the
  // script is not there to run.
  // A file after the first continues the script: a stop before its first
  // statement speaks of the last statement of the file before.
  auto run = [&](std::istream& in, const std::string& name, bool continues) {
    bool compiler_ok = true;
    const bool db_ok = engine.executeStream(in, compiler_ok, true, true, nullptr, continues);
    all_ok = all_ok && db_ok && compiler_ok;
    const std::string read_error = engine.lastRunReadError();
    if (!read_error.empty()) {
      output.flush();
      std::cerr << "mqlrun: cannot read " << name << ": " << read_error << "\n";
    }
    return !engine.lastRunStopped() && output.flush();
  };
  if (inputs.empty()) {
    // Standard input through a stream buffer of its own rather than
    // std::cin: the C library's stream under std::cin keeps a failed read
    // to its own error flag, and the engine would take it for the end.
    __gnu_cxx::stdio_filebuf<char> buffer(0, std::ios_base::in);
    std::istream in(&buffer);
    run(in, "standard input", false);
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (!run(*inputs[i], options.files[i], i > 0)) break;
  }
  if (!output.flush()) {
    output.tellFailure();
    all_ok = false;
  }
  // The last answer the user saw of this transaction said that it was not
  // committed; the close's commit decides, so its outcome is told.
  if (engine.commitRefused()) {
    if (engine.endTransactionAsClose()) {
      std::cerr << "The transaction whose COMMIT TRANSACTION was refused was committed as the "
                   "database closed.\n";
    } else {
      std::cerr << "The transaction whose COMMIT TRANSACTION was refused could not be committed "
                   "as the database closed; nothing of it was stored.\n";
      all_ok = false;
    }
  }
  return all_ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Output output;
  try {
    Options options;
    if (!parseArguments(argc, argv, options)) {
      std::cerr << kUsage;
      return 2;
    }
    return runFiles(options, output);
  } catch (const KorpexException& e) {
    output.flush();
    std::cerr << "mqlrun: " << e.what() << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    // The engine stops a run that runs out of memory by itself; this is
    // memory that ran out before or after one.
    output.flush();
    std::cerr << "mqlrun: out of memory\n";
    return 1;
  } catch (const std::ios_base::failure&) {
    // A write outside a run (the engine's own catch every failure in one).
    output.tellFailure();
    return 1;
  }
}
