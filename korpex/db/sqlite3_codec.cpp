// Key derivation, keystream and the codec's C entry points.
#include "sqlite3_codec.h"

#include <cstdio>
#include <cstring>

#include "codec_vfs.h"

namespace {

// The file format. Every build that must read the same files keeps these.
// Seeds: key bytes 0..2 (least significant first) make seed 1, bytes 3..6 make
// seed 2 with the top bit of byte 6 cleared.
constexpr uint32_t kSeedMask1 = 0x00FFFFFFu;
constexpr uint32_t kSeedMask2 = 0x7FFFFFFFu;
constexpr uint32_t kStartMultiplier = 0x2545F491u;
constexpr uint32_t kStartOffset = 0x61C88647u;
constexpr uint32_t kRangeBound = 0x3FFFFFFFu;
// Keystream start of page P: P ^ (P << kShiftA) ^ (P << kShiftB) ^
// (kPageMix >> (P & 15)).
constexpr unsigned kShiftA = 7;
constexpr unsigned kShiftB = 19;
constexpr uint32_t kPageMix = 0x9E3779B9u;

// The derivation's generator, S <- S * M + I (mod 2^32).
struct Lcg {
  uint32_t m, i, s;
  void step() { s = s * m + i; }
  // Takes the state's low bits, steps, and stops once the count reaches them.
  void countedRepetition(uint32_t mask) {
    for (uint32_t n = 0;; ++n) {
      const uint32_t bits = s & mask;
      step();
      if (n >= bits) break;
    }
  }
};

void deriveFromBytes(const unsigned char b[7], CodecKey* out) {
  const uint32_t seed1 = (uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16) & kSeedMask1;
  const uint32_t seed2 = (uint32_t(b[3]) | uint32_t(b[4]) << 8 | uint32_t(b[5]) << 16 |
                          uint32_t(b[6] & 0x7F) << 24) & kSeedMask2;
  Lcg g{4 * seed1 + 1, 2 * seed2 + 1, 0};
  uint32_t start = 2 * seed2 - seed1 * kStartMultiplier - kStartOffset;
  for (int k = 0; k < 4; ++k) {
    g.s = start;
    do g.step(); while (g.s - 1 >= kRangeBound);
    const uint32_t a = g.s;
    g.step();
    g.step();
    g.countedRepetition(7);
    do g.step(); while (static_cast<int32_t>(g.s) <= 0);
    const uint32_t e = g.s;
    out->words[2 * k] = 4 * a + 1;
    out->words[2 * k + 1] = 2 * e + 1;
    if (k < 3) {
      g.s = start;
      g.step();
      if (g.s == 0) g.s = g.i;
      g.step();
      g.step();
      g.countedRepetition(15);
      start = g.s;
    }
  }
}

// Overwrites key material that is no longer needed.
void wipe(void* p, size_t n) {
  volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
  while (n--) *v++ = 0;
}

// Reads `length` bytes of key text as hexadecimal numbers by `format`. The
// text is copied to the stack to end it: deriving a key allocates nothing,
// so it cannot fail for memory.
int scanKeyText(const char* text, int length, const char* format, unsigned* w) {
  char t[88];
  std::memcpy(t, text, static_cast<size_t>(length));
  t[length] = 0;
  const int got = std::sscanf(t, format, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7]);
  wipe(t, sizeof t);
  return got;
}

// The database file of database iDb, when it was opened through the codec.
sqlite3_file* databaseFile(sqlite3* db, int iDb) {
  const char* name = sqlite3_db_name(db, iDb);
  if (name == nullptr) return nullptr;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, name, SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK) return nullptr;
  return codecVfsOwns(file) ? file : nullptr;
}

bool inMemory(sqlite3* db, int iDb) {
  const char* name = sqlite3_db_name(db, iDb);
  if (name == nullptr) return false;
  const char* file = sqlite3_db_filename(db, name);
  return file == nullptr || file[0] == 0;
}

// Refuses moving temporary files out of memory. The pragma reaches the
// database file's own checks only when it names a keyed file; this catches
// it for every schema ("PRAGMA temp.temp_store = FILE" included).
int refuseTemporaryFilesOnDisk(void*, int action, const char* name, const char* value,
                               const char*, const char*) {
  if (action != SQLITE_PRAGMA || name == nullptr || value == nullptr) return SQLITE_OK;
  if (sqlite3_stricmp(name, "temp_store") != 0) return SQLITE_OK;
  return sqlite3_stricmp(value, "memory") == 0 || sqlite3_stricmp(value, "2") == 0
             ? SQLITE_OK
             : SQLITE_DENY;
}

// Temporary tables, indices, sorts and statement journals of a keyed
// connection stay in memory: they would otherwise reach the disk in clear.
int keepTemporaryFilesInMemory(sqlite3* db) {
  sqlite3_set_authorizer(db, refuseTemporaryFilesOnDisk, nullptr);
  sqlite3_stmt* stmt = nullptr;
  int current = -1;
  if (sqlite3_prepare_v2(db, "PRAGMA temp_store", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    current = sqlite3_column_int(stmt, 0);
  }
  sqlite3_finalize(stmt);
  if (current == 2) return SQLITE_OK;
  return sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
}

}  // namespace

