// Object blocks by hand: their defaults, the checks of each step with their
// messages, and the pre-query that narrows what the block reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "inst.h"
#include "inst_object.h"
#include "mql_block.h"
#include "mql_ffeatures.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_object.h"
#include "mql_object_block.h"
#include "object_fixture.h"
#include "word_database.h"
#include "text_thrown_by.h"

using namespace querytest;
using dbtest::som;

namespace {

// Used as a default argument below, so it runs anew for each call that omits the clause, and no
// two blocks share one.
MonadSetRelationClause* ownMonads() { return new MonadSetRelationClause(0, "monads", 0); }

// Only the type name is required; the defaults give a plain retrieved block without reference,
// constraints or modifiers. The defaults are positional, so setting a later one means writing out
// those before it.
ObjectBlock* block(const char* type, FFeatures* constraints = nullptr, const char* ref = nullptr,
                   int firstlast = kNoFirstLast, bool notexist = false, int retrieval = 1,
                   MonadSetRelationClause* clause = ownMonads()) {
  return new ObjectBlock(str(type), nullptr, ref ? str(ref) : nullptr, retrieval, firstlast,
                         clause, constraints, static_cast<FeatureListMember*>(nullptr), nullptr,
                         notexist);
}

// Wraps a single comparison in the factor, term and alternative levels that a constraint tree
// needs.
FFeatures* one(FeatureComparison* c) { return new FFeatures(new FTerm(new FFactor(c))); }

// Weed as the only element of a query, then symbol and type.
bool checkBlock(WordDatabase& words, ObjectBlock& b, std::string& errors) {
  // Each step runs only if the one before left bResult true, since the later steps rely on the
  // earlier ones. The returned flag is the verdict on the query.
  bool bResult = true;
  b.weed(words.env(), bResult, true, true, -1);
  if (bResult) {
    // The call's own result is checked apart from bResult. An unknown type name, for example, must
    // give true here with bResult false, and a false return is shown with the database's message.
    EXPECT_TRUE(b.symbol(words.env(), true, bResult)) << words.db().errorMessage();
  }
  if (bResult) {
    EXPECT_TRUE(b.type(words.env(), bResult));
  }
  // Collected on success and failure alike, which overwrites the caller's text and leaves the
  // shared environment without old messages for the next block.
  errors = words.takeErrors();
  return bResult;
}

}  // namespace

TEST(ObjectBlock, Defaults) {
  std::unique_ptr<ObjectBlock> b(block("Word"));
  // The type name is lower-cased when the block is made, so "Word" and "word" name the same type.
  EXPECT_EQ("word", b->getObjectTypeName());
  EXPECT_EQ(kRetrievalRetrieve, b->getRetrieval());
  EXPECT_EQ(kNoFirstLast, b->getFirstLast());
  EXPECT_EQ("PO(monads,Su)", b->getMSRC()->toShortString());
  EXPECT_EQ(nullptr, b->getFeatureConstraints());
  EXPECT_EQ(0, b->getNoOfFeatureRetrievalFeatures());
  EXPECT_EQ(
      "ObjectBlockBase::getFeatureRetrievalFeature(): index 0 out of range, should be within "
      "0--1",
      textThrownBy([&] { b->getFeatureRetrievalFeature(0); }));
  Block wrapper(block("word", nullptr, nullptr, kNoFirstLast, true, kRetrievalFocus));
  // The kind comes from the block's notexist flag, the last constructor argument, and such a
  // wrapper does not count as an ordinary object block.
  EXPECT_EQ(kNotExistObjectBlock, wrapper.getKind());
  EXPECT_FALSE(wrapper.isObjectBlock());
}

TEST(ObjectBlock, WeedChecksFirstAndLastAgainstThePlace) {
  WordDatabase words;
  struct Case {
    int firstlast;
    bool is_first;
    bool is_last;
    std::string errors;
  } cases[] = {
      {kFirst, false, true,
       "The 'first' modifier must only be used for the first object block in a blocks.\n"},
      {kFirst, true, true, ""},
      {kLast, true, false,
       "The 'last' modifier must only be used for the last object block in a blocks.\n"},
      {kFirstAndLast, true, false,
       "The 'first and last' modifier must only be used object blocks that are both first and "
       "last in their blocks.\n"},
      {kFirstAndLast, true, true, ""},
      {kNoFirstLast, false, false, ""},
  };
  // Each modifier is tested only against the place it names: kFirst passes or fails on is_first
  // alone, whereas kFirstAndLast needs both flags. A block without a modifier may stand anywhere.
  for (const Case& c : cases) {
    std::unique_ptr<ObjectBlock> b(block("word", nullptr, nullptr, c.firstlast));
    bool bResult = true;
    b->weed(words.env(), bResult, c.is_first, c.is_last, -1);
    EXPECT_EQ(c.errors.empty(), bResult);
    EXPECT_EQ(c.errors, words.takeErrors());
  }
  // Built with focus on purpose: weed must turn that into no retrieval, as a block that demands
  // absence has no object to return.
  std::unique_ptr<ObjectBlock> notexist(
      block("word", nullptr, nullptr, kNoFirstLast, true, kRetrievalFocus));
  bool bResult = true;
  notexist->weed(words.env(), bResult, true, true, -1);
  EXPECT_EQ(kRetrievalNoRetrieve, notexist->getRetrieval());
}

