/*
 * Gives each thread its own query memory bound and measures the peak of a scope. A
 * QueryMemoryLimit saves the thread's counters, tightens the bound and restores it when destroyed.
 */
#include "query_memory.h"

#include <algorithm>

namespace {

thread_local std::int64_t t_bound = kMaxQueryMemory;
thread_local std::int64_t t_lastPeak = 0;

}  // namespace

QueryMemoryError::QueryMemoryError()
    : OvexDBException("The answer exceeds the memory a query may use (2 GiB).") {}

void query_memory::exceeded() { throw QueryMemoryError(); }

std::int64_t queryMemoryInUse() { return query_memory::t_counter.used; }

std::int64_t queryMemoryBound() { return t_bound; }

void setQueryMemoryBoundForTesting(std::int64_t bytes) {
  t_bound = bytes > 0 ? bytes : kMaxQueryMemory;
}

std::int64_t lastQueryMemoryPeak() { return t_lastPeak; }

QueryMemoryLimit::QueryMemoryLimit(std::int64_t max) {
  query_memory::Counter& c = query_memory::t_counter;
  m_start = c.used;
  m_previousBound = c.bound;
  m_previousPeak = c.peak;
  // A nested limit can only tighten: at 100 used under a bound of 500, a max of 1000 leaves 500.
  // The first test avoids overflow.
  c.bound = max >= INT64_MAX - c.used ? m_previousBound : std::min(m_previousBound, c.used + max);
  c.peak = c.used;
}

QueryMemoryLimit::~QueryMemoryLimit() {
  query_memory::Counter& c = query_memory::t_counter;
  t_lastPeak = c.peak - m_start;
  c.bound = m_previousBound;
  c.peak = std::max(m_previousPeak, c.peak);
}
