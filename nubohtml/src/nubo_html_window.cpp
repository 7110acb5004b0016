// The page view: construction, page setting, layout, painting, the window
// interface and the event table.
#include "nubo_html_window.h"

#include <dlfcn.h>

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/filesys.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include "nubo_auto_scroll_timer.h"
#include "nubo_container_cell.h"
#include "nubo_decoded_images.h"
#include "nubo_font_spec.h"
#include "nubo_forms.h"
#include "nubo_graphics_dc.h"
#include "nubo_parsing_structure.h"
#include "nubo_small_cells.h"
#include "nubo_toolkit_calls.h"

wxIMPLEMENT_DYNAMIC_CLASS(NuboHtmlWindow, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(NuboHtmlWindow, wxScrolledWindow)
  EVT_NUBO_HTML_FORM_SUBMIT(wxID_ANY, NuboHtmlWindow::OnFormSubmitEvent)
  EVT_SIZE(NuboHtmlWindow::OnSize)
  EVT_LEFT_DOWN(NuboHtmlWindow::OnMouseDown)
  EVT_LEFT_UP(NuboHtmlWindow::OnMouseUp)
  EVT_RIGHT_UP(NuboHtmlWindow::OnMouseUp)
  EVT_MOTION(NuboHtmlWindow::OnMouseMove)
  EVT_ERASE_BACKGROUND(NuboHtmlWindow::OnEraseBackground)
  EVT_MOUSEWHEEL(NuboHtmlWindow::OnMouseWheel)
  EVT_PAINT(NuboHtmlWindow::OnPaint)
  EVT_WINDOW_CREATE(NuboHtmlWindow::OnWindowCreate)
  EVT_LEFT_DCLICK(NuboHtmlWindow::OnDoubleClick)
  EVT_ENTER_WINDOW(NuboHtmlWindow::OnMouseEnter)
  EVT_LEAVE_WINDOW(NuboHtmlWindow::OnMouseLeave)
  EVT_MOUSE_CAPTURE_LOST(NuboHtmlWindow::OnMouseCaptureLost)
  EVT_KEY_UP(NuboHtmlWindow::OnKeyUp)
  EVT_MENU(wxID_COPY, NuboHtmlWindow::OnCopy)
  EVT_TEXT_COPY(wxID_ANY, NuboHtmlWindow::OnClipboardEvent)
  EVT_CHAR_HOOK(NuboHtmlWindow::OnCharHook)
wxEND_EVENT_TABLE()

namespace {

// GTK's overlay scroll bars show only while the page moves, so a page
// larger than the view would not say so. The toolkit offers no switch for
// them and its GTK headers are not at hand: the GTK call is looked up in the
// running program (absent under other toolkits, which then keep theirs).
void KeepScrollbarsShown(void* widget) {
#ifdef __WXGTK__
  using GetType = unsigned long (*)();
  using IsA = int (*)(void*, unsigned long);
  using SetOverlay = void (*)(void*, int);
  auto type = reinterpret_cast<GetType>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
  auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
  auto setOverlay = reinterpret_cast<SetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
  if (widget && type && isA && setOverlay && isA(widget, type())) setOverlay(widget, 0);
#else
  (void)widget;
#endif
}

// GTK places a scroll bar's thumb for a new range or position only when it
// next lays its widgets out, but a page set or a scroll may paint first
// (Update paints the whole top-level window), the bars with their last
// thumbs, and the later placing paints nothing: the bars are laid out again
// in their own places now, so that the paint shows the thumbs of the page
// as it stands.
void PlaceScrollbarThumbs(void* widget) {
#ifdef __WXGTK__
  struct Allocation {
    int x, y, width, height;
  };
  using GetType = unsigned long (*)();
  using IsA = int (*)(void*, unsigned long);
  using Bar = void* (*)(void*);
  using IsVisible = int (*)(void*);
  using PreferredSize = void (*)(void*, void*, void*);
  using GetAllocation = void (*)(void*, Allocation*);
  using Allocate = void (*)(void*, Allocation*);
  using QueueDraw = void (*)(void*);
  GetType type;
  IsA isA;
  Bar vertical, horizontal;
  IsVisible isVisible;
  PreferredSize preferredSize;
  GetAllocation getAllocation;
  Allocate allocate;
  QueueDraw queueDraw;
  LookUp(type, "gtk_scrolled_window_get_type");
  LookUp(isA, "g_type_check_instance_is_a");
  LookUp(vertical, "gtk_scrolled_window_get_vscrollbar");
  LookUp(horizontal, "gtk_scrolled_window_get_hscrollbar");
  LookUp(isVisible, "gtk_widget_is_visible");
  LookUp(preferredSize, "gtk_widget_get_preferred_size");
  LookUp(getAllocation, "gtk_widget_get_allocation");
  LookUp(allocate, "gtk_widget_size_allocate");
  LookUp(queueDraw, "gtk_widget_queue_draw");
  if (!widget || !type || !isA || !vertical || !horizontal || !isVisible || !preferredSize || !getAllocation ||
      !allocate || !queueDraw || !isA(widget, type()))
    return;
  for (void* bar : {vertical(widget), horizontal(widget)}) {
    // A bar that shows or hides changes the view's layout, which GTK then
    // paints in full.
    if (!bar || !isVisible(bar)) continue;
    Allocation place;
    getAllocation(bar, &place);
    if (place.width <= 1 || place.height <= 1) continue;
    preferredSize(bar, nullptr, nullptr);
    allocate(bar, &place);
    queueDraw(bar);
  }
#else
  (void)widget;
#endif
}

const char kEmptyPage[] = "<?xml version='1.0' encoding='utf-8'?><html><body></body></html>";
const char kNotYetCreated[] = "Window not yet created. Will call DoSetPage() when it has been created.";

wxCursor* g_linkCursor = nullptr;
wxCursor* g_textCursor = nullptr;

}  // namespace

NuboHtmlWindow::NuboHtmlWindow() : NuboHtmlWindowMouseHelper(this) { Init(); }

NuboHtmlWindow::NuboHtmlWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
    : NuboHtmlWindowMouseHelper(this) {
  Init();
  Create(parent, id, pos, size, style, name);
}

void NuboHtmlWindow::Init() {
  m_forms = nullptr;
  m_created = false;
  m_setPagePending = false;
  m_rootCell = nullptr;
  m_fileSystem = new wxFileSystem;
  m_relatedFrame = nullptr;
  m_titleFormat = "%s";
  m_fontScale = 100;
  m_relatedStatusField = -1;
  m_borders = 0;
  m_selection = nullptr;
  m_makingSelection = false;
  m_lastDoubleClick = 0;
  m_timerAutoScroll = nullptr;
  m_backgroundRepeat = 0;
  m_selectionStartCell = nullptr;
  m_drawLocks = 0;
  m_historyPosition = -1;
  m_historyEnabled = true;
  m_showFocusPending = false;
  m_keyScrollControl = nullptr;
  m_widgetsOnPages = 0;
  m_failureText = NuboHtmlParsingStructure::kUnknownFailure;
}

bool NuboHtmlWindow::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                            const wxString& name) {
  if (!wxScrolledWindow::Create(parent, id, pos, size, style | wxHSCROLL | wxVSCROLL, name)) return false;
  KeepScrollbarsShown(GetHandle());
  WatchTabsOfWindow();
  std::string ignored;
  SetPage(kEmptyPage, ignored);
  return true;
}

