// Strict UTF-8 decoding, shared by the readers of outside text (the settings
// file, the update description).
#ifndef UTF8_TEXT_H
#define UTF8_TEXT_H

#include <string>

// The characters of UTF-8 text; false when it is not UTF-8 (overlong forms
// and surrogates included).
bool DecodeUTF8(const std::string& text, std::u32string& out);

// Whether the text is UTF-8 in the sense of DecodeUTF8.
bool IsUTF8(const std::string& text);

#endif  // UTF8_TEXT_H
