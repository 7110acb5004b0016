// NuboHtmlCell: the base of every cell of a page's cell tree.
//
// Leaves are runs of text, blanks, images, rules, colour and font switches,
// anchors and widgets; containers (NuboHtmlContainerCell) own an ordered chain
// of children. Every cell carries its box (width, height, descent) and its
// position relative to its parent's top-left corner. Layout, drawing, hit
// testing, links, text extraction and pagination walk the tree through the
// virtual operations below.
#ifndef NUBO_HTML_CELL_H
#define NUBO_HTML_CELL_H

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/cursor.h>
#include <wx/dc.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/object.h>
#include <wx/string.h>

#include <cstdint>

#include "nubo_link_info.h"
#include "nubo_selection.h"
#include "nubo_window_interface.h"

class NuboHtmlContainerCell;

// Supplies the colours of selected text given the colour in force.
class NuboHtmlRenderingStyle {
 public:
  virtual ~NuboHtmlRenderingStyle() {}
  virtual wxColour GetSelectedTextColour(const wxColour& colour) = 0;
  virtual wxColour GetSelectedTextBgColour(const wxColour& colour) = 0;
};

// The system's highlight colours, whatever the colour in force.
class NuboDefaultHtmlRenderingStyle : public NuboHtmlRenderingStyle {
 public:
  wxColour GetSelectedTextColour(const wxColour& colour) override;
  wxColour GetSelectedTextBgColour(const wxColour& colour) override;
};

// What drawing passes down the tree: the selection, the colours and the
// underline in force.
struct NuboHtmlRenderingInfo {
  enum SelectionState { kOutside = 0, kInside = 1, kBorder = 2 };

  NuboHtmlRenderingInfo() : selection(nullptr), style(nullptr), selectionState(kOutside), underline(false) {}

  NuboHtmlSelection* selection;
  NuboHtmlRenderingStyle* style;
  int selectionState;
  wxColour textColour;
  wxColour textBackground;
  bool underline;
  // A text background equal to this colour is drawn transparently.
  wxColour viewBackground;
};

class NuboHtmlCell : public wxObject {
 public:
  // FindCellAt flags.
  enum { kFindExact = 1, kFindNearestBefore = 2, kFindNearestAfter = 4 };
  // White-space modes.
  enum { kWhiteSpaceNormal = 0, kWhiteSpaceNowrap = 1, kWhiteSpacePreLine = 2, kWhiteSpacePre = 3,
         kWhiteSpacePreWrap = 4 };

  NuboHtmlCell();
  NuboHtmlCell(const NuboHtmlCell&) = delete;
  NuboHtmlCell& operator=(const NuboHtmlCell&) = delete;
  ~NuboHtmlCell() override;

  virtual int GetMaxWidth() const { return m_width; }
  virtual bool IsLineBreak() const { return false; }
  virtual bool IsInline() const { return false; }
  virtual bool GetInlineFlag() const { return false; }
  // The hyperlink at the point (relative to the cell); null for none.
  virtual NuboHtmlLinkInfo* GetLink(int x = 0, int y = 0) const;
  virtual wxCursor GetCursor(const NuboHtmlWindowInterface* window) const;
  virtual NuboHtmlCell* GetFirstChild() const { return nullptr; }
  virtual void SetPos(int x, int y) {
    m_posX = x;
    m_posY = y;
  }
  virtual void Layout(int width);
  // x and y are the parent's absolute origin; viewTop and viewBottom bound
  // the visible band in the same coordinates.
  virtual void Draw(wxDC& dc, int x, int y, int viewTop, int viewBottom, NuboHtmlRenderingInfo& info);
  // Drawn instead of Draw outside the visible band, so that colour and font
  // switches still take effect.
  virtual void DrawInvisible(wxDC& dc, int x, int y, NuboHtmlRenderingInfo& info);
  virtual const NuboHtmlCell* Find(int condition, const void* parameter) const;
  virtual bool ProcessMouseClick(NuboHtmlWindowInterface* window, const wxPoint& pos,
                                 const wxMouseEvent& event);
  // Moves a proposed page break (relative to the parent) so that no cell
  // that must stay whole is cut; true when it moved.
  virtual bool AdjustPagebreak(int* position, int limit, int extra) const;
  virtual bool IsLinebreakAllowed() const;
  virtual int GetWhiteSpace() const { return kWhiteSpaceNormal; }
  virtual wxString ConvertToHtml() const { return wxString(); }
  virtual bool IsLeaf() const { return true; }
  // x and y relative to the cell; flags from the FindCellAt enum.
  virtual NuboHtmlCell* FindCellAt(int x, int y, unsigned flags);
  virtual NuboHtmlCell* GetFirstLeaf() { return this; }
  virtual NuboHtmlCell* GetLastLeaf() { return this; }
  virtual wxString ToText(NuboHtmlSelection* selection) const;
  virtual void SetShown(bool shown) { m_shown = shown; }
  // One blank of the page's text: no line that the layout wraps begins
  // with it.
  virtual bool IsBlank() const { return false; }
  // A blank of white space that collapses: hidden after a forced break
  // too, where a blank the author kept (preformatted, no-break) stays.
  virtual bool IsCollapsibleBlank() const { return IsBlank(); }

