#include "vrm_accessors.h"

namespace {
VRMEnv* g_vrmEnv = nullptr;
std::string g_programDir = ".";
}  // namespace

VRMEnv* GetVRMEnv() { return g_vrmEnv; }
void SetVRMEnv(VRMEnv* env) { g_vrmEnv = env; }

std::string GetProgramBaseDir() { return g_programDir + "/../"; }
void SetProgramDir(const std::string& programDir) { g_programDir = programDir; }
