// Feature comparisons: every operator on every kind of right-hand side, the
// check steps' messages, regular expressions and the SQL restriction.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "mql_feature_comparison.h"
#include "ovex_ffeatures.h"
#include "ovex_value.h"
#include "word_database.h"

using namespace querytest;

namespace {

// The kind is passed along with the number, since an enumeration constant, an integer and an id_d
// are all held as an int64_t and could not be told apart by the number alone.
OvexValue enumValue(int v) { return OvexValue(kEVEnum, static_cast<int64_t>(v)); }
OvexValue intValue(int v) { return OvexValue(kEVInteger, static_cast<int64_t>(v)); }
OvexValue idValue(int v) { return OvexValue(kEVID_D, static_cast<int64_t>(v)); }
// The std::string is spelled out so that the text, not the pointer, becomes the value.
OvexValue strValue(const char* s) { return OvexValue(std::string(s)); }

}  // namespace

// Each case is built, put through the check steps and then evaluated against a value made by hand,
// so no object has to be stored. Enumeration constants are ordered by their numbers, not their
// names: noun is 1 and verb is 2, hence noun < verb holds.
TEST(FeatureComparison, EachOperatorOnEachKindOfValue) {
  WordDatabase words;
  struct Case {
    // A factory instead of a finished object: the comparison is made inside the loop and owned
    // there, so the table holds no raw pointers that would need freeing.
    std::function<FeatureComparison*()> make;
    OvexValue value;
    bool holds;
  } cases[] = {
      // Enumeration constants.
      {[] { return cmpEnum("pos", kEqual, "noun"); }, enumValue(1), true},
      {[] { return cmpEnum("pos", kEqual, "noun"); }, enumValue(2), false},
      {[] { return cmpEnum("pos", kNotEqual, "noun"); }, enumValue(2), true},
      {[] { return cmpEnum("pos", kLessThan, "verb"); }, enumValue(1), true},
      {[] { return cmpEnum("pos", kGreaterThan, "verb"); }, enumValue(2), false},
      {[] { return cmpEnum("pos", kLessThanOrEqual, "verb"); }, enumValue(2), true},
      {[] { return cmpEnum("pos", kGreaterThanOrEqual, "verb"); }, enumValue(3), true},
      {[] { return cmpEnum("cases", kHas, "acc"); }, listValue(kEVListOfInteger, {1, 2}), true},
      {[] { return cmpEnum("cases", kHas, "gen"); }, listValue(kEVListOfInteger, {1, 2}), false},
      // Integers.
      {[] { return cmpInt("num", kEqual, 5); }, intValue(5), true},
      {[] { return cmpInt("num", kNotEqual, 5); }, intValue(5), false},
      {[] { return cmpInt("num", kLessThan, 5); }, intValue(-3), true},
      {[] { return cmpInt("num", kGreaterThan, 5); }, intValue(5), false},
      {[] { return cmpInt("num", kLessThanOrEqual, 5); }, intValue(5), true},
      {[] { return cmpInt("num", kGreaterThanOrEqual, 5); }, intValue(4), false},
      {[] { return cmpInt("parent", kEqual, 12); }, idValue(12), true},
      {[] { return cmpInt("tags", kHas, 2); }, listValue(kEVListOfInteger, {1, 2}), true},
      {[] { return cmpInt("tags", kHas, 3); }, listValue(kEVListOfInteger, {1, 2}), false},
      // Strings, compared byte by byte.
      {[] { return cmpStr("surface", kEqual, "amo"); }, strValue("amo"), true},
      {[] { return cmpStr("surface", kNotEqual, "amo"); }, strValue("amo"), false},
      {[] { return cmpStr("surface", kLessThan, "b"); }, strValue("amo"), true},
      {[] { return cmpStr("surface", kGreaterThan, "b"); }, strValue("amo"), false},
      {[] { return cmpStr("surface", kLessThanOrEqual, "amo"); }, strValue("amo"), true},
      {[] { return cmpStr("surface", kGreaterThanOrEqual, "amp"); }, strValue("amo"), false},
      {[] { return cmpStr("lemma", kLessThan, "b"); }, strValue("a"), true},
      {[] { return cmpStr("surface", kTilde, "^am.$"); }, strValue("amo"), true},
      {[] { return cmpStr("surface", kTilde, "^am.$"); }, strValue("amor"), false},
      {[] { return cmpStr("surface", kNotTilde, "^am.$"); }, strValue("amor"), true},
      {[] { return cmpStr("surface", kNotTilde, "(a)(m)"); }, strValue("amo"), false},
      // IN lists: whole elements only, negatives too.
      {[] { return cmpNames("pos", kIn, {"noun", "adj"}); }, enumValue(3), true},
      {[] { return cmpNames("pos", kIn, {"noun", "adj"}); }, enumValue(2), false},
      {[] { return cmpInts("num", kIn, {1, 12}); }, intValue(2), false},
      {[] { return cmpInts("num", kIn, {1, 12}); }, intValue(12), true},
      {[] { return cmpInts("num", kIn, {-1}); }, intValue(-1), true},
      {[] { return cmpInts("parent", kIn, {7, 8}); }, idValue(8), true},
      // = with lists: the list as written, in order.
      {[] { return cmpNames("cases", kEqual, {"nom", "acc"}); },
       listValue(kEVListOfInteger, {1, 2}), true},
      {[] { return cmpNames("cases", kEqual, {"nom", "acc"}); },
       listValue(kEVListOfInteger, {2, 1}), false},
      {[] { return cmpInts("tags", kEqual, {}); }, listValue(kEVListOfInteger, {}), true},
      {[] { return cmpInts("tags", kEqual, {}); }, listValue(kEVListOfInteger, {4}), false},
      {[] { return cmpInts("cases", kEqual, {}); }, listValue(kEVListOfInteger, {}), true},
      {[] { return cmpInts("tags", kEqual, {4, 5}); }, listValue(kEVListOfInteger, {4, 5}), true},
      {[] { return cmpInts("tags", kEqual, {4, 5}); }, listValue(kEVListOfInteger, {4}), false},
  };
  // Numbers the cases for the failure messages, because a std::function has nothing readable to
  // print.
  int i = 0;
  for (Case& c : cases) {
    std::unique_ptr<FeatureComparison> comparison(c.make());
    std::string errors;
    // The check must come before compare(), as it looks up the feature and its enumeration
    // constants and compiles regular expressions. A refusal ends the test here, since evaluating
    // an unchecked comparison would tell nothing.
    ASSERT_TRUE(words.check(*comparison, errors)) << "case " << i << ": " << errors;
    // Each right-hand side in the table is a literal, not a reference to another object, so the
    // second argument can be null.
    EXPECT_EQ(c.holds, comparison->compare(c.value, nullptr)) << "case " << i;
    ++i;
  }
}

