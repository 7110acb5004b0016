// The program's entry: the toolkit creates the application object (VRMApp)
// and runs it.
#include "toolkit_gl.h"
#include "vrm_app.h"

wxIMPLEMENT_APP_NO_MAIN(VRMApp);

int main(int argc, char** argv) {
  SkipToolkitGLProbe();
  return wxEntry(argc, argv);
}