NuboHtmlWindow::~NuboHtmlWindow() {
  delete m_timerAutoScroll;
  HistoryClear();
  delete m_selection;
  delete m_rootCell;
  DestroyRetiredWidgets();
  delete m_fileSystem;
  delete m_forms;
}

void NuboHtmlWindow::RetireWidget(wxWindow* widget) {
  widget->Hide();
  // What the widget had queued for itself (a deferred submission) goes with
  // its page, as it would with the widget.
  widget->DeletePendingEvents();
  RemoveChild(widget);
  if (m_widgetsOnPages > 0) --m_widgetsOnPages;
  m_retiredWidgets.push_back(widget);
}

void NuboHtmlWindow::ReserveRetirement() {
  // Grown by doubling: a page of many controls reserves once in a while, not
  // at each control.
  const size_t needed = m_retiredWidgets.size() + m_widgetsOnPages + 1;
  if (m_retiredWidgets.capacity() < needed)
    m_retiredWidgets.reserve(std::max(needed, 2 * m_retiredWidgets.capacity()));
  ++m_widgetsOnPages;
}

void NuboHtmlWindow::CancelRetirement() noexcept {
  if (m_widgetsOnPages > 0) --m_widgetsOnPages;
}

void NuboHtmlWindow::ScrollWindow(int dx, int dy, const wxRect* rect) {
  // Scrolling moves every child window the toolkit holds, and the toolkit
  // must not move hidden ones.
  DestroyRetiredWidgets();
  wxScrolledWindow::ScrollWindow(dx, dy, rect);
  // The bars hold the new position by now; their thumbs follow it at once,
  // not at the next scroll.
  PlaceScrollbarThumbs(GetHandle());
}

