// ErrorText holds the compiler-error text of an execution environment: the
// parser and the statement steps append their messages to it, and the
// pipeline puts its stage line in front.
#ifndef MQL_ERROR_TEXT_H
#define MQL_ERROR_TEXT_H

#include <string>

class ErrorText {
 public:
  ErrorText() {}

  void clear() { m_text.clear(); }
  void append(const std::string& text) { m_text += text; }
  // The new text is `text` followed by the old one.
  void prepend(const std::string& text) { m_text.insert(0, text); }
  void set(const std::string& text) { m_text = text; }
  std::string get() const { return m_text; }

 private:
  std::string m_text;
};

#endif  // MQL_ERROR_TEXT_H
