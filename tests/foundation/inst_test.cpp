#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "arena.h"
#include "fast_monads.h"
#include "infos.h"
#include "inst.h"
#include "inst_object.h"
#include "inst_values.h"
#include "korpex_exception.h"
#include "monads.h"
#include "ovex_value.h"
#include "string_list.h"

namespace {

// The part after "Class:file:line:".
std::string textAfterPrefix(const std::string& msg) {
  size_t p = 0;
  for (int i = 0; i < 3; ++i) p = msg.find(':', p) + 1;
  return msg.substr(p);
}

#define EXPECT_KORPEX_THROW(stmt, text)                         \
  do {                                                          \
    bool thrown = false;                                        \
    try {                                                       \
      stmt;                                                     \
    } catch (const KorpexException& e) {                        \
      thrown = true;                                            \
      EXPECT_EQ(textAfterPrefix(e.what()), text) << e.what();   \
    }                                                           \
    EXPECT_TRUE(thrown) << "no exception from " #stmt;          \
  } while (0)

// Carves and constructs a single-range object without values in the Inst's
// arena, as the database readers do, and adds it.
InstObject* addObject(Inst& inst, int32_t id_d, int32_t first, int32_t last) {
  void* mem = inst.getArena()->allocate(sizeof(InstObject));
  InstObject* o = new (mem) InstObject(id_d, first, last, nullptr, 0);
  inst.add(o, first, last);
  return o;
}

std::vector<int32_t> idsInOrder(const Inst& inst) {
  std::vector<int32_t> ids;
  InstIterator it(&inst.getSkipList());
  while (it.hasNext()) ids.push_back(it.next()->getID_D());
  return ids;
}

TEST(InstSkipList, LevelGeneratorDrawsTheFixedSequence) {
  InstSkipList list;
  std::vector<int> levels;
  for (int i = 0; i < 20; ++i) levels.push_back(list.randomLevel());
  EXPECT_EQ(levels, (std::vector<int>{3, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 6, 1, 1, 0, 2, 4, 0, 2, 0}));

  // Every store starts from the same state.
  InstSkipList other;
  EXPECT_EQ(other.randomLevel(), 3);
}

// The generator read bit by bit: the 0 bits before the first 1 bit, a new
// supply of 30 bits whenever one runs out (the first holds 10).
class BitByBitLevels {
 public:
  BitByBitLevels() { step(); }
  int next() {
    int counter = -1;
    int bit;
    do {
      bit = m_bits & 1;
      if (--m_left == 0) {
        step();
        m_left = 30;
      } else {
        m_bits >>= 1;
      }
      ++counter;
    } while (bit == 0);
    return std::min(counter, 17);
  }

