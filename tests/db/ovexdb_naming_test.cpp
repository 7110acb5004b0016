// Identifier naming: derived names, and shortening of names longer than the
// backend allows, checked against a python3 reference of the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "db_test_util.h"
#include "ovexdb.h"

namespace {

using namespace dbtest;

// A database object without a connection whose maximum length we choose.
class NamingDB : public OvexDB {
 public:
  // The limit is set in the body, after the base constructor has run, because a base-class member
  // cannot stand in a derived initializer list and the value must replace whatever the base put
  // there.
  explicit NamingDB(int max_length) : OvexDB(kBackendNone) {
    m_max_identifier_length = max_length;
  }
};

// The rule, written independently in python3: the first M-9 bytes, "_",
// and 8 lower-case hex digits of the per-byte-complemented CRC over the
// framed name. Names are read one per line from a file.
std::vector<std::string> pythonShortened(const TempDir& dir, int max_length,
                                         const std::vector<std::string>& names) {
  // In the script, ~ on a Python integer gives a negative number, so each step is masked back to
  // 32 bits. Complementing after every byte, instead of once at the end, is what sets this CRC
  // apart from zlib's.
  const std::string script = dir.file("shorten.py");
  writeFile(script,
            "import sys\n"
            "table = []\n"
            "for n in range(256):\n"
            "    c = n\n"
            "    for _ in range(8):\n"
            "        c = (0xEDB88320 ^ (c >> 1)) if c & 1 else (c >> 1)\n"
            "    table.append(c)\n"
            "def crc(data):\n"
            "    if len(data) < 1: return 0xFFFFFFFF\n"
            "    c = 0xFFFFFFFF\n"
            "    for b in data:\n"
            "        c = ~((c >> 8) ^ table[(c ^ b) & 0xFF]) & 0xFFFFFFFF\n"
            "    return c\n"
            "m = int(sys.argv[1]); prefix = sys.argv[2].encode(); suffix = sys.argv[3].encode()\n"
            "for line in open(sys.argv[4], 'rb').read().split(b'\\n')[:-1]:\n"
            "    if len(line) <= m: out = line\n"
            "    else: out = line[:m-9] + b'_' + ('%08x' % crc(prefix + line + suffix)).encode()\n"
            "    sys.stdout.buffer.write(out + b'\\n')\n");
  // Every name gets a closing newline, which leaves one empty piece at the end of the script's
  // split for [:-1] to drop. A name must therefore not hold a newline itself.
  std::string list;
  for (const std::string& n : names) list += n + "\n";
  const std::string names_file = dir.file("names.txt");
  writeFile(names_file, list);
  const std::string out =
      run("python3 " + quote(script) + " " + std::to_string(max_length) + " " +
          quote(kIdentifierChecksumPrefix) + " " + quote(kIdentifierChecksumSuffix) + " " +
          quote(names_file));
  // Only text closed by a newline becomes an entry; an unclosed last line would be dropped, which
  // the caller's size check would show.
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t nl = out.find('\n'); nl != std::string::npos; nl = out.find('\n', start)) {
    result.push_back(out.substr(start, nl - start));
    start = nl + 1;
  }
  return result;
}

TEST(IdentifierNaming, FrameTextsAreTenLettersOrDigits) {
  for (const char* frame : {kIdentifierChecksumPrefix, kIdentifierChecksumSuffix}) {
    const std::string text(frame);
    ASSERT_EQ(text.size(), 10u);
    // The cast matters because std::isalnum is undefined for a negative char.
    for (char c : text) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << text;
  }
}

