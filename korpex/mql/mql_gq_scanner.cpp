#include "mql_gq_scanner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>

#include "arena.h"

namespace {

const std::size_t kPieceSize = 16384;
const std::size_t kBufferSize = 32768;
const int kOutputChunkSize = 524288;

bool isWordStart(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isWordByte(int c) { return isWordStart(c) || (c >= '0' && c <= '9'); }

bool isOctal(int c) { return c >= '0' && c <= '7'; }

bool isHex(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Bytes that begin no element of their own: everything but words, quotes
// and the slash of a comment.
bool isPlain(char c) { return !isWordStart(static_cast<unsigned char>(c)) && c != '"' && c != '\'' && c != '/'; }

bool equalsNoCase(const char* bytes, const char* lowerWord, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    char c = bytes[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerWord[i]) return false;
  }
  return true;
}

}  // namespace

MQLGQScanner::MQLGQScanner(std::istream& in)
    : m_in(in),
      m_pOutput(nullptr),
      m_bottom(nullptr),
      m_tokenStart(nullptr),
      m_cursor(nullptr),
      m_limit(nullptr),
      m_top(nullptr),
      m_eof(nullptr),
      m_nextBuffer(0) {
  m_buffers[0].resize(kBufferSize);
  m_buffers[1].resize(kBufferSize);
}

MQLGQScanner::~MQLGQScanner() { delete m_pOutput; }

Bigstring* MQLGQScanner::scan() {
  delete m_pOutput;
  m_pOutput = new Bigstring(kOutputChunkSize);
  while (!atEnd()) {
    m_tokenStart = m_cursor;
    const int c = peek(0);
    if (c < 0) {
      m_cursor = m_eof;  // over the NUL after the input: used up
      break;
    }
    if (isWordStart(c)) {
      bool statementEnds = false;
      scanWord(statementEnds);
      if (statementEnds) break;
    } else if (c == '"') {
      scanDoubleQuoted();
    } else if (c == '\'') {
      scanSingleQuoted();
    } else if (c == '/' && peek(1) == '/') {
      skipLineComment();
    } else if (c == '/' && peek(1) == '*') {
      skipBlockComment();
    } else if (c == '/') {
      keep(1);
    } else {
      keepPlainRun();
    }
  }
  Bigstring* result = m_pOutput;
  m_pOutput = nullptr;
  return result;
}

int MQLGQScanner::peek(std::size_t offset) {
  for (;;) {
    const std::size_t available =
        m_cursor < m_limit ? static_cast<std::size_t>(m_limit - m_cursor) : 0;
    if (offset < available) return static_cast<unsigned char>(m_cursor[offset]);
    if (m_eof != nullptr) return -1;
    refill();
  }
}

void MQLGQScanner::refill() {
  if (m_eof != nullptr) return;
  if (m_bottom == nullptr) {
    m_bottom = m_tokenStart = m_cursor = m_limit = m_buffers[0].data();
    m_top = m_bottom + kPieceSize;
    m_nextBuffer = 1;
  } else {
    if (m_tokenStart > m_bottom) {
      const std::size_t kept = static_cast<std::size_t>(m_limit - m_tokenStart);
      const std::ptrdiff_t back = m_tokenStart - m_bottom;
      std::memmove(m_bottom, m_tokenStart, kept);
      m_tokenStart -= back;
      m_cursor -= back;
      m_limit -= back;
    }
    if (static_cast<std::size_t>(m_top - m_limit) < kPieceSize) {
      // Only a word is ever kept whole, and a long one makes the buffer
      // grow so that a whole piece still fits after it.
      std::vector<char>& other = m_buffers[m_nextBuffer];
      const std::size_t kept = static_cast<std::size_t>(m_limit - m_tokenStart);
      if (other.size() < kept + kPieceSize) other.resize(2 * (kept + kPieceSize));
      char* base = other.data();
      if (kept > 0) std::memcpy(base, m_tokenStart, kept);
      m_cursor = base + (m_cursor - m_tokenStart);
      m_bottom = m_tokenStart = base;
      m_limit = base + kept;
      m_top = m_limit + kPieceSize;
      m_nextBuffer ^= 1;
    }
  }
  const std::size_t got = readInto(kPieceSize);
  if (got < kPieceSize) {
    m_limit[got] = '\0';
    m_eof = m_limit + got + 1;
  }
  m_limit += got;
}

std::size_t MQLGQScanner::readInto(std::size_t length) {
  // Read from the stream's buffer itself: std::istream keeps a failed read
  // to its bad bit, drops the reason and the count of what it read before,
  // and would swallow memory that ran out in the buffer. Here the buffer's
  // exception comes through, after every byte it gave has been counted.
  std::streambuf* buffer = m_in.rdbuf();
  std::size_t got = 0;
  bool failed = buffer == nullptr || m_in.bad();
  if (!failed) {
    try {
      while (got < length) {
        // Fills the buffer when it is empty; then only what it holds is
        // taken, so that no read whose bytes would go uncounted is made.
        if (std::streambuf::traits_type::eq_int_type(buffer->sgetc(),
                                                     std::streambuf::traits_type::eof())) {
          break;
        }
        const std::streamsize ready = buffer->in_avail();
        const std::streamsize wanted =
            ready > 0 ? std::min(ready, static_cast<std::streamsize>(length - got)) : 1;
        const std::streamsize taken = buffer->sgetn(m_limit + got, wanted);
        if (taken <= 0) break;
        got += static_cast<std::size_t>(taken);
      }
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::system_error& e) {
      m_readError = e.code().message();
      failed = true;
    } catch (const std::exception& e) {
      m_readError = e.what();
      failed = true;
    } catch (...) {
      failed = true;
    }
  }
  if (failed) {
    if (m_readError.empty()) m_readError = std::strerror(EIO);
    try {
      m_in.setstate(std::ios_base::badbit);
    } catch (...) {
      // The caller's mask asks for a throw; the reason is kept here.
    }
  }
  return got;
}

void MQLGQScanner::keep(std::size_t count) {
  m_pOutput->append(m_cursor, count);
  m_cursor += count;
  m_tokenStart = m_cursor;
}

void MQLGQScanner::drop(std::size_t count) {
  m_cursor += count;
  m_tokenStart = m_cursor;
}

void MQLGQScanner::scanWord(bool& statementEnds) {
  std::size_t length = 1;
  while (isWordByte(peek(length))) ++length;
  if (length == 2 && equalsNoCase(m_cursor, "go", 2)) {
    drop(length);
    statementEnds = true;
    return;
  }
  // QUIT is copied and ends the statement, so that nothing after it is
  // taken into the QUIT statement.
  statementEnds = length == 4 && equalsNoCase(m_cursor, "quit", 4);
  keep(length);
}

void MQLGQScanner::scanDoubleQuoted() {
  keep(1);
  for (;;) {
    const char* p = m_cursor;
    while (p < m_limit && *p != '"' && *p != '\\') ++p;
    if (p > m_cursor) keep(static_cast<std::size_t>(p - m_cursor));
    const int c = peek(0);
    if (c < 0) return;  // unterminated: the string runs to the end of the input
    if (c == '"') {
      keep(1);
      return;
    }
    if (c != '\\') continue;
    // An escape is copied unchanged; its quote does not end the string.
    const int e = peek(1);
    if (e > 0 && std::strchr("\"'?\\abfnrtv", e) != nullptr) {
      keep(2);
    } else if (e >= '0' && e <= '3' && isOctal(peek(2)) && isOctal(peek(3))) {
      keep(4);
    } else if (e == 'x' && isHex(peek(2)) && isHex(peek(3))) {
      keep(4);
    } else {
      keep(1);
    }
  }
}

void MQLGQScanner::scanSingleQuoted() {
  keep(1);
  for (;;) {
    const char* p = m_cursor;
    while (p < m_limit && *p != '\'') ++p;
    if (p > m_cursor) keep(static_cast<std::size_t>(p - m_cursor));
    const int c = peek(0);
    if (c < 0) return;
    if (c == '\'') {
      keep(1);
      return;
    }
  }
}

// The newline that ends the comment is left for the statement.
void MQLGQScanner::skipLineComment() {
  drop(2);
  for (;;) {
    const char* p = m_cursor;
    while (p < m_limit && *p != '\n') ++p;
    if (p > m_cursor) drop(static_cast<std::size_t>(p - m_cursor));
    const int c = peek(0);
    if (c < 0 || c == '\n') return;
  }
}

// Newlines inside are kept, so that the statement keeps its lines.
void MQLGQScanner::skipBlockComment() {
  drop(2);
  for (;;) {
    const char* p = m_cursor;
    while (p < m_limit && *p != '*' && *p != '\n') ++p;
    if (p > m_cursor) drop(static_cast<std::size_t>(p - m_cursor));
    const int c = peek(0);
    if (c < 0) return;
    if (c == '\n') {
      keep(1);
    } else if (c == '*' && peek(1) == '/') {
      drop(2);
      return;
    } else if (c == '*') {
      drop(1);
    }
  }
}

void MQLGQScanner::keepPlainRun() {
  const char* p = m_cursor + 1;
  while (p < m_limit && isPlain(*p)) ++p;
  keep(static_cast<std::size_t>(p - m_cursor));
}
