#include "free_list.h"

namespace {

// The free lists made by this thread, newest first; linked through the
// lists themselves, so that registering allocates nothing.
thread_local FreeListBase* t_registered = nullptr;

}  // namespace

FreeListBase::FreeListBase() : m_pNextRegistered(t_registered) { t_registered = this; }

void FreeListBase::releaseAll() {
  for (FreeListBase* p = t_registered; p != nullptr; p = p->m_pNextRegistered) p->release();
}
