// MQL types, literal expressions and feature declarations against a real
// database: the feature type ids stored, the compatibility of defaults with
// types and its texts, the defaults supplied, and the chain's order of
// checking.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mql_env_fixture.h"
#include "mql_monad_sets.h"
#include "mql_types.h"
#include "text_thrown_by.h"

namespace {

using mqltest::EnvOnFreshDatabase;

// A fixture with the enumeration "e" (id 65536 in a fresh database; its
// constants a = 1 (default) and b = 2) and the enumeration "nodefault"
// without a default constant.
class MQLTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The enumeration "e" must be created first, since the expected type ids are written out for
    // the id 65536 that the first one gets.
    m_e = m_fixture.createEnum("e", {{"a", 1}, {"b", 2}});
    m_fixture.createEnum("nodefault", {{"x", 1}}, false);
  }
  MQLExecEnv* env() { return m_fixture.env(); }

  EnvOnFreshDatabase m_fixture;
  int m_e = 0;
};

// The MQL classes take these strings by pointer and the tests never delete them, so each use needs
// a fresh allocation. The same goes for the lists made below.
std::string* str(const char* s) { return new std::string(s); }

StringList* identifiers(std::vector<std::string> names) {
  StringList* list = new StringList();
  for (const auto& n : names) list->append(n);
  return list;
}

// A literal as the parser builds it, from its elements in the order written.
MQLMonadSetElement* literalOf(std::vector<std::pair<int, int>> written) {
  // The list is linked with the element written last at the head, which alone owns the others. At
  // least one element is needed, as the head is used without a null test.
  MQLMonadSetElement* head = nullptr;
  for (const auto& e : written) head = new MQLMonadSetElement(e.first, e.second, head, false);
  head->setOwnsRest(true);
  return head;
}

SetOfMonads oneToThree() {
  SetOfMonads som;
  som.add(1, 3);
  return som;
}

IntegerList* integers(std::vector<long> values) {
  IntegerList* list = new IntegerList();
  for (long v : values) list->append(v);
  return list;
}

TEST_F(MQLTypes, FeatureTypeIdsOfEveryWrittenType) {
  // The ids of the enumeration types below are built on this value, so the test stops here if it
  // differs.
  ASSERT_EQ(m_e, 65536);
  struct Case {
    const char* written;
    std::function<MQLType*()> make;
    int id;
  };
  // The ids are sums: a base number, plus 256 for WITH INDEX, plus 512 for FROM SET, plus 8 for a
  // list. STRING FROM SET WITH INDEX is 1 + 512 + 256 = 769 and LIST OF ID_D is 8 + 3 = 11. An
  // enumeration adds 4 to its own id, so "e" is 65536 + 4 = 65540 and LIST OF e is 65536 + 8 + 4 =
  // 65548. Both monad set forms give 5, so the id does not keep the single monad restriction.
  const Case cases[] = {
      {"INTEGER", [] { return new MQLType(kInteger, false); }, 0},
      {"INTEGER WITH INDEX", [] { return new MQLType(kInteger, true); }, 256},
      {"STRING", [] { return new MQLType(kString, false, false); }, 1},
      {"STRING FROM SET WITH INDEX", [] { return new MQLType(kString, true, true); }, 769},
      {"STRING WITH INDEX", [] { return new MQLType(kString, false, true); }, 257},
      {"ASCII FROM SET", [] { return new MQLType(kASCII, true, false); }, 514},
      {"ASCII WITH INDEX", [] { return new MQLType(kASCII, false, true); }, 258},
      {"ID_D", [] { return new MQLType(kID_D, false); }, 3},
      {"ID_D WITH INDEX", [] { return new MQLType(kID_D, true); }, 259},
      {"e", [] { return new MQLType(str("e"), false, false); }, 65540},
      {"e WITH INDEX", [] { return new MQLType(str("e"), false, true); }, 65796},
      {"LIST OF e", [] { return new MQLType(str("e"), true, false); }, 65548},
      {"LIST OF INTEGER", [] { return new MQLType(kListOfInteger); }, 8},
      {"LIST OF ID_D", [] { return new MQLType(kListOfID_D); }, 11},
      {"SET OF MONADS", [] { return new MQLType(kSetOfMonads, false); }, 5},
      {"SINGLE MONAD SET OF MONADS", [] { return new MQLType(kWithSingleMonadObjects); }, 5},
  };
  for (const Case& c : cases) {
    std::unique_ptr<MQLType> type(c.make());
    // The id is computed by this step, with a database at hand because an enumeration's name has
    // to be looked up.
    ASSERT_TRUE(type->computeFeatureTypeID(env())) << c.written;
    EXPECT_EQ(type->getFeatureTypeID(), c.id) << c.written;

    // And back from the stored id, as the object statements do.
    MQLType* back = nullptr;
    // The function allocates the type and hands it back through the last argument; the caller has
    // to delete it, which the next line arranges.
    ASSERT_TRUE(MQLType::fromFeatureTypeID(env(), c.id, back)) << c.written;
    std::unique_ptr<MQLType> owned(back);
    EXPECT_EQ(back->getType(), type->getType()) << c.written;
    EXPECT_EQ(back->getFromSet(), type->getFromSet()) << c.written;
    // The index flag is compared for the ids without an enumeration only; the enumeration rows are
    // held to type and FROM SET.
    if (c.id < 65536) {
      EXPECT_EQ(back->getWithIndex(), type->getWithIndex()) << c.written;
    }
  }
}

