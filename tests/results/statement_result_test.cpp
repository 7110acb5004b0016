// Statement results holding sheaves and flat sheaves: taking over the
// query's object blocks, handing the sheaf to a caller, flattening, and the
// result written inside the mql_results envelope.
#include <gtest/gtest.h>

#include <memory>

#include "expected_files.h"
#include "fresh_database.h"
#include "mql_execution_environment.h"
#include "mql_result.h"
#include "mql_results_envelope.h"
#include "results_fixture.h"
#include "text_thrown_by.h"

namespace {

// The word block and the type lists given to flatten both use this id, 131072; the two must agree
// for the flat sheaf to find the word.
const int kWordType = 2 << 16;

class StatementResultTest : public ::testing::Test {
 protected:
  // A query's sheaf, its blocks in the environment as the exec step leaves
  // them.
  Sheaf* querySheaf() {
    // Entries point to the blocks and not to the vector, so they stay valid when the vector
    // changes hands. A further call overwrites the environment's pointer, so the tests let an
    // MQLResult take the blocks before they ask for another sheaf.
    auto* blocks = new std::vector<ObjectBlockBase*>();
    blocks->push_back(makeBlock("word", kWordType, kRetrievalRetrieve, "", {{"surface", FEATURE_TYPE_STRING}}));
    blocks->push_back(makeBlock("phrase", 3 << 16, kRetrievalFocus));
    env.m_pOBBVec = blocks;
    MatchedObject* w = new MatchedObject(12, 2, 2, nullptr, (*blocks)[0]);
    w->addOvexValue(0, stringValue("amo"));
    // The result nests: phrase 7 over monads 1-3 holds an inner sheaf with word 12 at monad 2.
    return sheafOf({strawOf({new MatchedObject(7, 1, 3, sheafOf({strawOf({w})}), (*blocks)[1])})});
  }

