// SQLite's allocator, routed through a test program's own refusal: each
// allocation and reallocation of SQLite first asks `refuse`, and a refused
// one answers null as an allocator out of memory does. Lookaside is turned
// off so that SQLite's small allocations come here too. Installed before
// anything opens a database: SQLite takes its configuration only before it
// initialises.
#ifndef REFUSING_SQLITE_MEMORY_H
#define REFUSING_SQLITE_MEMORY_H

#include <sqlite3.h>

namespace refusing_sqlite {

using Refuse = bool (*)();

inline Refuse g_refuse = nullptr;
inline sqlite3_mem_methods g_real;

inline void* allocate(int size) { return g_refuse() ? nullptr : g_real.xMalloc(size); }
inline void* reallocate(void* p, int size) {
  return g_refuse() ? nullptr : g_real.xRealloc(p, size);
}
inline void release(void* p) { g_real.xFree(p); }
inline int sizeOf(void* p) { return g_real.xSize(p); }
inline int roundUp(int size) { return g_real.xRoundup(size); }
inline int initialise(void* data) { return g_real.xInit(data); }
inline void shutDown(void* data) { g_real.xShutdown(data); }

// SQLITE_OK, or the code of the configuration SQLite refused.
inline int install(Refuse refuse) {
  g_refuse = refuse;
  int rc = sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_real);
  if (rc != SQLITE_OK) return rc;
  static sqlite3_mem_methods counted = {allocate, release,    reallocate, sizeOf,
                                        roundUp,  initialise, shutDown,   nullptr};
  counted.pAppData = g_real.pAppData;
  rc = sqlite3_config(SQLITE_CONFIG_MALLOC, &counted);
  if (rc != SQLITE_OK) return rc;
  return sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
}

}  // namespace refusing_sqlite

#endif  // REFUSING_SQLITE_MEMORY_H