TEST_F(MQLTypes, EnumerationLookupsAndMisuse) {
  MQLType known(str("e"), false, false);
  bool bExists = false;
  // The return value tells whether the lookup worked and bExists whether the name was found. An
  // unknown name is therefore a successful call with a false answer.
  ASSERT_TRUE(known.symbolEnumerationExists(env(), bExists));
  EXPECT_TRUE(bExists);
  // After the lookup the type holds the bare enumeration id. The 4 that makes it 65540 is added by
  // computeFeatureTypeID, so the two calls leave different numbers in the same field.
  EXPECT_EQ(known.getFeatureTypeID(), 65536);
  MQLType unknown(str("nosuch"), true, false);
  ASSERT_TRUE(unknown.symbolEnumerationExists(env(), bExists));
  EXPECT_FALSE(bExists);

  MQLType integer(kInteger, false);
  EXPECT_EQ(textThrownBy([&] { integer.symbolEnumerationExists(env(), bExists); }),
            "Type was neither kEnumeration nor kListOfEnumeration");
  EXPECT_EQ(textThrownBy([&] { integer.getEnumName(); }),
            "type is not enumeration or list of enumeration");
  // The number of flags picks the constructor, and each one accepts only its own kinds: one flag
  // for INTEGER, ID_D and SET OF MONADS, two for STRING and ASCII, none for the two simple lists.
  // A wrong kind throws at once.
  EXPECT_EQ(textThrownBy([] { MQLType t(kString, true); }),
            "Type was neither kInteger nor kID_D nor kSetOfMonads");
  EXPECT_EQ(textThrownBy([] { MQLType t(kInteger, false, false); }),
            "Type was neither kString nor kASCII");
  EXPECT_EQ(textThrownBy([] { MQLType t(kInteger); }),
            "type was neither kListOfInteger nor kListOfID_D");
  MQLType* none = nullptr;
  // A number that stands for no type throws, whereas a well-formed id of an enumeration that does
  // not exist, as below, returns false.
  EXPECT_EQ(textThrownBy([&] { MQLType::fromFeatureTypeID(env(), 7, none); }),
            "Unknown MQLType type.");
  EXPECT_FALSE(MQLType::fromFeatureTypeID(env(), 0x50000 + 4, none));  // no such enumeration
}

// ---- Expressions -------------------------------------------------------------

