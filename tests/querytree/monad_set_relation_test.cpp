// Monad set relation clauses, RANGE clauses and the start-monad iterators.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../mqltypes/mql_env_fixture.h"
#include "inst.h"
#include "inst_object.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_start_monad_iterators.h"
#include "mql_using_range.h"
#include "object_fixture.h"
#include "text_thrown_by.h"

using dbtest::som;

namespace {

// Uses the iterator up: draining it a second time gives an empty vector.
std::vector<monad_m> drain(StartMonadIterator& it) {
  std::vector<monad_m> monads;
  while (it.hasNext()) monads.push_back(it.next());
  return monads;
}

}  // namespace

// The rows separate the operations on the same sets. Object 9-12 starts in 5-9 because monad 9
// lies there, yet it is not part of it because 10-12 lie outside. Object 2-5 overlaps 5-9 through
// the single monad 5, while 1-4 stops one short.
TEST(MonadSetRelationClause, OperationTable) {
  struct Case {
    int op;
    int uos;
    const char* object;
    const char* context;
    bool holds;
  } cases[] = {
      {kMSROPartOf, kMSRSubstrate, " { 3-5 } ", " { 1-10 } ", true},
      {kMSROPartOf, kMSRSubstrate, " { 3-5 } ", " { 1-4 } ", false},
      {kMSROPartOf, kMSRUniverse, " { 3-5 } ", " { 1-10 } ", true},
      {kMSROStartsIn, kMSRSubstrate, " { 9-12 } ", " { 5-9 } ", true},
      {kMSROPartOf, kMSRSubstrate, " { 9-12 } ", " { 5-9 } ", false},
      {kMSROOverlap, kMSRSubstrate, " { 2-5 } ", " { 5-9 } ", true},
      {kMSROOverlap, kMSRSubstrate, " { 1-4 } ", " { 5-9 } ", false},
  };
  for (const Case& c : cases) {
    MonadSetRelationClause clause(c.op, "monads", c.uos);
    // The context is passed as the one the clause names; the other is empty.
    const SetOfMonads context = som(c.context);
    const SetOfMonads U = c.uos == kMSRUniverse ? context : SetOfMonads();
    const SetOfMonads Su = c.uos == kMSRSubstrate ? context : SetOfMonads();
    // The arguments run object, U, Su. Were the clause to consult the unnamed set, the rows that
    // hold would fail, since nothing overlaps, starts in or lies within an empty set.
    EXPECT_EQ(c.holds, clause.operation(som(c.object), U, Su))
        << clause.toShortString() << " of" << c.object << "in" << c.context;
  }
}

// An object of one range is tested by its two ends; every operation answers
// as it does for the set holding that range.
TEST(MonadSetRelationClause, RangeFormAnswersAsTheSetForm) {
  // One context with gaps, one unbroken and one empty, so that the ranges below meet edges, gaps
  // and the case with nothing to match.
  const SetOfMonads contexts[] = {som(" { 1-3, 7-9, 12 } "), som(" { 4-20 } "), SetOfMonads()};
  // 3-7 is the telling range for the first context: both its ends are members, but 4-6 is a gap,
  // so it is not part of the set. 0-1 and 20-21 each reach one monad beyond a context's edge.
  const monad_m ranges[][2] = {{1, 3}, {2, 3}, {3, 7}, {4, 6}, {7, 9}, {8, 8}, {9, 12},
                               {12, 12}, {13, 15}, {0, 1}, {4, 20}, {20, 21}};
  for (int op : {kMSROPartOf, kMSROOverlap, kMSROStartsIn}) {
    for (int uos : {kMSRSubstrate, kMSRUniverse}) {
      MonadSetRelationClause clause(op, "monads", uos);
      for (const SetOfMonads& context : contexts) {
        // The unnamed set is filled here, unlike in the table above, so a form that read the wrong
        // one would get a plausible answer instead of an obvious one.
        const SetOfMonads other = som(" { 2-5 } ");
        const SetOfMonads& U = uos == kMSRUniverse ? context : other;
        const SetOfMonads& Su = uos == kMSRSubstrate ? context : other;
        for (const auto& r : ranges) {
          SetOfMonads object;
          object.add(r[0], r[1]);
          // No expected value is written down: the set form serves as the reference, and its own
          // answers are pinned by the operation table.
          EXPECT_EQ(clause.operation(object, U, Su), clause.operation(r[0], r[1], U, Su))
              << clause.toShortString() << " of " << r[0] << "-" << r[1] << " in"
              << context.toString();
        }
      }
    }
  }
  EXPECT_EQ("Unknown operation in MonadSetRelationClause::operation()",
            textThrownBy([] {
              const SetOfMonads s = som(" { 1 } ");
              // The range overload must refuse an unknown operation with the same message as the
              // set overload, which is checked in the next test.
              MonadSetRelationClause(5, "monads", 0).operation(1, 1, s, s);
            }));
}

