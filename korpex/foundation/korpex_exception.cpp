/*
 * Builds one colon-separated exception message, such as Cls:a.cpp:12:text; cls and file must not
 * be null.
 */
#include "korpex_exception.h"

namespace korpex_detail {

std::string composeMessage(const char* cls, const char* file, int line,
                           const std::string& text) {
  std::string s(cls);
  s += ':';
  s += file;
  s += ':';
  s += std::to_string(line);
  s += ':';
  s += text;
  return s;
}

}  // namespace korpex_detail
