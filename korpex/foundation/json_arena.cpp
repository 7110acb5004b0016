#include "json_arena.h"

#include <algorithm>
#include <new>

namespace {

// Chunks stop doubling here: a document of many megabytes then wastes at
// most this much, untouched, at the end of its last chunk.
constexpr std::size_t kLargestChunk = 1 << 20;

}  // namespace

void JSONArena::grow(std::size_t size) {
  const std::size_t bytes = std::max(m_chunkSize, size + sizeof(Chunk));
  Chunk* chunk = static_cast<Chunk*>(::operator new(bytes));
  chunk->next = m_chunks;
  m_chunks = chunk;
  m_next = reinterpret_cast<char*>(chunk + 1);
  m_end = reinterpret_cast<char*>(chunk) + bytes;
  m_chunkSize = std::min(m_chunkSize * 2, kLargestChunk);
}

void* JSONArena::releaseChunks() {
  Chunk* chunks = m_chunks;
  m_chunks = nullptr;
  m_next = nullptr;
  m_end = nullptr;
  m_chunkSize = kFirstChunk;
  return chunks;
}

void JSONArena::freeChunks(void* chunks) {
  Chunk* chunk = static_cast<Chunk*>(chunks);
  while (chunk != nullptr) {
    Chunk* next = chunk->next;
    ::operator delete(chunk);
    chunk = next;
  }
}