TEST(MonadSetRelationClause, ShortTextsAndBadCodes) {
  // Names are lower-cased when the clause is made, from a literal and from a heap string alike.
  // Later lookups and messages therefore use the lower-case form.
  EXPECT_EQ("PO(monads,Su)", MonadSetRelationClause(0, "Monads", 0).toShortString());
  EXPECT_EQ("OL(span,U)", MonadSetRelationClause(1, new std::string("SPAN"), 1).toShortString());
  EXPECT_EQ("SI(monads,Su)", MonadSetRelationClause(2, "monads", 0).toShortString());
  // The constructor accepts codes outside the known ones. They only raise once the clause is
  // printed or applied, so each use is checked separately.
  EXPECT_EQ("Unknown m_operation",
            textThrownBy([] { MonadSetRelationClause(3, "monads", 0).toShortString(); }));
  EXPECT_EQ("Unknown m_universe_or_substrate",
            textThrownBy([] { MonadSetRelationClause(0, "monads", 2).toShortString(); }));
  const SetOfMonads s = som(" { 1 } ");
  // The code 2 names neither U nor Su, so there is no context to test against. The operation
  // itself is valid here, which keeps this error apart from the next one.
  EXPECT_EQ("Unknown monad set name in MonadSetRelationClause::operation()",
            textThrownBy([&] { MonadSetRelationClause(0, "monads", 2).operation(s, s, s); }));
  EXPECT_EQ("Unknown operation in MonadSetRelationClause::operation()",
            textThrownBy([&] { MonadSetRelationClause(5, "monads", 0).operation(s, s, s); }));
}

TEST(MonadSetRelationClause, NamedFeatureMustExistAndBeASetOfMonads) {
  mqltest::EnvOnFreshDatabase fixture;
  // The type has one feature of the right type and one of the wrong type, so that a missing name
  // and a misfit can be told apart. The id is what symbol needs to look the names up.
  const int id = fixture.createType(
      "phrase", {FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { 1 } "),
                 FeatureInfo("rank", "", FEATURE_TYPE_INTEGER, "0")});
  struct Case {
    const char* name;
    bool symbol_ok;
    bool type_ok;
    std::string errors;
  } cases[] = {
      {"monads", true, true, ""},
      {"Span", true, true, ""},
      {"NoSuch", false, false,
       "The feature nosuch does not exist\non the object type of the object block with a "
       "monad set relation clause.\n"},
      {"rank", true, false,
       "Although the feature rank exists\non the object type of the object block with a monad "
       "set relation clause,\nit is not of the type SET OF MONADS and therefore cannot be used "
       "in the\nmonad set relation clause.\n"},
  };
  for (const Case& c : cases) {
    MonadSetRelationClause clause(kMSROPartOf, c.name, kMSRSubstrate);
    // Starting from false shows that the step itself reports success, as a flag left untouched
    // would fail the rows that should pass.
    bool bResult = false;
    // The return value is separate from the verdict in bResult: for NoSuch the call returns true
    // while bResult becomes false and a message is written.
    ASSERT_TRUE(clause.symbol(fixture.env(), id, bResult));
    EXPECT_EQ(c.symbol_ok, bResult) << c.name;
    // The type step is given no object type id, so it depends on what symbol found before it. It
    // is run only when the name was resolved.
    if (bResult) {
      bResult = false;
      ASSERT_TRUE(clause.type(fixture.env(), bResult));
      EXPECT_EQ(c.type_ok, bResult) << c.name;
    }
    // The environment is shared by all rows, so each row must collect its messages or they would
    // show up in the next row's text.
    EXPECT_EQ(c.errors, fixture.takeErrors()) << c.name;
  }
}

TEST(UsingRange, WeedMessages) {
  mqltest::EnvOnFreshDatabase fixture;
  struct Case {
    int start;
    int end;
    bool ok;
    std::string errors;
  } cases[] = {
      {0, 0, true, ""},
      {2, 7, true, ""},
      {3, 2, false, "The RANGE(3,2) cannot have start > end.\n"},
      {-1, 4, false, "The RANGE(-1,4) cannot use negative numbers.\n"},
      {1, -2, false,
       "The RANGE(1,-2) cannot use negative numbers.\nThe RANGE(1,-2) cannot have start > end.\n"},
  };
  // The two checks are independent. RANGE(1,-2) fails both, the negative number being reported
  // first; RANGE(-1,4) is in order and fails only one. Equal ends, as in RANGE(0,0), are allowed.
  for (const Case& c : cases) {
    bool bResult = true;
    UsingRange(c.start, c.end).weed(fixture.env(), bResult);
    EXPECT_EQ(c.ok, bResult);
    EXPECT_EQ(c.errors, fixture.takeErrors());
  }
}

