/*
 * Builds the main window, ties it to the rest of the program and takes it down again. The
 * constructor stacks the toolbar above the page view, adds menus and status bar, loads the options
 * and registers the window as the quiz host. The destructor saves the options and withdraws the
 * pointers to the window held elsewhere. Toolbar pictures come from the content as base64 text and
 * are decoded to bitmaps.
 */
#include "vrm_frame.h"

#include <cstdlib>
#include <memory>

#include <wx/html/helpctrl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include "app_config.h"
#include "base64.h"
#include "dimmed_bitmap.h"
#include "korpex_exception.h"
#include "my_html_window.h"
#include "styled_toolbar.h"
#include "toolbar_fallback.h"
#include "vrm_app.h"
#include "vrmenv.h"

namespace {

struct ToolRecord {
  int id;
  const char* image;
  const char* shortHelp;
  const char* longHelp;
};

// Tools appear from left to right in this order. The id also goes to ToolbarBitmapOrFallback along
// with the image name.
const ToolRecord kLeftTools[] = {
    {ID_BACK, "left_arrow.png", "Go backwards", "Go backwards in the history"},
    {ID_FORWARD, "right_arrow.png", "Go forwards", "Go forwards in the history"},
    {ID_HOME, "home.png", "Go home", "Go home"},
    {ID_LATIN_QUIZ, "latin.png", "Choose Latin quiz", "Choose Latin quiz"},
};
const ToolRecord kWebsiteTool = {ID_TOOL_WEBSITE, "toolbar_program_icon.png", "",
                                 "Visit the web home page"};

// The history tools are greyed whenever there is nowhere to go, so they get a
// disabled look of their own; the others are never disabled.
void AddTool(MyStyledToolBar* toolBar, const ToolRecord& tool, const wxBitmap& bitmap) {
  const bool history = tool.id == ID_BACK || tool.id == ID_FORWARD;
  toolBar->AddTool(tool.id, wxEmptyString, bitmap, history ? DimmedBitmap(bitmap) : wxNullBitmap,
                   wxITEM_NORMAL, tool.shortHelp, tool.longHelp);
}

}  // namespace

// Expects the application's agreement flag to be loaded and the image handlers to be registered
// already, as OnInit does before it creates the window. The history index starts at -1, which
// matches an empty history.
VRMFrame::VRMFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                   const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style, "frame"),
      m_pMenuBar(nullptr),
      m_pGoMenu(nullptr),
      m_pHelpMenu(nullptr),
      m_pToolBar(nullptr),
      m_pStatusBar(nullptr),
      m_pHtmlWindow(nullptr),
      m_playSounds(true),
      m_historyIndex(-1),
      m_points(0),
      m_answered(0),
      m_right(0),
      m_showingFromHistory(false) {
  SetBackgroundColour(wxColour(255, 255, 255));
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->SetMinSize(15, 15);

  m_pToolBar = new MyStyledToolBar(ToolbarBitmapOrFallback(*this, "toolbar_background.png", 0),
                                   wxColour(74, 74, 74, 255), this, wxID_ANY, wxDefaultPosition,
                                   0);
  sizer->Add(m_pToolBar, 0, wxEXPAND | wxALL, 0);
  for (const ToolRecord& tool : kLeftTools)
    AddTool(m_pToolBar, tool, ToolbarBitmapOrFallback(*this, tool.image, tool.id));
  // The stretchable space takes up the spare width, which pushes the website tool added next to
  // the right-hand end.
  m_pToolBar->AddStretchableSpace();
  AddTool(m_pToolBar, kWebsiteTool, ToolbarBitmapOrFallback(*this, kWebsiteTool.image, kWebsiteTool.id));

  m_pMenuBar = new wxMenuBar(0);
  m_pGoMenu = new wxMenu();
  // The text after the tab in a menu label is its keyboard shortcut, which wxWidgets both displays
  // and binds.
  m_pGoMenu->Append(ID_HOME, "&Home\tCtrl-A", "Go to the front (home) page", wxITEM_NORMAL);
  m_pGoMenu->Append(ID_LATIN_QUIZ, "&Latin\tCtrl-G", "Start a Latin quiz", wxITEM_NORMAL);
  m_pMenuBar->Append(m_pGoMenu, "&Go");
  m_pGoMenu->Append(wxID_EXIT, "E&xit\tCtrl-Q", "Exit the program", wxITEM_NORMAL);
  m_pGoMenu->Append(wxID_PREFERENCES, "&Preferences...\tCtrl+,", "Preferences", wxITEM_NORMAL);

  m_pHelpMenu = new wxMenu();
  m_pHelpMenu->Append(wxID_HELP, "&Help\tF1", "See the User's Guide", wxITEM_NORMAL);
  m_pHelpMenu->Append(ID_CHECK_FOR_UPDATE, "&Check for update...",
                      "Close the program and check for update on the Internet", wxITEM_NORMAL);
  m_pHelpMenu->Append(ID_MENU_WEBSITE, "&Visit the program's website...",
                      "Visit the program's website in your favorite webbrowser", wxITEM_NORMAL);
  m_pHelpMenu->AppendSeparator();
  m_pHelpMenu->Append(wxID_ABOUT, "&About Vormindel", "See the About box", wxITEM_NORMAL);
  m_pMenuBar->Append(m_pHelpMenu, "&Help");

  m_pHtmlWindow = new MyHtmlWindow(this, ID_HTML_WINDOW, wxDefaultPosition, wxDefaultSize,
                                   NUBO_HW_SCROLLBAR_AUTO | NUBO_HW_NO_SELECTION);
  // Proportion 1 gives the page view all the height left over; the toolbar, added with 0, keeps
  // its own.
  sizer->Add(m_pHtmlWindow, 1, wxEXPAND | wxALL, 0);
  SetSizer(sizer);

  m_pStatusBar = CreateStatusBar(1, wxSTB_SIZEGRIP, wxID_ANY, "status_line");

  SetMenuBar(m_pMenuBar);
  // Laid out only now because the menu bar and status bar take their room from the client area
  // that the sizer divides.
  Layout();
  Centre(wxBOTH);

  LoadOptions();
  SetQuizHost(this);

  // The idle handler is connected only while the terms are not accepted, so m_agreed must hold the
  // stored value before this window is constructed.
  if (!GetApp()->m_agreed) Connect(wxID_ANY, wxEVT_IDLE, wxIdleEventHandler(VRMFrame::OnFirstIdle));
}

