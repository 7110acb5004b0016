// nubo-render [--width W] [--scale S] [--details] PAGE.html OUT.png
//
// Builds a page from its markup as the page view does, lays it out at width
// W (default 800), paints its full height into OUT.png and prints the
// laid-out cell tree (with --details, what the page builder decided for
// each cell). Images are looked up relative to the page; at scale 2 and
// above an image prefers its "@2x" file. A page the engine refuses prints
// the error text and exits 1.

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/scrolwin.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "nubo_text.h"
#include "page_build.h"
#include "page_dump.h"

namespace {

struct Options {
  int width = 800;
  double scale = 1.0;
  bool details = false;
  std::string page;
  std::string out;
};

int usage() {
  std::cerr << "usage: nubo-render [--width W] [--scale S] [--details] PAGE.html OUT.png\n";
  return 2;
}

class RenderApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

int render(const Options& o, const std::string& markup) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "nubo-render");
  wxScrolledWindow* view = new wxScrolledWindow(frame);
  wxFileSystem fileSystem;
  fileSystem.ChangePathTo(wxFileName(wxString::FromUTF8(o.page.c_str())).GetAbsolutePath(), false);
  wxBitmap canvas(1, 1, 24);
  wxMemoryDC dc(canvas);
  PageSettings settings;
  settings.window = view;
  settings.fileSystem = &fileSystem;
  settings.pixelScale = o.scale;
  BuiltPage page = BuildPage(NuboFromUTF8(markup), dc, settings);
  int status = 0;
  if (!page.ok) {
    std::cout << page.error;
    status = 1;
  } else {
    wxImage painted = PaintPage(page.root.get(), o.width);
    std::cout << DumpCellTree(page.root.get(), o.details);
    if (!painted.SaveFile(wxString::FromUTF8(o.out.c_str()), wxBITMAP_TYPE_PNG)) {
      std::cerr << "nubo-render: cannot write " << o.out << "\n";
      status = 2;
    }
  }
  page.root.reset();
  frame->Destroy();
  return status;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(RenderApp);

int main(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--width" && i + 1 < argc)
      o.width = std::atoi(argv[++i]);
    else if (a == "--scale" && i + 1 < argc)
      o.scale = std::atof(argv[++i]);
    else if (a == "--details")
      o.details = true;
    else
      break;
  }
  if (argc - i != 2 || o.width <= 0 || o.scale <= 0) return usage();
  o.page = argv[i];
  o.out = argv[i + 1];

  std::ifstream in(o.page, std::ios::binary);
  if (!in) {
    std::cerr << "nubo-render: cannot read " << o.page << "\n";
    return 2;
  }
  std::ostringstream markup;
  markup << in.rdbuf();

  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(toolkitArgc, toolkitArgv) || !wxTheApp || !wxTheApp->CallOnInit()) {
    std::cerr << "nubo-render: the toolkit did not start (no display?)\n";
    return 2;
  }
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxInitAllImageHandlers();
  const int status = render(o, markup.str());
  wxTheApp->OnExit();
  wxEntryCleanup();
  return status;
}
