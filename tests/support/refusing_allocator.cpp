#include "refusing_allocator.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "refusing_sqlite_memory.h"

namespace refusal {

// Constant-initialised, so that reading them on a new thread takes nothing.
thread_local long g_failAt = 0;
thread_local bool g_failOnward = false;
thread_local bool g_failSQLite = false;
thread_local bool g_failSQLiteOnward = false;
thread_local bool g_failAll = false;
thread_local bool g_failRegistrations = false;
thread_local bool g_failed = false;
thread_local bool g_registrationRefused = false;
thread_local bool g_processWouldEnd = false;

namespace {

std::atomic<long> g_liveBlocks{0};

enum class Event { kAllocation, kSQLiteAllocation, kRegistration };

// Counts an event of this thread; whether it is refused.
bool failNow(Event event) {
  bool refuse = g_failAll || (event == Event::kSQLiteAllocation && g_failSQLite) ||
                (event == Event::kRegistration && g_failRegistrations);
  if (g_failAt > 0 && --g_failAt == 0) {
    refuse = true;
    // A sustained shortage: every allocation from here on fails too.
    if (g_failOnward) g_failAll = true;
    if (g_failSQLiteOnward) g_failSQLite = true;
  }
  if (refuse) g_failed = true;
  return refuse;
}

// Installed before anything opens a database, whichever source file's
// statics are made first.
[[maybe_unused]] const int g_sqliteInstalled = sqliteConfigured();

void* allocate(std::size_t size) {
  if (failNow(Event::kAllocation)) throw std::bad_alloc();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  ++g_liveBlocks;
  return p;
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  --g_liveBlocks;
  std::free(p);
}

bool failRegistration() { return failNow(Event::kRegistration); }

}  // namespace

int sqliteConfigured() {
  static const int rc =
      refusing_sqlite::install([] { return failNow(Event::kSQLiteAllocation); });
  return rc;
}

int startSQLite() {
  const int rc = sqliteConfigured();
  return rc != SQLITE_OK ? rc : sqlite3_initialize();
}

void disarm() {
  g_failAt = 0;
  g_failSQLite = g_failAll = g_failOnward = g_failSQLiteOnward = g_failRegistrations = false;
}

long liveBlocks() { return g_liveBlocks; }

}  // namespace refusal

// The registrations of a thread's destructors come here first: the engine's
// (a thread-specific key) ...
extern "C" int pthread_setspecific(pthread_key_t key, const void* value) noexcept {
  using Set = int (*)(pthread_key_t, const void*);
  static const Set real = reinterpret_cast<Set>(dlsym(RTLD_NEXT, "pthread_setspecific"));
  if (refusal::failRegistration()) {
    refusal::g_registrationRefused = true;
    return ENOMEM;
  }
  return real(key, value);
}

// ... and every thread_local object's with a destructor.
extern "C" int __cxa_thread_atexit(void (*dtor)(void*), void* object, void* dso) noexcept {
  using Register = int (*)(void (*)(void*), void*, void*);
  static const Register real = reinterpret_cast<Register>(dlsym(RTLD_NEXT, "__cxa_thread_atexit"));
  if (refusal::failRegistration()) refusal::g_processWouldEnd = true;
  return real(dtor, object, dso);
}

void* testAllocate(std::size_t size) { return refusal::allocate(size); }
void testRelease(void* p) noexcept { refusal::release(p); }
#include "replaced_new.h"