  // Geometry.
  int GetPosX() const { return static_cast<int>(m_posX); }
  int GetPosY() const { return static_cast<int>(m_posY); }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetDescent() const { return m_descent; }
  void SetDescent(int descent) { m_descent = descent; }
  bool IsShown() const { return m_shown; }
  // The sum of the positions of the cell and of its ancestors, stopping
  // before stop (at the root when it is null).
  wxPoint GetAbsPos(const NuboHtmlCell* stop = nullptr) const;
  NuboHtmlCell* GetRootCell();
  int GetDepth() const;  // the number of ancestors
  // Document order (depth first). A cell is before itself, an ancestor and
  // its descendants are before each other, cells of different trees are not.
  bool IsBefore(const NuboHtmlCell* other) const;

  // Tree links.
  NuboHtmlCell* GetNext() const { return m_next; }
  void SetNext(NuboHtmlCell* next) { m_next = next; }
  NuboHtmlContainerCell* GetParent() const { return m_parent; }
  void SetParent(NuboHtmlContainerCell* parent) { m_parent = parent; }

  // Stores a copy of the link when its address is non-empty; the old link
  // is deleted either way.
  void SetLink(const NuboHtmlLinkInfo& link);
  // mode 0 normal, 1 subscript, 2 superscript; base is the baseline shift in
  // force.
  void SetScriptMode(int mode, long base);
  int GetScriptMode() const { return m_scriptMode; }
  long GetScriptBaseline() const { return static_cast<long>(m_scriptBase); }

  bool GetCanLiveOnPagebreak() const { return m_canLiveOnPagebreak; }
  void SetCanLiveOnPagebreak(bool can) { m_canLiveOnPagebreak = can; }
  const wxString& GetId() const { return m_id; }
  void SetId(const wxString& id) { m_id = id; }
  const wxBitmap& GetBackgroundImage() const { return m_backgroundImage; }
  int GetBackgroundRepeat() const { return m_backgroundRepeat; }
  // repeat: 0 once, 1 horizontally, 2 vertically, 3 tiled both ways.
  void SetBackgroundImage(const wxBitmap& image, int repeat) {
    m_backgroundImage = image;
    m_backgroundRepeat = repeat;
  }

 protected:
  bool m_shown;
  NuboHtmlCell* m_next;
  NuboHtmlContainerCell* m_parent;
  int m_width;
  int m_height;
  int m_descent;
  int64_t m_posX;
  int64_t m_posY;
  int m_scriptMode;
  int64_t m_scriptBase;
  NuboHtmlLinkInfo* m_link;  // owned
  bool m_canLiveOnPagebreak;
  wxString m_id;
  wxBitmap m_backgroundImage;
  int m_backgroundRepeat;

  wxDECLARE_ABSTRACT_CLASS(NuboHtmlCell);
};

#endif  // NUBO_HTML_CELL_H
