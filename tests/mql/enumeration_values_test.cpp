// The values and defaults that CREATE and UPDATE ENUMERATION store, read
// back with the plain sqlite3 client.
#include <gtest/gtest.h>

#include <string>

#include "fresh_engine.h"

namespace {

using dbtest::FreshEngine;

// Gives one line per constant as name|value|default, sorted by value and not by the order written.
// It does not filter by enumeration, so a test should have just one in its database.
std::string constants(FreshEngine& fresh) {
  return fresh.client(
      "SELECT enum_value_name, value, is_default FROM enumeration_constants ORDER BY value;");
}

// A constant without a value gets the one before it plus 1, and the first gets 1: after c = -3, d
// becomes -2. With no DEFAULT written, the first constant written is the default, not the lowest:
// a = 10 keeps it although c is -3.
TEST(EnumerationValues, CreateNumbersAndChoosesTheDefault) {
  const struct {
    const char* statement;
    const char* stored;
  } cases[] = {
      {"CREATE ENUMERATION cases = { nom, gen, dat } GO", "nom|1|Y\ngen|2|N\ndat|3|N\n"},
      {"CREATE ENUMERATION cases = { nom = 0, gen, DEFAULT dat } GO",
       "nom|0|N\ngen|1|N\ndat|2|Y\n"},
      {"CREATE ENUM cases = { a = 10, b, c = -3, d } GO", "c|-3|N\nd|-2|N\na|10|Y\nb|11|N\n"},
      {"CREATE ENUM cases = { a = 2147483647, b = -2147483648 } GO",
       "b|-2147483648|N\na|2147483647|Y\n"},
  };
  // Every case creates the same name, so each needs a database of its own.
  for (const auto& c : cases) {
    FreshEngine fresh;
    ASSERT_TRUE(fresh.run(c.statement, false)) << fresh->getDBError();
    EXPECT_TRUE(fresh.compiler) << fresh->getCompilerError();
    EXPECT_EQ(constants(fresh), c.stored) << c.statement;
  }
}

// Removing nom takes the old default away and acc becomes the new one at 4. gen moves from 2 to 6,
// abl is added without a keyword, and dat keeps its 3.
TEST(EnumerationValues, UpdateAppliesItsItemsInWrittenOrder) {
  FreshEngine fresh;
  ASSERT_TRUE(fresh.run("CREATE ENUMERATION cases = { nom, gen, dat } GO", false));
  ASSERT_TRUE(fresh.run("UPDATE ENUMERATION cases = { REMOVE nom, ADD DEFAULT acc = 4,"
                        " UPDATE gen = 6, abl = 5 } GO",
                        false))
      << fresh->getDBError();
  EXPECT_TRUE(fresh.compiler) << fresh->getCompilerError();
  EXPECT_EQ(constants(fresh), "dat|3|N\nacc|4|Y\nabl|5|N\ngen|6|N\n");
  // The engine's own lookups see the change too.
  bool ok = false;
  EXPECT_EQ(fresh->getEnumConstNameFromValue(6, "cases", ok), "gen");
  EXPECT_TRUE(ok);

  // Dropping must clear both tables, the constants as well as the enumeration's own row.
  ASSERT_TRUE(fresh.run("DROP ENUMERATION cases GO", false));
  EXPECT_EQ(constants(fresh), "");
  EXPECT_EQ(fresh.client("SELECT COUNT(*) FROM enumerations;"), "0\n");
}

}  // namespace
