/*
 * Holds the shared renderer pointer; setting another one deletes nothing.
 */
#include "fontenv_accessor.h"

namespace {
FontEnv* g_fontEnv = nullptr;
}  // namespace

FontEnv* GetFontEnv() { return g_fontEnv; }

void SetFontEnv(FontEnv* env) { g_fontEnv = env; }
