/*
 * Draws a toolbar by hand on a panel with a tiled background. MyStyledPanel keeps the background
 * in an off-screen bitmap and copies it when painting. MyStyledToolBar owns a list of tools,
 * places them from left to right in LayoutTools and draws them over that background. A click is
 * matched to a tool by its horizontal position and sent as a menu event, while update events feed
 * enabled and checked states back. Changing a tool does not by itself move its neighbours, so
 * Realize, a relayout or a resize must follow.
 */
#include "styled_toolbar.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace {

// An image the content lacks arrives as an invalid bitmap: it measures 0
// and draws nothing, rather than tripping the toolkit's assertions.
int WidthOf(const wxBitmap& bitmap) { return bitmap.IsOk() ? bitmap.GetWidth() : 0; }
int HeightOf(const wxBitmap& bitmap) { return bitmap.IsOk() ? bitmap.GetHeight() : 0; }

void DrawIfValid(wxDC& dc, const wxBitmap& bitmap, int x, int y) {
  if (bitmap.IsOk()) dc.DrawBitmap(bitmap, x, y, true);
}

// An invalid bitmap stays invalid, as it cannot be converted to an image.
wxBitmap Greyed(const wxBitmap& bitmap) {
  if (!bitmap.IsOk()) return wxBitmap();
  return wxBitmap(bitmap.ConvertToImage().ConvertToGreyscale(), -1, 1.0);
}

}  // namespace

// ---------------------------------------------------------------------------
// MyStyledPanel

wxBEGIN_EVENT_TABLE(MyStyledPanel, wxPanel)
  EVT_PAINT(MyStyledPanel::OnPaint)
  EVT_SIZE(MyStyledPanel::OnSize)
wxEND_EVENT_TABLE()

MyStyledPanel::MyStyledPanel(const wxBitmap& background, const wxColour& colour,
                             wxWindow* parent, wxWindowID id, const wxPoint& pos, long style)
    : wxPanel(parent, id, pos, wxDefaultSize, style, "panel"),
      m_background(background),
      m_backgroundHasMask(background.IsOk() && background.GetMask() != nullptr),
      m_backgroundWidth(WidthOf(background)),
      m_backgroundHeight(HeightOf(background)),
      m_colour(colour),
      m_pBuffer(nullptr) {
  // The panel paints its whole area itself; this style keeps the system from erasing it first and
  // is what wxAutoBufferedPaintDC requires.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // Builds the first buffer without waiting for a real size event.
  wxSizeEvent empty;
  MyStyledPanel::OnSize(empty);
}

MyStyledPanel::~MyStyledPanel() { delete m_pBuffer; }

// The width of -1 leaves the width to the layout; the height is the background image's.
wxSize MyStyledPanel::DoGetBestSize() const { return wxSize(-1, m_backgroundHeight); }

void MyStyledPanel::OnSize(wxSizeEvent& event) {
  event.Skip();
  const wxSize client = GetClientSize();
  // At zero width the old buffer stays.
  if (client.GetWidth() > 0) RebuildBuffer(wxSize(client.GetWidth(), m_backgroundHeight));
}

// Replaces the buffer with one of the given size, filled with the colour and then covered by the
// background image, if there is one.
void MyStyledPanel::RebuildBuffer(const wxSize& size) {
  delete m_pBuffer;
  // Cleared before the allocation, so that the destructor cannot delete the old bitmap a second
  // time should new throw.
  m_pBuffer = nullptr;
  // A bitmap needs a positive size; a panel without height keeps a
  // one-pixel strip so that painting has something to copy.
  m_pBuffer = new wxBitmap(std::max(size.GetWidth(), 1), std::max(size.GetHeight(), 1), -1);
  wxMemoryDC dc(*m_pBuffer);
  dc.SetBackground(wxBrush(m_colour, wxBRUSHSTYLE_SOLID));
  dc.Clear();
  // A width of 0 would keep the loop from advancing. A 100 pixel image on a 250 pixel buffer is
  // drawn at 0, 100 and 200, the last copy cut off.
  if (m_backgroundWidth > 0) {
    for (int x = 0; x < m_pBuffer->GetWidth(); x += m_backgroundWidth)
      dc.DrawBitmap(m_background, x, 0, false);
  }
  // The bitmap must be free of this DC before another one draws it.
  dc.SelectObject(wxNullBitmap);
}

