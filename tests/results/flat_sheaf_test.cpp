// Flat sheaves: flattening a sheaf per object type, the flat straws over an
// object store, and the three output forms.
#include <gtest/gtest.h>

#include <memory>

#include "arena.h"
#include "expected_files.h"
#include "fresh_database.h"
#include "inst.h"
#include "inst_object.h"
#include "mql_flat_sheaf.h"
#include "results_fixture.h"
#include "text_thrown_by.h"

namespace {

// Hand-made sheaves with phrases nested in phrases go through mql_flatten_sheaf, and the checks
// read the result back as one text line per flat straw. Flattening takes the address of the sheaf
// pointer and, on success, leaves that pointer null, so a test builds a new sheaf for another
// round. Entries point at block descriptions without owning them, so the descriptions travel
// along: from Blocks into the sheaf, then into the flat sheaf. Later tests fill flat sheaves
// directly, walk a straw made over an object store, and pass the output forms to outside tools.
const int kWordType = 2 << 16;
const int kPhraseType = 3 << 16;

// "name: 1 2 3" per flat straw, one line each.
std::string contents(const FlatSheaf& flat) {
  std::string text;
  FlatSheafConstIterator fsi(&flat);
  while (fsi.hasNext()) {
    const FlatStraw* straw = fsi.next();
    text += straw->getObjectTypeName() + ":";
    FlatStrawConstIterator it(straw);
    while (it.hasNext()) {
      const MatchedObject* mo = it.next();
      // A gap is listed by its first monad, since its id_d is no use for telling gaps apart: the
      // gap at monad 3 becomes "g3", the word with id_d 10 becomes "10".
      text += " " + (mo->isGap() ? "g" + std::to_string(mo->getFirst()) : std::to_string(mo->getID_D()));
    }
    text += "\n";
  }
  return text;
}

class FlatSheafTest : public ::testing::Test {
 protected:
  void SetUp() override { makeBlocks(); }
  // Fresh descriptions: each sheaf built takes the current ones with it.
  void makeBlocks() {
    // The type id comes from wordTypeId, not kWordType, so that a test can put in the id a
    // database gave out and call makeBlocks again. The one feature gives wordAt its slot 0;
    // without it addOvexValue would throw.
    word = blocks.add(makeBlock("word", wordTypeId, kRetrievalRetrieve, "", {{"surface", FEATURE_TYPE_STRING}}));
    phrase = blocks.add(makeBlock("phrase", kPhraseType, kRetrievalFocus));
    gap = blocks.add(makeBlock("pow_m", -1, kRetrievalRetrieve));
  }
  // Ties the entry to the description that word points at during the call, so entries for one
  // sheaf must be made before makeBlocks runs again.
  MatchedObject* wordAt(int id_d, int monad) {
    MatchedObject* mo = new MatchedObject(id_d, monad, monad, nullptr, word);
    mo->addOvexValue(0, stringValue("w" + std::to_string(id_d)));
    return mo;
  }
  // Phrases holding words, in two straws that share the phrase 30 and its
  // words; gaps between them; the word 10 nested two phrases deep.
  Sheaf* nestedSheaf() {
    Sheaf* sheaf = sheafOf({
        strawOf({new MatchedObject(30, 1, 2, sheafOf({strawOf({wordAt(1, 1), wordAt(2, 2)})}), phrase),
                 new MatchedObject(som({{3, 3}}), gap, true, false, nullptr),
                 new MatchedObject(31, 4, 6,
                                   sheafOf({strawOf({new MatchedObject(
                                       32, 5, 6, sheafOf({strawOf({wordAt(10, 5)})}), phrase)}),
                                            strawOf({wordAt(4, 4)})}),
                                   phrase)}),
        strawOf({new MatchedObject(30, 1, 2, sheafOf({strawOf({wordAt(1, 1), wordAt(2, 2)})}), phrase),
                 new MatchedObject(som({{7, 7}}), gap, true, true, nullptr), wordAt(8, 8)}),
    });
    // Release first, then rebuild. The other way round, Blocks would hand over the new
    // descriptions together with the old ones, and word, phrase and gap would point at
    // descriptions the sheaf already has.
    sheaf->setOBBVec(blocks.release());
    makeBlocks();
    return sheaf;
  }

