// String sets: ids of texts (found, added, cached), texts that carry quotes
// or SQL reaching the table as data, loading and listing.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "fresh_database.h"
#include "infos.h"
#include "monads.h"
#include "table.h"

namespace {

using dbtest::FreshDatabase;

// Looks at string sets from two sides: the plain client reads the rows that were stored, and the
// statement recorder shows whether an answer came from the table or from the cache. SetUp creates
// an object type whose FROM SET feature brings the table word_vex_surface_set, and idOf() asks the
// engine for the id_d of a text in it. A reopened database starts with an empty cache over the
// same rows, which separates what is stored from what is remembered. The later tests cover the set
// tables themselves, the source of their ids and names beyond the length limit.
class CatalogueStringSets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_fresh->createObjectType(
        "Word", {FeatureInfo("surface", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "")},
        kWithSingleRangeObjects, kWithoutUniqueMonads, m_id))
        << m_fresh->errorMessage();
  }

  // The id_d of a text, through the engine.
  std::string idOf(const std::string& text, bool create) {
    std::string id_d;
    // The text goes in twice: escaped for SQL, and raw as the key of the cache.
    EXPECT_TRUE(m_fresh->getID_DFromStringSet("word", m_id, "vex_surface",
                                              m_fresh->escapeStringForSQL(text), text, create,
                                              id_d))
        << m_fresh->errorMessage();
    return id_d;
  }

  FreshDatabase m_fresh;
  int m_id = 0;
};

TEST_F(CatalogueStringSets, MissingTextGivesNilUnlessCreated) {
  EXPECT_EQ(idOf("domus", false), "0");
  // Asking with create false must leave no row behind; the 0 is an answer, not a stored id.
  EXPECT_EQ(m_fresh.client("SELECT count(*) FROM word_vex_surface_set;"), "0\n");

  EXPECT_EQ(idOf("domus", true), "1");
  EXPECT_EQ(idOf("villa", true), "2");
  EXPECT_EQ(m_fresh.client("SELECT id_d, string_value FROM word_vex_surface_set;"),
            "1|domus\n2|villa\n");

  // Both are cached now: asking again runs no SQL.
  auto& recorder = m_fresh->startRecording();
  EXPECT_EQ(idOf("domus", true), "1");
  EXPECT_EQ(idOf("villa", false), "2");
  EXPECT_TRUE(recorder.statements().empty());
  m_fresh->stopRecording();

  // A text stored before this object existed is found in the table and then
  // cached.
  auto reopened = m_fresh.reopen();
  auto& second = reopened->startRecording();
  std::string id_d;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(reopened->getID_DFromStringSet("word", m_id, "vex_surface", "'villa'", "villa",
                                               false, id_d));
    EXPECT_EQ(id_d, "2");
  }
  // Two lookups but one recorded statement: the second round was answered from the cache.
  EXPECT_EQ(second.statements(),
            (std::vector<std::string>{
                "SELECT id_d FROM word_vex_surface_set WHERE string_value = 'villa'"}));
}

TEST_F(CatalogueStringSets, QuotesAndSqlInATextAreStoredAsData) {
  // The third text is two quotes and has to come back as two. Were it pasted into a literal
  // undoubled, it would be read as one.
  const std::string texts[] = {"it's", "x'); DROP TABLE word_objects; --", "''", "a\"b"};
  for (const std::string& text : texts) {
    const std::string id_d = idOf(text, true);
    EXPECT_EQ(m_fresh.client("SELECT string_value FROM word_vex_surface_set WHERE id_d = " + id_d +
                             ";"),
              text + "\n");
    // The cache is keyed by the raw text: found again without SQL.
    auto& recorder = m_fresh->startRecording();
    EXPECT_EQ(idOf(text, false), id_d);
    EXPECT_TRUE(recorder.statements().empty());
    m_fresh->stopRecording();
  }
  // The count can be 0 only if word_objects still exists, so the DROP inside the second text was
  // never run.
  EXPECT_EQ(m_fresh.client("SELECT count(*) FROM word_objects;"), "0\n");
  EXPECT_EQ(m_fresh.client("SELECT count(*) FROM word_vex_surface_set;"), "4\n");
}

