// The toolkit's own C calls (GTK, Pango, Cairo) that wxWidgets does not
// wrap, looked up in the running program: their headers are not at hand.
#ifndef NUBO_TOOLKIT_CALLS_H
#define NUBO_TOOLKIT_CALLS_H

#include <dlfcn.h>

// Sets call to the named function of the running program, or null.
template <typename Call>
void LookUp(Call& call, const char* name) {
  call = reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, name));
}

#endif  // NUBO_TOOLKIT_CALLS_H
