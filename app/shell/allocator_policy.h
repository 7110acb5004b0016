// Start-up reads the content document (about a megabyte) through several
// buffers of its size and then builds its tree. By default the C library
// maps every block of more than 128 KB afresh and gives it back when it is
// freed, so each such buffer is faulted in page by page, and page faults are
// a large part of start-up. Kept in the heap instead, a large block reuses
// the pages an earlier one left.
#ifndef APP_ALLOCATOR_POLICY_H
#define APP_ALLOCATOR_POLICY_H

// At the beginning of start-up: blocks of up to 4 MB come from the heap, and
// the heap keeps up to 8 MB of free memory at its top.
void KeepLargeBlocksInHeap();

// At the end of start-up: the free memory the heap kept goes back to the
// system.
void ReturnFreeHeapMemory();

#endif
