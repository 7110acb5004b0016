#include "running_program.h"

#include "shell_test_util.h"
#include "vrm_app.h"

VRMFrame* RunningProgram() {
  static bool started = false;
  if (!started) {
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
