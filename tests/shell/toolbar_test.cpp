// The custom toolbar in a real frame: layout of buttons and stretchable
// spaces, clicks turned into menu commands, update-UI states, and tools
// whose image is missing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "shell_test_util.h"
#include "styled_toolbar.h"

namespace {

wxBitmap Solid(int width, int height, const wxColour& colour) {
  wxBitmap bitmap(width, height, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(colour));
  dc.Clear();
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

wxColour PixelAt(const wxBitmap& bitmap, int x, int y) {
  const wxImage image = bitmap.ConvertToImage();
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// A frame holding one toolbar across its top, recording the menu commands
// and answering update-UI requests from a table.
class ToolbarFrame : public wxFrame {
 public:
  explicit ToolbarFrame(const wxBitmap& background)
      : wxFrame(nullptr, wxID_ANY, "toolbar", wxPoint(0, 0), wxSize(400, 120)) {
    toolBar = new MyStyledToolBar(background, wxColour(74, 74, 74), this, wxID_ANY,
                                  wxDefaultPosition, 0);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(toolBar, 0, wxEXPAND | wxALL, 0);
    SetSizer(sizer);
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
      commands.push_back(e.GetId());
      states.push_back(e.GetInt());
    });
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
      if (e.GetId() == 2) e.Enable(enableTwo);
    });
  }
  MyStyledToolBar* toolBar;
  std::vector<int> commands;
  std::vector<int> states;
  bool enableTwo = true;
};

struct FrameCloser {
  void operator()(wxFrame* frame) const { frame->Destroy(); }
};

std::unique_ptr<ToolbarFrame, FrameCloser> ShowFrame(const wxBitmap& background) {
  std::unique_ptr<ToolbarFrame, FrameCloser> frame(new ToolbarFrame(background));
  frame->Show();
  frame->Layout();
  RunEventsUntil([&] { return frame->IsShownOnScreen() && frame->toolBar->GetSize().x > 300; });
  RunEventsFor(100);
  return frame;
}

void ClickToolbarAt(MyStyledToolBar* toolBar, int x) {
  ClickAtScreen(toolBar->ClientToScreen(wxPoint(x, 5)));
}

}  // namespace

TEST(Toolbar, LaysOutButtonsAndSpacesAsTheWindowWide) {
  auto frame = ShowFrame(Solid(16, 30, *wxBLUE));
  MyStyledToolBar* bar = frame->toolBar;
  EXPECT_EQ(bar->GetSize().y, 30);  // as tall as the background image
  const wxBitmap button = Solid(20, 10, *wxRED);
  for (int id : {1, 2}) bar->AddTool(id, "", button, wxNullBitmap, wxITEM_NORMAL, "s", "l");
  bar->AddStretchableSpace();
  bar->AddTool(3, "", Solid(20, 40, *wxGREEN), wxNullBitmap, wxITEM_NORMAL, "", "l");
  bar->Realize();
  const int width = bar->GetClientSize().x;
  EXPECT_EQ(bar->GetToolAt(0)->m_x, 4);
  EXPECT_EQ(bar->GetToolAt(0)->m_y, 10);
  EXPECT_EQ(bar->GetToolAt(1)->m_x, 26);
  // The last tool ends margin plus padding before the right edge; taller
  // than the bar, it sits at the top.
  EXPECT_EQ(bar->GetToolAt(3)->m_x + 20, width - 6);
  EXPECT_EQ(bar->GetToolAt(3)->m_y, 0);

  // Two spaces share the spare width; the remainder stays at the right.
  bar->ClearTools();
  bar->AddStretchableSpace();
  bar->AddTool(1, "", button, wxNullBitmap, wxITEM_NORMAL, "", "");
  bar->AddStretchableSpace();
  bar->Realize();
  const int spare = width - 8 - 22;
  EXPECT_EQ(bar->GetToolAt(0)->m_stretchWidth, spare / 2);
  EXPECT_EQ(bar->GetToolAt(1)->m_x, 4 + spare / 2);

  // Tools wider than the window: spaces shrink to nothing.
  bar->ClearTools();
  bar->AddTool(1, "", Solid(width, 10, *wxRED), wxNullBitmap, wxITEM_NORMAL, "", "");
  bar->AddStretchableSpace();
  bar->AddTool(2, "", button, wxNullBitmap, wxITEM_NORMAL, "", "");
  bar->Realize();
  EXPECT_EQ(bar->GetToolAt(1)->m_stretchWidth, 0);
  EXPECT_EQ(bar->GetToolAt(2)->m_x, 4 + width + 2);

  // A hidden tool takes no room, so the space grows; an index outside the
  // row changes nothing.
  bar->HideTool(0);
  EXPECT_EQ(bar->GetToolAt(2)->m_x, 4 + width - 8 - 22);
  bar->ShowTool(3, true, true);
  bar->ShowTool(-1, true, true);
  EXPECT_EQ(bar->GetToolsCount(), 3);
}