void MyStyledPanel::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize client = GetClientSize();
  if (m_pBuffer == nullptr) RebuildBuffer(client);
  // OnSize builds the buffer only as tall as the image, so here it is made to fit the real client
  // area. When the client is exactly one image in size, the buffer from OnSize already fits.
  if (client != wxSize(m_backgroundWidth, m_backgroundHeight)) RebuildBuffer(client);
  dc.DrawBitmap(*m_pBuffer, 0, 0, m_backgroundHasMask);
}

// ---------------------------------------------------------------------------
// MyToolBarTool

MyToolBarTool::MyToolBarTool(MyStyledToolBar* toolBar, int id, const wxBitmap& bitmap,
                             const wxBitmap& disabledBitmap, wxItemKind kind,
                             const wxString& shortHelp, const wxString& longHelp)
    : m_toolBar(toolBar), m_control(nullptr), m_style(kButton), m_id(id), m_kind(kind),
      m_enabled(true), m_toggled(true), m_shown(true), m_bitmap(bitmap),
      m_disabledBitmap(disabledBitmap.IsOk() ? disabledBitmap : Greyed(bitmap)),
      m_shortHelp(shortHelp), m_longHelp(longHelp), m_x(0), m_y(0), m_stretchWidth(0) {}

// The tool takes the window's own id, so FindById finds a control like a button; without a window
// the id is -1.
MyToolBarTool::MyToolBarTool(MyStyledToolBar* toolBar, wxWindow* control)
    : m_toolBar(toolBar), m_control(control), m_style(kControl),
      m_id(control != nullptr ? control->GetId() : -1), m_kind(wxITEM_MAX), m_enabled(true),
      m_toggled(true), m_shown(true), m_x(0), m_y(0), m_stretchWidth(0) {}

// For separators and stretchable spaces, which carry no id of their own.
MyToolBarTool::MyToolBarTool(MyStyledToolBar* toolBar, int style)
    : m_toolBar(toolBar), m_control(nullptr), m_style(style), m_id(-1), m_kind(wxITEM_MAX),
      m_enabled(true), m_toggled(true), m_shown(true), m_x(0), m_y(0), m_stretchWidth(0) {}

// The tool owns its control: deleting the tool destroys the window.
MyToolBarTool::~MyToolBarTool() {
  if (m_control != nullptr) m_control->Destroy();
}

// LayoutTools takes the larger of a control's best and current size. Asking for an empty size
// first lets a control that was once larger shrink again.
void MyToolBarTool::ResetControlSize() {
  if (m_style == kControl && m_shown && m_control != nullptr)
    m_control->SetSize(0, 0, 0, 0, wxSIZE_AUTO);
}

// A hidden tool measures 0, which is how the layout closes the gap it leaves.
int MyToolBarTool::GetWidth() const {
  if (!m_shown) return 0;
  switch (m_style) {
    case kButton:
      // The wider of the two images, so that toggling never shifts the tools to the right of this
      // one.
      if (m_kind == wxITEM_CHECK) return std::max(WidthOf(m_bitmap), WidthOf(m_disabledBitmap));
      return WidthOf(m_bitmap);
    case kSeparator:
      return GetSeparatorWidth();
    case kControl:
      if (m_control == nullptr) return 0;
      return std::max(m_control->GetBestSize().GetWidth(), m_control->GetSize().GetWidth());
    case kStretchableSpace:
      return m_stretchWidth;
  }
  return 0;
}

int MyToolBarTool::GetHeight() const {
  if (!m_shown) return 0;
  switch (m_style) {
    case kButton:
      if (m_kind == wxITEM_CHECK)
        return std::max(HeightOf(m_bitmap), HeightOf(m_disabledBitmap));
      return HeightOf(m_bitmap);
    case kSeparator:
      return HeightOf(m_separatorBitmap);
    case kControl:
      return m_control == nullptr ? 0 : m_control->GetSize().GetHeight();
  }
  // A stretchable space ends here: it has width only.
  return 0;
}

