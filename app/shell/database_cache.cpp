/*
 * Sets a soft limit, which SQLite may exceed rather than fail.
 */
#include "database_cache.h"

#include <sqlite3.h>

void KeepDatabaseCacheSmall() {
  const sqlite3_int64 kSoftLimit = 256 * 1024;
  sqlite3_soft_heap_limit64(kSoftLimit);
}
