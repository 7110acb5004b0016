// Starts the toolkit (image handlers, bitmaps and the in-memory file system
// need it) around the test run.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv)) return 2;
  wxInitAllImageHandlers();
  const int rc = RUN_ALL_TESTS();
  wxEntryCleanup();
  return rc;
}