TEST_F(CatalogueStringSets, EscapedArgumentCannotBypassEscaping) {
  // A caller that hands an unescaped text as the "escaped" one still gets
  // the text stored as data.
  const std::string raw = "o'clock";
  std::string id_d;
  // Pasted between quotes as it stands, o'clock would end the literal after the o and break the
  // statement.
  ASSERT_TRUE(m_fresh->getID_DFromStringSet("word", m_id, "vex_surface", raw, raw, true, id_d))
      << m_fresh->errorMessage();
  EXPECT_EQ(m_fresh.client("SELECT string_value FROM word_vex_surface_set;"), "o'clock\n");
}

TEST_F(CatalogueStringSets, LoadListAndReloadAfterAnAddition) {
  // Stored out of alphabetical order, so that ids 1, 2, 3 for gamma, alpha, beta can be told from
  // a sorted list.
  for (const char* text : {"gamma", "alpha", "beta"}) idOf(text, true);
  auto reopened = m_fresh.reopen();
  auto& recorder = reopened->startRecording();

  ASSERT_TRUE(reopened->loadStringSetIntoCache("Word", m_id, "Surface"));
  ASSERT_TRUE(reopened->loadStringSetIntoCache("word", m_id, "surface"));
  // Both spellings of the names reach the same cache entry, and a complete entry is not read
  // again: two loads, one SELECT.
  EXPECT_EQ(recorder.statements(),
            (std::vector<std::string>{"SELECT id_d, string_value FROM word_vex_surface_set"}));

  Table strings;
  ASSERT_TRUE(reopened->getStringSetStrings("word", m_id, "surface", strings));
  std::string listed;
  TableIterator it = strings.iterator();
  while (it.hasNext()) listed += it.getColumnAndAdvance(1) + " ";
  EXPECT_EQ(listed, "gamma alpha beta ");  // ascending id_d: insertion order
  // The listing came from the cache, as the count of statements has not moved.
  EXPECT_EQ(recorder.statements().size(), 1u);

  // An addition to the cache makes the entry incomplete: the next load reads
  // the table again.
  reopened->addStringToStringSetCache(m_id, "vex_surface", 99, "extra");
  ASSERT_TRUE(reopened->loadStringSetIntoCache("word", m_id, "surface"));
  EXPECT_EQ(recorder.statements().size(), 2u);
}

TEST_F(CatalogueStringSets, EmptySetLoadsCompleteAndListsNothing) {
  Table strings;
  ASSERT_TRUE(m_fresh->getStringSetStrings("word", m_id, "surface", strings));
  EXPECT_EQ(strings.size(), 0u);
  SetOfMonads id_ds;
  // This call takes the column name with its vex_ prefix, while getStringSetStrings above takes
  // the bare feature name. An empty set is a success with no ids, not a failure.
  ASSERT_TRUE(m_fresh->getID_DsFromStringSetCache("word", m_id, "vex_surface", id_ds));
  EXPECT_TRUE(id_ds.isEmpty());
}

