// Copying, joining and flattening results when memory runs out part-way.
//
// This test program replaces the global operator new so that the n-th
// allocation from now on can be made to fail, and counts the blocks alive.
// Each operation is run with its first, second, third ... allocation
// failing until it succeeds; every failed run must free exactly what it
// allocated (the live count returns to where it was) and leave its inputs
// intact and freeable. ASan watches for double frees on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

#include "free_list.h"
#include "mql_feature_list_member.h"
#include "mql_flat_sheaf.h"
#include "results_fixture.h"

namespace {

long g_failAfter = -1;  // allocations still allowed; -1: never fail
long g_live = 0;

void* allocate(std::size_t size) {
  if (g_failAfter == 0) throw std::bad_alloc();
  if (g_failAfter > 0) --g_failAfter;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  ++g_live;
  return p;
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  --g_live;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

const int kWordType = 2 << 16;

// One operation: `run` builds fresh inputs with the blocks, calls `arm`
// (from then on allocations count towards the failing one), runs the
// operation and frees everything.
typedef std::function<void()> Arm;
struct Case {
  const char* name;
  std::function<void(Blocks&, const Arm&)> run;
};

// A sheaf two levels deep with values in every entry.
Sheaf* sample(ObjectBlockBase* word) {
  auto entry = [&](int id, Sheaf* inner) {
    MatchedObject* mo = new MatchedObject(id, som({{id, id}, {id + 2, id + 3}}), inner, word);
    mo->addOvexValue(0, stringValue("a string long enough to need its own allocation " + std::to_string(id)));
    mo->addOvexValue(1, listValue(kEVListOfInteger, {1, 2, 3}));
    return mo;
  };
  return sheafOf({strawOf({entry(1, sheafOf({strawOf({entry(2, nullptr), entry(3, new Sheaf(true))})})),
                           entry(4, nullptr)}),
                  strawOf({entry(5, sheafOf({strawOf({entry(6, nullptr)})}))})});
}

ObjectBlockBase* wordBlock(Blocks& blocks) {
  return blocks.add(makeBlock("word", kWordType, kRetrievalRetrieve, "`w",
                              {{"surface", FEATURE_TYPE_STRING},
                               {"tags", FEATURE_TYPE_LIST_OF_ENUM, "", "t", {{1, "a"}}}}));
}

const Case kCases[] = {
    {"sheaf copy",
     [](Blocks& b, const Arm& arm) {
       std::unique_ptr<Sheaf> s(sample(wordBlock(b)));
       arm();
       Sheaf copy(*s);
     }},
    {"sheaf assignment",
     [](Blocks& b, const Arm& arm) {
       std::unique_ptr<Sheaf> s(sample(wordBlock(b)));
       std::unique_ptr<Sheaf> target(sample(wordBlock(b)));
       arm();
       *target = *s;
     }},
    {"entry copy",
     [](Blocks& b, const Arm& arm) {
       std::unique_ptr<Sheaf> s(sample(wordBlock(b)));
       arm();
       MatchedObject copy(*StrawConstIterator(SheafConstIterator(s.get()).next()).next());
     }},
    {"straw and list copies",
     [](Blocks& b, const Arm& arm) {
       std::unique_ptr<Sheaf> s(sample(wordBlock(b)));
       arm();
       Straw straw(*SheafConstIterator(s.get()).next());
       ListOfStraws list;
       list.appendCopies(s->getList());
       list.prependCopiesToAll(straw);
     }},
    {"joining",
     [](Blocks& b, const Arm& arm) {
       ObjectBlockBase* word = wordBlock(b);
       std::unique_ptr<Sheaf> s(sample(word));
       std::unique_ptr<Sheaf> other(sample(word));
       arm();
       ListOfStraws* list = new ListOfStraws(*other->getList());
       ListOfStraws target;
       target.appendRetrieved(list);
       target.appendRange(new ListOfStraws(*other->getList()), 1, 1);
       target.prependToAll(new Straw(*SheafConstIterator(s.get()).next()));
       s->appendSheaf(other.release());
     }},
    {"flattening",
     [](Blocks& b, const Arm& arm) {
       Sheaf* s = sample(wordBlock(b));
       s->setOBBVec(b.release());
       std::unique_ptr<Sheaf> owner(s);
       arm();
       Sheaf* consumed = owner.release();
       std::unique_ptr<FlatSheaf> flat;
       try {
         flat.reset(mql_flatten_sheaf(&consumed));
       } catch (...) {
         delete consumed;  // a failed flattening leaves the sheaf with the caller
         throw;
       }
     }},
    {"block descriptions",
     [](Blocks& b, const Arm& arm) {
       ObjectBlockBase* word = wordBlock(b);
       FeatureListMember chain("a", "", new FeatureListMember("b", "", new FeatureListMember("c", "", nullptr)));
       arm();
       ObjectBlockBase copy(*word);
       FeatureListMember chainCopy(chain);
     }},
};

TEST(AllocationFailure, EveryFailedAllocationFreesWhatWasBuilt) {
  for (const Case& c : kCases) {
    int failures = 0;
    for (long failAt = 0;; ++failAt) {
      // Blocks that the engine keeps for reuse go back first, so that every
      // block alive is one that somebody holds.
      FreeListBase::releaseAll();
      const long liveBefore = g_live;
      bool bFailed = false;
      {
        Blocks blocks;
        g_failAfter = -1;
        try {
          c.run(blocks, [failAt] { g_failAfter = failAt; });
        } catch (const std::bad_alloc&) {
          bFailed = true;
        } catch (const KorpexException& e) {
          g_failAfter = -1;
          FAIL() << c.name << ": allocation " << failAt << " failing: " << e.what();
        }
        g_failAfter = -1;
      }
      FreeListBase::releaseAll();
      ASSERT_EQ(g_live, liveBefore) << c.name << ": allocation " << failAt << " failing";
      if (!bFailed) break;
      ++failures;
      ASSERT_LT(failAt, 100000) << c.name;
    }
    EXPECT_GT(failures, 3) << c.name;
  }
}

}  // namespace
