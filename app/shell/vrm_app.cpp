#include "vrm_app.h"

#include <cstring>
#include <vector>

#include <wx/bitmap.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/fs_mem.h>

#include "builtin_images.h"
#include "fhfontenv.h"
#include "fontenv_accessor.h"
#include "rgba_colour.h"
#include "update_info.h"
#include "vrm_accessors.h"
#include "vrmenv.h"

wxBEGIN_EVENT_TABLE(VRMApp, wxApp)
wxEND_EVENT_TABLE()

VRMApp::VRMApp()
    : m_pMainFrame(nullptr),
      m_pVRMEnv(nullptr),
      m_pFontEnv(nullptr),
      m_testFeed(false),
      m_lastCheckYear(1),
      m_lastCheckMonth(1),
      m_lastCheckDay(1),
      m_agreed(false),
      m_pUpdateInfo(nullptr) {
  std::memset(m_tagStats, 0xFF, sizeof m_tagStats);
  std::memset(m_quizStats, 0xFF, sizeof m_quizStats);
}

VRMApp::~VRMApp() {
  // OnExit has normally freed these; an application object that never ran
  // its exit handler (a failed start) still leaves nothing behind.
  delete m_pUpdateInfo;
  if (GetVRMEnv() == m_pVRMEnv) SetVRMEnv(nullptr);
  delete m_pVRMEnv;
  SetFontEnvMember(nullptr);
}

void VRMApp::SetFontEnvMember(FontEnv* env) {
  if (m_pFontEnv != nullptr) {
    if (::GetFontEnv() == m_pFontEnv) SetFontEnv(nullptr);
    delete m_pFontEnv;
  }
  m_pFontEnv = env;
  if (env != nullptr) SetFontEnv(env);
}

FontEnv* VRMApp::CreateFontEnv(int hdpi, int vdpi, double scale) {
  SetFontEnvMember(nullptr);
  SetFontEnvMember(CreateFHFontEnv(hdpi, vdpi, scale));
  return m_pFontEnv;
}

void VRMApp::FindProgramDir() {
  m_programDir.clear();
  const wxString program = argc > 0 ? wxString(argv[0]) : wxString();
  if (program.StartsWith("/")) {
    m_programDir = wxPathOnly(program);
  } else {
    wxString cwd = wxGetCwd();
    if (!cwd.EndsWith("/")) cwd += "/";
    const wxString candidate = cwd + program;
    if (!program.empty() && wxFileExists(candidate)) {
      m_programDir = wxPathOnly(candidate);
    } else if (!program.empty()) {
      wxPathList path;
      path.AddEnvList("PATH");
      const wxString found = path.FindAbsoluteValidPath(program);
      if (!found.empty()) m_programDir = wxPathOnly(found);
    }
  }
  SetProgramDir(m_programDir.utf8_string());
}

VRMApp* GetApp() { return static_cast<VRMApp*>(wxTheApp); }

VRMFrame* GetMainFrame() { return GetApp()->m_pMainFrame; }

wxString GetProgramDir() { return GetApp()->m_programDir; }

wxString GetDocDir() { return wxString::FromUTF8(GetProgramBaseDir()) + "doc/"; }

FHFontEnv* CreateFHFontEnv(int hdpi, int vdpi, double scale) {
  FHFontEnv* env = new FHFontEnv(hdpi, vdpi, scale);
  const std::string fonts = GetProgramBaseDir() + "Resources/Fonts/";
  env->addFontFile(fonts + "SILEOT.ttf");
  env->addFontFile(fonts + "GentiumPlus-R.ttf");
  env->setBackground(RGBAColour(255, 255, 255, 255));
  env->setForeground(RGBAColour(0, 0, 0, 255));
  return env;
}

namespace {

bool g_gradientImagesPlaced = false;

}  // namespace

// The XPM files are stored as written, not encoded again by the toolkit: its
// encoder grows its buffer a line at a time, which costs minutes in a
// sanitized build.
void AddGradientImages() {
  if (g_gradientImagesPlaced) return;
  g_gradientImagesPlaced = true;
  const std::string gradient = XpmFileText(GradientXpm(), "gradient");
  wxMemoryFSHandler::AddFileWithMimeType("gradient.xpm", gradient.data(), gradient.size(),
                                         "image/x-xpm");
  const std::string gradient1px = XpmFileText(Gradient1pxXpm(), "gradient1px");
  wxMemoryFSHandler::AddFileWithMimeType("gradient1px.xpm", gradient1px.data(),
                                         gradient1px.size(), "image/x-xpm");
}

void RemoveGradientImages() {
  // A run that ends before start-up has placed them leaves nothing to
  // remove (the toolkit would complain of a missing file).
  if (!g_gradientImagesPlaced) return;
  g_gradientImagesPlaced = false;
  wxMemoryFSHandler::RemoveFile("gradient.xpm");
  wxMemoryFSHandler::RemoveFile("gradient1px.xpm");
}
