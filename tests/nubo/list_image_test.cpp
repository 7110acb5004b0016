/*
 * Checks how list rows are placed, how a bullet is drawn, and which size and picture an image cell
 * settles on. The list is filled with boxes of fixed size, so its positions can be worked out by
 * hand. Image cells are built from files under images/ or from a memory file, with the requested
 * size, alignment and scale passed in directly, and drawing is checked by reading pixels back. The
 * last test depends on the display's scale and needs a frame to ask for it.
 */
#include <gtest/gtest.h>
#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/fs_mem.h>

#include <memory>

#include "cell_test_util.h"
#include "colour_printing.h"
#include "nubo_image_cell.h"
#include "nubo_list_cell.h"
#include "page_sketch.h"

namespace {

const wxString kImages = wxString(TEST_SOURCE_DIR) + "/images/";

// An empty name stands for a missing file and passes null to the cell. Width and height of -1 mean
// not requested. The file is closed on return, so the cell must have taken what it needs in its
// constructor.
std::unique_ptr<NuboHtmlImageCell> image(const wxString& name, int width = -1, int height = -1, int align = 8,
                                         double scale = 1.0) {
  wxFileSystem fs;
  std::unique_ptr<wxFSFile> file(name.empty() ? nullptr : fs.OpenFile(kImages + name));
  return std::unique_ptr<NuboHtmlImageCell>(
      new NuboHtmlImageCell(nullptr, file.get(), width, height, align, scale, 1.0, ""));
}

TEST(NuboListCell, MarksAlignWithTheFirstLineOfTheirItems) {
  NuboHtmlContainerCell page;
  NuboHtmlListCell* list = new NuboHtmlListCell(&page);
  list->SetIndent(20, NuboHtmlContainerCell::kLeft);
  // Adds a row: a mark 15 wide, and a content cell whose body has a top indent of 7, which should
  // not push the first line down.
  auto row = [&](int markHeight, int contentHeight, int contentWidth) {
    NuboHtmlContainerCell* mark = new NuboHtmlContainerCell(list);
    NuboHtmlContainerCell* content = new NuboHtmlContainerCell(list);
    mark->InsertCell(new TestBox("m", 15, markHeight));
    NuboHtmlListcontentCell* body = new NuboHtmlListcontentCell(content);
    body->SetIndent(7, NuboHtmlContainerCell::kTop);
    body->InsertCell(new TestBox("c", contentWidth, contentHeight));
    list->AddRow(mark, content);
    return std::make_pair(mark, content);
  };
  auto small = row(10, 30, 100);  // content taller: the number moves down
  auto big = row(40, 10, 50);     // mark taller: the content moves down
  // The first row is 30 high, so its mark of 10 moves down by 30 - 10 = 20. The second starts at
  // 30 and is 40 high, so its content of 10 moves down by 30, to 60.
  list->Layout(400);
  EXPECT_EQ(list->GetMarkColumnWidth(), 15);
  EXPECT_EQ(small.first->GetPosY(), 20);
  EXPECT_EQ(small.second->GetPosY(), 0);  // the content's top indent is dropped
  EXPECT_EQ(big.second->GetPosY(), 30 + 30);
  EXPECT_EQ(big.first->GetPosY(), 30);
  EXPECT_EQ(list->GetHeight(), 30 + 40);
  EXPECT_EQ(list->GetWidth(), 100 + 15 + 20);  // offered more than its maximum
  list->Layout(50);
  // The boxes can't be broken, so the minimum and the maximum width are the same: 100 for the
  // widest content, 15 for the marks and 20 of indent, 135 in all.
  EXPECT_EQ(list->GetWidth(), 100 + 15 + 20);  // never narrower than its minimum

  NuboHtmlListCell empty(nullptr);
  empty.Layout(300);
  EXPECT_EQ(empty.GetWidth(), 0);
  EXPECT_EQ(empty.GetHeight(), 0);
}

TEST(NuboListCell, Bullet) {
  wxBitmap bitmap(40, 40, 24);
  wxMemoryDC dc(bitmap);
  // Set before the mark is made, because the bullet takes its size from the context's character
  // height.
  dc.SetFont(wxFontInfo(9).FaceName("Arial"));
  NuboHtmlListmarkCell mark(dc, *wxRED);
  const int h = dc.GetCharHeight();
  EXPECT_EQ(mark.GetWidth(), h);
  EXPECT_EQ(mark.GetHeight(), h);
  EXPECT_EQ(mark.GetDescent(), h / 3);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(*wxRED_PEN);
  NuboHtmlRenderingInfo info;
  mark.Draw(dc, 0, 0, 0, 40, info);
  dc.SelectObject(wxNullBitmap);
  wxImage painted = bitmap.ConvertToImage();
  // The middle of the bullet: with h = 15 this is 5 + 2 = 7 both ways. The corner at 1, 1 must
  // stay white.
  EXPECT_EQ(PixelAt(painted, h / 3 + h / 6, h / 3 + h / 6), *wxRED);
  EXPECT_EQ(PixelAt(painted, 1, 1), *wxWHITE);
}

TEST(NuboImageCell, SizesFromFileAndRequest) {
  struct Case {
    const char* file;
    int width, height;
    double scale;
    int cellWidth, cellHeight;
    bool picture, frame;
  };
  // A requested width or height replaces that side alone; the other is not scaled to match. The
  // toolkit's picture for a missing file is 29 by 31, and a request for one side adds a frame: the
  // free side becomes 29 + 2 = 31 or 31 + 2 = 33. Without a picture, a side that wasn't requested
  // stays -1.
  const Case cases[] = {
      {"sky-100x50.png", -1, -1, 1, 100, 50, true, false},
      {"sky-100x50.png", 200, -1, 1, 200, 50, true, false},
      {"sky-100x50@2x.png", -1, -1, 2, 100, 50, true, false},
      {"", -1, -1, 1, 29, 31, true, false},    // missing file: the toolkit's picture
      {"", -1, 40, 1, 31, 40, true, true},
      {"", 20, -1, 1, 20, 33, true, true},
      {"broken.png", -1, -1, 1, -1, -1, false, false},  // undecodable: nothing
      {"broken.png", 30, 20, 1, 30, 20, false, false},
      {"sky-100x50.png", 0, -1, 1, 0, -1, false, false},
  };
  for (const Case& c : cases) {
    auto cell = image(c.file, c.width, c.height, 8, c.scale);
    EXPECT_EQ(cell->GetWidth(), c.cellWidth) << c.file << " " << c.width << "x" << c.height;
    EXPECT_EQ(cell->GetHeight(), c.cellHeight) << c.file << " " << c.width << "x" << c.height;
    EXPECT_EQ(cell->GetBitmap() != nullptr, c.picture) << c.file;
    EXPECT_EQ(cell->ShowsFrame(), c.frame) << c.file;
    EXPECT_FALSE(cell->GetCanLiveOnPagebreak());
  }
  auto missing = image("");
  wxBitmap art = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER);
  EXPECT_EQ(missing->GetBitmap()->GetSize(), art.GetSize());
  auto doubled = image("sky-100x50@2x.png", -1, -1, 8, 2);
  EXPECT_EQ(doubled->GetBitmap()->GetWidth(), 200);  // every pixel of the file is kept
}

