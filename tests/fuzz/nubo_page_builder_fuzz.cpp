// Feeds arbitrary markup to the parse entry: the parser drives the page
// builder, inside a real window so that form controls become widgets. A page
// that builds is laid out at two widths and painted into a memory device
// context the way the view paints (a window's band, then a band far down
// where everything is drawn invisibly), with the whole page selected, and
// hit-tested with every flag. A refusal must come with an error text and
// leave no tree; a page that builds must have a root. Images open from the
// engine's test images.
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/scrolwin.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "nubo_container_cell.h"
#include "nubo_parsing_structure.h"
#include "nubo_text.h"
#include "nubo_window_interface.h"

namespace {

class FuzzApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

struct Toolkit {
  wxBitmap* measure = nullptr;
  wxMemoryDC* dc = nullptr;
  wxBitmap* canvas = nullptr;
  wxFileSystem* fileSystem = nullptr;
  wxFrame* frame = nullptr;
  wxScrolledWindow* view = nullptr;
};

Toolkit toolkit;

void paint(NuboHtmlContainerCell* root) {
  NuboHtmlCell* first = root->GetFirstLeaf();
  NuboHtmlCell* last = root->GetLastLeaf();
  NuboHtmlSelection selection;
  selection.Set(first, last);
  wxMemoryDC dc(*toolkit.canvas);
  NuboDefaultHtmlRenderingStyle style;
  for (int top : {0, 50000000}) {
    NuboHtmlRenderingInfo info;
    info.selection = &selection;
    info.style = &style;
    info.viewBackground = *wxWHITE;
    root->Draw(dc, 0, 0, top, top + 299, info);
  }
  dc.SelectObject(wxNullBitmap);
  if (first && last) first->IsBefore(last);
}

void hitTest(NuboHtmlContainerCell* root) {
  for (unsigned flags : {1u, 2u, 4u, 6u}) {
    root->FindCellAt(5, 5, flags);
    root->FindCellAt(-100000000, 100000000, flags);
    root->FindCellAt(399, 30000, flags);
  }
  root->GetLink(5, 5);
}

}  // namespace

// A toolkit assertion would open a dialog and wait: it is a finding.
void abortOnAssertion(const wxString&, int, const wxString&, const wxString&, const wxString&) { std::abort(); }

wxIMPLEMENT_APP_NO_MAIN(FuzzApp);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  int toolkitArgc = 1;
  char* toolkitArgv[] = {(*argv)[0], nullptr};
  (void)argc;
  if (!wxEntryStart(toolkitArgc, toolkitArgv) || !wxTheApp || !wxTheApp->CallOnInit()) std::abort();
  delete wxLog::SetActiveTarget(nullptr);
  wxLog::EnableLogging(false);
  wxInitAllImageHandlers();
  wxSetAssertHandler(abortOnAssertion);
  toolkit.measure = new wxBitmap(1, 1, 24);
  toolkit.dc = new wxMemoryDC(*toolkit.measure);
  toolkit.canvas = new wxBitmap(400, 300, 24);
  toolkit.fileSystem = new wxFileSystem();
  toolkit.fileSystem->ChangePathTo(TEST_IMAGES_DIR, true);
  toolkit.frame = new wxFrame(nullptr, wxID_ANY, "fuzz");
  toolkit.view = new wxScrolledWindow(toolkit.frame);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const wxString markup = NuboFromUTF8(reinterpret_cast<const char*>(data), size);
  // Each page numbers its widgets afresh, as the view's page setting does.
  NuboResetFormWidgetIds();
  {
    NuboHtmlParsingStructure structure(toolkit.view);
    structure.SetFileSystem(toolkit.fileSystem);
    structure.SetDC(toolkit.dc, size % 2 ? 2.0 : 1.0);
    std::string error;
    const bool ok = structure.Parse(markup, 100, error);
    NuboHtmlContainerCell* root = static_cast<NuboHtmlContainerCell*>(structure.GetRootCell());
    if (ok != error.empty() || ok != (root != nullptr)) std::abort();
    if (root) {
      root->Layout(400);
      root->Layout(37);
      paint(root);
      hitTest(root);
    }
  }
  // Widgets queue events of their own; they are handled before the next
  // page, as the event loop would.
  wxTheApp->ProcessPendingEvents();
  return 0;
}
