/*
 * Holds the process-wide pointers to the content environment and the quiz host, neither owned
 * here, and derives the base directory from the program directory.
 */
#include "vrm_accessors.h"

#include "quiz_host.h"

namespace {
VRMEnv* g_vrmEnv = nullptr;
QuizHost* g_quizHost = nullptr;
std::string g_programDir = ".";
}  // namespace

VRMEnv* GetVRMEnv() { return g_vrmEnv; }
void SetVRMEnv(VRMEnv* env) { g_vrmEnv = env; }

QuizHost* GetQuizHost() { return g_quizHost; }
void SetQuizHost(QuizHost* host) { g_quizHost = host; }

std::string GetProgramBaseDir() { return g_programDir + "/../"; }
void SetProgramDir(const std::string& programDir) { g_programDir = programDir; }
