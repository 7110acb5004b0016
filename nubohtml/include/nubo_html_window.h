// NuboHtmlWindow: the engine's page view. A scrolled window that holds one
// page as a tree of cells, builds it from markup, lays it out to its width
// (scrolling in units of 16 pixels), paints it, and turns mouse, keyboard
// and form-widget activity into selections, link events and form
// submissions.
//
// The native window counts as created only once the toolkit has delivered
// its window-creation event through the event queue. A page set before then
// returns false with "Window not yet created. ..." and is set when the event
// arrives, the last page set winning.
#ifndef NUBO_HTML_WINDOW_H
#define NUBO_HTML_WINDOW_H

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/frame.h>
#include <wx/longlong.h>
#include <wx/scrolwin.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nubo_html_events.h"
#include "nubo_mouse_helper.h"
#include "nubo_selection.h"
#include "nubo_window_interface.h"

class NuboHtmlCell;
class NuboHtmlContainerCell;
class NuboHtmlForm;
class NuboHtmlForms;
class NuboHtmlWinAutoScrollTimer;
class wxFileSystem;

// Style bits of the view; the others are the toolkit's.
const long NUBO_HW_SCROLLBAR_NEVER = 0x0002;  // the layout never shows scroll bars
const long NUBO_HW_SCROLLBAR_AUTO = 0x0004;   // scroll bars as needed (also without this bit)
const long NUBO_HW_NO_SELECTION = 0x0008;     // no text selection

// One entry of the page history: a location, the anchor scrolled to on it,
// and the vertical scroll position (in scroll units) when it was left.
struct NuboHtmlHistoryItem {
  NuboHtmlHistoryItem(const wxString& page, const wxString& anchor) : page(page), anchor(anchor), position(0) {}
  wxString page;
  wxString anchor;
  int position;
};

class NuboHtmlWindow : public wxScrolledWindow, public NuboHtmlWindowInterface, public NuboHtmlWindowMouseHelper {
 public:
  // Where CopySelection puts the text: every caller passes kClipboard.
  enum { kPrimarySelection = 0, kClipboard = 1 };
  // What CopySelection puts there.
  enum { kCopyText = 1, kCopyHtml = 2 };
  static constexpr int kScrollUnit = 16;  // pixels per scroll unit

