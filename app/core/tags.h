// The tags unit: the grammatical content of a language read out of the
// content document (VRMEnv), and the answer lists of the question pages.
//
// An analysis is a part-of-speech code followed by one fixed-width field per
// category of that part of speech ("tag_structure" -> "tag_sequence" -> code);
// a field of hyphens means the category does not apply. Operations take and
// give analyses enclosed in colons (":VP-IPA1S--:"); the trailing colon may be
// missing. A tag pattern is alternatives separated by "|", each written like
// an analysis with dots for "any value", used as a regular expression.
//
// Every failure is a TagsException with a plain sentence naming the missing
// piece of content; every operation that reads content throws
// "VRMEnv not initialized." without a content environment (GetVRMEnv).
#ifndef APP_TAGS_H
#define APP_TAGS_H

#include <cstdint>
#include <list>
#include <string>

#include "json_value.h"
#include "pos_from_tags.h"
#include "quiz_params.h"

typedef std::list<std::string> TagList;

// The random generator of the shuffles: n in, a number from 0 to n - 1 out.
// Holds rand() % n; tests may put a generator of their own in.
extern int (*tagsRandom)(int n);

// The application's start-up hook; does nothing.
void initTagsUnit();

// Keys of "imagelist" -> "images" / -> "lemmas", in ascending byte order.
TagList getImageIds(const std::string& language);
TagList getLemmaIds(const std::string& language);

// "strings" -> key, which must be a string.
std::string getLanguageString(const std::string& language, const std::string& key);

// For the list "lemmas": "imagelist" -> "lemmas" -> id, which must be a
// string; for any other list: "imagelist" -> list -> id -> key (a value that
// is not a string gives the empty text).
std::string getImageListEntry(const std::string& language, const std::string& id,
                              const std::string& listName, const std::string& key);
std::string getImageOrLemmaEntry(const std::string& language, const std::string& id,
                                 const std::string& key, bool lemma);

// The texts of "tag_structure" -> section -> key; a value that is not a list
// gives an empty list.
TagList getTagStructureList(const std::string& language, const std::string& section,
                            const std::string& key);

// The analyses of a "tags" text (":A1:A2:"), without colons: its first and
// last character dropped, the rest split at colons, empty pieces dropped; a
// rest of colons only (or nothing) gives that rest as the one piece.
TagList splitTagsText(const std::string& tags);
// The analyses of a form, each enclosed in colons.
TagList getImageTagList(const std::string& language, const std::string& formId);
// The lemma id of a form.
std::string getImageLemma(const std::string& language, std::int64_t formId);
// The first lemma id (in getLemmaIds order) whose lemma is `lemma`, or "".
std::string findLemmaId(const std::string& language, const std::string& lemma);
// The forms of the lemma whose "tags" text the expression matches.
TagList findLemmaImages(const std::string& language, const std::string& tagExpression,
                        std::int64_t lemmaId);

// The analysis with its code rewritten to the canonical code.
std::string normalizeTagPOS(const std::string& language, const std::string& analysis);
// The part of speech's name and the name of each field that applies,
// separated by ", ".
std::string describeTags(const std::string& language, const std::string& analysis);
// The analysis an answer of the full-parsing page amounts to: ":" + code +
// one field per category, "nothing" (or no value) giving hyphens. No
// closing colon.
std::string tagsFromAnswer(const std::string& language, const QuizParams& answer,
                           const std::string& code);

// The pieces between vertical bars.
TagList splitAtBars(const std::string& text);
// Whether the pattern and each of its alternatives (behind a colon) compile
// as regular expressions.
bool tagPatternCompiles(const std::string& pattern);

// Up to `count` analyses for a multiple-choice question on the form: its
// right analyses that fit the pattern first, then distinct wrong ones drawn
// from the language's forms, shuffled. Never two equal analyses.
TagList selectMultipleChoiceTags(const std::string& language, const std::string& formId,
                                 const std::string& pattern, int count);
// The multiple-choice list as a JSON list of {"value", "description",
// "checked"} objects (the first checked); the caller owns it. Null when the
// text built does not parse.
JSONValue* makeMultipleChoiceChoices(const std::string& language, std::int64_t formId,
                                     const std::string& pattern, int count);
// The full-parsing lists: one {"description", "name", ["disabled"],
// "choices"} object per category of the form's part of speech; a category
// that every alternative of the pattern fixes to one value is disabled with
// that value checked. The caller owns it; null when the text does not parse.
JSONValue* makeFullParseChoices(const std::string& language, std::int64_t formId,
                                const std::string& pattern);

// "imagelist" -> "stats" -> "forms" and "lemmas" (0 when absent).
void computeTagStats(const std::string& language, std::int32_t& forms, std::int32_t& lemmas);

#endif  // APP_TAGS_H
