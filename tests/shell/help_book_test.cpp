// The help book read through before the help viewer gets it: the staged
// guide passes; missing, empty, damaged books and zips without a help
// project are unreadable; books that unpack to more than the limit are too
// large, whatever sizes they declare.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "help_book.h"
#include "help_book_maker.h"
#include "shell_test_util.h"

namespace {

const std::string kGuide = STAGE_DIR "/doc/Users-Guide.htb";

class HelpBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/vrm-book-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_dir = folder;
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  std::string file(const std::string& name) const { return m_dir + "/" + name; }
  std::string m_dir;
};

TEST_F(HelpBookTest, OnlyABookThatUnpacksWholeWithinTheLimitPasses) {
  const size_t limit = 1 << 20;
  const std::string guide = ReadFile(kGuide);
  ASSERT_GT(guide.size(), 1000u);
  WriteFile(file("empty"), "");
  WriteFile(file("text"), "<html>not a zip</html>\n");
  WriteFile(file("cut"), guide.substr(0, guide.size() / 2));
  WriteFile(file("tail-cut"), guide.substr(0, guide.size() - 10));
  WriteZip(file("no-project"), {{"index.html", "<html></html>", 0}});
  WriteZip(file("small"), {{"book.hhp", "[OPTIONS]\n", 0}, {"index.html", "", limit - 10}});
  WriteZip(file("bomb"), {{"book.hhp", "[OPTIONS]\n", 0}, {"index.html", "", limit + 1}});
  WriteZip(file("many"), {{"book.hhp", "[OPTIONS]\n", 0}, {"a.html", "", limit / 2},
                          {"b.html", "", limit / 2}, {"c.html", "", limit / 2}});
  // Declared as 100 bytes, unpacking to four times the limit.
  WriteZip(file("liar"), {{"index.html", "", 4 * limit}, {"book.hhp", "[OPTIONS]\n", 0}});
  DeclareSizes(file("liar"), 100);
  // A checksum that does not match what the entry unpacks to.
  WriteZip(file("bad-crc"), {{"book.hhp", "[OPTIONS]\n", 0}, {"index.html", "<p>x</p>", 0}});
  DeclareSizes(file("bad-crc"), 8, 0x12345678);
  const struct {
    std::string path;
    HelpBookCheck expected;
  } cases[] = {
      {kGuide, HelpBookCheck::kReadable},
      {file("small"), HelpBookCheck::kReadable},
      {file("missing"), HelpBookCheck::kUnreadable},
      {file("empty"), HelpBookCheck::kUnreadable},
      {file("text"), HelpBookCheck::kUnreadable},
      {file("cut"), HelpBookCheck::kUnreadable},
      {file("tail-cut"), HelpBookCheck::kUnreadable},
      {file("no-project"), HelpBookCheck::kUnreadable},
      {file("bad-crc"), HelpBookCheck::kUnreadable},
      {file("bomb"), HelpBookCheck::kTooLarge},
      {file("many"), HelpBookCheck::kTooLarge},
      {file("liar"), HelpBookCheck::kTooLarge},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckHelpBook(wxString::FromUTF8(c.path), c.path == kGuide ? kHelpBookLimit : limit),
              c.expected)
        << c.path;
  }
  // Small on disk.
  EXPECT_LT(ReadFile(file("liar")).size(), 20000u);
}

}  // namespace