TEST(StartMonadIterators, MonadSetsAndGaps) {
  // A gap block: every monad in a gap of Su, from Sm on.
  MonadSetStartMonadIterator gaps(som(" { 1-3, 7-9, 12 } "), 1, true);
  // The gaps of 1-3, 7-9, 12 are 4-6 and 10-11. Monads before 1 or after 12 do not count as gaps.
  EXPECT_EQ((std::vector<monad_m>{4, 5, 6, 10, 11}), drain(gaps));
  MonadSetStartMonadIterator later_gaps(som(" { 1-3, 7-9, 12 } "), 6, true);
  // Starting at 6 cuts into the first gap: 4 and 5 are dropped, while 6 itself stays.
  EXPECT_EQ((std::vector<monad_m>{6, 10, 11}), drain(later_gaps));
  // An optional gap block: every monad of U from Sm on.
  MonadSetStartMonadIterator all(som(" { 1-5 } "), 3, false);
  EXPECT_EQ((std::vector<monad_m>{3, 4, 5}), drain(all));
  // An empty set is valid input: the iterator simply has nothing to give, and its hull below is
  // empty too.
  MonadSetStartMonadIterator none(SetOfMonads(), 1, false);
  EXPECT_FALSE(none.hasNext());
  // The set reported is the start-monad set, not what is left of it.
  EXPECT_EQ(som(" { 4-6, 10-11 } "), gaps.getMonadSet());
  // The hull runs from the first start monad to the last, 4 to 11, and so covers 7-9, which are
  // not start monads.
  EXPECT_EQ(som(" { 4-11 } "), gaps.getMonadSetHull());
  EXPECT_TRUE(none.getMonadSetHull().isEmpty());
  EXPECT_EQ("MonadSetStartMonadIterator", all.getClassName());
  EXPECT_EQ("StartMonadIteratorBase", StartMonadIterator(SetOfMonads()).getClassName());
}

namespace {

// A store holding single-range objects (id_d, first, last), frozen or not.
SetOfMonadsWithInst* newStore(const std::vector<std::vector<int>>& objects, bool frozen) {
  // The smart pointer holds the store until it is complete, so an exception while filling it does
  // not leak. Release then hands it to the caller.
  std::unique_ptr<SetOfMonadsWithInst> store(
      new SetOfMonadsWithInst(std::vector<std::string>()));
  Inst* inst = store->getInst();
  for (const std::vector<int>& o : objects) {
    void* cell = inst->getArena()->allocate(sizeof(InstObject));
    // The object is constructed inside arena memory and must not be deleted on its own. Its range
    // is given twice, to the object and to add, and the two must agree. Null and 0 mean that it
    // carries no features.
    inst->add(new (cell) InstObject(o[0], o[1], o[2], nullptr, 0), o[1], o[2]);
  }
  // Freezing comes after the last add. The flag also decides who frees the store once an iterator
  // uses it.
  if (frozen) inst->freeze();
  return store.release();
}

}  // namespace

TEST(StartMonadIterators, DistinctFirstMonadsOfTheStoreWithinTheRange) {
  // Objects 10 and 11 both start at 5, which must be reported once. Object 13 starts at 2, before
  // the range 4-12, and 14 at 20, after it, so 5 and 7 remain.
  std::unique_ptr<SetOfMonadsWithInst> store(
      newStore({{10, 5, 6}, {11, 5, 9}, {12, 7, 7}, {13, 2, 3}, {14, 20, 30}}, true));
  const SetOfMonads B = som(" { 4-12 } ");
  {
    InstStartMonadIterator it(store.get(), B, som(" { 4-12 } "), 1);
    EXPECT_EQ("InstStartMonadIterator", it.getClassName());
    EXPECT_EQ((std::vector<monad_m>{5, 7}), drain(it));
  }
  {
    // The last argument is the lowest start monad wanted: from 6 on, the 5 falls away although it
    // lies in the range.
    InstStartMonadIterator it(store.get(), B, som(" { 4-12 } "), 6);
    EXPECT_EQ((std::vector<monad_m>{7}), drain(it));
  }
  {
    // With an empty range nothing is found, even though the store has objects.
    InstStartMonadIterator it(store.get(), SetOfMonads(), SetOfMonads(), 1);
    EXPECT_FALSE(it.hasNext());
  }
  // The frozen store stays with its owner; an unfrozen one goes with the
  // iterator (ASan tells).
  InstStartMonadIterator own(newStore({{1, 1, 1}}, false), som(" { 1 } "), som(" { 1 } "), 1);
  EXPECT_EQ((std::vector<monad_m>{1}), drain(own));
}
