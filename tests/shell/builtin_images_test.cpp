// The gradient images the pages place through the in-memory file system.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/log.h>
#include <wx/image.h>
#include <wx/sstream.h>

#include "builtin_images.h"
#include "vrm_app.h"

namespace {

// The XPM image stored at the location, or an invalid one when there is
// none. Its strings are read here and decoded by the toolkit's XPM decoder
// from memory: the toolkit's XPM file reader copies with overlapping
// strncpy, which a sanitized build reports.
wxImage Load(const wxString& location) {
  wxFileSystem fs;
  std::unique_ptr<wxFSFile> file(fs.OpenFile(location));
  if (file == nullptr) return wxImage();
  wxStringOutputStream out;
  file->GetStream()->Read(out);
  const std::string text = out.GetString().utf8_string();
  EXPECT_EQ(text.compare(0, 9, "/* XPM */"), 0);
  std::vector<std::string> lines;
  for (size_t open = text.find('"'); open != std::string::npos;) {
    const size_t close = text.find('"', open + 1);
    lines.push_back(text.substr(open + 1, close - open - 1));
    open = text.find('"', close + 1);
  }
  std::vector<const char*> data;
  for (const std::string& line : lines) data.push_back(line.c_str());
  return wxImage(data.data());
}

}  // namespace

TEST(GradientImages, ServedFromMemoryUntilRemoved) {
  if (!wxFileSystem::HasHandlerForPath("memory:gradient.xpm"))
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
  AddGradientImages();
  const wxImage wide = Load("memory:gradient.xpm");
  ASSERT_TRUE(wide.IsOk());
  EXPECT_EQ(wide.GetSize(), wxSize(2048, 50));
  const wxImage thin = Load("memory:gradient1px.xpm");
  ASSERT_TRUE(thin.IsOk());
  EXPECT_EQ(thin.GetSize(), wxSize(1, 50));
  // Pale yellow at the top, orange at the bottom.
  EXPECT_EQ(wxColour(thin.GetRed(0, 0), thin.GetGreen(0, 0), thin.GetBlue(0, 0)),
            wxColour(0xFF, 0xE0, 0x70));
  EXPECT_EQ(wxColour(thin.GetRed(0, 49), thin.GetGreen(0, 49), thin.GetBlue(0, 49)),
            wxColour(0xF8, 0xA1, 0x35));
  EXPECT_NEAR(wide.GetGreen(1000, 0), 0xE0, 8);
  EXPECT_NEAR(wide.GetGreen(1000, 49), 0xA1, 8);

  RemoveGradientImages();
  EXPECT_FALSE(Load("memory:gradient.xpm").IsOk());
  EXPECT_FALSE(Load("memory:gradient1px.xpm").IsOk());
}

// Start-up places them when its loop first has time, so a run may end
// before they are there; placing twice or removing what is not there is
// neither an error nor a second copy.
TEST(GradientImages, PlacedAndRemovedOnceEach) {
  if (!wxFileSystem::HasHandlerForPath("memory:gradient.xpm"))
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
  wxLogBuffer* messages = new wxLogBuffer;
  wxLog* former = wxLog::SetActiveTarget(messages);
  AddGradientImages();
  AddGradientImages();
  EXPECT_TRUE(Load("memory:gradient1px.xpm").IsOk());
  RemoveGradientImages();
  RemoveGradientImages();
  EXPECT_FALSE(Load("memory:gradient1px.xpm").IsOk());
  EXPECT_EQ(messages->GetBuffer(), "");
  delete wxLog::SetActiveTarget(former);
}

// Start-up makes the program icon directly; it is the picture its XPM
// describes, pixel for pixel.
TEST(BuiltinIcon, TheImageIsTheXpmsPicture) {
  const wxImage fromXpm = BitmapFromXpm(ProgramIconXpm()).ConvertToImage();
  const wxImage direct = wxBitmap(ProgramIconImage()).ConvertToImage();
  ASSERT_EQ(fromXpm.GetSize(), wxSize(64, 64));
  ASSERT_EQ(direct.GetSize(), wxSize(64, 64));
  EXPECT_FALSE(direct.HasAlpha() || direct.HasMask());
  EXPECT_EQ(fromXpm.HasAlpha() || fromXpm.HasMask(), false);
  EXPECT_EQ(std::memcmp(direct.GetData(), fromXpm.GetData(), 64 * 64 * 3), 0);
  // Blue in the corner, gold in the V.
  EXPECT_LT(direct.GetRed(0, 0), direct.GetBlue(0, 0));
  EXPECT_GT(direct.GetRed(31, 50), direct.GetBlue(31, 50));
}
