// Feature values, feature types and comparison operators as SQL text and as
// the engine's own kinds.
#include <gtest/gtest.h>

#include <string>

#include "fresh_database.h"
#include "infos.h"
#include "korpex_exception.h"
#include "thrown_text.h"
#include "monads.h"
#include "table.h"

namespace {

using dbtest::FreshDatabase;

// Checks the conversions that put values, types and operators into SQL, with the expected results
// mostly in tables of cases. The fixture tests each get a new database in which SetUp creates an
// enumeration and an object type with one FROM SET string feature, and literal() sends a type and
// a value through the engine for that feature. The operator tests need no such setup and work on a
// bare SQLite3OvexDB or on static functions. Input without a conversion has to throw, except that
// an unknown enumeration makes the type-name lookup return false.
class CatalogueSqlValues : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_fresh->createEnum("pos", m_pos));
    // createEnum has to come first, because it fills in the m_pos under which the constant is
    // stored.
    ASSERT_TRUE(m_fresh->CreateEnumConst(m_pos, "pos", EnumConstInfo("noun", 1, true)));
    ASSERT_TRUE(m_fresh->createObjectType(
        "word", {FeatureInfo("surface", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "")},
        kWithSingleRangeObjects, kWithoutUniqueMonads, m_word))
        << m_fresh->errorMessage();
  }

  // The type given here counts, not the FROM SET type surface was declared with, so one feature
  // serves for literals of many types. The create flag matters for FROM SET texts: false looks up
  // an id_d without storing an unknown text.
  std::string literal(int type, const std::string& value, bool create = true) {
    return m_fresh->featureValue2SQLString("word", m_word, create,
                                           FeatureInfo("surface", "", type, value));
  }

  FreshDatabase m_fresh;
  int m_pos = 0;
  int m_word = 0;
};

