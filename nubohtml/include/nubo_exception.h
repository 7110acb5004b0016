// The HTML engine's exceptions. They hold a message and nothing else and are
// thrown by value; the markup parser throws only NuboQDException.
#ifndef NUBO_EXCEPTION_H
#define NUBO_EXCEPTION_H

#include <string>

class NuboException {
 public:
  explicit NuboException(const std::string& message) : m_message(message) {}
  const std::string& what() const { return m_message; }

 private:
  std::string m_message;
};

class NuboQDException : public NuboException {
 public:
  explicit NuboQDException(const std::string& message) : NuboException(message) {}
};

// Thrown by a document handler to refuse the markup where the parser stands:
// the parser throws it on as its own NuboQDException, with the position.
class NuboQDRefusal : public NuboQDException {
 public:
  explicit NuboQDRefusal(const std::string& message) : NuboQDException(message) {}
};

#endif  // NUBO_EXCEPTION_H
