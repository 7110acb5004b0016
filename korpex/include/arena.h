// Arenas: many small pieces of memory that all die together.
//
// An Arena hands out pieces from large chunks and frees them only all at
// once, when it is destroyed. Pieces are laid back to back with no padding;
// callers that need alignment ask for multiples of 8. Bigstring grows a long
// text in the same chunks without ever copying it twice. ItemBlockPool is a
// separate pool of fixed-size items kept in blocks of n items.
#ifndef ARENA_H
#define ARENA_H

#include <climits>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

// Gives the chunk storage this thread keeps for reuse back to the system
// (thread_stores.h).
void releaseKeptChunkStorage();

// One chunk of an arena. Owns its storage and the chain that follows it.
struct ArenaChunk {
  explicit ArenaChunk(int chunkSize);
  ~ArenaChunk();
  ArenaChunk(const ArenaChunk&) = delete;
  ArenaChunk& operator=(const ArenaChunk&) = delete;

  ArenaChunk* next;
  int used;
  char* data;
  int size;
};

class Arena {
 public:
  // Allocates the first chunk at once; an arena is never without a chunk.
  explicit Arena(int chunkSize);
  virtual ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // `length` fresh, uncleared bytes. A piece that does not fit under the
  // arena's chunk size opens a new chunk; a piece larger than the chunk size
  // gets a chunk of its own (twice its length, a multiple of 4). The rest of
  // the previous chunk is never handed out.
  void* allocate(std::size_t length) {
    // The common case inline: the piece fits in the tail under the chunk size.
    if (length <= static_cast<std::size_t>(INT_MAX)) {
      const std::int64_t end = std::int64_t(m_tail->used) + std::int64_t(length);
      if (end <= m_chunk_size && end <= m_tail->size) {
        char* piece = m_tail->data + m_tail->used;
        m_tail->used = static_cast<int>(end);
        return piece;
      }
    }
    return allocateInNewChunk(length);
  }

  // Frees every chunk but the first and empties the first: every piece
  // handed out so far becomes invalid, and the arena is as new without
  // allocating again.
  void reset();

 protected:
  // Appends a chunk after the tail and makes it the tail.
  void appendChunk(int chunkSize);
  // allocate when the piece does not fit in the tail as it stands.
  void* allocateInNewChunk(std::size_t length);

  ArenaChunk* m_tail;
  ArenaChunk* m_head;
  int m_chunk_size;

 private:
  friend class ArenaConstIterator;
};

// A text grown in arena chunks. Every chunk is filled before the next is
// started; toString copies the whole text out once.
class Bigstring : private Arena {
 public:
  // A chunk size below 1 is taken as 1, so that appending always advances.
  explicit Bigstring(int chunkSize = 524288);
  ~Bigstring() override;

  void append(const char* bytes, std::size_t length);
  void append(const std::string& text) { append(text.data(), text.size()); }
  // The bytes as one string, with capacity for `room` more bytes after them,
  // so that a caller that appends a little does not copy the whole again.
  std::string toString(std::size_t room = 0) const;
};

// Appends every string in order.
void appendStringList(Bigstring& target, const std::list<std::string>& strings);
// Appends the strings with `separator` between consecutive ones.
void appendJoinedList(Bigstring& target, const std::string& separator,
                      const std::list<std::string>& strings);
std::string concatenateStrings(const std::list<std::string>& strings, int chunkSize);
std::string joinList(const std::string& separator, const std::list<std::string>& strings,
                     int chunkSize);
std::string joinVector(const std::string& separator, const std::vector<std::string>& strings,
                       int chunkSize);
// The integers in decimal with `separator` between them: ("-", [3, -4, 0])
// gives "3--4-0".
std::string joinIntegers(const std::string& separator, const std::list<int>& integers);

// Walks an arena that holds only items of one size (`stride`), each taken
// by its own allocation. Invalid once the arena allocates again.
class ArenaConstIterator {
 public:
  ArenaConstIterator();
  ArenaConstIterator(int stride, const Arena* arena);
  ArenaConstIterator(const Arena* arena, int stride);
  ArenaConstIterator(const ArenaConstIterator&) = default;
  ArenaConstIterator& operator=(const ArenaConstIterator&) = default;
  virtual ~ArenaConstIterator() {}

  bool hasNext() const;
  // The address of the current item; then moves on. Throws
  // KorpexException "hasNext() is false" past the last item.
  const void* next();
  // The address of the current item, without moving; throws as next().
  const void* current() const;

 private:
  bool pastEnd() const;

  const ArenaChunk* m_current_chunk;
  int m_offset;
  const Arena* m_arena;
  int m_stride;
};

// A block of `itemCount` zero-filled items of `itemSize` bytes.
struct ItemBlock {
  ItemBlock(std::uint32_t itemSize, std::uint32_t itemCount);
  ~ItemBlock();
  ItemBlock(const ItemBlock&) = delete;
  ItemBlock& operator=(const ItemBlock&) = delete;

  bool hasRoom() const { return used_items < item_count; }
  // The next free item, or null when the block is full.
  void* allocate();

  std::uint32_t item_size;
  std::uint32_t item_count;
  std::uint32_t used_items;
  std::uint32_t next_offset;
  std::uint32_t total_bytes;
  char* data;
};

// Fixed-size items in blocks of n, addressable by allocation index.
class ItemBlockPool {
 public:
  ItemBlockPool(int itemSize, int itemsPerBlock);
  ~ItemBlockPool();
  ItemBlockPool(const ItemBlockPool&) = delete;
  ItemBlockPool& operator=(const ItemBlockPool&) = delete;

  // Opens a new block, which becomes the current one.
  ItemBlock* addBlock();
  // An item from the current block, opening a block when it is full.
  // Null only when a block can hold no item at all (zero items per block).
  void* allocate();
  // Frees everything and opens one fresh block.
  ItemBlock* reset();
  // Frees everything; the next allocate opens a block.
  void clear();

  int itemCount() const { return m_item_count; }

 private:
  friend class ItemBlockPoolView;
  friend class ItemBlockPoolIterator;

  void deleteBlocks();

  std::vector<ItemBlock*> m_blocks;
  ItemBlock* m_current_block;
  int m_item_size;
  int m_items_per_block;
  int m_item_count;
};

// Indexed access to a pool's items in allocation order.
class ItemBlockPoolView {
 public:
  explicit ItemBlockPoolView(const ItemBlockPool* pool) : m_pool(pool) {}
  // Null unless 0 <= index < the pool's item count.
  void* getItem(int index) const;

 private:
  const ItemBlockPool* m_pool;
};

// Visits a pool's items in allocation order.
class ItemBlockPoolIterator {
 public:
  explicit ItemBlockPoolIterator(const ItemBlockPool* pool);
  bool hasNext() const;
  void* current() const;  // null when none is left
  void* next();           // the current item, then moves on; null when none is left

 private:
  const ItemBlockPool* m_pool;
  int m_block_index;
  const ItemBlock* m_current_block;
  std::uint32_t m_offset;
  std::uint32_t m_item_index;
};

#endif  // ARENA_H
