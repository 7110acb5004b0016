/*
 * Exercises an arena that hands out raw memory from a chain of chunks, together with the text
 * builder, join helpers, iterators and fixed-size item pool. The first arena tests compare the
 * size and used bytes of each chunk after a few requests, so they pin the exact growth rule. The
 * iterator tests allocate items of one size and expect them back in allocation order, across chunk
 * or block borders. Past the end the arena's iterator throws, whereas the pool's answers null.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "arena.h"
#include "korpex_exception.h"

namespace {

// Skips three colon-ended fields of an exception text and returns the rest. With "a:b:c:text" p
// goes 2, 4, 6 and "text" is left. A colon not found makes npos + 1 wrap to 0, so a text without
// colons comes back whole.
std::string textAfterPrefix(const std::string& msg) {
  std::size_t p = 0;
  for (int i = 0; i < 3; ++i) p = msg.find(':', p) + 1;
  return msg.substr(p);
}

// Exposes the chunk chain for inspection.
class InspectableArena : public Arena {
 public:
  using Arena::Arena;
  // Walks from m_head along next, so the expected lists below read in the order the chunks were
  // opened.
  std::vector<std::pair<int, int>> chunks() const {  // (size, used) per chunk
    std::vector<std::pair<int, int>> v;
    for (const ArenaChunk* c = m_head; c != nullptr; c = c->next) v.push_back({c->size, c->used});
    return v;
  }
  const ArenaChunk* tail() const { return m_tail; }
};

using Chunks = std::vector<std::pair<int, int>>;

// 8 + 8 = 16 still fits, so a chunk may be filled to its last byte; the third piece would make 24
// and goes to the start of a new chunk.
TEST(Arena, PiecesFillAChunkThenOpenTheNext) {
  InspectableArena a(16);
  char* p1 = static_cast<char*>(a.allocate(8));
  char* p2 = static_cast<char*>(a.allocate(8));
  EXPECT_EQ(p2, p1 + 8);
  char* p3 = static_cast<char*>(a.allocate(8));
  EXPECT_EQ(a.chunks(), (Chunks{{16, 16}, {16, 8}}));
  EXPECT_EQ(p3, a.tail()->data);
  std::memset(p1, 1, 8);  // the pieces are usable memory
  std::memset(p3, 3, 8);
}

TEST(Arena, OversizedPieceGetsItsOwnChunk) {
  InspectableArena a(16);
  char* big = static_cast<char*>(a.allocate(40));
  // 40 exceeds the chunk size of 16, so the new chunk gets twice the request, 80. The unused first
  // chunk keeps its place in the chain.
  EXPECT_EQ(a.chunks(), (Chunks{{16, 0}, {80, 40}}));
  std::memset(big, 0, 40);
  a.allocate(0);  // a length of 0 never opens a chunk
  EXPECT_EQ(a.chunks().size(), 2u);
  a.allocate(4);  // 40 + 4 exceeds the arena's chunk size: a new normal chunk
  EXPECT_EQ(a.chunks(), (Chunks{{16, 0}, {80, 40}, {16, 4}}));

  InspectableArena small(4);
  small.allocate(9);  // twice 9 is 18, lowest two bits cleared: 16
  EXPECT_EQ(small.chunks(), (Chunks{{4, 0}, {16, 9}}));
}

// Before the reset there are three chunks, since 8 + 40 and 40 + 12 both exceed 16. Pieces handed
// out earlier must not be used afterwards: the next request gets the same address again.
TEST(Arena, ResetKeepsOnlyTheEmptiedFirstChunk) {
  InspectableArena a(16);
  char* first = static_cast<char*>(a.allocate(8));
  a.allocate(40);
  a.allocate(12);
  a.reset();
  EXPECT_EQ(a.chunks(), (Chunks{{16, 0}}));
  EXPECT_EQ(static_cast<char*>(a.allocate(8)), first);  // the first chunk is reused
}

// With a chunk size of 0, doubling the request gives 2 and clearing the lowest two bits leaves 0,
// so even the new chunk cannot hold the byte.
TEST(Arena, ChunkNotGrownCorrectly) {
  InspectableArena a(0);
  try {
    a.allocate(1);
    ADD_FAILURE() << "allocate(1) on a 0-byte arena did not throw";
  } catch (const KorpexException& e) {
    EXPECT_EQ(textAfterPrefix(e.what()), "Chunk not grown correctly. size = 1, m_chunk_size = 0");
    EXPECT_EQ(e.what().rfind("KorpexException:korpex/foundation/arena.cpp:", 0), 0u) << e.what();
  }
  // The chunk opened on the way stays; nothing was handed out.
  EXPECT_EQ(a.chunks(), (Chunks{{0, 0}, {0, 0}}));
  EXPECT_NE(a.allocate(0), nullptr);
}

// Lengths of 0 to 100 against chunks of 64 mix empty, ordinary and oversized pieces, and the fixed
// seed repeats the same sequence.
TEST(Arena, RandomPiecesNeverOverlapOrSpanChunks) {
  InspectableArena a(64);
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> len(0, 100);
  std::vector<std::pair<char*, int>> pieces;
  for (int i = 0; i < 2000; ++i) {
    const int l = len(rng);
    char* p = static_cast<char*>(a.allocate(static_cast<std::size_t>(l)));
    // The mark repeats only every 128 pieces, so neighbours differ, and a signed char can hold it.
    std::memset(p, i & 0x7F, static_cast<std::size_t>(l));  // ASan checks the bounds
    pieces.push_back({p, l});
  }
  // Checked only after the last allocation, so a later piece written over an earlier one shows up.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    for (int k = 0; k < pieces[i].second; ++k) {
      ASSERT_EQ(pieces[i].first[k], static_cast<char>(i & 0x7F)) << "piece " << i;
    }
  }
}

// Ten characters at 4 per chunk take 4 + 4 + 2, and "kl" then fits the two places left.
TEST(Bigstring, FillsEveryChunkBeforeTheNext) {
  Bigstring b(4);
  b.append("abcdefghij", 10);
  EXPECT_EQ(b.toString(), "abcdefghij");
  b.append("", 0);
  b.append("kl");
  EXPECT_EQ(b.toString(), "abcdefghijkl");
  EXPECT_EQ(Bigstring().toString(), "");
}

TEST(Bigstring, LongTextsAcrossManyChunks) {
  std::mt19937 rng(9);
  std::string expected;
  Bigstring b(7);
  for (int i = 0; i < 500; ++i) {
    std::string part(static_cast<std::size_t>(rng() % 30), '\0');
    // Bytes may have any value, NUL included, so the builder cannot rely on a terminator.
    for (char& c : part) c = static_cast<char>(rng());
    expected += part;
    b.append(part);
  }
  EXPECT_EQ(b.toString(), expected);
  // A chunk size below 1 still makes progress.
  Bigstring z(0);
  z.append("xyz");
  EXPECT_EQ(z.toString(), "xyz");
}

// The chunk size, 131072 or 3, must not affect the text. An empty list and a list of one empty
// string give the same result, while an empty item between others keeps both separators.
TEST(Joins, Lists) {
  const std::list<std::string> colours = {"red", "green", "blue"};
  EXPECT_EQ(joinList(", ", colours, 131072), "red, green, blue");
  EXPECT_EQ(joinList(", ", colours, 3), "red, green, blue");
  EXPECT_EQ(joinList(", ", {}, 131072), "");
  EXPECT_EQ(joinList(", ", {""}, 131072), "");
  EXPECT_EQ(joinList(", ", {"one"}, 131072), "one");
  EXPECT_EQ(joinVector("/", {"a", "", "c"}, 16), "a//c");
  EXPECT_EQ(concatenateStrings({"ab", "", "cd"}, 1), "abcd");
  EXPECT_EQ(concatenateStrings({}, 16), "");
  // The first dash after the 3 is the separator, the second the sign of -4.
  EXPECT_EQ(joinIntegers("-", {3, -4, 0}), "3--4-0");
  EXPECT_EQ(joinIntegers(",", {-2147483647 - 1}), "-2147483648");
  EXPECT_EQ(joinIntegers(",", {}), "");

  Bigstring b(8);
  appendStringList(b, {"x", "y"});
  appendJoinedList(b, "+", {"1", "2", "3"});
  EXPECT_EQ(b.toString(), "xy1+2+3");
}

// Two 8-byte items fill a chunk of 16, so the third makes the iterator cross into another.
// current() leaves the position alone; next() returns that same item and moves on.
TEST(ArenaConstIterator, VisitsEveryItem) {
  Arena a(16);
  std::vector<const void*> expected;
  for (int i = 0; i < 3; ++i) expected.push_back(a.allocate(8));
  ArenaConstIterator it(8, &a);
  std::vector<const void*> seen;
  while (it.hasNext()) {
    EXPECT_EQ(it.current(), expected[seen.size()]);
    seen.push_back(it.next());
  }
  EXPECT_EQ(seen, expected);
  try {
    it.next();
    ADD_FAILURE() << "a fourth next did not throw";
  } catch (const KorpexException& e) {
    EXPECT_EQ(textAfterPrefix(e.what()), "hasNext() is false");
  }
  EXPECT_THROW(it.current(), KorpexException);

  Arena fresh(16);
  ArenaConstIterator none(&fresh, 8);
  EXPECT_FALSE(none.hasNext());
  EXPECT_THROW(none.next(), KorpexException);
  ArenaConstIterator unset;
  EXPECT_FALSE(unset.hasNext());
  EXPECT_THROW(unset.current(), KorpexException);
}

TEST(ArenaConstIterator, PointerItemsInEngineSizedChunks) {
  // The flat result keeps one pointer per object in 524288-byte chunks.
  Arena a(524288);
  // With 8-byte slots a chunk holds 65536, so 200000 items fill three chunks and put 3392 in a
  // fourth.
  const int count = 200000;  // three chunks' worth
  for (int i = 0; i < count; ++i) {
    auto* slot = static_cast<std::intptr_t*>(a.allocate(sizeof(std::intptr_t)));
    *slot = i;
  }
  ArenaConstIterator it(&a, static_cast<int>(sizeof(std::intptr_t)));
  // The copy has a position of its own and still stands at item 0 after the original has run to
  // the end.
  ArenaConstIterator copy = it;
  int n = 0;
  while (it.hasNext()) {
    ASSERT_EQ(*static_cast<const std::intptr_t*>(it.next()), n);
    ++n;
  }
  EXPECT_EQ(n, count);
  EXPECT_EQ(*static_cast<const std::intptr_t*>(copy.current()), 0);
}

// Items of 4 bytes, two to a block, so five items spread over three blocks as 2 + 2 + 1.
TEST(ItemBlockPool, BlocksViewAndIterator) {
  ItemBlockPool pool(4, 2);
  std::vector<void*> items;
  for (int i = 0; i < 5; ++i) {
    items.push_back(pool.allocate());
    ASSERT_NE(items.back(), nullptr);
    // Each item is overwritten after this check, so a slot handed out twice would fail it.
    EXPECT_EQ(*static_cast<std::int32_t*>(items.back()), 0);  // zero-filled
    *static_cast<std::int32_t*>(items.back()) = i + 100;
  }
  EXPECT_EQ(pool.itemCount(), 5);
  EXPECT_EQ(static_cast<char*>(items[1]), static_cast<char*>(items[0]) + 4);
  std::set<void*> distinct(items.begin(), items.end());
  EXPECT_EQ(distinct.size(), 5u);

  ItemBlockPoolView view(&pool);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(view.getItem(i), items[static_cast<std::size_t>(i)]);
  EXPECT_EQ(view.getItem(5), nullptr);
  EXPECT_EQ(view.getItem(-1), nullptr);

  ItemBlockPoolIterator it(&pool);
  std::vector<void*> seen;
  while (it.hasNext()) {
    EXPECT_EQ(it.current(), items[seen.size()]);
    seen.push_back(it.next());
  }
  EXPECT_EQ(seen, items);
  EXPECT_EQ(it.current(), nullptr);
  EXPECT_EQ(it.next(), nullptr);

  pool.reset();
  EXPECT_EQ(pool.itemCount(), 0);
  EXPECT_EQ(ItemBlockPoolView(&pool).getItem(0), nullptr);
  EXPECT_NE(pool.allocate(), nullptr);
  EXPECT_EQ(pool.itemCount(), 1);
  pool.clear();
  EXPECT_FALSE(ItemBlockPoolIterator(&pool).hasNext());
  EXPECT_NE(pool.allocate(), nullptr);  // opens a block again
  EXPECT_EQ(pool.itemCount(), 1);
}

// A request that cannot be met gives null and leaves the count alone.
TEST(ItemBlockPool, ZeroItemsPerBlockHandsOutNothing) {
  ItemBlockPool pool(8, 0);
  EXPECT_EQ(pool.allocate(), nullptr);
  EXPECT_EQ(pool.itemCount(), 0);
  EXPECT_EQ(ItemBlockPoolView(&pool).getItem(0), nullptr);
}

}  // namespace
