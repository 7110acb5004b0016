// PROVISIONAL (not to land): stands in for the pipeline's compiler-error text.
#ifndef MQL_ERROR_TEXT_H
#define MQL_ERROR_TEXT_H

#include <string>

class ErrorText {
 public:
  void clear() { m_text.clear(); }
  void append(const std::string& text) { m_text += text; }
  std::string get() const { return m_text; }

 private:
  std::string m_text;
};

#endif  // MQL_ERROR_TEXT_H
