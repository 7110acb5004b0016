// The page codec: SQLite databases whose pages are enciphered under a key.
//
// The cipher is our own: every page except page 1 is XORed, word by word, with
// the keystream of a 32-bit linear congruential generator chosen per page from
// four generator pairs derived from the key. Page 1 stays in clear apart from
// header byte 60 (the top byte of the user version), which holds 1 and marks
// the file as enciphered. The codec adds no bytes to a page.
//
// The system SQLite has no codec hooks, so the codec reaches SQLite's page
// traffic through a VFS of ours that wraps the default one (codec_vfs.cpp):
// files opened through sqlite3_open_encrypted pass through it, and a key
// attached to a database makes it transform each page of the database file and
// each page image in its rollback journal by page number. Each attached
// database keeps its own key. Keyed databases refuse WAL, keep the page size
// they were created with, and keep temporary files in memory, so no page
// reaches the disk in clear. Journal checksums cover the enciphered images as
// stored, so a hot journal replays correctly with or without the key.
//
// A key is a secret: nothing here writes it anywhere.
#ifndef SQLITE3_CODEC_H
#define SQLITE3_CODEC_H

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>

// The eight words derived from a key: words 2k and 2k+1 are the multiplier and
// the increment of generator pair k. A key whose word 0 is zero means "no key".
struct CodecKey {
  uint32_t words[8];
};

// Derives a key of one of the three forms: 7 bytes of any value, a 21-character
// text of two hexadecimal numbers, or an 87-character text of eight. The length
// alone selects the form. 0 on success, 1 (SQLITE_ERROR) otherwise, `out`
// untouched then.
int codecDeriveKey(const void* key, int length, CodecKey* out);

// XORs `size` bytes (a whole page, a multiple of 4) with the keystream of page
// `pgno`; its own inverse. Page 1 is left alone: it is never enciphered.
void codecCipherPage(const CodecKey& key, uint32_t pgno, unsigned char* page,
                     size_t size);

// The first keystream word of page `pgno`.
uint32_t codecKeystreamStart(uint32_t pgno);

// Offset of the enciphered-file marker inside page 1.
constexpr int kCodecMarkerOffset = 60;

extern "C" {

// Opens `filename` through the codec's VFS and attaches the key to the main
// database. Without a key (none or length 0) a plain sqlite3_open. A key
// that cannot be attached leaves no handle: it would write pages in clear.
// Memory that cannot be had answers SQLITE_NOMEM; nothing here throws.
int sqlite3_open_encrypted(const char* filename, const void* key, int nKey,
                           sqlite3** ppDb);

// The same with SQLite's open flags (SQLITE_OPEN_READONLY, or
// SQLITE_OPEN_READWRITE with or without SQLITE_OPEN_CREATE); the form above
// opens read-write and creates a missing file.
int sqlite3_open_encrypted_v2(const char* filename, const void* key, int nKey,
                              sqlite3** ppDb, int flags);

// Attach `key` to the main database (the name of the _v2 form is ignored).
int sqlite3_key(sqlite3* db, const void* key, int nKey);
int sqlite3_key_v2(sqlite3* db, const char* zDbName, const void* key, int nKey);

// Changing the key of an open database is not supported: always SQLITE_ERROR.
int sqlite3_rekey(sqlite3* db, const void* key, int nKey);
int sqlite3_rekey_v2(sqlite3* db, const char* zDbName, const void* key, int nKey);

// Attach `key` to the database with index iDb (0 main, 1 temp, 2+ attached).
// An existing plain file stays plain; an empty key text (word 0 zero) removes
// the codec.
int sqlite3CodecAttach(sqlite3* db, int iDb, const void* key, int nKey);

// The key of database iDb as the 87-character text that derives back to it,
// allocated with sqlite3_malloc (caller frees). None and 0 when the database
// has no key or memory runs out.
void sqlite3CodecGetKey(sqlite3* db, int iDb, void** pKey, int* nKey);

void sqlite3_activate_see(const char* zPassPhrase);

}  // extern "C"

#endif  // SQLITE3_CODEC_H
