// Start-up and shut-down of the application, in their fixed order.
#include <cstdlib>
#include <ctime>

#include <wx/display.h>
#include <wx/fs_arc.h>
#include <wx/fs_mem.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>

#include "allocator_policy.h"
#include "app_config.h"
#include "builtin_images.h"
#include "database_cache.h"
#include "korpex_exception.h"
#include "startup_size.h"
#include "tags.h"
#include "toolkit_check_marks.h"
#include "toolkit_gl.h"
#include "update_info.h"
#include "update_offer.h"
#include "vrm_accessors.h"
#include "vrm_app.h"
#include "vrm_dates.h"
#include "vrm_frame.h"
#include "vrmenv.h"
#include "vrmfs.h"

wxSize MainWindowSize(int clientWidth, int clientHeight) {
  wxSize size(1020, 730);
  if (clientWidth <= 1019) size.SetWidth(clientWidth);
  if (clientHeight - 80 <= 729 && clientHeight >= 81) size.SetHeight(clientHeight - 80);
  return size;
}

bool IsTestFeedArgument(int argc, const wxString& second) {
  return argc >= 2 && second == "/TSet";
}

// The content environment over the content database, its document read
// once the home page is painted. Whatever goes wrong while it opens (an
// engine exception included) leaves an environment without content, and
// start-up goes on.
VRMEnv* CreateContentEnvironment() {
  try {
    return new VRMEnv(VRMEnv::DocumentLater());
  } catch (const KorpexException&) {
    return new VRMEnv(VRMEnv::Empty());
  }
}

namespace {

// The toolkit registers some formats itself (BMP); a second handler of the
// same name would only be refused with a debug message.
void AddImageHandler(wxImageHandler* handler) {
  if (wxImage::FindHandler(handler->GetName()) != nullptr) {
    delete handler;
    return;
  }
  wxImage::AddHandler(handler);
}

}  // namespace

bool VRMApp::OnInit() {
  KeepLargeBlocksInHeap();
  RestoreToolkitGLSetting();
  UseBitmapCheckMarks();
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  SetAppName("VormindelLatinApp");
  AppConfig();
  LoadAgreementFlag();

  AddImageHandler(new wxXPMHandler);
  AddImageHandler(new wxPNGHandler);
  AddImageHandler(new wxBMPHandler);
  AddImageHandler(new wxJPEGHandler);
  AddImageHandler(new wxGIFHandler);

  FindProgramDir();
  m_pFontEnv = nullptr;
  CreateFontEnv(90, 90, 1.0);

  wxFileSystem::AddHandler(new wxArchiveFSHandler);
  wxFileSystem::AddHandler(new wxMemoryFSHandler);
  wxFileSystem::AddHandler(new VRMFSHandler);

  KeepDatabaseCacheSmall();
  m_pVRMEnv = CreateContentEnvironment();
  SetVRMEnv(m_pVRMEnv);
  initTagsUnit();

  m_testFeed = IsTestFeedArgument(argc, argc >= 2 ? wxString(argv[1]) : wxString());

  int clientX = 0;
  int clientY = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  wxClientDisplayRect(&clientX, &clientY, &clientWidth, &clientHeight);
  m_pMainFrame = new VRMFrame(nullptr, wxID_ANY, "Vormindel", wxDefaultPosition,
                              MainWindowSize(clientWidth, clientHeight),
                              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL | wxBORDER_THEME);
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(ProgramIconImage()));
  m_pMainFrame->SetIcon(icon);
  m_pMainFrame->Show(true);
  SetTopWindow(m_pMainFrame);

  Yield();

  // A frame closed at the terms of use may already be gone after any pass
  // of idle processing; everything below asks for it afresh.
  if (GetMainFrame() != nullptr) GetMainFrame()->UpdateFontEnv();
  if (GetMainFrame() != nullptr) GetMainFrame()->GoToURL("home:", false);

  bool updateAvailable = false;
  bool upgradeAvailable = false;
  std::string updateVersion;
  std::string upgradeVersion;
  std::string updateMessage;
  std::string upgradeMessage;
  UpdateFetch fetch = UpdateFetch::kFailed;
  if (FetchUpdateInfo(updateAvailable, upgradeAvailable, updateVersion, upgradeVersion,
                      updateMessage, upgradeMessage, true, &fetch)) {
    if (GetMainFrame() != nullptr) GetMainFrame()->CheckForUpdate();
  } else if (m_pUpdateInfo->m_watched && GetMainFrame() != nullptr) {
    // A user asked for a check while this one waited: the outcome is theirs.
    TellUpdateCheckOutcome(fetch, GetMainFrame());
  }

  DateFromDaysSince2000(DaysSince2000(0), m_lastCheckYear, m_lastCheckMonth, m_lastCheckDay);
  SaveDateOfLastCheck();
  // A main window destroyed during start-up (terms declined) was the last
  // window before the event loop ran, so nothing would end that loop.
  if (GetMainFrame() == nullptr) CallAfter([this] { ExitMainLoop(); });
  // What the home page does not need waits until the loop first has time:
  // the home page is on the screen by now. A click that needs the content
  // sooner reads it itself; no page of this content uses the gradients.
  CallAfter([this] { CompleteStartUp(); });
  return true;
}

void VRMApp::CompleteStartUp() {
  AddGradientImages();
  const bool contentRead = m_pVRMEnv == nullptr || m_pVRMEnv->readWaitingDocument();
  // What start-up and the document's way in left free goes back.
  ReturnFreeHeapMemory();
  if (contentRead) return;
  // The home page offered the quizzes of a document that has turned out
  // unreadable; it now says that the content could not be opened.
  VRMFrame* frame = GetMainFrame();
  if (frame != nullptr && frame->IsShowingHomePage()) frame->ShowHomePage();
}

int VRMApp::OnExit() {
  // The last save; the configuration never saves itself (FlushAppConfig
  // does, and a failure here says nothing: the event loop has ended).
  SaveAgreementFlag();
  {
    wxLogNull quiet;
    delete wxConfigBase::Set(nullptr);
  }
  RemoveGradientImages();
  if (GetVRMEnv() == m_pVRMEnv) SetVRMEnv(nullptr);
  delete m_pVRMEnv;
  m_pVRMEnv = nullptr;
  SetFontEnvMember(nullptr);
  return wxApp::OnExit();
}
