// Small hand-built cells for the engine's tests.
#ifndef TESTS_NUBO_CELL_TEST_UTIL_H
#define TESTS_NUBO_CELL_TEST_UTIL_H

#include <string>
#include <vector>

#include "nubo_container_cell.h"
#include "nubo_html_cell.h"
#include "nubo_link_info.h"
#include "nubo_window_interface.h"

// A leaf of a given size and position, named for Find and ToText.
class TestBox : public NuboHtmlCell {
 public:
  TestBox(const wxString& name, int width, int height, int x = 0, int y = 0) : m_name(name) {
    m_width = width;
    m_height = height;
    SetPos(x, y);
  }
  const NuboHtmlCell* Find(int, const void* parameter) const override {
    return m_name == *static_cast<const wxString*>(parameter) ? this : nullptr;
  }
  wxString ToText(NuboHtmlSelection*) const override { return m_name; }
  void SetDescent(int descent) { m_descent = descent; }

 private:
  wxString m_name;
};

// A word of a given width, 10 high with descent 2; a blank when asked.
class TestWord : public TestBox {
 public:
  TestWord(const char* name, int width, bool blank) : TestBox(name, width, 10), m_blank(blank) { SetDescent(2); }
  bool IsBlank() const override { return m_blank; }

 private:
  bool m_blank;
};

// A container whose size is set by hand instead of by layout.
class TestContainer : public NuboHtmlContainerCell {
 public:
  explicit TestContainer(NuboHtmlContainerCell* parent = nullptr, int width = 0, int height = 0, int x = 0,
                         int y = 0)
      : NuboHtmlContainerCell(parent) {
    m_width = width;
    m_height = height;
    SetPos(x, y);
  }
};

// A view that records what the cells ask of it.
class RecordingView : public NuboHtmlWindowInterface {
 public:
  void SetViewTitle(const wxString& title) override { calls.push_back("title " + title); }
  void NotifyLinkClicked(const NuboHtmlLinkInfo& link) override {
    calls.push_back("link " + link.GetHref());
    lastLink = link;
  }
  int AskOpenUrl() override { return 0; }
  wxPoint CellToWindowCoords(const NuboHtmlCell*, const wxPoint& pos) const override { return pos; }
  wxWindow* GetViewWindow() override { return nullptr; }
  wxColour GetViewBackgroundColour() const override { return *wxWHITE; }
  bool SetViewBackgroundColour(const wxColour&) override { return true; }
  void SetViewBackgroundImage(const wxBitmap&, int) override {}
  void SetViewStatusText(const wxString& text) override { calls.push_back("status " + text); }
  wxCursor GetViewCursor(int kind) const override {
    kinds.push_back(kind);
    return wxCursor(kind == kCursorLink ? wxCURSOR_HAND : kind == kCursorText ? wxCURSOR_IBEAM : wxCURSOR_ARROW);
  }

  std::vector<wxString> calls;
  NuboHtmlLinkInfo lastLink;
  mutable std::vector<int> kinds;
};

#endif  // TESTS_NUBO_CELL_TEST_UTIL_H
