// NuboHtmlWindowMouseHelper: the page view's mouse part. It turns a click on
// a cell into a cell-clicked event and, unhandled, the cell's own click
// processing (which hands a link on to the view), and, at idle time after a
// move, sets the cursor and status text for the cell under the mouse and
// sends cell-hover events.
#ifndef NUBO_MOUSE_HELPER_H
#define NUBO_MOUSE_HELPER_H

#include <wx/event.h>
#include <wx/gdicmn.h>

class NuboHtmlCell;
class NuboHtmlLinkInfo;
class NuboHtmlWindowInterface;

class NuboHtmlWindowMouseHelper {
 public:
  explicit NuboHtmlWindowMouseHelper(NuboHtmlWindowInterface* window);
  virtual ~NuboHtmlWindowMouseHelper() {}

  // Sends a cell-hover event; the outcome is not used.
  virtual void OnCellHover(NuboHtmlCell* cell, wxCoord x, wxCoord y);
  // Sends a cell-clicked event; unhandled, the cell processes the click.
  // x and y are relative to the cell. True when a handler reported that it
  // followed a link.
  virtual bool OnCellClicked(NuboHtmlCell* cell, wxCoord x, wxCoord y, const wxMouseEvent& event);

 protected:
  void HandleMouseMoved() { m_mouseMoved = true; }
  bool MouseMoved() const { return m_mouseMoved; }
  // The click at pos (relative to root) on the cell found there.
  bool HandleMouseClick(NuboHtmlCell* root, const wxPoint& pos, const wxMouseEvent& event);
  // The mouse rests at pos relative to cell (cell may be null).
  void HandleIdle(NuboHtmlCell* cell, const wxPoint& pos);
  // Forgets the cell and link last seen, which belong to a page being
  // replaced.
  void ForgetLastCell() {
    m_lastCell = nullptr;
    m_lastLink = nullptr;
  }

 private:
  bool m_mouseMoved;
  const NuboHtmlLinkInfo* m_lastLink;  // compared only, never followed
  const NuboHtmlCell* m_lastCell;      // compared only, never followed
  NuboHtmlWindowInterface* m_window;
};

#endif  // NUBO_MOUSE_HELPER_H
