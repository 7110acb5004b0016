// A VFS over the process's default one that counts, for every database file
// opened after it is registered, the lock cycles taken (each read lock
// taken from no lock) and the lock requests answered "busy" (a connection
// waiting for another's lock). Registered as the default before anything
// opens a database, so that the page codec's VFS, which wraps the default
// it finds, runs on it too: keyed files are counted as plain ones.
#ifndef LOCK_COUNTING_VFS_H
#define LOCK_COUNTING_VFS_H

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace lockcount {

inline std::atomic<long> g_cycles{0};
inline std::atomic<long> g_busy{0};
inline sqlite3_vfs* g_real = nullptr;
inline sqlite3_vfs g_vfs;

struct File {
  sqlite3_file base;
  bool counted;  // a main database file
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

inline sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real(); }

inline int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
inline int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
  return real(f)->pMethods->xRead(real(f), b, n, o);
}
inline int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  return real(f)->pMethods->xWrite(real(f), b, n, o);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 s) {
  return real(f)->pMethods->xTruncate(real(f), s);
}
inline int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
inline int xFileSize(sqlite3_file* f, sqlite3_int64* s) {
  return real(f)->pMethods->xFileSize(real(f), s);
}
inline int xLock(sqlite3_file* f, int level) {
  const int rc = real(f)->pMethods->xLock(real(f), level);
  if (reinterpret_cast<File*>(f)->counted) {
    if (rc == SQLITE_OK && level == SQLITE_LOCK_SHARED) ++g_cycles;
    if (rc == SQLITE_BUSY) ++g_busy;
  }
  return rc;
}
inline int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
inline int xCheckReservedLock(sqlite3_file* f, int* out) {
  return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
inline int xFileControl(sqlite3_file* f, int op, void* arg) {
  return real(f)->pMethods->xFileControl(real(f), op, arg);
}
inline int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
inline int xDeviceCharacteristics(sqlite3_file* f) {
  return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
inline int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** pp) {
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, pp);
}
inline int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
inline void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
inline int xShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
inline int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** pp) {
  return real(f)->pMethods->xFetch(real(f), o, n, pp);
}
inline int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
  return real(f)->pMethods->xUnfetch(real(f), o, p);
}

inline const sqlite3_io_methods kMethods = {
    3,           xClose,      xRead,     xWrite,       xTruncate,   xSync,
    xFileSize,   xLock,       xUnlock,   xCheckReservedLock, xFileControl,
    xSectorSize, xDeviceCharacteristics, xShmMap,      xShmLock,    xShmBarrier,
    xShmUnmap,   xFetch,      xUnfetch};

inline int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
  File* file = reinterpret_cast<File*>(f);
  file->base.pMethods = nullptr;
  file->counted = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  const int rc = g_real->xOpen(g_real, name, file->real(), flags, out);
  // The real default (unix) VFS has every method of version 3.
  if (file->real()->pMethods != nullptr) file->base.pMethods = &kMethods;
  return rc;
}
inline int xDelete(sqlite3_vfs*, const char* name, int sync) {
  return g_real->xDelete(g_real, name, sync);
}
inline int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_real->xAccess(g_real, name, flags, out);
}
inline int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
inline int xRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
inline int xSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
inline int xCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
inline int xGetLastError(sqlite3_vfs*, int n, char* out) {
  return g_real->xGetLastError(g_real, n, out);
}
inline int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return g_real->xCurrentTimeInt64(g_real, out);
}

// Registers the VFS as the default; true once it is.
inline bool registerAsDefault() {
  if (g_real != nullptr) return true;
  g_real = sqlite3_vfs_find(nullptr);
  if (g_real == nullptr || g_real->iVersion < 2) return false;
  std::memset(&g_vfs, 0, sizeof g_vfs);
  g_vfs.iVersion = 2;
  g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
  g_vfs.mxPathname = g_real->mxPathname;
  g_vfs.zName = "lockcount";
  g_vfs.xOpen = xOpen;
  g_vfs.xDelete = xDelete;
  g_vfs.xAccess = xAccess;
  g_vfs.xFullPathname = xFullPathname;
  g_vfs.xRandomness = xRandomness;
  g_vfs.xSleep = xSleep;
  g_vfs.xCurrentTime = xCurrentTime;
  g_vfs.xGetLastError = xGetLastError;
  g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
  return sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
}

}  // namespace lockcount

#endif  // LOCK_COUNTING_VFS_H
