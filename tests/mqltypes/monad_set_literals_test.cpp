// Monad-set literals, their checks, ByMonads and MONAD SET CALCULATION
// chains: the sets they build must be the engine's SetOfMonads of the same
// monads, and the checks' texts must name the offending element.
#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mql_env_fixture.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_monad_sets.h"
#include "object_fixture.h"
#include "text_thrown_by.h"

namespace {

typedef std::vector<std::pair<int, int>> Written;  // elements in the order written

// The literal as the parser builds it: newest first, the head owning the rest.
MQLMonadSetElement* literal(const Written& written) {
  MQLMonadSetElement* head = nullptr;
  // Every new element points to the one before it, so { 5-4, 7-6 } becomes 7-6 -> 5-4. Checks that
  // walk from the head therefore meet the element written last first.
  for (const auto& e : written) head = new MQLMonadSetElement(e.first, e.second, head, false);
  // Only the head is told to own the rest, after the loop is done. No elements leave the head
  // null, hence the test.
  if (head != nullptr) head->setOwnsRest(true);
  return head;
}

SetOfMonads setOf(const Written& ranges) {
  SetOfMonads som;
  for (const auto& r : ranges) som.add(r.first, r.second);
  return som;
}

// The fixed part of each text is kept here; the cases add the line naming the offending element.
const char* const kPositive =
    "All monads in a monad set must be positive (i.e., greater than or equal to 1).\n";
const char* const kMonotonic =
    "Range in monad set must be monotonic (i.e., in 'A - B',\n"
    "B must be greater than or equal to A).\n";

// A case has either an error text or a resulting set. The test derives the expected flag from
// whether the text is empty, so there is no separate field for it.
struct LiteralCase {
  const char* written_as;
  Written elements;
  std::string errors;  // empty: the literal passes
  Written set;         // what it builds when it passes
};

class MonadSetLiterals : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(MonadSetLiterals, WeedAndBuildAsTheEngineSet) {
  const LiteralCase& c = GetParam();
  MQLExecEnv env(nullptr, nullptr);
  ByMonads holder(literal(c.elements));
  bool bResult = true;
  holder.weed(&env, bResult);
  EXPECT_EQ(env.m_pError->get(), c.errors) << c.written_as;
  EXPECT_EQ(bResult, c.errors.empty()) << c.written_as;
  // A refused literal is not built; the set is compared only for literals that passed.
  if (!bResult) return;
  ASSERT_TRUE(holder.monads(&env, bResult));
  EXPECT_TRUE(bResult);
  EXPECT_EQ(holder.getMonads(), setOf(c.set)) << c.written_as << " built "
                                              << holder.getMonads().toString();
}

// In { 0-2, 5-4 } the head is 5-4, yet 0-2 is reported, so the positive check covers the whole
// literal before any order is checked. With two elements failing the same check, as in { 5-4, 7-6
// }, the head is named. The passing cases cover overlap, where 3, 1-2 and 2-5 merge to 1-5, and
// adjacency, where 5-6 and 7 merge to 5-7.
const LiteralCase kLiteralCases[] = {
    {"{ 0 }", {{0, 0}}, std::string(kPositive) + "The offending mse was 0-0.\n", {}},
    {"{ 1-3, 0-2 }", {{1, 3}, {0, 2}}, std::string(kPositive) + "The offending mse was 0-2.\n", {}},
    {"{ 0-2, 5-4 }: positive only", {{0, 2}, {5, 4}},
     std::string(kPositive) + "The offending mse was 0-2.\n", {}},
    {"{ -7-3 } (a wrapped integer)", {{-7, 3}},
     std::string(kPositive) + "The offending mse was -7-3.\n", {}},
    {"{ 5-4, 7-6 }: the element written last", {{5, 4}, {7, 6}},
     std::string(kMonotonic) + "The offending mse was 7-6.\n", {}},
    {"{ 10- }", {{10, MAX_MONAD}}, "", {{10, MAX_MONAD}}},
    {"{ 3, 1-2, 2-5 }", {{3, 3}, {1, 2}, {2, 5}}, "", {{1, 5}}},
    {"{ 9, 1, 5-6, 7 }", {{9, 9}, {1, 1}, {5, 6}, {7, 7}}, "", {{1, 1}, {5, 7}, {9, 9}}},
    {"{ 4-4 }", {{4, 4}}, "", {{4, 4}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MonadSetLiterals, ::testing::ValuesIn(kLiteralCases));

TEST(MonadSetElementChecks, WithoutThePositiveCheckOnlyTheOrderIsChecked) {
  MQLExecEnv env(nullptr, nullptr);
  // The static weed takes a bare pointer and leaves the chain with the caller, so the test owns
  // the head and, through it, the rest.
  std::unique_ptr<MQLMonadSetElement> chain(literal({{0, 2}, {5, 4}}));
  bool bResult = true;
  // With the third argument false, 0-2 is accepted because 2 is not below 0, and only 5-4 is left
  // to report.
  MQLMonadSetElement::weed(chain.get(), &env, false, bResult);
  EXPECT_FALSE(bResult);
  EXPECT_EQ(env.m_pError->get(), std::string(kMonotonic) + "The offending mse was 5-4.\n");
}

TEST(MonadSetElementChecks, WeedMonotonicOfTheHolderRunsOnlyAfterAPass) {
  MQLExecEnv env(nullptr, nullptr);
  ByMonads holder(literal({{5, 4}}));
  // A flag that is already false makes weedMonotonic leave the literal unchecked, so an earlier
  // error is not followed by a second text. The same call with true then finds 5-4.
  bool bResult = false;
  holder.weedMonotonic(&env, bResult);
  EXPECT_EQ(env.m_pError->get(), "");
  bResult = true;
  holder.weedMonotonic(&env, bResult);
  EXPECT_FALSE(bResult);
}

TEST(MonadSetElementChecks, AHolderWithoutLiteralPassesAndBuildsNothing) {
  MQLExecEnv env(nullptr, nullptr);
  ByMonads holder(nullptr);
  bool bResult = true;
  holder.weed(&env, bResult);
  EXPECT_TRUE(bResult);
  EXPECT_TRUE(holder.monads(&env, bResult));
  EXPECT_TRUE(holder.getMonads().isEmpty());
}

TEST(MonadSetElementChecks, AMillionElementLiteralIsCheckedBuiltAndFreedWithoutRecursion) {
  MQLExecEnv env(nullptr, nullptr);
  Written written;
  // The elements are 2, 4, 6 and so on up to 2000000. No two are adjacent, so none merge and the
  // number of ranges must equal the number of elements.
  for (int m = 1; m <= 1000000; ++m) written.push_back({2 * m, 2 * m});
  // A check, build or destructor that called itself for each element would need a million nested
  // calls here and exhaust the stack.
  ByMonads holder(literal(written));
  bool bResult = true;
  holder.weed(&env, bResult);
  ASSERT_TRUE(bResult);
  holder.monads(&env, bResult);
  EXPECT_EQ(holder.getMonads().getNoOfRanges(), 1000000);
}

// ---- Calculations -----------------------------------------------------------

struct Step {
  eSetOperation op;  // kSONone for the first literal
  Written literal;
};

// The chain is linked like a literal, with the last step at the head and the first literal at the
// tail, while evaluation runs in written order. Each operator is stored with the literal to its
// right.
MonadSetChainElement* chainOf(const std::vector<Step>& steps) {
  MonadSetChainElement* head = nullptr;
  for (const Step& s : steps) head = new MonadSetChainElement(literal(s.literal), s.op, head);
  return head;
}

// The same calculation done with the engine's set operations, left to right.
SetOfMonads withEngineSets(const std::vector<Step>& steps) {
  SetOfMonads result = setOf(steps.front().literal);
  // The first literal is the starting value, so its operator is not looked at.
  for (size_t i = 1; i < steps.size(); ++i) {
    const SetOfMonads operand = setOf(steps[i].literal);
    if (steps[i].op == kSOUnion) result.unionWith(operand);
    if (steps[i].op == kSOIntersect) result = SetOfMonads::intersect(result, operand);
    if (steps[i].op == kSODifference) result.difference(operand);
  }
  return result;
}

struct CalculationCase {
  const char* written_as;
  std::vector<Step> steps;
  std::string expected;  // SetOfMonads::toString of the result
};

class MonadSetCalculations : public ::testing::TestWithParam<CalculationCase> {};

// The result is checked twice: against a text worked out by hand, and against the engine's own
// operations. A mistake common to the chain and the engine would still fail the first comparison.
TEST_P(MonadSetCalculations, EvaluateLeftToRightLikeTheEngineSets) {
  const CalculationCase& c = GetParam();
  MQLExecEnv env(nullptr, nullptr);
  std::unique_ptr<MonadSetChainElement> chain(chainOf(c.steps));
  bool bResult = true;
  chain->weed(&env, bResult);
  ASSERT_TRUE(bResult) << env.m_pError->get();
  SetOfMonads result;
  // The result is passed in as an empty set and filled by exec.
  chain->exec(result);
  EXPECT_EQ(result.toString(), c.expected) << c.written_as;
  EXPECT_EQ(result, withEngineSets(c.steps)) << c.written_as;
}

// In the first case 1-10 less 3-4 leaves 1-2 and 5-10, and adding 4 gives 1-2, 4-10. In the third,
// 1-5 with 10-15 cut to 4-11 gives 4-5, 10-11; if INTERSECT bound tighter, the result would be
// 1-5, 10-11. In the last, the sets are 3-4, 8-9, then 3, 8-9, then 3, 5, 8-9.
const CalculationCase kCalculationCases[] = {
    {"{ 1-10 } DIFFERENCE { 3-4 } UNION { 4 }",
     {{kSONone, {{1, 10}}}, {kSODifference, {{3, 4}}}, {kSOUnion, {{4, 4}}}},
     " { 1-2, 4-10 } "},
    {"{ 1-3 } INTERSECT { 5-6 }", {{kSONone, {{1, 3}}}, {kSOIntersect, {{5, 6}}}}, " {  } "},
    {"{ 1-5 } UNION { 10-15 } INTERSECT { 4-11 }: no precedence",
     {{kSONone, {{1, 5}}}, {kSOUnion, {{10, 15}}}, {kSOIntersect, {{4, 11}}}},
     " { 4-5, 10-11 } "},
    {"{ 7, 1-3 }", {{kSONone, {{7, 7}, {1, 3}}}}, " { 1-3, 7 } "},
    {"{ 2-4 } DIFFERENCE { 1-9 } UNION { 20- }",
     {{kSONone, {{2, 4}}}, {kSODifference, {{1, 9}}}, {kSOUnion, {{20, MAX_MONAD}}}},
     " { 20-2100000000 } "},
    {"{ 1-4, 8-12 } INTERSECT { 3-9 } DIFFERENCE { 4 } UNION { 5 }",
     {{kSONone, {{1, 4}, {8, 12}}},
      {kSOIntersect, {{3, 9}}},
      {kSODifference, {{4, 4}}},
      {kSOUnion, {{5, 5}}}},
     " { 3, 5, 8-9 } "},
};

INSTANTIATE_TEST_SUITE_P(Cases, MonadSetCalculations, ::testing::ValuesIn(kCalculationCases));

// Random calculations over monads 1..64 against a plain bit model.
TEST(MonadSetCalculationsModel, RandomChainsAgreeWithABitModel) {
  // The seed is fixed, so a round number in a failure message leads back to the same calculation
  // on the same standard library.
  std::mt19937 rng(20261214);
  std::uniform_int_distribution<int> monad(1, 64), count(1, 4), ops(0, 2), len(1, 6);
  for (int round = 0; round < 500; ++round) {
    std::vector<Step> steps(len(rng));
    // There are 65 bits so that monad 64 can be used as an index directly; bit 0 stays unset.
    std::bitset<65> model;
    for (size_t i = 0; i < steps.size(); ++i) {
      // The drawn numbers 0 to 2 are cast, so the test relies on union, intersection and
      // difference having those values. The model below compares by name and does not care which
      // is which. Changing the enum's values would need a change here.
      steps[i].op = i == 0 ? kSONone : static_cast<eSetOperation>(ops(rng));
      std::bitset<65> bits;
      for (int k = count(rng); k > 0; --k) {
        int a = monad(rng), b = monad(rng);
        // The chain is executed without weed in this test, so the ends are put in order here to
        // keep every literal valid.
        if (b < a) std::swap(a, b);
        steps[i].literal.push_back({a, b});
        for (int m = a; m <= b; ++m) bits.set(m);
      }
      // The model starts empty, so OR-ing the first literal in just copies it. For later steps
      // exactly one of the three lines applies.
      if (i == 0 || steps[i].op == kSOUnion) model |= bits;
      if (i > 0 && steps[i].op == kSOIntersect) model &= bits;
      if (i > 0 && steps[i].op == kSODifference) model &= ~bits;
    }
    std::unique_ptr<MonadSetChainElement> chain(chainOf(steps));
    SetOfMonads result;
    chain->exec(result);
    SetOfMonads expected;
    for (int m = 1; m <= 64; ++m) {
      if (model.test(m)) expected.add(m);
    }
    ASSERT_EQ(result, expected) << "round " << round << ": " << result.toString();
  }
}

// The chain's head holds 5-4, so a walk from the head would meet that literal first. The expected
// text names 0-0, the earlier one as written; inside a single literal it is the other way round.
TEST(MonadSetCalculationChecks, TheFirstFaultyLiteralInWrittenOrderIsTheOneReported) {
  MQLExecEnv env(nullptr, nullptr);
  std::unique_ptr<MonadSetChainElement> chain(
      chainOf({{kSONone, {{1, 2}}}, {kSOUnion, {{0, 0}}}, {kSOUnion, {{5, 4}}}}));
  bool bResult = true;
  chain->weed(&env, bResult);
  EXPECT_FALSE(bResult);
  EXPECT_EQ(env.m_pError->get(), std::string(kPositive) + "The offending mse was 0-0.\n");
}

TEST(MonadSetCalculationChecks, MisbuiltChainsThrow) {
  MQLExecEnv env(nullptr, nullptr);
  SetOfMonads result;
  // The operator kSONone is right for the first literal only; on a later one exec throws instead
  // of guessing an operation.
  std::unique_ptr<MonadSetChainElement> none(
      chainOf({{kSONone, {{1, 2}}}, {kSONone, {{3, 3}}}}));
  EXPECT_EQ(textThrownBy([&] { none->exec(result); }), "kSONone found");
  // The value kSOReplace belongs to the same enum but is none of the three operations a chain can
  // hold.
  std::unique_ptr<MonadSetChainElement> replace(
      chainOf({{kSONone, {{1, 2}}}, {kSOReplace, {{3, 3}}}}));
  EXPECT_EQ(textThrownBy([&] { replace->exec(result); }), "Unknown operator");
  MonadSetChainElement empty(nullptr, kSONone, nullptr);
  bool bResult = true;
  EXPECT_EQ(textThrownBy([&] { empty.weed(&env, bResult); }), "m_set was 0");
}

// ---- Objects having monads in the held set ------------------------------------

TEST(ByMonadsObjects, FindsTheId_dsOfObjectsSharingAMonadInAscendingOrder) {
  mqltest::EnvOnFreshDatabase fixture;
  const int word = fixture.createType("Word", {}, kWithMultipleRangeObjects);
  // The held set will be 2, 9-12. Object 11 shares monad 2 and object 12 shares monad 9, through
  // its second range only; 5-6 and 20 lie outside.
  const std::pair<int, const char*> objects[] = {
      {11, " { 1-2 } "}, {12, " { 3, 9 } "}, {13, " { 5-6 } "}, {14, " { 20 } "}};
  for (const auto& o : objects) {
    ASSERT_TRUE(fixture.db().createObject(o.first, "Word", word, dbtest::som(o.second),
                                          kWithMultipleRangeObjects, {}))
        << fixture.db().errorMessage();
  }
  ByMonads holder(literal({{9, 12}, {2, 2}}));
  bool bResult = true;
  // The held set is empty until monads has built it from the literal, so this call must come
  // before the object lookup.
  holder.monads(fixture.env(), bResult);
  ID_DList id_ds;
  ASSERT_TRUE(holder.getObjectsHavingMonadsIn(fixture.env(), "Word", kWithMultipleRangeObjects,
                                              id_ds));
  EXPECT_EQ(std::vector<int>(id_ds.begin(), id_ds.end()), (std::vector<int>{11, 12}));
}

TEST(ByMonadsObjects, AMissingObjectTypeIsADatabaseFailure) {
  mqltest::EnvOnFreshDatabase fixture;
  ByMonads holder(literal({{1, 5}}));
  bool bResult = true;
  holder.monads(fixture.env(), bResult);
  ID_DList id_ds;
  EXPECT_FALSE(holder.getObjectsHavingMonadsIn(fixture.env(), "Nowhere", kWithSingleRangeObjects,
                                               id_ds));
  // The type was given as "Nowhere"; the failing table name is expected in lower case.
  EXPECT_NE(fixture.db().errorMessage().find("nowhere_objects"), std::string::npos);
}

}  // namespace
