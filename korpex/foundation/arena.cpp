#include "arena.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "korpex_exception.h"
#include "string_func.h"
#include "thread_stores.h"

// ---------------------------------------------------------------------------
// Chunk storage

namespace {

// The storage of the engine's standard chunks is kept for reuse when an
// arena goes: object stores are built and dropped over and over while
// queries run, and fresh storage costs a page fault on the first touch of
// every page, which is more than filling the page. A few chunks per thread
// are kept (16 MB at most, the stores of a query over a million words);
// the rest go back to the system. Storage is plain
// bytes, taken with malloc so that a kept chunk is no object of anybody's.
const int kRecycledChunkSize = 524288;
const int kRecycledChunksKept = 32;

// Plain thread-locals: they register nothing. Only a readied thread keeps
// chunks (thread_stores.h), and its stores give them back when it ends; an
// arena destroyed later in the thread's exit simply frees its storage.
thread_local char* t_freeChunks[kRecycledChunksKept];
thread_local int t_freeCount = 0;

char* takeChunkStorage(int size) {
  if (size == kRecycledChunkSize && t_freeCount > 0) return t_freeChunks[--t_freeCount];
  void* storage = std::malloc(static_cast<std::size_t>(size > 0 ? size : 1));
  if (storage == nullptr) throw std::bad_alloc();
  return static_cast<char*>(storage);
}

void giveChunkStorage(char* storage, int size) {
  if (size == kRecycledChunkSize && thread_stores::readied() &&
      t_freeCount < kRecycledChunksKept) {
    t_freeChunks[t_freeCount++] = storage;
    return;
  }
  std::free(storage);
}

}  // namespace

void releaseKeptChunkStorage() {
  while (t_freeCount > 0) std::free(t_freeChunks[--t_freeCount]);
}

// ---------------------------------------------------------------------------
// ArenaChunk

ArenaChunk::ArenaChunk(int chunkSize)
    : next(nullptr), used(0), data(takeChunkStorage(chunkSize)), size(chunkSize) {}

ArenaChunk::~ArenaChunk() {
  // The chain is freed in a loop: arenas of many chunks must not recurse.
  ArenaChunk* p = next;
  while (p != nullptr) {
    ArenaChunk* after = p->next;
    p->next = nullptr;
    delete p;
    p = after;
  }
  giveChunkStorage(data, size);
}

// ---------------------------------------------------------------------------
// Arena

Arena::Arena(int chunkSize) : m_tail(nullptr), m_head(nullptr), m_chunk_size(chunkSize) {
  m_head = new ArenaChunk(chunkSize);
  m_tail = m_head;
}

Arena::~Arena() { delete m_head; }

void Arena::appendChunk(int chunkSize) {
  ArenaChunk* chunk = new ArenaChunk(chunkSize);
  m_tail->next = chunk;
  m_tail = chunk;
}

void Arena::reset() {
  delete m_head->next;  // frees the rest of the chain
  m_head->next = nullptr;
  m_head->used = 0;
  m_tail = m_head;
}

void* Arena::allocateInNewChunk(std::size_t length) {
  // Sizes are compared in 64 bits; a chunk cannot hold more than INT_MAX bytes.
  const std::int64_t len = static_cast<std::int64_t>(length);
  if (length > static_cast<std::size_t>(INT_MAX)) throw std::bad_alloc();
  if (len > 0 && m_tail->used + len > m_chunk_size) {
    std::int64_t newSize = m_chunk_size;
    if (len > m_chunk_size) {
      newSize = (2 * len) & ~std::int64_t(3);
      if (newSize > INT_MAX) throw std::bad_alloc();
    }
    appendChunk(static_cast<int>(newSize));
  }
  if (m_tail->used + len > m_tail->size) {
    KORPEX_THROW(KorpexException, "Chunk not grown correctly. size = " + longToString(len) +
                                      ", m_chunk_size = " + intToString(m_chunk_size));
  }
  char* piece = m_tail->data + m_tail->used;
  m_tail->used += static_cast<int>(len);
  return piece;
}

