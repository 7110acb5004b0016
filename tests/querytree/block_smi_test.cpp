// Where blocks can begin: the start-monad iterators that blocks hand the
// matcher.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../mqltypes/mql_env_fixture.h"
#include "inst.h"
#include "inst_object.h"
#include "mql_block.h"
#include "mql_gap_block.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_object_block.h"
#include "mql_start_monad_iterators.h"
#include "object_fixture.h"
#include "text_thrown_by.h"

using dbtest::som;

namespace {

// Takes ownership of the iterator, so a getSMI result can be passed straight in. It is walked with
// next() until hasNext() is false, which gives the start monads in the order the matcher would see
// them.
std::vector<monad_m> drain(StartMonadIterator* pIt) {
  std::unique_ptr<StartMonadIterator> it(pIt);
  std::vector<monad_m> monads;
  while (it->hasNext()) monads.push_back(it->next());
  return monads;
}

// Both ends are included; when first is greater than last the result is empty.
std::vector<monad_m> range(monad_m first, monad_m last) {
  std::vector<monad_m> monads;
  for (monad_m m = first; m <= last; ++m) monads.push_back(m);
  return monads;
}

ObjectBlock* block(int operation, bool notexist, int largest_object_length = 1) {
  ObjectBlock* b = new ObjectBlock(
      new std::string("word"), nullptr, nullptr, 1, kNoFirstLast,
      new MonadSetRelationClause(operation, "monads", kMSRSubstrate), nullptr,
      static_cast<FeatureListMember*>(nullptr), nullptr, notexist);
  // The length is set by hand because no query is run to find it. It matters for OVERLAP, where a
  // block can start before its substrate.
  b->setLargestObjectLength(largest_object_length);
  return b;
}

}  // namespace

TEST(BlockStartMonads, GapsAndOptionalGaps) {
  mqltest::EnvOnFreshDatabase fixture;
  // The starts are { 1-12 } less { 1-3, 7-9, 12 }. Each monad of a gap counts, not just its first,
  // so 4-6 gives three starts.
  Block gap(new GapBlock(0, nullptr, nullptr));
  EXPECT_EQ((std::vector<monad_m>{4, 5, 6, 10, 11}),
            drain(gap.getSMI(fixture.env(), som(" { 1-12 } "), som(" { 1-3, 7-9, 12 } "), 1)));
  // Monad 5 is in the second set, so a plain gap could not start there, but an optional gap may be
  // passed over without matching.
  Block optional(new OptGapBlock(0, nullptr, nullptr));
  EXPECT_EQ((std::vector<monad_m>{3, 4, 5}),
            drain(optional.getSMI(fixture.env(), som(" { 1-5 } "), som(" { 1-2, 5 } "), 3)));
}

TEST(BlockStartMonads, NotExistBlocksStartAnywhereTheirClauseAllows) {
  mqltest::EnvOnFreshDatabase fixture;
  MQLExecEnv* env = fixture.env();
  env->m_all_m_1 = som(" { 1-100 } ");
  Block partOf(block(kMSROPartOf, true));
  EXPECT_EQ(range(12, 20), drain(partOf.getSMI(env, SetOfMonads(), som(" { 10-20 } "), 12)));
  EXPECT_TRUE(drain(partOf.getSMI(env, SetOfMonads(), SetOfMonads(), 12)).empty());
  // Bounds that form no range give no start monads.
  EXPECT_TRUE(drain(partOf.getSMI(env, SetOfMonads(), som(" { 10-20 } "), 150)).empty());

  // The length of 4 must not widen the result: STARTS_IN ties the first monad itself to the
  // substrate, so nothing below it qualifies.
  Block startsIn(block(kMSROStartsIn, true, 4));
  EXPECT_EQ(range(12, 20), drain(startsIn.getSMI(env, SetOfMonads(), som(" { 10-20 } "), 12)));

  // OVERLAP reaches down the largest object length below Sm and up to the
  // database's last monad.
  env->m_all_m_1 = som(" { 1-15 } ");
  // The lower end is 10 - 3 = 7, even though the last argument is 10.
  Block overlap(block(kMSROOverlap, true, 3));
  EXPECT_EQ(range(7, 15), drain(overlap.getSMI(env, SetOfMonads(), som(" { 10-12 } "), 10)));
  // A substrate that reaches past the last monad counts as cut there; one
  // that lies wholly past it has nothing to overlap.
  EXPECT_EQ(range(7, 15), drain(overlap.getSMI(env, SetOfMonads(), som(" { 10-20 } "), 10)));
  EXPECT_EQ((std::vector<monad_m>{7, 8, 9, 10, 11, 14, 15}),
            drain(overlap.getSMI(env, SetOfMonads(), som(" { 10-11, 14-20 } "), 10)));
  EXPECT_TRUE(drain(overlap.getSMI(env, SetOfMonads(), som(" { 16-20 } "), 16)).empty());
}

TEST(BlockStartMonads, ObjectBlocksStartWhereTheirObjectsStartOnceEach) {
  mqltest::EnvOnFreshDatabase fixture;
  MQLExecEnv* env = fixture.env();
  env->m_all_m_1 = som(" { 1-100 } ");
  ObjectBlock* b = block(kMSROPartOf, false);
  SetOfMonadsWithInst* store = new SetOfMonadsWithInst(std::vector<std::string>());
  Inst* inst = store->getInst();
  // Each triple is a number for the object, then its first and last monad. Two objects start at 5
  // and have different ends, so the expected { 5, 7 } shows that a shared start is given once.
  for (const std::vector<int>& o : std::vector<std::vector<int>>{{1, 5, 6}, {2, 5, 5}, {3, 7, 8}}) {
    // The object is built in memory from the Inst's own arena, so it must not be deleted
    // separately.
    void* cell = inst->getArena()->allocate(sizeof(InstObject));
    inst->add(new (cell) InstObject(o[0], o[1], o[2], nullptr, 0), o[1], o[2]);
  }
  b->setObjectStore(store);
  Block wrapper(b);
  EXPECT_EQ((std::vector<monad_m>{5, 7}), drain(wrapper.getSMI(env, SetOfMonads(), som(" { 1-10 } "), 1)));
  // The store stays with the block, and can be walked again.
  EXPECT_EQ(store, b->getObjectStore());
  // A lower bound of 6 drops the start at 5, although the object at 5-6 reaches monad 6.
  EXPECT_EQ((std::vector<monad_m>{7}), drain(wrapper.getSMI(env, SetOfMonads(), som(" { 1-10 } "), 6)));
  EXPECT_EQ("InstStartMonadIterator",
            std::unique_ptr<StartMonadIterator>(wrapper.getSMI(env, SetOfMonads(), som(" { 1-10 } "), 1))
                ->getClassName());
}