VRMFrame::~VRMFrame() {
  // The guide's viewer notes its place and size in the settings as its
  // window closes; closed here, a viewer left open is kept for the next run
  // by the save below.
  wxFrame* help = m_helpController ? m_helpController->GetFrame() : nullptr;
  if (help != nullptr) help->Close(true);
  SaveOptions();
  // The host and the application's pointer are cleared only if they still name this window, so
  // another window registered since then is left in place.
  if (GetQuizHost() == this) SetQuizHost(nullptr);
  VRMApp* app = GetApp();
  if (app != nullptr && app->m_pMainFrame == this) app->m_pMainFrame = nullptr;
}

void VRMFrame::LoadOptions() {
  wxConfigBase* config = AppConfig();
  FlushAppConfig(config);
  config->SetPath("/Options/");
  bool play = true;
  // When the read reports failure, sounds are on, whatever it left in play.
  m_playSounds = ReadConfigBool(config, "PlaySounds", play) ? play : true;
}

void VRMFrame::SaveOptions() {
  wxConfigBase* config = AppConfig();
  config->SetPath("/Options/");
  config->Write("PlaySounds", m_playSounds);
  FlushAppConfig(config);
}

// Replaces the renderer that OnInit made at 90 dpi and scale 1.0, before there was a window to ask
// for its scale.
void VRMFrame::UpdateFontEnv() { GetApp()->CreateFontEnv(96, 96, GetContentScaleFactor()); }

// Looks up the stored text, decodes it from base64 and reads the result as PNG. Each failure
// handled here ends in an invalid bitmap, so callers must check for one.
wxBitmap VRMFrame::LoadToolbarBitmap(const std::string& name) {
  const std::string data = getStoredImageData(name);
  unsigned char* bytes = nullptr;
  std::int32_t length = 0;
  try {
    base64Decode(data, bytes, length);
  } catch (const KorpexException&) {
    // The decoder may have allocated the buffer before it threw; freeing a null pointer does
    // nothing.
    std::free(bytes);
    return wxBitmap();
  }
  // From here on the buffer is released on every return, with free to match the way it is released
  // above.
  std::unique_ptr<unsigned char, decltype(&std::free)> owned(bytes, &std::free);
  // An image the content lacks (or holds damaged) gives an empty tool, not
  // a message.
  if (length <= 0) return wxBitmap();
  // Silences wxWidgets' own messages about a damaged image until the function returns.
  wxLogNull quiet;
  // The stream reads straight from the buffer without copying it, so the buffer's owner has to
  // outlive it; being declared earlier, it does.
  wxMemoryInputStream in(bytes, static_cast<size_t>(length));
  wxImage image;
  if (!image.LoadFile(in, wxBITMAP_TYPE_PNG, -1)) return wxBitmap();
  return wxBitmap(image, -1, 1.0);
}
