// Scrolls the page view one line per tick while a selection is dragged
// outside it, and lets the selection follow the mouse.
#ifndef NUBO_AUTO_SCROLL_TIMER_H
#define NUBO_AUTO_SCROLL_TIMER_H

#include <wx/timer.h>

class NuboHtmlWindow;

class NuboHtmlWinAutoScrollTimer : public wxTimer {
 public:
  NuboHtmlWinAutoScrollTimer(NuboHtmlWindow* view, wxEventType scrollType, int position, int orientation)
      : m_view(view), m_scrollType(scrollType), m_position(position), m_orientation(orientation) {}
  void Notify() override;

 private:
  NuboHtmlWindow* m_view;
  wxEventType m_scrollType;  // line up or line down
  int m_position;            // scroll units
  int m_orientation;         // wxHORIZONTAL or wxVERTICAL
};

#endif  // NUBO_AUTO_SCROLL_TIMER_H