  // For creation by class name: no native window until Create.
  NuboHtmlWindow();
  NuboHtmlWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = NUBO_HW_SCROLLBAR_AUTO,
                 const wxString& name = "htmlWindow");
  ~NuboHtmlWindow() override;

  // Creates the native window and sets the empty page (deferred until the
  // window-creation event arrives).
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = NUBO_HW_SCROLLBAR_AUTO,
              const wxString& name = "htmlWindow");

  // Parses the markup into a new page and shows it. False with the parse's
  // error text when the markup is refused; the view then shows nothing.
  // Forgets the opened page, anchor and title.
  virtual bool SetPage(const wxString& source, std::string& errorText);
  // Opens a location through the file system (or scrolls to an anchor of
  // the current page when the location names one) and records it in the
  // history.
  virtual bool LoadPage(const wxString& location, std::string& errorText);
  // A submitted form: its values by name (UTF-8), "GET", its action. Empty
  // here; subclasses act on it.
  virtual void OnFormSubmit(const std::map<std::string, std::string>& values, const std::string& method,
                            const std::string& action);
  virtual void OnSetTitle(const wxString& title);
  // Sends the link event; unhandled, a left click (or no click) loads the
  // address.
  virtual void OnLinkClicked(const NuboHtmlLinkInfo& link);
  // 0: the resource may be opened. Nothing in the engine asks.
  virtual int OnOpeningUrl(const wxString& url);
  // Free for subclasses; nothing calls it.
  virtual void OnViewHook() {}
  virtual wxFileSystem* GetFileSystem() const { return m_fileSystem; }
  // Replaces the file system without deleting the one held.
  virtual void SetFileSystem(wxFileSystem* fileSystem) { m_fileSystem = fileSystem; }

  // The window interface, as the cells and the page builder see the view.
  void SetViewTitle(const wxString& title) override;
  void NotifyLinkClicked(const NuboHtmlLinkInfo& link) override;
  int AskOpenUrl() override;
  wxPoint CellToWindowCoords(const NuboHtmlCell* cell, const wxPoint& pos) const override;
  wxWindow* GetViewWindow() override;
  wxColour GetViewBackgroundColour() const override;
  bool SetViewBackgroundColour(const wxColour& colour) override;
  void SetViewBackgroundImage(const wxBitmap& bitmap, int repeat) override;
  void SetViewStatusText(const wxString& text) override;
  wxCursor GetViewCursor(int kind) const override;

  // Re-parses the kept page at another font scale (percent).
  virtual bool SetFontScale(int percent, std::string& errorText);

  // Layout to the client width, scroll bars and the opened anchor.
  void LayoutPage();
  // Scrolls so that the named anchor is near the top; false (and scrolled
  // to the top) when the page has no such anchor.
  bool ScrollToAnchor(const wxString& anchor);
  // True when the page has an anchor of that name.
  bool HasAnchor(const wxString& anchor) const;
  // Gives the keyboard focus to the page's first control that takes it
  // from the keyboard (a disabled one does not), or to the view itself on a
  // page without one. A focus that no key of the user's moved never
  // scrolls, so a page just shown shows from its top.
  void SetFocusQuietly();
  // Gives a control of the page the keyboard focus. While that control
  // keeps it, the keys that scroll a page (Page Up, Page Down, the arrows,
  // Home, End) scroll the view.
  void FocusControlQuietly(wxWindow* control);
  // The user's key (Tab, Shift-Tab) may move the focus to another control
  // of the page, from within the page or from outside the view: once it
  // has, the view scrolls just enough to show that control. A click
  // scrolls nothing.
  void ShowFocusAfterKey();
  // Scrolls just enough to show the part (in the panel's own coordinates;
  // the whole panel where the part is empty) of a form control's panel on
  // the page, and puts the panel at its cell's place.
  void ScrollControlIntoView(wxWindow* panel, const wxRect& part = wxRect());
  bool LoadFile(const wxString& fileName, std::string& errorText);

  bool HistoryBack();
  bool HistoryForward();
  bool HistoryCanBack() const;
  bool HistoryCanForward() const;
  void HistoryClear();
  const std::vector<std::unique_ptr<NuboHtmlHistoryItem>>& GetHistory() const { return m_history; }
  int GetHistoryPosition() const { return m_historyPosition; }

  void SetRelatedFrame(wxFrame* frame, const wxString& titleFormat);
  wxFrame* GetRelatedFrame() const { return m_relatedFrame; }
  void SetRelatedStatusBar(int field) { m_relatedStatusField = field; }
  // Space around the page on all four sides, in pixels (the body's PADDING).
  void SetBorders(int borders) { m_borders = borders; }
  int GetBorders() const { return m_borders; }

  // Takes the forms collection, destroying the one held.
  void SetForms(NuboHtmlForms* forms);
  NuboHtmlForm* GetForm(int number) const;
  NuboHtmlForms* GetForms() const { return m_forms; }

  NuboHtmlContainerCell* GetRootCell() const { return m_rootCell; }
  const wxString& GetOpenedPage() const { return m_openedPage; }
  const wxString& GetOpenedAnchor() const { return m_openedAnchor; }
  const wxString& GetOpenedPageTitle() const { return m_openedPageTitle; }
  int GetFontScale() const { return m_fontScale; }

  // Selection and clipboard.
  void SelectWord(const wxPoint& pagePos);
  void SelectLine(const wxPoint& pagePos);
  void SelectAll();
  void ClearSelection();
  bool IsSelectionEnabled() const;
  bool CanCopy() const;
  const NuboHtmlSelection* GetSelection() const { return m_selection; }
  wxString SelectionToText();
  wxString SelectionToHtml();
  wxString ToText();
  bool CopySelection(int clipboard = kClipboard, int format = kCopyText);
  void StopAutoScrolling();

  // Collects the values of form number and hands them to OnFormSubmit.
  void SubmitForm(int number);

  // Idle: the widgets of pages gone are destroyed, then pending repaints,
  // cursor, status text, hover events and the drag of a selection for where
  // the mouse now is.
  void OnInternalIdle() override;

  // Takes a form widget of a page that goes away out of sight and off the
  // view's children at once; it is destroyed when the view is next idle
  // (after the new page is painted) or with the view. Allocates nothing: a
  // page is also destroyed when memory has run out, so the room is reserved
  // when the widget's cell is made (ReserveRetirement).
  void RetireWidget(wxWindow* widget);
  void ReserveRetirement();
  // Gives back a reservation whose widget was never made.
  void CancelRetirement() noexcept;
  // Destroys the widgets of pages gone first.
  void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

  // Deletes the link and text cursors made on first use.
  static void CleanUpStatics();

 protected:
  // Never throws: a page for which memory ran out fails as an unknown parse
  // failure does.
  bool DoSetPage(const wxString& source, std::string& errorText);
  // The view scrolls to a focused control itself, from its cell's place.
  bool ShouldScrollToChildOnFocus(wxWindow* child) override;
  // Builds the cell tree and the forms of the markup, measuring on dc; the
  // root is null after a refused parse.
  virtual bool ParsePage(const wxString& source, wxDC& dc, NuboHtmlContainerCell*& root, NuboHtmlForms*& forms,
                         std::string& errorText);

 private:
  friend class NuboHtmlWinAutoScrollTimer;

  void Init();
  void DestroyRetiredWidgets();
  // The page set by DoSetPage; throws where memory runs out.
  bool BuildPage(const wxString& source, std::string& errorText);
  // Takes what a page that ran out of memory left; allocates nothing.
  void DropFailedPage(std::string& errorText) noexcept;
  // The view after a failed page: no scroll range, and no paint before the
  // view is next idle.
  void ShowNoPage() noexcept;
  bool AnchorJump(const wxString& anchor);
  // Shows the page at the current history position without recording it again.
  void ShowHistoryItem();
  void ScrollToCell(const NuboHtmlCell* anchor);
  void PaintBackground(wxDC& dc);
  void UpdateSelection(const wxPoint& pos, NuboHtmlCell* cell);
  wxString TextBetween(const NuboHtmlCell* from, const NuboHtmlCell* to, NuboHtmlSelection* selection) const;
  wxPoint EventToPage(const wxMouseEvent& event) const;

  void OnSize(wxSizeEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnWindowCreate(wxWindowCreateEvent& event);
  void OnMouseDown(wxMouseEvent& event);
  void OnMouseUp(wxMouseEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnDoubleClick(wxMouseEvent& event);
  void OnMouseEnter(wxMouseEvent& event);
  void OnMouseLeave(wxMouseEvent& event);
  void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnCopy(wxCommandEvent& event);
  void OnClipboardEvent(wxClipboardTextEvent& event);
  void OnFormSubmitEvent(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  // Hears Tab wherever the focus is in the view's top-level window, so that
  // a Tab from outside the view into the page is shown too.
  void WatchTabsOfWindow();
  void OnWindowCharHook(wxKeyEvent& event);
  // The view's child (a form widget's panel) that holds the window, or null.
  wxWindow* PageWidgetOf(wxWindow* window) const;
  // Scrolls as little as shows the page rectangle (its top where it is
  // taller than the view).
  void ScrollIntoView(const wxRect& rect);

  NuboHtmlForms* m_forms;  // owned
  bool m_created;
  bool m_setPagePending;
  wxString m_pageSource;
  NuboHtmlContainerCell* m_rootCell;  // owned
  wxFileSystem* m_fileSystem;         // owned
  wxString m_openedPage;
  wxString m_openedAnchor;
  wxString m_openedPageTitle;
  wxFrame* m_relatedFrame;  // not owned
  wxString m_titleFormat;
  wxColour m_backgroundColour;
  int m_fontScale;
  int m_relatedStatusField;
  int m_borders;
  NuboHtmlSelection* m_selection;  // owned
  bool m_makingSelection;
  wxLongLong m_lastDoubleClick;
  NuboHtmlWinAutoScrollTimer* m_timerAutoScroll;  // owned
  wxBitmap m_backgroundImage;
  int m_backgroundRepeat;
  wxPoint m_selectionStart;
  NuboHtmlCell* m_selectionStartCell;  // not owned
  int m_drawLocks;
  std::vector<std::unique_ptr<NuboHtmlHistoryItem>> m_history;
  int m_historyPosition;
  bool m_historyEnabled;
  std::vector<wxWindow*> m_retiredWidgets;  // owned, no longer children
  // Widget cells made on this view and not yet retired: m_retiredWidgets
  // keeps room for them all.
  size_t m_widgetsOnPages;
  // The text of a failed page, held where memory has not run out yet for
  // an error text with no room for it.
  std::string m_failureText;
  // A focus moved by the user's key is yet to be shown.
  bool m_showFocusPending;
  // The control whose page keys scroll the view while it has the focus.
  wxWindow* m_keyScrollControl;

  wxDECLARE_DYNAMIC_CLASS(NuboHtmlWindow);
  wxDECLARE_EVENT_TABLE();
};

#endif  // NUBO_HTML_WINDOW_H
