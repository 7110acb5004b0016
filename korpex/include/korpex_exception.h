// The engine's exception family.
//
// An exception of this family means an internal inconsistency or a broken
// precondition. User-level errors (MQL compiler errors, failed SQL) are never
// thrown: they come back as a false result plus an error text.
//
// Throw composed-message exceptions with KORPEX_THROW so that the message reads
// "Class:file:line:text"; the file is the path inside the project (the build
// maps the source directory away), the line the throw statement's own.
#ifndef KORPEX_EXCEPTION_H
#define KORPEX_EXCEPTION_H

#include <string>

class KorpexException {
 public:
  explicit KorpexException(const std::string& message) : m_message(message) {}
  KorpexException(const KorpexException&) = default;
  KorpexException& operator=(const KorpexException&) = delete;
  virtual ~KorpexException() {}

  const std::string& what() const { return m_message; }

 private:
  const std::string m_message;
};

class BadMonadsException : public KorpexException {
 public:
  using KorpexException::KorpexException;
};

class OvexDBException : public KorpexException {
 public:
  using KorpexException::KorpexException;
};

class OvexDBDBError : public OvexDBException {
 public:
  using OvexDBException::OvexDBException;
};

class OvexNULLValueException : public KorpexException {
 public:
  OvexNULLValueException()
      : KorpexException("A OvexNULLValueException occurred: A NULL value was received from the backend.") {}
};

class TableException : public KorpexException {
 public:
  using KorpexException::KorpexException;
};

class TableRowException : public TableException {
 public:
  TableRowException() : TableException("A Table row exception occurred.") {}
  using TableException::TableException;
};

class TableColumnException : public TableException {
 public:
  TableColumnException() : TableException("A Table column exception occurred.") {}
  using TableException::TableException;
};

class TagsException : public KorpexException {
 public:
  using KorpexException::KorpexException;
};

class QuizException : public KorpexException {
 public:
  using KorpexException::KorpexException;
};

class QDException : public KorpexException {
 public:
  using KorpexException::KorpexException;
};

namespace korpex_detail {
// Builds "Class:file:line:text".
std::string composeMessage(const char* cls, const char* file, int line,
                           const std::string& text);
}  // namespace korpex_detail

// Throws exception class CLS with the composed message "CLS:file:line:TEXT".
#define KORPEX_THROW(CLS, TEXT) \
  throw CLS(korpex_detail::composeMessage(#CLS, __FILE__, __LINE__, (TEXT)))

#endif  // KORPEX_EXCEPTION_H