void MyToolBarTool::Draw(wxDC& dc) {
  if (!m_shown) return;
  if (m_style == kSeparator) {
    DrawIfValid(dc, m_separatorBitmap, m_x + 1, m_y);
  } else if (m_style == kButton) {
    // A check tool shows its state through the choice of image, so its enabled flag does not
    // affect the drawing; for other buttons the second image means disabled. Controls paint
    // themselves and are not handled here.
    const bool on = m_kind == wxITEM_CHECK ? m_toggled : m_enabled;
    DrawIfValid(dc, on ? m_bitmap : m_disabledBitmap, m_x, m_y);
  }
}

// Tells whether anything changed; the caller uses that to avoid a needless relayout.
bool MyToolBarTool::Show(bool show) {
  if (m_shown == show) return false;
  m_shown = show;
  if (m_control != nullptr) m_control->Show(show);
  return true;
}

void MyToolBarTool::SetPosition(int x, int y) {
  m_x = x;
  m_y = y;
  // The size of -1 with wxSIZE_USE_EXISTING moves the window and keeps its size.
  if (m_control != nullptr) m_control->SetSize(x, y, -1, -1, wxSIZE_USE_EXISTING);
}

// Width, height and flags matter only to a control; a drawn tool takes its size from its images
// and just stores the position.
void MyToolBarTool::SetDimension(int x, int y, int width, int height, int flags) {
  if (!m_shown) return;
  if (m_style == kControl) {
    if (m_control != nullptr) m_control->SetSize(x, y, width, height, flags);
  } else {
    m_x = x;
    m_y = y;
  }
}

wxSize MyToolBarTool::GetBestSize() const {
  if (!m_shown) return wxSize(0, 0);
  if (m_style == kControl) return m_control != nullptr ? m_control->GetBestSize() : wxDefaultSize;
  return wxSize(GetWidth(), GetHeight());
}

wxSize MyToolBarTool::GetSize() const {
  if (!m_shown) return wxSize(0, 0);
  if (m_style == kControl) return m_control != nullptr ? m_control->GetSize() : wxDefaultSize;
  return wxSize(GetWidth(), GetHeight());
}

// ---------------------------------------------------------------------------
// MyStyledToolBar

wxBEGIN_EVENT_TABLE(MyStyledToolBar, MyStyledPanel)
  EVT_LEFT_UP(MyStyledToolBar::OnLeftUp)
  EVT_SIZE(MyStyledToolBar::OnSize)
wxEND_EVENT_TABLE()

MyStyledToolBar::MyStyledToolBar(const wxBitmap& background, const wxColour& colour,
                                 wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 long style)
    : MyStyledPanel(background, colour, parent, id, pos, style), m_margin(4), m_toolPadding(2) {
  // The native window was made focusable before AcceptsFocus answered for
  // this class, and Tab would stop on the bar.
  SetCanFocus(false);
}

// Runs before the base window destroys its remaining children, so a control that is a child of the
// bar still exists when its tool destroys it.
MyStyledToolBar::~MyStyledToolBar() { ClearTools(); }

// From here on the bar owns the tool, until ClearTools deletes it. Tools without an id go only
// into the list.
MyToolBarTool* MyStyledToolBar::Append(MyToolBarTool* tool, bool byId) {
  m_tools.push_back(tool);
  if (byId) m_toolsById.emplace(tool->m_id, tool);  // keeps the first of an id
  return tool;
}

MyToolBarTool* MyStyledToolBar::AddTool(int id, const wxString&, const wxBitmap& bitmap,
                                        const wxBitmap& disabledBitmap, wxItemKind kind,
                                        const wxString& shortHelp, const wxString& longHelp) {
  return Append(
      new MyToolBarTool(this, id, bitmap, disabledBitmap, kind, shortHelp, longHelp), true);
}

MyToolBarTool* MyStyledToolBar::AddControl(wxWindow* control) {
  return Append(new MyToolBarTool(this, control), true);
}

