// What the engine keeps per thread for reuse: the arenas' chunk storage and
// the free lists' blocks.
//
// What a thread keeps is given back when the thread ends, by one destructor
// that the C library registers for the thread when it is first touched.
// Registering takes memory, and a C library that cannot have it ends the
// process; so it must never first happen in the middle of a statement, where
// running out of memory is answered. The engine's environment readies its
// thread when it is made; a thread that was never readied keeps nothing and
// gives every piece straight back.
#ifndef THREAD_STORES_H
#define THREAD_STORES_H

namespace thread_stores {

// Plain and constant-initialised, so that reading it registers nothing.
inline thread_local bool t_readied = false;

// Registers this thread's destructor; from then on the thread keeps
// storage for reuse. Nothing happens when it is readied already.
void ready();

inline bool readied() { return t_readied; }

}  // namespace thread_stores

#endif  // THREAD_STORES_H
