/*
 * Pins down how OvexValue, a tagged value holding a number, a string, an integer list or a set of
 * monads, compares, prints, copies and refuses misuse. Small builder functions make the values,
 * and a table feeds them through compare(), folding a true result, a false result and a thrown
 * exception into one string so that a single equality check covers all three. The other tests call
 * constructors, accessors, assignment and the text forms directly. List values are built from heap
 * lists that belong to the value once its constructor has succeeded, so ownership matters in
 * several tests.
 */
#include "ovex_value.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "enum_const_cache.h"
#include "infos.h"
#include "monads.h"
#include "string_list.h"
#include "text_thrown_by.h"

namespace {

// The caller owns the returned list. listV() and idListV() pass it straight to an OvexValue, which
// takes it over; the refusal test keeps the pointer and deletes it itself.
IntegerList* newList(std::initializer_list<long> items) {
  IntegerList* pList = new IntegerList();
  for (long i : items) pList->append(i);
  return pList;
}

OvexValue intV(int64_t i) { return OvexValue(kEVInteger, i); }
OvexValue enumV(int64_t i) { return OvexValue(kEVEnum, i); }
// The argument is 64 bits wide so that a case can pass more than an ID_D keeps: idV(0x100000005LL)
// compares equal to 5 in the table.
OvexValue idV(int64_t i) { return OvexValue(kEVID_D, i); }
OvexValue strV(const std::string& s) { return OvexValue(s); }
OvexValue listV(std::initializer_list<long> items) {
  return OvexValue(kEVListOfInteger, newList(items));
}
// Same list type as in listV() under another kind tag, which lets the table show that list
// equality goes by the elements: listV({7}) equals idListV({7}).
OvexValue idListV(std::initializer_list<long> items) {
  return OvexValue(kEVListOfID_D, newList(items));
}
// Each pair is an inclusive first-last range, so a single monad is written twice: {{1, 3}, {5, 5}}
// holds 1, 2, 3 and 5. No pairs give an empty set.
OvexValue somV(std::initializer_list<std::pair<int, int>> ranges) {
  SetOfMonads som;
  for (const auto& r : ranges) som.add(r.first, r.second);
  return OvexValue(som);
}

const char* const kTrue = "true";
const char* const kFalse = "false";

// One row of the table. compare() is called on left with right as its argument, and swapping them
// picks another rule: "int HAS list" is refused, while "list HAS int" is true.
struct CompareCase {
  const char* what;
  OvexValue left;
  eComparisonOp op;
  OvexValue right;
  std::string expected;  // "true", "false" or the exception's text proper
};

// Every rule of OvexValue::compare, with the exact texts of its refusals.
TEST(OvexValue, ComparisonTable) {
  // Shared by the list rows that use HAS with a list, HAS with a string, and = with an integer.
  const std::string kAtomic =
      "Other must be an atomic value of either Int, ID_D or Enum type";
  // Shared by rows with the set on either side. Only the integer kind passes as a monad, so an
  // ID_D or enum holding 5 is refused although 5 is in the set; a list on the left accepts all
  // three kinds.
  const std::string kSomOther =
      "Other must be an atomic value of Int, or a set of monads.";
  // Filling the vector from an initializer list copies each row, so the list and set values pass
  // through OvexValue's copy constructor before they are compared. Where a row breaks two rules,
  // its text fixes which check comes first: an integer IN a string reports the string kind, not
  // the unknown operator.
  const std::vector<CompareCase> cases = {
      // Atomic against atomic: signed 64-bit order, whatever the kinds.
      {"int = id_d", intV(5), kEqual, idV(5), kTrue},
      {"int < enum", intV(5), kLessThan, enumV(7), kTrue},
      {"int > int", intV(5), kGreaterThan, intV(7), kFalse},
      {"int <> int", intV(5), kNotEqual, intV(7), kTrue},
      {"int <= equal", intV(7), kLessThanOrEqual, intV(7), kTrue},
      {"int >= below", intV(6), kGreaterThanOrEqual, intV(7), kFalse},
      {"negative", intV(-1), kLessThan, intV(0), kTrue},
      {"beyond 32 bits", intV(5000000000LL), kGreaterThan, intV(4), kTrue},
      {"id_d keeps low 32 bits", idV(0x100000005LL), kEqual, intV(5), kTrue},
      {"enum = enum", enumV(3), kEqual, enumV(3), kTrue},
      {"int ~ int", intV(1), kTilde, intV(1), "Unknown operator"},
      {"int IN int", intV(1), kIn, intV(1), "Unknown operator"},
      {"int = string", intV(5), kEqual, strV("5"), "kind is string"},
      {"int IN string", intV(5), kIn, strV("5"), "kind is string"},
      // Atomic against a collection: membership under IN only.
      {"int IN list", intV(2), kIn, listV({1, 2, 3}), kTrue},
      {"int IN list, absent", intV(4), kIn, listV({1, 2, 3}), kFalse},
      {"id_d IN id_d list", idV(3), kIn, idListV({1, 2, 3}), kTrue},
      {"int HAS list", intV(2), kHas, listV({1, 2, 3}), "operator is not kIn"},
      {"int = list", intV(2), kEqual, listV({2}), "operator is not kIn"},
      {"int IN set", intV(5), kIn, somV({{1, 3}, {5, 5}}), kTrue},
      {"int IN set, absent", intV(4), kIn, somV({{1, 3}, {5, 5}}), kFalse},
      {"int = set", intV(5), kEqual, somV({{5, 5}}), "operator is not kIn"},
      {"enum IN set", enumV(5), kIn, somV({{1, 3}, {5, 5}}), kSomOther},
      {"id_d IN set", idV(5), kIn, somV({{1, 3}, {5, 5}}), kSomOther},
      // Strings: unsigned bytes, a proper prefix first, no case folding.
      {"abc < abd", strV("abc"), kLessThan, strV("abd"), kTrue},
      {"ab < abc", strV("ab"), kLessThan, strV("abc"), kTrue},
      {"B < a", strV("B"), kLessThan, strV("a"), kTrue},
      {"high byte after ASCII", strV("\xC3\xA9"), kGreaterThan, strV("z"), kTrue},
      {"equal", strV("abc"), kEqual, strV("abc"), kTrue},
      {"not equal", strV("abc"), kNotEqual, strV("ABC"), kTrue},
      {"<= equal", strV("x"), kLessThanOrEqual, strV("x"), kTrue},
      {">= before", strV("a"), kGreaterThanOrEqual, strV("b"), kFalse},
      {"empty first", strV(""), kLessThan, strV("a"), kTrue},
      {"string ~", strV("abc"), kTilde, strV("a.c"), "Unknown operator"},
      {"string !~", strV("abc"), kNotTilde, strV("a.c"), "Unknown operator"},
      {"string = int", strV("5"), kEqual, intV(5), "Kind is not EVString"},
      // Lists.
      {"list HAS int", listV({1, 2, 3}), kHas, intV(2), kTrue},
      {"list IN int", listV({1, 2, 3}), kIn, intV(2), kTrue},
      {"list HAS id_d", listV({1, 2, 3}), kHas, idV(3), kTrue},
      {"list HAS enum, absent", listV({1, 2, 3}), kHas, enumV(4), kFalse},
      {"list = same", listV({1, 2, 3}), kEqual, listV({1, 2, 3}), kTrue},
      {"list = shorter", listV({1, 2, 3}), kEqual, listV({1, 2}), kFalse},
      {"list = longer", listV({1, 2}), kEqual, listV({1, 2, 3}), kFalse},
      {"list = reordered", listV({1, 2}), kEqual, listV({2, 1}), kFalse},
      {"empty = empty", listV({}), kEqual, listV({}), kTrue},
      {"list = id_d list", listV({7}), kEqual, idListV({7}), kTrue},
      {"list = int", listV({1, 2, 3}), kEqual, intV(1), kAtomic},
      {"list HAS list", listV({1}), kHas, listV({1}), kAtomic},
      {"list HAS string", listV({1}), kHas, strV("1"), kAtomic},
      {"list < int", listV({1, 2, 3}), kLessThan, intV(1),
       "Op is neither kHas nor kIn, nor kEqual"},
      // Sets of monads.
      {"set HAS 5", somV({{1, 3}, {5, 5}}), kHas, intV(5), kTrue},
      {"set HAS 4", somV({{1, 3}, {5, 5}}), kHas, intV(4), kFalse},
      {"set IN 2", somV({{1, 3}, {5, 5}}), kIn, intV(2), kTrue},
      {"set = same", somV({{1, 3}, {5, 5}}), kEqual, somV({{1, 3}, {5, 5}}),
       kTrue},
      {"set = other", somV({{1, 3}}), kEqual, somV({{1, 4}}), kFalse},
      {"set HAS id_d", somV({{1, 3}, {5, 5}}), kHas, idV(5), kSomOther},
      {"set HAS enum", somV({{1, 3}, {5, 5}}), kHas, enumV(5), kSomOther},
      {"set IN set", somV({{1, 3}}), kIn, somV({{1, 3}}), kSomOther},
      {"set = int", somV({{1, 3}}), kEqual, intV(1), kSomOther},
      {"set < int", somV({{1, 3}}), kLessThan, intV(1),
       "Op is neither kHas nor kIn nor kEqual"},
  };

  for (const CompareCase& c : cases) {
    std::string got;
    // A row that expects a refusal but gets a result, or the reverse, fails as a plain string
    // mismatch, and the loop goes on to the next row.
    try {
      got = c.left.compare(c.right, c.op) ? kTrue : kFalse;
    } catch (const KorpexException& e) {
      // what() carries more than the message itself, so it is reduced to the part that the table
      // states.
      got = thrownText(e.what());
    }
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(OvexValue, ConstructionAndAccessRefusals) {
  // The kind is checked at run time: a number can become an integer, enum or ID_D value, but not a
  // string or a set.
  EXPECT_EQ(textThrownBy([] { OvexValue v(kEVString, int64_t(5)); }),
            "Unknown eEVkind");
  EXPECT_EQ(textThrownBy([] { OvexValue v(kEVSetOfMonads, 0); }),
            "Unknown eEVkind");

  // A list refused by the constructor stays the caller's.
  IntegerList* pList = newList({1});
  EXPECT_EQ(textThrownBy([pList] { OvexValue v(kEVInteger, pList); }),
            "kind is neither EVListOfInteger nor EVListOfID_D");
  // Reading the list after the throw shows that it was neither freed nor changed. If the
  // constructor freed it, this line and the delete below would touch dead memory.
  EXPECT_EQ(pList->joinToString(" "), " 1 ");
  delete pList;

  const OvexValue i = intV(3);
  // A getter of the wrong kind throws instead of converting: i holds 3, yet getString() does not
  // yield "3". toString() is the way to text.
  EXPECT_EQ(textThrownBy([&] { i.getString(); }),
            "OvexValue::getString() called when the OvexValue is not a "
            "string.");
  EXPECT_EQ(textThrownBy([&] { i.getIntegerList(); }),
            "OvexValue::getIntegerList() called when the OvexValue is neither "
            "a list of integer, nor a list of ID_D.");
  EXPECT_EQ(textThrownBy([&] { i.getSOM(); }),
            "OvexValue::getSOM() called when the OvexValue is not a set of "
            "monads.");
  EXPECT_EQ(textThrownBy([] { intV(3).setString("x"); }), "Kind is not string");

  OvexValue s = strV("old");
  // setString() replaces the text of a value that is already a string; it cannot change the kind,
  // as the refusal above shows. Assignment can.
  s.setString("new");
  EXPECT_EQ(s.getString(), "new");
  // A default value is a usable integer 0, not a separate empty state.
  EXPECT_EQ(OvexValue().getKind(), kEVInteger);
  EXPECT_EQ(OvexValue().getInt(), 0);
  EXPECT_EQ(idV(-3).getID_D(), -3);
}

TEST(OvexValue, TextForms) {
  EXPECT_EQ(listV({1, 2, 3}).toString(), " 1 2 3 ");
  // An empty list gives no text at all, whereas an empty set still prints its braces with two
  // blanks between them.
  EXPECT_EQ(listV({}).toString(), "");
  EXPECT_EQ(intV(-7).toString(), "-7");
  // 9000000000 does not fit in 32 bits. An enum value keeps it whole, while an ID_D would keep
  // only the low half.
  EXPECT_EQ(enumV(9000000000LL).toString(), "9000000000");
  EXPECT_EQ(idV(42).toString(), "42");
  EXPECT_EQ(strV("a b").toString(), "a b");
  EXPECT_EQ(somV({}).toString(), " {  } ");
  EXPECT_EQ(somV({{1, 3}, {5, 5}}).toString(), " { 1-3, 5 } ");
}

TEST(OvexValue, CopiesAreDeepAndIndependent) {
  // The source lives on the heap so that it can be destroyed while the copy is still in use.
  OvexValue* pSource = new OvexValue(listV({1, 2}));
  OvexValue copy(*pSource);
  // getIntegerList() gives access to the value's own list, so this append changes the source. A
  // copy sharing that list would gain the 3 and be left with a dangling pointer after the delete.
  pSource->getIntegerList()->append(3);
  EXPECT_NE(copy.getIntegerList(), pSource->getIntegerList());
  delete pSource;
  EXPECT_EQ(copy.toString(), " 1 2 ");

  OvexValue set = somV({{1, 3}});
  // Starts as the integer 0, so the assignment has to change the kind as well as duplicate the
  // set.
  OvexValue assigned;
  assigned = set;
  set = strV("replaced");  // frees the set, takes a string
  EXPECT_EQ(assigned.getKind(), kEVSetOfMonads);
  EXPECT_EQ(assigned.toString(), " { 1-3 } ");
  EXPECT_EQ(set.getString(), "replaced");

  // An assignment that freed its old set before copying would, through this alias, destroy the
  // very set it is about to read.
  OvexValue& alias = assigned;
  assigned = alias;  // self-assignment keeps the value
  EXPECT_EQ(assigned.toString(), " { 1-3 } ");
}

TEST(OvexValue, TextWithEnumerationNames) {
  EnumConstCache cache;
  cache.addEnumConst(0x10000, "colour", EnumConstInfo("red", 1, true));
  cache.addEnumConst(0x10000, "colour", EnumConstInfo("green", 2, false));
  // A feature type combines the enum's id with type flags, so the look-up must separate them again
  // to find 0x10000 in the cache. The index flag must not disturb that.
  const int kEnumFeature = 0x10000 | FEATURE_TYPE_ENUM | FEATURE_TYPE_WITH_INDEX;
  const int kListFeature = 0x10000 | FEATURE_TYPE_LIST_OF_ENUM;

  EXPECT_EQ(listV({1, 2}).toStringWithEnumNames(kListFeature, cache),
            " red green ");
  // Unlike toString(), this form writes its opening and closing blank even when no name stands
  // between them.
  EXPECT_EQ(listV({}).toStringWithEnumNames(kListFeature, cache), "  ");
  EXPECT_EQ(enumV(2).toStringWithEnumNames(kEnumFeature, cache), "green");
  // Anything else is the plain text form.
  EXPECT_EQ(intV(2).toStringWithEnumNames(kEnumFeature, cache), "2");
  // Both sides must agree: the 2 above has an enum feature type but is an integer value, and here
  // the feature type is a list of plain integers, so 1 does not become "red".
  EXPECT_EQ(listV({1}).toStringWithEnumNames(FEATURE_TYPE_LIST_OF_INTEGER,
                                             cache),
            " 1 ");
  // A value that names no constant keeps its number.
  EXPECT_EQ(enumV(9).toStringWithEnumNames(kEnumFeature, cache), "9");
}

}  // namespace
