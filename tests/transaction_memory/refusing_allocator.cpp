#include "refusing_allocator.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdlib>
#include <new>

#include "refusing_sqlite_memory.h"

namespace refusal {

long g_failAt = 0;
bool g_failOnward = false;
bool g_failSQLite = false;
bool g_failAll = false;
bool g_failed = false;
bool g_processWouldEnd = false;

namespace {

bool failNow(bool bSQLite) {
  bool refuse = g_failAll || (bSQLite && g_failSQLite);
  if (g_failAt > 0 && --g_failAt == 0) {
    refuse = true;
    // A sustained shortage: every allocation from here on fails too.
    if (g_failOnward) g_failAll = true;
  }
  if (refuse) g_failed = true;
  return refuse;
}

const int g_sqliteConfigured = refusing_sqlite::install([] { return failNow(true); });

}  // namespace

int sqliteConfigured() { return g_sqliteConfigured; }

void disarm() {
  g_failAt = 0;
  g_failSQLite = g_failAll = g_failOnward = false;
}

void* allocate(std::size_t size) {
  if (failNow(false)) throw std::bad_alloc();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

bool failRegistration() { return failNow(false); }

}  // namespace refusal

// The values a parser rule was building when it ran out are known to be lost
// (see the statement memory tests).
extern "C" const char* __lsan_default_suppressions() { return "leak:yy_reduce\n"; }

// Every thread-local destructor the engine registers comes here first.
extern "C" int __cxa_thread_atexit(void (*dtor)(void*), void* object, void* dso) noexcept {
  using Register = int (*)(void (*)(void*), void*, void*);
  static const Register real = reinterpret_cast<Register>(dlsym(RTLD_NEXT, "__cxa_thread_atexit"));
  if (refusal::failRegistration()) refusal::g_processWouldEnd = true;
  return real(dtor, object, dso);
}

void* testAllocate(std::size_t size) { return refusal::allocate(size); }
void testRelease(void* p) noexcept { std::free(p); }
#include "replaced_new.h"
