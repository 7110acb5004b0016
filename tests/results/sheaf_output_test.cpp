// Sheaf output: a hand-made sheaf holding every kind of entry and value,
// written in console text, XML and JSON and their compact variants, compared
// byte for byte with the files under expected/. The XML forms are validated
// by xmllint against the DTD the engine writes, the JSON forms read by jq.
#include <gtest/gtest.h>

#include <memory>

#include "expected_files.h"
#include "results_fixture.h"
#include "text_thrown_by.h"

namespace {

// One hand-made sheaf covers the kinds of entry and value, and the first tests write it in each
// output form and compare the text with stored files. Showcase builds that sheaf and hands over
// its block descriptions with it; the fixture keeps the sheaf for the length of a test. XML and
// JSON are also read by xmllint and jq, so a wrong expected file cannot hide badly formed output.
// The tests after the fixture use small sheaves and literal texts to pin down edge cases, refused
// types and the pieces for writing a sheaf step by step.
const int kWordType = 2 << 16;
const int kPhraseType = 3 << 16;

// Blocks of every retrieval kind, a marked gap, and a word block retrieving
// one feature of every type (a computed one among them).
struct Showcase {
  Showcase() {
    // The ten features give ten slots, and wordEntry fills them in this same order. A feature
    // added here needs a value there.
    word = blocks.add(makeBlock(
        "word", kWordType, kRetrievalRetrieve, "`w",
        {{"surface", FEATURE_TYPE_STRING},
         {"gloss", FEATURE_TYPE_ASCII},
         {"freq", FEATURE_TYPE_INTEGER},
         {"parent", FEATURE_TYPE_ID_D},
         {"pos", FEATURE_TYPE_ENUM | (5 << 16), "", "pos_t", {{0, "noun"}, {1, "verb"}}},
         {"span", FEATURE_TYPE_SET_OF_MONADS},
         {"counts", FEATURE_TYPE_LIST_OF_INTEGER},
         {"refs", FEATURE_TYPE_LIST_OF_ID_D},
         {"tags", FEATURE_TYPE_LIST_OF_ENUM | (6 << 16), "", "tag_t", {{1, "a"}, {2, "b"}}},
         {"first_monad", FEATURE_TYPE_SET_OF_MONADS, "monads"}}));
    phrase = blocks.add(makeBlock("phrase", kPhraseType, kRetrievalFocus, "`p`q"));
    clause = blocks.add(makeBlock("clause", 4 << 16, kRetrievalNoRetrieve));
    gap = blocks.add(makeBlock("pow_m", -1, kRetrievalRetrieve, "`g"));
  }

  // Makes a word with all ten slots filled. Only the surface and the monads vary, so differences
  // between words in the output come from the arguments.
  MatchedObject* wordEntry(int id_d, int first, int last, const std::string& surface) {
    MatchedObject* mo = new MatchedObject(id_d, first, last, nullptr, word);
    // The last value is an integer although first_monad is declared with a set of monads as its
    // stored type: with the parameter "monads" the feature is computed, and the result is the
    // first monad.
    const OvexValue* values[] = {
        stringValue(surface), stringValue("plain ascii"), intValue(-3), idValue(0),
        enumValue(1), new OvexValue(som({{1, 3}, {5, 5}})), listValue(kEVListOfInteger, {1, 2, 3}),
        listValue(kEVListOfID_D, {}), listValue(kEVListOfInteger, {2, 1}), intValue(first)};
    // The bound must match both the array above and the number of features; addOvexValue throws
    // for a slot the description does not have.
    for (unsigned i = 0; i < 10; ++i) mo->addOvexValue(i, const_cast<OvexValue*>(values[i]));
    return mo;
  }

  Sheaf* build() {
    // A phrase with id_d 8 that goes inside another entry with the same id_d and monads, so that
    // the output has a focus entry within a focus entry.
    Sheaf* nested = sheafOf({strawOf({new MatchedObject(
        8, 14, 15, sheafOf({strawOf({wordEntry(9, 15, 15, "deep")})}), phrase)})});
    Sheaf* sheaf = sheafOf({
        strawOf({
            new MatchedObject(7, som({{1, 3}, {5, 5}}),
                              sheafOf({strawOf({wordEntry(12, 1, 1, "amo"),
                                                new MatchedObject(som({{2, 2}}), gap, true, true,
                                                                  nullptr)})}),
                              phrase),
            new MatchedObject(som({{6, 7}}), gap, true, false, nullptr),
            new MatchedObject(som({{8, 8}}), gap, false, false, nullptr),
            new MatchedObject(9),
            new MatchedObject(20, 10, 10, sheafOf({strawOf({wordEntry(21, 10, 10, "hidden")})}),
                              clause),
            new MatchedObject(0, 11, 12, new Sheaf(true), phrase),
            wordEntry(13, 11, 12, "say \"hi\" <&> \xc3\xa9\\"),
        }),
        strawOf({
            new MatchedObject(som({{13, 13}}), gap, true, true, new Sheaf(false)),
            new MatchedObject(8, 14, 15, nested, phrase),
        }),
    });
    // Moves the descriptions out of Blocks, so build() is good for one call per Showcase: a second
    // sheaf would receive an empty list while its entries point at descriptions held by the first.
    sheaf->setOBBVec(blocks.release());
    return sheaf;
  }

