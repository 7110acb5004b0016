// Pooled: class-level allocation from a per-thread free list of blocks of the
// class's size.
//
// The matcher makes and drops hundreds of thousands of small objects per
// query (list nodes, straws, lists of straws, matched objects), mostly in
// bursts that the general allocator's own small caches do not hold. A block
// given back goes onto the free list of its size and is handed out again by
// the next allocation of that size; the list keeps at most kKeep blocks and
// returns the rest to the general allocator. Blocks of another size (a
// derived class) go the general way.
//
// Under AddressSanitizer every allocation goes the general way, so that a
// use after free is still reported.
#ifndef FREE_LIST_H
#define FREE_LIST_H

#include <cstddef>
#include <new>

#include "query_memory.h"
#include "thread_stores.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORPEX_POOLED_ALLOCATION 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORPEX_POOLED_ALLOCATION 0
#endif
#endif
#ifndef KORPEX_POOLED_ALLOCATION
#define KORPEX_POOLED_ALLOCATION 1
#endif

// The free lists of this thread, one per block size in use. They live as
// long as the thread and have no destructor of their own, so that touching
// one registers nothing: only a readied thread keeps blocks, and its stores
// give them back when it ends (thread_stores.h).
class FreeListBase {
 public:
  // Gives every block kept by this thread's free lists back to the general
  // allocator (for callers that count what is allocated, and at the
  // thread's end).
  static void releaseAll();

 protected:
  FreeListBase();
  virtual void release() = 0;

 private:
  FreeListBase* m_pNextRegistered;
};

template <std::size_t Size>
class FreeList {
 public:
  static constexpr std::size_t kKeep = 4096;

  static void* take() {
    Stack& s = stack();
    if (s.top == nullptr) return ::operator new(Size);
    Block* b = s.top;
    s.top = b->next;
    --s.count;
    return b;
  }
  static void give(void* p) {
    Stack& s = stack();
    if (s.count >= kKeep || !thread_stores::readied()) {
      ::operator delete(p);
      return;
    }
    Block* b = static_cast<Block*>(p);
    b->next = s.top;
    s.top = b;
    ++s.count;
  }

 private:
  struct Block {
    Block* next;
  };
  struct Stack : FreeListBase {
    Block* top = nullptr;
    std::size_t count = 0;
    void release() override {
      while (top != nullptr) {
        Block* next = top->next;
        ::operator delete(top);
        top = next;
      }
      count = 0;
    }
  };
  static Stack& stack() {
    thread_local Stack s;
    return s;
  }
};

// kCounted: the objects count toward the memory of the query being matched
// (query_memory.h), at the size the general allocator takes for them.
template <class T, bool kCounted = false>
class Pooled {
 public:
  static void* operator new(std::size_t size) {
    if constexpr (kCounted) {
      query_memory::charge(query_memory::allocatedSize(size));
      try {
        return take(size);
      } catch (...) {
        query_memory::release(query_memory::allocatedSize(size));
        throw;
      }
    } else {
      return take(size);
    }
  }
  static void operator delete(void* p, std::size_t size) {
    if (p == nullptr) return;
    if constexpr (kCounted) query_memory::release(query_memory::allocatedSize(size));
    give(p, size);
  }

 private:
#if KORPEX_POOLED_ALLOCATION
  static void* take(std::size_t size) {
    return size == sizeof(T) ? FreeList<sizeof(T)>::take() : ::operator new(size);
  }
  static void give(void* p, std::size_t size) {
    if (size == sizeof(T)) {
      FreeList<sizeof(T)>::give(p);
    } else {
      ::operator delete(p);
    }
  }
#else
  static void* take(std::size_t size) { return ::operator new(size); }
  static void give(void* p, std::size_t) { ::operator delete(p); }
#endif
};

#endif  // FREE_LIST_H