// The messages are compared whole, line breaks included, so rewording one in the library means
// changing it here too. Where several constants are unknown only the first is reported: of nosuch
// and alsonot, just nosuch appears.
TEST(FeatureComparison, CheckMessages) {
  WordDatabase words;
  // The common ending of the message for integer lists. It follows the feature's name, and it
  // serves = on an integer and on an enumeration list as well as IN on an integer list.
  const std::string L =
      " is being compared with a list of integers.  The feature is neither of type INTEGER, "
      "nor of type ID_D, or of type LIST OF INTEGER, nor of type LIST OF ID_D.\n";
  struct Case {
    std::function<FeatureComparison*()> make;
    // The exact text expected. For the pattern a(b the reported position 3 is the end of the
    // three-character pattern, where the closing parenthesis was still awaited.
    std::string errors;
  } cases[] = {
      {[] { return cmpInt("nosuch", kEqual, 1); },
       "Feature nosuch does not exist on its enclosing object type.\n"},
      {[] { return cmpEnum("pos", kEqual, "nosuch"); },
       "The enumeration constant nosuch does not exist\nin the enumeration of the feature.\n"},
      {[] { return cmpNames("pos", kIn, {"noun", "nosuch", "alsonot"}); },
       "The enumeration constant nosuch does not exist\nin the enumeration of the feature.\n"},
      {[] { return cmpNames("num", kIn, {"noun"}); },
       "The feature 'num' is not an enumeration, yet the left-hand-side is a list of "
       "enumeration constants.\n"},
      {[] { return cmpInt("surface", kTilde, 1); },
       "The '~' and '!~' tilde operators (regular expression matching) can only be used with "
       "strings on the right-hand side.\n"},
      {[] { return cmpStr("surface", kTilde, "a(b"); },
       "Error compiling regular expression.  PCRE reported:\nmissing )\n"
       "Error occured at characterposition 3 in the pattern.\n"},
      {[] { return cmpEnum("tags", kHas, "noun"); },
       "The enumeration constant noun does not exist\nin the enumeration of the feature.\n"},
      {[] { return cmpEnum("cases", kEqual, "acc"); },
       "The list feature cases is being compared with an enumeration constant, but the "
       "comparison operator is not HAS, as it should be.\n"},
      {[] { return cmpInt("span", kIn, 1); },
       "The computed feature span is being compared with a integer,\nbut the comparison "
       "operator is not one of: =, <>, <, <=, >, >=.\n"},
      {[] { return cmpInt("tags", kEqual, 1); },
       "The list feature tags is being compared with an integer, but the comparison operator "
       "is not HAS, as it should be.\n"},
      {[] { return cmpInt("cases", kHas, 1); },
       "The list feature cases is being compared with a integer using the HAS operator, but "
       "the list is neither a list of integers, nor a list of id_ds.\n"},
      {[] { return cmpInt("surface", kEqual, 1); },
       "The feature surface is being compared with an integer.  The feature is neither an "
       "integer nor an id_d.\n"},
      {[] { return cmpStr("num", kEqual, "1"); },
       "The feature num is being compared with a string.  The feature is not a string.\n"},
      {[] { return cmpInts("num", kEqual, {1}); }, "The feature num" + L},
      {[] { return cmpInts("cases", kEqual, {1}); }, "The feature cases" + L},
      {[] { return cmpInts("tags", kIn, {1}); }, "The feature tags" + L},
      {[] { return cmpInts("span", kIn, {1}); },
       "The set-of-monads feature span is being compared with a list of integer, using "
       "IN.\nCannot compare a set of monads with a list of integer.\n"},
      // Combinations the evaluation could not compute are refused here.
      {[] { return cmpInt("num", kHas, 1); },
       "The feature num is being compared\nusing HAS with an atomic value.\nThe feature is not "
       "a list.\nThe HAS operator is only for comparing lists with atomic values.\n"},
      {[] { return cmpStr("surface", kHas, "a"); },
       "The feature surface is being compared\nusing HAS with an atomic value.\nThe feature is "
       "not a list.\nThe HAS operator is only for comparing lists with atomic values.\n"},
      {[] { return cmpEnum("pos", kHas, "noun"); },
       "The feature pos is being compared\nusing HAS with an atomic value.\nThe feature is not "
       "a list.\nThe HAS operator is only for comparing lists with atomic values.\n"},
      {[] { return cmpInt("span", kEqual, 3); },
       "The set-of-monads feature span is being compared with an integer.\nCannot compare a "
       "set of monads with an integer.\n"},
      {[] { return cmpNames("pos", kEqual, {"noun"}); },
       "The feature pos is being compared with a list of enumeration constants using =, but "
       "the feature is not a list of enumeration constants.\n"},
      {[] { return cmpNames("cases", kIn, {"nom"}); },
       "The feature cases is being compared with a list of enumeration constants using IN, "
       "but the feature is not an enumeration.\nThe IN operator is only for comparing atomic "
       "values with lists.\n"},
      {[] { return cmpNames("pos", kLessThan, {"noun"}); },
       "The feature pos is being compared with a list of enumeration constants, but the "
       "comparison operator is neither = nor IN.\n"},
      {[] { return cmpInts("num", kLessThan, {1}); },
       "The feature num is being compared with a list of integers, but the comparison "
       "operator is neither = nor IN.\n"},
  };
  int i = 0;
  for (Case& c : cases) {
    std::unique_ptr<FeatureComparison> comparison(c.make());
    std::string errors;
    // This does not stop the test, so one case that is wrongly accepted still leaves the rest to
    // be tried.
    EXPECT_FALSE(words.check(*comparison, errors)) << "case " << i;
    EXPECT_EQ(c.errors, errors) << "case " << i;
    ++i;
  }
}

