// The help book read through before the help viewer gets it: the staged
// guide passes; missing, empty, damaged books and zips without a help
// project are unreadable; books that unpack to more than the limit are too
// large, whatever sizes they declare. Books that the viewer would load
// without end, or crash on, are unreadable too: too many files or
// projects, a cache file, a project naming what the book lacks, markup with
// too many tags or nested too deep.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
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

// Each crafted book differs from a small good one in one way.
TEST_F(HelpBookTest, BooksTheViewerWouldChokeOnAreUnreadable) {
  auto files = [](size_t count) {
    std::vector<ZipEntrySpec> more;
    for (size_t i = 0; i < count; ++i) more.push_back({"f" + std::to_string(i) + ".txt", "", 0});
    return more;
  };
  auto nested = [](const std::string& tag, size_t levels) {
    return Repeated("<" + tag + ">", levels) + Repeated("</" + tag + ">", levels);
  };
  auto project = [](const std::string& line) { return kHelpProject + line + "\n"; };
  const std::string padded = kHelpProject;
  std::string crossed;
  for (int i = 0; i < 65; ++i) crossed += "<a" + std::to_string(i) + ">";
  for (int i = 0; i < 65; ++i) crossed += "</a" + std::to_string(i) + ">";
  std::vector<ZipEntrySpec> projectLast = HelpBookFiles(nested("ul", 65));
  std::rotate(projectLast.begin(), projectLast.begin() + 1, projectLast.end());
  const struct {
    const char* what;
    std::vector<ZipEntrySpec> files;
    HelpBookCheck expected;
  } cases[] = {
      {"plain", HelpBookFiles("<ul><li>x</ul>"), HelpBookCheck::kReadable},
      {"10,000 files", HelpBookFiles("", files(9996)), HelpBookCheck::kReadable},
      {"10,001 files", HelpBookFiles("", files(9997)), HelpBookCheck::kUnreadable},
      {"a second project at the root", HelpBookFiles("", {{"other.hhp", kHelpProject, 0}}),
       HelpBookCheck::kUnreadable},
      {"a second project in a folder", HelpBookFiles("", {{"more/other.hhp", kHelpProject, 0}}),
       HelpBookCheck::kReadable},
      {"a project of 1 MB", HelpBookFiles("", {}, padded + std::string((1 << 20) - padded.size(), '\n')),
       HelpBookCheck::kReadable},
      {"a project over 1 MB",
       HelpBookFiles("", {}, padded + std::string((1 << 20) + 1 - padded.size(), '\n')),
       HelpBookCheck::kUnreadable},
      {"a cache file", HelpBookFiles("", {{"book.hhp.cached", "0123456789ab", 0}}),
       HelpBookCheck::kUnreadable},
      {"contents by an absolute name", HelpBookFiles("", {}, project("Contents file=/etc/hosts")),
       HelpBookCheck::kUnreadable},
      {"an index by a file: name", HelpBookFiles("", {}, project("Index file=file:/etc/hosts")),
       HelpBookCheck::kUnreadable},
      {"a first page not in the book", HelpBookFiles("", {}, project("Default topic=none.html")),
       HelpBookCheck::kUnreadable},
      {"a first page with an anchor", HelpBookFiles("", {}, project("Default topic=index.html#top")),
       HelpBookCheck::kReadable},
      {"20,000 tags", HelpBookFiles(Repeated("<p>", 20000)), HelpBookCheck::kReadable},
      {"20,001 tags", HelpBookFiles(Repeated("<p>", 10001) + Repeated("</a>", 10000)),
       HelpBookCheck::kUnreadable},
      {"64 levels, items never closed",
       HelpBookFiles(Repeated("<ul>", 64) + Repeated("<li><param><meta>", 300) + Repeated("</ul>", 64)),
       HelpBookCheck::kReadable},
      {"65 levels", HelpBookFiles(nested("ul", 65)), HelpBookCheck::kUnreadable},
      {"65 levels in either case", HelpBookFiles(Repeated("<UL>", 65) + Repeated("</ul >", 65)),
       HelpBookCheck::kUnreadable},
      {"65 pairs across each other", HelpBookFiles(crossed), HelpBookCheck::kUnreadable},
      {"65 levels before the project", projectLast, HelpBookCheck::kUnreadable},
      {"65 levels in a page", HelpBookFiles("", {{"deep/page.htm", nested("b", 65), 0}}),
       HelpBookCheck::kUnreadable},
      {"65 levels in a file of no markup name", HelpBookFiles("", {{"notes.txt", nested("b", 65), 0}}),
       HelpBookCheck::kReadable},
      {"65 levels in contents of another name",
       HelpBookFiles("", {{"contents.txt", nested("b", 65), 0}}, project("Contents file=contents.txt")),
       HelpBookCheck::kUnreadable},
  };
  for (const auto& c : cases) {
    WriteZip(file("book.htb"), c.files);
    EXPECT_EQ(CheckHelpBook(wxString::FromUTF8(file("book.htb"))), c.expected) << c.what;
  }
}

// A FIFO in the book's place is refused at once, not waited on; a symlink
// to a good book passes.
TEST_F(HelpBookTest, OnlyARegularFileIsOpened) {
  ASSERT_EQ(mkfifo(file("fifo").c_str(), 0644), 0);
  EXPECT_EQ(CheckHelpBook(wxString::FromUTF8(file("fifo"))), HelpBookCheck::kUnreadable);
  EXPECT_EQ(CheckHelpBook(wxString::FromUTF8(m_dir)), HelpBookCheck::kUnreadable);
  std::filesystem::create_symlink(kGuide, file("link"));
  EXPECT_EQ(CheckHelpBook(wxString::FromUTF8(file("link"))), HelpBookCheck::kReadable);
}

double ThreadMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The program's own guide is checked on every Help. Its cost is the
// processor time of the check, the fastest of a few, apart from what a busy
// machine adds while the check waits.
TEST_F(HelpBookTest, TheGuideIsCheckedQuickly) {
  double fastest = 1e9;
  for (int run = 0; run < 5; ++run) {
    const double start = ThreadMilliseconds();
    ASSERT_EQ(CheckHelpBook(wxString::FromUTF8(kGuide)), HelpBookCheck::kReadable);
    fastest = std::min(fastest, ThreadMilliseconds() - start);
  }
  RecordProperty("guide_check_ms", std::to_string(fastest));
  std::printf("checking the guide took %.2f ms\n", fastest);
  EXPECT_LT(fastest, 100.0);
}

}  // namespace