// Numbers go out bare; strings and lists are quoted, with an inner quote doubled, so it's becomes
// 'it''s'. An index flag or an enumeration id in the type does not change the form, and a list
// keeps its blanks.
TEST_F(CatalogueSqlValues, LiteralsByType) {
  const struct {
    int type;
    const char* value;
    const char* sql;
  } cases[] = {
      {FEATURE_TYPE_INTEGER, "-42", "-42"},
      {FEATURE_TYPE_ID_D | FEATURE_TYPE_WITH_INDEX, "7", "7"},
      {FEATURE_TYPE_ENUM | 65536, "3", "3"},
      {FEATURE_TYPE_STRING, "it's", "'it''s'"},
      {FEATURE_TYPE_ASCII | FEATURE_TYPE_WITH_INDEX, "plain", "'plain'"},
      {FEATURE_TYPE_LIST_OF_INTEGER, " 1 2 3 ", "' 1 2 3 '"},
      {FEATURE_TYPE_LIST_OF_ID_D, "", "''"},
      {FEATURE_TYPE_LIST_OF_ENUM | 65536, " 1 ", "' 1 '"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(literal(c.type, c.value), c.sql) << c.type << " " << c.value;
  }
  // A set goes in its compact stored form; the empty set too.
  for (const char* text : {" { 1-3, 7 } ", " { } "}) {
    SetOfMonads set;
    set.fromString(text);
    EXPECT_EQ(literal(FEATURE_TYPE_SET_OF_MONADS, text), "'" + set.toCompactString() + "'");
  }
  // The loop compares with whatever toCompactString gives; this line pins the empty set to an
  // empty string between quotes.
  EXPECT_EQ(literal(FEATURE_TYPE_SET_OF_MONADS, " { } "), "''");
}

// The literal of a FROM SET text is its bare id_d. With create false the unknown domus gives 0 and
// stores nothing; the next call stores it as 1, the second text becomes 2, and domus again gives 1
// without adding a row.
TEST_F(CatalogueSqlValues, FromSetTextsBecomeTheirIds) {
  const int from_set = FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET;
  EXPECT_EQ(literal(from_set, "domus", false), "0");
  EXPECT_EQ(literal(from_set, "domus"), "1");
  EXPECT_EQ(literal(from_set, "x'); DROP TABLE word_objects; --"), "2");
  EXPECT_EQ(literal(from_set, "domus"), "1");
  EXPECT_EQ(m_fresh.client("SELECT string_value FROM word_vex_surface_set ORDER BY id_d;"),
            "domus\nx'); DROP TABLE word_objects; --\n");

  ASSERT_TRUE(m_fresh->dropStringSetTable("word", "surface"));
  // A plain sentence, not a composed message.
  bool thrown = false;
  try {
    // villa has not been asked for before, so no remembered id_d can answer and the lookup must
    // reach the dropped table.
    literal(from_set, "villa");
  } catch (const OvexDBDBError& e) {
    thrown = true;
    EXPECT_EQ(e.what(), "Could not get ID_D from set in object type 'word' and from feature "
                        "'surface'.");
  }
  // Without the flag, a call that returned normally would skip the catch block and pass unnoticed.
  EXPECT_TRUE(thrown);
}

// These types go into the SQL without quotes, so the whole value has to be decimal digits with an
// optional sign. A trailing blank, a lone minus or hexadecimal is refused, and an enumeration
// takes a constant's number, not its name.
TEST_F(CatalogueSqlValues, UnquotedValuesMustBeDecimalIntegers) {
  for (int type : {FEATURE_TYPE_INTEGER, FEATURE_TYPE_ID_D, FEATURE_TYPE_ENUM | 65536}) {
    for (const char* value : {"1; DROP TABLE word_objects", "", "-", "1 ", "0x10", "noun"}) {
      EXPECT_THROW(literal(type, value), OvexDBDBError) << type << " '" << value << "'";
    }
  }
}

TEST_F(CatalogueSqlValues, TypeNamesKindsAndColumnTypes) {
  const struct {
    int type;
    const char* name;
    eEVkind kind;
    TableColumnType column;
  } cases[] = {
      {FEATURE_TYPE_INTEGER, "integer", kEVInteger, kTCInteger},
      {FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "string", kEVString, kTCString},
      {FEATURE_TYPE_ASCII, "ascii", kEVString, kTCString},
      {FEATURE_TYPE_ID_D | FEATURE_TYPE_WITH_INDEX, "id_d", kEVID_D, kTCID_D},
      {FEATURE_TYPE_SET_OF_MONADS, "set of monads", kEVSetOfMonads, kTCSetOfMonads},
      {FEATURE_TYPE_LIST_OF_INTEGER, "list of integer", kEVListOfInteger, kTCListOfInteger},
      {FEATURE_TYPE_LIST_OF_ID_D, "list of id_d", kEVListOfID_D, kTCListOfID_D},
  };
  for (const auto& c : cases) {
    std::string name;
    ASSERT_TRUE(m_fresh->getFeatureTypeName(c.type, name));
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(m_fresh->getEVkindFromFeatureType(c.type), c.kind) << c.name;
    TableColumnType column;
    // A preset text shows whether the call writes to enum_name for a type that is no enumeration.
    std::string enum_name = "untouched";
    ASSERT_TRUE(m_fresh->featureType2TableColumnType(c.type, column, enum_name));
    EXPECT_EQ(column, c.column) << c.name;
    EXPECT_EQ(enum_name, "untouched");
  }

  std::string name;
  ASSERT_TRUE(m_fresh->getFeatureTypeName(m_pos | FEATURE_TYPE_ENUM, name));
  EXPECT_EQ(name, "pos");
  ASSERT_TRUE(m_fresh->getFeatureTypeName(m_pos | FEATURE_TYPE_LIST_OF_ENUM, name));
  EXPECT_EQ(name, "list of pos");
  // A well-formed type whose id belongs to no enumeration gives false; the unknown base types
  // below throw instead.
  EXPECT_FALSE(m_fresh->getFeatureTypeName((m_pos + 65536) | FEATURE_TYPE_ENUM, name));
  EXPECT_EQ(m_fresh->getEVkindFromFeatureType(m_pos | FEATURE_TYPE_ENUM), kEVEnum);
  // As a kind, a list of enumeration constants is a list of integers; the column type below still
  // keeps the two apart.
  EXPECT_EQ(m_fresh->getEVkindFromFeatureType(m_pos | FEATURE_TYPE_LIST_OF_ENUM),
            kEVListOfInteger);
  TableColumnType column;
  std::string enum_name;
  ASSERT_TRUE(m_fresh->featureType2TableColumnType(m_pos | FEATURE_TYPE_LIST_OF_ENUM, column,
                                                   enum_name));
  EXPECT_EQ(column, kTCListOfEnum);
  EXPECT_EQ(enum_name, "pos");

  for (int unknown : {6, 7, 9, 10, 13, 255}) {
    EXPECT_THROW_TEXT(m_fresh->getEVkindFromFeatureType(unknown), KorpexException,
                      "Unknown FEATURE_TYPE.");
    EXPECT_THROW_TEXT(m_fresh->getFeatureTypeName(unknown, name), KorpexException,
                      "Unknown FEATURE_TYPE");
    EXPECT_THROW_TEXT(m_fresh->featureType2TableColumnType(unknown, column, enum_name),
                      KorpexException, "Unknown FEATURE_TYPE");
  }
}

TEST(CatalogueSqlOperators, OperatorsInSqlAndInMql) {
  SQLite3OvexDB db("ovex", "");
  const struct {
    eComparisonOp op;
    const char* sql;  // null: no SQL counterpart
    const char* mql;
  } cases[] = {{kEqual, "=", "="},
               {kLessThan, "<", "<"},
               {kGreaterThan, ">", ">"},
               {kNotEqual, "<>", "<>"},
               {kLessThanOrEqual, "<=", "<="},
               {kGreaterThanOrEqual, ">=", ">="},
               {kTilde, nullptr, "~"},
               {kNotTilde, nullptr, "!~"},
               {kIn, "IN", "IN"},
               {kHas, "LIKE", "HAS"}};
  for (const auto& c : cases) {
    EXPECT_EQ(eComparisonOp2String(c.op), c.mql);
    if (c.sql) {
      EXPECT_EQ(db.eComparisonOp2SQLString(c.op), c.sql);
    } else {
      EXPECT_THROW_TEXT(db.eComparisonOp2SQLString(c.op), KorpexException,
                        "Error: eComparisonOp2SQLString: eComparisonOp does not have a "
                        "counterpart in SQL!");
    }
  }
  EXPECT_THROW_TEXT(eComparisonOp2String(static_cast<eComparisonOp>(10)), KorpexException,
                    "Unknown eComparisonOp.");
  // SQL conversion gives a number outside the enumeration the same text as the tilde operators, so
  // the message alone does not tell the two cases apart.
  EXPECT_THROW_TEXT(db.eComparisonOp2SQLString(static_cast<eComparisonOp>(-1)), KorpexException,
                    "Error: eComparisonOp2SQLString: eComparisonOp does not have a "
                    "counterpart in SQL!");
}

TEST(CatalogueSqlOperators, WhichComparisonsGoIntoThePreQuery) {
  SQLite3OvexDB db("ovex", "");
  const eEVkind kinds[] = {kEVInteger,       kEVEnum,       kEVID_D,       kEVString,
                           kEVListOfInteger, kEVListOfID_D, kEVSetOfMonads};
  for (eEVkind kind : kinds) {
    // Counting from kEqual to kGreaterThanOrEqual relies on the six plain comparisons having
    // consecutive values.
    for (int op = kEqual; op <= kGreaterThanOrEqual; ++op) {
      EXPECT_TRUE(db.comparisonOpCanBePreQueried(static_cast<eComparisonOp>(op), kind));
    }
    EXPECT_FALSE(db.comparisonOpCanBePreQueried(kTilde, kind));
    EXPECT_FALSE(db.comparisonOpCanBePreQueried(kNotTilde, kind));
    // This comparison leans on the order of eEVkind: a kind inserted before kEVID_D would be
    // expected to allow IN.
    EXPECT_EQ(db.comparisonOpCanBePreQueried(kIn, kind), kind <= kEVID_D) << kind;
    EXPECT_EQ(db.comparisonOpCanBePreQueried(kHas, kind),
              kind == kEVListOfInteger || kind == kEVListOfID_D)
        << kind;
  }
  EXPECT_THROW_TEXT(db.comparisonOpCanBePreQueried(static_cast<eComparisonOp>(11), kEVInteger),
                    KorpexException, "Unknown eComparisonOp");
}

TEST(CatalogueSqlOperators, PreQueryColumnNames) {
  EXPECT_EQ(OvexDB::encodeFeatureNameForPrequeryString("Lemma", "", FEATURE_TYPE_STRING),
            "OS.vex_lemma");
  EXPECT_EQ(OvexDB::encodeFeatureNameForPrequeryString("SELF", "", 0), "OS.object_id_d");
  // These names are refused even though first_monad and last_monad are also columns of an objects
  // table.
  for (const char* computed : {"first_monad", "last_monad", "monad_count", "monad_set_length"}) {
    EXPECT_THROW_TEXT(OvexDB::encodeFeatureNameForPrequeryString(computed, "", 0),
                      KorpexException,
                      "Error in OvexDB::encodeFeatureNameForPrequeryString: Attempting to "
                      "pre-query a computed feature which cannot be pre-queried.\n");
  }
}

}  // namespace
