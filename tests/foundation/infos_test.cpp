/*
 * Covers the catalogue records and the bit layout of feature type ids. A large part concerns
 * computed features, which are recognised by name, fetch a set of monads and turn it into an
 * integer through changeIntoComputedValue. The value is converted in place, and a value of the
 * wrong kind is refused with an exact message.
 */
#include "infos.h"

#include <gtest/gtest.h>

#include <vector>

#include "monads.h"
#include "ovex_value.h"
#include "text_thrown_by.h"

namespace {

TEST(FeatureTypeId, LayoutOfDeclarations) {
  // string FROM SET WITH INDEX; an indexed feature of enumeration 0x30000;
  // a list of that enumeration.
  EXPECT_EQ(FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET | FEATURE_TYPE_WITH_INDEX,
            0x301);
  const int enum_id = 0x30000;
  // The id of an enumeration occupies the bits from 16 up, so adding flags below it cannot disturb
  // it: 0x30000 + 0x4 + 0x100 = 0x30104.
  EXPECT_EQ(enum_id + FEATURE_TYPE_ENUM + FEATURE_TYPE_WITH_INDEX, 0x30104);
  EXPECT_EQ(enum_id + FEATURE_TYPE_LIST_OF_ENUM, 0x3000C);
  EXPECT_EQ(featureTypeIdBasicType(0x30104), FEATURE_TYPE_ENUM);
  EXPECT_EQ(featureTypeIdBasicType(0x3000C), FEATURE_TYPE_LIST_OF_ENUM);
  EXPECT_EQ(featureTypeIdEnumId(0x30104), enum_id);
  // No bits above 15 are set, so the type belongs to no enumeration and the id is 0.
  EXPECT_EQ(featureTypeIdEnumId(0x301), 0);
  // Bit 31 carries nothing.
  EXPECT_EQ(featureTypeIdEnumId(static_cast<int>(0x80030004u)), enum_id);
}

// 0x30104 has the index bit set but still counts as not indexed, because it carries an enumeration
// id.
TEST(FeatureTypeId, IndexTestExcludesEnumerations) {
  struct Case { int type_id; bool indexed; };
  const std::vector<Case> cases = {
      {0x100, true},  {0x101, true},   {0x103, true},    {0x301, true},
      {0x30104, false}, {0x201, false}, {0x0, false},    {0x3000C, false},
      {0x104, true},  // the rule reads bit 8 and the bits above 15 only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(featureTypeIdIsWithIndex(c.type_id), c.indexed)
        << std::hex << c.type_id;
  }
}

TEST(FeatureInfo, ComputedFeaturesAreRecognisedInAnyCase) {
  // The type 7 passed in is ignored for a computed feature: the result is an integer, although a
  // set of monads is what gets fetched. An empty parameter defaults to "monads".
  const FeatureInfo fm("First_MONAD", "", 7, "");
  EXPECT_EQ(fm.getComputedFeatureKind(), kCFKFirstMonad);
  EXPECT_TRUE(fm.isComputed());
  EXPECT_FALSE(fm.isSelf());
  EXPECT_EQ(fm.getType(), FEATURE_TYPE_INTEGER);
  EXPECT_EQ(fm.getRetrievedType(), FEATURE_TYPE_SET_OF_MONADS);
  EXPECT_EQ(fm.getParameter(), "monads");
  EXPECT_EQ(fm.getRetrievedFeatureName(), "monads");
  EXPECT_EQ(fm.getHumanReadableFeatureName(), "First_MONAD(monads)");
  EXPECT_FALSE(fm.canBePreQueried());

  // A given parameter names the set to fetch instead of the default.
  const FeatureInfo len("monad_set_length", "clause_som", 0, "");
  EXPECT_EQ(len.getRetrievedFeatureName(), "clause_som");
  EXPECT_EQ(len.getHumanReadableFeatureName(), "monad_set_length(clause_som)");

  // self keeps its parameter but does not use it in either name, and both names come out in lower
  // case.
  const FeatureInfo self("SELF", "something", 0, "");
  EXPECT_EQ(self.getComputedFeatureKind(), kCFKSelf);
  EXPECT_TRUE(self.isSelf());
  EXPECT_EQ(self.getType(), FEATURE_TYPE_ID_D);
  EXPECT_EQ(self.getRetrievedType(), FEATURE_TYPE_ID_D);
  EXPECT_EQ(self.getRetrievedFeatureName(), "self");
  EXPECT_EQ(self.getParameter(), "something");
  EXPECT_EQ(self.getHumanReadableFeatureName(), "self");
  EXPECT_TRUE(self.canBePreQueried());

  // A stored feature keeps the type it was given, and fetched and final type are the same.
  const FeatureInfo stored("surface", "", 0x201, "x");
  EXPECT_EQ(stored.getComputedFeatureKind(), kCFKNone);
  EXPECT_EQ(stored.getType(), 0x201);
  EXPECT_EQ(stored.getRetrievedType(), 0x201);
  EXPECT_EQ(stored.getRetrievedFeatureName(), "surface");
  EXPECT_EQ(stored.getDefaultValue(), "x");
  EXPECT_EQ(stored.getHumanReadableFeatureName(), "surface");

  EXPECT_EQ(getComputedFeatureKind("monads"), kCFKNone);
  // Only the bare name is recognised; the readable form with its parameter in parentheses is not.
  EXPECT_EQ(getComputedFeatureKind("first_monad(monads)"), kCFKNone);
  EXPECT_EQ(getComputedFeatureKind("LAST_monad"), kCFKLastMonad);
  EXPECT_EQ(getComputedFeatureKind("Monad_Count"), kCFKMonadCount);
}

// Default values count, and names are compared with case, unlike the lookup of computed features.
TEST(FeatureInfo, EqualityIgnoresTheParameter) {
  EXPECT_TRUE(FeatureInfo("f", "a", 0, "0") == FeatureInfo("f", "b", 0, "0"));
  EXPECT_FALSE(FeatureInfo("f", "", 0, "0") == FeatureInfo("f", "", 0, "1"));
  EXPECT_FALSE(FeatureInfo("f", "", 0, "") == FeatureInfo("F", "", 0, ""));
}

// Wraps the set in a value, converts it in place and returns the integer. The kind is checked
// first because getInt is meaningful only for an integer.
int64_t computed(const std::string& name, const SetOfMonads& som) {
  OvexValue v(som);
  FeatureInfo(name, "", 0, "").changeIntoComputedValue(v);
  EXPECT_EQ(v.getKind(), kEVInteger);
  return v.getInt();
}

TEST(FeatureInfo, ComputedValuesFromASetOfMonads) {
  SetOfMonads som;
  som.add(1, 3);
  som.add(7);
  EXPECT_EQ(computed("monad_count", som), 4);
  // The length spans from first to last, gaps included: 7 - 1 + 1 = 7, while the count is 4.
  EXPECT_EQ(computed("monad_set_length", som), 7);
  EXPECT_EQ(computed("first_monad", som), 1);
  EXPECT_EQ(computed("last_monad", som), 7);

  // The empty set's cached bounds are MAX_MONAD and 0.
  const SetOfMonads empty;
  EXPECT_EQ(computed("monad_count", empty), 0);
  // The length is computed from the bounds without a special case for empty: 0 - 2100000000 + 1 =
  // -2099999999.
  EXPECT_EQ(computed("monad_set_length", empty), -2099999999);
  EXPECT_EQ(computed("first_monad", empty), 2100000000);
  EXPECT_EQ(computed("last_monad", empty), 0);
}

TEST(FeatureInfo, ComputedValueRefusals) {
  OvexValue integer(kEVInteger, 5);
  EXPECT_EQ(textThrownBy([&] {
              FeatureInfo("first_monad", "", 0, "").changeIntoComputedValue(integer);
            }),
            "ERROR: FeatureInfo::changeIntoComputedValue() called with left "
            "value\nwhich is not a set of monads.\n");

  // For self the value must arrive as a plain integer; one that is already an id_d is refused, and
  // the message ends with its kind number.
  OvexValue id_d(kEVID_D, 5);
  EXPECT_EQ(textThrownBy([&] {
              FeatureInfo("self", "", 0, "").changeIntoComputedValue(id_d);
            }),
            "ERROR: FeatureInfo::changeIntoComputedValue() called with left "
            "value\nwhich is not an integer, but 2\n");

  FeatureInfo("self", "", 0, "").changeIntoComputedValue(integer);
  EXPECT_EQ(integer.getInt(), 5);

  // A stored feature leaves every value alone.
  OvexValue text(std::string("abc"));
  FeatureInfo("surface", "", 1, "").changeIntoComputedValue(text);
  EXPECT_EQ(text.getString(), "abc");
  // Still holds 5, so the earlier refusal left the value untouched as well.
  FeatureInfo("surface", "", 1, "").changeIntoComputedValue(id_d);
  EXPECT_EQ(id_d.getID_D(), 5);
}

TEST(CatalogueRecords, ConstantsObjectTypesAndIdLists) {
  const EnumConstInfo red("red", 1, true);
  EXPECT_EQ(red.getName(), "red");
  EXPECT_EQ(red.getValue(), 1);
  EXPECT_TRUE(red.getIsDefault());
  EXPECT_TRUE(red == EnumConstInfo("red", 1, true));
  EXPECT_FALSE(red == EnumConstInfo("red", 1, false));

  const ObjectTypeInfo word("word", 65536, kWithSingleMonadObjects);
  EXPECT_EQ(word.getRangeType(), kWithSingleMonadObjects);
  // The range type takes part in equality, even when name and id agree.
  EXPECT_FALSE(word == ObjectTypeInfo("word", 65536, kWithSingleRangeObjects));

  ID_DList list;
  // Clearing a list that never held anything must work, as must clearing twice.
  list.clear();
  EXPECT_EQ(list.begin(), list.end());
  for (int id : {5, 3, 9}) list.append(id);
  // The ids come back in the order they were appended, not sorted.
  EXPECT_EQ(std::vector<int>(list.begin(), list.end()),
            (std::vector<int>{5, 3, 9}));
  EXPECT_EQ(list.size(), 3u);
  list.clear();
  list.clear();
  EXPECT_EQ(list.size(), 0u);
}

}  // namespace