  MQLExecEnv env{nullptr, nullptr};
};

TEST_F(StatementResultTest, TheSheafTakesTheQuerysBlocksAndCanBeHandedOver) {
  Sheaf* sheaf = querySheaf();
  std::unique_ptr<MQLResult> result(new MQLResult(sheaf, &env));
  EXPECT_TRUE(result->isSheaf());
  EXPECT_FALSE(result->isTable());
  // The constructor moved the blocks from the environment into the sheaf: the old pointer is
  // cleared, so there is one owner.
  EXPECT_EQ(env.m_pOBBVec, nullptr);
  ASSERT_NE(sheaf->getOBBVec(), nullptr);
  EXPECT_EQ(sheaf->getOBBVec()->size(), 2u);
  // What the facade does for a caller that takes the sheaf over.
  result->setDeleteSheaf(false);
  // Destroying the result first shows that the sheaf and its blocks outlive it. From here the test
  // is the owner and deletes the sheaf itself.
  result.reset();
  const MatchedObject* phrase = StrawConstIterator(SheafConstIterator(sheaf).next()).next();
  const MatchedObject* word = StrawConstIterator(SheafConstIterator(phrase->getSheaf()).next()).next();
  EXPECT_EQ(word->getFeatureAsString(0), "amo");
  delete sheaf;
}

TEST_F(StatementResultTest, WritesTheSheafInEveryForm) {
  Sheaf* sheaf = querySheaf();
  MQLResult result(sheaf, &env);
  for (eOutputKind kind : {kOutputXML, kOutputConsole, kOutputCompactXML, kOutputJSON, kOutputCompactJSON}) {
    // The result must write exactly what the sheaf's own printer for that kind writes, with
    // nothing added before or after.
    EXPECT_EQ(written(kind, [&](OvexOutput* out) { result.out(out); }),
              written(kind, [&](OvexOutput* out) {
                if (kind == kOutputConsole) sheaf->printConsole(out);
                if (kind == kOutputXML || kind == kOutputCompactXML) sheaf->printXML(out);
                if (kind == kOutputJSON || kind == kOutputCompactJSON) sheaf->printJSON(out);
              }));
  }
  // The value 5 names no output kind, and that must end in an exception and not in silent empty
  // output.
  EXPECT_EQ(textThrownBy([&] { written(static_cast<eOutputKind>(5), [&](OvexOutput* out) { result.out(out); }); }),
            "Unknown eOutputKind");
}

TEST_F(StatementResultTest, FlatteningTurnsTheSheafIntoAFlatSheafOnce) {
  MQLResult result(querySheaf(), &env);
  // The phrase is not in the list, so the word is lifted out of its inner sheaf and becomes the
  // sole entry of the flat sheaf.
  EXPECT_TRUE(result.flatten(ListOfObjectTypes{{kWordType, "word"}}));
  EXPECT_FALSE(result.isSheaf());
  ASSERT_TRUE(result.isFlatSheaf());
  ASSERT_NE(result.getFlatSheaf()->getOBBVec(), nullptr);  // the blocks went along
  EXPECT_EQ(written(kOutputConsole, [&](OvexOutput* out) { result.out(out); }),
            " // <  < [ word 12 { 2 } false (surface=\"amo\") //  <  > \n ]\n > \n >\n");
  // The first call used up the sheaf, so a second one reports false and changes nothing that is
  // checked here.
  EXPECT_FALSE(result.flatten());  // no sheaf any more

  // A failed sheaf can be flattened too. Its console form is then a bare marker, and XML and JSON
  // write nothing.
  MQLResult failed(new Sheaf(true), &env);
  EXPECT_TRUE(failed.flatten(ListOfObjectTypes{{kWordType, "word"}}));
  EXPECT_EQ(written(kOutputConsole, [&](OvexOutput* out) { failed.out(out); }), " // \n");
  EXPECT_EQ(written(kOutputXML, [&](OvexOutput* out) { failed.out(out); }), "");
  EXPECT_EQ(written(kOutputJSON, [&](OvexOutput* out) { failed.out(out); }), "");

  MQLResult all(querySheaf(), &env);
  // Without a list the flat sheaf covers all object types.
  EXPECT_TRUE(all.flatten());
  EXPECT_TRUE(all.getFlatSheaf()->isAllTypes());
}

TEST_F(StatementResultTest, FlatteningByNames) {
  dbtest::FreshDatabase fresh;
  int id = 0;
  // Names are looked up in the database, so the type has to exist there. The id it gets is not
  // compared with the one in the sheaf, and so the checks below look at the kind of result and not
  // at its contents.
  ASSERT_TRUE(fresh->createObjectType("word", {}, kWithSingleRangeObjects, kWithoutUniqueMonads, id));
  MQLResult result(querySheaf(), &env);
  StringList names;
  names.append("word");
  names.append("nosuchtype");
  // One unknown name makes the whole call fail, even next to a known one. The sheaf is kept, which
  // lets the next call succeed on the same result.
  EXPECT_FALSE(result.flatten(&names, &fresh.db()));
  EXPECT_TRUE(result.isSheaf());
  StringList word;
  word.append("word");
  EXPECT_TRUE(result.flatten(&word, &fresh.db()));
  EXPECT_TRUE(result.isFlatSheaf());
}

TEST_F(StatementResultTest, ATableResultWritesNoSheaf) {
  MQLResult table;
  EXPECT_TRUE(table.isTable());
  EXPECT_FALSE(table.flatten());
  // The result writes members and not a whole object, so the struct is opened and closed around
  // it. Searching for "sheaf" also catches "flatsheaf".
  const std::string json = written(kOutputJSON, [&](OvexOutput* out) {
    out->jsonStartStruct();
    table.out(out);
    out->jsonEndStruct();
  });
  EXPECT_EQ(json.find("sheaf"), std::string::npos) << json;
}

// A whole run's document around a sheaf result and a flat-sheaf result:
// valid against the DTD the envelope writes, and readable by jq.
TEST_F(StatementResultTest, InsideTheEnvelope) {
  // The order matters: the first result takes its blocks from the environment before the second
  // query puts new ones there.
  MQLResult sheafResult(querySheaf(), &env);
  MQLResult flatResult(querySheaf(), &env);
  ASSERT_TRUE(flatResult.flatten());
  auto document = [&](eOutputKind kind) {
    return written(kind, [&](OvexOutput* out) {
      MQLResultsEnvelope envelope(out);
      envelope.open();
      for (const MQLResult* result : {&sheafResult, &flatResult}) {
        // Status and content go between startResult and endResult, in that order, once per result.
        envelope.startResult();
        envelope.status(true, true, kStageExec, "", "");
        result->out(out);
        envelope.endResult();
      }
      envelope.close();
    });
  };
  for (eOutputKind kind : {kOutputXML, kOutputCompactXML}) {
    std::string report;
    // With --valid a document that is well-formed but breaks the DTD also gives a non-zero exit
    // status; the tool's messages become the failure text.
    EXPECT_EQ(runOn(document(kind), "xmllint --valid --noout", report), 0) << report;
  }
  std::string values;
  // The first path goes through the phrase into its inner sheaf to the word's feature. The second
  // lists one type name per flat straw, word before phrase although the phrase is the outer
  // object.
  ASSERT_EQ(runOn(document(kOutputJSON),
                  "jq -c '[.mql_results[0].sheaf.straws[0].matched_objects[0].sheaf.straws[0]"
                  ".matched_objects[0].features[0].feature_value, "
                  ".mql_results[1].flatsheaf.straws[].object_type_name]'",
                  values),
            0)
      << values;
  EXPECT_EQ(values, "[\"amo\",\"word\",\"phrase\"]\n");
}

}  // namespace
