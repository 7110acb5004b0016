// Conversions between the engine's UTF-8 byte strings and the toolkit's text.
#ifndef NUBO_TEXT_H
#define NUBO_TEXT_H

#include <wx/string.h>

#include <string>

// Strict UTF-8: bytes that do not convert give the empty text.
inline wxString NuboFromUTF8(const std::string& bytes) {
  return wxString::FromUTF8(bytes.data(), bytes.size());
}

inline std::string NuboToUTF8(const wxString& text) {
  wxScopedCharBuffer buffer = text.utf8_str();
  return std::string(buffer.data(), buffer.length());
}

#endif  // NUBO_TEXT_H
