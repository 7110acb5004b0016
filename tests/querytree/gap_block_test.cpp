// Gap blocks and power blocks in their Block: descriptions for results, the
// aggregate pass's texts and the checks of power blocks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../mqltypes/mql_env_fixture.h"
#include "fast_monads.h"
#include "mql_block.h"
#include "mql_block_string.h"
#include "mql_gap_block.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_start_monad_iterators.h"
#include "mql_object_block.h"
#include "mql_topograph.h"
#include "text_thrown_by.h"

namespace {

// [word] as the inner blocks of a gap.
Blocks* innerWord() {
  // The block is built by hand in place of a parsed query. Operation 0 on "monads" with 0 as the
  // last code is the clause that prints as PO(monads,Su), and the casts give the null pointers the
  // type that the constructors expect.
  ObjectBlock* word = new ObjectBlock(
      new std::string("word"), nullptr, nullptr, 1, kNoFirstLast,
      new MonadSetRelationClause(0, "monads", 0), nullptr,
      static_cast<FeatureListMember*>(nullptr), nullptr, false);
  return new Blocks(new BlockString(new BlockString2(new BlockString1(new BlockString0(
                        new Block(word))))),
                    static_cast<UsingRange*>(nullptr));
}

}  // namespace

TEST(GapBlock, DescriptionsForResults) {
  std::vector<ObjectBlockBase*> list;
  Block gap(new GapBlock(0, nullptr, nullptr));
  Block optional(new OptGapBlock(2, new std::string("`m`"), nullptr));
  EXPECT_TRUE(gap.isGapBlock());
  EXPECT_EQ(kOptGapBlock, optional.getKind());
  gap.addObjectBlockBases(list);
  optional.addObjectBlockBases(list);
  // This has to be an ASSERT: the lines below index list[0] and list[1], which would read past the
  // vector if a block had added nothing.
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ("pow_m", list[0]->getObjectTypeName());
  EXPECT_EQ(0, list[0]->getRetrieval());
  EXPECT_EQ(2, list[1]->getRetrieval());
  EXPECT_EQ("`m`", list[1]->getMark());
  EXPECT_EQ(list[1], optional.getAnyGapBlock()->getObjectBlockBase());
  // The list holds plain pointers whose objects are left to the caller, so the test frees them.
  // That comes last because the comparison above still needs list[1] alive.
  for (ObjectBlockBase* b : list) delete b;
}

TEST(GapBlock, AggregatePassTexts) {
  GapBlock bare(0, nullptr, nullptr);
  AggregateQueryMap texts;
  // The text starts out filled to show that makeInnermostFirstQuery replaces it: appending would
  // give "beforegap,".
  std::string out = "before";
  bare.makeInnermostFirstQuery(texts, out, nullptr);
  EXPECT_EQ("gap,", out);
  bool can = true;
  bare.canUseInnermostFirst(can);
  EXPECT_TRUE(can);

  GapBlock around(0, nullptr, innerWord());
  // The flag is still true from the bare gap, so the false below can only come from this call.
  // Inner blocks are what rule the strategy out.
  around.canUseInnermostFirst(can);
  EXPECT_FALSE(can);
  around.makeAggregateQuery(texts, "clause,;", nullptr);
  ASSERT_EQ(1u, texts.size());
  // Position 0 means that the key begins with the caller's prefix, then the gap, then the inner
  // block. What follows "word," is left open.
  EXPECT_EQ(0u, texts.begin()->first.find("clause,;gap,;word,")) << texts.begin()->first;

  mqltest::EnvOnFreshDatabase fixture;
  FastSetOfMonads accumulated;
  // The fourth argument selects the strategy: 0 runs, 1 is refused by a gap block with its own
  // message, and 2 is no known strategy.
  EXPECT_TRUE(around.aggregateQuery(fixture.env(), &accumulated, SetOfMonads(), 0, 1, texts));
  EXPECT_EQ(
      "We should not get here, since we don't know how to d Innermost First strategy with this "
      "Gap Block",
      textThrownBy([&] { around.aggregateQuery(fixture.env(), &accumulated, SetOfMonads(), 1, 1, texts); }));
  EXPECT_EQ("Unknown aggregate query strategy", textThrownBy([&] {
              around.aggregateQuery(fixture.env(), &accumulated, SetOfMonads(), 2, 1, texts);
            }));
}

TEST(PowerBlock, WeedAndStartMonads) {
  mqltest::EnvOnFreshDatabase fixture;
  struct Case {
    Power* power;
    bool is_first;
    bool is_last;
    std::string errors;
  } cases[] = {
      {new Power(5), false, false, ""},
      {new Power(5), true, false, "Error: The power block cannot appear at the beginning or end.\n"},
      {new Power(5, 2), false, false,
       "Error: Something wrong with a restrictor on a power block (\"..\").\nIf the restrictor "
       "is \"< integer\", the integer must not be 0.\nIf the restrictor is \"between X and Y\", "
       "then X must be less than or\nequal to Y.\n"},
  };
  // An empty error text doubles as the expectation of success, so the table needs no separate
  // flag. Power(5, 2) fails because its lower bound 5 exceeds 2.
  for (const Case& c : cases) {
    Block power(c.power);
    bool bResult = true;
    power.weed(fixture.env(), bResult, c.is_first, c.is_last, -1);
    EXPECT_EQ(c.errors.empty(), bResult);
    EXPECT_EQ(c.errors, fixture.takeErrors());
  }
  Block power(new Power(3));
  // A power block has no start monads of its own, so getSMI throws before there is anything to
  // delete. The delete only matters if an iterator does come back, which would otherwise leak.
  EXPECT_EQ("We should have handled Block::m_power_block higher up in the hierarchy!",
            textThrownBy([&] { delete power.getSMI(fixture.env(), SetOfMonads(), SetOfMonads(), 1); }));
}