TEST(NuboImageCell, DescentAndLink) {
  // Alignment decides how much of the 31 hangs below the baseline: half, rounded down, for 1,
  // everything for 4 and nothing for 8.
  EXPECT_EQ(image("red-40x20.png", -1, 31, 1)->GetDescent(), 15);
  EXPECT_EQ(image("red-40x20.png", -1, 31, 4)->GetDescent(), 31);
  EXPECT_EQ(image("red-40x20.png", -1, 31, 8)->GetDescent(), 0);
  NuboHtmlContainerCell page;
  wxFileSystem fs;
  std::unique_ptr<wxFSFile> file(fs.OpenFile(kImages + "red-40x20.png"));
  // The page holds this picture alone and nothing named "map", and the cell still answers with its
  // own link, even for a point far outside its 40 by 20 pixels.
  NuboHtmlImageCell* cell = new NuboHtmlImageCell(nullptr, file.get(), -1, -1, 8, 1, 1, "map");
  page.InsertCell(cell);
  cell->SetLink(NuboHtmlLinkInfo("quiz://latin/choose"));
  ASSERT_NE(cell->GetLink(39, 19), nullptr);
  EXPECT_EQ(cell->GetLink(39, 19)->GetHref(), "quiz://latin/choose");
  EXPECT_EQ(cell->GetLink(500, 500), cell->GetLink(0, 0));
}

