#include "thread_stores.h"

#include <pthread.h>

#include "arena.h"
#include "free_list.h"

namespace {

// Gives back everything this thread keeps. What is given back from here on
// (destructors that run later in the thread's exit) goes straight to the
// general allocator.
void releaseThisThread() noexcept {
  thread_stores::t_readied = false;
  releaseKeptChunkStorage();
  FreeListBase::releaseAll();
}

// Run by the C library when a readied thread ends, after the thread's
// thread_local destructors; its thread-locals are still there.
void threadEnds(void*) { releaseThisThread(); }

// Made once, by the first thread that is readied. Making a key takes no
// memory; a process that has used up its keys never readies a thread.
pthread_once_t g_keyOnce = PTHREAD_ONCE_INIT;
pthread_key_t g_key;
bool g_keyMade = false;

void makeKey() { g_keyMade = pthread_key_create(&g_key, threadEnds) == 0; }

// The thread that ends the process with exit() (the main thread, mostly)
// runs no key destructor: it gives its storage back here, with the static
// destructors, before the leak checker looks. Registered when the library
// is loaded, before the process can have begun any work.
struct ProcessEnd {
  ~ProcessEnd() { releaseThisThread(); }
};
ProcessEnd g_processEnd;

}  // namespace

bool thread_stores::ready() noexcept {
  if (t_readied) return true;
  if (pthread_once(&g_keyOnce, makeKey) != 0 || !g_keyMade) return false;
  // Any value but null has the destructor run. Setting it takes memory only
  // for a key beyond the first 32 of the process, and a refusal is
  // answered by a return code.
  if (pthread_setspecific(g_key, &t_readied) != 0) return false;
  t_readied = true;
  return true;
}
