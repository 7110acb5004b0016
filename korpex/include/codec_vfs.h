// The VFS layer under the page codec (used by sqlite3_codec.cpp only).
//
// It wraps the process's default VFS. Every file opened through it is passed
// through unchanged until a key is installed on a database file; from then on
// that file's pages, and the page images of its rollback journal, are
// enciphered on their way to the disk and deciphered on their way back. The
// key lives with the database file, so every database has its own.
#ifndef CODEC_VFS_H
#define CODEC_VFS_H

#include <sqlite3.h>

#include "sqlite3_codec.h"

// Registers the VFS (once; not as the default) and returns its name, or none
// when SQLite has no default VFS to wrap.
const char* codecVfsName();

// Whether `file` is a database file opened through the codec's VFS.
bool codecVfsOwns(sqlite3_file* file);

// Size and first bytes of the file as they are on disk, untransformed.
int codecVfsRawSize(sqlite3_file* file, sqlite3_int64* size);
int codecVfsRawRead(sqlite3_file* file, void* buffer, int amount,
                    sqlite3_int64 offset);

// Installs `key` on the database file (none removes it: the file is plain).
void codecVfsInstallKey(sqlite3_file* file, const CodecKey* key);

// Copies the installed key into `out`; false when the file has none.
bool codecVfsGetKey(sqlite3_file* file, CodecKey* out);

#endif  // CODEC_VFS_H