  int wordTypeId = kWordType;
  Blocks blocks;
  // Plain pointers into blocks; makeBlocks sets all three, and they change with each call of it.
  ObjectBlockBase* word;
  ObjectBlockBase* phrase;
  ObjectBlockBase* gap;
};

// The straws come out by rising type id: -1 for pow_m, then 2 << 16 for word, then 3 << 16 for
// phrase. Within a straw the order is that of a depth-first walk: 31 stands before the 32 inside
// it, and word 10 before word 4 because its straw comes first in the inner sheaf of 31. The
// repeated phrase 30 and its words are kept twice.
TEST_F(FlatSheafTest, AllTypesInIdOrderDepthFirstWithRepeats) {
  Sheaf* sheaf = nestedSheaf();
  std::unique_ptr<FlatSheaf> flat(mql_flatten_sheaf(&sheaf));
  EXPECT_EQ(sheaf, nullptr);
  ASSERT_NE(flat, nullptr);
  EXPECT_FALSE(flat->isFail());
  EXPECT_EQ(contents(*flat),
            "pow_m: g3 g7\n"
            "word: 1 2 10 4 1 2 8\n"
            "phrase: 30 31 32 30\n");
  // The flat sheaf keeps the descriptions its entries point at.
  ASSERT_NE(flat->getOBBVec(), nullptr);
  // One set from makeBlocks: word, phrase and gap.
  EXPECT_EQ(flat->getOBBVec()->size(), 3u);
  FlatSheafConstIterator fsi(flat.get());
  while (fsi.hasNext()) fsi.next();
  // Both calls throw once the iterator has run out, so callers must ask hasNext() first.
  EXPECT_EQ(textThrownBy([&] { fsi.next(); }), "hasNext() was false");
  EXPECT_EQ(textThrownBy([&] { fsi.current(); }), "hasNext() was false");
}

TEST_F(FlatSheafTest, ListedTypesOnly) {
  Sheaf* sheaf = nestedSheaf();
  std::unique_ptr<FlatSheaf> flat(mql_flatten_sheaf(ListOfObjectTypes{{kWordType, "word"}}, &sheaf));
  // The walk still goes into phrases although their type is not listed, which is how words 1, 2,
  // 10 and 4 are found.
  EXPECT_EQ(contents(*flat), "word: 1 2 10 4 1 2 8\n");  // phrases and gaps freed
  sheaf = nestedSheaf();
  flat.reset(mql_flatten_sheaf(ListOfObjectTypes{{99 << 16, "clause"}}, &sheaf));
  // A listed type with no entries keeps its empty straw, under the name given in the list; the
  // sheaf itself holds no clause at all.
  EXPECT_EQ(contents(*flat), "clause:\n");
  EXPECT_EQ(written(kOutputConsole, [&](OvexOutput* out) { flat->printConsole(out); }),
            " // <  <  > \n >\n");
  sheaf = nestedSheaf();
  // An empty list selects all types instead of none.
  flat.reset(mql_flatten_sheaf(ListOfObjectTypes{}, &sheaf));
  EXPECT_TRUE(flat->isAllTypes());
}

TEST_F(FlatSheafTest, FailedSheavesAndNoSheaf) {
  Sheaf* failed = new Sheaf(true);
  std::unique_ptr<FlatSheaf> flat(mql_flatten_sheaf(&failed));
  EXPECT_TRUE(flat->isFail());
  // A failed flat sheaf still writes its console opening, but nothing in XML or JSON.
  EXPECT_EQ(written(kOutputConsole, [&](OvexOutput* out) { flat->printConsole(out); }), " // \n");
  EXPECT_EQ(written(kOutputXML, [&](OvexOutput* out) { flat->printXML(out); }), "");
  EXPECT_EQ(written(kOutputJSON, [&](OvexOutput* out) { flat->printJSON(out); }), "");

  // A failed sheaf one level down marks the whole result as failed, yet the entry around it is
  // still gathered. No descriptions are handed over here, so phrase stays with the fixture, which
  // outlives the flat sheaf.
  Sheaf* failedInside = sheafOf({strawOf({new MatchedObject(30, 1, 2, new Sheaf(true), phrase)})});
  flat.reset(mql_flatten_sheaf(&failedInside));
  EXPECT_TRUE(flat->isFail());
  EXPECT_EQ(contents(*flat), "phrase: 30\n");

  Sheaf* none = nullptr;
  EXPECT_EQ(mql_flatten_sheaf(&none), nullptr);
  EXPECT_EQ(mql_flatten_sheaf(ListOfObjectTypes{{1, "x"}}, &none), nullptr);
}

// Flattening also works from a straw or a single entry. The return value of MatchedObject::flatten
// tells who owns the entry afterwards: true means the flat sheaf took it, false means it stays
// with the caller. The flat sheaf is declared first and so destroyed last, after the refused entry
// that still points at a description.
TEST_F(FlatSheafTest, StrawsAndEntriesFlattenOnTheirOwn) {
  FlatSheaf flat(ListOfObjectTypes{{kWordType, "word"}});
  Straw straw;
  straw.append(new MatchedObject(30, 1, 2, sheafOf({strawOf({wordAt(1, 1)})}), phrase));
  straw.append(wordAt(2, 2));
  straw.flatten(&flat);
  EXPECT_TRUE(straw.isEmpty());
  MatchedObject* taken = wordAt(3, 3);
  EXPECT_TRUE(taken->flatten(&flat));
  // The phrase type is not listed, so the entry is refused and the unique_ptr frees it. Its inner
  // sheaf is used up all the same: word 4 moves to the flat sheaf and getSheaf() is null
  // afterwards.
  std::unique_ptr<MatchedObject> refused(new MatchedObject(31, 4, 4, sheafOf({strawOf({wordAt(4, 4)})}), phrase));
  EXPECT_FALSE(refused->flatten(&flat));
  EXPECT_EQ(refused->getSheaf(), nullptr);
  EXPECT_EQ(contents(flat), "word: 1 2 3 4\n");
  // The new straw takes the place of the one stored under the same type id, so the words 1 to 4 no
  // longer show.
  flat.setFlatStraw(kWordType, new FlatStraw("replaced"));
  EXPECT_EQ(contents(flat), "replaced:\n");
  flat.setOBBVec(blocks.release());
}

TEST_F(FlatSheafTest, ByNamesThroughTheDatabase) {
  dbtest::FreshDatabase fresh;
  int wordId = 0;
  ASSERT_TRUE(fresh->createObjectType("word", {}, kWithSingleRangeObjects, kWithoutUniqueMonads, wordId));
  // The type id now has to be the one the database gave out, because the names are looked up
  // there. The set made in SetUp is still in Blocks, so nestedSheaf hands over both sets.
  wordTypeId = wordId;
  makeBlocks();
  StringList names;
  names.append("word");
  Sheaf* sheaf = nestedSheaf();
  std::unique_ptr<FlatSheaf> flat(mql_flatten_sheaf(&names, &fresh.db(), &sheaf));
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(contents(*flat), "word: 1 2 10 4 1 2 8\n");

  StringList unknown;
  unknown.append("word");
  unknown.append("nosuchtype");
  sheaf = new Sheaf(false);
  // One unknown name is enough to refuse the whole call, and the caller keeps the sheaf. The same
  // sheaf is then used up by the call with no names, which means all types.
  EXPECT_EQ(mql_flatten_sheaf(&unknown, &fresh.db(), &sheaf), nullptr);
  EXPECT_NE(sheaf, nullptr);  // left alone
  StringList noNames;
  flat.reset(mql_flatten_sheaf(&noNames, &fresh.db(), &sheaf));
  EXPECT_TRUE(flat->isAllTypes());
  EXPECT_EQ(sheaf, nullptr);
}

// A flat straw over an object store makes its entries as it is walked.
TEST_F(FlatSheafTest, OverAnObjectStore) {
  SetOfMonadsWithInst* holder = new SetOfMonadsWithInst(std::vector<std::string>{"surface"});
  Inst& inst = *holder->getInst();
  for (int i = 1; i <= 3; ++i) {
    // Value and object are built by placement new in the memory of the inst's arena, so neither
    // may be deleted on its own.
    auto* value = static_cast<OvexValue*>(inst.getArena()->allocate(sizeof(OvexValue)));
    new (value) OvexValue("stored " + std::to_string(i));
    InstObject* object = new (inst.getArena()->allocate(sizeof(InstObject)))
        InstObject(100 + i, i * 2, i * 2 + 1, value, 1);
    inst.add(object, object->getFirst(), object->getLast());
  }
  // Comes after the last add and before the first read.
  inst.freeze();
  FlatSheaf flat;
  flat.setFlatStraw(kWordType, new FlatStraw("word", holder, word));
  // The iterator is a temporary, but the straw belongs to the flat sheaf and stays valid after it.
  FlatStraw* straw = FlatSheafConstIterator(&flat).current();
  EXPECT_FALSE(straw->isArenaBased());
  MatchedObject* extra = wordAt(9, 9);
  EXPECT_EQ(textThrownBy([&] { straw->addMO(extra); }),
            "Error: FlatStraw::addMO() was called, even though this was not an Arena-based FlatStraw.");
  // addMO threw before taking the entry, so it is still the test's to free.
  delete extra;
  EXPECT_EQ(contents(flat), "word: 101 102 103\n");

  FlatStrawConstIterator it(straw);
  const MatchedObject* first = it.next();
  // The copy keeps the position reached so far, after the first entry. Moving the original on does
  // not move the copy, whose current() is the second entry.
  FlatStrawConstIterator copy(it);
  EXPECT_EQ(first->getFeatureAsString(0), "stored 1");  // still valid after one further call
  EXPECT_EQ(it.next()->getFeatureAsString(0), "stored 2");
  EXPECT_EQ(copy.current()->getFeatureAsString(0), "stored 2");

  const std::string once = written(kOutputJSON, [&](OvexOutput* out) {
    out->jsonStartStruct();
    flat.printJSON(out);
    out->jsonEndStruct();
  });
  const std::string twice = written(kOutputJSON, [&](OvexOutput* out) {
    out->jsonStartStruct();
    flat.printJSON(out);
    out->jsonEndStruct();
  });
  // Writing walks the store from its beginning each time and uses nothing up.
  EXPECT_EQ(once, twice);
  EXPECT_NE(once.find("\"feature_value\": \"stored 3\""), std::string::npos) << once;
  flat.setOBBVec(blocks.release());
}

// The flat sheaf of the nested sheaf in every form: compared with the
// expected files, the XML validated against the engine's two DTDs, the JSON
// read by jq.
TEST_F(FlatSheafTest, OutputForms) {
  Sheaf* sheaf = nestedSheaf();
  std::unique_ptr<FlatSheaf> flat(mql_flatten_sheaf(&sheaf));
  expectLikeFile("flatsheaf.console",
                 written(kOutputConsole, [&](OvexOutput* out) { flat->printConsole(out); }));
  for (eOutputKind kind : {kOutputXML, kOutputCompactXML}) {
    // xmlDocument has opened the document type already. Both sets of declarations must go in
    // before endDTD, and the element after it.
    const std::string doc = xmlDocument(kind, "flatsheaf", [&](OvexOutput* out) {
      FlatSheaf::printDTD(out);
      Sheaf::printDTD(out);
      out->endDTD();
      flat->printXML(out);
    });
    expectLikeFile(kind == kOutputXML ? "flatsheaf.xml" : "flatsheaf.compact.xml", doc);
    std::string report;
    EXPECT_EQ(runOn(doc, "xmllint --valid --noout", report), 0) << report;
  }
  std::string readBack[2];
  for (eOutputKind kind : {kOutputJSON, kOutputCompactJSON}) {
    const std::string json = written(kind, [&](OvexOutput* out) {
      out->jsonStartStruct();
      flat->printJSON(out);
      out->jsonEndStruct();
    });
    expectLikeFile(kind == kOutputJSON ? "flatsheaf.json" : "flatsheaf.compact.json", json);
    std::string& values = readBack[kind == kOutputJSON ? 0 : 1];
    // The status must be 0 before the text in values means anything, as runOn mixes error messages
    // into the same string.
    ASSERT_EQ(runOn(json,
                    "jq -c '[.flatsheaf.straws[] | [.object_type_name, "
                    "[.matched_objects[] | .id_d]]]'",
                    values),
              0)
        << values;
  }
  // The two gaps read back as null because jq finds no id_d for them.
  EXPECT_EQ(readBack[0], "[[\"pow_m\",[null,null]],[\"word\",[1,2,10,4,1,2,8]],[\"phrase\",[30,31,32,30]]]\n");
  EXPECT_EQ(readBack[1], readBack[0]);
}

}  // namespace