// ---------------------------------------------------------------------------
// Bigstring

Bigstring::Bigstring(int chunkSize) : Arena(chunkSize < 1 ? 1 : chunkSize) {}

Bigstring::~Bigstring() {}

void Bigstring::append(const char* bytes, std::size_t length) {
  while (length > 0) {
    if (m_tail->used == m_tail->size) appendChunk(m_chunk_size);
    const std::size_t room = static_cast<std::size_t>(m_tail->size - m_tail->used);
    const std::size_t part = length < room ? length : room;
    std::memcpy(Arena::allocate(part), bytes, part);
    bytes += part;
    length -= part;
  }
}

std::string Bigstring::toString(std::size_t room) const {
  std::size_t total = 0;
  for (const ArenaChunk* c = m_head; c != nullptr; c = c->next) total += static_cast<std::size_t>(c->used);
  std::string result;
  result.reserve(total + room);
  for (const ArenaChunk* c = m_head; c != nullptr; c = c->next) {
    if (c->used > 0) result.append(c->data, static_cast<std::size_t>(c->used));
  }
  return result;
}

void appendStringList(Bigstring& target, const std::list<std::string>& strings) {
  for (const std::string& s : strings) target.append(s);
}

void appendJoinedList(Bigstring& target, const std::string& separator,
                      const std::list<std::string>& strings) {
  bool first = true;
  for (const std::string& s : strings) {
    if (!first) target.append(separator);
    first = false;
    target.append(s);
  }
}

std::string concatenateStrings(const std::list<std::string>& strings, int chunkSize) {
  Bigstring big(chunkSize);
  appendStringList(big, strings);
  return big.toString();
}

std::string joinList(const std::string& separator, const std::list<std::string>& strings,
                     int chunkSize) {
  Bigstring big(chunkSize);
  appendJoinedList(big, separator, strings);
  return big.toString();
}

std::string joinVector(const std::string& separator, const std::vector<std::string>& strings,
                       int chunkSize) {
  const std::list<std::string> asList(strings.begin(), strings.end());
  return joinList(separator, asList, chunkSize);
}

std::string joinIntegers(const std::string& separator, const std::list<int>& integers) {
  Bigstring big(524288);
  bool first = true;
  for (int i : integers) {
    if (!first) big.append(separator);
    first = false;
    big.append(intToString(i));
  }
  return big.toString();
}

// ---------------------------------------------------------------------------
// ArenaConstIterator

namespace {
// Offsets beyond this move the iterator on, whatever the chunk's size.
const int kIteratorChunkLimit = 524287;
}  // namespace

ArenaConstIterator::ArenaConstIterator()
    : m_current_chunk(nullptr), m_offset(0), m_arena(nullptr), m_stride(0) {}

ArenaConstIterator::ArenaConstIterator(int stride, const Arena* arena)
    : m_current_chunk(arena->m_head), m_offset(0), m_arena(arena), m_stride(stride) {}

ArenaConstIterator::ArenaConstIterator(const Arena* arena, int stride)
    : ArenaConstIterator(stride, arena) {}

bool ArenaConstIterator::pastEnd() const {
  return m_current_chunk == nullptr ||
         (m_current_chunk->next == nullptr && m_offset >= m_current_chunk->used);
}

bool ArenaConstIterator::hasNext() const { return !pastEnd(); }

const void* ArenaConstIterator::current() const {
  if (pastEnd()) {
    KORPEX_THROW(KorpexException, "hasNext() is false");
  }
  return m_current_chunk->data + m_offset;
}

const void* ArenaConstIterator::next() {
  if (pastEnd()) {
    KORPEX_THROW(KorpexException, "hasNext() is false");
  }
  const void* item = m_current_chunk->data + m_offset;
  m_offset += m_stride;
  if (m_offset > kIteratorChunkLimit || m_offset >= m_current_chunk->used) {
    m_current_chunk = m_current_chunk->next;
    m_offset = 0;
  }
  return item;
}

// ---------------------------------------------------------------------------
// ItemBlock

