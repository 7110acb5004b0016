// One markup page per family of the tag vocabulary, built and laid out at
// 400 pixels, compared as detailed tree dumps with golden/builder/. The same
// dumps come from "nubo-render --details --width 400 PAGE OUT.png".
// NUBO_UPDATE_GOLDEN=1 rewrites the files instead (review the difference
// before committing it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "page_builder.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void expectGolden(const std::string& page, const std::string& golden, double pixelScale = 1.0) {
  const std::string dir = TEST_SOURCE_DIR;
  const std::string markup = readFile(dir + "/pages/builder/" + page + ".html");
  ASSERT_FALSE(markup.empty()) << page;
  NuboResetFormWidgetIds();
  MarkupPages pages(true, pixelScale);
  const std::string dump = pages.dump(markup);
  const std::string path = dir + "/golden/builder/" + golden + ".txt";
  if (std::getenv("NUBO_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << dump;
    return;
  }
  EXPECT_EQ(dump, readFile(path)) << path;
}

class NuboBuilderGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(NuboBuilderGolden, TreeDumpOfTheFamilyPage) { expectGolden(GetParam(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(Families, NuboBuilderGolden,
                         ::testing::Values("text", "inline", "links", "blocks", "lists", "tables", "forms", "images"));

TEST(NuboBuilderGoldenScale2, ImagesPreferTheirDoubleSizeFiles) { expectGolden("images", "images-scale-2", 2.0); }

}  // namespace