TEST(ObjectBlock, SymbolAndTypeMessages) {
  WordDatabase words;
  std::string errors;
  std::unique_ptr<ObjectBlock> unknown(block("Phrase"));
  EXPECT_FALSE(checkBlock(words, *unknown, errors));
  EXPECT_EQ("Object type name 'phrase' does not exist.\n", errors);

  // The order matters here. Checking the first block declares the reference in the shared
  // environment, and only then can the second clash with it. "w" and "W" count as the same
  // reference, and the message keeps the spelling of the later one.
  std::unique_ptr<ObjectBlock> first(block("word", nullptr, "w"));
  std::unique_ptr<ObjectBlock> second(block("word", nullptr, "W"));
  EXPECT_TRUE(checkBlock(words, *first, errors)) << errors;
  EXPECT_FALSE(checkBlock(words, *second, errors));
  EXPECT_EQ(
      "Object reference W has already been declared once.  An object reference must not be "
      "declared more than once.\n",
      errors);

  std::unique_ptr<ObjectBlock> missing(block("word", one(cmpInt("nosuch", kEqual, 1))));
  EXPECT_FALSE(checkBlock(words, *missing, errors));
  EXPECT_EQ("Feature nosuch does not exist on its enclosing object type.\n", errors);

  // The feature num exists, so the symbol step passes and the failure comes from the type step,
  // because num holds integers and not a set of monads.
  std::unique_ptr<ObjectBlock> clause(
      block("word", nullptr, nullptr, kNoFirstLast, false, 1,
            new MonadSetRelationClause(kMSROPartOf, "num", kMSRSubstrate)));
  EXPECT_FALSE(checkBlock(words, *clause, errors));
  // Only the beginning is compared; the full wording is covered by the tests of the clause itself.
  EXPECT_EQ(0u, errors.find("Although the feature num exists\n")) << errors;

  std::unique_ptr<ObjectBlock> badType(block("word", one(cmpInt("surface", kEqual, 1))));
  EXPECT_FALSE(checkBlock(words, *badType, errors));
  EXPECT_EQ(
      "The feature surface is being compared with an integer.  The feature is neither an "
      "integer nor an id_d.\n",
      errors);
}

TEST(ObjectBlock, AMisfitValueGetsNoPreQueryAndFailsTheTypeStep) {
  WordDatabase words;
  // A list column compared with a string could not be written as SQL.
  std::unique_ptr<ObjectBlock> b(block("word", one(cmpStr("tags", kHas, "abc"))));
  std::string errors;
  EXPECT_FALSE(checkBlock(words, *b, errors));
  // The pre-query must be empty even though the check failed, so that no unusable condition is
  // left behind on the block.
  EXPECT_EQ("", b->getPreQueryString());
  EXPECT_EQ("The feature tags is being compared with a string.  The feature is not a string.\n",
            errors);
}

