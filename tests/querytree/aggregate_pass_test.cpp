// The choice of the aggregate query strategy, the aggregate query keys, the
// aggregate pass that fills the object blocks' stores from the database
// (equal blocks sharing one store, read once), and the description copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fast_monads.h"
#include "inst.h"
#include "mql_R.h"
#include "mql_sheaf.h"
#include "ovex_output.h"
#include "object_fixture.h"
#include "query_fixture.h"
#include "recording_connection.h"
#include "text_thrown_by.h"

namespace {

using querytest::QueryFixture;

class AggregatePass : public QueryFixture {
 protected:
  // Words at monads 1-10 (pos = monad % 3); clauses {1-4} and {6-10}.
  void addObjects() {
    addWords(1, 10);
    SetOfMonads first, second;
    first.add(1, 4);
    second.add(6, 10);
    addObject("clause", first, {});
    addObject("clause", second, {});
  }

  Topograph* topograph() { return statement()->getTopograph(); }

  // The strategy the statement would choose.
  int strategy() {
    bool can = true;
    topograph()->canUseInnermostFirst(can);
    return can ? kAggregateInnermostFirst : kAggregateOrdinary;
  }

  // The registered keys, with every pre-query text in them (between the
  // object type's comma and "#MSRC#") shown as <pq>.
  std::vector<std::string> keys() {
    std::vector<std::string> found;
    for (const auto& entry : topograph()->getQueryTexts()) {
      std::string key = entry.first;
      for (std::size_t at = key.find("#MSRC#"); at != std::string::npos;
           at = key.find("#MSRC#", at + 1)) {
        const std::size_t comma = key.rfind(',', at);
        if (comma + 1 < at) {
          key.replace(comma + 1, at - comma - 1, "<pq>");
          at = comma + 5;
        }
      }
      found.push_back(key);
    }
    return found;
  }

  // The object block at the top of the query, at position i of the
  // sequence (implicit gaps count).
  ObjectBlock* topBlock(int i) {
    BlockString2* p = topograph()->getBlocks()->getBlockString()->getAlternative();
    while (i-- > 0) p = p->getRest();
    return p->getFirst()->getBlockString0()->getBlock()->getObjectBlock();
  }

  // The first object block inside `outer`.
  static ObjectBlock* innerBlock(const ObjectBlock* outer) {
    return outer->getInnerBlocks()->getBlockString()->getAlternative()->getFirst()
        ->getBlockString0()->getBlock()->getObjectBlock();
  }

  // Runs the exec step's pass by hand with the strategy the statement
  // chooses; the SELECTs sent to the database while it ran.
  std::vector<std::string> runPass(bool& bPassed) {
    const int chosen = strategy();
    topograph()->makeAggregateQuery(&fixture.db(), chosen);
    const SetOfMonads& in = statement()->getInSet();
    FastSetOfMonads accumulated;
    if (chosen == kAggregateOrdinary) accumulated = FastSetOfMonads(in);
    dbtest::RecordingSQLiteDB::Recording recording(fixture.fresh().db());
    bPassed = topograph()->aggregateQuery(fixture.env(), &accumulated, in, chosen);
    m_accumulated = accumulated;
    return recording.connection().selects();
  }

