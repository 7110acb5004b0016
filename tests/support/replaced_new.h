// Routes every form of the global operator new and delete of a test program
// through the program's own allocate and release, so that the program can
// refuse an allocation where it wants. Include it in exactly one source file
// of the program, after defining in the global namespace:
//   void* testAllocate(std::size_t size);   // may throw std::bad_alloc
//   void testRelease(void* p) noexcept;
#pragma once

#include <cstddef>
#include <new>

void* testAllocate(std::size_t size);
void testRelease(void* p) noexcept;

void* operator new(std::size_t size) { return testAllocate(size); }
void* operator new[](std::size_t size) { return testAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return testAllocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { testRelease(p); }
void operator delete[](void* p) noexcept { testRelease(p); }
void operator delete(void* p, std::size_t) noexcept { testRelease(p); }
void operator delete[](void* p, std::size_t) noexcept { testRelease(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { testRelease(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { testRelease(p); }
