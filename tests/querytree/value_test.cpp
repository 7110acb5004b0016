// Comparison values: kinds, their OvexValues and text, and misuse.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mql_object_reference_usage.h"
#include "mql_value.h"
#include "ovex_value.h"
#include "word_database.h"
#include "text_thrown_by.h"

using namespace querytest;

// Builds comparison values of each kind directly, without a parser, and checks what they convert
// to and which exception a wrong request raises. An enumeration constant starts as a bare name and
// needs symbol() to look up its number before its value is read.
TEST(Value, KindsValuesAndTexts) {
  WordDatabase words;
  Value noun(str("noun"), kValEnumConst);
  bool bResult = false;
  ASSERT_TRUE(noun.symbol(words.env(), FEATURE_TYPE_ENUM | words.posEnum(), -1, bResult));
  ASSERT_TRUE(bResult) << words.takeErrors();
  EXPECT_EQ("noun", noun.getEnumConst());
  EXPECT_EQ("1", noun.toString(nullptr));  // the value, not the name
  EXPECT_EQ(kEVEnum, noun.getOvexValue()->getKind());
  EXPECT_EQ(noun.getOvexValue(), noun.getOvexValue());  // built once

  Value seven(-7);
  EXPECT_EQ("-7", seven.toString(nullptr));
  // makeOvexValue() hands over a new object that the caller must delete, whereas getOvexValue()
  // keeps returning the one held by the value.
  EXPECT_EQ(-7, std::unique_ptr<OvexValue>(seven.makeOvexValue())->getInt());

  Value text(str("amo"), kValString);
  EXPECT_EQ("amo", text.toString(nullptr));
  EXPECT_EQ("amo", text.getOvexValue()->getString());

  // An object reference has no value of its own, so both conversions throw. Its key is in lower
  // case: "W" gives "w".
  Value usage(new ObjectReferenceUsage(str("W"), str("first_monad"), str("monads")));
  EXPECT_EQ("w", usage.getObjectReferenceUsage()->getReferenceKey());
  EXPECT_EQ("Unknown value string", textThrownBy([&] { usage.getOvexValue(); }));
  EXPECT_EQ("value kind was kValObjectReferenceUsage, which it shouldn't be",
            textThrownBy([&] { delete usage.makeOvexValue(); }));
}

TEST(Value, AskingForAnotherKindThrows) {
  Value seven(7);
  Value text(str("a"), kValString);
  EXPECT_EQ("value kind was not enumconst", textThrownBy([&] { seven.getEnumConst(); }));
  EXPECT_EQ("value kind was not string", textThrownBy([&] { seven.getString(); }));
  EXPECT_EQ("value kind was not integer", textThrownBy([&] { text.getInteger(); }));
  EXPECT_EQ("value kind was not object reference usage",
            textThrownBy([&] { text.getObjectReferenceUsage(); }));
  // The constructor taking a string accepts just the two kinds that are stored as text.
  EXPECT_EQ("value kind was neither enumconst nor string",
            textThrownBy([] { Value(str("x"), kValInteger); }));
}

TEST(Value, AnUnknownConstantIsACompilerError) {
  WordDatabase words;
  Value nosuch(str("nosuch"), kValEnumConst);
  bool bResult = true;
  // The return value and bResult answer different questions: an unknown name leaves the call
  // itself successful and only clears bResult, which therefore starts as true here.
  ASSERT_TRUE(nosuch.symbol(words.env(), FEATURE_TYPE_ENUM | words.posEnum(), -1, bResult));
  EXPECT_FALSE(bResult);
  EXPECT_EQ("The enumeration constant nosuch does not exist\nin the enumeration of the feature.\n",
            words.takeErrors());
}
