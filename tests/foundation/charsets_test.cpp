/*
 * Checks the conversions between text and the charset and backend codes in both directions.
 * Reading a name returns a bool and leaves the output as it was on refusal. Writing an unknown
 * code differs by type: a charset gives false and an emptied string, a backend throws.
 */
#include <gtest/gtest.h>

#include <string>

#include "korpex_exception.h"
#include "string_func.h"

namespace {

// Drops everything up to the third colon, so a test can compare the message alone.
std::string textAfterPrefix(const std::string& msg) {
  std::size_t p = 0;
  for (int i = 0; i < 3; ++i) p = msg.find(':', p) + 1;
  return msg.substr(p);
}

// Case is ignored and "-" and "_" are interchangeable. The code is not the number in the name:
// iso-8859-8 is 2 and iso-8859-16 is 15.
TEST(Charsets, AcceptedNames) {
  struct Case { const char* name; int code; };
  const Case cases[] = {
      {"UTF8", 3},          {"Utf-8", 3},         {"utf8", 3},           {"ascii", 0},
      {"ASCII", 0},         {"ISO_8859_15", 14},  {"Iso-8859-1", 1},     {"iso-8859_8", 2},
      {"iso_8859-2", 4},    {"iso-8859-7", 9},    {"iso-8859-9", 10},    {"ISO-8859-10", 11},
      {"iso_8859_13", 12},  {"iso-8859-14", 13},  {"iso-8859-16", 15},
  };
  for (const Case& c : cases) {
    eCharsets cs = kCSASCII;
    if (c.code == 0) cs = kCSUTF8;  // make sure the call writes it
    EXPECT_TRUE(stringToCharset(c.name, cs)) << c.name;
    EXPECT_EQ(cs, c.code) << c.name;
  }
}

// Spaces, trailing characters, a missing dash after "iso" and the numbers 11 and 12 are all
// refused.
TEST(Charsets, RefusedNamesLeaveTheOutputAlone) {
  for (const char* name : {"utf 8", " utf8", "utf8 ", "iso-8859-11", "iso-8859-12", "latin1", "",
                           "iso8859-1", "utf", "iso-8859-1x"}) {
    eCharsets cs = kCSISO_8859_5;
    EXPECT_FALSE(stringToCharset(name, cs)) << name;
    EXPECT_EQ(cs, kCSISO_8859_5);
  }
}

TEST(Charsets, WrittenNamesRoundTrip) {
  for (int code = 0; code <= 15; ++code) {
    std::string name = "stale";
    ASSERT_TRUE(charsetToString(static_cast<eCharsets>(code), name));
    // -7 lies outside the codes 0 to 15, so the comparison passes only if the call wrote the
    // result.
    eCharsets back = static_cast<eCharsets>(-7);
    ASSERT_TRUE(stringToCharset(name, back)) << name;
    EXPECT_EQ(back, code) << name;
  }
  std::string name;
  charsetToString(kCSUTF8, name);
  EXPECT_EQ(name, "utf8");
  charsetToString(kCSISO_8859_8, name);
  EXPECT_EQ(name, "iso-8859-8");
  // Unlike a refused read, a refused write does change its output: "stale" becomes empty.
  for (int bad : {16, -1, 1000}) {
    name = "stale";
    EXPECT_FALSE(charsetToString(static_cast<eCharsets>(bad), name));
    EXPECT_EQ(name, "");
  }
}

TEST(Backends, Names) {
  EXPECT_EQ(backendKindToString(kBackendNone), "BackendNone");
  EXPECT_EQ(backendKindToString(kPostgreSQL), "PostgreSQL");
  EXPECT_EQ(backendKindToString(kMySQL), "MySQL");
  EXPECT_EQ(backendKindToString(kSQLite3), "SQLite3");
  EXPECT_EQ(backendKindToString(kZRT), "zrt");
  EXPECT_EQ(backendKindToString(kZRT2), "zrt2");
  // 3 is no backend kind, although the text "3" is accepted below as a spelling of SQLite3.
  for (int bad : {3, 7, -1}) {
    try {
      backendKindToString(static_cast<eBackendKind>(bad));
      ADD_FAILURE() << "kind " << bad << " did not throw";
    } catch (const KorpexException& e) {
      EXPECT_EQ(textAfterPrefix(e.what()), "Unknown backend.");
      EXPECT_EQ(e.what().rfind("KorpexException:korpex/foundation/", 0), 0u) << e.what();
    }
  }
}

// Short forms come from a fixed set and not from any prefix: "p" and "postgres" are accepted,
// "postgre" is not. SQLite needs its 3.
TEST(Backends, AcceptedForms) {
  struct Case { const char* text; eBackendKind kind; };
  const Case cases[] = {
      {"SQLITE3", kSQLite3}, {"S3", kSQLite3},      {"3", kSQLite3},   {"lt3", kSQLite3},
      {"PG", kPostgreSQL},   {"Postgres", kPostgreSQL}, {"p", kPostgreSQL},
      {"postgresql", kPostgreSQL}, {"my", kMySQL},  {"M", kMySQL},     {"MySQL", kMySQL},
      {"z", kZRT},           {"ZRT", kZRT},         {"z2", kZRT2},     {"zrt2", kZRT2},
  };
  for (const Case& c : cases) {
    eBackendKind k = kBackendNone;
    EXPECT_TRUE(stringToBackendKind(c.text, k)) << c.text;
    EXPECT_EQ(k, c.kind) << c.text;
  }
  // "BackendNone" is refused too, so the name written for kBackendNone cannot be read back.
  for (const char* text : {"sqlite", "sqlite2", "postgre", "", "none", "BackendNone", " pg"}) {
    eBackendKind k = kZRT2;
    EXPECT_FALSE(stringToBackendKind(text, k)) << text;
    EXPECT_EQ(k, kZRT2);
  }
}

}  // namespace