MyToolBarTool* MyStyledToolBar::AddSeparator() {
  MyToolBarTool* tool = new MyToolBarTool(this, MyToolBarTool::kSeparator);
  // Taken from the bar at this moment: SetSeparatorBitmap must come before AddSeparator, and a
  // later change leaves existing separators as they are.
  tool->m_separatorBitmap = m_separatorBitmap;
  return Append(tool, false);
}

MyToolBarTool* MyStyledToolBar::AddStretchableSpace() {
  return Append(new MyToolBarTool(this, MyToolBarTool::kStretchableSpace), false);
}

// The index is the position in order of adding, not the id; one out of range is ignored. With
// relayout false, several tools can be changed before a single Realize.
void MyStyledToolBar::ShowTool(int index, bool show, bool relayout) {
  if (index < 0 || index >= static_cast<int>(m_tools.size())) return;
  if (!m_tools[index]->Show(show)) return;
  if (relayout) {
    LayoutTools();
    Refresh();
  }
}

void MyStyledToolBar::HideTool(int index) { ShowTool(index, false, true); }

void MyStyledToolBar::SetSeparatorBitmap(const wxBitmap& bitmap) { m_separatorBitmap = bitmap; }

wxBitmap MyStyledToolBar::GetSeparatorBitmap() const { return m_separatorBitmap; }

// Answers true only for a known id whose state really changes, and repaints nothing;
// UpdateWindowUI gathers these answers into one refresh.
bool MyStyledToolBar::ToggleTool(int id, bool toggle) {
  MyToolBarTool* tool = FindById(id);
  if (tool == nullptr || tool->m_toggled == toggle) return false;
  tool->m_toggled = toggle;
  return true;
}

bool MyStyledToolBar::EnableTool(int id, bool enable) {
  MyToolBarTool* tool = FindById(id);
  if (tool == nullptr || tool->m_enabled == enable) return false;
  tool->m_enabled = enable;
  return true;
}

void MyStyledToolBar::ClearTools() {
  // Tools are deleted through the list alone, because the map holds the same pointers.
  for (MyToolBarTool* tool : m_tools) delete tool;
  m_tools.clear();
  m_toolsById.clear();
}

bool MyStyledToolBar::Realize() {
  LayoutTools();
  Refresh();
  return true;
}

void MyStyledToolBar::DrawTools(wxDC& dc) {
  for (MyToolBarTool* tool : m_tools) tool->Draw(dc);
}

void MyStyledToolBar::SetMargin(int margin) { m_margin = margin; }

MyToolBarTool* MyStyledToolBar::FindById(int id) const {
  auto it = m_toolsById.find(id);
  return it == m_toolsById.end() ? nullptr : it->second;
}

int MyStyledToolBar::GetToolsCount() const { return static_cast<int>(m_tools.size()); }

void MyStyledToolBar::SetToolPadding(int padding) { m_toolPadding = padding; }

int MyStyledToolBar::GetToolPadding() const { return m_toolPadding; }

