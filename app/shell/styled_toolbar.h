// The main window's custom-drawn toolbar: a panel painted with a fill colour
// and a background image tiled from the left, carrying image buttons,
// embedded controls, separators and stretchable spaces laid out left to
// right. A click on a button sends the menu command event (wxEVT_MENU) with
// the tool's id, and the tools' enabled and toggled states come from
// update-UI events, so one event table serves menu items and tools alike.
#ifndef APP_STYLED_TOOLBAR_H
#define APP_STYLED_TOOLBAR_H

#include <map>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/panel.h>

class MyStyledToolBar;

// A panel whose whole client area is painted from a prepared bitmap: the
// fill colour with the background image tiled over it.
class MyStyledPanel : public wxPanel {
 public:
  MyStyledPanel(const wxBitmap& background, const wxColour& colour, wxWindow* parent,
                wxWindowID id, const wxPoint& pos, long style);
  ~MyStyledPanel() override;

  virtual void OnPaint(wxPaintEvent& event);
  virtual void OnSize(wxSizeEvent& event);
  virtual void RebuildBuffer(const wxSize& size);

  // For tests: the prepared background, or null before the first build.
  const wxBitmap* GetBuffer() const { return m_pBuffer; }

 protected:
  // No preferred width; as tall as the background image.
  wxSize DoGetBestSize() const override;

  wxBitmap m_background;
  bool m_backgroundHasMask;
  int m_backgroundWidth;
  int m_backgroundHeight;
  wxColour m_colour;
  wxBitmap* m_pBuffer;

 private:
  wxDECLARE_EVENT_TABLE();
};

// One tool of the row.
class MyToolBarTool {
 public:
  enum Style { kButton = 1, kSeparator = 2, kControl = 3, kStretchableSpace = 100 };

  // A button; without a valid disabled bitmap a greyscale copy of the
  // bitmap stands for it.
  MyToolBarTool(MyStyledToolBar* toolBar, int id, const wxBitmap& bitmap,
                const wxBitmap& disabledBitmap, wxItemKind kind, const wxString& shortHelp,
                const wxString& longHelp);
  // A control tool; it owns the control and destroys it.
  MyToolBarTool(MyStyledToolBar* toolBar, wxWindow* control);
  // A separator or a stretchable space.
  MyToolBarTool(MyStyledToolBar* toolBar, int style);
  virtual ~MyToolBarTool();
  MyToolBarTool(const MyToolBarTool&) = delete;
  MyToolBarTool& operator=(const MyToolBarTool&) = delete;

  virtual void SetStretchWidth(int width) { m_stretchWidth = width; }
  virtual int GetSeparatorWidth() const { return m_separatorBitmap.GetWidth() + 2; }
  // Lets the next layout measure a control afresh.
  virtual void ResetControlSize();

  int GetWidth() const;
  int GetHeight() const;
  void Draw(wxDC& dc);
  // Whether anything changed.
  bool Show(bool show);
  void SetPosition(int x, int y);
  void SetDimension(int x, int y, int width, int height, int flags);
  wxSize GetBestSize() const;
  wxSize GetSize() const;

  MyStyledToolBar* m_toolBar;
  wxWindow* m_control;
  int m_style;
  int m_id;
  wxItemKind m_kind;
  bool m_enabled;
  bool m_toggled;
  bool m_shown;
  wxBitmap m_bitmap;
  wxBitmap m_disabledBitmap;
  wxBitmap m_separatorBitmap;
  wxString m_shortHelp;
  wxString m_longHelp;
  int m_x;
  int m_y;
  int m_stretchWidth;
};

class MyStyledToolBar : public MyStyledPanel {
 public:
  MyStyledToolBar(const wxBitmap& background, const wxColour& colour, wxWindow* parent,
                  wxWindowID id, const wxPoint& pos, long style);
  ~MyStyledToolBar() override;

  // The label is not shown.
  virtual MyToolBarTool* AddTool(int id, const wxString& label, const wxBitmap& bitmap,
                                 const wxBitmap& disabledBitmap, wxItemKind kind,
                                 const wxString& shortHelp, const wxString& longHelp);
  virtual MyToolBarTool* AddControl(wxWindow* control);
  virtual MyToolBarTool* AddSeparator();
  virtual MyToolBarTool* AddStretchableSpace();
  // Index outside the row, or no change: nothing happens.
  virtual void ShowTool(int index, bool show, bool relayout);
  virtual void HideTool(int index);
  virtual void OnLeftUp(wxMouseEvent& event);
  virtual void SetSeparatorBitmap(const wxBitmap& bitmap);
  virtual wxBitmap GetSeparatorBitmap() const;
  // False when there is no such tool or the state is unchanged. No repaint.
  virtual bool ToggleTool(int id, bool toggle);
  virtual void ClearTools();
  virtual bool Realize();
  virtual void DrawTools(wxDC& dc);
  virtual void SetMargin(int margin);
  virtual bool EnableTool(int id, bool enable);
  // The first tool added with the id, or null.
  virtual MyToolBarTool* FindById(int id) const;
  virtual int GetToolsCount() const;
  virtual void SetToolPadding(int padding);
  virtual int GetToolPadding() const;
  virtual void LayoutTools();

  bool AcceptsFocus() const override { return false; }
  void UpdateWindowUI(long flags = wxUPDATE_UI_NONE) override;
  void OnPaint(wxPaintEvent& event) override;
  void OnSize(wxSizeEvent& event) override;

  // For tests: the tool at a display position.
  MyToolBarTool* GetToolAt(int index) const { return m_tools.at(index); }

 private:
  MyToolBarTool* Append(MyToolBarTool* tool, bool byId);

  wxBitmap m_separatorBitmap;
  std::vector<MyToolBarTool*> m_tools;
  std::map<int, MyToolBarTool*> m_toolsById;
  int m_margin;
  int m_toolPadding;

  wxDECLARE_EVENT_TABLE();
};

#endif  // APP_STYLED_TOOLBAR_H