void NuboHtmlWindow::DestroyRetiredWidgets() {
  // In the order they were retired, which the toolkit takes apart fastest.
  // The list is emptied only at the end, so that the room kept for the
  // widgets still on pages stays; a widget retired meanwhile joins it, and
  // one taken is no longer in it.
  for (size_t i = 0; i < m_retiredWidgets.size(); ++i) {
    wxWindow* widget = m_retiredWidgets[i];
    m_retiredWidgets[i] = nullptr;
    if (widget) widget->Destroy();
  }
  m_retiredWidgets.clear();
}

bool NuboHtmlWindow::SetPage(const wxString& source, std::string& errorText) {
  m_openedPageTitle.clear();
  m_openedAnchor.clear();
  m_openedPage.clear();
  return DoSetPage(source, errorText);
}

bool NuboHtmlWindow::SetFontScale(int percent, std::string& errorText) {
  m_fontScale = percent;
  return DoSetPage(m_pageSource, errorText);
}

bool NuboHtmlWindow::DoSetPage(const wxString& source, std::string& errorText) {
  // Memory may run out anywhere in setting a page, before, in or after its
  // parse: the page then fails as an unknown parse failure does, with no
  // root and none of its controls. The failure's text is ready beforehand.
  if (m_failureText != NuboHtmlParsingStructure::kUnknownFailure) {
    try {
      m_failureText = NuboHtmlParsingStructure::kUnknownFailure;
    } catch (...) {
    }
  }
  bool ok;
  try {
    errorText.reserve(sizeof NuboHtmlParsingStructure::kUnknownFailure);
    ok = BuildPage(source, errorText);
  } catch (...) {
    DropFailedPage(errorText);
    return false;
  }
  // Painted at once only when whole, and outside the guard: the paint runs
  // inside the toolkit's C code, which nothing may be thrown through, and a
  // failure of the toolkit's own there is not the page's.
  if (ok && m_drawLocks == 0) {
    Refresh();
    Update();
  }
  return ok;
}

void NuboHtmlWindow::ShowNoPage() noexcept {
  // Without the last page's scroll bars, and painted empty when next idle:
  // memory may be short yet, and a page that failed leaves its widgets to
  // the idle time.
  try {
    SetScrollbars(kScrollUnit, 1, 0, 0);
    if (m_drawLocks == 0) Refresh();
  } catch (...) {
  }
}

void NuboHtmlWindow::DropFailedPage(std::string& errorText) noexcept {
  // Allocates nothing. The page's widgets leave the view with its cells;
  // the selection and the key-scrolling control may be the old page's yet.
  delete m_selection;
  m_selection = nullptr;
  m_selectionStartCell = nullptr;
  m_keyScrollControl = nullptr;
  delete m_rootCell;
  m_rootCell = nullptr;
  ForgetLastCell();
  SetForms(nullptr);
  ShowNoPage();
  if (errorText.capacity() >= sizeof NuboHtmlParsingStructure::kUnknownFailure - 1)
    errorText.assign(NuboHtmlParsingStructure::kUnknownFailure);
  else if (m_failureText == NuboHtmlParsingStructure::kUnknownFailure)
    errorText.swap(m_failureText);
  else
    errorText.clear();
}

