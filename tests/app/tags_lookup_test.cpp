// The tags unit's lookups, descriptions and answers against a small content
// document, with the exact texts of every failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content_fixture.h"
#include "tags.h"
#include "text_thrown_by.h"

namespace {

using content_fixture::ContentTest;

// Checks the lookups, descriptions and answer conversion of the tags unit against the fixture's
// small document, down to the exact text of each failure. Most tests are tables whose rows hold an
// input or a lambda beside the expected result; a lambda runs only when the loop calls it.
// useDocument and withoutContent change the content in the middle of a test, so expectations after
// such a call belong to the new content. textThrownBy turns the exception of a call into its text
// for comparison.
class TagsLookupTest : public ContentTest {};

TEST_F(TagsLookupTest, IdsComeInByteOrder) {
  // Ids are strings, so "10" and "11" sort before "2"; code that wants numeric order has to sort
  // them itself.
  EXPECT_EQ(getImageIds("latin"), TagList({"1", "10", "11", "2", "3", "4", "5", "9"}));
  EXPECT_EQ(getLemmaIds("latin"), TagList({"10000", "10001", "10002"}));
}

TEST_F(TagsLookupTest, Values) {
  struct Case {
    std::function<std::string()> lookup;
    std::string expected;
  };
  // Entries under images and lemma_metadata are objects, and the last argument picks a field. An
  // entry under lemmas is itself the string, so there the field name has no effect, as the rows
  // passing "ignored" and "x" show.
  const Case cases[] = {
      {[] { return getLanguageString("latin", "voice-A"); }, "active"},
      {[] { return getImageListEntry("latin", "10", "images", "form"); }, "rosa"},
      {[] { return getImageListEntry("latin", "10001", "lemmas", "ignored"); }, "rosa"},
      {[] { return getImageListEntry("latin", "10000", "lemma_metadata", "gloss"); }, "love"},
      {[] { return getImageOrLemmaEntry("latin", "10000", "x", true); }, "amo"},
      {[] { return getImageOrLemmaEntry("latin", "4", "form", false); }, "amabam"},
      {[] { return getImageLemma("latin", 9); }, "10001"},
      {[] { return findLemmaId("latin", "rosa"); }, "10001"},  // the first of two
      {[] { return findLemmaId("latin", "amo"); }, "10000"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.lookup(), c.expected);
}

TEST_F(TagsLookupTest, Lists) {
  EXPECT_EQ(getTagStructureList("latin", "tag_sequence", "N"), TagList({"case", "number", "gender"}));
  // An empty list is a valid result here, unlike the part of speech A, which throws in the
  // Failures test.
  EXPECT_EQ(getTagStructureList("latin", "tag_sequence", "X"), TagList());
  // Doubled colons separate nothing.
  EXPECT_EQ(getImageTagList("latin", "9"), TagList({":NGSF:", ":NDSF:", ":NNPF:"}));
  EXPECT_EQ(getImageTagList("latin", "1"), TagList({":VAPRI1S:"}));
  // Two colons enclose one empty piece, and that piece is kept, whereas splitAtBars drops the
  // empty piece between two bars.
  EXPECT_EQ(splitTagsText("::"), TagList({""}));
  EXPECT_EQ(splitAtBars("a|b||c"), TagList({"a", "b", "c"}));
  // Forms of a lemma whose tags the expression matches anywhere, in byte order.
  EXPECT_EQ(findLemmaImages("latin", "N.S", 10001), TagList({"10", "11", "9"}));
  // Form 9 starts with :NGSF: and still matches, through its third analysis :NNPF:.
  EXPECT_EQ(findLemmaImages("latin", ":NN", 10001), TagList({"10", "9"}));
  // No form of this lemma matches, which gives an empty list and not an exception.
  EXPECT_EQ(findLemmaImages("latin", "N.S", 10000), TagList());
  EXPECT_EQ(findLemmaImages("latin", "N(", 10001), TagList());  // does not compile
}

TEST_F(TagsLookupTest, TwoCharacterTagsGiveOneAnalysisOfTwoColons) {
  useDocument(R"({ "latin" : { "imagelist" : { "images" : { "7" : { "tags" : "::" } },
                                                 "lemmas" : { "10000" : "amo" } } } })");
  // The single empty piece, with a colon on each side, is "::" again.
  EXPECT_EQ(getImageTagList("latin", "7"), TagList({"::"}));
  // A search that reads all lemmas without a match returns an empty string; it does not throw.
  EXPECT_EQ(findLemmaId("latin", "nix"), "");
}