namespace {

// Words at monads 1..n with the given surface, lemma, pos and num.
struct WordRow {
  const char* surface;
  const char* lemma;
  int pos;
  int num;
};

void storeWords(WordDatabase& words, const std::vector<WordRow>& rows) {
  // The counter serves as both monad and id_d, so the ids expected by the tests are the positions
  // of the rows, counted from 1.
  int monad = 1;
  for (const WordRow& r : rows) {
    // A failed ASSERT leaves only this helper, and the calling test goes on. It also requires the
    // helper to return void.
    ASSERT_TRUE(words.db().createObject(
        monad, "word", words.wordType(), som(" { " + std::to_string(monad) + " } "),
        kWithSingleRangeObjects,
        {FeatureInfo("surface", "", FEATURE_TYPE_STRING, r.surface),
         FeatureInfo("lemma", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, r.lemma),
         FeatureInfo("pos", "", FEATURE_TYPE_ENUM | words.posEnum(), std::to_string(r.pos)),
         FeatureInfo("num", "", FEATURE_TYPE_INTEGER, std::to_string(r.num)),
         FeatureInfo("parent", "", FEATURE_TYPE_ID_D, "0"),
         FeatureInfo("tags", "", FEATURE_TYPE_LIST_OF_INTEGER, ""),
         FeatureInfo("cases", "", FEATURE_TYPE_LIST_OF_ENUM, ""),
         FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { 1 } ")}))
        << words.db().errorMessage();
    ++monad;
  }
}

// Reads the block's objects as the matcher's store would hold them, with the
// block's pre-query, and keeps the id_ds that its constraints accept.
std::vector<int> matchingIds(WordDatabase& words, ObjectBlock& b, std::string& select) {
  // The block must have passed checkBlock and must have constraints, because they are dereferenced
  // below. The whole monad range is used, so only the pre-query limits the rows.
  SetOfMonads all;
  EXPECT_TRUE(words.db().getAll_m_1(all));
  // The store is made with the same feature list that getInst is given below, so the values in
  // each object line up with the names the store knows.
  SetOfMonadsWithInst store(b.getObject()->getFeatureInfos());
  {
    // The recording lasts only for this scope, so the statement is copied into select before it
    // ends.
    dbtest::RecordingSQLiteDB::Recording recording(words.fresh().db());
    EXPECT_TRUE(words.db().getInst("word", words.wordType(), all, all, b.getPreQueryString(),
                                   b.getPreQueryConstraint(&words.db()),
                                   b.getObject()->getFeatureInfos(), "monads", 0, store))
        << words.db().errorMessage();
    const std::vector<std::string> selects =
        recording.connection().selectsStartingWith("SELECT OS.object_id_d");
    // The last matching statement is kept; an empty text means that no such SELECT was run.
    select = selects.empty() ? "" : selects.back();
  }
  // The store is frozen once reading is done and before it is iterated.
  store.getInst()->freeze();
  std::vector<int> ids;
  for (InstIterator it = store.getInst()->begin(); it.hasNext();) {
    const InstObject* object = it.next();
    // The whole tree is evaluated again, because the SQL may have let through rows that the tree
    // rejects.
    if (b.getFeatureConstraints()->evaluate(*object)) ids.push_back(object->getID_D());
  }
  // Sorting makes the result independent of the order in which the store gives out its objects.
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

TEST(ObjectBlock, MixedConstraintsArePreQueriedAsFarAsSQLCanAndCheckedInMemory) {
  WordDatabase words;
  storeWords(words, {{"amo", "amare", 2, 1},
                     {"amicus", "amicus", 1, 2},
                     {"bonus", "bonus", 3, 1},
                     {"amat", "amare", 2, 3},
                     {"porta", "porta", 1, 5},
                     {"laudo", "laudare", 2, 4}});
  // num >= 2 AND surface ~ "o$" OR pos IN (adj)
  FFeatures* constraints = new FFeatures(
      new FFeatures(new FTerm(new FTerm(new FFactor(cmpInt("num", kGreaterThanOrEqual, 2))),
                              new FFactor(cmpStr("surface", kTilde, "o$")))),
      new FTerm(new FFactor(cmpNames("pos", kIn, {"adj"}))));
  std::unique_ptr<ObjectBlock> b(block("word", constraints));
  std::string errors;
  ASSERT_TRUE(checkBlock(words, *b, errors)) << errors;
  // The pattern on surface is dropped from its AND, which only widens the result, and adj is
  // written as its enum value 3.
  EXPECT_EQ("OS.vex_num >= 2 OR OS.vex_pos IN  (3)", b->getPreQueryString());
  std::string select;
  // The SQL stops only row 1, with num 1 and pos 2. Of the rest, row 3 holds through pos, and rows
  // 2, 4, 5 and 6 have num of at least 2, but only "laudo" in row 6 ends in o. That leaves 3 and
  // 6.
  EXPECT_EQ((std::vector<int>{3, 6}), matchingIds(words, *b, select));
  // The surface column is read although the WHERE clause does not mention it, since the check in
  // memory needs its value.
  EXPECT_EQ(
      "SELECT OS.object_id_d, OS.first_monad, OS.last_monad, OS.vex_num, OS.vex_surface, "
      "OS.vex_pos\nFROM word_objects OS\nWHERE  (OS.vex_num >= 2 OR OS.vex_pos IN  (3))",
      select);
}

TEST(ObjectBlock, OrderComparisonsOfSetStringsAreCheckedInMemoryOnly) {
  WordDatabase words;
  // The set's ids follow the order of first use, not the strings' order.
  storeWords(words, {{"zebra", "zebra", 1, 0},
                     {"apis", "apis", 1, 0},
                     {"cattus", "cattus", 1, 0},
                     {"ala", "ala", 1, 0},
                     {"b", "b", 1, 0}});
  // "b" is stored last, so comparing set ids would accept all four other words. By string order
  // only "apis" and "ala" come before it, which are rows 2 and 4; "b" is not less than itself.
  std::unique_ptr<ObjectBlock> b(block("word", one(cmpStr("lemma", kLessThan, "b"))));
  std::string errors;
  ASSERT_TRUE(checkBlock(words, *b, errors)) << errors;
  EXPECT_EQ("", b->getPreQueryString());
  std::string select;
  EXPECT_EQ((std::vector<int>{2, 4}), matchingIds(words, *b, select));
  // Without a WHERE clause all five rows reach memory, where the strings themselves are compared.
  EXPECT_EQ(std::string::npos, select.find("WHERE")) << select;
}