int codecDeriveKey(const void* key, int length, CodecKey* out) {
  if (key == nullptr) return SQLITE_ERROR;
  const char* text = static_cast<const char*>(key);
  unsigned char bytes[7];
  if (length == 87) {
    unsigned w[8];
    const int got = scanKeyText(text, 87, "%x %x %x %x %x %x %x %x", w);
    if (got != 8) {
      wipe(w, sizeof w);
      return SQLITE_ERROR;
    }
    for (int i = 0; i < 8; ++i) out->words[i] = w[i];
    wipe(w, sizeof w);
    return SQLITE_OK;
  }
  if (length == 21) {
    unsigned n[8];
    const int got = scanKeyText(text, 21, "%x %x", n);
    if (got != 2) {
      wipe(n, sizeof n);
      return SQLITE_ERROR;
    }
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(n[0] >> (8 * i));
    for (int i = 0; i < 3; ++i) bytes[4 + i] = static_cast<unsigned char>(n[1] >> (8 * i));
    wipe(n, sizeof n);
  } else if (length == 7) {
    std::memcpy(bytes, text, 7);
  } else {
    return SQLITE_ERROR;
  }
  deriveFromBytes(bytes, out);
  wipe(bytes, sizeof bytes);
  return SQLITE_OK;
}

uint32_t codecKeystreamStart(uint32_t pgno) {
  return pgno ^ (pgno << kShiftA) ^ (pgno << kShiftB) ^ (kPageMix >> (pgno & 15));
}

void codecCipherPage(const CodecKey& key, uint32_t pgno, unsigned char* page, size_t size) {
  if (pgno == 1) return;
  uint32_t x = codecKeystreamStart(pgno);
  const uint32_t mul = key.words[2 * (x & 3)];
  const uint32_t inc = key.words[2 * (x & 3) + 1];
  for (size_t off = 0; off + 4 <= size; off += 4) {
    uint32_t w;
    std::memcpy(&w, page + off, 4);  // native byte order
    w ^= x;
    std::memcpy(page + off, &w, 4);
    x = x * mul + inc;
  }
}

extern "C" {

int sqlite3_open_encrypted(const char* filename, const void* key, int nKey, sqlite3** ppDb) {
  return sqlite3_open_encrypted_v2(filename, key, nKey, ppDb,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

int sqlite3_open_encrypted_v2(const char* filename, const void* key, int nKey, sqlite3** ppDb,
                              int flags) {
  if (key == nullptr || nKey <= 0) return sqlite3_open_v2(filename, ppDb, flags, nullptr);
  *ppDb = nullptr;
  CodecKey check;
  if (codecDeriveKey(key, nKey, &check) != SQLITE_OK) return SQLITE_ERROR;
  wipe(&check, sizeof check);
  const char* vfs = codecVfsName();
  if (vfs == nullptr) return SQLITE_ERROR;
  // The VFS hands the flags on to the file system as they are, so a
  // read-only open reaches the disk read-only.
  const int opened = sqlite3_open_v2(filename, ppDb, flags, vfs);
  if (opened != SQLITE_OK) return (opened & 0xff) == SQLITE_NOMEM ? SQLITE_NOMEM : SQLITE_ERROR;
  const int rc = sqlite3CodecAttach(*ppDb, 0, key, nKey);
  if (rc != SQLITE_OK) {
    // Without its key the handle would write the file's pages in clear.
    sqlite3_close(*ppDb);
    *ppDb = nullptr;
  }
  return rc;
}

int sqlite3_key(sqlite3* db, const void* key, int nKey) {
  return sqlite3CodecAttach(db, 0, key, nKey);
}

int sqlite3_key_v2(sqlite3* db, const char*, const void* key, int nKey) {
  return sqlite3CodecAttach(db, 0, key, nKey);
}

int sqlite3_rekey(sqlite3*, const void*, int) { return SQLITE_ERROR; }

int sqlite3_rekey_v2(sqlite3*, const char*, const void*, int) { return SQLITE_ERROR; }

int sqlite3CodecAttach(sqlite3* db, int iDb, const void* key, int nKey) {
  if (db == nullptr) return SQLITE_MISUSE;
  CodecKey derived;
  if (codecDeriveKey(key, nKey, &derived) != SQLITE_OK) return SQLITE_ERROR;
  sqlite3_file* file = databaseFile(db, iDb);
  int rc = SQLITE_OK;
  if (derived.words[0] == 0) {
    // An empty key means plain use, which every database can do.
    if (file != nullptr) codecVfsInstallKey(file, nullptr);
  } else if (file == nullptr) {
    // Only a database that never touches the disk can do without the codec.
    rc = inMemory(db, iDb) ? SQLITE_OK : SQLITE_ERROR;
  } else {
    // An existing file without the marker is plain and stays plain. Unlike
    // the main database alone, every database is tested: a key attached to a
    // plain file would make its pages unreadable.
    sqlite3_int64 size = 0;
    unsigned char head[512];
    rc = codecVfsRawSize(file, &size);
    if (rc == SQLITE_OK && size > 0) rc = codecVfsRawRead(file, head, sizeof head, 0);
    if (rc == SQLITE_OK) {
      if (size > 0 && head[kCodecMarkerOffset] != 1) {
        codecVfsInstallKey(file, nullptr);
      } else {
        codecVfsInstallKey(file, &derived);
        rc = keepTemporaryFilesInMemory(db);
      }
    }
  }
  wipe(&derived, sizeof derived);
  return rc;
}

void sqlite3CodecGetKey(sqlite3* db, int iDb, void** pKey, int* nKey) {
  *pKey = nullptr;
  *nKey = 0;
  sqlite3_file* file = db ? databaseFile(db, iDb) : nullptr;
  CodecKey key;
  if (file == nullptr || !codecVfsGetKey(file, &key)) return;
  char* text = static_cast<char*>(sqlite3_malloc(88));
  if (text != nullptr) {
    std::snprintf(text, 88, "0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x 0x%08x",
                  key.words[0], key.words[1], key.words[2], key.words[3], key.words[4],
                  key.words[5], key.words[6], key.words[7]);
    *pKey = text;
    *nKey = 87;
  }
  wipe(&key, sizeof key);
}

void sqlite3_activate_see(const char*) {}

}  // extern "C"