 private:
  void step() {
    m_state = m_state * 1103515245u + 12345u;
    m_bits = static_cast<int32_t>(static_cast<uint32_t>(m_state));
  }
  uint64_t m_state = 278081371u;
  int32_t m_bits = 0;
  int m_left = 10;
};

TEST(InstSkipList, LevelDrawsMatchReadingTheGeneratorBitByBit) {
  // Long enough for draws that run over the end of a supply, several in a
  // row, and for supplies whose remaining bits are all 0.
  InstSkipList list;
  BitByBitLevels reference;
  for (int i = 0; i < 200000; ++i) ASSERT_EQ(list.randomLevel(), reference.next()) << "draw " << i;
}

// Every level's objects, as id_ds, from the header on.
std::vector<std::vector<int32_t>> idsByLevel(const Inst& inst) {
  const InstSkipList& list = inst.getSkipList();
  std::vector<std::vector<int32_t>> levels;
  for (int k = 0; k <= list.getLevel(); ++k) {
    levels.emplace_back();
    for (InstSkipListNode* n = list.getHeader()->next(k); n != list.getEnd(); n = n->next(k)) {
      levels.back().push_back(n->m_object->getID_D());
    }
  }
  return levels;
}

// Rows carved in one piece (node, object, values) by the database readers
// land in the structure that adding separately carved objects builds, rows
// dropped before their add draw no level, and a refused row's values go.
TEST(InstRow, RowsInOnePieceBuildTheSameStoreAsSeparateObjects) {
  struct Key {
    int32_t first, id_d;
    bool dropped;
  };
  std::vector<Key> keys;
  for (int m = 1; m <= 400; ++m) keys.push_back({m, m, m % 7 == 0});  // in key order
  for (int m = 50; m >= 1; --m) keys.push_back({m * 3, 1000 + m, m % 5 == 0});  // behind
  keys.push_back({200, 200, false});                                  // a repeated key

  Inst separate({"word"});
  Inst pieces({"word"});
  InstRow row(&pieces, 1);
  for (const Key& k : keys) {
    row.prepare();
    new (&row.values()[0]) OvexValue(std::string("value of a row, longer than a short string ") +
                                     std::to_string(k.id_d));
    if (k.dropped) continue;  // the next row reuses the piece
    row.add(new (row.objectSlot()) InstObject(k.id_d, k.first, k.first, row.values(), 1),
            k.first, k.first);
    addObject(separate, k.id_d, k.first, k.first);
  }
  EXPECT_EQ(idsByLevel(pieces), idsByLevel(separate));
  EXPECT_GT(pieces.getSkipList().getLevel(), 3);
  EXPECT_EQ(pieces.findObject(201, 201)->getFeature(0).getString(),
            "value of a row, longer than a short string 201");

  pieces.freeze();
  row.prepare();
  new (&row.values()[0]) OvexValue(std::string("refused once the store is frozen, not lost"));
  InstObject* refused = new (row.objectSlot()) InstObject(7, 500, 500, row.values(), 1);
  EXPECT_KORPEX_THROW(row.add(refused, 500, 500), "Don't add anything after Inst is frozen!");
  EXPECT_EQ(pieces.getMaxMonad(), 400);
  EXPECT_EQ(pieces.findObject(500, 7), nullptr);
}

TEST(InstSkipList, LevelsGrowByAtMostOnePerInsertion) {
  Inst inst({});
  // The first draw is 3, clamped to 1 because the list's level is 0.
  addObject(inst, 1, 10, 10);
  EXPECT_EQ(inst.getSkipList().getLevel(), 1);
  // Draws 0 .. 0 leave it; the ninth draw (3) raises it to 2 only.
  for (int i = 0; i < 8; ++i) addObject(inst, 2 + i, 20 + i, 20 + i);
  EXPECT_EQ(inst.getSkipList().getLevel(), 2);
}

TEST(InstSkipList, OrderByFirstMonadThenIdDNewestFirstAmongEqualKeys) {
  Inst inst({});
  addObject(inst, 5, 10, 10);
  addObject(inst, 3, 10, 10);
  addObject(inst, 7, 2, 2);
  EXPECT_EQ(idsInOrder(inst), (std::vector<int32_t>{7, 3, 5}));

  // A second object with the key (10, 3) comes before the first one.
  InstObject* older = inst.findObject(10, 3);
  InstObject* newer = addObject(inst, 3, 10, 11);
  InstIterator it(&inst.getSkipList());
  it.next();
  EXPECT_EQ(it.next(), newer);
  EXPECT_EQ(it.next(), older);
  EXPECT_TRUE(inst.getSkipList().findObject(10, 3));
  EXPECT_EQ(inst.findObject(10, 3), newer);
  EXPECT_FALSE(inst.getSkipList().findObject(10, 4));
  EXPECT_FALSE(inst.getSkipList().findObject(11, 3));
}

TEST(InstSkipList, ManyObjectsInRandomOrderComeOutSorted) {
  Inst inst({});
  // A permutation of 0..4999 with repeated first monads.
  const int n = 5000;
  for (int i = 0; i < n; ++i) {
    const int32_t id = (i * 7919) % n;
    addObject(inst, id, id / 3, id / 3 + 1);
  }
  InstIterator it(&inst.getSkipList());
  int count = 0;
  int32_t prevFirst = -1, prevId = -1;
  while (it.hasNext()) {
    InstObject* o = it.next();
    EXPECT_TRUE(o->getFirst() > prevFirst || (o->getFirst() == prevFirst && o->getID_D() > prevId));
    prevFirst = o->getFirst();
    prevId = o->getID_D();
    ++count;
  }
  EXPECT_EQ(count, n);
  for (int32_t m : {0, 17, 1666}) {
    InstIterator lo, hi;
    ASSERT_TRUE(inst.getSkipList().equalRange(m, lo, hi));
    int starting = 0;
    while (lo != hi) {
      EXPECT_EQ(lo.next()->getFirst(), m);
      ++starting;
    }
    EXPECT_EQ(starting, m == 1666 ? 2 : 3);
  }
  InstIterator lo, hi;
  EXPECT_FALSE(inst.getSkipList().equalRange(5000, lo, hi));
  EXPECT_FALSE(lo.hasNext());
  EXPECT_FALSE(hi.hasNext());
}

// Readers add their rows mostly in key order; an insert at or after the
// previous one starts from it. Runs forwards, backwards, repeated keys and
// jumps must all land where a search from the header would put them.
TEST(InstSkipList, InsertsInAndOutOfOrderLandWhereTheKeyOrderSays) {
  struct Key {
    int32_t first, id_d;
  };
  std::vector<Key> keys;
  for (int m = 1; m <= 300; ++m) keys.push_back({m, m});              // ascending run
  for (int m = 1; m <= 50; ++m) keys.push_back({m * 2, 1000 + m});    // jump back, ascending
  for (int m = 400; m >= 301; --m) keys.push_back({m, m});            // descending run
  for (int i = 0; i < 4; ++i) keys.push_back({150, 150});            // the same key again
  for (int m = 401; m <= 420; ++m) keys.push_back({m, m});            // above all again
  for (int m = 150; m <= 160; ++m) keys.push_back({m, 5});            // equal monads, lower id_d
  keys.push_back({2147483000, 1});                                    // near the top
  keys.push_back({-5, 1});

  Inst inst({});
  std::vector<InstObject*> added;
  for (const Key& k : keys) added.push_back(addObject(inst, k.id_d, k.first, k.first));

  // Key order, the newest first among equal keys.
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (keys[a].first != keys[b].first) return keys[a].first < keys[b].first;
    if (keys[a].id_d != keys[b].id_d) return keys[a].id_d < keys[b].id_d;
    return a > b;
  });
  InstIterator it(&inst.getSkipList());
  for (size_t i : order) {
    ASSERT_TRUE(it.hasNext());
    EXPECT_EQ(it.next(), added[i]) << "key (" << keys[i].first << ", " << keys[i].id_d << ")";
  }
  EXPECT_FALSE(it.hasNext());

  // Every level is in key order too, so that searches find their place.
  const InstSkipList& list = inst.getSkipList();
  for (int k = 0; k <= list.getLevel(); ++k) {
    InstSkipListNode* prev = nullptr;
    for (InstSkipListNode* n = list.getHeader()->next(k); n != list.getEnd(); n = n->next(k)) {
      if (prev != nullptr) {
        const InstObject* a = prev->m_object;
        const InstObject* b = n->m_object;
        EXPECT_TRUE(a->getFirst() < b->getFirst() ||
                    (a->getFirst() == b->getFirst() && a->getID_D() <= b->getID_D()))
            << "level " << k;
      }
      prev = n;
    }
  }
  for (int32_t m : {-5, 2, 150, 299, 301, 2147483000}) {
    EXPECT_EQ(list.lowerBound(m)->m_object->getFirst(), m);
  }
}

