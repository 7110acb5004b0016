#include "thread_stores.h"

#include "arena.h"
#include "free_list.h"

namespace {

struct ThreadStores {
  ~ThreadStores() {
    // What is given back from here on (destructors that run later in the
    // thread's exit) goes straight to the general allocator.
    thread_stores::t_readied = false;
    releaseKeptChunkStorage();
    FreeListBase::releaseAll();
  }
  bool touched = false;
};

thread_local ThreadStores t_stores;

}  // namespace

void thread_stores::ready() {
  if (t_readied) return;
  // The first touch registers the destructor.
  t_stores.touched = true;
  t_readied = true;
}
