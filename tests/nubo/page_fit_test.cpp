// Pages whose content needs more room than the view offers: tables in
// which a cell's content is indented (as the quiz pages indent theirs), and
// a row of bordered category boxes. Whatever the width, every word gets a
// place of its own inside the page's width and height, and a rule without
// WIDTH spans the page. The same pages are nubo-render's golden dumps under
// golden/fit/.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "nubo_small_cells.h"
#include "nubo_word_cell.h"
#include "page_builder.h"

namespace {

std::string readPage(const std::string& name) {
  std::ifstream in(std::string(TEST_SOURCE_DIR) + "/pages/fit/" + name + ".html", std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct Leaves {
  std::vector<const NuboHtmlWordCell*> words;
  std::vector<const NuboHtmlLineCell*> rules;
};

void collect(const NuboHtmlCell* cell, Leaves& leaves) {
  for (const NuboHtmlCell* c = cell->GetFirstChild(); c; c = c->GetNext()) {
    if (auto* word = dynamic_cast<const NuboHtmlWordCell*>(c)) {
      if (!word->IsBlank()) leaves.words.push_back(word);
    } else if (auto* rule = dynamic_cast<const NuboHtmlLineCell*>(c)) {
      leaves.rules.push_back(rule);
    }
    collect(c, leaves);
  }
}

TEST(NuboPageFit, EveryWordHasItsOwnPlaceInsideThePage) {
  const struct {
    const char* page;
    int width;
    size_t words;
  } cases[] = {
      {"indented-cell", 300, 5}, {"indented-cell", 60, 5}, {"indented-cell", 1, 5},
      {"parsing-boxes", 600, 38}, {"parsing-boxes", 300, 38},
  };
  for (const auto& c : cases) {
    MarkupPages pages;
    BuiltPage page = pages.build(readPage(c.page));
    ASSERT_TRUE(page.ok) << c.page << ": " << page.error;
    page.root->Layout(c.width);
    Leaves leaves;
    collect(page.root.get(), leaves);
    ASSERT_EQ(leaves.words.size(), c.words) << c.page;
    std::set<std::pair<int, int>> places;
    for (const NuboHtmlWordCell* word : leaves.words) {
      const wxPoint at = word->GetAbsPos();
      const std::string what = std::string(c.page) + " at " + std::to_string(c.width) + ": \"" +
                               word->ToText(nullptr).ToStdString() + "\"";
      EXPECT_TRUE(places.insert({at.x, at.y}).second) << what << " shares its place";
      EXPECT_GE(at.x, 0) << what;
      EXPECT_LE(at.x + word->GetWidth(), page.root->GetWidth()) << what << " lies beyond the page's width";
      EXPECT_LE(at.y + word->GetHeight(), page.root->GetHeight()) << what << " lies below the page";
    }
    for (const NuboHtmlLineCell* rule : leaves.rules)
      EXPECT_EQ(rule->GetWidth(), c.width) << c.page << ": the rule spans the width offered";
  }
}

}  // namespace