TEST_F(TagsLookupTest, Descriptions) {
  struct Case {
    const char* analysis;
    const char* description;
  };
  // Fields are read by position and hyphens are skipped. The tense takes two characters, so
  // :VA--I--: is verb, active, no tense, indicative, no person and no number. The closing colon
  // may be missing, as in the second row.
  const Case cases[] = {
      {":VAPRI1S:", "verb, active, present, indicative, first, singular"},
      {":VPIMS3P", "verb, passive, imperfect, subjunctive, third, plural"},
      {":V------:", "verb"},
      {":VA--I--:", "verb, active, indicative"},
      {":NNSF:", "noun, nominative, singular, feminine"},
      {":NB-F:", "noun, ablative, feminine"},
  };
  for (const Case& c : cases) EXPECT_EQ(describeTags("latin", c.analysis), c.description) << c.analysis;
}

TEST_F(TagsLookupTest, CodesAreNormalized) {
  EXPECT_EQ(normalizeTagPOS("latin", ":VAPRI1S:"), ":VAPRI1S:");
  // The canonical five-character code replaces the five characters after the colon.
  EXPECT_EQ(normalizeTagPOS("greek", ":N-1xNSF:"), ":N-1.-SF:");
  // A code shorter than five characters is completed: N-1 becomes N-1.- although there is nothing
  // after it to replace.
  EXPECT_EQ(normalizeTagPOS("greek", ":N-1"), ":N-1.-");
}

TEST_F(TagsLookupTest, AnswersBecomeAnalyses) {
  // The case value belongs to no verb category and has to be left out of the result. The others
  // follow in the order of the verb's tag sequence: A, PR, a hyphen for the unanswered mood, 1 and
  // S.
  QuizParams answer = {{"voice", "A"}, {"tense", "PR"}, {"mood", "nothing"},
                       {"person", "1"}, {"number", "S"}, {"case", "N"}};
  EXPECT_EQ(tagsFromAnswer("latin", answer, "V"), ":VAPR-1S");
  const QuizParams nothing = {{"voice", "nothing"}, {"tense", "nothing"}, {"mood", "nothing"},
                              {"person", "nothing"}, {"number", "nothing"}};
  // Five unanswered categories give six hyphens, because the tense fills two places.
  EXPECT_EQ(tagsFromAnswer("latin", nothing, "V"), ":V------");
  answer.erase("tense");  // a category left out counts as unanswered
  // The missing tense becomes two hyphens and the mood one, hence three between A and 1.
  EXPECT_EQ(tagsFromAnswer("latin", answer, "V"), ":VA---1S");
}

TEST_F(TagsLookupTest, TagStats) {
  // Starting from -1 shows that the call really writes both results.
  std::int32_t forms = -1, lemmas = -1;
  computeTagStats("latin", forms, lemmas);
  EXPECT_EQ(forms, 8);
  // Three lemma ids exist, but two of them share the text rosa; the expected figure is 2, not the
  // number of ids.
  EXPECT_EQ(lemmas, 2);
  // The stats entry is present but gives no usable number: forms is absent and lemmas is not
  // numeric. Both results become 0, replacing the 8 and 2 from the call before.
  useDocument(R"({ "latin" : { "imagelist" : { "stats" : { "lemmas" : "x" } } } })");
  computeTagStats("latin", forms, lemmas);
  EXPECT_EQ(forms, 0);
  EXPECT_EQ(lemmas, 0);
}

