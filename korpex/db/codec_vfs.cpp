// A VFS that wraps the default one and runs the page codec over the database
// file and its rollback journal.
//
// Database file: page-sized I/O at page-aligned offsets is one page, numbered
// from the offset; page 1 keeps its clear text but gets the marker byte; small
// I/O is only expected inside the first 512 bytes (always page 1). Anything
// else on a keyed file is refused rather than let through in clear.
//
// Rollback journal: SQLite writes each record in three writes: the page number
// (4 bytes), the page image and a checksum (4 bytes), and reads them back in
// the same order. The image is enciphered like the database page of the same
// number. The checksum on disk covers the enciphered image, i.e. the bytes
// actually stored, so that any SQLite, with or without the key, that finds a
// hot journal verifies and replays it correctly (a replay is then a plain copy
// of enciphered pages). SQLite itself computes it over the clear image, so the
// checksum is corrected on its way out and back by the difference of the bytes
// it samples.
//
// Keyed databases get I/O methods without shared memory, so SQLite cannot
// switch them to WAL; a WAL file is refused for them as well, and so is a page
// 1 that would declare WAL (exclusive locking mode needs no shared memory).
// Likewise their page size stays as created (see changesPageSize).
//
// Nothing may throw out of this file: SQLite calls every function here from
// its C frames, and an exception unwinding through them would leave its pager
// and locks half-way, with a journal on disk that no longer matches what the
// connection believes. So nothing allocates once a file is open: the scratch
// page a write is transformed in is reserved when the file opens, at the
// largest page size SQLite allows (the page size is not known yet), and an
// open that cannot have its memory answers SQLITE_NOMEM before the real file
// is opened. Each entry point still turns whatever might escape into SQLite's
// code for it, so that SQLite rolls back as after a failure of its own.
#include "codec_vfs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace {

// SQLite's largest page size: every page image fits the scratch buffer.
constexpr int kScratchSize = 65536;

// What a database file and its journal share: the key, when one is installed,
// and the buffer a page is transformed in on its way out, so that SQLite's
// cached copy stays clear (one pager writes one file at a time).
struct CodecState {
  bool keyed = false;
  CodecKey key{};
  std::unique_ptr<unsigned char[]> scratch;
};

enum class FileKind { kMainDb, kMainJournal, kOther };

struct CodecFile {
  sqlite3_file base;  // must stay first: SQLite sees this struct as a sqlite3_file
  sqlite3_file* real = nullptr;
  FileKind kind = FileKind::kOther;
  const char* dbName = nullptr;  // registry key of a main database file
  CodecFile* nextOpen = nullptr;  // the registry's next main database file
  std::shared_ptr<CodecState> state;
  // Journal only: page size from its header, and the checksum correction of
  // the image just written or read (valid for the 4 bytes at pendingOffset).
  uint32_t journalPageSize = 0;
  sqlite3_int64 pendingOffset = -1;
  uint32_t pendingDelta = 0;
};

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
const char kVfsName[] = "korpex-codec";

// The database files open through the VFS, found by the name pointer SQLite
// gave (journal names live in the same allocation, so each pager finds its
// own). A list through the files themselves: registering allocates nothing.
std::mutex g_registryMutex;
CodecFile* g_openDatabases = nullptr;

void registerDatabase(CodecFile* f) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  f->nextOpen = g_openDatabases;
  g_openDatabases = f;
}

void unregisterDatabase(CodecFile* f) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  for (CodecFile** p = &g_openDatabases; *p != nullptr; p = &(*p)->nextOpen) {
    if (*p == f) {
      *p = f->nextOpen;
      break;
    }
  }
}

int fileOffset() {
  return static_cast<int>((sizeof(CodecFile) + 7) & ~static_cast<size_t>(7));
}

CodecFile* asCodec(sqlite3_file* f) { return reinterpret_cast<CodecFile*>(f); }

bool keyed(const CodecFile* f) { return f->state && f->state->keyed; }

uint32_t readBE32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void writeBE32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

bool isPageSize(int n) {
  return n >= 512 && n <= 65536 && (n & (n - 1)) == 0;
}

// The bytes SQLite's journal checksum adds up for a page of `size` bytes.
uint32_t checksumSample(const unsigned char* page, int size) {
  uint32_t sum = 0;
  for (int i = size - 200; i > 0; i -= 200) sum += page[i];
  return sum;
}

