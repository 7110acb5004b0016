// The allocations of this test program, refused on request: the engine's
// (operator new) and SQLite's (its allocator replaced before the first open,
// with lookaside off so that its small allocations reach it too) counted
// alike: the n-th after it is armed, or every allocation of SQLite, or every
// allocation at all. The registration of a thread-local's destructor counts
// as an allocation too: the C library ends the process when it cannot have
// the memory for it, and this program notes where that would have happened.
#ifndef TRANSACTION_MEMORY_REFUSING_ALLOCATOR_H
#define TRANSACTION_MEMORY_REFUSING_ALLOCATOR_H

namespace refusal {

extern long g_failAt;          // the allocation, counted from 1, that fails; 0 for none
extern bool g_failOnward;      // with g_failAt: that allocation and every one after it fail
extern bool g_failSQLite;      // every allocation of SQLite fails
extern bool g_failAll;         // every allocation fails
extern bool g_failed;          // some allocation failed
extern bool g_processWouldEnd; // a thread-local destructor could not have been registered

// SQLite's allocator was replaced: SQLITE_OK, else SQLite's code.
int sqliteConfigured();

void disarm();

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

#endif  // TRANSACTION_MEMORY_REFUSING_ALLOCATOR_H
