// The staged user's guide as the help viewer meets it: a zip holding the
// project file and every page it names, pages the HTML parser of xmllint
// reads without a complaint, links that all lead somewhere inside the book,
// and the toolkit's own help data loading the book with its chapters.
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpdata.h>
#include <wx/init.h>

#include "db_test_util.h"

namespace {

using dbtest::quote;
using dbtest::run;

const std::string kBook = USERS_GUIDE;

// The chapters a learner sees in the viewer's contents, in order.
const std::vector<std::string> kChapters = {
    "Welcome to Vormindel",   "Starting Vormindel",      "The main window",
    "The home page",          "Choosing a quiz",         "Multiple-choice quizzes",
    "Full-parsing quizzes",   "Answers and scores",      "Statistics",
    "Going back and forward", "Options",                 "About Vormindel",
    "Checking for updates",   "The web site",            "Where settings are kept",
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What one page of markup (a page, the contents or the index) holds, as
// xmllint's HTML parser reads it.
struct Page {
  std::vector<std::string> targets;  // hrefs, image sources, contents/index entries
  std::set<std::string> anchors;     // a name= and id= values
  std::string title;
};

Page ReadPage(const std::string& file) {
  const std::string out = run(
      "xmllint --html --xpath \"//a/@href | //img/@src | //param[@name='Local']/@value | "
      "//a/@name | //*/@id | //title\" " + quote(file));
  static const std::regex attribute(R"re(^\s*([\w-]+)="([^"]*)"$)re");
  static const std::regex title("^<title>(.*)</title>$");
  Page page;
  for (const std::string& line : Lines(out)) {
    std::smatch m;
    if (std::regex_match(line, m, title)) {
      page.title = m[1];
    } else if (std::regex_match(line, m, attribute)) {
      if (m[1] == "name" || m[1] == "id") page.anchors.insert(m[2]);
      else page.targets.push_back(m[2]);
    }
  }
  return page;
}

// The book unpacked and read once for all tests.
class UsersGuide : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new dbtest::TempDir();
    s_entries = new std::set<std::string>();
    s_pages = new std::map<std::string, Page>();
    int status = 0;
    const std::string listing = run("unzip -Z1 " + quote(kBook), &status);
    ASSERT_EQ(status, 0) << kBook << " is not a zip";
    for (const std::string& name : Lines(listing)) s_entries->insert(name);
    run("unzip -q " + quote(kBook) + " -d " + quote(s_dir->path()), &status);
    ASSERT_EQ(status, 0);
    for (const std::string& entry : *s_entries) {
      if (EndsWith(entry, ".html") || EndsWith(entry, ".hhc") || EndsWith(entry, ".hhk"))
        (*s_pages)[entry] = ReadPage(Path(entry));
    }
  }
  static void TearDownTestSuite() {
    delete s_pages;
    delete s_entries;
    delete s_dir;
  }

  static std::string Path(const std::string& entry) { return s_dir->file(entry); }
  static bool Has(const std::string& entry) { return s_entries->count(entry) > 0; }

  static dbtest::TempDir* s_dir;
  static std::set<std::string>* s_entries;
  static std::map<std::string, Page>* s_pages;
};

dbtest::TempDir* UsersGuide::s_dir = nullptr;
std::set<std::string>* UsersGuide::s_entries = nullptr;
std::map<std::string, Page>* UsersGuide::s_pages = nullptr;

TEST_F(UsersGuide, ZipHoldsTheProjectAndEveryFileItNames) {
  ASSERT_TRUE(Has("Users-Guide.hhp"));
  std::map<std::string, std::string> options;
  std::set<std::string> files;
  std::string section;
  for (const std::string& line : Lines(dbtest::readFile(Path("Users-Guide.hhp")))) {
    const size_t eq = line.find('=');
    if (line.front() == '[') section = line;
    else if (section == "[FILES]") files.insert(line);
    else if (section == "[OPTIONS]" && eq != std::string::npos)
      options[line.substr(0, eq)] = line.substr(eq + 1);
  }
  EXPECT_EQ(options["Title"], "Vormindel User's Guide");
  for (const char* key : {"Contents file", "Index file", "Default topic"}) {
    EXPECT_TRUE(Has(options[key])) << key << " names \"" << options[key] << "\"";
  }
  for (const std::string& file : files) EXPECT_TRUE(Has(file)) << "[FILES] names " << file;
  // Every page is listed, so that the viewer's search finds it.
  for (const auto& [entry, page] : *s_pages) {
    if (EndsWith(entry, ".html")) {
      EXPECT_TRUE(files.count(entry)) << entry << " not in [FILES]";
    }
  }
}

TEST_F(UsersGuide, EveryPageIsWellFormedHtml) {
  ASSERT_GE(s_pages->size(), kChapters.size() + 2);
  std::string files;
  for (const auto& [entry, page] : *s_pages) files += " " + quote(Path(entry));
  int status = 0;
  const std::string complaints = run("xmllint --html --noout" + files, &status, true);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(complaints, "");
}

TEST_F(UsersGuide, EveryLinkLeadsToAPageAndAnchorOfTheBook) {
  size_t links = 0;
  for (const auto& [entry, page] : *s_pages) {
    for (const std::string& target : page.targets) {
      ++links;
      // The viewer opens nothing outside the book.
      EXPECT_EQ(target.find(':'), std::string::npos) << entry << " links to " << target;
      const size_t hash = target.find('#');
      const std::string file = hash == 0 ? entry : target.substr(0, hash);
      EXPECT_TRUE(Has(file)) << entry << " links to missing " << target;
      if (hash == std::string::npos) continue;
      const auto found = s_pages->find(file);
      EXPECT_TRUE(found != s_pages->end() && found->second.anchors.count(target.substr(hash + 1)))
          << entry << " links to missing anchor " << target;
    }
  }
  EXPECT_GT(links, 100u);
}

TEST_F(UsersGuide, ToolkitHelpDataLoadsTheBookWithItsChapters) {
  wxHtmlHelpData data;
  ASSERT_TRUE(data.AddBook(wxString::FromUTF8(kBook)));
  ASSERT_EQ(data.GetBookRecArray().size(), 1u);
  EXPECT_EQ(data.GetBookRecArray()[0].GetTitle().utf8_string(), "Vormindel User's Guide");

  const wxHtmlHelpDataItems& contents = data.GetContentsArray();
  ASSERT_FALSE(contents.empty());
  // The chapters are the entries one level below the book's own.
  const int chapterLevel = contents[0].level + 1;
  std::vector<std::string> chapters;
  wxFileSystem fs;
  for (size_t i = 0; i < contents.size(); ++i) {
    const wxHtmlHelpDataItem& item = contents[i];
    std::unique_ptr<wxFSFile> file(fs.OpenFile(item.GetFullPath()));
    EXPECT_TRUE(file) << item.name << " opens nothing at " << item.GetFullPath();
    if (item.level != chapterLevel) continue;
    chapters.push_back(item.name.utf8_string());
    // A chapter's entry carries the title of the page it opens.
    EXPECT_EQ((*s_pages)[item.page.utf8_string()].title, chapters.back());
  }
  EXPECT_EQ(chapters, kChapters);

  const wxHtmlHelpDataItems& index = data.GetIndexArray();
  ASSERT_GE(index.size(), 20u);
  for (size_t i = 0; i < index.size(); ++i) {
    std::unique_ptr<wxFSFile> file(fs.OpenFile(index[i].GetFullPath()));
    EXPECT_TRUE(file) << index[i].name << " opens nothing";
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  wxInitializer toolkit(argc, argv);
  if (!toolkit.IsOk()) return 2;
  // The book is a zip; the help data reads it through the archive handler,
  // as the program does.
  wxFileSystem::AddHandler(new wxArchiveFSHandler);
  return RUN_ALL_TESTS();
}