// The transform of one page by its number; page 1 only gets the marker.
void transformPage(const CodecKey& key, uint32_t pgno, unsigned char* page, int size) {
  if (pgno == 1) {
    if (size > kCodecMarkerOffset) page[kCodecMarkerOffset] = 1;
  } else {
    codecCipherPage(key, pgno, page, static_cast<size_t>(size) & ~size_t(3));
  }
}

// A page 1 (or its start) that declares WAL in its version bytes.
bool declaresWal(const unsigned char* buf, int n, sqlite3_int64 off) {
  for (sqlite3_int64 b = 18; b <= 19; ++b) {
    if (b >= off && b < off + n && buf[b - off] == 2) return true;
  }
  return false;
}

// The page size recorded in a database header (1 stands for 65536).
uint32_t declaredPageSize(const unsigned char* header) {
  const uint32_t size = (uint32_t(header[16]) << 8) | header[17];
  return size == 1 ? 65536 : size;
}

std::shared_ptr<CodecState> lookupState(const char* journalName) {
  if (journalName == nullptr) return nullptr;
  const char* db = sqlite3_filename_database(journalName);
  std::lock_guard<std::mutex> lock(g_registryMutex);
  for (CodecFile* f = g_openDatabases; f != nullptr; f = f->nextOpen) {
    if (f->dbName == db) return f->state;
  }
  return nullptr;
}

// ---- database file ---------------------------------------------------------

int mainRead(CodecFile* f, void* buf, int n, sqlite3_int64 off) {
  int rc = f->real->pMethods->xRead(f->real, buf, n, off);
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
  // Past the end SQLite gets zeros, which must stay zeros.
  int avail = n;
  if (rc == SQLITE_IOERR_SHORT_READ) {
    sqlite3_int64 size = 0;
    if (f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK) return SQLITE_IOERR_READ;
    avail = size <= off ? 0 : static_cast<int>(std::min<sqlite3_int64>(n, size - off));
  }
  unsigned char* p = static_cast<unsigned char*>(buf);
  if (isPageSize(n) && off % n == 0) {
    transformPage(f->state->key, static_cast<uint32_t>(off / n + 1), p, avail);
  } else if (off + n <= 512) {
    if (off <= kCodecMarkerOffset && kCodecMarkerOffset < off + avail) p[kCodecMarkerOffset - off] = 1;
  } else {
    return SQLITE_IOERR_READ;
  }
  return rc;
}

int mainWrite(CodecFile* f, const void* buf, int n, sqlite3_int64 off) {
  const bool page = isPageSize(n) && off % n == 0;
  if (!page && off + n > 512) return SQLITE_IOERR_WRITE;
  const unsigned char* in = static_cast<const unsigned char*>(buf);
  if (off < 512 && declaresWal(in, n, off)) return SQLITE_IOERR_WRITE;
  if (page && off == 0 && declaredPageSize(in) != uint32_t(n)) return SQLITE_IOERR_WRITE;
  // SQLite's cached copy must stay clear: transform a copy.
  unsigned char* p = f->state->scratch.get();
  if (p == nullptr) return SQLITE_IOERR_NOMEM;
  std::memcpy(p, in, static_cast<size_t>(n));
  if (page) {
    transformPage(f->state->key, static_cast<uint32_t>(off / n + 1), p, n);
  } else if (off <= kCodecMarkerOffset && kCodecMarkerOffset < off + n) {
    p[kCodecMarkerOffset - off] = 1;
  }
  return f->real->pMethods->xWrite(f->real, p, n, off);
}

// ---- rollback journal ------------------------------------------------------

uint32_t journalPageSize(CodecFile* f) {
  if (f->journalPageSize == 0) {
    unsigned char b[4];
    if (f->real->pMethods->xRead(f->real, b, 4, 24) == SQLITE_OK) f->journalPageSize = readBE32(b);
  }
  return f->journalPageSize;
}

// Whether n bytes at off are a page image; its page number goes to *pgno.
// Record fields sit at offsets 4 mod 8, headers at multiples of the sector
// size; a super-journal name looks like a record of the locking page, which
// is never journaled.
bool journalImage(CodecFile* f, int n, sqlite3_int64 off, uint32_t* pgno) {
  if (off < 8 || off % 8 != 4 || !isPageSize(n) || uint32_t(n) != journalPageSize(f)) return false;
  unsigned char b[4];
  if (f->real->pMethods->xRead(f->real, b, 4, off - 4) != SQLITE_OK) return false;
  *pgno = readBE32(b);
  return *pgno != 0 && *pgno != 0x40000000u / uint32_t(n) + 1;
}

