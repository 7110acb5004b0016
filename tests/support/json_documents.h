// Generated JSON texts for the reader's tests and benchmark. Everything is
// drawn from a fixed-seed std::mt19937 (whose output the standard fixes), so
// the same documents come out on every machine.
#ifndef JSON_DOCUMENTS_H
#define JSON_DOCUMENTS_H

#include <cstdint>
#include <random>
#include <string>

namespace json_documents {

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : m_random(seed) {}

  // A number in [0, n).
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(m_random() % n); }
  bool chance(std::uint32_t percent) { return below(100) < percent; }

  // A document of standard JSON within what the reader accepts: integers of
  // at most ten digits, lower-case keywords, no trailing commas, strings of
  // valid UTF-8 written with every kind of escape and raw multi-byte
  // characters, repeated keys, and blanks, tabs and line breaks between
  // tokens. Nesting stays far below the parser's stack.
  std::string document() {
    std::string text;
    space(text);
    value(text, 0);
    space(text);
    return text;
  }

  // A JSON string literal (quotes included) of a random text.
  std::string stringLiteral() {
    std::string text = "\"";
    const std::uint32_t length = below(12);
    for (std::uint32_t i = 0; i < length; ++i) character(text);
    return text + "\"";
  }

  std::string integer() {
    std::string digits;
    const std::uint32_t count = 1 + below(10);
    digits += static_cast<char>('1' + below(9));
    for (std::uint32_t i = 1; i < count; ++i) digits += static_cast<char>('0' + below(10));
    if (chance(10)) digits = "0";
    return chance(30) ? "-" + digits : digits;
  }

 private:
  void space(std::string& text) {
    static const char kBlanks[] = " \t\n\r";
    while (chance(25)) text += kBlanks[below(4)];
  }

  void value(std::string& text, int depth) {
    // Mostly lists and objects near the top, only scalars from depth 6 on.
    const std::uint32_t kind = depth == 0 ? 6 + below(4) : below(depth < 6 ? 10 : 6);
    switch (kind) {
      case 0: text += "null"; break;
      case 1: text += chance(50) ? "true" : "false"; break;
      case 2: case 3: text += integer(); break;
      case 4: case 5: text += stringLiteral(); break;
      case 6: case 7: list(text, depth); break;
      default: object(text, depth); break;
    }
  }

  void list(std::string& text, int depth) {
    text += '[';
    const std::uint32_t count = below(6);
    for (std::uint32_t i = 0; i < count; ++i) {
      if (i > 0) text += ',';
      space(text);
      value(text, depth + 1);
      space(text);
    }
    text += ']';
  }

  void object(std::string& text, int depth) {
    static const char* const kKeys[] = {"\"a\"", "\"b\"", "\"\"", "\"\\u00e9\"", "\"A\""};
    text += '{';
    const std::uint32_t count = below(6);
    for (std::uint32_t i = 0; i < count; ++i) {
      if (i > 0) text += ',';
      space(text);
      // Often one of a few short keys, so that keys repeat.
      text += chance(40) ? kKeys[below(5)] : stringLiteral();
      space(text);
      text += ':';
      space(text);
      value(text, depth + 1);
      space(text);
    }
    text += '}';
  }

  void hex4(std::string& text, std::uint32_t unit) {
    static const char kHex[] = "0123456789abcdefABCDEF";
    text += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
      const std::uint32_t digit = (unit >> shift) & 0xF;
      // Either letter case for the digits above 9.
      text += digit >= 10 && chance(50) ? kHex[digit + 6] : kHex[digit];
    }
  }

  void character(std::string& text) {
    static const char* const kEscapes[] = {"\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t"};
    static const char* const kRaw[] = {"\xc3\xa9", "\xce\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                                       "\xe4\xb8\xad", "\x7f", "'", "/", "?"};
    switch (below(8)) {
      case 0:
        text += kEscapes[below(8)];
        break;
      case 1: {
        // A \u escape of a code unit outside the surrogates, control bytes
        // included.
        std::uint32_t unit = below(3) == 0 ? below(0x20) : below(0x10000);
        if (unit >= 0xD800 && unit <= 0xDFFF) unit -= 0x1000;
        hex4(text, unit);
        break;
      }
      case 2:
        // A character beyond the BMP as a surrogate pair.
        hex4(text, 0xD800 + below(0x400));
        hex4(text, 0xDC00 + below(0x400));
        break;
      case 3:
        text += kRaw[below(9)];
        break;
      default: {
        char c = static_cast<char>(' ' + below(95));
        if (c == '"' || c == '\\') c = 'q';
        text += c;
        break;
      }
    }
  }

  std::mt19937 m_random;
};

// A document shaped like the application's content: one language key
// holding "imagelist", "strings", "tag_structure", "quizzes" and "stats".
// Its size grows linearly with scale (about 0.6 MB per unit).
inline std::string contentDocument(int scale) {
  Generator g(20240611);
  std::string text = "{\n \"la\" : {\n  \"imagelist\" : [";
  const int images = 200 * scale;
  for (int i = 0; i < images; ++i) {
    text += (i ? ", " : "") + std::string("\"image_") + std::to_string(i) + ".png\"";
  }
  text += "],\n  \"strings\" : {";
  const int strings = 2000 * scale;
  for (int i = 0; i < strings; ++i) {
    text += (i ? ",\n   " : "\n   ") + std::string("\"string_") + std::to_string(i) +
            "\" : \"Declin\\u00e6 et conjugationes \\u2014 pars " + std::to_string(i) +
            "\\n\\t" + g.stringLiteral().substr(1);
  }
  text += "\n  },\n  \"tag_structure\" : {";
  const int tags = 300 * scale;
  for (int i = 0; i < tags; ++i) {
    text += (i ? ",\n   " : "\n   ") + std::string("\"tag_") + std::to_string(i) +
            "\" : {\"pos\" : \"noun\", \"case\" : [\"nom\", \"gen\", \"dat\", \"acc\", \"abl\", \"voc\"], "
            "\"number\" : [\"sg\", \"pl\"], \"order\" : " + std::to_string(i) + ", \"hidden\" : false}";
  }
  text += "\n  },\n  \"quizzes\" : {";
  const int quizzes = 100 * scale;
  for (int q = 0; q < quizzes; ++q) {
    text += (q ? ",\n   " : "\n   ") + std::string("\"quiz_") + std::to_string(q) +
            "\" : {\"title\" : \"Exercitium " + std::to_string(q) + "\", \"exercises\" : [";
    for (int e = 0; e < 20; ++e) {
      text += (e ? ", " : "") + std::string("{\"lemma\" : \"amo\\u0304\", \"id_d\" : ") +
              std::to_string(q * 100 + e) + ", \"tags\" : [\"v\", \"pres\", \"act\", \"ind\"], " +
              "\"options\" : [" + g.integer() + ", " + g.integer() + ", " + g.integer() +
              "], \"answer\" : " + g.stringLiteral() + ", \"enabled\" : true}";
    }
    text += "]}";
  }
  text += "\n  },\n  \"stats\" : {\"lemmas\" : " + std::to_string(quizzes * 20) +
          ", \"version\" : \"1.8.1\", \"extra\" : null}\n }\n}\n";
  return text;
}

}  // namespace json_documents

#endif  // JSON_DOCUMENTS_H
