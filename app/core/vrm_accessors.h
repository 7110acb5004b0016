// What the content units reach of the application object: its content
// environment and its program directory. The application sets both during
// start-up and clears the environment at exit; until the application object
// exists, whoever owns a VRMEnv (a test, a tool) sets it here.
#ifndef APP_VRM_ACCESSORS_H
#define APP_VRM_ACCESSORS_H

#include <string>

class VRMEnv;

// The application's content environment, or null before it is set and after
// it is cleared. Not owned here.
VRMEnv* GetVRMEnv();
void SetVRMEnv(VRMEnv* env);

// The program directory followed by "/../" (the base of "Resources/" and
// "doc/"); "./../" until the application sets the directory.
std::string GetProgramBaseDir();
void SetProgramDir(const std::string& programDir);

#endif  // APP_VRM_ACCESSORS_H