int journalRead(CodecFile* f, void* buf, int n, sqlite3_int64 off) {
  int rc = f->real->pMethods->xRead(f->real, buf, n, off);
  if (rc != SQLITE_OK) return rc;
  unsigned char* p = static_cast<unsigned char*>(buf);
  uint32_t pgno = 0;
  if (n == 4 && off == f->pendingOffset) {
    writeBE32(p, readBE32(p) - f->pendingDelta);
    f->pendingOffset = -1;
  } else if (journalImage(f, n, off, &pgno)) {
    const uint32_t stored = checksumSample(p, n);
    transformPage(f->state->key, pgno, p, n);
    f->pendingOffset = off + n;
    f->pendingDelta = stored - checksumSample(p, n);
  }
  return rc;
}

int journalWrite(CodecFile* f, const void* buf, int n, sqlite3_int64 off) {
  const unsigned char* in = static_cast<const unsigned char*>(buf);
  uint32_t pgno = 0;
  if (n == 4 && off == f->pendingOffset) {
    unsigned char b[4];
    writeBE32(b, readBE32(in) + f->pendingDelta);
    f->pendingOffset = -1;
    return f->real->pMethods->xWrite(f->real, b, 4, off);
  }
  f->pendingOffset = -1;
  if (off == 0 && n >= 28) f->journalPageSize = readBE32(in + 24);  // a new header
  if (!journalImage(f, n, off, &pgno)) return f->real->pMethods->xWrite(f->real, buf, n, off);
  unsigned char* p = f->state->scratch.get();
  if (p == nullptr) return SQLITE_IOERR_NOMEM;
  std::memcpy(p, in, static_cast<size_t>(n));
  const uint32_t clear = checksumSample(p, n);
  transformPage(f->state->key, pgno, p, n);
  int rc = f->real->pMethods->xWrite(f->real, p, n, off);
  if (rc == SQLITE_OK) {
    f->pendingOffset = off + n;
    f->pendingDelta = checksumSample(p, n) - clear;
  }
  return rc;
}

// ---- I/O methods -----------------------------------------------------------

// A file method's answer when something below it throws after all.
template <class Body>
int guarded(int failure, Body body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return SQLITE_IOERR_NOMEM;
  } catch (...) {
    return failure;
  }
}

int xClose(sqlite3_file* file) noexcept {
  CodecFile* f = asCodec(file);
  int rc = SQLITE_OK;
  if (f->kind == FileKind::kMainDb) rc = guarded(SQLITE_IOERR_CLOSE, [f] {
    unregisterDatabase(f);
    return SQLITE_OK;
  });
  if (f->real->pMethods) {
    const int closed = f->real->pMethods->xClose(f->real);
    if (rc == SQLITE_OK) rc = closed;
  }
  f->~CodecFile();
  return rc;
}

int xRead(sqlite3_file* file, void* buf, int n, sqlite3_int64 off) noexcept {
  return guarded(SQLITE_IOERR_READ, [=] {
    CodecFile* f = asCodec(file);
    if (!keyed(f)) return f->real->pMethods->xRead(f->real, buf, n, off);
    return f->kind == FileKind::kMainDb ? mainRead(f, buf, n, off) : journalRead(f, buf, n, off);
  });
}

int xWrite(sqlite3_file* file, const void* buf, int n, sqlite3_int64 off) noexcept {
  return guarded(SQLITE_IOERR_WRITE, [=] {
    CodecFile* f = asCodec(file);
    if (!keyed(f)) return f->real->pMethods->xWrite(f->real, buf, n, off);
    return f->kind == FileKind::kMainDb ? mainWrite(f, buf, n, off) : journalWrite(f, buf, n, off);
  });
}

sqlite3_file* real(sqlite3_file* file) { return asCodec(file)->real; }

