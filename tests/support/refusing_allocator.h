// The allocations of a test program, refused on request. The engine's
// (operator new) and SQLite's (its allocator replaced before main, with
// lookaside off so that its small allocations reach it too) are counted
// alike, and so is each registration of a thread's destructors: the n-th
// after arming fails, or every one from the n-th on, or every allocation of
// SQLite, every allocation at all, or every registration. A refused
// pthread_setspecific answers ENOMEM, as the C library does when it has no
// memory for it. A refused __cxa_thread_atexit (a thread_local object with
// a destructor) is where the C library would have ended the process: the
// program notes it and makes the registration all the same.
//
// The state is per thread: only the thread that arms it counts anything or
// is refused, so the test's other threads and the ends of threads it ran
// before go untouched. Read the flags on the thread that armed.
//
// A program gets it by compiling refusing_allocator.cpp (tests/CMakeLists.txt).
#ifndef REFUSING_ALLOCATOR_H
#define REFUSING_ALLOCATOR_H

namespace refusal {

// The allocation, counted from 1, that fails; 0 for none.
extern thread_local long g_failAt;
// With g_failAt: that allocation and every one after it fail (a sustained
// shortage).
extern thread_local bool g_failOnward;
// With g_failAt: that allocation and every one of SQLite after it fail (the
// database's memory runs out while the engine's own holds).
extern thread_local bool g_failSQLiteOnward;
extern thread_local bool g_failSQLite;           // every allocation of SQLite fails
extern thread_local bool g_failAll;              // every allocation fails
extern thread_local bool g_failRegistrations;    // every registration of a destructor fails
extern thread_local bool g_failed;               // some allocation or registration failed
extern thread_local bool g_registrationRefused;  // a pthread_setspecific was refused
// A thread-local destructor could not have been registered.
extern thread_local bool g_processWouldEnd;

// SQLite's allocator was replaced: SQLITE_OK, else SQLite's code. SQLite
// initialises at the first open, after the engine's own configuration.
int sqliteConfigured();

// SQLite initialised now, its allocator replaced first, so that no run
// counts SQLite's own start: SQLITE_OK, else SQLite's code. The engine's
// configuration before its first open (memory statistics off) then no
// longer takes, and SQLite allocates as it does with them on.
int startSQLite();

// Nothing is refused any more; what failed stays noted.
void disarm();

// Blocks handed out by operator new and not yet given back, on every thread.
long liveBlocks();

// Allocations the test makes in the middle of a run neither count nor fail:
// the run's n-th allocation stays the same whatever the test reads.
class Uncounted {
 public:
  Uncounted() : m_failAt(g_failAt), m_failing(g_failAll) { g_failAt = 0; g_failAll = false; }
  ~Uncounted() {
    g_failAt = m_failAt;
    g_failAll = m_failing;
  }
  Uncounted(const Uncounted&) = delete;
  Uncounted& operator=(const Uncounted&) = delete;

 private:
  long m_failAt;
  bool m_failing;
};

}  // namespace refusal

#endif  // REFUSING_ALLOCATOR_H
