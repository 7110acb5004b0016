/*
 * Starts the application inside the test process and flattens a page's cell tree into plain text
 * that tests can search.
 */
#include "running_program.h"

#include "my_html_window.h"
#include "nubo_container_cell.h"
#include "shell_test_util.h"
#include "vrm_app.h"

namespace {

wxString CellText(const NuboHtmlCell* cell) {
  wxString text;
  for (; cell != nullptr; cell = cell->GetNext())
    text += cell->IsLeaf() ? cell->ToText(nullptr) + " " : CellText(cell->GetFirstChild());
  return text;
}

}  // namespace

VRMFrame* RunningProgram() {
  static bool started = false;
  if (!started) {
    // Set before OnInit, so start-up is never tried twice, even if it fails.
    started = true;
    ReplaceSettings("[LicenseAgreement]\nHasBeenAgreedTo=1\n[Update]\nServer=127.0.0.1:1\n");
    VRMApp& app = *GetApp();
    static const char* arguments[] = {STAGE_DIR "/bin/vormindel", nullptr};
    app.argv.Init(1, const_cast<char**>(arguments));
    app.argc = 1;
    app.OnInit();
  }
  return GetMainFrame();
}

wxString ViewText(const NuboHtmlWindow* view) {
  wxString text = CellText(view->GetRootCell());
  // One pass only halves a long run: four blanks become two, then one.
  while (text.Replace("  ", " ") > 0) {
  }
  return text.Trim().Trim(false);
}
