// What the engine keeps per thread for reuse: the arenas' chunk storage and
// the free lists' blocks.
//
// Only a readied thread keeps anything; a thread that was never readied
// keeps nothing and gives every piece straight back, which costs time but
// nothing else. A readied thread gives what it keeps back when it ends,
// through a destructor registered with a POSIX thread-specific key; the
// thread that ends the process (exit(), where no key destructor runs) gives
// its storage back with the library's static destructors.
//
// The engine readies the thread where its database object is made and where
// its environment is made. Readying never ends the process: a registration
// the C library cannot make (it has no memory for it) is reported by a
// return code, not by an abort as for a thread_local object with a
// destructor, and the thread then simply stays unreadied.
#ifndef THREAD_STORES_H
#define THREAD_STORES_H

namespace thread_stores {

// Plain and constant-initialised, so that reading it registers nothing.
inline thread_local bool t_readied = false;

// Registers this thread's destructor; from then on the thread keeps storage
// for reuse. Returns whether the thread is readied: false when the
// registration could not be made, and the thread keeps nothing. Nothing
// happens when it is readied already; a thread left unreadied is tried
// again by the next call.
bool ready() noexcept;

inline bool readied() { return t_readied; }

}  // namespace thread_stores

#endif  // THREAD_STORES_H
