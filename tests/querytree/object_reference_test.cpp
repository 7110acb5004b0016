// Object reference usages in parsed queries: where the referenced value is
// read, what the referenced blocks must carry, and the checks' messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "inst_object.h"
#include "mql_feature_comparison.h"
#include "mql_feature_list_member.h"
#include "mql_matched_object.h"
#include "mql_object.h"
#include "mql_object_reference_usage.h"
#include "mql_value.h"
#include "object_fixture.h"
#include "query_fixture.h"

namespace querytest {
namespace {

// Parses small SELECT queries, runs their check steps up to "type", and then looks in the finished
// tree at how a comparison reaches the value named by an object reference. The helpers walk from
// the statement to a block, then to one of its comparisons and that comparison's usage, so tests
// call parse and runTo first. A reference to the block itself or an enclosing one is answered from
// that block's object record; one to an earlier element needs a binding handed to compare. The
// last test checks at which step bad references are refused, and with what text.
class ObjectReferences : public QueryFixture {
 protected:
  // Follows only the first alternative of an OR, and expects a block string at the top: for an
  // unordered group getBlockString() is null.
  BlockString2* top() {
    return statement()->getTopograph()->getBlocks()->getBlockString()->getAlternative();
  }
  // The last element of the top sequence (the type step may have put
  // implicit optional gaps between the elements).
  BlockString2* last() {
    BlockString2* p = top();
    while (p->getRest() != nullptr) p = p->getRest();
    return p;
  }
  // Looks at the first element of the given sequence only, so objectBlock(last()) yields the final
  // block. The element must be a plain object block; a bracketed block string has no getBlock().
  static ObjectBlock* objectBlock(BlockString2* sequence) {
    return sequence->getFirst()->getBlockString0()->getBlock()->getObjectBlock();
  }
  // The n-th comparison (from 0) of a constraint tree of ANDed comparisons.
  static FeatureComparison* comparison(ObjectBlock* b, int n = 0) {
    std::vector<FeatureComparison*> all;
    // The prefix chain starts at the term written last, so inserting at the front restores the
    // written order: for "pos = .. AND lemma = .. AND pos <> .." index 1 is the lemma comparison.
    for (FTerm* t = b->getFeatureConstraints()->getTerm(); t != nullptr; t = t->getPrefix()) {
      all.insert(all.begin(), t->getFactor()->getComparison());
    }
    // n is not range-checked; it must be below the number of ANDed comparisons.
    return all[static_cast<std::size_t>(n)];
  }
  static ObjectReferenceUsage* usage(ObjectBlock* b, int n = 0) {
    return comparison(b, n)->getValue()->getObjectReferenceUsage();
  }
};

// A row whose values are the given integers.
std::unique_ptr<InstObject> row(int id_d, std::vector<int> values) {
  OvexValue* array = new OvexValue[values.size()];
  // Index i here is the retrieval position a usage reads, so values must follow the order of the
  // block's retrieval features.
  for (std::size_t i = 0; i < values.size(); ++i) {
    array[i] = OvexValue(kEVInteger, static_cast<int64_t>(values[i]));
  }
  return std::unique_ptr<InstObject>(new InstObject(
      id_d, new SetOfMonads(dbtest::som(" { 1 } ")), array, static_cast<int>(values.size()), true));
}

TEST_F(ObjectReferences, TheOwnBlockReadsTheCandidateItself) {
  ASSERT_TRUE(parse("[word AS w pos = w.pos]"));
  ASSERT_EQ("passed", runTo("type")) << errors();
  ObjectBlock* w = objectBlock(top());
  ObjectReferenceUsage* u = usage(w);
  EXPECT_TRUE(u->isOwnOrEnclosing());
  // Nothing has to be bound for a reference to the block itself, so it is not listed, unlike the
  // three usages of an earlier element further down.
  EXPECT_TRUE(w->getFeatureConstraints()->getUsages().empty());
  EXPECT_EQ((std::vector<std::string>{"pos"}), w->getObject()->getHumanReadableFeatureNames());
  // The matcher puts the candidate's values into the block's record.
  std::unique_ptr<InstObject> candidate = row(1, {5});
  // evaluate gets no binding, so the right-hand pos comes from the record filled here and must be
  // set first; the comparison is then 5 = 5.
  w->getObject()->setValuesFromInstObject(*candidate);
  EXPECT_TRUE(w->getFeatureConstraints()->evaluate(*candidate));
}

TEST_F(ObjectReferences, AnEnclosingBlockIsReadFromItsRecord) {
  ASSERT_TRUE(parse("[phrase AS p [word pos = p.function]]"));
  ASSERT_EQ("passed", runTo("type")) << errors();
  ObjectBlock* p = objectBlock(top());
  ObjectBlock* w = objectBlock(p->getInnerBlocks()->getBlockString()->getAlternative());
  ObjectReferenceUsage* u = usage(w);
  EXPECT_TRUE(u->isOwnOrEnclosing());
  EXPECT_EQ(p, u->getDeclaringBlock());
  // The query has no GET on the phrase: the reference alone makes function a retrieval feature, at
  // position 0.
  ASSERT_EQ(1, p->getNoOfFeatureRetrievalFeatures());
  EXPECT_EQ("function", p->getFeatureRetrievalFeature(0)->getHumanReadableFeatureName());
  std::unique_ptr<InstObject> phrase = row(10, {7});
  p->getObject()->setValuesFromInstObject(*phrase);
  // The first argument stands for the word's own pos. The null binding is enough because the 7 is
  // read from p's record.
  EXPECT_TRUE(comparison(w)->compare(OvexValue(kEVInteger, int64_t(7)), nullptr));
  EXPECT_FALSE(comparison(w)->compare(OvexValue(kEVInteger, int64_t(8)), nullptr));
}

TEST_F(ObjectReferences, AnEarlierElementIsReadFromTheBinding) {
  ASSERT_TRUE(parse("[word AS w] [word pos = w.pos AND lemma = w.lemma AND pos <> w.pos]"));
  ASSERT_EQ("passed", runTo("type")) << errors();
  ObjectBlock* w = objectBlock(top());
  ObjectBlock* second = objectBlock(last());
  FFeatures* constraints = second->getFeatureConstraints();
  // Usages are counted per comparison, while the block string and the block they refer to are each
  // listed once.
  EXPECT_EQ(3u, constraints->getUsages().size());
  ASSERT_EQ(1u, constraints->getListedBlockStrings().size());
  EXPECT_EQ(top(), constraints->getListedBlockStrings().front());
  EXPECT_EQ((std::vector<int>{w->getNodeNumber()}), constraints->getReferencedBlocks());
  EXPECT_TRUE(constraints->isReferenced(w->getNodeNumber()));
  EXPECT_FALSE(constraints->isReferenced(second->getNodeNumber()));
  // Every usage of w binds to the same place; pos is retrieved once.
  for (int n = 0; n < 3; ++n) EXPECT_EQ(0, usage(second, n)->getBindingPosition());
  ASSERT_EQ(2, w->getNoOfFeatureRetrievalFeatures());
  // Positions follow first use: pos takes 0, lemma takes 1, and the third comparison finds pos
  // already present and reuses 0.
  EXPECT_EQ(0, usage(second, 0)->getRetrievalPosition());
  EXPECT_EQ(1, usage(second, 1)->getRetrievalPosition());
  EXPECT_EQ(0, usage(second, 2)->getRetrievalPosition());

  // One value suffices because only comparison 0 is run, which reads retrieval position 0; the
  // lemma comparison would need a value at position 1.
  std::unique_ptr<InstObject> matched = row(1, {4});
  MatchedObject entry(matched.get(), w);
  // w's entry stands at index 0, the binding position checked above. The row stays owned by
  // matched, which outlives the entry.
  const ObjectReferenceBinding binding = {&entry};
  EXPECT_TRUE(comparison(second, 0)->compare(OvexValue(kEVInteger, int64_t(4)), &binding));
  EXPECT_FALSE(comparison(second, 0)->compare(OvexValue(kEVInteger, int64_t(3)), &binding));
}

TEST_F(ObjectReferences, ABlockInsideAnEarlierElementListsOnlyTheOuterSequence) {
  ASSERT_TRUE(parse("[phrase [word AS w]] [word pos = w.pos]"));
  ASSERT_EQ("passed", runTo("type")) << errors();
  // last() walks the outer sequence, so this is the word after the phrase, not a sibling of w.
  FFeatures* constraints = objectBlock(last())->getFeatureConstraints();
  ASSERT_EQ(1u, constraints->getListedBlockStrings().size());
  EXPECT_EQ(top(), constraints->getListedBlockStrings().front());
}

TEST_F(ObjectReferences, CheckMessages) {
  // The fixture's types have no list feature, which the IN and HAS cases need. The type must exist
  // before the symbol step looks it up.
  fixture.createType("token",
                     {FeatureInfo("tags", "", FEATURE_TYPE_LIST_OF_INTEGER, ""),
                      FeatureInfo("text", "", FEATURE_TYPE_STRING, ""),
                      FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { 1 } "),
                      FeatureInfo("rank", "", FEATURE_TYPE_INTEGER, "0")});
  struct Case {
    const char* query;
    // The first step that does not pass, in the order weed, symbol, type. The '~' case therefore
    // stops at weed, although both sides are strings.
    const char* stage;
    // The whole error text, compared exactly; one refusal can add a specific message followed by
    // the general one about different types.
    std::string errors;
  } cases[] = {
      {"[word pos = v.pos]", "symbol",
       "The object reference has not been declared in the object reference usage 'v.pos'.\n"},
      {"[word AS w] [word pos = w.nosuch]", "symbol",
       "The feature does not exist on the object type of the object reference\nin the object "
       "reference usage 'w.nosuch'.\n"},
      {"[word AS w] [word pos = w.first_monad(monads)]", "passed", ""},
      {"[word AS w] [word pos = w.lemma]", "type",
       "The feature pos is being compared with an object reference usage whose feature is of a "
       "different type.\n"},
      {"[word AS w] [word span = w.pos]", "type",
       "The set-of-monads feature span is being compared with\nan object reference whose type "
       "is INTEGER.\nCannot compare a set of monads with an integer.\nThe feature span is being "
       "compared with an object reference usage whose feature is of a different type.\n"},
      {"[word AS w] [word span <> w.span]", "type",
       "The feature span is being compared with an object reference usage. Both are sets of "
       "monads, so you must use = as the comparison operator.\nThe feature span is being "
       "compared with an object reference usage whose feature is of a different type.\n"},
      {"[word AS w] [word pos IN w.pos]", "type",
       "The feature pos is being compared\nusing IN and an object reference usage.\nThe object "
       "reference usage is not a list.\nThe IN operator is only for comparing atomic values "
       "with lists.\n"},
      {"[token AS t] [token rank IN t.tags]", "passed", ""},
      {"[token AS t] [token tags HAS t.rank]", "passed", ""},
      // Membership of a string or a set of monads in a list cannot be
      // computed: refused here.
      {"[token AS t] [token text IN t.tags]", "type",
       "The feature text is being compared\nusing IN and an object reference usage. The "
       "feature is a string, but\nthe object reference usage is a list of numbers.\n"},
      {"[token AS t] [token span IN t.tags]", "type",
       "The set-of-monads feature span is being compared\nusing IN and an object reference "
       "usage.\nCannot compare a set of monads with a list of integer.\n"},
      {"[word AS w] [word lemma ~ w.lemma]", "weed",
       "The '~' and '!~' tilde operators (regular expression matching) can only be used with "
       "strings on the right-hand side.\n"},
  };
  for (const Case& c : cases) {
    // A failed parse ends the test, since runTo needs a statement; a wrong stage or text lets the
    // remaining cases run. parse also clears earlier errors, which keeps the cases independent.
    ASSERT_TRUE(parse(c.query)) << c.query;
    EXPECT_EQ(c.stage, runTo("type")) << c.query;
    EXPECT_EQ(c.errors, errors()) << c.query;
  }
}

}  // namespace
}  // namespace querytest