TEST_F(CatalogueStringSets, TablesAndIndicesComeAndGo) {
  ASSERT_TRUE(m_fresh->createStringSetTable("Word", "Gloss")) << m_fresh->errorMessage();
  EXPECT_EQ(m_fresh.client("SELECT name FROM sqlite_master WHERE tbl_name = 'word_vex_gloss_set' "
                           "ORDER BY name;"),
            "word_vex_gloss_set\nword_vex_gloss_set_i\n");
  EXPECT_EQ(m_fresh.client("SELECT sql FROM sqlite_master WHERE name = 'word_vex_gloss_set_i';"),
            "CREATE INDEX word_vex_gloss_set_i\nON word_vex_gloss_set\n(string_value)\n\n");
  ASSERT_TRUE(m_fresh->dropIndicesOnStringSetTable("word", "gloss"));
  ASSERT_TRUE(m_fresh->dropIndicesOnStringSetTable("word", "gloss"));  // gone already: still true
  ASSERT_TRUE(m_fresh->dropStringSetTable("word", "gloss"));
  EXPECT_EQ(m_fresh.client("SELECT count(*) FROM sqlite_master WHERE tbl_name = "
                           "'word_vex_gloss_set';"),
            "0\n");
  // Old error text is cleared first, so the message found below must come from the second drop.
  // Unlike the indices, a table that is already gone makes the call fail.
  m_fresh->clearLocalError();
  EXPECT_FALSE(m_fresh->dropStringSetTable("word", "gloss"));
  EXPECT_NE(m_fresh->errorMessage().find(
                "OvexDB::dropStringSetTable: Query '\nDROP TABLE word_vex_gloss_set\n' failed.\n"),
            std::string::npos);
}

TEST_F(CatalogueStringSets, GeneralInsertTakesItsIdFromTheOtherSequence) {
  // The SQLite backend lets the table choose; the general form draws from
  // sequence 2, so a stored monad set made first moves its ids on.
  ASSERT_TRUE(m_fresh->createMonadSet("used", 1, 1));
  int id_d = 0;
  // The qualified name calls the base class form directly, past the backend's override; the plain
  // call further down takes the override and carries on with 3.
  ASSERT_TRUE(m_fresh->OvexDB::addStringToStringSetTable("word", "vex_surface", "'o''k'", id_d))
      << m_fresh->errorMessage();
  EXPECT_EQ(id_d, 2);
  ASSERT_TRUE(m_fresh->addStringToStringSetTable("word", "vex_surface", "'next'", id_d));
  EXPECT_EQ(id_d, 3);
  EXPECT_EQ(m_fresh.client("SELECT id_d, string_value FROM word_vex_surface_set;"),
            "2|o'k\n3|next\n");
}

TEST(CatalogueLongNames, StringSetOfALongFeatureNameIsShortenedAndWorks) {
  FreshDatabase fresh;
  // With w_vex_ in front and _set behind, the table name comes to 6 + 1030 + 4 = 1040 characters
  // and the index name to 1042, both above 1024.
  const std::string feature(1030, 'f');
  int id = 0;
  ASSERT_TRUE(fresh->createObjectType(
      "w", {FeatureInfo(feature, "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, "")},
      kWithSingleRangeObjects, kWithoutUniqueMonads, id))
      << fresh->errorMessage();
  const std::string table = fresh->shortenIdentifier("w_vex_" + feature + "_set", false);
  // Cutting both names at 1024 characters would make them equal, and SQLite does not let an index
  // share a table's name, so the shortened forms have to differ.
  const std::string index = fresh->shortenIdentifier("w_vex_" + feature + "_set_i", false);
  ASSERT_EQ(table.size(), 1024u);
  EXPECT_EQ(fresh.client("SELECT type, length(name) FROM sqlite_master WHERE tbl_name = '" +
                         table + "' ORDER BY type;"),
            "index|1024\ntable|1024\n");
  EXPECT_EQ(fresh.client("SELECT count(*) FROM sqlite_master WHERE name = '" + index + "';"),
            "1\n");
  std::string id_d;
  // Callers pass the full column name; finding the shortened table is left to the engine.
  ASSERT_TRUE(fresh->getID_DFromStringSet("w", id, "vex_" + feature, "'x'", "x", true, id_d))
      << fresh->errorMessage();
  EXPECT_EQ(id_d, "1");
  EXPECT_EQ(fresh.client("SELECT string_value FROM " + table + ";"), "x\n");
}

}  // namespace
