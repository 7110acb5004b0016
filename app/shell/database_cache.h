// The content database is read once at start-up (its whole document) and
// then one image at a time, each image once per run: pages SQLite would keep
// in its cache are hardly ever asked for again, yet the cache grows to
// megabytes with the document's pages.
#ifndef APP_DATABASE_CACHE_H
#define APP_DATABASE_CACHE_H

// Before the content database opens: SQLite (one library for the whole
// process) keeps its heap, page cache included, near a quarter megabyte,
// reusing cached pages instead of adding more.
void KeepDatabaseCacheSmall();

#endif