// A frozen Inst is looked up by ascending monads, by jumps forward and back
// and past either end; each lookup finds what a search from the top finds.
TEST(Inst, FrozenLookupsInAnyOrderFindWhatASearchFromTheTopFinds) {
  Inst inst({});
  for (int32_t i = 0; i < 1000; ++i) {
    addObject(inst, 2 * i, 3 * i, 3 * i + 1);
    if (i % 7 == 0) addObject(inst, 2 * i + 1, 3 * i, 3 * i);  // two objects at one monad
  }
  inst.freeze();
  std::vector<int32_t> probes;
  for (int32_t m = -2; m <= 3010; ++m) probes.push_back(m);
  for (int32_t m : {2999, 10, 11, 2000, 2001, 2040, 5, -7, 2997, 2998, 4000, 0, 1500}) {
    probes.push_back(m);
  }
  for (int32_t m = 3010; m >= -2; m -= 5) probes.push_back(m);
  const InstSkipList& list = inst.getSkipList();
  for (int32_t m : probes) {
    ASSERT_EQ(inst.lowerBound(m), list.lowerBound(m)) << "monad " << m;
    InstIterator it;
    inst.findObjectsStartingAt(m, it);
    if (m >= 0 && m < 3000 && m % 3 == 0) {
      ASSERT_TRUE(it.hasNext()) << "monad " << m;
      EXPECT_EQ(it.current()->getFirst(), m);
      EXPECT_EQ(it.current()->getID_D(), 2 * (m / 3));
    } else {
      EXPECT_TRUE(it == inst.end()) << "monad " << m;
    }
  }
  EXPECT_NE(inst.findObject(21, 15), nullptr);
  EXPECT_NE(inst.findObject(21, 14), nullptr);
  EXPECT_EQ(inst.findObject(21, 16), nullptr);
  EXPECT_NE(inst.findObject(3, 2), nullptr);
  EXPECT_EQ(inst.findObject(3, 3), nullptr);
}

