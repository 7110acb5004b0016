/*
 * Checks the SQL text that restriction trees produce and the exceptions they throw when a piece is
 * missing or a value may not enter SQL. Comparisons sit in factors, factors in terms and terms in
 * OvexFFeatures nodes; a test builds such a tree, by constructors or by the factory methods of
 * OvexDB, and calls toSQL or getSQL with a RecordingDB. The tree calls back into that object for
 * operators, escaping and string set lookups, and its counters and last-seen fields show what was
 * asked. Nodes take over the nodes passed to them, whereas integer lists stay with the caller.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "infos.h"
#include "korpex_exception.h"
#include "monads.h"
#include "ovex_ffeatures.h"
#include "ovex_value.h"
#include "ovexdb.h"
#include "string_list.h"

namespace {

// Returns what follows the third colon: "a:b:c:text" yields "text", and later colons, as in
// "OvexComparison::toSQL:", stay. With fewer than three, find gives npos, adding 1 wraps to 0 and
// the search starts again from the front.
std::string textAfterPrefix(const std::string& msg) {
  size_t p = 0;
  for (int i = 0; i < 3; ++i) p = msg.find(':', p) + 1;
  return msg.substr(p);
}

// A database object without a connection that records what the restriction
// tree asks of it. Strings are escaped as the SQLite backend does; a FROM SET
// string gets the id_d 42.
class RecordingDB : public OvexDB {
 public:
  RecordingDB() : OvexDB(kSQLite3) {}

  std::string eComparisonOp2SQLString(eComparisonOp op) override {
    ++calls;
    return OvexDB::eComparisonOp2SQLString(op);
  }
  std::string escapeStringForSQL(const std::string& text) override {
    ++calls;
    // Doubles each quote between the outer two, so it's becomes 'it''s' and empty text becomes ''.
    std::string out = "'";
    for (char c : text) {
      if (c == '\'') out += '\'';
      out += c;
    }
    return out + "'";
  }
  // Answers 42 whatever the string and keeps the arguments of the latest call. The text being
  // compared arrives as the default value of the feature.
  std::string featureValue2SQLString(const std::string& object_type_name, int object_type_id,
                                     bool bCreateIfMissing, const FeatureInfo& feature) override {
    ++calls;
    ++fromSetCalls;
    lastObjectTypeName = object_type_name;
    lastObjectTypeId = object_type_id;
    lastCreate = bCreateIfMissing;
    lastValue = feature.getDefaultValue();
    lastFeatureName = feature.getName();
    return "42";
  }

  // Rises with each of the three overrides, so an unchanged value means that none of them was
  // asked again.
  int calls = 0;
  int fromSetCalls = 0;
  std::string lastObjectTypeName;
  int lastObjectTypeId = 0;
  // Starts as true so that EXPECT_FALSE holds only after a lookup has really passed false.
  bool lastCreate = true;
  std::string lastValue;
  std::string lastFeatureName;
};

// The mixed case of "Word" lets a test see the lower-casing. The result is a bare heap pointer
// that the caller must wrap or hand to a factor.
OvexComparison* cmp(const std::string& feature, int type, eComparisonOp op, OvexValue* v) {
  return new OvexComparison(feature, "", type, "Word", 65536, op, v);
}

OvexValue* integer(int64_t i) { return new OvexValue(kEVInteger, i); }

// Feature names are lower-cased and prefixed, "Tags" giving OS.vex_tags, while self in either case
// addresses object_id_d. kHas becomes a LIKE with blanks around the number, so that 5 does not
// match inside 15.
TEST(OvexComparison, SQLOfEachFeatureKind) {
  const int kFromSet = FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET;
  struct Case {
    OvexComparison* comparison;
    std::string sql;
  } cases[] = {
      {cmp("pos", FEATURE_TYPE_INTEGER, kEqual, integer(5)), "OS.vex_pos = 5"},
      {cmp("pos", FEATURE_TYPE_INTEGER | FEATURE_TYPE_WITH_INDEX, kGreaterThanOrEqual,
           integer(-3)),
       "OS.vex_pos >= -3"},
      {cmp("Tags", FEATURE_TYPE_LIST_OF_INTEGER, kHas, integer(5)), "OS.vex_tags LIKE '% 5 %'"},
      {cmp("parents", FEATURE_TYPE_LIST_OF_ID_D, kHas, new OvexValue(kEVID_D, 17)),
       "OS.vex_parents LIKE '% 17 %'"},
      {cmp("self", FEATURE_TYPE_ID_D, kEqual, integer(10)), "OS.object_id_d = 10"},
      {cmp("SELF", FEATURE_TYPE_INTEGER, kLessThan, new OvexValue(kEVID_D, 10)),
       "OS.object_id_d < 10"},
      {cmp("case", 0x30000 | FEATURE_TYPE_ENUM, kNotEqual, new OvexValue(kEVEnum, 3)),
       "OS.vex_case <> 3"},
      {cmp("surface", FEATURE_TYPE_STRING, kLessThanOrEqual, new OvexValue(std::string("it's"))),
       "OS.vex_surface <= 'it''s'"},
      {cmp("gloss", FEATURE_TYPE_ASCII, kGreaterThan, new OvexValue(std::string(""))),
       "OS.vex_gloss > ''"},
      {cmp("lemma", kFromSet, kEqual, new OvexValue(std::string("amo"))), "OS.vex_lemma = 42"},
      {cmp("lemma", FEATURE_TYPE_ASCII | FEATURE_TYPE_FROM_SET, kNotEqual,
           new OvexValue(std::string("amo"))),
       "OS.vex_lemma <> 42"},
  };
  RecordingDB db;
  for (Case& c : cases) {
    // The table holds bare pointers, so each comparison is taken over here and freed at the end of
    // its round.
    std::unique_ptr<OvexComparison> owned(c.comparison);
    EXPECT_EQ(owned->toSQL(&db), c.sql);
  }
  EXPECT_EQ(db.fromSetCalls, 2);
  // The string set is looked up under the lower-cased object type, without
  // creating a missing string.
  EXPECT_EQ(db.lastObjectTypeName, "word");
  EXPECT_EQ(db.lastObjectTypeId, 65536);
  EXPECT_FALSE(db.lastCreate);
  EXPECT_EQ(db.lastFeatureName, "lemma");
  EXPECT_EQ(db.lastValue, "amo");
}

// Neither list constructor takes an operator; both lead to IN. Of the constants only the values 2
// and 4 reach the SQL, not the names.
TEST(OvexComparison, InListsOfIntegersAndConstants) {
  RecordingDB db;
  IntegerList integers;
  integers.append(1);
  integers.append(5);
  integers.append(7);
  {
    OvexComparison c("pos", "", FEATURE_TYPE_INTEGER, "word", 1, &integers);
    EXPECT_EQ(c.toSQL(&db), "OS.vex_pos IN  (1,5,7)");
    EXPECT_EQ(c.getComparisonOp(), kIn);
  }
  // The list outlives the comparison.
  EXPECT_EQ(integers.joinToString(" "), " 1 5 7 ");

  std::list<EnumConstInfo> consts{EnumConstInfo("gen", 2, false), EnumConstInfo("abl", 4, true)};
  OvexComparison e("case", "", 0x30004, "word", 1, consts);
  EXPECT_EQ(e.toSQL(&db), "OS.vex_case IN  (2,4)");
}

// SQL binds NOT tighter than AND and AND tighter than OR, so this tree needs no parentheses around
// its terms. Only the negated comparison gets a pair.
TEST(OvexFFeatures, PrecedenceExampleComesOutFlat) {
  // pos = 1 OR gen = 2 AND NOT num <> 3
  RecordingDB db;
  OvexFFeatures* left = new OvexFFeatures(
      new OvexFTerm(new OvexFFactor(cmp("pos", FEATURE_TYPE_INTEGER, kEqual, integer(1)))));
  OvexFTerm* gen = new OvexFTerm(new OvexFFactor(cmp("gen", FEATURE_TYPE_INTEGER, kEqual, integer(2))));
  // A factor built from another factor negates it; one built from a comparison prints it as it is.
  OvexFFactor* notNum = new OvexFFactor(
      new OvexFFactor(cmp("num", FEATURE_TYPE_INTEGER, kNotEqual, integer(3))));
  OvexFFeatures tree(left, new OvexFTerm(gen, notNum));
  EXPECT_EQ(tree.toSQL(&db), "OS.vex_pos = 1 OR OS.vex_gen = 2 AND NOT (OS.vex_num <> 3)");
}

// The parentheses come from the factor that holds a whole OvexFFeatures. Chained terms add none.
TEST(OvexFFeatures, ParenthesesOnlyWhereTheRestrictionHasThem) {
  // (a = 1 OR b = 2) AND c = 3 AND d = 4
  RecordingDB db;
  OvexFFeatures* inner = new OvexFFeatures(
      new OvexFFeatures(new OvexFTerm(new OvexFFactor(cmp("a", 0, kEqual, integer(1))))),
      new OvexFTerm(new OvexFFactor(cmp("b", 0, kEqual, integer(2)))));
  OvexFTerm* t = new OvexFTerm(new OvexFFactor(inner));
  t = new OvexFTerm(t, new OvexFFactor(cmp("c", 0, kEqual, integer(3))));
  t = new OvexFTerm(t, new OvexFFactor(cmp("d", 0, kEqual, integer(4))));
  OvexFFeatures tree(t);
  EXPECT_EQ(tree.toSQL(&db), "(OS.vex_a = 1 OR OS.vex_b = 2) AND OS.vex_c = 3 AND OS.vex_d = 4");
}

// getSQL keeps the text it built, so the second call returns it without a further request, which
// spares another lookup in the string set.
TEST(OvexFFeatures, GetSQLAsksTheDatabaseOnce) {
  RecordingDB db;
  OvexFFeatures tree(
      new OvexFFeatures(new OvexFTerm(new OvexFFactor(
          cmp("lemma", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, kEqual,
              new OvexValue(std::string("amo")))))),
      new OvexFTerm(new OvexFFactor(
          cmp("surface", FEATURE_TYPE_STRING, kEqual, new OvexValue(std::string("amat"))))));
  const std::string& first = tree.getSQL(&db);
  EXPECT_EQ(first, "OS.vex_lemma = 42 OR OS.vex_surface = 'amat'");
  // The check that this is above 0 keeps the later comparison from holding merely because the
  // database was never asked.
  const int asked = db.calls;
  EXPECT_GT(asked, 0);
  EXPECT_EQ(db.fromSetCalls, 1);
  EXPECT_EQ(tree.getSQL(&db), first);
  EXPECT_EQ(db.calls, asked);
  EXPECT_EQ(db.fromSetCalls, 1);
}

// A FROM SET column is compared by the id_d of the string, such as 42, not by its text. Equality
// carries over to ids, but their order says nothing of the order of the strings.
TEST(OvexComparison, FromSetStringsAreOrderedOnlyByTheMatcher) {
  const int kFromSet = FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET;
  EXPECT_TRUE(OvexComparison::canBePutIntoSQL(kFromSet, kEqual));
  EXPECT_TRUE(OvexComparison::canBePutIntoSQL(kFromSet, kNotEqual));
  EXPECT_TRUE(OvexComparison::canBePutIntoSQL(FEATURE_TYPE_STRING, kLessThan));
  EXPECT_TRUE(OvexComparison::canBePutIntoSQL(FEATURE_TYPE_INTEGER, kGreaterThan));
  RecordingDB db;
  // canBePutIntoSQL lets a caller ask beforehand; toSQL refuses the same operators with an
  // exception.
  for (eComparisonOp op : {kLessThan, kGreaterThan, kLessThanOrEqual, kGreaterThanOrEqual}) {
    EXPECT_FALSE(OvexComparison::canBePutIntoSQL(kFromSet, op));
    EXPECT_FALSE(OvexComparison::canBePutIntoSQL(FEATURE_TYPE_ASCII | FEATURE_TYPE_FROM_SET, op));
    std::unique_ptr<OvexComparison> c(cmp("lemma", kFromSet, op, new OvexValue(std::string("b"))));
    try {
      c->toSQL(&db);
      ADD_FAILURE() << "an id_d order comparison reached SQL for op " << op;
    } catch (const KorpexException& e) {
      EXPECT_EQ(textAfterPrefix(e.what()),
                "Error in OvexComparison::toSQL: a string feature stored FROM SET can only be "
                "pre-queried with = or <>.");
    }
  }
  // The refusal comes before the string set is consulted.
  EXPECT_EQ(db.fromSetCalls, 0);
}

// Numeric values enter the SQL without quotes, or inside a LIKE pattern for lists, so toSQL first
// checks that the text is a decimal number. Empty text and a lone minus sign are refused too,
// while the value -3 is written in the first test. In a pattern, an underscore would match any one
// character.
TEST(OvexComparison, OnlyDecimalIntegersArePastedUnquoted) {
  RecordingDB db;
  const std::string notDecimal = "Error in OvexComparison::toSQL: value is not a decimal integer.";
  struct Case {
    int type;
    eComparisonOp op;
    std::string text;
  } cases[] = {
      {FEATURE_TYPE_INTEGER, kEqual, "1 OR 1=1"},
      {FEATURE_TYPE_ID_D, kEqual, "1; DROP TABLE word_objects"},
      {FEATURE_TYPE_ENUM, kEqual, ""},
      {FEATURE_TYPE_INTEGER, kEqual, "-"},
      {FEATURE_TYPE_LIST_OF_INTEGER, kHas, "%' OR '1'='1"},
      {FEATURE_TYPE_LIST_OF_ENUM, kHas, "_"},
  };
  for (const Case& c : cases) {
    // The values are strings although the feature types are numeric, because an integer value
    // could not carry such text.
    std::unique_ptr<OvexComparison> comparison(
        cmp("f", c.type, c.op, new OvexValue(std::string(c.text))));
    try {
      comparison->toSQL(&db);
      ADD_FAILURE() << "pasted: " << c.text;
    } catch (const KorpexException& e) {
      EXPECT_EQ(textAfterPrefix(e.what()), notDecimal);
    }
  }
  // Text of any other type goes through the backend's escaping.
  SetOfMonads som;
  // Monads 1 to 3 print as one range, and the blanks around the braces belong to the text, so they
  // end up inside the quotes.
  som.add(1, 3);
  std::unique_ptr<OvexComparison> setCmp(
      cmp("span", FEATURE_TYPE_SET_OF_MONADS, kEqual, new OvexValue(som)));
  EXPECT_EQ(setCmp->toSQL(&db), "OS.vex_span = ' { 1-3 } '");
  std::unique_ptr<OvexComparison> quoted(
      cmp("surface", FEATURE_TYPE_STRING, kEqual, new OvexValue(std::string("x' OR '1'='1"))));
  EXPECT_EQ(quoted->toSQL(&db), "OS.vex_surface = 'x'' OR ''1''=''1'");
}

// Incomplete nodes can be constructed; it is toSQL that throws.
TEST(OvexFFeatures, BrokenTreesThrow) {
  RecordingDB db;
  std::unique_ptr<OvexComparison> noList(cmp("pos", 0, kEqual, nullptr));
  // OvexFFactor can also be built from a factor or an OvexFFeatures, so a bare nullptr would be
  // ambiguous. The cast picks the comparison.
  std::unique_ptr<OvexFFactor> emptyFactor(new OvexFFactor(static_cast<OvexComparison*>(nullptr)));
  std::unique_ptr<OvexFTerm> noFactor(
      new OvexFTerm(new OvexFTerm(new OvexFFactor(cmp("a", 0, kEqual, integer(1)))), nullptr));
  std::unique_ptr<OvexFFeatures> noTerm(new OvexFFeatures(
      new OvexFFeatures(new OvexFTerm(new OvexFFactor(cmp("a", 0, kEqual, integer(1))))),
      nullptr));
  // The lambdas refer to the pointers above and put off each call until the loop runs it inside a
  // try block.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { noList->toSQL(&db); }, "m_comparison_op must be IN."},
      {[&] { emptyFactor->toSQL(&db); }, "isFeatureComparison() must return true."},
      {[&] { noFactor->toSQL(&db); }, "Null-pointer violation."},
      {[&] { noTerm->toSQL(&db); }, "Null-pointer violation."},
  };
  for (const auto& c : cases) {
    try {
      c.first();
      ADD_FAILURE() << "no exception, expected " << c.second;
    } catch (const KorpexException& e) {
      EXPECT_EQ(textAfterPrefix(e.what()), c.second);
      // textAfterPrefix cuts off the front of the message, so the source name is looked for in the
      // whole of it.
      EXPECT_NE(e.what().find("ovex_ffeatures"), std::string::npos) << e.what();
    }
  }
}

}  // namespace

namespace {

// A nullptr as first argument of newFTerm or newFFeatures means that there is no left side.
// newFFactor goes by the argument type: a comparison, a factor to negate or an OvexFFeatures to
// put in parentheses.
TEST(OvexDBFactories, BuildTreesThatReadLikeTheRestriction) {
  RecordingDB db;
  // pos = 1 OR gen = 2 AND NOT num <> 3, made the way the query engine makes it.
  OvexFFeatures* left = db.newFFeatures(
      nullptr, db.newFTerm(nullptr, db.newFFactor(db.newComparison(
                                        "pos", "", 0, "Word", 1, kEqual, integer(1)))));
  OvexFTerm* term = db.newFTerm(
      db.newFTerm(nullptr,
                  db.newFFactor(db.newComparison("gen", "", 0, "Word", 1, kEqual, integer(2)))),
      db.newFFactor(db.newFFactor(db.newComparison("num", "", 0, "Word", 1, kNotEqual,
                                                   integer(3)))));
  std::unique_ptr<OvexFFeatures> tree(db.newFFeatures(left, term));
  EXPECT_EQ(tree->getSQL(&db), "OS.vex_pos = 1 OR OS.vex_gen = 2 AND NOT (OS.vex_num <> 3)");

  // self IN (batch), with the list kept by the caller.
  IntegerList batch;
  batch.append(4);
  batch.append(9);
  std::unique_ptr<OvexFFeatures> in(db.newFFeatures(
      nullptr,
      db.newFTerm(nullptr, db.newFFactor(db.newComparison("self", "", FEATURE_TYPE_ID_D, "word",
                                                          1, &batch)))));
  std::list<EnumConstInfo> consts{EnumConstInfo("nom", 1, true)};
  OvexComparison* isNom = db.newComparison("case", "", 0x10004, "word", 1, consts);
  // The new node takes over the old one, so the unique_ptr must let go of it, or it would be
  // deleted twice.
  OvexFFeatures* either = db.newFFeatures(in.release(), db.newFTerm(nullptr, db.newFFactor(isNom)));
  std::unique_ptr<OvexFFeatures> paren(
      db.newFFeatures(nullptr, db.newFTerm(nullptr, db.newFFactor(either))));
  EXPECT_EQ(paren->toSQL(&db), "(OS.object_id_d IN  (4,9) OR OS.vex_case IN  (1))");
  // The tree must be gone before the list is read, or the check would not show that the list
  // survives it.
  paren.reset();
  EXPECT_EQ(batch.joinToString(" "), " 4 9 ");
}

}  // namespace
