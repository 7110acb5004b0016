// Feature constraint trees: evaluation order and short circuit, usages under
// NOT and parentheses, and which part of a tree reaches SQL.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "inst_object.h"
#include "mql_ffeatures.h"
#include "mql_object_reference_usage.h"
#include "ovex_ffeatures.h"
#include "object_fixture.h"
#include "word_database.h"

using namespace querytest;

namespace {

FFactor* leaf(FeatureComparison* c) { return new FFactor(c); }
FTerm* term(FeatureComparison* c) { return new FTerm(leaf(c)); }
FFeatures* one(FeatureComparison* c) { return new FFeatures(term(c)); }
FFeatures* orOf(FFeatures* a, FTerm* b) { return new FFeatures(a, b); }
FTerm* andOf(FTerm* a, FFactor* b) { return new FTerm(a, b); }
FFeatures* paren(FFeatures* f) { return new FFeatures(new FTerm(new FFactor(f))); }
FFactor* notOf(FFactor* f) { return new FFactor(f); }

FeatureComparison* usage(const char* ref, const char* feature) {
  return new FeatureComparison(
      str("lemma"), nullptr, kEqual,
      new Value(new ObjectReferenceUsage(str(ref), str(feature), nullptr)));
}

// Checks a tree on word; its SQL restriction, or "none".
std::string restrictionOf(WordDatabase& words, FFeatures& tree) {
  bool bResult = true;
  tree.weed(words.env(), bResult, -1);
  EXPECT_TRUE(bResult) << words.takeErrors();
  bResult = true;
  EXPECT_TRUE(tree.symbol(words.env(), "word", words.wordType(), bResult));
  EXPECT_TRUE(bResult) << words.takeErrors();
  std::unique_ptr<OvexFFeatures> restriction(tree.toRestriction(&words.db(), true));
  return restriction ? restriction->toSQL(&words.db()) : "none";
}

}  // namespace

TEST(FFeatures, OnlyWhatMayBeDroppedIsLeftOutOfSQL) {
  WordDatabase words;
  struct Case {
    FFeatures* tree;
    const char* sql;
  } cases[] = {
      // x = 1 OR y ~ p
      {orOf(one(cmpInt("num", kEqual, 1)), term(cmpStr("surface", kTilde, "p"))), "none"},
      // x = 1 AND y ~ p
      {new FFeatures(andOf(term(cmpInt("num", kEqual, 1)), leaf(cmpStr("surface", kTilde, "p")))),
       "OS.vex_num = 1"},
      // NOT (x = 1 OR y ~ p)
      {new FFeatures(new FTerm(notOf(new FFactor(
           orOf(one(cmpInt("num", kEqual, 1)), term(cmpStr("surface", kTilde, "p"))))))),
       "NOT ((OS.vex_num = 1))"},
      // NOT (x = 1 AND y ~ p)
      {new FFeatures(new FTerm(notOf(new FFactor(new FFeatures(
           andOf(term(cmpInt("num", kEqual, 1)), leaf(cmpStr("surface", kTilde, "p")))))))),
       "none"},
      // y ~ p AND x = 1 AND z IN (2, 3) OR pos = adj
      {orOf(new FFeatures(andOf(andOf(term(cmpStr("surface", kTilde, "p")),
                                      leaf(cmpInt("num", kEqual, 1))),
                                leaf(cmpInts("parent", kIn, {2, 3})))),
            term(cmpEnum("pos", kEqual, "adj"))),
       "OS.vex_num = 1 AND OS.vex_parent IN  (2,3) OR OS.vex_pos = 3"},
  };
  for (Case& c : cases) {
    std::unique_ptr<FFeatures> tree(c.tree);
    EXPECT_EQ(c.sql, restrictionOf(words, *tree));
  }
}

TEST(FFeatures, TheRestrictionIsBuiltOnceAndAnEmptyOneGivesNoPreQuery) {
  WordDatabase words;
  std::unique_ptr<FFeatures> tree(one(cmpInt("num", kEqual, 1)));
  restrictionOf(words, *tree);
  OvexFFeatures* kept = tree->getRestriction(&words.db());
  EXPECT_EQ(kept, tree->getRestriction(&words.db()));
  EXPECT_EQ("OS.vex_num = 1", tree->getPreQueryString(&words.db()));

  std::unique_ptr<FFeatures> usages(one(usage("w", "lemma")));
  EXPECT_EQ(nullptr, usages->getRestriction(&words.db()));
  EXPECT_EQ("", usages->getPreQueryString(&words.db()));
}

TEST(FFeatures, ObjectReferenceUsagesAreFoundUnderNotAndParentheses) {
  std::unique_ptr<FFeatures> plain(one(cmpInt("num", kEqual, 1)));
  EXPECT_FALSE(plain->hasObjectReferenceUsage());
  std::unique_ptr<FFeatures> hidden(orOf(
      one(cmpInt("num", kEqual, 1)),
      new FTerm(notOf(new FFactor(paren(one(usage("w", "lemma"))))))));
  EXPECT_TRUE(hidden->hasObjectReferenceUsage());
}

