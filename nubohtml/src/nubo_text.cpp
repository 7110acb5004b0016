/*
 * Converts between UTF-8 bytes and wxString without reporting errors: input that cannot be
 * converted turns into U+FFFD and the conversion goes on. Decoding walks the bytes once, takes the
 * length of a sequence from its lead byte and checks each following byte before using it. Encoding
 * goes the other way, joining surrogate pairs first where wchar_t has 16 bits.
 */
#include "nubo_text.h"

#include <type_traits>

namespace {

const wchar_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// With a 16-bit wchar_t, U+1F600 leaves 0xF600 after the subtraction and becomes the pair 0xD83D,
// 0xDE00.
void appendCode(std::wstring& out, unsigned long code) {
  if (sizeof(wchar_t) == 2 && code >= 0x10000) {
    code -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (code >> 10));
    out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
  } else {
    out += static_cast<wchar_t>(code);
  }
}

// Expects a code up to 0x10FFFF that is no surrogate, which NuboToUTF8 sees to. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void appendUTF8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

wxString NuboFromUTF8(const std::string& bytes) { return NuboFromUTF8(bytes.data(), bytes.size()); }

wxString NuboFromUTF8(const char* data, size_t length) {
  std::wstring out;
  out.reserve(length);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  size_t i = 0;
  while (i < length) {
    const unsigned char lead = p[i++];
    if (lead == 0) {
      // The toolkit's texts end at a NUL: the rest of the word would not
      // be drawn.
      out += kReplacement;
      continue;
    }
    if (lead < 0x80) {
      out += static_cast<wchar_t>(lead);
      continue;
    }
    int more;
    unsigned long code;
    // The second byte's range excludes over-long forms, surrogates and
    // values beyond U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      code = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      code = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out += kReplacement;
      continue;
    }
    bool complete = true;
    for (int k = 0; k < more; ++k) {
      // The end of the input counts as a byte that does not fit, so a sequence cut short gives one
      // replacement character. In E2 82 41 the third byte fails: the result is U+FFFD followed by
      // "A".
      const unsigned char b = i < length ? p[i] : 0;
      const bool fits = i < length && (k == 0 ? (b >= low && b <= high) : isContinuation(b));
      if (!fits) {
        complete = false;
        break;
      }
      code = (code << 6) | (b & 0x3F);
      ++i;
    }
    if (complete)
      appendCode(out, code);
    else
      out += kReplacement;  // the byte that broke the sequence is read anew
  }
  return wxString(out);
}

std::string NuboToUTF8(const wxString& text) {
  const std::wstring wide = text.ToStdWstring();
  std::string out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    // Where wchar_t is signed, a direct cast would sign-extend a negative value; going through the
    // unsigned type keeps its bits.
    unsigned long code = static_cast<unsigned long>(static_cast<std::make_unsigned<wchar_t>::type>(wide[i]));
    if (sizeof(wchar_t) == 2 && code >= 0xD800 && code <= 0xDBFF && i + 1 < wide.size() &&
        wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<unsigned long>(wide[++i]) - 0xDC00);
    }
    // A surrogate still here had no partner, and UTF-8 has no form for it.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacement;
    appendUTF8(out, code);
  }
  return out;
}
