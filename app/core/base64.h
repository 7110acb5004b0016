// Standard base64 (the RFC 4648 alphabet) for the images that travel as text:
// stored images in the content database and rendered word images.
#ifndef APP_BASE64_H
#define APP_BASE64_H

#include <cstdint>
#include <string>

// The encoded text in lines of 72 characters, each ended by a line feed; the
// last line holds 4 to 72 characters (a full last line is followed by an
// empty one). The empty input gives a single line feed. A negative length
// counts as 0.
std::string base64Encode(const unsigned char* bytes, std::int32_t length);

// Decodes `text`, skipping every byte up to 32 and from 128 on. `bytes` gets a
// malloc'ed buffer of three bytes per character of the text (at least one
// byte) at once; the caller frees it, also when an exception follows. `length`
// counts the bytes of the whole groups decoded. Decoding stops after a group
// holding "=" in its third or fourth place. Throws KorpexException
// "Input file incomplete.\n" when the text ends inside a group and
// "Illegal character 'c' in input file.\n" for a byte outside the alphabet.
void base64Decode(const std::string& text, unsigned char*& bytes, std::int32_t& length);

#endif  // APP_BASE64_H