TEST(InstSkipList, EndNodeHoldsTheSentinel) {
  Inst inst({});
  InstIterator it(&inst.getSkipList());
  EXPECT_FALSE(it.hasNext());
  const InstObject* sentinel = it.current();
  EXPECT_EQ(sentinel->getID_D(), 0);
  EXPECT_EQ(sentinel->getFirst(), 2147483647);
  EXPECT_EQ(sentinel->getLast(), 2147483647);
  EXPECT_EQ(sentinel->getNoOfFeatures(), 0);
  EXPECT_TRUE(sentinel->getFlags() & InstObject::kSingleRange);
  EXPECT_EQ(it.currentFirstMonad(), 2147483647);

  // An object at the very top of the monad range does not run past the end.
  addObject(inst, 9, 2147483647, 2147483647);
  addObject(inst, 8, 2147483647, 2147483647);
  EXPECT_EQ(idsInOrder(inst), (std::vector<int32_t>{8, 9}));
}

TEST(InstIterator, FailuresAndFirstMonadSteps) {
  InstIterator none;
  EXPECT_KORPEX_THROW(none.hasNext(), "m_pMotherSkipList is 0");
  EXPECT_KORPEX_THROW(none.next(), "m_pMotherSkipList is 0");
  EXPECT_KORPEX_THROW(none.current(), "mother skip list is 0");
  EXPECT_KORPEX_THROW(none.currentFirstMonad(), "mother skip list is 0");
  EXPECT_KORPEX_THROW(none.nextFirstMonad(), "mother skip list is 0");

  Inst inst({});
  addObject(inst, 1, 1, 1);
  addObject(inst, 2, 1, 4);
  addObject(inst, 3, 3, 3);
  InstIterator it(&inst.getSkipList());
  EXPECT_EQ(it.nextFirstMonad(), 3);
  EXPECT_EQ(it.current()->getID_D(), 3);
  EXPECT_EQ(it.nextFirstMonad(), 0);
  EXPECT_FALSE(it.hasNext());
  EXPECT_KORPEX_THROW(it.nextFirstMonad(), "iter is at end");
  EXPECT_KORPEX_THROW(it.next(), "hasNext() is false");
}

