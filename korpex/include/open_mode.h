// How the SQLite backend opens its database files.
#ifndef OPEN_MODE_H
#define OPEN_MODE_H

// Read-write (a file created when asked for), or read-only, for a user that
// must never change the file: a read-only open also leaves a stale rollback
// journal beside the file untouched, and refuses the file instead of rolling
// the journal back.
enum eOpenMode : int {
  kOpenReadWrite = 0,
  kOpenReadOnly = 1
};

#endif  // OPEN_MODE_H
