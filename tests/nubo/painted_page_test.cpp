// A painted hand-built page compared with the expected picture: the fraction
// of pixels that differ by more than a small amount in any channel must stay
// below 1 percent, so that anti-aliasing may vary but nothing may move.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "page_dump.h"
#include "page_sketch.h"

namespace {

const wxString kExpected = wxString(TEST_SOURCE_DIR) + "/expected/painted-page.png";
const wxString kImages = wxString(TEST_SOURCE_DIR) + "/images/";
const double kBound = 0.01;

double differingFraction(const wxImage& a, const wxImage& b) {
  if (a.GetSize() != b.GetSize()) return 1.0;
  long differing = 0;
  const unsigned char* p = a.GetData();
  const unsigned char* q = b.GetData();
  const long pixels = static_cast<long>(a.GetWidth()) * a.GetHeight();
  for (long i = 0; i < pixels; ++i, p += 3, q += 3)
    if (std::abs(p[0] - q[0]) > 48 || std::abs(p[1] - q[1]) > 48 || std::abs(p[2] - q[2]) > 48) ++differing;
  return static_cast<double>(differing) / pixels;
}

TEST(NuboPaintedPage, MatchesTheExpectedPicture) {
  PageSketch page;
  page.open("h1", {{"bgcolor", "#e0e8ff"}}).font(150, true).text("Prima declinatio").font(100).close();
  page.open("p").text("Rosa, rosae: the rose. ").img(kImages + "sky-100x50.png", -1, -1, 1).close();
  page.open("table", {{"border", "1"}, {"cellpadding", "4"}});
  page.open("tr").open("td", {{"bgcolor", "silver"}}).text("casus").close();
  page.open("td", {{"bgcolor", "silver"}}).text("singularis").close().close();
  page.open("tr").open("td").text("nominativus").close().open("td").colour(*wxRED).text("rosa").close().close();
  page.close();
  wxImage painted = PaintPage(page.root(), 400);
  if (std::getenv("NUBO_UPDATE_GOLDEN")) {
    ASSERT_TRUE(painted.SaveFile(kExpected, wxBITMAP_TYPE_PNG));
    return;
  }
  wxImage expected(kExpected, wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(expected.IsOk()) << kExpected;
  EXPECT_LT(differingFraction(painted, expected), kBound);

  // The comparison does notice a change: the same page three pixels lower.
  wxImage shifted = painted.Size(painted.GetSize(), wxPoint(0, 3), 255, 255, 255);
  EXPECT_GT(differingFraction(shifted, expected), kBound);
}

}  // namespace