// A match that is given up is neither a match nor a mismatch. If it counted as a mismatch, ~ would
// quietly drop the object and !~ would quietly take it, so both operators have to throw.
TEST(FeatureComparison, APatternThatCannotBeRunFailsInsteadOfDeciding) {
  WordDatabase words;
  // Nested repetition backtracks until PCRE's match limit stops it.
  for (eComparisonOp op : {kTilde, kNotTilde}) {
    // The inner and outer + can divide a run of 40 letters among themselves in 2^39 ways, and $
    // rules out each of them when another letter follows. The pattern itself is valid, so the
    // check below passes and the failure comes only when matching.
    std::unique_ptr<FeatureComparison> c(cmpStr("surface", op, "^(a+)+$"));
    std::string errors;
    ASSERT_TRUE(words.check(*c, errors)) << errors;
    // The final b is what makes the match fail after every division of the run; without it the
    // first greedy attempt succeeds, as the last expectation in the loop shows.
    const OvexValue subject(std::string(40, 'a') + "b");
    try {
      c->compare(subject, nullptr);
      // Reached only if compare() returned an answer. It records the failure and lets the loop go
      // on to the other operator.
      ADD_FAILURE() << "no failure for operator " << op;
    } catch (const OvexDBException& e) {
      EXPECT_EQ(
          "Error matching the regular expression of feature surface.  PCRE reported: match "
          "limit exceeded.\n",
          e.what());
    }
    // The same comparison is used again after the exception, so a failed match must not leave it
    // unusable. The run of a's alone matches, which makes ~ true and !~ false; both are covered by
    // comparing the result with op == kTilde.
    EXPECT_TRUE(c->compare(OvexValue(std::string(40, 'a')), nullptr) == (op == kTilde));
  }
}

