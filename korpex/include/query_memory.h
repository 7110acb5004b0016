// The memory one query holds, counted in bytes.
//
// Everything that grows with a query's objects and their combinations counts
// while it lives: the objects read into its blocks' stores with their
// feature values (inst.h); the bindings of object references built for a
// candidate object; and everything the matcher builds for an answer:
// straws, their entries, the nodes of their lists, lists of straws, inner
// sheaves, the value vectors of entries with their values and strings, and
// the monad sets of entries held in set form. Each counts at the size the
// general allocator takes for it.
//
// The counter belongs to the thread. The classes above charge it when they
// are made and give it back when they are freed, wherever that happens, so
// it runs all the time; only a QueryMemoryLimit (around a query's reading
// and matching) gives it a bound. Charging past the bound throws
// QueryMemoryError and charges nothing.
#ifndef QUERY_MEMORY_H
#define QUERY_MEMORY_H

#include <cstddef>
#include <cstdint>

#include "korpex_exception.h"

// What one query may hold: 2 GiB.
constexpr std::int64_t kMaxQueryMemory = std::int64_t{2} << 30;

// Thrown when a query would hold more than it may; the statement
// fails with this database error. The message carries no class prefix.
class QueryMemoryError : public OvexDBException {
 public:
  QueryMemoryError();
};

namespace query_memory {

struct Counter {
  std::int64_t used = 0;               // bytes counted now
  std::int64_t peak = 0;               // the most counted since the limit began
  std::int64_t bound = INT64_MAX;      // the most that may be counted
};

inline thread_local Counter t_counter;

[[noreturn]] void exceeded();

// The size the general allocator takes for a block of n bytes: n and the
// block's 8-byte header, rounded up to 16, at least 32.
constexpr std::size_t allocatedSize(std::size_t n) {
  const std::size_t block = (n + 8 + 15) & ~std::size_t{15};
  return block < 32 ? 32 : block;
}

// The bound lies at or above the peak, so below the peak nothing is checked.
inline void charge(std::size_t bytes) {
  Counter& c = t_counter;
  const std::int64_t used = c.used + static_cast<std::int64_t>(bytes);
  if (used > c.peak) {
    if (used > c.bound) exceeded();
    c.peak = used;
  }
  c.used = used;
}

inline void release(std::size_t bytes) { t_counter.used -= static_cast<std::int64_t>(bytes); }

}  // namespace query_memory

// The bytes counted on this thread now.
std::int64_t queryMemoryInUse();

// The bound a query gets: kMaxQueryMemory, unless a test lowered
// it on this thread with setQueryMemoryBoundForTesting (0 restores it).
std::int64_t queryMemoryBound();
void setQueryMemoryBoundForTesting(std::int64_t bytes);

// The most the last query on this thread held above what was counted when
// it began, in bytes.
std::int64_t lastQueryMemoryPeak();

// While it lives, at most `max` bytes more than when it was made may be
// counted on this thread.
class QueryMemoryLimit {
 public:
  explicit QueryMemoryLimit(std::int64_t max);
  QueryMemoryLimit(const QueryMemoryLimit&) = delete;
  QueryMemoryLimit& operator=(const QueryMemoryLimit&) = delete;
  ~QueryMemoryLimit();

 private:
  std::int64_t m_start;
  std::int64_t m_previousBound;
  std::int64_t m_previousPeak;
};

#endif  // QUERY_MEMORY_H
