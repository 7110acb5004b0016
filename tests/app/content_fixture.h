// A small content document in the shape the content units read, and a test
// fixture that makes it the application's content.
#ifndef TESTS_APP_CONTENT_FIXTURE_H
#define TESTS_APP_CONTENT_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vrm_accessors.h"
#include "vrmenv.h"

namespace content_fixture {

// Verbs: code V, then voice (1), tense (2), mood (1), person (1), number (1).
// Nouns: N, then case, number, gender. Form "9" and "10" sort "10" first.
inline std::string latinLanguage() {
  // The entries are not uniform, and expected results depend on that: lemma 10002 is listed under
  // "lemmas" but has no metadata, "rosa" names two lemmas, the anchor "verbs" occurs at two
  // depths, and one exercise carries an anchor of its own. Spacing counts too, since a quiz
  // statistics test cuts out the last "stats" object by searching for its exact text, with the
  // line feed and indentation in front.
  return R"doc({
  "imagelist" : {
    "images" : {
      "1" : { "tags" : ":VAPRI1S:", "lemma" : "10000", "quiz_name" : "amo_pres", "form" : "amo" },
      "2" : { "tags" : ":VAPRI2S:", "lemma" : "10000", "quiz_name" : "amo_pres", "form" : "amas" },
      "3" : { "tags" : ":VAPRI3S:", "lemma" : "10000", "quiz_name" : "amo_pres", "form" : "amat" },
      "4" : { "tags" : ":VAIMI1S:", "lemma" : "10000", "quiz_name" : "amo_impf", "form" : "amabam" },
      "5" : { "tags" : ":VPPRS1S:VAPRS1S:", "lemma" : "10000", "quiz_name" : "amo_subj", "form" : "amer" },
      "9" : { "tags" : ":NGSF::NDSF:NNPF:", "lemma" : "10001", "quiz_name" : "rosa", "form" : "rosae" },
      "10" : { "tags" : ":NNSF:NBSF:", "lemma" : "10001", "quiz_name" : "rosa", "form" : "rosa" },
      "11" : { "tags" : ":NASF:", "lemma" : "10001", "quiz_name" : "rosa_x", "form" : "rosam" }
    },
    "lemmas" : { "10000" : "amo", "10001" : "rosa", "10002" : "rosa" },
    "lemma_metadata" : {
      "10000" : { "lemma" : "amo", "gloss" : "love" },
      "10001" : { "lemma" : "rosa", "gloss" : "rose" }
    },
    "stats" : { "forms" : 8, "lemmas" : 2 }
  },
  "strings" : {
    "V" : "verb", "N" : "noun", "broken" : 3,
    "voice-choose" : "Voice", "voice-A" : "active", "voice-P" : "passive",
    "tense-choose" : "Tense", "tense-PR" : "present", "tense-IM" : "imperfect",
    "mood-choose" : "Mood", "mood-I" : "indicative", "mood-S" : "subjunctive",
    "person-choose" : "Person", "person-1" : "first", "person-2" : "second", "person-3" : "third",
    "number-choose" : "Number", "number-S" : "singular", "number-P" : "plural",
    "case-choose" : "Case", "case-N" : "nominative", "case-G" : "genitive", "case-D" : "dative",
    "case-A" : "accusative", "case-B" : "ablative",
    "gender-choose" : "Gender", "gender-F" : "feminine"
  },
  "tag_structure" : {
    "tag_sequence" : {
      "V" : [ "voice", "tense", "mood", "person", "number" ],
      "N" : [ "case", "number", "gender" ],
      "X" : "not a list"
    },
    "tag_options" : {
      "voice" : [ "A", "P" ], "tense" : [ "PR", "IM" ], "mood" : [ "I", "S" ],
      "person" : [ "1", "2", "3" ], "number" : [ "S", "P" ],
      "case" : [ "N", "G", "D", "A", "B" ], "gender" : [ "F" ]
    }
  },
  "quizzes" : {
    "latin" : [
      { "type" : "category", "anchor" : "verbs", "description" : "Verbs",
        "accumulated_description" : "Verbs",
        "content" : [
          { "type" : "exercise_container", "anchor" : "amo", "description" : "amo, <lemmaimg amo>",
            "accumulated_description" : "Verbs: <lemmaimg amo>",
            "content" : [
              { "exercise" : "amo_pres", "pattern" : "VAPRI.S", "description" : "present" },
              { "exercise" : "amo_pres", "pattern" : "VAPRI1.", "description" : "first person" },
              { "exercise" : "amo_(impf|subj)", "pattern" : "V.....S", "description" : "other",
                "anchor" : "inner" }
            ] },
          { "type" : "category", "anchor" : "verbs", "description" : "shadowed", "content" : [] }
        ] },
      { "type" : "exercise_container", "anchor" : "nouns", "description" : "Nouns",
        "accumulated_description" : "Nouns",
        "content" : [
          { "exercise" : "ros", "pattern" : "N....", "description" : "prefix only" },
          { "exercise" : "rosa", "pattern" : "NN..", "description" : "nominatives" }
        ] }
    ],
    "stats" : { "total_quizzes" : 2, "total_exercises" : 5, "total_categories" : 3 }
  }
})doc";
}

// Wraps the language object in an outer object keyed by language name, the shape useDocument
// expects.
inline std::string latinDocument() { return "{ \"latin\" : " + latinLanguage() + " }"; }

// Installs a content environment holding `document` under "latin" for the
// length of a test.
class ContentTest : public ::testing::Test {
 protected:
  // Runs before each test body, so a test starts with the Latin content installed and calls
  // useDocument again only when it needs something else.
  void SetUp() override { useDocument(latinDocument()); }
  // Takes the global pointer away while m_env is still alive; the environment itself goes later,
  // with the fixture object.
  void TearDown() override { SetVRMEnv(nullptr); }

  // Can be called again in the middle of a test to swap the content. A document that is refused
  // fails the test, but ASSERT_TRUE only leaves this function, so a calling test body runs on with
  // no environment installed.
  void useDocument(const std::string& document) {
    // Must come before the reset, which deletes the previous environment while the global pointer
    // would still refer to it.
    SetVRMEnv(nullptr);
    m_env.reset(new VRMEnv(VRMEnv::Empty()));
    ASSERT_TRUE(m_env->addDocument("latin", document));
    // Installed only once the document has been accepted, so the code under test does not meet a
    // half-filled environment.
    SetVRMEnv(m_env.get());
  }
  // Leaves no environment at all, for the cases that expect "VRMEnv not initialized." or an empty
  // answer.
  void withoutContent() {
    SetVRMEnv(nullptr);
    m_env.reset();
  }

  // Owns the environment; SetVRMEnv is handed only the raw pointer, so each reset has to follow a
  // SetVRMEnv(nullptr).
  std::unique_ptr<VRMEnv> m_env;
};

}  // namespace content_fixture

#endif  // TESTS_APP_CONTENT_FIXTURE_H