TEST(IdentifierNaming, RandomLengthsMatchTheReference) {
  TempDir dir;
  for (int max_length : {1024, 63}) {
    // Each maximum gets its own fixed seed, so a failing name comes back on the next run with the
    // same standard library.
    std::mt19937 random(20261214u + static_cast<unsigned>(max_length));
    // Lengths run from M-3 to 4M, for example 60 to 252 for M=63, so most names are cut and a few
    // fit.
    std::uniform_int_distribution<int> extra(-3, 3 * max_length);
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    // The upper bound of the distribution is inclusive, hence size() - 1.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) {
      std::string name;
      const int length = std::max(1, max_length + extra(random));
      for (int k = 0; k < length; ++k) name += alphabet[pick(random)];
      names.push_back(name);
    }
    // These two names pin both sides of the limit, whatever lengths the random draw gave.
    names.push_back(std::string(static_cast<std::size_t>(max_length), 'x'));
    names.push_back(std::string(static_cast<std::size_t>(max_length) + 1, 'x'));

    NamingDB db(max_length);
    const std::vector<std::string> expected = pythonShortened(dir, max_length, names);
    // This has to stop the test on a mismatch, because the loop indexes expected by the positions
    // of names.
    ASSERT_EQ(expected.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string got = db.shortenIdentifier(names[i], false);
      EXPECT_EQ(got, expected[i]) << "M=" << max_length << " length=" << names[i].size();
      // A cut name fills the limit exactly: M-9 bytes, one underscore and 8 digits make M.
      EXPECT_EQ(got.size(), std::min(names[i].size(), static_cast<std::size_t>(max_length)));
      EXPECT_EQ(db.shortenIdentifierIfNeeded(names[i]), got);
    }
  }
}

TEST(IdentifierNaming, ExactlyMaximumStaysAndOneMoreIsCut) {
  NamingDB db(63);
  const std::string exact(63, 'n');
  EXPECT_EQ(db.shortenIdentifier(exact, false), exact);
  const std::string longer = exact + "n";
  const std::string cut = db.shortenIdentifier(longer, false);
  EXPECT_EQ(cut.size(), 63u);
  // For M=63 the kept part is 63-9 = 54 bytes, so the underscore is byte 55 and the digits fill
  // the last 8.
  EXPECT_EQ(cut.substr(0, 55), std::string(54, 'n') + "_");
  // Stable: the same name gives the same result on every call.
  EXPECT_EQ(db.shortenIdentifier(longer, false), cut);
}

TEST(IdentifierNaming, SharedPrefixDiffersOnlyInTheDigits) {
  NamingDB db(63);
  // The names have 66 and 65 bytes and both are cut after 54, inside the run of 'p'. The endings
  // that tell them apart are lost from the text and survive only through the checksum, which
  // covers the whole name.
  const std::string a = std::string(60, 'p') + "_alpha";
  const std::string b = std::string(60, 'p') + "_beta";
  const std::string sa = db.shortenIdentifier(a, false);
  const std::string sb = db.shortenIdentifier(b, false);
  EXPECT_EQ(sa.substr(0, 55), sb.substr(0, 55));
  EXPECT_NE(sa.substr(55), sb.substr(55));
}

TEST(IdentifierNaming, FrozenShortenedName) {
  // Databases store shortened names: this one must never change.
  NamingDB db(63);
  // The name has 72 bytes; the 54 kept ones end at "_with_a_rather", and the next underscore is
  // the separator before the digits.
  EXPECT_EQ(db.shortenIdentifier(std::string(40, 'w') + "_with_a_rather_long_name_objects", false),
            std::string(40, 'w') + "_with_a_rather_58f9de2c");
}

TEST(IdentifierNaming, CheckFlagWithoutDatabaseKeepsTheName) {
  // The table lookup fails without a connection: the name is handed on whole.
  NamingDB db(63);
  // At 80 bytes this name would be cut to 63 if the flag were false, so getting it back whole
  // shows the effect of the failed lookup.
  const std::string longer(80, 'q');
  EXPECT_EQ(db.shortenIdentifier(longer, true), longer);
}

TEST(IdentifierNaming, DerivedNames) {
  EXPECT_EQ(OvexDB::encodeFeatureName("Surface_Form"), "vex_surface_form");
  std::string table;
  std::string index;
  // Both results come back through the reference parameters, with the type and feature names put
  // in lower case.
  OvexDB::getFeatureIndexNames("Word", "Lemma", table, index);
  EXPECT_EQ(table, "word_objects");
  EXPECT_EQ(index, "word_vex_lemma_i");
}

}  // namespace