TEST(Toolbar, PaintsFillColourAndTiledBackground) {
  wxBitmap background = Solid(10, 30, *wxBLUE);
  {
    wxMemoryDC dc(background);
    dc.SetPen(*wxYELLOW_PEN);
    dc.DrawLine(0, 0, 0, 30);  // the first column of every tile
  }
  auto frame = ShowFrame(background);
  const wxBitmap* buffer = frame->toolBar->GetBuffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetWidth(), frame->toolBar->GetClientSize().x);
  EXPECT_EQ(PixelAt(*buffer, 0, 5), *wxYELLOW);
  EXPECT_EQ(PixelAt(*buffer, 20, 5), *wxYELLOW);
  EXPECT_EQ(PixelAt(*buffer, 25, 5), *wxBLUE);

  // Without a background image the strip is the fill colour alone.
  auto plain = ShowFrame(wxBitmap());
  ASSERT_NE(plain->toolBar->GetBuffer(), nullptr);
  EXPECT_EQ(PixelAt(*plain->toolBar->GetBuffer(), 5, 0), wxColour(74, 74, 74));
}

TEST(Toolbar, ClicksSendMenuCommands) {
  auto frame = ShowFrame(Solid(16, 30, *wxBLUE));
  MyStyledToolBar* bar = frame->toolBar;
  const wxBitmap button = Solid(20, 20, *wxRED);
  bar->AddTool(1, "", button, wxNullBitmap, wxITEM_NORMAL, "", "");
  bar->AddTool(2, "", button, wxNullBitmap, wxITEM_NORMAL, "", "");
  bar->AddTool(2, "", button, wxNullBitmap, wxITEM_NORMAL, "", "");  // same id again
  bar->AddTool(4, "", button, wxNullBitmap, wxITEM_CHECK, "", "");
  bar->Realize();

  ClickToolbarAt(bar, 4 + 20);  // tool 1's right edge belongs to it
  ClickToolbarAt(bar, 25);      // the padding between tools 1 and 2
  ClickToolbarAt(bar, 60);      // the second tool with id 2
  ClickToolbarAt(bar, 80);      // the check button: off, then on
  ClickToolbarAt(bar, 80);
  ClickToolbarAt(bar, 300);     // no tool there
  EXPECT_EQ(frame->commands, (std::vector<int>{1, 2, 4, 4}));
  EXPECT_EQ(frame->states, (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(bar->FindById(2), bar->GetToolAt(1));
}

TEST(Toolbar, UpdateUIGreysToolsAndMissingImagesGiveEmptyTools) {
  auto frame = ShowFrame(Solid(16, 30, *wxBLUE));
  MyStyledToolBar* bar = frame->toolBar;
  bar->AddTool(1, "", wxBitmap(), wxNullBitmap, wxITEM_NORMAL, "", "");  // image missing
  bar->AddTool(2, "", Solid(20, 20, *wxRED), wxNullBitmap, wxITEM_NORMAL, "", "");
  bar->Realize();
  EXPECT_EQ(bar->GetToolAt(0)->GetWidth(), 0);
  EXPECT_EQ(bar->GetToolAt(1)->m_x, 6);
  // A greyscale copy stands for the disabled look.
  const wxBitmap& grey = bar->GetToolAt(1)->m_disabledBitmap;
  ASSERT_TRUE(grey.IsOk());
  const wxColour pixel = PixelAt(grey, 5, 5);
  EXPECT_EQ(pixel.Red(), pixel.Green());
  EXPECT_EQ(pixel.Green(), pixel.Blue());

  frame->enableTwo = false;
  bar->UpdateWindowUI(wxUPDATE_UI_NONE);
  EXPECT_FALSE(bar->GetToolAt(1)->m_enabled);
  EXPECT_FALSE(bar->EnableTool(2, false));
  EXPECT_FALSE(bar->EnableTool(99, true));
  frame->enableTwo = true;
  bar->UpdateWindowUI(wxUPDATE_UI_NONE);
  EXPECT_TRUE(bar->GetToolAt(1)->m_enabled);

  // A greyed tool still sends its command; the receiver decides. The empty
  // tool paints without complaint.
  frame->enableTwo = false;
  bar->UpdateWindowUI(wxUPDATE_UI_NONE);
  ClickToolbarAt(bar, 10);
  bar->Refresh();
  RunEventsFor(100);
  EXPECT_EQ(frame->commands, (std::vector<int>{2}));
}