int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); }
int xUnlock(sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
  return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
// The page size of an existing keyed file never changes: a VACUUM or backup
// to another size would regroup pages under numbers they were not enciphered
// with. "PRAGMA page_size = N" is therefore taken as done without effect once
// the file has pages, and VACUUM keeps the size it has.
bool changesPageSize(CodecFile* f, int op, void* arg) {
  if (op != SQLITE_FCNTL_PRAGMA || f->kind != FileKind::kMainDb || !keyed(f)) return false;
  char** pragma = static_cast<char**>(arg);
  sqlite3_int64 size = 0;
  return pragma[2] != nullptr && sqlite3_stricmp(pragma[1], "page_size") == 0 &&
         f->real->pMethods->xFileSize(f->real, &size) == SQLITE_OK && size > 0;
}

// Temporary files of a keyed connection stay in memory, where no page of it
// can reach the disk in clear.
bool movesTemporaryFilesToDisk(CodecFile* f, int op, void* arg) {
  if (op != SQLITE_FCNTL_PRAGMA || f->kind != FileKind::kMainDb || !keyed(f)) return false;
  char** pragma = static_cast<char**>(arg);
  return pragma[2] != nullptr && sqlite3_stricmp(pragma[1], "temp_store") == 0 &&
         sqlite3_stricmp(pragma[2], "memory") != 0 && sqlite3_stricmp(pragma[2], "2") != 0;
}

int xFileControl(sqlite3_file* f, int op, void* arg) {
  if (changesPageSize(asCodec(f), op, arg)) return SQLITE_OK;
  if (movesTemporaryFilesToDisk(asCodec(f), op, arg)) {
    static_cast<char**>(arg)[0] =
        sqlite3_mprintf("temporary files of an enciphered database stay in memory");
    return SQLITE_ERROR;
  }
  return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) {
  return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

bool realHas(sqlite3_file* f, int version) { return real(f)->pMethods->iVersion >= version; }

int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** pp) {
  if (!realHas(f, 2) || !real(f)->pMethods->xShmMap) return SQLITE_IOERR_SHMMAP;
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, pp);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  if (!realHas(f, 2) || !real(f)->pMethods->xShmLock) return SQLITE_IOERR_SHMLOCK;
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
  if (realHas(f, 2) && real(f)->pMethods->xShmBarrier) real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
  if (!realHas(f, 2) || !real(f)->pMethods->xShmUnmap) return SQLITE_OK;
  return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** pp) {
  *pp = nullptr;  // no mapping: SQLite falls back to xRead
  if (!realHas(f, 3) || !real(f)->pMethods->xFetch) return SQLITE_OK;
  return real(f)->pMethods->xFetch(real(f), off, n, pp);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
  if (!realHas(f, 3) || !real(f)->pMethods->xUnfetch) return SQLITE_OK;
  return real(f)->pMethods->xUnfetch(real(f), off, p);
}
// A keyed file is never mapped: mapped pages would bypass the codec.
int xFetchNone(sqlite3_file*, sqlite3_int64, int, void** pp) {
  *pp = nullptr;
  return SQLITE_OK;
}
int xUnfetchNone(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods g_plainMethods = {
    3,           xClose,      xRead,     xWrite,       xTruncate,   xSync,
    xFileSize,   xLock,       xUnlock,   xCheckReservedLock, xFileControl,
    xSectorSize, xDeviceCharacteristics, xShmMap,      xShmLock,    xShmBarrier,
    xShmUnmap,   xFetch,      xUnfetch};

// No shared memory: SQLite then keeps the database out of WAL mode.
const sqlite3_io_methods g_keyedMethods = {
    3,           xClose,      xRead,     xWrite,       xTruncate,   xSync,
    xFileSize,   xLock,       xUnlock,   xCheckReservedLock, xFileControl,
    xSectorSize, xDeviceCharacteristics, nullptr,      nullptr,     nullptr,
    nullptr,     xFetchNone,  xUnfetchNone};

// ---- the VFS ---------------------------------------------------------------

// Everything the file needs is had before the real file opens, so that a
// file that is open never lacks it.
int openFile(const char* zName, CodecFile* f, int flags, int* outFlags) {
  if (flags & SQLITE_OPEN_MAIN_DB) {
    f->kind = FileKind::kMainDb;
    try {
      f->state = std::make_shared<CodecState>();
    } catch (const std::bad_alloc&) {
      return SQLITE_NOMEM;
    }
    // A key may be installed once the file is open; from then on no write
    // may want memory.
    f->state->scratch.reset(new (std::nothrow) unsigned char[kScratchSize]);
    if (!f->state->scratch) return SQLITE_NOMEM;
  } else if (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) {
    f->state = lookupState(zName);
    if ((flags & SQLITE_OPEN_WAL) && keyed(f)) return SQLITE_CANTOPEN;
    if (flags & SQLITE_OPEN_MAIN_JOURNAL) f->kind = FileKind::kMainJournal;
    else f->state.reset();
  }
  const bool registered = f->kind == FileKind::kMainDb && zName != nullptr;
  if (registered) {
    f->dbName = zName;
    registerDatabase(f);
  }
  int rc = g_real->xOpen(g_real, zName, f->real, flags, outFlags);
  if (rc != SQLITE_OK && f->real->pMethods == nullptr) {
    if (registered) unregisterDatabase(f);
    return rc;
  }
  f->base.pMethods = &g_plainMethods;
  return rc;
}

int vfsOpen(sqlite3_vfs*, const char* zName, sqlite3_file* file, int flags,
            int* outFlags) noexcept {
  file->pMethods = nullptr;
  CodecFile* f = nullptr;
  try {
    f = new (file) CodecFile();
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + fileOffset());
    f->real->pMethods = nullptr;
    const int rc = openFile(zName, f, flags, outFlags);
    if (f->base.pMethods == nullptr) f->~CodecFile();
    return rc;
  } catch (...) {
    // Only the registry's lock could throw (a default mutex does not fail):
    // whatever stands then is closed.
    if (f != nullptr) {
      if (f->real->pMethods != nullptr) f->real->pMethods->xClose(f->real);
      f->~CodecFile();
    }
    file->pMethods = nullptr;
    return SQLITE_NOMEM;
  }
}

