// The GL probe switch around the toolkit's start-up, as a program started
// from inside sees the environment: the toolkit's own setting while it
// starts, the user's own environment afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit_gl.h"

namespace {

// What a program started now sees of GDK_GL ("-" when it is not set).
std::string SeenByChild() {
  FILE* pipe = popen("printf %s \"${GDK_GL--}\"", "r");
  std::string seen;
  char buffer[64];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) seen += buffer;
  pclose(pipe);
  return seen;
}

struct Case {
  const char* user;  // the user's setting; null: none
  const char* whileStarting;
  const char* afterwards;
};

TEST(ToolkitGLTest, ProbeIsSkippedOnlyWhileTheToolkitStartsAndTheUsersChoiceWins) {
  const char* saved = std::getenv("GDK_GL");
  const std::string savedValue = saved != nullptr ? saved : "";
  const Case cases[] = {{nullptr, "disable", "-"}, {"always", "always", "always"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user != nullptr ? c.user : "(none)");
    if (c.user != nullptr)
      setenv("GDK_GL", c.user, 1);
    else
      unsetenv("GDK_GL");
    SkipToolkitGLProbe();
    EXPECT_EQ(SeenByChild(), c.whileStarting);
    RestoreToolkitGLSetting();
    EXPECT_EQ(SeenByChild(), c.afterwards);
    RestoreToolkitGLSetting();
    EXPECT_EQ(SeenByChild(), c.afterwards);
  }
  if (saved != nullptr)
    setenv("GDK_GL", savedValue.c_str(), 1);
  else
    unsetenv("GDK_GL");
}

}  // namespace
