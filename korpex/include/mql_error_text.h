// The compiler-error text of one execution environment.
//
// Statement steps and the parser append their messages (each a whole
// sentence ending in a line break); the pipeline puts its stage line in
// front, so that a failed statement's text reads from the stage that failed
// down to the details.
#ifndef MQL_ERROR_TEXT_H
#define MQL_ERROR_TEXT_H

#include <string>

class ErrorText {
 public:
  ErrorText() = default;

  void clear() { m_text.clear(); }
  void append(const std::string& text) { m_text += text; }
  void prepend(const std::string& text) { m_text.insert(0, text); }
  void set(const std::string& text) { m_text = text; }
  const std::string& get() const { return m_text; }

 private:
  std::string m_text;
};

#endif  // MQL_ERROR_TEXT_H
