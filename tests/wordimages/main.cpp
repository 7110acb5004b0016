// Starts the toolkit (image handlers, bitmaps and the in-memory file system
// need it) around the test run.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv)) return 2;
  wxInitAllImageHandlers();
  // Toolkit messages go to standard error, never to a dialog.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  const int rc = RUN_ALL_TESTS();
  wxEntryCleanup();
  return rc;
}