TEST(Inst, FreezeFindAndMonads) {
  Inst inst({"a", "b"});
  EXPECT_EQ(inst.getFeatureNames(), (std::vector<std::string>{"a", "b"}));
  FastSetOfMonads fsom;
  inst.getMonads(fsom);
  EXPECT_EQ(fsom.toString(), " {  } ");
  inst.getAllObjectsMonads(fsom);
  EXPECT_EQ(fsom.toString(), " {  } ");

  addObject(inst, 1, 3, 5);
  addObject(inst, 2, 10, 12);
  inst.getMonads(fsom);
  EXPECT_EQ(fsom.toString(), " { 3-12 } ");
  inst.getAllObjectsMonads(fsom);
  EXPECT_EQ(fsom.toString(), " { 3-5, 10-12 } ");

  InstIterator it;
  inst.findObjectsStartingAt(10, it);
  ASSERT_TRUE(it.hasNext());
  EXPECT_EQ(it.next()->getID_D(), 2);
  inst.findObjectsStartingAt(4, it);
  EXPECT_TRUE(it == InstIterator(&inst.getSkipList(), inst.getSkipList().getEnd()));

  EXPECT_FALSE(inst.isFrozen());
  inst.freeze();
  EXPECT_TRUE(inst.isFrozen());
  inst.findObjectsStartingAt(4, it);
  EXPECT_TRUE(it == inst.end());
  EXPECT_TRUE(inst.end() == InstIterator(&inst.getSkipList(), inst.getSkipList().getEnd()));

  InstObject stray(9, 1, 20, nullptr, 0);
  EXPECT_KORPEX_THROW(inst.add(&stray, 1, 20), "Don't add anything after Inst is frozen!");
  EXPECT_EQ(inst.getMinMonad(), 3);
  EXPECT_EQ(inst.getMaxMonad(), 12);
  EXPECT_EQ(idsInOrder(inst), (std::vector<int32_t>{1, 2}));
}

TEST(InstObject, FormsAndMonads) {
  InstObject single(1, 4, 6, nullptr, 0);
  EXPECT_TRUE(single.isSingleRange());
  EXPECT_EQ(single.getLast(), 6);
  EXPECT_KORPEX_THROW(single.getFeature(0), "feature_val_arr is 0");
  EXPECT_KORPEX_THROW(single.setFeatureString(0, "x"), "feature_val_arr is 0");
  SetOfMonads out;
  out.add(1, 1);
  single.getMonads(out);  // adds to what was there
  EXPECT_EQ(out.toString(), " { 1, 4-6 } ");

  SetOfMonads* one = new SetOfMonads();
  one->add(7, 9);
  InstObject setOne(2, one, nullptr, 0, false);
  EXPECT_TRUE(setOne.isSingleRange());
  EXPECT_EQ(setOne.getFirst(), 7);
  EXPECT_EQ(setOne.getLast(), 9);

  InstObject setEmpty(3, new SetOfMonads(), nullptr, 0, false);
  EXPECT_FALSE(setEmpty.isSingleRange());

  // addMSE turns a single range into set form and may lower the first monad.
  single.addMSE(1, 2);
  EXPECT_FALSE(single.isSingleRange());
  EXPECT_TRUE(single.getFlags() & InstObject::kSetForm);
  EXPECT_FALSE(single.getFlags() & InstObject::kSingleRange);
  EXPECT_EQ(single.getFirst(), 1);
  EXPECT_EQ(single.getLast(), 6);
  SetOfMonads copy;
  copy.add(100, 100);
  single.getMonads(copy);  // replaced by the object's set
  EXPECT_EQ(copy.toString(), " { 1-2, 4-6 } ");
  try {
    single.addMSE(9, 8);
    ADD_FAILURE() << "no exception";
  } catch (const BadMonadsException&) {
  }
}