  Blocks blocks;
  ObjectBlockBase* word;
  ObjectBlockBase* phrase;
  ObjectBlockBase* clause;
  ObjectBlockBase* gap;
};

std::string sheafDocument(eOutputKind kind, const Sheaf& sheaf) {
  // The document type is already open when the lambda runs. endDTD has to close it before the
  // element is written.
  return xmlDocument(kind, "sheaf", [&](OvexOutput* out) {
    Sheaf::printDTD(out);
    out->endDTD();
    sheaf.printXML(out);
  });
}

std::string jsonObjectWith(eOutputKind kind, const Sheaf& sheaf) {
  return written(kind, [&](OvexOutput* out) {
    // printJSON writes a named member, not a whole value, so it needs a surrounding struct before
    // jq can read it.
    out->jsonStartStruct();
    sheaf.printJSON(out);
    out->jsonEndStruct();
  });
}

class SheafOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { sheaf.reset(showcase.build()); }
  Showcase showcase;
  std::unique_ptr<Sheaf> sheaf;
};

TEST_F(SheafOutputTest, ConsoleForm) {
  expectLikeFile("sheaf.console", written(kOutputConsole, [&](OvexOutput* out) { sheaf->printConsole(out); }));
}

TEST_F(SheafOutputTest, XMLFormsMatchAndValidateAgainstTheEnginesDTD) {
  // Both forms are validated, since the compact one leaves out white space and could break in its
  // own way.
  const std::string xml = sheafDocument(kOutputXML, *sheaf);
  const std::string compact = sheafDocument(kOutputCompactXML, *sheaf);
  expectLikeFile("sheaf.xml", xml);
  expectLikeFile("sheaf.compact.xml", compact);
  for (const std::string& doc : {xml, compact}) {
    std::string report;
    EXPECT_EQ(runOn(doc, "xmllint --valid --noout", report), 0) << report;
  }
}

TEST_F(SheafOutputTest, JSONFormsMatchAndHoldTheValues) {
  const std::string json = jsonObjectWith(kOutputJSON, *sheaf);
  const std::string compact = jsonObjectWith(kOutputCompactJSON, *sheaf);
  expectLikeFile("sheaf.json", json);
  expectLikeFile("sheaf.compact.json", compact);
  std::string pretty, tight;
  ASSERT_EQ(runOn(json, "jq -S -c .", pretty), 0) << pretty;
  // With -S jq sorts the keys and with -c it drops the layout, so what is left to compare is the
  // content of the two forms.
  ASSERT_EQ(runOn(compact, "jq -S -c .", tight), 0) << tight;
  EXPECT_EQ(pretty, tight);
  // The values, as jq reads them back, of the word whose surface needs
  // escaping: the third-last entry of the first straw.
  std::string values;
  // Index 3 counts written entries: phrase 7, the gap at 6-7, the phrase with id_d 0, then word
  // 13. The gap at 8, the NIL entry and the clause are not retrieved, so they take no place in the
  // array.
  ASSERT_EQ(runOn(json, "jq -c '[.sheaf.straws[0].matched_objects[3].features[].feature_value]'",
                  values), 0) << values;
  // Values are written as strings, numbers too. The id_d 0 is "0" here, not "nil" as in
  // getFeatureAsString, and the empty list is an empty string. The tags 2 and 1 appear as labels,
  // and the computed value is 11, the first monad of the word.
  EXPECT_EQ(values,
            "[\"say \\\"hi\\\" <&> \xc3\xa9\\\\\",\"plain ascii\",\"-3\",\"0\",\"verb\","
            "\" { 1-3, 5 } \",\" 1 2 3 \",\"\",\" b a \",\"11\"]\n");
  std::string focus;
  // Collects the focus flag of each written entry, outer before inner. The first three belong to
  // phrase 7, its word 12 and its gap at 2; the last three to phrase 8, the phrase inside it and
  // word 9. Word 21 is missing because the clause around it is not retrieved and takes its inner
  // sheaf with it.
  ASSERT_EQ(runOn(json, "jq -c '[.. | objects | select(has(\"focus\")) | .focus]'", focus), 0);
  EXPECT_EQ(focus, "[true,false,true,false,true,false,true,true,true,false]\n");
}

// The edge cases of empty and failed sheaves, in every form.
TEST(SheafOutput, EmptyAndFailedSheaves) {
  Sheaf failed(true), empty(false);
  // Failed and empty differ in console and XML: the failed sheaf has no list of straws to show,
  // and writes no element. In JSON neither writes anything.
  const struct {
    const Sheaf* sheaf;
    eOutputKind kind;
    const char* text;
  } cases[] = {
      {&failed, kOutputConsole, " // \n"},
      {&empty, kOutputConsole, " //  <  > \n"},
      {&failed, kOutputXML, ""},
      {&empty, kOutputXML, "\n<sheaf>\n</sheaf>"},
      {&empty, kOutputCompactXML, "<sheaf></sheaf>"},
      {&failed, kOutputJSON, ""},
      {&empty, kOutputJSON, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written(c.kind,
                      [&](OvexOutput* out) {
                        // The writer is chosen by the kind of the case, so a case in a further
                        // kind needs a branch here; without one nothing would be written.
                        if (c.kind == kOutputConsole) c.sheaf->printConsole(out);
                        if (c.kind == kOutputXML || c.kind == kOutputCompactXML) c.sheaf->printXML(out);
                        if (c.kind == kOutputJSON) c.sheaf->printJSON(out);
                      }),
              c.text);
  }
}