TEST(NuboImageCell, DrawsStretchedToItsBox) {
  auto cell = image("red-40x20.png", 80, 10);
  wxBitmap bitmap(100, 30, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  NuboHtmlRenderingInfo info;
  // The box covers x from 5 to 84 and y from 5 to 14. At its natural 40 by 20 the picture would
  // miss the point 83, 13 and cover the row y = 16 near its left edge.
  cell->Draw(dc, 5, 5, 0, 30, info);
  dc.SelectObject(wxNullBitmap);
  wxImage painted = bitmap.ConvertToImage();
  EXPECT_EQ(PixelAt(painted, 6, 6), wxColour(0xcc, 0x22, 0x00));
  EXPECT_EQ(PixelAt(painted, 83, 13), wxColour(0xcc, 0x22, 0x00));
  EXPECT_EQ(PixelAt(painted, 86, 13), *wxWHITE);
  EXPECT_EQ(PixelAt(painted, 50, 16), *wxWHITE);
}

// A picture is decoded once, and again when the file under its name is
// replaced, however alike the two files are (same size, same length).
TEST(NuboImageCell, AFileReplacedUnderItsNameShowsItsNewPicture) {
  if (!wxFileSystem::HasHandlerForPath("memory:x")) wxFileSystem::AddHandler(new wxMemoryFSHandler);
  // Stores a picture of one colour, builds a cell from it and removes the file, so that the same
  // name is free for the next call. The pixel is read after the removal, from the bitmap the cell
  // holds.
  auto paintedColour = [](const wxColour& colour) {
    wxImage picture(12, 6);
    picture.SetRGB(wxRect(0, 0, 12, 6), colour.Red(), colour.Green(), colour.Blue());
    wxMemoryFSHandler::AddFile("nubo-replaced.bmp", picture, wxBITMAP_TYPE_BMP);
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> file(fs.OpenFile("memory:nubo-replaced.bmp"));
    NuboHtmlImageCell cell(nullptr, file.get(), -1, -1, 8, 1, 1, "");
    wxMemoryFSHandler::RemoveFile("nubo-replaced.bmp");
    EXPECT_EQ(cell.GetWidth(), 12);
    // Without a bitmap the invalid colour fails the caller's comparison instead of ending the
    // program on a null pointer.
    if (!cell.GetBitmap()) return wxColour();
    return PixelAt(cell.GetBitmap()->ConvertToImage(), 5, 3);
  };
  EXPECT_EQ(paintedColour(*wxRED), *wxRED);
  EXPECT_EQ(paintedColour(*wxRED), *wxRED);
  // Same name, size and length as the red file before it, so a cache that went by these alone
  // would still show red. The last call checks the way back.
  EXPECT_EQ(paintedColour(*wxBLUE), *wxBLUE);
  EXPECT_EQ(paintedColour(*wxRED), *wxRED);
}

// Run once more with GDK_SCALE=2 (a test of its own): the page builder's
// choice of the "@2x" file on a doubled display keeps the natural size.
TEST(NuboImageCell, NaturalSizeOnTheDisplaysScale) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "scale");
  const double scale = frame->GetContentScaleFactor();
  // Any scale from 2 up uses the doubled file with a picture scale of 2, so 200 pixels still give
  // a width of 100.
  const bool doubled = scale >= 2;
  auto cell = image(doubled ? "sky-100x50@2x.png" : "sky-100x50.png", -1, -1, 8, doubled ? 2 : 1);
  EXPECT_EQ(cell->GetWidth(), 100);
  EXPECT_EQ(cell->GetHeight(), 50);
  // Lets the run with a set scale prove that the display really has it; without the variable only
  // the natural size is checked.
  if (const char* expected = std::getenv("NUBO_EXPECT_SCALE")) {
    EXPECT_EQ(scale, std::atof(expected));
  }
  frame->Destroy();
}

}  // namespace
