/*
 * Sets GDK_GL only if absent and remembers doing so, so the restore removes nothing the user set.
 */
#include "toolkit_gl.h"

#include <cstdlib>

namespace {

const char kGLVariable[] = "GDK_GL";
bool g_added = false;

}  // namespace

void SkipToolkitGLProbe() {
  if (std::getenv(kGLVariable) != nullptr) return;
  g_added = setenv(kGLVariable, "disable", 0) == 0;
}

void RestoreToolkitGLSetting() {
  if (!g_added) return;
  unsetenv(kGLVariable);
  g_added = false;
}
