// The program's entry: the toolkit creates the application object (VRMApp)
// and runs it.
#include "vrm_app.h"

int main(int argc, char** argv) { return wxEntry(argc, argv); }