TEST_F(TagsLookupTest, Failures) {
  struct Case {
    std::function<void()> call;
    std::string message;
  };
  std::int32_t forms = 0, lemmas = 0;
  // The image list rows go one level deeper each time, from language to section to id to field,
  // and each message names the path down to the level that failed.
  const Case cases[] = {
      {[] { getImageIds("greek"); }, "Image list not found for Language 'greek'."},
      {[] { getLemmaIds("greek"); }, "Image list not found for Language 'greek'."},
      {[] { getImageListEntry("latin", "1", "verbs", "tags"); },
       "imagelist for language 'latin' does not have entry 'verbs'"},
      {[] { getImageListEntry("latin", "99", "images", "tags"); },
       "imagelist['latin']['images'] does not have id '99'"},
      {[] { getImageListEntry("latin", "1", "images", "gloss"); },
       "imagelist['latin']['images']['1'] does not have entry 'gloss'"},
      {[] { getImageLemma("latin", 12); }, "imagelist['latin']['images'] does not have id '12'"},
      {[] { getLanguageString("greek", "V"); }, "String list not found for Language 'greek'."},
      {[] { getLanguageString("latin", "Q"); }, "strings['latin']['Q'] not present."},
      {[] { getLanguageString("latin", "broken"); },
       "strings['latin']['broken'] does not point to a string."},
      {[] { getTagStructureList("greek", "tag_sequence", "V"); },
       "Tag structure not found for Language 'greek'."},
      {[] { getTagStructureList("latin", "tag_order", "V"); },
       "Tag structure for language 'latin' does not have entry 'tag_order'"},
      {[] { getTagStructureList("latin", "tag_sequence", "A"); },
       "tag_structure for language 'latin' ['tag_sequence'] does not have entry 'A'"},
      // A field with no display string.
      {[] { describeTags("latin", ":NNSM:"); }, "strings['latin']['gender-M'] not present."},
      {[] { describeTags("latin", ":ANSF:"); }, "strings['latin']['A'] not present."},
      {[] { describeTags("latin", ":x:"); }, "Could not get pos from tags for Latin"},
      {[&] { computeTagStats("greek", forms, lemmas); }, "Image list not found for Language 'greek'."},
  };
  // The texts are compared whole because getQuizPage shows them to the user on its exception page.
  for (const Case& c : cases) EXPECT_EQ(textThrownBy(c.call), c.message);

  // The lemma here is a number and there is no stats entry. The number is not converted to text;
  // reading it fails.
  useDocument(R"({ "latin" : { "imagelist" : { "images" : {}, "lemmas" : { "10000" : 7 } } } })");
  EXPECT_EQ(textThrownBy([&] { computeTagStats("latin", forms, lemmas); }),
            "imagelist for language 'latin' does not have entry 'stats'");
  EXPECT_EQ(textThrownBy([] { getImageListEntry("latin", "10000", "lemmas", "x"); }),
            "imagelist['latin']['lemmas']['10000'] is not a string");
  // The search reads every lemma until it finds one.
  EXPECT_EQ(textThrownBy([] { findLemmaId("latin", "nix"); }),
            "imagelist['latin']['lemmas']['10000'] is not a string");
}

TEST_F(TagsLookupTest, EveryContentLookupNeedsTheContentEnvironment) {
  withoutContent();
  std::int32_t forms = 0, lemmas = 0;
  const std::function<void()> calls[] = {
      [] { getImageIds("latin"); },
      [] { getLemmaIds("latin"); },
      [] { getLanguageString("latin", "V"); },
      [] { getImageListEntry("latin", "1", "images", "tags"); },
      [] { getTagStructureList("latin", "tag_sequence", "V"); },
      [] { getImageTagList("latin", "1"); },
      [] { describeTags("latin", ":VAPRI1S:"); },
      [] { selectMultipleChoiceTags("latin", "1", "VAPRI.S", 4); },
      [&] { computeTagStats("latin", forms, lemmas); },
  };
  // The catch names TagsException, so the type is checked along with the text. A call that returns
  // normally reaches ADD_FAILURE, and an exception of an unrelated type escapes and fails the
  // test.
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const TagsException& e) {
      EXPECT_EQ(e.what(), "VRMEnv not initialized.");
    }
  }
}

// The walks over every form fail where they reach a form whose lookup fails,
// with that lookup's message; a lemma they do not read fails nothing.
TEST_F(TagsLookupTest, WalksOverTheFormsFailAtTheFirstBrokenForm) {
  // The piece must match the fixture's document exactly, spaces included. If it is not found, find
  // returns npos and erase throws std::out_of_range.
  auto without = [](const std::string& piece) {
    std::string document = content_fixture::latinDocument();
    document.erase(document.find(piece), piece.size());
    return document;
  };
  // Form 3 loses its tags but stays in the list, so both walks reach it and fail there.
  useDocument(without("\"tags\" : \":VAPRI3S:\", "));
  const std::string noTags = "imagelist['latin']['images']['3'] does not have entry 'tags'";
  EXPECT_EQ(textThrownBy([] { selectMultipleChoiceTags("latin", "1", "VAPRI.S", 4); }), noTags);
  EXPECT_EQ(textThrownBy([] { findLemmaImages("latin", "VAPRI", 10000); }), noTags);

  useDocument(without("\"lemma\" : \"10001\", \"quiz_name\" : \"rosa_x\", "));
  EXPECT_EQ(textThrownBy([] { findLemmaImages("latin", "VAPRI", 10000); }),
            "imagelist['latin']['images']['11'] does not have entry 'lemma'");
  // Choosing answers does not read the lemma of a form, so the gap in form 11 does no harm. Three
  // analyses fit the pattern, fewer than the four asked for.
  EXPECT_EQ(selectMultipleChoiceTags("latin", "1", "VAPRI.S", 4).size(), 3u);
}

}  // namespace
