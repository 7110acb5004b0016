// Feeds arbitrary markup to the parse entry: the parser drives the page
// builder, and a page that builds is laid out at two widths. A refusal must
// come with an error text and leave no tree; a page that builds must have a
// root. Form controls are refused (there is no window to hold widgets), after
// their records were made. Images open from the engine's test images.
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "nubo_container_cell.h"
#include "nubo_parsing_structure.h"

namespace {

class FuzzApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

struct Toolkit {
  wxBitmap* canvas = nullptr;
  wxMemoryDC* dc = nullptr;
  wxFileSystem* fileSystem = nullptr;
};

Toolkit toolkit;

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(FuzzApp);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  int toolkitArgc = 1;
  char* toolkitArgv[] = {(*argv)[0], nullptr};
  (void)argc;
  if (!wxEntryStart(toolkitArgc, toolkitArgv) || !wxTheApp || !wxTheApp->CallOnInit()) std::abort();
  delete wxLog::SetActiveTarget(nullptr);
  wxLog::EnableLogging(false);
  wxInitAllImageHandlers();
  toolkit.canvas = new wxBitmap(1, 1, 24);
  toolkit.dc = new wxMemoryDC(*toolkit.canvas);
  toolkit.fileSystem = new wxFileSystem();
  toolkit.fileSystem->ChangePathTo(TEST_IMAGES_DIR, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const wxString markup = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
  NuboHtmlParsingStructure structure(nullptr);
  structure.SetFileSystem(toolkit.fileSystem);
  structure.SetDC(toolkit.dc, size % 2 ? 2.0 : 1.0);
  std::string error;
  const bool ok = structure.Parse(markup, 100, error);
  NuboHtmlContainerCell* root = static_cast<NuboHtmlContainerCell*>(structure.GetRootCell());
  if (ok != error.empty() || ok != (root != nullptr)) std::abort();
  if (root) {
    root->Layout(400);
    root->Layout(37);
  }
  return 0;
}