bool NuboHtmlWindow::BuildPage(const wxString& source, std::string& errorText) {
  NuboResetFormWidgetIds();
  m_pageSource = source;
  delete m_selection;
  m_selection = nullptr;
  m_selectionStartCell = nullptr;
  // Their controls go with the page.
  m_keyScrollControl = nullptr;
  if (!m_created) {
    m_setPagePending = true;
    errorText = kNotYetCreated;
    return false;
  }
  wxWindowDC windowDC(this);
  NuboGraphicsDC dc(windowDC);
  dc.SetMapMode(wxMM_TEXT);
  SetViewBackgroundColour(wxNullColour);
  SetViewBackgroundImage(wxNullBitmap, 3);
  // Back to the top before the new page makes its widgets: scrolling moves
  // the view's child windows, and would push them off their places. Before
  // the old page goes: its widgets then leave unscrolled.
  Scroll(0, 0);
  delete m_rootCell;
  m_rootCell = nullptr;
  // The cells the mouse part last saw went with the page.
  ForgetLastCell();
  errorText.clear();
  NuboHtmlForms* forms = nullptr;
  bool ok = ParsePage(m_pageSource, dc, m_rootCell, forms, errorText);
  SetForms(forms);
  if (ok && m_rootCell) {
    m_rootCell->SetIndent(m_borders, NuboHtmlContainerCell::kAllSides);
    m_rootCell->SetAlignHor(NuboHtmlContainerCell::kAlignCenter);
    m_rootCell->InvalidateLayout();
    LayoutPage();
    PlaceScrollbarThumbs(GetHandle());
  } else {
    ShowNoPage();
  }
  return ok;
}

namespace {

// Scroll units that reach the page's far edge: rounded up when the page is
// larger than the client area, so that its last pixels can be scrolled to;
// a page that fits keeps a range within the client area (no scroll bar).
int ScrollUnitsFor(int extent, int client) {
  const int unit = NuboHtmlWindow::kScrollUnit;
  return extent > client ? (extent + unit - 1) / unit : extent / unit;
}

}  // namespace

void NuboHtmlWindow::LayoutPage() {
  if (!m_rootCell) return;
  int clientWidth, clientHeight;
  GetClientSize(&clientWidth, &clientHeight);
  if (GetWindowStyle() & NUBO_HW_SCROLLBAR_NEVER) {
    SetScrollbars(1, 1, 0, 0);
    m_rootCell->Layout(clientWidth);
  } else {
    m_rootCell->Layout(clientWidth);
    const int charHeight = GetCharHeight();
    // A new layout of the page keeps the view where it was: the toolkit
    // resizes the view once more when a scroll bar appears, which must not
    // throw the reader back to the top (a new page starts at the top anyway).
    int viewX, viewY;
    GetViewStart(&viewX, &viewY);
    auto scrollBoth = [&]() {
      SetScrollbars(kScrollUnit, kScrollUnit, ScrollUnitsFor(m_rootCell->GetWidth(), clientWidth),
                    ScrollUnitsFor(m_rootCell->GetHeight() + charHeight, clientHeight), viewX, viewY);
    };
    if (clientHeight < m_rootCell->GetHeight() + charHeight) {
      scrollBoth();
      GetClientSize(&clientWidth, &clientHeight);
      m_rootCell->Layout(clientWidth);
      scrollBoth();
    } else {
      SetScrollbars(kScrollUnit, 1, ScrollUnitsFor(m_rootCell->GetWidth(), clientWidth), 0, viewX, 0);
      GetClientSize(&clientWidth, &clientHeight);
      m_rootCell->Layout(clientWidth);
      // A horizontal scroll bar takes height: the page's foot must stay
      // within reach.
      if (clientHeight < m_rootCell->GetHeight() + charHeight) {
        scrollBoth();
        GetClientSize(&clientWidth, &clientHeight);
        m_rootCell->Layout(clientWidth);
        scrollBoth();
      }
    }
  }
  if (!m_openedAnchor.empty()) {
    const NuboHtmlCell* anchor = m_rootCell->Find(NuboHtmlAnchorCell::kFindAnchor, &m_openedAnchor);
    if (anchor)
      ScrollToCell(anchor);
    else
      Scroll(0, 0);
  }
}

