// MQLGQScanner cuts a stream of MQL text into statement texts, one per call
// of scan(), at the keyword GO (and right after QUIT). It knows just enough
// of MQL's lexical rules to do this safely: a GO inside a string, inside a
// comment or inside a longer word never cuts. Comments are dropped (the
// newlines inside a block comment stay), everything else is kept byte for
// byte, and the GO that ends a statement is left out.
//
// The input is read in pieces of 16,384 bytes into two buffers used in
// turn, so a long script is never held whole. A word that outgrows the
// buffers makes them grow; nothing else is ever kept across a refill.
#ifndef MQL_GQ_SCANNER_H
#define MQL_GQ_SCANNER_H

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

class Bigstring;

class MQLGQScanner {
 public:
  // Reads nothing yet; the stream must outlive the splitter.
  explicit MQLGQScanner(std::istream& in);
  MQLGQScanner(const MQLGQScanner&) = delete;
  MQLGQScanner& operator=(const MQLGQScanner&) = delete;
  virtual ~MQLGQScanner();

  // The next statement text, without its GO; the caller owns it. It may be
  // empty or blank (between two GOs, or at the end of the input). Once the
  // input is used up every call yields an empty text.
  Bigstring* scan();

  // True once the end of the input has been reached by scan().
  bool atEnd() const { return m_eof != nullptr && m_cursor == m_eof; }

  // True once a read of the input failed and scan() has used up what was
  // read before it: the input ends there, so the text scan() gave last may
  // be cut anywhere, even inside a string, and must not be run. The texts
  // given before it are whole. readError() tells why the read failed.
  bool readFailed() const { return !m_readError.empty() && m_cursor >= m_limit; }
  const std::string& readError() const { return m_readError; }

 private:
  // The byte `offset` bytes after the cursor, reading more input when
  // needed; -1 past the end of the input.
  int peek(std::size_t offset);
  // Reads the next piece of the input, keeping the unfinished element
  // (token start to limit). Does nothing after the end of the input.
  void refill();
  // Reads up to `length` bytes into the limit; a read that fails gives
  // what came before it and sets the read error.
  std::size_t readInto(std::size_t length);
  // Copies the bytes from the token start to the cursor into the output.
  void keepElement();
  // Moves the cursor over `count` bytes and copies them.
  void keep(std::size_t count);
  // Moves the cursor over `count` bytes that are dropped.
  void drop(std::size_t count);

  void scanWord(bool& statementEnds);
  void scanDoubleQuoted();
  void scanSingleQuoted();
  void skipLineComment();
  void skipBlockComment();
  // Copies a run of bytes that no rule but "any other byte" applies to.
  void keepPlainRun();

  std::istream& m_in;
  Bigstring* m_pOutput;
  char* m_bottom;
  char* m_tokenStart;
  char* m_cursor;
  char* m_limit;
  char* m_top;
  char* m_eof;  // one past the NUL written after the input's last byte
  std::vector<char> m_buffers[2];
  int m_nextBuffer;
  std::string m_readError;
};

#endif  // MQL_GQ_SCANNER_H