int vfsDelete(sqlite3_vfs*, const char* z, int sync) { return g_real->xDelete(g_real, z, sync); }
int vfsAccess(sqlite3_vfs*, const char* z, int flags, int* out) {
  return g_real->xAccess(g_real, z, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* z, int n, char* out) {
  return g_real->xFullPathname(g_real, z, n, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* z) { return g_real->xDlOpen(g_real, z); }
void vfsDlError(sqlite3_vfs*, int n, char* z) { g_real->xDlError(g_real, n, z); }
void (*vfsDlSym(sqlite3_vfs*, void* h, const char* z))(void) { return g_real->xDlSym(g_real, h, z); }
void vfsDlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int vfsRandomness(sqlite3_vfs*, int n, char* z) { return g_real->xRandomness(g_real, n, z); }
int vfsSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int vfsCurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int vfsGetLastError(sqlite3_vfs*, int n, char* z) {
  return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, z) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) {
  return g_real->xCurrentTimeInt64(g_real, t);
}

void registerVfs() {
  g_real = sqlite3_vfs_find(nullptr);
  if (g_real == nullptr) return;
  std::memset(&g_vfs, 0, sizeof g_vfs);
  g_vfs.iVersion = 2;
  g_vfs.szOsFile = fileOffset() + g_real->szOsFile;
  g_vfs.mxPathname = g_real->mxPathname;
  g_vfs.zName = kVfsName;
  g_vfs.xOpen = vfsOpen;
  g_vfs.xDelete = vfsDelete;
  g_vfs.xAccess = vfsAccess;
  g_vfs.xFullPathname = vfsFullPathname;
  g_vfs.xDlOpen = vfsDlOpen;
  g_vfs.xDlError = vfsDlError;
  g_vfs.xDlSym = vfsDlSym;
  g_vfs.xDlClose = vfsDlClose;
  g_vfs.xRandomness = vfsRandomness;
  g_vfs.xSleep = vfsSleep;
  g_vfs.xCurrentTime = vfsCurrentTime;
  g_vfs.xGetLastError = vfsGetLastError;
  if (g_real->iVersion >= 2 && g_real->xCurrentTimeInt64) {
    g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
  } else {
    g_vfs.iVersion = 1;
  }
  if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK) g_real = nullptr;
}

}  // namespace

const char* codecVfsName() {
  static std::once_flag once;
  std::call_once(once, registerVfs);
  return g_real ? kVfsName : nullptr;
}

bool codecVfsOwns(sqlite3_file* file) {
  return file != nullptr &&
         (file->pMethods == &g_plainMethods || file->pMethods == &g_keyedMethods) &&
         asCodec(file)->kind == FileKind::kMainDb;
}

int codecVfsRawSize(sqlite3_file* file, sqlite3_int64* size) {
  return real(file)->pMethods->xFileSize(real(file), size);
}

int codecVfsRawRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

void codecVfsInstallKey(sqlite3_file* file, const CodecKey* key) {
  CodecFile* f = asCodec(file);
  if (key) {
    f->state->key = *key;
    f->state->keyed = true;
    f->base.pMethods = &g_keyedMethods;
  } else {
    f->state->keyed = false;
    std::memset(&f->state->key, 0, sizeof f->state->key);
    f->base.pMethods = &g_plainMethods;
  }
}

bool codecVfsGetKey(sqlite3_file* file, CodecKey* out) {
  CodecFile* f = asCodec(file);
  if (!f->state->keyed) return false;
  *out = f->state->key;
  return true;
}
