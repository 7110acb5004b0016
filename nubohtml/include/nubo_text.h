// Conversions between the engine's UTF-8 byte strings and the toolkit's text.
#ifndef NUBO_TEXT_H
#define NUBO_TEXT_H

#include <wx/string.h>

#include <string>

// UTF-8 bytes as text. A byte sequence that is not UTF-8 (a stray byte, a
// truncated or over-long form, a surrogate, a value beyond U+10FFFF)
// becomes U+FFFD, one for each maximal part of a sequence, as browsers
// decode: text is never dropped for one bad byte, and never holds a
// character the toolkit cannot pass on. A NUL (a raw byte or a reference
// to 0) becomes U+FFFD too, since the toolkit's texts end at one.
wxString NuboFromUTF8(const std::string& bytes);
wxString NuboFromUTF8(const char* bytes, size_t length);

// Text as UTF-8 bytes; a character that is no Unicode scalar value (a lone
// surrogate, a value beyond U+10FFFF) is written as U+FFFD.
std::string NuboToUTF8(const wxString& text);

#endif  // NUBO_TEXT_H