// Shares the room left over among the stretchable spaces, then places the tools. With 400 pixels,
// margin 4, padding 2 and a space between two 50 pixel buttons, the total is 8 + 52 + 52 = 112, so
// the space gets 288. The buttons land at 4 and 344, and the second ends with its padding at 396,
// one margin from the edge.
void MyStyledToolBar::LayoutTools() {
  if (m_tools.empty()) return;
  int total = 2 * m_margin;
  int spaces = 0;
  for (const MyToolBarTool* tool : m_tools) {
    if (!tool->m_shown) continue;
    if (tool->m_style == MyToolBarTool::kStretchableSpace)
      ++spaces;
    else
      total += tool->GetWidth() + m_toolPadding;
  }
  int spaceWidth = spaces > 0 ? (GetClientSize().GetWidth() - total) / spaces : 0;
  // When the tools need more than the client width, the spaces vanish and the row runs on past the
  // right edge.
  if (spaceWidth < 0) spaceWidth = 0;

  const int height = m_backgroundHeight;
  int x = m_margin;
  for (MyToolBarTool* tool : m_tools) {
    int padding = m_toolPadding;
    if (tool->m_style == MyToolBarTool::kStretchableSpace) {
      tool->SetStretchWidth(spaceWidth);
      padding = 0;
    } else if (!tool->m_shown) {
      padding = 0;
    }
    if (tool->m_style == MyToolBarTool::kControl) {
      if (tool->m_shown && tool->m_control != nullptr) {
        const wxSize best = tool->m_control->GetBestSize();
        const wxSize current = tool->m_control->GetSize();
        // Never smaller than the control wants to be, nor than it currently is; OnSize resets the
        // current size beforehand.
        const int w = std::max(best.GetWidth(), current.GetWidth());
        const int h = std::max(best.GetHeight(), current.GetHeight());
        tool->m_control->SetSize(x, (height - h) / 2, w, h, wxSIZE_AUTO);
      }
    } else {
      const int spare = height - tool->GetHeight();
      tool->m_x = x;
      // A 30 pixel tool on a 40 pixel bar starts at 5. One taller than the bar starts at 0, losing
      // its lower part instead of its top.
      tool->m_y = spare < -1 ? 0 : spare / 2;
    }
    // Read after placing, since a space has just received its width and a control its size.
    x += tool->GetWidth() + padding;
  }
}

void MyStyledToolBar::OnSize(wxSizeEvent& event) {
  MyStyledPanel::OnSize(event);
  // Must come before LayoutTools, or the old sizes would still count.
  for (MyToolBarTool* tool : m_tools) tool->ResetControlSize();
  LayoutTools();
}

void MyStyledToolBar::OnPaint(wxPaintEvent& event) {
  MyStyledPanel::OnPaint(event);
  wxAutoBufferedPaintDC dc(this);
  DrawTools(dc);
}

void MyStyledToolBar::OnLeftUp(wxMouseEvent& event) {
  const int x = event.GetX();
  MyToolBarTool* hit = nullptr;
  for (MyToolBarTool* tool : m_tools) {
    // Only the horizontal position decides, so the strips above and below an image respond too.
    // Both ends are included, and the first match in list order wins.
    if (tool->m_shown && tool->m_x <= x && x <= tool->m_x + tool->GetWidth()) {
      hit = tool;
      break;
    }
  }
  if (hit == nullptr || hit->m_style == MyToolBarTool::kControl) {
    // Passed on, as the click is not for a drawn tool.
    event.Skip();
    return;
  }
  // A click on a separator or a stretchable space is swallowed without an event.
  if (hit->m_style != MyToolBarTool::kButton) return;

  const bool check = hit->m_kind == wxITEM_CHECK;
  // Flipped before the event goes out, so that the handler sees the new state: 1 for checked, 0
  // for unchecked and for plain buttons.
  if (check) hit->m_toggled = !hit->m_toggled;
  const int state = check && hit->m_toggled ? 1 : 0;
  wxCommandEvent command(wxEVT_MENU, hit->m_id);
  command.SetEventObject(this);
  command.SetInt(state);
  command.SetExtraLong(state);
  GetEventHandler()->ProcessEvent(command);
  if (check) Refresh();
}

void MyStyledToolBar::UpdateWindowUI(long flags) {
  wxWindow::UpdateWindowUI(flags);
  wxWindow* top = wxGetTopLevelParent(this);
  // A window already waiting for deletion should not have its handlers asked for state any more.
  if (top != nullptr && wxPendingDelete.Member(top)) return;
  bool changed = false;
  for (MyToolBarTool* tool : m_tools) {
    wxUpdateUIEvent update(tool->m_id);
    update.SetEventObject(this);
    // Without a handler's answer the tool keeps its state.
    if (!GetEventHandler()->ProcessEvent(update)) continue;
    // Applied only when the handler set this state. The operator |= always makes the call, where a
    // short-circuit "or" would skip it once changed is true.
    if (update.GetSetEnabled()) changed |= EnableTool(tool->m_id, update.GetEnabled());
    if (tool->m_kind == wxITEM_CHECK && update.GetSetChecked())
      changed |= ToggleTool(tool->m_id, update.GetChecked());
  }
  if (changed) Refresh();
}