TEST(FFeatures, EvaluationStopsAsSoonAsTheAnswerIsKnown) {
  WordDatabase words;
  // Value 1 of the row is a string where num expects an integer: reaching
  // the num comparison raises.
  std::unique_ptr<InstObject> row(new InstObject(1, new SetOfMonads(dbtest::som(" { 1 } ")), new OvexValue[2], 2, true));
  row->getFeature(0) = OvexValue(std::string("amo"));
  row->getFeature(1) = OvexValue(std::string("not a number"));
  const std::vector<std::string> names = {"surface", "num"};
  auto prepared = [&](FFeatures* tree) {
    bool bResult = true;
    EXPECT_TRUE(tree->symbol(words.env(), "word", words.wordType(), bResult));
    EXPECT_TRUE(tree->setFeatureIndices(names, bResult));
    EXPECT_TRUE(bResult);
    return std::unique_ptr<FFeatures>(tree);
  };
  // surface = "amo" OR num = 5: the first alternative holds.
  auto either = prepared(orOf(one(cmpStr("surface", kEqual, "amo")), term(cmpInt("num", kEqual, 5))));
  EXPECT_TRUE(either->evaluate(*row));
  // surface = "x" AND num = 5: the first factor fails.
  auto both = prepared(new FFeatures(
      andOf(term(cmpStr("surface", kEqual, "x")), leaf(cmpInt("num", kEqual, 5)))));
  EXPECT_FALSE(both->evaluate(*row));
  // NOT inverts; reaching num raises.
  auto negated = prepared(new FFeatures(new FTerm(notOf(leaf(cmpStr("surface", kEqual, "x"))))));
  EXPECT_TRUE(negated->evaluate(*row));
  auto reached = prepared(orOf(one(cmpStr("surface", kEqual, "x")), term(cmpInt("num", kEqual, 5))));
  EXPECT_THROW(reached->evaluate(*row), KorpexException);
}

// Rows read with a tree's SQL need no test in memory only where every row the
// SQL lets through satisfies the tree as well.
TEST(FFeatures, OnlyIntegerEqualityUnderAndAndOrIsDecidedBySQL) {
  WordDatabase words;
  struct Case {
    FFeatures* tree;
    bool decided;
  } cases[] = {
      {one(cmpInt("num", kEqual, 1)), true},
      // num = 1 AND num = 2 OR (num = 3)
      {orOf(new FFeatures(andOf(term(cmpInt("num", kEqual, 1)), leaf(cmpInt("num", kEqual, 2)))),
            new FTerm(new FFactor(paren(one(cmpInt("num", kEqual, 3)))))),
       true},
      // A value outside 32 bits passes < and <> in SQL and is read as another.
      {one(cmpInt("num", kLessThan, 1)), false},
      {one(cmpInt("num", kNotEqual, 1)), false},
      {new FFeatures(new FTerm(notOf(leaf(cmpInt("num", kEqual, 1))))), false},
      {one(cmpInts("num", kIn, {1, 2})), false},
      {one(cmpEnum("pos", kEqual, "adj")), false},
      {one(cmpInt("parent", kEqual, 1)), false},
      {one(cmpStr("surface", kEqual, "amo")), false},
      {one(cmpInt("first_monad", kEqual, 1)), false},
      // The pattern is left out of the SQL, which lets more rows through.
      {new FFeatures(andOf(term(cmpInt("num", kEqual, 1)), leaf(cmpStr("surface", kTilde, "p")))),
       false},
      {orOf(one(cmpInt("num", kEqual, 1)), term(cmpInt("num", kGreaterThan, 5))), false},
  };
  for (Case& c : cases) {
    std::unique_ptr<FFeatures> tree(c.tree);
    restrictionOf(words, *tree);
    std::ostringstream shown;
    tree->dump(shown, 0);
    EXPECT_EQ(c.decided, tree->isDecidedBySQL()) << shown.str();
  }
}

TEST(FFeatures, Dump) {
  std::unique_ptr<FFeatures> tree(
      orOf(one(cmpInt("num", kEqual, 1)), new FTerm(notOf(leaf(cmpInts("num", kIn, {2, 3}))))));
  std::ostringstream out;
  tree->dump(out, 0);
  EXPECT_EQ(
      "FFeatures {\n"
      "   FFeatures {\n"
      "      FTerm {\n"
      "         FFactor {\n"
      "            FeatureComparison {\n"
      "               feature_name = 'num' 0 1\n"
      "            } FeatureComparison\n"
      "         } FFactor\n"
      "      } FTerm\n"
      "   } FFeatures\n"
      "OR\n"
      "   FTerm {\n"
      "      FFactor {\n"
      "      NOT {\n"
      "         FFactor {\n"
      "            FeatureComparison {\n"
      "               feature_name = 'num' 8  2 3 \n"
      "            } FeatureComparison\n"
      "         } FFactor\n"
      "      } NOT\n"
      "      } FFactor\n"
      "   } FTerm\n"
      "} FFeatures\n",
      out.str());
}