// One entry of a word with a string feature: the pieces of the console form.
TEST(SheafOutput, ConsoleFormOfOneEntry) {
  std::unique_ptr<ObjectBlockBase> word(
      makeBlock("word", kWordType, kRetrievalRetrieve, "", {{"surface", FEATURE_TYPE_STRING}}));
  MatchedObject mo(12, 5, 5, nullptr, word.get());
  mo.addOvexValue(0, stringValue("abc"));
  // In order: type name, id_d, monads, focus flag, features, then the inner sheaf. The entry has
  // no inner sheaf, and it is written just like an empty one.
  EXPECT_EQ(written(kOutputConsole, [&](OvexOutput* out) { mo.printConsole(out, true); }),
            "[ word 12 { 5 } false (surface=\"abc\") //  <  > \n ]\n");
}

TEST(SheafOutput, InnerSheafOnlyWhenAskedFor) {
  std::unique_ptr<ObjectBlockBase> word(makeBlock("word", kWordType, kRetrievalRetrieve));
  MatchedObject mo(1, 1, 1, sheafOf({strawOf({new MatchedObject(2, 1, 1, nullptr, word.get())})}),
                   word.get());
  // With false the console form still writes an empty sheaf in place of the inner one, so the
  // shape of the line stays the same. JSON leaves the member out altogether.
  EXPECT_EQ(written(kOutputConsole, [&](OvexOutput* out) { mo.printConsole(out, false); }),
            "[ word 1 { 1 } false  //  <  > \n ]\n");
  EXPECT_EQ(written(kOutputConsole, [&](OvexOutput* out) { mo.printConsole(out, true); }),
            "[ word 1 { 1 } false  //  <  < [ word 2 { 1 } false  //  <  > \n ]\n > \n > \n ]\n");
  EXPECT_EQ(written(kOutputCompactJSON, [&](OvexOutput* out) { mo.printJSON(out, false); }),
            "{\"object_type_name\":\"word\",\"focus\":false,\"id_d\":1,"
            "\"monad_set\":[{\"first\":1,\"last\":1}]}");
}

TEST(SheafOutput, UnknownFeatureTypesAreRefused) {
  std::unique_ptr<ObjectBlockBase> word(
      makeBlock("word", kWordType, kRetrievalRetrieve, "", {{"odd", 7}}));
  MatchedObject mo(1, 1, 1, nullptr, word.get());
  // The slot accepts the value whatever the feature's type is. The refusal comes when writing,
  // which goes by the type in the description and not by the integer kind of the value itself.
  mo.addOvexValue(0, intValue(1));
  EXPECT_EQ(textThrownBy([&] { written(kOutputConsole, [&](OvexOutput* o) { mo.printConsole(o, true); }); }),
            "At this point, we only know how to do integers and id_ds. This is something else.");
  EXPECT_EQ(textThrownBy([&] { written(kOutputXML, [&](OvexOutput* o) { mo.printXML(o, true); }); }),
            "Unknown FEATURE_TYPE.");
  EXPECT_EQ(textThrownBy([&] { written(kOutputJSON, [&](OvexOutput* o) { mo.printJSON(o, true); }); }),
            "Unknown FEATURE_TYPE.");
}

// The static pieces let a caller write a sheaf without holding one as an object. Put together
// without straws, the console and XML pieces give the same text as an empty Sheaf.
TEST(SheafOutput, StreamingPieces) {
  EXPECT_EQ(written(kOutputConsole, [](OvexOutput* out) {
              Sheaf::printConsoleStart(out);
              ListOfStraws::printConsoleOpen(out);
              ListOfStraws::printConsoleClose(out);
            }),
            " //  <  > \n");
  EXPECT_EQ(written(kOutputCompactXML, [](OvexOutput* out) {
              Sheaf::printXMLStart(out);
              Sheaf::printXMLEnd(out);
            }),
            "<sheaf></sheaf>");
  EXPECT_EQ(written(kOutputCompactJSON, [](OvexOutput* out) {
              out->jsonStartStruct();
              // The flag must be the same for start and end: with true they open and close a
              // "straws" list inside the sheaf, with false they write a bare struct. The key
              // appears twice because both pairs share one surrounding struct.
              Sheaf::printJSONStart(out, true);
              Sheaf::printJSONEnd(out, true);
              Sheaf::printJSONStart(out, false);
              Sheaf::printJSONEnd(out, false);
              out->jsonEndStruct();
            }),
            "{\"sheaf\":{\"straws\":[]},\"sheaf\":{}}");
}

}  // namespace
