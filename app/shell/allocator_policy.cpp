/*
 * Fixes glibc malloc's process-wide thresholds, which ends their automatic adjustment, and trims
 * on request.
 */
#include "allocator_policy.h"

#include <malloc.h>

void KeepLargeBlocksInHeap() {
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
}

void ReturnFreeHeapMemory() { malloc_trim(0); }