// Carves values and objects in the arena like the database readers and
// lets the Inst destroy them: ASan reports any leak of the values'
// strings, lists and sets or of a set-form object's monads.
TEST(Inst, DestroyingFreesValuesAndSetsOfObjects) {
  auto* holder = new SetOfMonadsWithInst(std::vector<std::string>{"surface", "tags", "span"});
  Inst* inst = holder->getInst();
  for (int i = 0; i < 200; ++i) {
    auto* values = static_cast<OvexValue*>(static_cast<void*>(inst->getArena()->allocate(3 * sizeof(OvexValue))));
    new (&values[0]) OvexValue(std::string("word number ") + std::to_string(i) +
                               " long enough to leave the small-string buffer");
    IntegerList* tags = new IntegerList();
    tags->append(i);
    tags->append(i + 1);
    new (&values[1]) OvexValue(kEVListOfInteger, tags);
    SetOfMonads span;
    span.add(i, i + 2);
    span.add(i + 10, i + 12);
    new (&values[2]) OvexValue(span);

    void* mem = inst->getArena()->allocate(sizeof(InstObject));
    InstObject* o;
    if (i % 2 == 0) {
      o = new (mem) InstObject(i + 1, i, i + 1, values, 3);
    } else {
      SetOfMonads* som = new SetOfMonads();
      som->add(i, i);
      som->add(i + 5, i + 6);
      o = new (mem) InstObject(i + 1, som, values, 3, false);
    }
    inst->add(o, o->getFirst(), o->getLast());
  }
  // Owned value arrays (from new[]) are freed by the object itself.
  OvexValue* owned = new OvexValue[1];
  owned[0] = OvexValue(std::string("owned array value, heap allocated string payload"));
  SetOfMonads* som = new SetOfMonads();
  som->add(500, 501);
  som->add(503, 503);
  InstObject* o = new (inst->getArena()->allocate(sizeof(InstObject)))
      InstObject(999, som, owned, 1, true);
  inst->add(o, o->getFirst(), o->getLast());
  inst->freeze();

  InstObject* found = inst->findObject(7, 8);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->getFeature(1).toString(), " 7 8 ");
  found->setFeatureString(0, "changed");
  EXPECT_EQ(found->getFeature(0).getString(), "changed");
  EXPECT_EQ(inst->findObject(500, 999)->getFeature(0).getString(),
            "owned array value, heap allocated string payload");
  delete holder;
}

TEST(SetOfMonadsWithInst, FirstObjectInRangeAndSkipping) {
  SetOfMonadsWithInst holder(std::vector<std::string>{});
  Inst& inst = *holder.getInst();
  addObject(inst, 1, 4, 6);
  addObject(inst, 2, 5, 9);
  addObject(inst, 3, 6, 7);
  addObject(inst, 4, 9, 9);
  inst.freeze();
  holder.setRange(5, 8);
  InstIterator it;
  holder.firstObjectInRange(it);
  ASSERT_TRUE(it.hasNext());
  EXPECT_EQ(it.current()->getID_D(), 3);
  // The next first monad, 9, lies after the range: the end.
  holder.skipPastRangeEnd(it);
  EXPECT_TRUE(it == inst.end());

  SetOfMonadsWithInst other(std::vector<std::string>{});
  addObject(*other.getInst(), 1, 5, 9);
  addObject(*other.getInst(), 2, 9, 9);
  other.setRange(5, 8);
  other.firstObjectInRange(it);
  EXPECT_FALSE(it.hasNext());

  holder.setRange(1, 20);
  holder.firstObjectInRange(it);
  EXPECT_EQ(it.currentFirstMonad(), 4);
  holder.skipPastRangeEnd(it);
  EXPECT_EQ(it.currentFirstMonad(), 5);
  holder.skipPastRangeEnd(it);
  holder.skipPastRangeEnd(it);
  EXPECT_EQ(it.currentFirstMonad(), 9);
  holder.skipPastRangeEnd(it);
  EXPECT_FALSE(it.hasNext());
}

TEST(SetOfMonadsWithInst, SharingHolderDoesNotOwnTheInst) {
  std::list<FeatureInfo> features;
  features.emplace_back("first_monad", "", 0, "");
  features.emplace_back("surface", "", 1, "");
  auto* owner = new SetOfMonadsWithInst(features);
  EXPECT_EQ(owner->getInst()->getFeatureNames(),
            (std::vector<std::string>{"first_monad(monads)", "surface"}));
  addObject(*owner->getInst(), 1, 2, 3);
  {
    SetOfMonadsWithInst sharer(*owner);
    EXPECT_EQ(sharer.getInst(), owner->getInst());
    EXPECT_FALSE(sharer.ownsInst());
    EXPECT_TRUE(owner->ownsInst());
  }
  // Still alive after the sharer went.
  EXPECT_EQ(idsInOrder(*owner->getInst()), (std::vector<int32_t>{1}));
  delete owner;
}

}  // namespace