void NuboHtmlWindow::ScrollToCell(const NuboHtmlCell* anchor) {
  Scroll(-1, anchor->GetAbsPos().y / kScrollUnit - 1);
}

void NuboHtmlWindow::OnSize(wxSizeEvent&) {
  LayoutPage();
  if (m_selection) {
    m_selection->Set(m_selection->GetFromCell(), m_selection->GetToCell());
    m_selection->ClearCharacterPos();
  }
  Refresh();
  Update();
}

void NuboHtmlWindow::OnWindowCreate(wxWindowCreateEvent& event) {
  m_created = true;
  event.Skip();
  if (m_setPagePending) {
    m_setPagePending = false;
    std::string ignored;
    DoSetPage(m_pageSource, ignored);
  }
}

void NuboHtmlWindow::OnEraseBackground(wxEraseEvent&) {}

void NuboHtmlWindow::OnMouseWheel(wxMouseEvent& event) {
  // The wheel with shift held scrolls sideways; everything else is the
  // toolkit's.
  if (!event.ShiftDown() || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelDelta() == 0 ||
      event.GetWheelRotation() == 0) {
    event.Skip();
    return;
  }
  int steps = event.GetWheelRotation() / event.GetWheelDelta();
  if (steps == 0) steps = event.GetWheelRotation() > 0 ? 1 : -1;
  int x, y;
  GetViewStart(&x, &y);
  Scroll(std::max(x - steps * event.GetLinesPerAction(), 0), -1);
}

void NuboHtmlWindow::OnPaint(wxPaintEvent&) {
  wxPaintDC paintDC(this);
  if (m_drawLocks > 0 || !m_rootCell) return;
  int viewX, viewY;
  GetViewStart(&viewX, &viewY);
  int width, height;
  GetSize(&width, &height);
  NuboGraphicsDC dc(paintDC);
  PrepareDC(dc);
  PaintBackground(dc);
  dc.SetMapMode(wxMM_TEXT);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  NuboDefaultHtmlRenderingStyle style;
  NuboHtmlRenderingInfo info;
  info.selection = m_selection;
  info.style = &style;
  info.viewBackground = GetViewBackgroundColour();
  m_rootCell->Draw(dc, 0, 0, viewY * kScrollUnit, viewY * kScrollUnit + height - 1, info);
}

void NuboHtmlWindow::PaintBackground(wxDC& dc) {
  if (!m_backgroundImage.IsOk()) {
    dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    return;
  }
  wxColour colour = GetBackgroundColour();
  if (!m_backgroundImage.GetMask() && !colour.IsOk()) colour = *wxWHITE;
  dc.SetBackground(wxBrush(colour, wxBRUSHSTYLE_SOLID));
  dc.Clear();
  const int imageWidth = m_backgroundImage.GetWidth();
  const int imageHeight = m_backgroundImage.GetHeight();
  // An empty image has nothing to tile.
  if (imageWidth <= 0 || imageHeight <= 0) return;
  int clientWidth, clientHeight;
  GetClientSize(&clientWidth, &clientHeight);
  const bool across = m_backgroundRepeat != 0 && m_backgroundRepeat != 2;
  const bool down = m_backgroundRepeat != 0 && m_backgroundRepeat != 1;
  for (int x = 0; x == 0 || (across && x < clientWidth); x += imageWidth)
    for (int y = 0; y == 0 || (down && y < clientHeight); y += imageHeight)
      dc.DrawBitmap(m_backgroundImage, x, y, true);
}