  FastSetOfMonads m_accumulated;
};

TEST_F(AggregatePass, StrategiesAndKeys) {
  const std::string po = "#MSRC#PO(monads,Su)#FEAT#";
  const std::string ol = "#MSRC#OL(monads,Su)#FEAT#";
  struct Case {
    std::string query;
    int strategy;
    std::vector<std::string> keys;  // in key order
  } cases[] = {
      {"[word]", 0, {"word," + po}},
      {"[word GET lemma]", 0, {"word," + po + ",lemma"}},
      {"[word pos = 1 GET lemma]", 1, {";word,<pq>" + ol + ",pos,lemma"}},
      // The referenced block also fetches the feature the usage reads.
      {"[word AS w] [word pos = w.pos]", 0, {"word," + po + ",pos", "word," + po + ",pos"}},
      {"[clause [word pos = 1]]", 1,
       {";word,<pq>" + ol + ",pos", ";word,<pq>" + ol + ",pos;clause," + ol}},
      {"[clause [word]]", 0, {"clause," + po, "clause," + po + ";word," + po}},
      {"[clause [gap [word]]]", 0, {"clause," + po, "clause," + po + ";gap,;word," + po}},
      {"[clause [gap? [word pos = 1]]]", 0,
       {"clause," + po, "clause," + po + ";gap,;word,<pq>" + po + ",pos"}},
      {"[word pos = 1] [gap]", 0, {"word,<pq>" + po + ",pos"}},
      {"[word pos = 1]*", 0, {"word,<pq>" + po + ",pos"}},
      {"[word pos = 1] .. [word pos = 2]", 1,
       {";word,<pq>" + ol + ",pos", ";word,<pq>" + ol + ",pos"}},
      {"[word pos = 1] NOTEXIST [word pos = 2] [word pos = 1]", 0,
       {"word,<pq>" + po + ",pos", "word,<pq>" + po + ",pos", "word,<pq>" + po + ",pos"}},
      {"[UNORDEREDGROUP [word][word][word]]", 0,
       {"unorderedgroup,unorderedgroup,unorderedgroup,word," + po,
        "unorderedgroup,unorderedgroup,word," + po, "unorderedgroup,word," + po}},
      {"[UNORDEREDGROUP [word pos = 1][word pos = 1]]", 1,
       {";word,<pq>" + ol + ",pos", ";word,<pq>" + ol + ",pos"}},
      {"[word STARTS_IN(span, UNIVERSE)]", 0, {"word,#MSRC#SI(span,U)#FEAT#"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(parse(c.query)) << c.query;
    ASSERT_EQ("passed", runTo("monads")) << c.query << "\n" << errors();
    EXPECT_EQ(c.strategy, strategy()) << c.query;
    topograph()->makeAggregateQuery(&fixture.db(), strategy());
    std::vector<std::string> expected = c.keys;
    std::vector<std::string> actual = keys();
    // Keys differing only in their pre-query text collapse in the display.
    EXPECT_EQ(expected.size(), actual.size()) << c.query;
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(expected, actual) << c.query;
  }
  EXPECT_EQ("Unknown aggregate query strategy",
            textThrownBy([&] { topograph()->makeAggregateQuery(&fixture.db(), 2); }));
}

// Two blocks that ask the same question of the database share one store:
// one SELECT reads their objects, and only one of them owns the Inst.
TEST_F(AggregatePass, EqualBlocksShareOneStoreReadOnce) {
  addObjects();
  struct Case {
    const char* query;
    int second_at;  // the second block's place (an implicit gap may come before)
    std::size_t word_selects;
    bool shared;
  } cases[] = {
      {"[word] [word]", 2, 1, true},  // an implicit optional gap between them
      {"[word pos = 1] ! [word pos = 1]", 1, 1, true},
      {"[word pos = 1] ! [word pos = 2]", 1, 2, false},
      {"[word GET lemma] ! [word]", 1, 2, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(parse(c.query)) << c.query;
    ASSERT_EQ("passed", runTo("monads")) << c.query << "\n" << errors();
    bool bPassed = false;
    std::size_t word_selects = 0;
    for (const std::string& sql : runPass(bPassed)) {
      if (sql.find("word_objects") != std::string::npos) ++word_selects;
    }
    ASSERT_TRUE(bPassed) << c.query << "\n" << fixture.db().errorMessage();
    EXPECT_EQ(c.word_selects, word_selects) << c.query;
    ObjectBlock* first = topBlock(0);
    ObjectBlock* second = topBlock(c.second_at);
    ASSERT_NE(nullptr, first->getObjectStore());
    ASSERT_NE(nullptr, second->getObjectStore());
    EXPECT_TRUE(first->getObjectStore()->getInst()->isFrozen());
    EXPECT_EQ(c.shared,
              first->getObjectStore()->getInst() == second->getObjectStore()->getInst())
        << c.query;
    EXPECT_TRUE(first->getObjectStore()->ownsInst());
    EXPECT_EQ(!c.shared, second->getObjectStore()->ownsInst()) << c.query;
  }
}

// Inside out, an enclosing block reads only around what its inner blocks
// found; when they find nothing it reads nothing and its store is empty.
TEST_F(AggregatePass, InnermostFirstReadsAroundWhatWasFound) {
  addObjects();
  ASSERT_TRUE(parse("[clause [word pos = 2]]"));
  ASSERT_EQ("passed", runTo("monads")) << errors();
  bool bPassed = false;
  runPass(bPassed);
  ASSERT_TRUE(bPassed) << fixture.db().errorMessage();
  ObjectBlock* clause = topBlock(0);
  FastSetOfMonads clauses;
  clause->getObjectStore()->getInst()->getAllObjectsMonads(clauses);
  EXPECT_EQ(" { 1-4, 6-10 } ", clauses.toString());
  EXPECT_EQ(" { 1-10 } ", m_accumulated.toString());

  ASSERT_TRUE(parse("[clause [word pos = 7]]"));
  ASSERT_EQ("passed", runTo("monads")) << errors();
  std::size_t clause_selects = 0;
  for (const std::string& sql : runPass(bPassed)) {
    if (sql.find("clause_objects") != std::string::npos) ++clause_selects;
  }
  ASSERT_TRUE(bPassed);
  EXPECT_EQ(0u, clause_selects);
  FastSetOfMonads none;
  topBlock(0)->getObjectStore()->getInst()->getAllObjectsMonads(none);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_TRUE(m_accumulated.isEmpty());
}

// Inside out, the innermost block reads only where the block around it can
// take objects: one that starts in its context reaches past it to the right
// only, and one related by a named set holds its inner objects in the sets
// of its objects that reach the context, wherever those lie.
TEST_F(AggregatePass, InnermostFirstReadsWhatEnclosingBlocksReach) {
  addObjects();
  addWords(11, 39);
  SetOfMonads at40;
  at40.add(40, 40);
  addObject("word", at40,
            {FeatureInfo("lemma", "", FEATURE_TYPE_STRING, "w40"),
             FeatureInfo("pos", "", FEATURE_TYPE_INTEGER, "0"),
             FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { 20-22 } ")});
  struct Case {
    const char* query;
    const char* innermost;  // the monads of the objects the innermost block read
  } cases[] = {
      // Clauses are at most 5 monads long.
      {"SELECT ALL OBJECTS IN { 5 } WHERE [clause STARTS_IN(SUBSTRATE) [word pos = 1]]",
       " { 7, 10 } "},
      {"SELECT ALL OBJECTS IN { 5 } WHERE [clause OVERLAP(SUBSTRATE) [word pos = 1]]",
       " { 1, 4, 7, 10 } "},
      // Words 21 and 40 have a set reaching 21: { 21 } and { 20-22 }.
      {"SELECT ALL OBJECTS IN { 21 } WHERE [word OVERLAP(span, SUBSTRATE) [word pos = 1]]",
       " { 22 } "},
      {"SELECT ALL OBJECTS IN { 21 } WHERE [word STARTS_IN(span, UNIVERSE) [word pos = 1]]",
       " { 22 } "},
      // Three named-set blocks, one inside another: the sets of all words
      // reach { 20-22 } and no further, but of the words of pos 2 only 20,
      // whose set is { 20 }; word 22 lies beyond every enclosing object.
      {"SELECT ALL OBJECTS IN { 21 } WHERE [word OVERLAP(span, SUBSTRATE) pos = 2"
       " [word OVERLAP(span, SUBSTRATE) pos = 2 [word OVERLAP(span, SUBSTRATE) pos = 2"
       " [word pos <> 2]]]]",
       " { 21 } "},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(parse(c.query)) << c.query;
    ASSERT_EQ("passed", runTo("monads")) << c.query << "\n" << errors();
    bool bPassed = false;
    runPass(bPassed);
    ASSERT_TRUE(bPassed) << c.query << "\n" << fixture.db().errorMessage();
    ObjectBlock* innermost = innerBlock(topBlock(0));
    while (innermost->getInnerBlocks() != nullptr) innermost = innerBlock(innermost);
    FastSetOfMonads read;
    innermost->getObjectStore()->getInst()->getAllObjectsMonads(read);
    EXPECT_EQ(c.innermost, read.toString()) << c.query;
  }
}

// Outside in, the blocks inside an object block are read within the span of
// what it found; where it found nothing they find nothing, without failing.
TEST_F(AggregatePass, OrdinaryPassInsideNothing) {
  addWords(1, 5);
  ASSERT_TRUE(parse("[phrase [word]]"));
  ASSERT_EQ("passed", runTo("monads")) << errors();
  bool bPassed = false;
  runPass(bPassed);
  ASSERT_TRUE(bPassed) << fixture.db().errorMessage();
  ObjectBlock* word = innerBlock(topBlock(0));
  ASSERT_NE(nullptr, word->getObjectStore());
  FastSetOfMonads found;
  word->getObjectStore()->getInst()->getAllObjectsMonads(found);
  EXPECT_TRUE(found.isEmpty()) << found.toString();
}

// Outside in or inside out, the stores hold what the matcher needs: both
// strategies lead to the same sheaf.
TEST_F(AggregatePass, BothStrategiesLeadToTheSameSheaf) {
  addObjects();
  for (const char* query : {"[clause [word pos = 1]]", "[word pos = 1] [word pos = 2]",
                            "[clause [word pos = 2] .. [word pos = 1]]",
                            "[UNORDEREDGROUP [word pos = 0] [clause [word pos = 1]]]"}) {
    std::string sheaves[2];
    for (int chosen : {kAggregateOrdinary, kAggregateInnermostFirst}) {
      ASSERT_TRUE(parse(query)) << query;
      ASSERT_EQ("passed", runTo("monads")) << query << "\n" << errors();
      ASSERT_EQ(kAggregateInnermostFirst, strategy()) << query;
      MQLExecEnv* env = fixture.env();
      const SetOfMonads& in = statement()->getInSet();
      topograph()->makeAggregateQuery(env->m_pDB, chosen);
      FastSetOfMonads accumulated;
      if (chosen == kAggregateOrdinary) accumulated = FastSetOfMonads(in);
      ASSERT_TRUE(topograph()->aggregateQuery(env, &accumulated, in, chosen)) << query;
      std::vector<ObjectBlockBase*> copies;
      topograph()->addObjectBlockBases(copies);
      SetOfMonads span;
      span.add(in.first(), in.last());
      std::unique_ptr<Sheaf> sheaf(R_topograph(env, span, in, MAX_MONAD, topograph()));
      std::ostringstream text;
      {
        OvexOutput out(kCSUTF8, &text, kOutputConsole, 3);
        sheaf->printConsole(&out);
      }
      sheaves[chosen] = text.str();
      for (ObjectBlockBase* copy : copies) delete copy;
    }
    EXPECT_EQ(sheaves[0], sheaves[1]) << query;
    EXPECT_NE(std::string::npos, sheaves[0].find("word")) << query << sheaves[0];
  }
}

TEST_F(AggregatePass, DescriptionCopiesOutliveTheTree) {
  ASSERT_TRUE(parse("[clause `c FOCUS [gap RETRIEVE [word GET lemma, pos]]] [phrase NORETRIEVE]"));
  ASSERT_EQ("passed", runTo("monads")) << errors();
  std::vector<ObjectBlockBase*> copies;
  topograph()->addObjectBlockBases(copies);
  const int clause_node = topBlock(0)->getNodeNumber();
  EXPECT_EQ(topBlock(0)->getDescriptionCopy(), copies[0]);
  fixture.env()->clean();  // the statement and its tree are gone
  std::string seen;
  for (const ObjectBlockBase* copy : copies) {
    seen += copy->getObjectTypeName() + "/" + std::to_string(copy->getRetrieval()) + "/" +
            copy->getMark() + "/" + std::to_string(copy->getNoOfFeatureRetrievalFeatures()) + " ";
  }
  EXPECT_EQ("clause/2/`c/0 pow_m/1//0 word/1//2 pow_m/0//0 phrase/0//0 ", seen);
  EXPECT_EQ(clause_node, copies[0]->getNodeNumber());
  for (ObjectBlockBase* copy : copies) delete copy;
}

}  // namespace
