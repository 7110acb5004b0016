// JSONArena: the memory of the values one parse makes. Values are carved
// from chunks one after the other and never freed alone; the chunks go
// together, with the root that takes them over or with the arena.
#ifndef JSON_ARENA_H
#define JSON_ARENA_H

#include <cstddef>

class JSONArena {
 public:
  JSONArena() = default;
  JSONArena(const JSONArena&) = delete;
  JSONArena& operator=(const JSONArena&) = delete;
  ~JSONArena() { freeChunks(releaseChunks()); }

  // size bytes aligned for any value and its payload; size is a multiple
  // of 8.
  void* allocate(std::size_t size) {
    if (static_cast<std::size_t>(m_end - m_next) < size) grow(size);
    void* block = m_next;
    m_next += size;
    return block;
  }

  // Hands every chunk to a new owner, who frees them with freeChunks; the
  // arena starts afresh.
  void* releaseChunks();
  static void freeChunks(void* chunks);

 private:
  struct Chunk {
    Chunk* next;
    std::size_t pad;  // keeps the blocks after the header 16-byte aligned
  };

  void grow(std::size_t size);

  Chunk* m_chunks = nullptr;  // the newest first
  char* m_next = nullptr;
  char* m_end = nullptr;
  // Small documents take a small first chunk; chunks double up to a limit.
  static constexpr std::size_t kFirstChunk = 4096;
  std::size_t m_chunkSize = kFirstChunk;
};

#endif  // JSON_ARENA_H