// The pre-query narrows objects in the database by a condition on their columns. Names and
// constants must already be translated: SELF becomes the object_id_d column, verb and adj become 2
// and 3, and a lemma is compared by its id, not its text.
TEST(FeatureComparison, RestrictionsForThePreQuery) {
  WordDatabase words;
  struct Case {
    std::function<FeatureComparison*()> make;
    // The text must match exactly, down to the two spaces after IN. In the LIKE pattern the spaces
    // around 5 keep it from matching within 15, and the quote in it's is doubled so that it does
    // not end the SQL string.
    const char* sql;  // null: no restriction
  } cases[] = {
      {[] { return cmpInt("num", kGreaterThanOrEqual, -3); }, "OS.vex_num >= -3"},
      {[] { return cmpInt("tags", kHas, 5); }, "OS.vex_tags LIKE '% 5 %'"},
      {[] { return cmpInts("num", kIn, {1, 5, 7}); }, "OS.vex_num IN  (1,5,7)"},
      {[] { return cmpNames("pos", kIn, {"verb", "adj"}); }, "OS.vex_pos IN  (2,3)"},
      {[] { return cmpEnum("pos", kNotEqual, "noun"); }, "OS.vex_pos <> 1"},
      {[] { return cmpStr("surface", kEqual, "it's"); }, "OS.vex_surface = 'it''s'"},
      {[] { return cmpInt("SELF", kEqual, 10); }, "OS.object_id_d = 10"},
      {[] { return cmpStr("lemma", kEqual, "nowhere"); }, "OS.vex_lemma = 0"},
      // A FROM SET column holds ids in insertion order: no order in SQL.
      {[] { return cmpStr("lemma", kLessThan, "b"); }, nullptr},
      {[] { return cmpStr("surface", kTilde, "a"); }, nullptr},
      {[] { return cmpInts("num", kEqual, {}); }, nullptr},
      {[] { return new FeatureComparison(str("first_monad"), str("monads"), kLessThan,
                                         new Value(100)); },
       nullptr},
  };
  for (Case& c : cases) {
    std::unique_ptr<FeatureComparison> comparison(c.make());
    // Starts out true because the steps below report a refused comparison by clearing it. That is
    // separate from the return value of symbol(), and so both are asserted.
    bool bResult = true;
    comparison->weedFeatureConstraints(words.env(), bResult, -1);
    // Looks the feature up on the word type. This has to precede toRestriction(), which needs to
    // know what sort of column it is writing for: = on surface gives quoted text, while = on lemma
    // gives an id.
    ASSERT_TRUE(comparison->symbol(words.env(), "word", words.wordType(), bResult));
    ASSERT_TRUE(bResult) << words.takeErrors();
    // The caller owns the restriction, and a null result is a normal answer meaning that the
    // comparison cannot be put into SQL.
    std::unique_ptr<OvexComparison> restriction(comparison->toRestriction(&words.db()));
    if (c.sql == nullptr) {
      // The streamed toSQL() call is evaluated only when the expectation fails, and then the
      // pointer is not null, so a passing case never dereferences a null restriction.
      EXPECT_EQ(nullptr, restriction.get()) << restriction->toSQL(&words.db());
    } else {
      // Must stop the test, unlike the expectation in the other branch, because the next line
      // dereferences the pointer.
      ASSERT_NE(nullptr, restriction.get()) << c.sql;
      EXPECT_EQ(c.sql, restriction->toSQL(&words.db()));
    }
  }
}
