// Base64 against its definition's edge cases and against Python's base64
// module in both directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <stdlib.h>

#include "base64.h"
#include "text_thrown_by.h"

namespace {

std::string encode(const std::string& bytes) {
  return base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<std::int32_t>(bytes.size()));
}

struct Decoded {
  std::string bytes;
  std::string error;  // text proper of the exception, empty without one
};

Decoded decode(const std::string& text) {
  unsigned char* buffer = nullptr;
  std::int32_t length = -1;
  Decoded d;
  d.error = textThrownBy([&] { base64Decode(text, buffer, length); });
  if (d.error == "<no exception>") d.error.clear();
  d.bytes.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
  std::free(buffer);
  return d;
}

std::string withoutLineFeeds(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}

TEST(Base64Test, LineLayout) {
  struct Case {
    std::size_t length;
    std::vector<std::size_t> lineLengths;  // the text split at every line feed
  };
  const Case cases[] = {
      {0, {0, 0}},         // a single line feed
      {1, {4, 0}},
      {54, {72, 0, 0}},    // a full last line is followed by an empty one
      {55, {72, 4, 0}},
      {108, {72, 72, 0, 0}},
      {110, {72, 72, 4, 0}},
  };
  for (const Case& c : cases) {
    const std::string text = encode(std::string(c.length, 'x'));
    std::vector<std::size_t> lines;
    std::size_t start = 0;
    for (std::size_t p; (p = text.find('\n', start)) != std::string::npos; start = p + 1) {
      lines.push_back(p - start);
    }
    lines.push_back(text.size() - start);
    EXPECT_EQ(lines, c.lineLengths) << c.length << " bytes";
  }
  EXPECT_EQ(encode(std::string(55, 'x')).substr(73), "eA==\n");
  EXPECT_EQ(encode("ab"), "YWI=\n");
}

TEST(Base64Test, DecodingCases) {
  struct Case {
    std::string text;
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"", "", ""},
      {"\n", "", ""},
      {"TW\r\nF\t u", "Man", ""},              // white space anywhere, also inside a group
      {"TW\xc3\xa9" "Fu", "Man", ""},            // bytes from 128 on are skipped
      {"YWI=", "ab", ""},
      {"YQ==", "a", ""},
      {"YQ==TWFu", "a", ""},                   // nothing after a closing group is read
      {"YQ=x!!!!", "a", ""},
      {"==AA", std::string(3, '\0'), ""},      // "=" in front carries no meaning
      {"TWFuT", "Man", "Input file incomplete.\n"},
      {"TWFuTW=", "Man", "Input file incomplete.\n"},
      {"TWFu-A==", "Man", "Illegal character '-' in input file.\n"},
      {"TW_u", "", "Illegal character '_' in input file.\n"},
      {"TW.u", "", "Illegal character '.' in input file.\n"},
  };
  for (const Case& c : cases) {
    const Decoded d = decode(c.text);
    EXPECT_EQ(d.bytes, c.bytes) << c.text;
    EXPECT_EQ(d.error, c.error) << c.text;
  }
}

std::string toHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

bool pythonAvailable() {
  return std::system("python3 -c 'import base64' >/dev/null 2>&1") == 0;
}

// Python's base64 module as the reference: evaluates `expression` over
// `data`, the bytes of each input, in one run of python, and gives the bytes
// of each result. Inputs and results travel as lines of hexadecimal digits.
bool python(const std::string& expression, const std::vector<std::string>& inputs,
            std::vector<std::string>& outputs) {
  char pattern[] = "/tmp/vrm_base64XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) return false;
  const std::string dir = made, in = dir + "/in", out = dir + "/out";
  {
    std::ofstream file(in, std::ios::binary);
    for (const std::string& input : inputs) file << toHex(input) << '\n';
  }
  const std::string command =
      "python3 -c \"import base64, sys\n"
      "with open(sys.argv[2], 'w') as out:\n"
      "    for line in open(sys.argv[1]):\n"
      "        data = bytes.fromhex(line.strip())\n"
      "        out.write((" + expression + ").hex() + '\\n')\" '" + in + "' '" + out + "'";
  bool ok = std::system(command.c_str()) == 0;
  outputs.clear();
  std::ifstream file(out);
  for (std::string line; std::getline(file, line);) outputs.push_back(fromHex(line));
  std::system(("rm -rf '" + dir + "'").c_str());
  return ok && outputs.size() == inputs.size();
}

// Random inputs of every length around the group and line boundaries.
std::vector<std::string> randomInputs() {
  std::mt19937 random(27);
  std::vector<std::string> inputs;
  for (int n = 0; n < 400; ++n) {
    const std::size_t length = n < 160 ? n : random() % 5000;
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    inputs.push_back(bytes);
  }
  return inputs;
}

TEST(Base64Test, EncodingAgreesWithPython) {
  if (!pythonAvailable()) GTEST_SKIP() << "no python3";
  const std::vector<std::string> inputs = randomInputs();
  std::vector<std::string> expected;
  ASSERT_TRUE(python("base64.b64encode(data)", inputs, expected));
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string ours = encode(inputs[i]);
    ASSERT_EQ(ours.back(), '\n');
    ASSERT_EQ(withoutLineFeeds(ours), expected[i]) << inputs[i].size() << " bytes";
  }
}

TEST(Base64Test, PythonsTextDecodesAndOursDecodesInPython) {
  if (!pythonAvailable()) GTEST_SKIP() << "no python3";
  const std::vector<std::string> inputs = randomInputs();
  // encodebytes breaks lines at 76 characters; more white space is sprinkled in.
  std::vector<std::string> texts;
  ASSERT_TRUE(python("base64.encodebytes(data)", inputs, texts));
  std::mt19937 random(28);
  std::vector<std::string> ours;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::string noisy;
    for (char c : texts[i]) {
      if (random() % 7 == 0) noisy += " \t\r"[random() % 3];
      noisy += c;
    }
    const Decoded d = decode(noisy);
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.bytes, inputs[i]) << inputs[i].size() << " bytes";
    ours.push_back(encode(inputs[i]));
  }
  std::vector<std::string> back;
  ASSERT_TRUE(python("base64.b64decode(data, validate=False)", ours, back));
  EXPECT_EQ(back, inputs);
}

}  // namespace