void NuboHtmlWindow::OnSetTitle(const wxString& title) {
  if (m_relatedFrame) m_relatedFrame->SetTitle(wxString::Format(m_titleFormat, title));
  m_openedPageTitle = title;
}

int NuboHtmlWindow::OnOpeningUrl(const wxString&) { return 0; }

void NuboHtmlWindow::SetRelatedFrame(wxFrame* frame, const wxString& titleFormat) {
  m_relatedFrame = frame;
  m_titleFormat = titleFormat;
}

void NuboHtmlWindow::SetForms(NuboHtmlForms* forms) {
  delete m_forms;
  m_forms = forms;
}

NuboHtmlForm* NuboHtmlWindow::GetForm(int number) const { return m_forms ? m_forms->GetForm(number) : nullptr; }

// The window interface.

void NuboHtmlWindow::SetViewTitle(const wxString& title) { OnSetTitle(title); }

void NuboHtmlWindow::NotifyLinkClicked(const NuboHtmlLinkInfo& link) { OnLinkClicked(link); }

int NuboHtmlWindow::AskOpenUrl() { return OnOpeningUrl(wxString()); }

wxPoint NuboHtmlWindow::CellToWindowCoords(const NuboHtmlCell*, const wxPoint& pos) const {
  return CalcScrolledPosition(pos);
}

wxWindow* NuboHtmlWindow::GetViewWindow() { return this; }

wxColour NuboHtmlWindow::GetViewBackgroundColour() const { return m_backgroundColour; }

bool NuboHtmlWindow::SetViewBackgroundColour(const wxColour& colour) {
  m_backgroundColour = colour;
  if (colour == wxNullColour) return true;
  return SetBackgroundColour(colour);
}

void NuboHtmlWindow::SetViewBackgroundImage(const wxBitmap& bitmap, int repeat) {
  m_backgroundImage = bitmap;
  m_backgroundRepeat = repeat;
}

void NuboHtmlWindow::SetViewStatusText(const wxString& text) {
  if (m_relatedStatusField < 0 || !m_relatedFrame) return;
  if (wxStatusBar* bar = m_relatedFrame->GetStatusBar())
    if (m_relatedStatusField < bar->GetFieldsCount()) bar->SetStatusText(text, m_relatedStatusField);
}

wxCursor NuboHtmlWindow::GetViewCursor(int kind) const {
  if (kind == kCursorLink) {
    if (!g_linkCursor) g_linkCursor = new wxCursor(wxCURSOR_HAND);
    return *g_linkCursor;
  }
  if (kind == kCursorText) {
    if (!g_textCursor) g_textCursor = new wxCursor(wxCURSOR_IBEAM);
    return *g_textCursor;
  }
  return *wxSTANDARD_CURSOR;
}

void NuboHtmlWindow::CleanUpStatics() {
  NuboGraphicsDC::ForgetFonts();
  NuboFontCache::ForgetFonts();
  NuboDecodedImages::Forget();
  delete g_linkCursor;
  g_linkCursor = nullptr;
  delete g_textCursor;
  g_textCursor = nullptr;
}

// Form submission: the widgets queue the event, so the page may be replaced
// by OnFormSubmit without pulling a widget from under its own handler.

void NuboHtmlWindow::OnFormSubmitEvent(wxCommandEvent& event) { SubmitForm(event.GetInt()); }

void NuboHtmlWindow::SubmitForm(int number) {
  const NuboHtmlForm* form = GetForm(number);
  if (!form) return;
  std::map<std::string, std::string> values;
  for (const NuboHtmlFormControl* control : form->GetControlList()) values[control->name] = control->GetValue();
  const std::string action = form->action;
  OnFormSubmit(values, "GET", action);
}

void NuboHtmlWindow::OnFormSubmit(const std::map<std::string, std::string>&, const std::string&,
                                  const std::string&) {}