TEST_F(MQLTypes, CompatibilityOfEachKindOfValueWithEachType) {
  struct Case {
    const char* what;
    // Values and types are made anew for each case through functions, because the checks write
    // their findings into the objects.
    std::function<Expression*()> value;
    std::function<MQLType*()> type;
    bool compatible;
    std::string message;
  };
  auto integerType = [] { return new MQLType(kInteger, false); };
  auto idType = [] { return new MQLType(kID_D, false); };
  auto stringType = [] { return new MQLType(kString, false, false); };
  auto asciiType = [] { return new MQLType(kASCII, true, false); };
  auto enumType = [] { return new MQLType(str("e"), false, false); };
  auto enumListType = [] { return new MQLType(str("e"), true, false); };
  auto intListType = [] { return new MQLType(kListOfInteger); };
  auto idListType = [] { return new MQLType(kListOfID_D); };
  auto somType = [] { return new MQLType(kSetOfMonads, false); };
  // Most mismatches give a false answer and no text, since the caller adds its own. Two kinds
  // explain themselves: a negative id_d, and a list with unknown constants. The list check does
  // not stop at the first miss, so (q, a, r) reports both q and r, while the single constant c is
  // refused silently. The empty list fits every list type but no plain type.
  const Case cases[] = {
      {"7 / INTEGER", [] { return new Expression(7); }, integerType, true, ""},
      {"0 / ID_D", [] { return new Expression(0); }, idType, true, ""},
      {"-1 / ID_D", [] { return new Expression(-1); }, idType, false,
       "You cannot assign a number below 0 to an id_d.\n"},
      {"7 / STRING", [] { return new Expression(7); }, stringType, false, ""},
      {"'x' / STRING", [] { return new Expression(str("x"), kExprString); }, stringType, true, ""},
      {"'x' / ASCII", [] { return new Expression(str("x"), kExprString); }, asciiType, true, ""},
      {"'x' / INTEGER", [] { return new Expression(str("x"), kExprString); }, integerType, false,
       ""},
      {"b / e", [] { return new Expression(str("b"), kExprIdentifier); }, enumType, true, ""},
      {"c / e", [] { return new Expression(str("c"), kExprIdentifier); }, enumType, false, ""},
      {"b / STRING", [] { return new Expression(str("b"), kExprIdentifier); }, stringType, false,
       ""},
      {"(1, 2) / LIST OF INTEGER", [] { return new Expression(integers({1, 2})); }, intListType,
       true, ""},
      {"(1, 2) / LIST OF ID_D", [] { return new Expression(integers({1, 2})); }, idListType, true,
       ""},
      {"(1, 2) / INTEGER", [] { return new Expression(integers({1, 2})); }, integerType, false,
       ""},
      {"(a, b) / LIST OF e",
       [] { return new Expression(identifiers({"a", "b"}), kExprListOfIdentifier); },
       enumListType, true, ""},
      {"(q, a, r) / LIST OF e: every missing constant",
       [] { return new Expression(identifiers({"q", "a", "r"}), kExprListOfIdentifier); },
       enumListType, false,
       "Enumeration constant q does not exist for the enumeration e.\n"
       "Enumeration constant r does not exist for the enumeration e.\n"},
      {"() / LIST OF INTEGER", [] { return new Expression(); }, intListType, true, ""},
      {"() / LIST OF e", [] { return new Expression(); }, enumListType, true, ""},
      {"() / INTEGER", [] { return new Expression(); }, integerType, false, ""},
      {"{ 1-3 } / SET OF MONADS", [] { return new Expression(oneToThree()); }, somType,
       true, ""},
      {"{ 1-3 } / LIST OF INTEGER", [] { return new Expression(SetOfMonads()); }, intListType,
       false, ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Expression> value(c.value());
    std::unique_ptr<MQLType> type(c.type());
    // The type's id has to be computed first, because the check of an enumeration constant needs
    // to know the enumeration.
    ASSERT_TRUE(type->computeFeatureTypeID(env())) << c.what;
    // The flag starts as the opposite of the expected answer, so a check that forgets to set it
    // fails the case.
    bool bCompatible = !c.compatible;
    ASSERT_TRUE(value->typeTypeCompatibility(env(), type.get(), bCompatible)) << c.what;
    EXPECT_EQ(bCompatible, c.compatible) << c.what;
    // Taking the text also empties it, which keeps one case's message out of the next comparison.
    EXPECT_EQ(m_fixture.takeErrors(), c.message) << c.what;
  }
}

TEST_F(MQLTypes, TextFormsOfValues) {
  std::unique_ptr<MQLType> enumType(new MQLType(str("e"), false, false));
  std::unique_ptr<MQLType> enumListType(new MQLType(str("e"), true, false));
  ASSERT_TRUE(enumType->computeFeatureTypeID(env()));
  ASSERT_TRUE(enumListType->computeFeatureTypeID(env()));
  bool bCompatible = false;

  Expression constant(str("b"), kExprIdentifier);
  // The compatibility check also stores the number behind the constant's name. Without this call
  // there would be no value for getEnumValue or for the translated text.
  ASSERT_TRUE(constant.typeTypeCompatibility(env(), enumType.get(), bCompatible));
  EXPECT_EQ(constant.getEnumValue(), 2);
  // Both lists hold the same names, but only the first goes through the check. It is translated to
  // the numbers 2 and 1, and the other shows what an untranslated list gives.
  Expression constants(identifiers({"b", "a"}), kExprListOfIdentifier);
  Expression unchecked(identifiers({"b", "a"}), kExprListOfIdentifier);
  ASSERT_TRUE(constants.typeTypeCompatibility(env(), enumListType.get(), bCompatible));
  Expression som(literalOf({{5, 9}, {1, 2}}));
  bool bResult = true;
  // Weeding the value also turns the literal into a set of monads; the text form reads that set
  // and throws without it.
  som.weed(env(), bResult);
  ASSERT_TRUE(bResult);

  struct Case {
    const Expression* value;
    bool translate;
    std::string text;
  };
  Expression integer(-12), text(str("it's"), kExprString), list(integers({1, 2, 3})),
      empty;
  // The translate flag matters for the single constant, which gives "b" or "2". The checked list
  // gives its numbers even with the flag false. The quote in "it's" comes back as it is, so
  // quoting for SQL is not done here. The monad set is printed in ascending order although it was
  // written 5-9 first.
  const Case cases[] = {
      {&integer, false, "-12"},         {&text, true, "it's"},
      {&constant, false, "b"},          {&constant, true, "2"},
      {&list, false, " 1 2 3 "},        {&constants, false, " 2 1 "},
      {&unchecked, false, " b a "},     {&empty, false, ""},
      {&som, false, " { 1-2, 5-9 } "},
  };
  for (const Case& c : cases) {
    // The string starts with other content, so a call that appends to it or leaves it untouched is
    // caught.
    std::string out = "stale";
    ASSERT_TRUE(c.value->toString(env(), out, c.translate));
    EXPECT_EQ(out, c.text);
  }
  // The copies belong to the caller, hence the smart pointers. A checked list of constants yields
  // integers, one that was never checked still yields names, and a value that is no list yields
  // null.
  std::unique_ptr<IntegerList> values(constants.getIntegerListCopy());
  ASSERT_NE(values, nullptr);
  // The joined text has the separator before the first and after the last element as well as in
  // between.
  EXPECT_EQ(values->joinToString(","), ",2,1,");
  EXPECT_EQ(integer.getIntegerListCopy(), nullptr);
  std::unique_ptr<StringList> names(unchecked.getStringListCopy());
  EXPECT_EQ(names->joinToString(","), ",b,a,");
}

TEST_F(MQLTypes, AccessorsRefuseOtherKinds) {
  Expression integer(3), text(str("s"), kExprString), id(str("a"), kExprIdentifier);
  // This value is left without its weed call on purpose, to show that both the accessor and the
  // text form refuse it.
  Expression unweeded(literalOf({{1, 2}}));
  EXPECT_EQ(integer.getInteger(), 3);
  EXPECT_EQ(text.getString(), "s");
  EXPECT_EQ(id.getIdentifier(), "a");
  // Reading a value as the wrong kind throws instead of returning a default, so callers have to
  // test the kind first.
  EXPECT_EQ(textThrownBy([&] { text.getInteger(); }), "type was not kExprInteger");
  EXPECT_EQ(textThrownBy([&] { id.getString(); }), "type was not kExprString");
  EXPECT_EQ(textThrownBy([&] { text.getIdentifier(); }), "Type was not kExprIdentifier");
  EXPECT_EQ(textThrownBy([&] { text.getEnumValue(); }), "Type is not kExprIdentifier");
  EXPECT_EQ(textThrownBy([&] { text.getSetOfMonads(); }), "type was not kExprSetOfMonads");
  EXPECT_EQ(textThrownBy([&] { unweeded.getSetOfMonads(); }),
            "m_pSOM was nil. Weed wasn't called on Expression.");
  std::string out;
  EXPECT_EQ(textThrownBy([&] { unweeded.toString(env(), out, false); }), "m_pSOM was nil");
  // The constructors are shared by several kinds, so the kind passed along must fit the argument:
  // a single string is a string or an identifier, not an integer.
  EXPECT_EQ(textThrownBy([] { Expression e(str("s"), kExprInteger); }),
            "Type was neither kExprString nor kExprIdentifier");
  EXPECT_EQ(textThrownBy([] { Expression e(new StringList(), kExprString); }),
            "Type was neither kExprListOfIdentifier nor kExprEmptyList");
}

// ---- Feature declarations ---------------------------------------------------

// One written declaration: name, type, default (or null).
struct Decl {
  const char* name;
  // The type and value are functions, so that a table row can be copied freely while each chain
  // gets objects of its own to own.
  std::function<MQLType*()> type;
  std::function<Expression*()> value;
};

// The chain as the parser builds it, the declaration written last at the head.
std::unique_ptr<FeatureDeclaration> declarations(const std::vector<Decl>& written) {
  FeatureDeclaration* head = nullptr;
  for (const Decl& d : written) {
    // A declaration without a default passes null, which is what later makes the checks supply
    // one. The previous head becomes the next element, so the chain runs from last to first.
    head = new FeatureDeclaration(str(d.name), d.type(), d.value ? d.value() : nullptr, false,
                                  head);
  }
  return std::unique_ptr<FeatureDeclaration>(head);
}

auto kInt = [] { return new MQLType(kInteger, false); };

// Runs the checks in the statement's order; the first failing step's name.
std::string checkAll(MQLExecEnv* pEE, FeatureDeclaration& chain) {
  bool bResult = true;
  chain.weed(pEE, bResult);
  if (!bResult) return "weed";
  if (!chain.symbolEnumerationsExist(pEE, bResult)) return "symbol: database";
  if (!bResult) return "symbol";
  if (!chain.symbolDefaultEnumConstantsExist(pEE, bResult)) return "symbol: database";
  if (!bResult) return "symbol";
  // This step has no flag: by now every enumeration is known to exist, so only the database can
  // fail.
  if (!chain.typeAssignTypeIDs(pEE)) return "type: database";
  // Besides checking the written defaults, this step fills in the missing ones, so it can also
  // fail for a declaration that gave none.
  if (!chain.typeDefaultValues(pEE, bResult)) return "type: database";
  if (!bResult) return "type";
  return "passed";
}

TEST_F(MQLTypes, FaultyDeclarationsAreRefusedAtTheirStepWithTheirText) {
  struct Case {
    std::vector<Decl> written;
    const char* step;
    std::string message;
  };
  // The implicit names are refused in any case, and the text repeats the name as written. A name
  // must be an identifier because anything else could reach the SQL text, as the third refused
  // pattern with DROP TABLE shows. A faulty monad set default stops at weed already. With -1 for
  // an id_d, the value's own explanation comes before the declaration's text. In the chain ok, g,
  // h both g and h are wrong, but only g is reported: checking follows the written order, not the
  // chain's, and stops at the first error.
  const Case cases[] = {
      {{{"Self", kInt, nullptr}}, "weed",
       "Feature 'Self' is implicitly declared and cannot be declared explicitly.\n"},
      {{{"MONAD_COUNT", kInt, nullptr}}, "weed",
       "Feature 'MONAD_COUNT' is implicitly declared and cannot be declared explicitly.\n"},
      {{{"first_monad", kInt, nullptr}}, "weed",
       "Feature 'first_monad' is implicitly declared and cannot be declared explicitly.\n"},
      {{{"x INT); DROP TABLE object_types; --", kInt, nullptr}}, "weed",
       "Feature name 'x INT); DROP TABLE object_types; --' is not an identifier.\n"},
      {{{"9lives", kInt, nullptr}}, "weed", "Feature name '9lives' is not an identifier.\n"},
      {{{"f", [] { return new MQLType(kSetOfMonads, false); },
         [] { return new Expression(literalOf({{5, 2}})); }}},
       "weed",
       "Range in monad set must be monotonic (i.e., in 'A - B',\n"
       "B must be greater than or equal to A).\nThe offending mse was 5-2.\n"},
      {{{"f", [] { return new MQLType(str("nosuch"), false, false); }, nullptr}}, "symbol",
       "Enumeration nosuch used as the type of feature f does not exist.\n"},
      {{{"f", [] { return new MQLType(str("nosuch"), true, false); }, nullptr}}, "symbol",
       "Enumeration nosuch used as the type of feature f does not exist.\n"},
      {{{"f", [] { return new MQLType(str("e"), false, false); },
         [] { return new Expression(str("zz"), kExprIdentifier); }}},
       "symbol",
       "Enumeration constant zz does not exist in the enumeration e used as the type of feature "
       "f.\n"},
      {{{"f", [] { return new MQLType(kID_D, false); }, [] { return new Expression(-1); }}},
       "type",
       "You cannot assign a number below 0 to an id_d.\n"
       "Feature f is not type-compatible with its default value.\n"},
      {{{"f", kInt, [] { return new Expression(str("7"), kExprString); }}}, "type",
       "Feature f is not type-compatible with its default value.\n"},
      {{{"f", kInt, [] { return new Expression(integers({1, 2})); }}}, "type",
       "Feature f is not type-compatible with its default value.\n"},
      {{{"f", [] { return new MQLType(str("nodefault"), false, false); }, nullptr}}, "type",
       "The specified default enumeraiton constant does not exist for the enumeration of "
       "feature f.\n"},
      {{{"ok", kInt, nullptr},
        {"g", kInt, [] { return new Expression(str("no"), kExprString); }},
        {"h", [] { return new MQLType(kID_D, false); }, [] { return new Expression(-3); }}},
       "type",
       "Feature g is not type-compatible with its default value.\n"},
      {{{"f", [] { return new MQLType(kID_D, false); }, [] { return new Expression(0); }},
        {"l", [] { return new MQLType(str("e"), true, false); },
         [] { return new Expression(identifiers({"a", "b"}), kExprListOfIdentifier); }}},
       "passed", ""},
  };
  for (const Case& c : cases) {
    // A new chain is built for each case, since the steps leave ids and defaults in it; the
    // unique_ptr on the head frees the whole chain.
    auto chain = declarations(c.written);
    EXPECT_EQ(checkAll(env(), *chain), c.step) << c.written.front().name;
    EXPECT_EQ(m_fixture.takeErrors(), c.message) << c.written.front().name;
  }
}

TEST_F(MQLTypes, SuppliedDefaultsAndTheFeatureInfosMadeFromDeclarations) {
  auto chain = declarations({
      {"i", kInt, nullptr},
      {"d", [] { return new MQLType(kID_D, true); }, nullptr},
      {"s", [] { return new MQLType(kString, true, true); }, nullptr},
      {"a", [] { return new MQLType(kASCII, false, false); }, nullptr},
      {"en", [] { return new MQLType(str("e"), false, false); }, nullptr},
      {"le", [] { return new MQLType(str("e"), true, false); }, nullptr},
      {"li", [] { return new MQLType(kListOfInteger); }, nullptr},
      {"ld", [] { return new MQLType(kListOfID_D); }, nullptr},
      {"som", [] { return new MQLType(kSetOfMonads, false); }, nullptr},
      {"given", [] { return new MQLType(str("e"), false, false); },
       [] { return new Expression(str("b"), kExprIdentifier); }},
      {"listed", [] { return new MQLType(kListOfInteger); },
       [] { return new Expression(integers({4, 5})); }},
      {"set", [] { return new MQLType(kSetOfMonads, false); },
       [] { return new Expression(literalOf({{3, 4}, {1, 1}})); }},
  });
  // The checks have to run first: they assign the type ids and supply the defaults that
  // toFeatureInfo reads.
  ASSERT_EQ(checkAll(env(), *chain), "passed") << m_fixture.takeErrors();
  std::string infos;
  for (const FeatureDeclaration* p = chain.get(); p != nullptr; p = p->getNext()) {
    // The object only needs some value to start with; toFeatureInfo fills in the name, type and
    // default.
    FeatureInfo info("", "", 0, "");
    ASSERT_TRUE(p->toFeatureInfo(env(), info));
    // The chain is walked from the declaration written last, so each line is put in front of the
    // earlier ones to bring back the written order.
    infos = info.getName() + "|" + std::to_string(info.getType()) + "|" +
            info.getDefaultValue() + "\n" + infos;
  }
  // The supplied defaults depend on the type: numbers and id_ds get 0, and the enumeration gets
  // its default constant. That constant is stored by name, so "en" has a and not 1, and "given"
  // keeps b. Integer lists are stored with a space on either side of each number, and monad sets
  // in sorted form, so { 3-4, 1 } becomes 1, 3-4. The type numbers still carry the flags, such as
  // 3 + 256 = 259 for the indexed id_d.
  EXPECT_EQ(infos,
            "i|0|0\n"
            "d|259|0\n"
            "s|769|\n"
            "a|2|\n"
            "en|65540|a\n"
            "le|65548|\n"
            "li|8|\n"
            "ld|11|\n"
            "som|5| {  } \n"
            "given|65540|b\n"
            "listed|8| 4 5 \n"
            "set|5| { 1, 3-4 } \n");
}

TEST(IdentifierNames, WhatCountsAsAnIdentifier) {
  // Underscores count as letters, even in first place, and digits are allowed from the second
  // character on.
  for (const char* good : {"a", "_", "Word", "first_monad", "x9", "_9_"}) {
    EXPECT_TRUE(isMQLIdentifier(good)) << good;
  }
  // The whole text must match: a trailing semicolon or newline is enough to refuse a name, and so
  // is a letter outside ASCII.
  for (const char* bad : {"", "9a", "a-b", "a b", "word;", "wörd", "a\n", "\"a\"", "a.b"}) {
    EXPECT_FALSE(isMQLIdentifier(bad)) << bad;
  }
}

}  // namespace