namespace {
std::uint32_t blockBytes(std::uint32_t itemSize, std::uint32_t itemCount) {
  const std::uint64_t total = std::uint64_t(itemSize) * itemCount;
  // A wrapped total would hand out items outside the block.
  if (total > UINT32_MAX) throw std::bad_alloc();
  return static_cast<std::uint32_t>(total);
}
}  // namespace

ItemBlock::ItemBlock(std::uint32_t itemSize, std::uint32_t itemCount)
    : item_size(itemSize),
      item_count(itemCount),
      used_items(0),
      next_offset(0),
      total_bytes(blockBytes(itemSize, itemCount)),
      data(new char[total_bytes]()) {}

ItemBlock::~ItemBlock() { delete[] data; }

void* ItemBlock::allocate() {
  if (!hasRoom()) return nullptr;
  char* item = data + next_offset;
  next_offset += item_size;
  ++used_items;
  return item;
}

// ---------------------------------------------------------------------------
// ItemBlockPool

ItemBlockPool::ItemBlockPool(int itemSize, int itemsPerBlock)
    : m_current_block(nullptr),
      m_item_size(itemSize),
      m_items_per_block(itemsPerBlock),
      m_item_count(0) {
  addBlock();
}

ItemBlockPool::~ItemBlockPool() { deleteBlocks(); }

ItemBlock* ItemBlockPool::addBlock() {
  ItemBlock* block = new ItemBlock(static_cast<std::uint32_t>(m_item_size),
                                   static_cast<std::uint32_t>(m_items_per_block));
  m_blocks.push_back(block);
  m_current_block = block;
  return block;
}

void* ItemBlockPool::allocate() {
  if (m_current_block == nullptr || !m_current_block->hasRoom()) addBlock();
  void* item = m_current_block->allocate();
  // Only items actually handed out count; indexes stay within the blocks.
  if (item != nullptr) ++m_item_count;
  return item;
}

ItemBlock* ItemBlockPool::reset() {
  deleteBlocks();
  return addBlock();
}

void ItemBlockPool::clear() { deleteBlocks(); }

void ItemBlockPool::deleteBlocks() {
  for (ItemBlock* b : m_blocks) delete b;
  m_blocks.clear();
  m_current_block = nullptr;
  m_item_count = 0;
}

// ---------------------------------------------------------------------------
// ItemBlockPoolView and ItemBlockPoolIterator

void* ItemBlockPoolView::getItem(int index) const {
  if (index < 0 || index >= m_pool->m_item_count) return nullptr;
  const int perBlock = m_pool->m_items_per_block;
  const ItemBlock* block = m_pool->m_blocks[static_cast<std::size_t>(index / perBlock)];
  return block->data + static_cast<std::size_t>(index % perBlock) * block->item_size;
}

ItemBlockPoolIterator::ItemBlockPoolIterator(const ItemBlockPool* pool)
    : m_pool(pool),
      m_block_index(0),
      m_current_block(pool->m_blocks.empty() ? nullptr : pool->m_blocks.front()),
      m_offset(0),
      m_item_index(0) {}

bool ItemBlockPoolIterator::hasNext() const {
  return m_item_index < static_cast<std::uint32_t>(m_pool->m_item_count);
}

void* ItemBlockPoolIterator::current() const {
  if (!hasNext() || m_current_block == nullptr) return nullptr;
  return m_current_block->data + m_offset;
}

void* ItemBlockPoolIterator::next() {
  void* item = current();
  if (item == nullptr) return nullptr;
  ++m_item_index;
  m_offset += m_current_block->item_size;
  // Every block before the last is full, so a block ends after each
  // items-per-block items.
  if (m_item_index % static_cast<std::uint32_t>(m_pool->m_items_per_block) == 0) {
    ++m_block_index;
    m_offset = 0;
    m_current_block = static_cast<std::size_t>(m_block_index) < m_pool->m_blocks.size()
                          ? m_pool->m_blocks[static_cast<std::size_t>(m_block_index)]
                          : nullptr;
  }
  return item;
}
